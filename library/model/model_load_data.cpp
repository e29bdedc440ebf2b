// The read data's builders: every record and string from the record's block chain, lists kept
// in the order the converter walks them.
#include "library/model/model_load_data.h"

#include "library/base/path.h"
#include "library/base/pathchar.h"
#include "library/base/stream.h"
#include "library/base/strings.h"

#include <cstdint>
#include <cstring>

namespace {

// Every record is zeroed bytes from the chain, so its links, counts and pointers start null or 0
// and need no freeing apart from the chain.
template <class T> T *NewRecord(MODELLOADDATA *data) { return static_cast<T *>(AllocModelLoadBlock(data, sizeof(T))); }

// Appends a record to a list of previous / next links (by default the record's own list).
template <class T> void Append(T *record, T *&first, T *&last, T *T::*prev = &T::prev, T *T::*next = &T::next) {
    // The record becomes the new tail, and with an empty list (last null) it is also the head. The
    // member pointers let one record sit in two lists, such as a mesh in the record's list and in
    // its frame's.
    record->*prev = last;
    record->*next = nullptr;
    if (last) last->*next = record;
    else first = record;
    last = record;
}

// Takes a record out of such a list.
template <class T> void Unlink(T *record, T *&first, T *&last, T *T::*prev = &T::prev, T *T::*next = &T::next) {
    // A record at either end moves the list's head or tail. Its own links are cleared, though its
    // memory stays in the chain.
    if (record->*prev) (record->*prev)->*next = record->*next;
    else first = record->*next;
    if (record->*next) (record->*next)->*prev = record->*prev;
    else last = record->*prev;
    record->*prev = record->*next = nullptr;
}

bool FileOpens(const char *path) {
    const uintptr_t file = OpenDataFile(path, 0, 0, 0);
    if (!file) return false;
    CloseDataFile(file);
    return true;
}

// A texture path as the read data keeps it: relative to the current directory when a file opens
// there, else the bare name when that opens, else the relative path. An absolute path is kept as
// it is: the converter reads a relative one from the model's folder, not the current one.
void ResolveTexturePath(const char *path, const char *currentDir, char *out) {
    // A leading separator or a second character of ':' counts as absolute; the non-empty test
    // keeps path[1] from being read past the terminator.
    if (IsPathSeparator(path[0]) || (path[0] != '\0' && path[1] == ':')) {
        CopyStringN(out, path, PATH_BUFFER_SIZE - 1);
        return;
    }
    // When no relative form can be built, the path is used as given.
    if (BuildRelativePath(path, currentDir, out) != 0) CopyStringN(out, path, PATH_BUFFER_SIZE - 1);
    if (FileOpens(out)) return;
    char name[PATH_BUFFER_SIZE];
    // The bare name taken from out is tried next; when it does not open, the relative path stays.
    SplitFilePath(out, name, nullptr);
    if (FileOpens(name)) std::strcpy(out, name);
}

bool SamePath(const char *a, const char *b) {
    // Two nulls match and a null never matches a path, so a texture without an alpha path is
    // reused only by a request without one.
    if (!a || !b) return a == b;
    return CompareStrings(a, b) == 0;
}

}  // namespace

int ModelKeyValueSize(int dataType) {
    switch (dataType) {
    case MODELKEY_QUATERNION:
    case MODELKEY_QUATERNION_COLUMN: return 16;
    case MODELKEY_VECTOR: return 12;
    case MODELKEY_MATRIX4X3: return 48;
    case MODELKEY_MATRIX3X3: return 36;
    // Types 4, 5 and 6 each hold one 4-byte value; any type not listed gives 0.
    case 4:
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

// Zeroing leaves every list empty, every count 0 and no chain, so the builders can start at once.
int InitModelLoadData(MODELLOADDATA *data) {
    *data = MODELLOADDATA{};
    return 0;
}

int TermModelLoadData(MODELLOADDATA *data) {
    // Every record, string and array hangs on the chain, so one call frees them all; clearing the
    // pointer leaves the record with no link to freed blocks.
    FreeChainBlocks(&data->chain);
    data->chain = nullptr;
    return 0;
}

void *AllocModelLoadBlock(MODELLOADDATA *data, size_t bytes) { return AllocChainBlock(bytes, &data->chain); }

// A count of 0 still allocates one record's worth.
MODELLOADCORNER *AllocModelLoadCorners(MODELLOADDATA *data, size_t count) {
    // An impossible size fails in the chain (logged) rather than wrapping.
    const size_t bytes =
        count > SIZE_MAX / sizeof(MODELLOADCORNER) ? SIZE_MAX : sizeof(MODELLOADCORNER) * (count ? count : 1);
    return static_cast<MODELLOADCORNER *>(AllocModelLoadBlock(data, bytes));
}

MODELLOADFACE *AllocModelLoadFaces(MODELLOADDATA *data, size_t count, int cornersEach) {
    const size_t perFace =
        sizeof(MODELLOADFACE) + sizeof(MODELLOADCORNER) * (size_t)(cornersEach > 0 ? cornersEach : 0);
    // With count 2 and cornersEach 3, the block holds two faces followed by six corners; a count
    // of 0 still takes one face's bytes.
    const size_t bytes = count > SIZE_MAX / perFace ? SIZE_MAX : perFace * (count ? count : 1);
    auto *faces = static_cast<MODELLOADFACE *>(AllocModelLoadBlock(data, bytes));
    // With cornersEach 0 or less, every corners pointer stays null for the caller to set.
    if (!faces || cornersEach <= 0) return faces;
    auto *corners = reinterpret_cast<MODELLOADCORNER *>(faces + count);
    // Face f gets the corners from f * cornersEach onward, so face 1 of the example starts at
    // corner 3.
    for (size_t f = 0; f < count; ++f) faces[f].corners = corners + f * (size_t)cornersEach;
    return faces;
}

const char *AddModelLoadString(MODELLOADDATA *data, const char *text) {
    const size_t length = std::strlen(text);
    auto *copy = static_cast<char *>(AllocModelLoadBlock(data, length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length + 1);
    // With a total that is a multiple of 4, length 5 adds (5 + 4) & ~3 = 8, which is 6 bytes
    // rounded up; length 3 adds 4.
    data->stringTotal = (int32_t)((data->stringTotal + (int64_t)length + 4) & ~(int64_t)3);
    return copy;
}

MODELLOADFRAME *AddModelLoadFrame(MODELLOADDATA *data, const char *name, MODELLOADFRAME *parent) {
    auto *frame = NewRecord<MODELLOADFRAME>(data);
    if (!frame) return nullptr;
    // Depth first: after the parent's deepest last descendant (the parent itself when it has no
    // children yet), or at the end for a root.
    MODELLOADFRAME *after = data->lastFrame;
    // Example: root A has child B, whose child is C. A new child of A goes after C, which keeps
    // each subtree contiguous in the frame list.
    if (parent) {
        after = parent;
        while (after->lastChild) after = after->lastChild;
    }
    if (!after) {
        data->firstFrame = data->lastFrame = frame;
    } else {
        frame->prev = after;
        frame->next = after->next;
        if (after->next) after->next->prev = frame;
        else data->lastFrame = frame;
        after->next = frame;
    }
    // Sibling order is the order of creation; a frame with no parent gets no sibling links.
    if (parent) {
        frame->prevSibling = parent->lastChild;
        if (parent->lastChild) parent->lastChild->nextSibling = frame;
        else parent->firstChild = frame;
        parent->lastChild = frame;
        frame->parent = parent;
    }
    int index = 0;
    // Every frame is renumbered after the insert, because a child placed mid-list shifts the index
    // of every frame after it.
    for (MODELLOADFRAME *f = data->firstFrame; f; f = f->next) f->index = index++;
    ++data->frameCount;
    frame->name = AddModelLoadString(data, name ? name : "");
    if (!frame->name) return nullptr;
    // The defaults are an identity matrix, unit scale, an identity quaternion (x, y and z stay 0
    // from the zeroed block), visible, and the header's smoothing angle.
    MakeIdentityMatrix(&frame->matrix);
    frame->scale = VEC3{1, 1, 1};
    frame->quaternion[3] = 1.0f;
    frame->visible = 1;
    frame->smoothingAngle = MODELLOAD_FRAME_SMOOTHING;
    return frame;
}

MODELLOADMESH *AddModelLoadMesh(MODELLOADDATA *data, MODELLOADFRAME *frame) {
    auto *mesh = NewRecord<MODELLOADMESH>(data);
    if (!mesh) return nullptr;
    // A mesh is always in the record's list. It joins a frame's list, and is counted there, only
    // when a frame is given.
    Append(mesh, data->firstMesh, data->lastMesh);
    mesh->index = data->meshCount++;
    if (frame) {
        Append(mesh, frame->firstMesh, frame->lastMesh, &MODELLOADMESH::prevInFrame, &MODELLOADMESH::nextInFrame);
        ++frame->meshCount;
        mesh->frame = frame;
    }
    return mesh;
}

// The frame must be the one the mesh was added with, since the frame list is unlinked through it.
void RemoveModelLoadMesh(MODELLOADDATA *data, MODELLOADFRAME *frame, MODELLOADMESH *mesh) {
    Unlink(mesh, data->firstMesh, data->lastMesh);
    --data->meshCount;
    if (!frame) return;
    Unlink(mesh, frame->firstMesh, frame->lastMesh, &MODELLOADMESH::prevInFrame, &MODELLOADMESH::nextInFrame);
    --frame->meshCount;
}

MODELLOADSHAPE *AddModelLoadShape(MODELLOADDATA *data, const char *name, MODELLOADFRAME *frame) {
    const char *copy = AddModelLoadString(data, name ? name : "");
    if (!copy) return nullptr;
    auto *shape = NewRecord<MODELLOADSHAPE>(data);
    if (!shape) return nullptr;
    shape->name = copy;
    Append(shape, data->firstShape, data->lastShape);
    shape->index = data->shapeCount++;
    if (frame) {
        Append(shape, frame->firstShape, frame->lastShape, &MODELLOADSHAPE::prevInFrame, &MODELLOADSHAPE::nextInFrame);
        ++frame->shapeCount;
        shape->frame = frame;
    }
    return shape;
}

MODELLOADMATERIAL *AddModelLoadMaterial(MODELLOADDATA *data, const char *name) {
    auto *m = NewRecord<MODELLOADMATERIAL>(data);
    if (!m) return nullptr;
    Append(m, data->firstMaterial, data->lastMaterial);
    m->index = data->materialCount++;
    m->name = AddModelLoadString(data, name ? name : "");
    if (!m->name) return nullptr;
    // Diffuse starts at opaque white; the other colours stay 0 from the zeroed block.
    for (int i = 0; i < 4; ++i) m->diffuse[i] = 1.0f;
    m->toonKind = 2;
    m->sphereMode = 1;
    m->blendMode = 1;
    m->blendParam = 255;
    return m;
}

MODELLOADMATERIAL *GetModelLoadMaterial(MODELLOADDATA *data, int index) {
    MODELLOADMATERIAL *m = data->firstMaterial;
    // Index 0 or less gives the first material; an index past the end gives null once the list
    // runs out.
    for (int i = 0; i < index && m; ++i) m = m->next;
    return m;
}

MODELLOADTEXTURE *AddModelLoadTexture(MODELLOADDATA *data, const char *name, const char *colourPath,
                                      const char *alphaPath, int bump, float bumpHeight, int reuse) {
    // Both paths are resolved against the data file directory first, so the reuse test compares
    // resolved paths, not the strings the reader passed.
    char current[PATH_BUFFER_SIZE] = {};
    GetDataFileDir(current);
    char colour[PATH_BUFFER_SIZE], alpha[PATH_BUFFER_SIZE];
    if (colourPath) ResolveTexturePath(colourPath, current, colour);
    if (alphaPath) ResolveTexturePath(alphaPath, current, alpha);
    const char *c = colourPath ? colour : nullptr;
    const char *a = alphaPath ? alpha : nullptr;
    // Reuse returns the earlier texture; its name, bump and bump height are neither compared nor
    // changed.
    if (reuse)
        for (MODELLOADTEXTURE *t = data->firstTexture; t; t = t->next)
            if (SamePath(t->colourPath, c) && SamePath(t->alphaPath, a)) return t;

    auto *t = NewRecord<MODELLOADTEXTURE>(data);
    if (!t) return nullptr;
    Append(t, data->firstTexture, data->lastTexture);
    t->index = data->textureCount++;
    t->name = AddModelLoadString(data, name ? name : "");
    if (!t->name) return nullptr;
    t->addressU = t->addressV = 1;
    t->filterMode = 2;
    t->bump = bump;
    t->bumpHeight = bumpHeight;
    // Each path is copied into the chain, since colour and alpha are local buffers.
    if (c && !(t->colourPath = AddModelLoadString(data, c))) return nullptr;
    if (a && !(t->alphaPath = AddModelLoadString(data, a))) return nullptr;
    return t;
}

MODELLOADSKINWEIGHT *AddModelLoadSkinWeight(MODELLOADDATA *data) {
    auto *w = NewRecord<MODELLOADSKINWEIGHT>(data);
    // Skin weights join no list here: the caller keeps the pointer, and only the record's count
    // changes.
    if (w) ++data->skinWeightCount;
    return w;
}

MODELLOADANIMSET *AddModelLoadAnimSet(MODELLOADDATA *data, const char *name) {
    auto *set = NewRecord<MODELLOADANIMSET>(data);
    if (!set) return nullptr;
    Append(set, data->firstAnimSet, data->lastAnimSet);
    set->index = data->animSetCount++;
    set->name = AddModelLoadString(data, name ? name : "");
    return set->name ? set : nullptr;
}

MODELLOADANIM *AddModelLoadAnim(MODELLOADDATA *data, MODELLOADANIMSET *set) {
    auto *anim = NewRecord<MODELLOADANIM>(data);
    if (!anim) return nullptr;
    Append(anim, data->firstAnim, data->lastAnim);
    anim->index = data->animCount++;
    anim->set = set;
    // The set must not be null, because the animation is also appended to the set's own list.
    Append(anim, set->firstAnim, set->lastAnim, &MODELLOADANIM::prevInSet, &MODELLOADANIM::nextInSet);
    ++set->animCount;
    return anim;
}

MODELLOADKEYSET *AddModelLoadKeySet(MODELLOADDATA *data, MODELLOADANIM *anim) {
    auto *k = NewRecord<MODELLOADKEYSET>(data);
    if (!k) return nullptr;
    Append(k, data->firstKeySet, data->lastKeySet);
    k->index = data->keySetCount++;
    Append(k, anim->firstKeySet, anim->lastKeySet, &MODELLOADKEYSET::prevInAnim, &MODELLOADKEYSET::nextInAnim);
    ++anim->keySetCount;
    k->timeType = 1;
    return k;
}

void RemoveModelLoadKeySet(MODELLOADDATA *data, MODELLOADANIM *anim, MODELLOADKEYSET *k) {
    // The key set's memory stays in the chain. Both lists and both counts drop it, while other key
    // sets keep their index numbers.
    Unlink(k, anim->firstKeySet, anim->lastKeySet, &MODELLOADKEYSET::prevInAnim, &MODELLOADKEYSET::nextInAnim);
    --anim->keySetCount;
    Unlink(k, data->firstKeySet, data->lastKeySet);
    --data->keySetCount;
}
