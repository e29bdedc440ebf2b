/*
 * Runs the game's Box2D world. CreatePhysicsWorld makes a fresh world holding the player's box;
 * object, compound and hanging bodies are then added under game ids, and BuildMapStaticBodies
 * turns the map grid into static pieces. Positions given in pixels enter the world at 0.1 units
 * per pixel. Each StepPhysicsWorld first empties the contact records and then steps, and
 * ContactListener refills them through RecordContact, so every contact query answers for the
 * latest step only. The free entries at the end reach the manager set by SetGamePhysics and answer
 * -1 when none is set.
 */
#include "game/world/physics_manager.h"

#include <cfloat>
#include <cmath>

#include "game/actors/actors.h"
#include "game/frame/game_input.h"
#include "game/world/map_grid.h"
#include "game/world/static_bodies.h"
#include "game/world/world_services.h" // the entries the actors call, as they declare them

namespace {

// Each step advances the world by one sixtieth of a second, using 10 velocity and 10 position
// iterations; gravity pulls along +y.
constexpr float kStep = 1.0f / 60.0f;
constexpr int kIterations = 10;
constexpr float kGravity = 20.0f;
// Objects and the player's box both collide with every category, and they share group 1, which
// Box2D always lets collide.
constexpr uint16_t kObjectCategory = 2;
constexpr uint16_t kPlayerCategory = 8;

// A body's user data: 0 none (map cells, anchors), 1 the player's box, id + 2 the game's ids.
uintptr_t IdTag(int id) { return (uintptr_t)id + 2; }
// This is IdTag in reverse: game id 5 is stored as 7 and read back as 5, while tags 0 and 1 map to
// the two reserved ids.
int TaggedId(b2Body *body)
{
    uintptr_t tag = body->GetUserData().pointer;
    if (tag == 0) return kNoBodyId;
    if (tag == 1) return kPlayerBodyId;
    return (int)(tag - 2);
}

// Every creation and setter that takes floats refuses a NaN or an infinity by returning -1 before
// it reaches the world.
bool Finite(float v) { return std::isfinite(v); }

// Object and compound bodies share these settings: friction 0.3 and a bouncy restitution of 0.7.
b2FixtureDef ObjectFixture(const b2Shape *shape, float density)
{
    b2FixtureDef fd;
    fd.shape = shape;
    fd.density = density;
    fd.friction = 0.3f;
    fd.restitution = 0.7f;
    fd.filter.categoryBits = kObjectCategory;
    fd.filter.maskBits = 0xFFFF;
    fd.filter.groupIndex = 1;
    return fd;
}

// Box2D refuses (asserts on) polygons without area, so no half-size goes below this.
constexpr float kMinHalf = 0.05f;

// One fixture of a compound body: its half-sizes and its centre, in world units relative to the
// body.
struct Box {
    float hx, hy, cx, cy;
};
// Compound bodies by variant: a floor or lid and two walls.
// clang-format off
Box const kCompoundBoxes[7][3] = {
    {{0.8f, 0.05f, 0, 0.75f}, {0.05f, 0.8f, -0.75f, 0}, {0.05f, 0.8f, 0.75f, 0}},     // any other
    {{0.8f, 0.05f, 0, 0.75f}, {0.05f, 0.8f, -0.75f, 0}, {0.05f, 0.8f, 0.75f, 0}},     // 1 (as other)
    {{0.8f, 0.05f, 0, 0.35f}, {0.05f, 0.4f, -0.75f, 0}, {0.05f, 0.4f, 0.75f, 0}},     // 2
    {{0.7f, 0.05f, 0, -0.55f}, {0.05f, 0.6f, -0.65f, 0}, {0.05f, 0.6f, 0.65f, 0}},    // 3
    {{0.4f, 0.05f, 0, -0.35f}, {0.05f, 0.35f, -0.35f, 0.1f}, {0.05f, 0.35f, 0.35f, 0.1f}}, // 4
    {{0.8f, 0.05f, 0, 0.55f}, {0.05f, 0.5f, -0.75f, 0}, {0.05f, 0.5f, 0.75f, 0}},     // 5
    {{0.8f, 0.05f, 0, -0.25f}, {0.1f, 0.3f, -0.6f, 0.1f}, {0.1f, 0.3f, 0.6f, 0.1f}},  // 6
};
// clang-format on

PhysicsManager *g_gamePhysics = nullptr;

} // namespace

// ---- contact listener ----------------------------------------------------------------------

void ContactListener::PreSolve(b2Contact *contact, const b2Manifold *oldManifold)
{
    // Box2D calls this for each touching contact before it solves a step. Comparing the old
    // manifold with the new one sorts each point into added, persisted or removed, and each point
    // becomes one record.
    const b2Manifold *manifold = contact->GetManifold();
    b2PointState before[b2_maxManifoldPoints], now[b2_maxManifoldPoints];
    b2GetPointStates(before, now, oldManifold, manifold);
    b2Body *a = contact->GetFixtureA()->GetBody();
    b2Body *b = contact->GetFixtureB()->GetBody();
    ContactRecord r{};
    r.body1 = TaggedId(a);
    r.body2 = TaggedId(b);

    // operator[] creates an empty entry (count 0) for a contact not seen before; removed points
    // then report position 0, 0.
    Points &kept = lastPoints_[contact];
    // Points that left: where they were last seen.
    for (int i = 0; i < oldManifold->pointCount; i++) {
        // The old manifold holds no world positions, so a point that left is reported at the place
        // this contact last saved for it.
        if (before[i] != b2_removeState) continue;
        r.normalX = kept.normal.x;
        r.normalY = kept.normal.y;
        r.x = i < kept.count ? kept.at[i].x : 0;
        r.y = i < kept.count ? kept.at[i].y : 0;
        r.id = (int)oldManifold->points[i].id.key;
        r.state = CONTACT_REMOVED;
        manager_.RecordContact(r);
    }
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    r.normalX = world.normal.x;
    r.normalY = world.normal.y;
    for (int i = 0; i < manifold->pointCount; i++) {
        if (now[i] != b2_addState && now[i] != b2_persistState) continue;
        r.x = world.points[i].x;
        r.y = world.points[i].y;
        r.id = (int)manifold->points[i].id.key;
        r.state = now[i] == b2_addState ? CONTACT_ADDED : CONTACT_PERSISTED;
        manager_.RecordContact(r);
    }
    // The points are saved for the next PreSolve and for EndContact, which may find the manifold
    // already empty.
    kept.count = manifold->pointCount;
    kept.normal = world.normal;
    for (int i = 0; i < manifold->pointCount; i++) {
        kept.at[i] = world.points[i];
        kept.key[i] = manifold->points[i].id.key;
    }
}

// Box2D calls this when two fixtures stop touching. Every point still in the manifold, or else
// every point saved by PreSolve, is reported as removed, and the saved entry is erased so that
// lastPoints_ holds only live contacts.
void ContactListener::EndContact(b2Contact *contact)
{
    ContactRecord r{};
    r.body1 = TaggedId(contact->GetFixtureA()->GetBody());
    r.body2 = TaggedId(contact->GetFixtureB()->GetBody());
    r.state = CONTACT_REMOVED;
    const b2Manifold *manifold = contact->GetManifold();
    auto kept = lastPoints_.find(contact);
    if (manifold->pointCount > 0) {
        b2WorldManifold world;
        contact->GetWorldManifold(&world);
        for (int i = 0; i < manifold->pointCount; i++) {
            r.normalX = world.normal.x;
            r.normalY = world.normal.y;
            r.x = world.points[i].x;
            r.y = world.points[i].y;
            r.id = (int)manifold->points[i].id.key;
            manager_.RecordContact(r);
        }
    } else if (kept != lastPoints_.end()) {
        // Ended inside the step: the manifold is already empty.
        const Points &p = kept->second;
        for (int i = 0; i < p.count; i++) {
            r.normalX = p.normal.x;
            r.normalY = p.normal.y;
            r.x = p.at[i].x;
            r.y = p.at[i].y;
            r.id = (int)p.key[i];
            manager_.RecordContact(r);
        }
    }
    if (kept != lastPoints_.end()) lastPoints_.erase(kept);
}

// ---- the manager ---------------------------------------------------------------------------

PhysicsManager::PhysicsManager() : contactListener_(*this) {}

PhysicsManager::~PhysicsManager()
{
    // Clearing the global pointer makes the free entries answer -1 instead of reaching a destroyed
    // manager.
    if (g_gamePhysics == this) g_gamePhysics = nullptr;
    FreePhysicsManager();
}

// This resets only the bookkeeping; the caller destroys the world, and every body pointer dies
// with it.
void PhysicsManager::ClearWorldState()
{
    ids_.clear();
    anchors_.clear();
    contactListener_.Forget();
    playerBody_ = nullptr;
    bodyCount_ = 0;
    staticBodies_ = 0;
    grabbing_ = 0;
    grabbedId_ = -1;
    // This must run before firstState_ is cleared, because it writes back into firstState_ through
    // the ids it recorded.
    ClearContacts();
    firstState_.clear();
}

void PhysicsManager::FreePhysicsManager()
{
    world_.reset();
    ClearWorldState();
}

void PhysicsManager::CreatePhysicsWorld()
{
    // The previous world is freed first, so the call can be repeated for a new area, and game ids
    // start again at 0.
    FreePhysicsManager();
    world_ = std::make_unique<b2World>(b2Vec2(0.0f, kGravity));
    world_->SetAllowSleeping(true);
    world_->SetDestructionListener(&destructionListener_);
    world_->SetContactListener(&contactListener_);

    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(0.0f, 0.0f);
    // User data 1 is the tag TaggedId reads as the player.
    bd.userData.pointer = 1;
    playerBody_ = world_->CreateBody(&bd);
    b2PolygonShape box;
    // The player's box is 0.6 by 1.2 units, with density 10, and it sits in category 8.
    box.SetAsBox(0.3f, 0.6f);
    NoSkin(box);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 10.0f;
    fd.friction = 0.2f;
    fd.restitution = 0.0f;
    fd.filter.categoryBits = kPlayerCategory;
    fd.filter.maskBits = 0xFFFF;
    fd.filter.groupIndex = 1;
    playerBody_->CreateFixture(&fd);
}

// Returns null for an id out of range and for a destroyed id, whose slot stays null; every method
// that takes an id goes through this.
b2Body *PhysicsManager::Body(int id) const { return id >= 0 && (size_t)id < ids_.size() ? ids_[(size_t)id] : nullptr; }

// Ids are never reused while the list lives: the next id is the list's length, and only
// DestroyAllBodies or a new world resets it. firstState_ grows 64 entries ahead, each filled with
// -1: the first body (id 0) makes it 65 long.
int PhysicsManager::AddBody(b2Body *body)
{
    int id = (int)ids_.size(); // the next id
    body->GetUserData().pointer = IdTag(id);
    ids_.push_back(body);
    if (firstState_.size() < ids_.size()) firstState_.resize(ids_.size() + 64, -1);
    // bodyCount_ counts game bodies and anchors, not map pieces, and it is what kMaxBodies limits.
    bodyCount_++;
    return id;
}

int PhysicsManager::CreateObjectBody(float x, float y, float width, float height, float weight, int shape, float vx,
                                     float vy, float angle)
{
    if (!world_ || bodyCount_ >= kMaxBodies) return -1;
    if (!Finite(x) || !Finite(y) || !Finite(width) || !Finite(height) || !Finite(weight) || !Finite(vx) ||
        !Finite(vy) || !Finite(angle))
        return -1;
    b2BodyDef bd;
    // A weight of 0 or less makes a static body that still gets density 1, so SetBodyMassById or
    // MakeAllBodiesDynamic can later give it mass.
    bd.type = weight > 0 ? b2_dynamicBody : b2_staticBody;
    bd.position.Set(x * 0.1f, y * 0.1f);
    bd.angle = angle;
    // Only a weight of exactly 666 keeps the body from ever sleeping.
    bd.allowSleep = weight != 666.0f;
    bd.awake = true;
    // The velocity is used unscaled, unlike the position.
    bd.linearVelocity.Set(vx, vy);
    b2Body *body = world_->CreateBody(&bd);

    // Width and height become half-sizes: a width of 8 gives a half-size of 0.8, so a box 1.6
    // units across.
    float hx = width * 0.1f, hy = height * 0.1f;
    if (hx == 0 && hy == 0) hx = hy = kMinHalf;
    float density = weight > 0 ? weight : 1.0f;
    // Shape 1 is a circle whose radius comes from the width alone; shape 2 is a triangle; any
    // other shape is a box.
    if (shape == 1) {
        b2CircleShape circle;
        circle.m_radius = std::max(hx, kMinHalf);
        b2FixtureDef fd = ObjectFixture(&circle, density);
        body->CreateFixture(&fd);
    } else {
        hx = std::max(hx, kMinHalf);
        hy = std::max(hy, kMinHalf);
        b2PolygonShape polygon;
        if (shape == 2) {
            // Apex at the top centre (y grows downwards).
            b2Vec2 corners[3] = {{0.0f, -hy}, {hx, hy}, {-hx, hy}};
            polygon.Set(corners, 3);
        } else {
            polygon.SetAsBox(hx, hy);
        }
        NoSkin(polygon);
        b2FixtureDef fd = ObjectFixture(&polygon, density);
        body->CreateFixture(&fd);
    }
    return AddBody(body);
}

int PhysicsManager::CreateCompoundBody(float x, float y, float angle, int variant, float weight)
{
    if (!world_ || bodyCount_ >= kMaxBodies) return -1;
    if (!Finite(x) || !Finite(y) || !Finite(angle) || !Finite(weight)) return -1;
    b2BodyDef bd;
    bd.type = weight > 0 ? b2_dynamicBody : b2_staticBody;
    bd.position.Set(x * 0.1f, y * 0.1f);
    bd.angle = angle;
    b2Body *body = world_->CreateBody(&bd);
    // Density 1 on a static body too, so that it gains mass when it is made to move.
    float density = weight > 0 ? weight : 1.0f;
    // Variants outside 2..6, including 1, use row 0.
    const Box *boxes = kCompoundBoxes[variant >= 2 && variant <= 6 ? variant : 0];
    for (int i = 0; i < 3; i++) {
        b2PolygonShape polygon;
        polygon.SetAsBox(boxes[i].hx, boxes[i].hy, b2Vec2(boxes[i].cx, boxes[i].cy), 0.0f);
        NoSkin(polygon);
        b2FixtureDef fd = ObjectFixture(&polygon, density);
        body->CreateFixture(&fd);
    }
    return AddBody(body);
}

int PhysicsManager::HangBodyFromPoint(float x, float y, int id)
{
    b2Body *body = Body(id);
    if (!body || bodyCount_ >= kMaxBodies || anchors_.count(id)) return -1;
    if (!Finite(x) || !Finite(y)) return -1;
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position.Set(x * 0.1f, y * 0.1f - 1.6f);
    b2Body *anchor = world_->CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(0.1f, 0.1f);
    NoSkin(box);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 0.0f;
    anchor->CreateFixture(&fd);
    anchors_[id] = anchor;
    bodyCount_++;

    b2DistanceJointDef jd;
    jd.Initialize(anchor, body, anchor->GetPosition(), body->GetPosition());
    b2LinearStiffness(jd.stiffness, jd.damping, 10.0f, 0.5f, anchor, body);
    // Initialize leaves min = max = rest length, which makes the joint rigid: only a spring
    // between open limits swings.
    jd.minLength = 0.0f;
    jd.maxLength = FLT_MAX;
    world_->CreateJoint(&jd);
    return 0;
}

int PhysicsManager::ToggleGrabBody(int id)
{
    if (b2Body *body = Body(id)) {
        b2Vec2 p = body->GetPosition();
        // Nothing is taken out of a solid block.
        if (grid && ((CellAtPoint(*grid, p.x * kPixelsPerUnit, p.y * kPixelsPerUnit) >> 8) & 0xFF) == 1) return -1;
    }
    // Any call made while holding a body releases it, whatever id it names.
    if (grabbing_) {
        grabbing_ = 0;
        grabbedId_ = -1;
        return -1;
    }
    if (!Body(id)) return -1;
    grabbing_ = 1;
    grabbedId_ = id;
    return 1;
}

// Needs both a world and a grid. The pieces come from PlanStaticPieces reading the grid through
// CellAt. They carry no game id, so the id queries never see them, and they count only in
// staticBodies_.
void PhysicsManager::BuildMapStaticBodies()
{
    if (!world_ || !grid) return;
    std::vector<StaticPiece> pieces =
        PlanStaticPieces(grid->width, grid->height, [this](int c, int r) { return CellAt(*grid, c, r); });
    for (const StaticPiece &p : pieces) {
        CreateStaticPieceBody(*world_, p);
        staticBodies_++;
    }
}

int PhysicsManager::DestroyCellBody(int column, int row)
{
    if (!world_) return -1;
    constexpr float kSlack = 0.01f;
    // The cell's square spans column × kCellUnits to one kCellUnits further; a body qualifies when
    // every fixture's bounding box lies inside that square, give or take 0.01 units. Only the
    // first such static body is destroyed; anchors and the player's box are skipped.
    const float left = column * kCellUnits, top = row * kCellUnits;
    for (b2Body *b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_staticBody || b == playerBody_ || !b->GetFixtureList()) continue;
        bool anchor = false;
        for (const auto &a : anchors_) anchor = anchor || a.second == b;
        if (anchor) continue;
        bool inside = true;
        for (b2Fixture *f = b->GetFixtureList(); f && inside; f = f->GetNext()) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
            inside = box.lowerBound.x >= left - kSlack && box.lowerBound.y >= top - kSlack &&
                     box.upperBound.x <= left + kCellUnits + kSlack && box.upperBound.y <= top + kCellUnits + kSlack;
        }
        if (!inside) continue;
        world_->DestroyBody(b);
        staticBodies_--;
        return 0;
    }
    return -1;
}

void PhysicsManager::StepPhysicsWorld()
{
    // The records are cleared before the step, so what the queries read afterwards is this step's
    // contacts alone.
    ClearContacts();
    if (!world_) return;
    world_->Step(kStep, kIterations, kIterations);
    // The game places the player; the physics only lets it push.
    if (player && playerBody_)
        playerBody_->SetTransform(b2Vec2(player->x * 0.1f, player->y * 0.1f), playerBody_->GetAngle());
    if (grabbing_) {
        b2Body *body = Body(grabbedId_);
        // Holding a body whose id has been destroyed ends the grab. Otherwise the body is kept 1.6
        // units right of and below the companion with no velocity, and it turns 0.05 radians each
        // frame while JUMP is held.
        if (!body) {
            grabbing_ = 0;
            grabbedId_ = -1;
        } else if (companion) {
            float angle = body->GetAngle();
            if (GetGameInput().Button(BUTTON_JUMP) != 0) angle += 0.05f;
            body->SetTransform(b2Vec2(companion->x * 0.1f + 1.6f, companion->y * 0.1f + 1.6f), angle);
            body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        }
    }
}

void PhysicsManager::RecordContact(const ContactRecord &record)
{
    // Records beyond kMaxContactRecords in one step are dropped.
    if (contactCount_ >= kMaxContactRecords) return;
    contacts_[contactCount_++] = record;
    if (record.state == CONTACT_REMOVED) return;
    // Each body keeps the state of its first added or persisted record in the step; later records
    // leave it unchanged. The player and no-body ids are negative and are skipped. firstStateSet_
    // lists the ids that were set.
    for (int id : {record.body1, record.body2})
        if (id >= 0 && (size_t)id < firstState_.size() && firstState_[(size_t)id] < 0) {
            firstState_[(size_t)id] = (int8_t)record.state;
            firstStateSet_.push_back(id);
        }
}

void PhysicsManager::ClearContacts()
{
    contactCount_ = 0;
    // Only the entries set during the step are reset, rather than the whole table.
    for (int id : firstStateSet_) firstState_[(size_t)id] = -1;
    firstStateSet_.clear();
}

int PhysicsManager::GetBodyPositionById(int id, float *x, float *y) const
{
    b2Body *body = Body(id);
    if (!body) return -1;
    // The position is in world units, not pixels; either out-pointer may be null.
    b2Vec2 p = body->GetPosition();
    if (x) *x = p.x;
    if (y) *y = p.y;
    return 0;
}

int PhysicsManager::GetBodyAngleById(int id, float *angle) const
{
    b2Body *body = Body(id);
    if (!body) return -1;
    if (angle) *angle = body->GetAngle();
    return 0;
}

int PhysicsManager::DestroyBodyById(int id)
{
    b2Body *body = Body(id);
    if (!body) return -1;
    world_->DestroyBody(body);
    // The slot stays null so the id is never handed out again.
    ids_[(size_t)id] = nullptr;
    bodyCount_--;
    // The anchor held only this body.
    auto anchor = anchors_.find(id);
    if (anchor != anchors_.end()) {
        world_->DestroyBody(anchor->second);
        anchors_.erase(anchor);
        bodyCount_--;
    }
    return 0;
}

int PhysicsManager::SetBodyVelocityById(int id, float vx, float vy)
{
    b2Body *body = Body(id);
    if (!body || !Finite(vx) || !Finite(vy)) return -1;
    body->SetAwake(true);
    body->SetLinearVelocity(b2Vec2(vx, vy));
    return 0;
}

int PhysicsManager::SetBodyAngleById(int id, float angle)
{
    b2Body *body = Body(id);
    if (!body || !Finite(angle)) return -1;
    body->SetTransform(body->GetPosition(), angle);
    return 0;
}

int PhysicsManager::SetBodyMassById(int id)
{
    b2Body *body = Body(id);
    if (!body) return -1;
    // A body that is not dynamic becomes dynamic and takes its mass from its fixtures' density; a
    // body that is already dynamic has its mass recomputed.
    if (body->GetType() != b2_dynamicBody) body->SetType(b2_dynamicBody);
    else body->ResetMassData();
    body->SetAwake(true);
    return 0;
}

int PhysicsManager::FindBodyAtPoint(float x, float y) const
{
    // Answers the lowest live id whose centre lies within 10 pixels of the point: a centre at
    // (105, 200) and a point at (100, 194) give 25 + 36 = 61, which is at most 100. Anchors and
    // map pieces are not in ids_.
    for (size_t id = 0; id < ids_.size(); id++) {
        if (!ids_[id]) continue;
        b2Vec2 p = ids_[id]->GetPosition();
        float dx = p.x * kPixelsPerUnit - x, dy = p.y * kPixelsPerUnit - y;
        if (dx * dx + dy * dy <= 100.0f) return (int)id;
    }
    return -1;
}

// Destroys every game body and anchor. The player's box, the map pieces and staticBodies_ remain,
// and ids restart at 0.
void PhysicsManager::DestroyAllBodies()
{
    if (world_) {
        for (b2Body *body : ids_)
            if (body) world_->DestroyBody(body);
        for (const auto &[id, anchor] : anchors_) world_->DestroyBody(anchor);
    }
    ids_.clear();
    anchors_.clear();
    bodyCount_ = 0;
    grabbing_ = 0;
    grabbedId_ = -1;
    ClearContacts();
}

void PhysicsManager::MakeAllBodiesDynamic()
{
    if (!world_) return;
    for (b2Body *body = world_->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) continue;
        // Map cells and anchors have no density: they stay where they are.
        bool massive = false;
        // Object and compound bodies made static still carry density 1, so they are the ones that
        // start moving.
        for (b2Fixture *f = body->GetFixtureList(); f; f = f->GetNext()) massive = massive || f->GetDensity() > 0;
        if (massive) body->SetType(b2_dynamicBody);
    }
}

// Finds the first record pairing a and b in either order that is not a removal, and returns its
// state; -1 when there is none.
int PhysicsManager::ContactWith(int a, int b) const
{
    for (int i = 0; i < contactCount_; i++) {
        const ContactRecord &r = contacts_[i];
        if (r.state == CONTACT_REMOVED) continue;
        if ((r.body1 == a && r.body2 == b) || (r.body1 == b && r.body2 == a)) return r.state;
    }
    return -1;
}

// The body's first contact state in the last step, or -1 when it had none or the id has no body.
int PhysicsManager::GetBodyContact(int id) const { return Body(id) ? firstState_[(size_t)id] : -1; }

int PhysicsManager::GetBodyPlayerContact(int id) const { return Body(id) ? ContactWith(id, kPlayerBodyId) : -1; }

int PhysicsManager::GetContactBetweenBodies(int a, int b) const { return Body(a) && Body(b) ? ContactWith(a, b) : -1; }

// ---- the game's manager and the free entries -----------------------------------------------

void SetGamePhysics(PhysicsManager *physics) { g_gamePhysics = physics; }
// The free entries below either take a manager or forward to this one, and they answer -1 when
// none is set.
PhysicsManager *GamePhysics() { return g_gamePhysics; }

void CreatePhysicsWorld(PhysicsManager &physics) { physics.CreatePhysicsWorld(); }
void BuildMapStaticBodies(PhysicsManager &physics) { physics.BuildMapStaticBodies(); }
void DestroyAllBodies(PhysicsManager &physics) { physics.DestroyAllBodies(); }
void StepPhysicsWorld(PhysicsManager &physics) { physics.StepPhysicsWorld(); }
int SetBodyVelocityById(int id, float vx, float vy, PhysicsManager &physics)
{
    return physics.SetBodyVelocityById(id, vx, vy);
}
int GetBodyPositionById(int id, float *x, float *y)
{
    return g_gamePhysics ? g_gamePhysics->GetBodyPositionById(id, x, y) : -1;
}
int GetBodyAngleById(int id, float *angle) { return g_gamePhysics ? g_gamePhysics->GetBodyAngleById(id, angle) : -1; }
int SetBodyAngleById(int id, float angle) { return g_gamePhysics ? g_gamePhysics->SetBodyAngleById(id, angle) : -1; }
int DestroyCellBody(PhysicsManager &physics, int column, int row) { return physics.DestroyCellBody(column, row); }
int DestroyBodyById(int id) { return g_gamePhysics ? g_gamePhysics->DestroyBodyById(id) : -1; }
int FindBodyAtPoint(float x, float y) { return g_gamePhysics ? g_gamePhysics->FindBodyAtPoint(x, y) : -1; }
int ToggleGrabBody(int id) { return g_gamePhysics ? g_gamePhysics->ToggleGrabBody(id) : -1; }
int GetBodyContact(int id) { return g_gamePhysics ? g_gamePhysics->GetBodyContact(id) : -1; }
int GetBodyPlayerContact(int id) { return g_gamePhysics ? g_gamePhysics->GetBodyPlayerContact(id) : -1; }
int GetContactBetweenBodies(int a, int b) { return g_gamePhysics ? g_gamePhysics->GetContactBetweenBodies(a, b) : -1; }
void MakeAllBodiesDynamic()
{
    if (g_gamePhysics) g_gamePhysics->MakeAllBodiesDynamic();
}
