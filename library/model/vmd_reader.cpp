// VMD motions of a PMD model: every bone's curves baked to one key per frame, the IK chains solved
// at every frame for the bones IK moves, and the morph keys kept as they are. Counts, names and
// frame numbers are checked before use; a motion longer than VMD_FRAMES_MAX frames, or one whose
// baked keys would outgrow its own keys VMD_BAKED_KEYS_PER_KEY times, or whose IK pass would turn
// links more than VMD_IK_TURNS_PER_KEY times a key, is refused. A frame whose chain poses equal
// the frame before's takes that frame's solution without solving again.
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/model/model_load_data.h"
#include "library/model/pmd_reader.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// sizeof kMagic is 26, so the check in ReadVmdMotion compares the zero byte after the 25
// characters as well.
constexpr char kMagic[26] = "Vocaloid Motion Data 0002";
// A bone key is 15 name bytes, a 4-byte frame, 12 bytes of position, 16 of rotation and a 64-byte
// curve block (15 + 4 + 12 + 16 + 64 = 111). A morph key is name, frame and a 4-byte weight (15 +
// 4 + 4 = 23). The bone key count sits at offset 50.
constexpr int kHeaderBytes = 50, kBoneKeyBytes = 111, kMorphKeyBytes = 23, kNameBytes = 15;

// One entry per distinct name. first starts at INT64_MAX and last at 0, so the first key added
// sets both. head and tail index the table's keys array.
struct NAMEENTRY {
    int32_t count;
    int64_t last, first;
    char name[kNameBytes + 1];
    int32_t head, tail;  // the key list in frame order
    int32_t bone;        // the model bone the keys move, or -1
};

// Keys stay at their record's index in the table's keys array; next links the keys of one name,
// and -1 ends the list.
struct KEY {
    int64_t frame;
    VEC3 position;
    float rotation[4];
    uint8_t linear[4];
    // Each value is the file byte read as int8_t, divided by 127 and multiplied by 3. This is the
    // 3 of the cubic Bezier form, so Fraction can use the values directly.
    float control[4][4];  // per channel x1, y1, x2, y2, already times 3
    float weight;         // morph keys
    int32_t next;
};

// entries always has room for VMD_NAMES_MAX names; keys has one slot per record read.
struct NAMETABLE {
    int32_t count;
    NAMEENTRY *entries;
    KEY *keys;
};

// The file's integers are little-endian.
uint32_t U32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// Records are not 4-byte aligned (the frame is at offset 15), so the bytes are copied rather than
// read through a float pointer.
float F32(const uint8_t *p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// Returns WriteLogFmt's result, which the callers pass on as their failure value.
int PmdFail(const char *text) { return WriteLogFmt("PMD Load Error : %s", text); }

// Keys of one kind read into a name table: names in order of first appearance, each with its keys
// in frame order (equal frames in file order). 0, or -1 after a line.
int ReadKeys(const uint8_t *records, int count, int recordBytes, bool bones, NAMETABLE *table, const char *keyFailure) {
    // The name table is allocated at full capacity, so adding a name never reallocates. FreeTable
    // releases it even when a later step fails.
    table->entries = static_cast<NAMEENTRY *>(AllocMemBlock(sizeof(NAMEENTRY) * VMD_NAMES_MAX, nullptr, -1));
    if (!table->entries) return WriteLogFmt("VMD Load Error : ノード情報格納用のメモリの確保に失敗しました\n");
    // At least one slot is allocated, so a count of zero still yields a block.
    table->keys = static_cast<KEY *>(AllocMemBlock(sizeof(KEY) * (size_t)(count > 0 ? count : 1), nullptr, -1));
    if (!table->keys) return PmdFail(keyFailure);
    for (int i = 0; i < count; ++i) {
        const uint8_t *r = records + (size_t)i * recordBytes;
        char name[kNameBytes + 1];
        std::memcpy(name, r, kNameBytes);
        name[kNameBytes] = '\0';
        // The frame number follows the 15 name bytes.
        const uint32_t frame = U32(r + 15);
        // VMD_FRAMES_MAX itself is accepted. This bound keeps every later length + 1 key array
        // within what CheckBakedKeys and CheckIkWork compute.
        if (frame > VMD_FRAMES_MAX)
            return WriteLogFmt("VMD Load Error : キーのフレーム番号( %u )が上限の %lld を超えています\n", frame,
                               (long long)VMD_FRAMES_MAX);
        // Names are compared as the raw 15 bytes. Two names that match up to their zero byte but
        // differ after it become separate entries.
        int e = 0;
        while (e < table->count && std::memcmp(table->entries[e].name, r, kNameBytes) != 0) ++e;
        if (e == table->count) {
            if (table->count == VMD_NAMES_MAX)
                return WriteLogFmt("VMD Load Error : 名前の数が上限の %d を超えています\n", VMD_NAMES_MAX);
            NAMEENTRY &n = table->entries[table->count++];
            n = NAMEENTRY{};
            std::memcpy(n.name, name, sizeof n.name);
            n.first = INT64_MAX;
            n.head = n.tail = -1;
        }
        KEY &k = table->keys[i];
        k = KEY{};
        k.frame = frame;
        if (bones) {
            k.position = VEC3{F32(r + 19), F32(r + 23), F32(r + 27)};
            for (int c = 0; c < 4; ++c) k.rotation[c] = F32(r + 31 + 4 * c);
            const uint8_t *block = r + 47;
            for (int channel = 0; channel < 4; ++channel) {
                const uint8_t *b = block + 16 * channel;
                for (int c = 0; c < 4; ++c) k.control[channel][c] = (float)(int8_t)b[4 * c] / 127.0f * 3.0f;
                // A channel counts as linear when x1 == y1 and x2 == y2, because the curve then
                // follows the diagonal and the fraction equals t. For example, bytes 20, 20, 107,
                // 107 give a linear channel. Each of the four values sits every fourth byte of the
                // channel's 16.
                k.linear[channel] = b[0] == b[4] && b[8] == b[12];
            }
        } else {
            // A morph weight sits where a bone key's position starts.
            k.weight = F32(r + 19);
        }
        // Into the name's list after every key of a frame not above its own.
        NAMEENTRY &n = table->entries[e];
        k.next = -1;
        // This is the common case for files already in frame order: an empty list or a frame not
        // below the tail's is appended in O(1). Appending equal frames keeps them in file order.
        if (n.head < 0 || table->keys[n.tail].frame <= k.frame) {
            if (n.tail >= 0) table->keys[n.tail].next = i;
            else n.head = i;
            n.tail = i;
        } else if (table->keys[n.head].frame > k.frame) {
            k.next = n.head;
            n.head = i;
        } else {
            // The walk stops at the last key whose frame is not above the new one. For example,
            // inserting frame 5 into 0 → 10 → 10 stops at 0 and links 5 between 0 and the first
            // 10.
            int at = n.head;
            while (table->keys[at].next >= 0 && table->keys[table->keys[at].next].frame <= k.frame)
                at = table->keys[at].next;
            k.next = table->keys[at].next;
            table->keys[at].next = i;
        }
        ++n.count;
        if (k.frame > n.last) n.last = k.frame;
        if (k.frame < n.first) n.first = k.frame;
    }
    return 0;
}

// The table is reset, so its count reads 0 afterwards.
void FreeTable(NAMETABLE *t) {
    FreeMemBlock(t->entries);
    FreeMemBlock(t->keys);
    *t = NAMETABLE{};
}

// The curve's fraction at t for one channel.
float Fraction(const KEY &key, int channel, float t) {
    if (key.linear[channel]) return t;
    const float x1 = key.control[channel][0], y1 = key.control[channel][1];
    const float x2 = key.control[channel][2], y2 = key.control[channel][3];
    float s = t;
    for (int i = 0; i < 32; ++i) {
        const float e = s * s * s + x2 * s * s * (1 - s) + x1 * s * (1 - s) * (1 - s) - t;
        if (std::fabs(e) < 0.0001f) break;
        s -= e / 2;
    }
    return s * s * s + y2 * s * s * (1 - s) + y1 * s * (1 - s) * (1 - s);
}

// The slot is frame − keyStart, so the frame must lie within the bone's key sets. The stored
// position is the key's offset plus the frame's rest translation. The rotation is normalized here,
// so Bake's blended quaternions reach the key sets at unit length.
void StoreKey(PMDBONE *bone, int64_t frame, const VEC3 &position, const float *rotation) {
    const int64_t i = frame - bone->keyStart;
    MODELLOADKEYSET *t = bone->translationKeys, *r = bone->rotationKeys;
    t->times[i] = r->times[i] = (float)frame;
    const VEC3 &rest = bone->frame->translation;
    t->values[i * 3] = position.x + rest.x;
    t->values[i * 3 + 1] = position.y + rest.y;
    t->values[i * 3 + 2] = position.z + rest.z;
    NormalizeQuaternion(rotation, r->values + i * 4);
}

// Each frame from one key up to the next uses the curves of the later key (k1). Two keys on the
// same frame give an empty span, so the later one in file order wins. For example, keys A@10,
// B@10, C@20 bake frames 10–19 from B toward C. IK bones span frames 0..length, so the first and
// last poses are held outside the keys; other bones span only first..last.
void Bake(PMDBONE *bone, const NAMETABLE &table, const NAMEENTRY &n, int64_t length) {
    const KEY *keys = table.keys;
    const KEY &first = keys[n.head], &last = keys[n.tail];
    if (bone->ik)
        for (int64_t f = 0; f < first.frame; ++f) StoreKey(bone, f, first.position, first.rotation);
    for (int a = n.head; keys[a].next >= 0; a = keys[a].next) {
        const KEY &k0 = keys[a], &k1 = keys[keys[a].next];
        const float span = (float)(k1.frame - k0.frame);
        // When the dot product is negative, k1 is negated so the blend takes the shorter way
        // round. For example, d = −0.2 gives sign −1.
        const float d = k0.rotation[0] * k1.rotation[0] + k0.rotation[1] * k1.rotation[1] +
                        k0.rotation[2] * k1.rotation[2] + k0.rotation[3] * k1.rotation[3];
        for (int64_t f = k0.frame; f < k1.frame; ++f) {
            const float t = (float)(f - k0.frame) / span;
            const float fx = Fraction(k1, 0, t), fy = Fraction(k1, 1, t), fz = Fraction(k1, 2, t),
                        r = Fraction(k1, 3, t);
            const VEC3 p{k0.position.x + (k1.position.x - k0.position.x) * fx,
                         k0.position.y + (k1.position.y - k0.position.y) * fy,
                         k0.position.z + (k1.position.z - k0.position.z) * fz};
            const float sign = d >= 0 ? 1.0f : -1.0f;
            float q[4];
            for (int c = 0; c < 4; ++c) q[c] = (1 - r) * k0.rotation[c] + sign * r * k1.rotation[c];
            StoreKey(bone, f, p, q);
        }
    }
    // The loop stops before the last key's own frame, so it is stored separately. This is also the
    // only key a bone with a single key gets.
    StoreKey(bone, last.frame, last.position, last.rotation);
    if (bone->ik)
        for (int64_t f = last.frame + 1; f <= length; ++f) StoreKey(bone, f, last.position, last.rotation);
}

// An animation with its translation and rotation key sets of `keys` keys. 0 / -1 after a line.
int AddBoneAnimation(MODELLOADDATA *data, MODELLOADANIMSET *set, PMDBONE *bone, float time, float baseTime,
                     int64_t keys, const char *keySetFailure, const char *rotationFailure) {
    // The key data's size is a 32-bit total.
    if (data->keyDataSize + keys * (16 + 4 + 12 + 4) > INT32_MAX)
        return WriteLogFmt("VMD Load Error : アニメーションキーのデータサイズが大きすぎます\n");
    // Before anything is added, the check above bounds the total at 36 bytes per key: a 16-byte
    // quaternion or 12-byte vector, plus a 4-byte time each.
    if (!(bone->anim = AddModelLoadAnim(data, set))) return PmdFail("アニメーションの追加に失敗しました\n");
    bone->anim->frameName = AddModelLoadString(data, bone->frame->name);
    if (!bone->anim->frameName) return PmdFail("アニメーションの追加に失敗しました\n");
    bone->anim->frameIndex = bone->frame->index;
    // value is the animation's end time: length for an IK bone and its last key otherwise.
    // baseTime is that last key.
    bone->anim->value = time;
    if (!(bone->translationKeys = AddModelLoadKeySet(data, bone->anim))) return PmdFail(keySetFailure);
    if (!(bone->rotationKeys = AddModelLoadKeySet(data, bone->anim))) return PmdFail(rotationFailure);
    struct {
        MODELLOADKEYSET *set;
        uint8_t kind, type;
        int values;
    } sets[] = {{bone->translationKeys, MODELKEY_TRANSLATE, MODELKEY_VECTOR, 3},
                {bone->rotationKeys, MODELKEY_ROTATE, MODELKEY_QUATERNION_COLUMN, 4}};
    for (auto &s : sets) {
        s.set->kind = s.kind;
        s.set->dataType = s.type;
        s.set->timeType = 1;
        s.set->baseTime = baseTime;
        s.set->keyCount = (int32_t)keys;
        if (!(s.set->times = static_cast<float *>(AllocModelLoadBlock(data, sizeof(float) * (size_t)keys))))
            return PmdFail("アニメーションキータイムを格納するメモリ領域の確保に失敗しました\n");
        if (!(s.set->values =
                  static_cast<float *>(AllocModelLoadBlock(data, sizeof(float) * (size_t)(keys * s.values)))))
            return PmdFail("アニメーションキーを格納するメモリ領域の確保に失敗しました\n");
        // keyDataSize grows by each key set's value size plus 4 bytes for its time.
        data->keyDataSize += (int32_t)(keys * (ModelKeyValueSize(s.type) + 4));
    }
    return 0;
}

// The bone's pose at frame f before IK: its baked key nearest f, or its rest pose.
void PoseAt(PMDBONE *bone, int64_t f) {
    if (!bone->anim || bone->ikOnly) {
        bone->translation = bone->frame->translation;
        bone->quaternion[0] = bone->quaternion[1] = bone->quaternion[2] = 0, bone->quaternion[3] = 1;
        return;
    }
    int64_t i = f - bone->keyStart;
    const int64_t count = bone->translationKeys->keyCount;
    i = i < 0 ? 0 : i >= count ? count - 1 : i;
    const float *t = bone->translationKeys->values + i * 3, *r = bone->rotationKeys->values + i * 4;
    bone->translation = VEC3{t[0], t[1], t[2]};
    std::memcpy(bone->quaternion, r, sizeof bone->quaternion);
}

// Each name of the bone table to the first model bone of that name that no earlier name took
// (its cursor then holds the name's entry).
void FindKeyedBones(NAMETABLE *table, PMDBONE *bones, int boneCount) {
    // A cursor of -1 marks a bone no entry has claimed. Each bone is therefore taken by at most
    // one entry, and Motion adds at most one animation per bone.
    for (int b = 0; b < boneCount; ++b) bones[b].cursor = -1;
    for (int e = 0; e < table->count; ++e) {
        NAMEENTRY &n = table->entries[e];
        n.bone = -1;
        for (int b = 0; b < boneCount && n.bone < 0; ++b)
            if (bones[b].cursor < 0 && std::strcmp(bones[b].frame->name, n.name) == 0) {
                bones[b].cursor = e;
                n.bone = b;
            }
    }
}

// The keys the motion's animations would take, against what its size allows. 0 / -1 after a line.
int CheckBakedKeys(const NAMETABLE &boneTable, int64_t fileKeys, int64_t length, PMDBONE *bones, int boneCount) {
    int64_t baked = 0;
    for (int b = 0; b < boneCount; ++b)
        if (bones[b].ik) baked += length + 1;
    for (int e = 0; e < boneTable.count; ++e) {
        const NAMEENTRY &n = boneTable.entries[e];
        if (n.bone >= 0 && !bones[n.bone].ik) baked += n.last - n.first + 1;
    }
    const int64_t allowed = VMD_BAKED_KEYS_PER_KEY * (fileKeys + 1);
    if (baked > allowed)
        return WriteLogFmt(
            "VMD Load Error : フレームごとのキーが %lld 個になり、キー %lld 個のモーションで扱える %lld 個を超えています\n",
            (long long)baked, (long long)fileKeys, (long long)allowed);
    return 0;
}

// Marks the bones whose poses the chains read: goals, effectors, links and their ancestors.
void MarkIkInputs(PMDBONE *bones, int boneCount, const PMDIKCHAIN *firstChain) {
    for (int b = 0; b < boneCount; ++b) bones[b].feedsIk = 0;
    // Marking stops at the first bone already marked, so a shared ancestor chain is walked once
    // across all chains. The whole pass is linear in the bone count.
    auto mark = [&](const PMDBONE *bone) {
        for (int b = (int)(bone - bones); b >= 0 && !bones[b].feedsIk; b = bones[b].parent) bones[b].feedsIk = 1;
    };
    for (const PMDIKCHAIN *chain = firstChain; chain; chain = chain->next) {
        mark(chain->goal);
        mark(chain->effector);
        for (int i = 0; i < chain->linkCount; ++i) mark(&bones[chain->links[i]]);
    }
}

// The IK pass's link turns against what the motion's keys allow: the chains are solved at frame 0
// and at each frame where a bone they read has a key span to move in (the keys of a bone that no
// chain reads cost nothing). 0 / -1 after a line naming the file.
int CheckIkWork(const NAMETABLE &boneTable, int64_t fileKeys, int64_t length, const PMDBONE *bones,
                const PMDIKCHAIN *firstChain, const char *path) {
    int64_t turnsPerFrame = 0;
    for (const PMDIKCHAIN *chain = firstChain; chain; chain = chain->next)
        turnsPerFrame += (int64_t)chain->iterations * chain->linkCount;
    int64_t frames = 1;
    for (int e = 0; e < boneTable.count; ++e) {
        const NAMEENTRY &n = boneTable.entries[e];
        if (n.bone >= 0 && bones[n.bone].feedsIk) frames += n.last - n.first;
    }
    if (frames > length + 1) frames = length + 1;
    const int64_t turns = frames * turnsPerFrame, allowed = VMD_IK_TURNS_PER_KEY * (fileKeys + 1);
    if (turns > allowed)
        return WriteLogFmt("VMD Load Error : %s : ＩＫの計算が %lld フレームで %lld 回になり、キー %lld "
                           "個のモーションで扱える %lld 回を超えています\n",
                           path ? path : "", (long long)frames, (long long)turns, (long long)fileKeys,
                           (long long)allowed);
    return 0;
}

// Key f of every IK-moved bone: the chains solved over the frame's poses, or, when no pose they
// read differs from the last frame's, that frame's key again (the solve would give it bit for bit).
void SolveFrame(PMDBONE *bones, int boneCount, const PMDIKCHAIN *firstChain, int64_t f) {
    // Frame 0 always solves, since the posed fields still hold another motion's or no values. This
    // also guarantees that each later frame copied from the frame before has a predecessor.
    bool moved = f == 0;
    for (int b = 0; b < boneCount; ++b) {
        PMDBONE *bone = &bones[b];
        if (!bone->feedsIk) continue;
        // The chain bones' own key f is read here, before this frame's solution overwrites it
        // below.
        PoseAt(bone, f);
        // The comparison is bitwise, so a change only in the sign of a zero still counts as a
        // move.
        if (std::memcmp(&bone->translation, &bone->posedTranslation, sizeof(VEC3)) == 0 &&
            std::memcmp(bone->quaternion, bone->posedQuaternion, sizeof bone->quaternion) == 0)
            continue;
        moved = true;
        bone->posedTranslation = bone->translation;
        std::memcpy(bone->posedQuaternion, bone->quaternion, sizeof bone->quaternion);
    }
    if (moved) {
        // The solver works on world matrices, so they are rebuilt from the poses just read before
        // it runs.
        UpdatePmdBoneMatrices(boneCount, bones);
        SolvePmdIK(firstChain, bones);
    }
    for (int b = 0; b < boneCount; ++b) {
        PMDBONE *bone = &bones[b];
        if (!bone->ik) continue;
        // IK bones have keyStart 0, so frame f is slot f directly.
        float *t = bone->translationKeys->values + f * 3, *r = bone->rotationKeys->values + f * 4;
        bone->translationKeys->times[f] = bone->rotationKeys->times[f] = (float)f;
        if (moved) {
            std::memcpy(t, &bone->translation, sizeof(float) * 3);
            std::memcpy(r, bone->quaternion, sizeof bone->quaternion);
        } else {
            // Slot f − 1 already holds the previous frame's solution, so frames must be solved in
            // ascending order.
            std::memcpy(t, t - 3, sizeof(float) * 3);
            std::memcpy(r, r - 4, sizeof(float) * 4);
        }
    }
}

int Motion(const uint8_t *bytes, int size, MODELLOADDATA *data, const char *setName, PMDBONE *bones, int boneCount,
           const PMDIKCHAIN *firstChain, const char *path, NAMETABLE *boneTable, NAMETABLE *morphTable) {
    const int64_t boneKeys = U32(bytes + kHeaderBytes);
    int64_t at = kHeaderBytes + 4;
    // Both values are 64-bit, so a count up to 2^32 − 1 times 111 cannot overflow. Once it passes,
    // the count fits the int cast below.
    if (boneKeys * kBoneKeyBytes > size - at)
        return WriteLogFmt("VMD Load Error : ボーンキーの途中でファイルが終わっています\n");
    if (ReadKeys(bytes + at, (int)boneKeys, kBoneKeyBytes, true, boneTable,
                 "アニメーションキーを格納するメモリの確保に失敗しました\n") != 0)
        return -1;
    at += boneKeys * kBoneKeyBytes;
    int64_t morphKeys = 0;
    // The morph section is optional: a file that ends right after the bone keys has no morph keys.
    if (size - at >= 4) {
        morphKeys = U32(bytes + at);
        at += 4;
        if (morphKeys * kMorphKeyBytes > size - at)
            return WriteLogFmt("VMD Load Error : 表情キーの途中でファイルが終わっています\n");
    }
    if (ReadKeys(bytes + at, (int)morphKeys, kMorphKeyBytes, false, morphTable,
                 "表情キーを格納するメモリの確保に失敗しました\n") != 0)
        return -1;
    // Morph keys lengthen the motion as well, which sets how far the IK bones' keys run.
    int64_t length = 0;
    for (const NAMETABLE *t : {boneTable, morphTable})
        for (int e = 0; e < t->count; ++e)
            if (t->entries[e].last > length) length = t->entries[e].last;
    // FindKeyedBones must come before both checks, which read each entry's bone. MarkIkInputs must
    // come before CheckIkWork. Both checks run before anything is added to the read data.
    FindKeyedBones(boneTable, bones, boneCount);
    if (CheckBakedKeys(*boneTable, boneKeys + morphKeys, length, bones, boneCount) != 0) return -1;
    MarkIkInputs(bones, boneCount, firstChain);
    if (CheckIkWork(*boneTable, boneKeys + morphKeys, length, bones, firstChain, path) != 0) return -1;

    MODELLOADANIMSET *set = AddModelLoadAnimSet(data, setName);
    if (!set) return PmdFail("アニメーションセットの追加に失敗しました\n");
    set->totalTime = (float)length;

    // anim marks the bones this motion keys. A value left from an earlier motion on the same bones
    // would be taken as this one's.
    for (int b = 0; b < boneCount; ++b) {
        bones[b].anim = nullptr;
        bones[b].ikOnly = 0;
    }
    for (int e = 0; e < boneTable->count; ++e) {
        const NAMEENTRY &n = boneTable->entries[e];
        if (n.bone < 0) continue;
        PMDBONE *bone = &bones[n.bone];
        bone->keyStart = bone->ik ? 0 : (int32_t)n.first;
        const int64_t keys = bone->ik ? length + 1 : n.last - n.first + 1;
        if (AddBoneAnimation(data, set, bone, (float)(bone->ik ? length : n.last), (float)n.last, keys,
                             "アニメーション座標キーセットの追加に失敗しました\n",
                             "アニメーション回転キーセットの追加に失敗しました\n") != 0)
            return -1;
        Bake(bone, *boneTable, n, length);
    }
    bool anyIk = false;
    for (int b = 0; b < boneCount; ++b) {
        PMDBONE *bone = &bones[b];
        if (!bone->ik) continue;
        anyIk = true;
        if (bone->anim) continue;
        bone->keyStart = 0;
        // An IK bone without keys gets key sets of length + 1 that only SolveFrame fills. ikOnly
        // makes PoseAt use the rest pose meanwhile.
        if (AddBoneAnimation(data, set, bone, (float)length, (float)length, length + 1,
                             "アニメーションキーセットの追加に失敗しました\n",
                             "アニメーションキーセットの追加に失敗しました\n") != 0)
            return -1;
        bone->ikOnly = 1;
    }
    if (anyIk) {
        for (int64_t f = 0; f <= length; ++f) SolveFrame(bones, boneCount, firstChain, f);
    }

    // All morph key sets share one animation with frame index 0. word is the shape's position in
    // the first frame's shape list. Names with no matching shape are skipped and do not extend the
    // animation's end time.
    if (morphTable->count > 0) {
        MODELLOADANIM *anim = AddModelLoadAnim(data, set);
        if (!anim || !(anim->frameName = AddModelLoadString(data, "Mesh")))
            return PmdFail("アニメーションの追加に失敗しました\n");
        anim->frameIndex = 0;
        anim->value = 0;
        for (int e = 0; e < morphTable->count; ++e) {
            const NAMEENTRY &n = morphTable->entries[e];
            int position = 0;
            const MODELLOADSHAPE *shape = data->firstFrame ? data->firstFrame->firstShape : nullptr;
            for (; shape && std::strcmp(shape->name, n.name) != 0; shape = shape->nextInFrame) ++position;
            if (!shape) continue;
            if ((float)n.last > anim->value) anim->value = (float)n.last;
            MODELLOADKEYSET *keys = AddModelLoadKeySet(data, anim);
            if (!keys) return PmdFail("アニメーション表情キーセットの追加に失敗しました\n");
            keys->kind = MODELKEY_SHAPE;
            keys->dataType = MODELKEY_FLOAT;
            keys->timeType = 1;
            keys->word = position;
            keys->baseTime = (float)n.last;
            keys->keyCount = n.count;
            keys->times = static_cast<float *>(AllocModelLoadBlock(data, sizeof(float) * (size_t)n.count));
            if (!keys->times) return PmdFail("アニメーションキータイムを格納するメモリ領域の確保に失敗しました\n");
            keys->values = static_cast<float *>(AllocModelLoadBlock(data, sizeof(float) * (size_t)n.count));
            if (!keys->values) return PmdFail("アニメーションキーを格納するメモリ領域の確保に失敗しました\n");
            int i = 0;
            // Morph keys are not baked: they are copied in list order, which is frame order.
            for (int k = n.head; k >= 0; k = morphTable->keys[k].next, ++i) {
                keys->times[i] = (float)morphTable->keys[k].frame;
                keys->values[i] = morphTable->keys[k].weight;
            }
            data->keyDataSize += n.count * (ModelKeyValueSize(MODELKEY_FLOAT) + 4);
        }
    }
    return 0;
}

}  // namespace

int ReadVmdMotion(const void *image, int size, MODELLOADDATA *data, const char *setName, PMDBONE *bones, int boneCount,
                  const PMDIKCHAIN *firstChain, const char *path) {
    const auto *bytes = static_cast<const uint8_t *>(image);
    // A file of another magic returns without a log line.
    if (size < (int)sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return -1;
    // The header and the bone key count must be present before Motion reads them.
    if (size < kHeaderBytes + 4) return WriteLogFmt("VMD Load Error : ヘッダの途中でファイルが終わっています\n");
    NAMETABLE boneTable{}, morphTable{};
    const int result = Motion(bytes, size, data, setName, bones, boneCount, firstChain, path, &boneTable, &morphTable);
    // Freed whether Motion succeeded or not. The read data keeps copies of the keys, never
    // pointers into these tables.
    FreeTable(&boneTable);
    FreeTable(&morphTable);
    return result;
}
