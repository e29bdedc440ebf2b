// PMD and VMD fixtures written from the formats' layouts: a model of vertices, faces, materials,
// bones, IK chains and morphs, and a motion of bone and morph keys.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Written by PmdFile::Bytes as 38 bytes: position, normal and uv floats, two bone indices, the
// weight byte and a zero byte. The weight is bone0's share in percent: in the reader test 30 gives
// bone0 0.3 and bone1 0.7, and the default 100 puts the whole vertex on bone0.
struct PmdVertex {
    float position[3];
    float normal[3] = {0, 0, 1};
    float uv[2] = {0, 0};
    uint16_t bone0 = 0, bone1 = 0;
    uint8_t weight = 100;
};
// corners counts the face indices the material covers, three per triangle; 6 on the one-triangle
// file is refused as two faces against one remaining. texture goes through a 20-byte field, cut or
// zero padded.
struct PmdMaterial {
    float diffuse[4] = {1, 1, 1, 1};
    float specularity = 5;
    float specular[3] = {0, 0, 0};
    float ambient[3] = {0, 0, 0};
    uint32_t corners = 0;
    std::string texture;
};
// parent 0xFFFF is no parent. head is written as is; the reader takes a child's translation as its
// head minus the parent's, so (2,3,0) under (0,1,0) gives (2,2,0).
struct PmdBone {
    std::string name;
    uint16_t parent = 0xFFFF;
    float head[3] = {0, 0, 0};
    uint8_t type = 0;
};
// Aggregate order is goal, effector, iterations, weight, links, so PmdLeg's {3, 2, 8, 1, {1, 0}}
// has bone 2 reach for bone 3 in 8 iterations through links 1 then 0.
struct PmdIk {
    uint16_t goal, effector;
    uint16_t iterations = 40;
    float weight = 1.0f;
    std::vector<uint16_t> links;
};
struct PmdMorph {
    std::string name;
    // Each entry's floats are written as they stand, so an entry needs exactly three to keep the
    // layout.
    std::vector<std::pair<uint32_t, std::vector<float>>> entries;  // index, x y z
};

namespace pmdfixture {
// Appends raw bytes in host order; each number helper below builds its field from it.
inline void Put(std::string &out, const void *p, size_t n) { out.append(static_cast<const char *>(p), n); }
inline void U8(std::string &out, uint8_t v) { out += (char)v; }
inline void U16(std::string &out, uint16_t v) { Put(out, &v, 2); }
inline void U32(std::string &out, uint32_t v) { Put(out, &v, 4); }
inline void F32(std::string &out, float v) { Put(out, &v, 4); }
// Cuts text to n bytes or pads it with zeros to n; a text of exactly n bytes is written with no
// terminator.
inline void Fixed(std::string &out, const std::string &text, size_t n) {
    std::string field = text.substr(0, n);
    field.resize(n, '\0');
    out += field;
}
}  // namespace pmdfixture

struct PmdFile {
    float version = 1.0f;
    std::vector<PmdVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<PmdMaterial> materials;
    std::vector<PmdBone> bones;
    std::vector<PmdIk> iks;
    std::vector<PmdMorph> morphs;

    // Sections follow in file order, each led by its count: 32-bit for vertices, indices and
    // materials, 16-bit for bones, IK chains and morphs. Worked: the triangle is 283 header bytes,
    // 118 for vertices, 10 for indices, 74 for a material, 41 for a bone and two 2-byte empty
    // counts, 530 in all.
    std::string Bytes() const {
        using namespace pmdfixture;
        std::string out = "Pmd";
        F32(out, version);
        // A 20-byte name, then a 256-byte field of zeros.
        Fixed(out, "model", 20);
        Fixed(out, "", 256);
        U32(out, (uint32_t)vertices.size());
        for (const PmdVertex &v : vertices) {
            for (float f : v.position) F32(out, f);
            for (float f : v.normal) F32(out, f);
            for (float f : v.uv) F32(out, f);
            U16(out, v.bone0);
            U16(out, v.bone1);
            U8(out, v.weight);
            U8(out, 0);
        }
        U32(out, (uint32_t)indices.size());
        for (uint16_t i : indices) U16(out, i);
        U32(out, (uint32_t)materials.size());
        for (const PmdMaterial &m : materials) {
            for (float f : m.diffuse) F32(out, f);
            F32(out, m.specularity);
            for (float f : m.specular) F32(out, f);
            for (float f : m.ambient) F32(out, f);
            U8(out, 0);
            U8(out, 0);
            U32(out, m.corners);
            Fixed(out, m.texture, 20);
        }
        U16(out, (uint16_t)bones.size());
        for (const PmdBone &b : bones) {
            Fixed(out, b.name, 20);
            U16(out, b.parent);
            // A bone record is 39 bytes: name, parent, a zero word, type, another zero word and
            // head.
            U16(out, 0);
            U8(out, b.type);
            U16(out, 0);
            for (float f : b.head) F32(out, f);
        }
        U16(out, (uint16_t)iks.size());
        for (const PmdIk &k : iks) {
            U16(out, k.goal);
            U16(out, k.effector);
            // The link count is cut to eight bits here.
            U8(out, (uint8_t)k.links.size());
            U16(out, k.iterations);
            F32(out, k.weight);
            for (uint16_t l : k.links) U16(out, l);
        }
        U16(out, (uint16_t)morphs.size());
        for (const PmdMorph &m : morphs) {
            Fixed(out, m.name, 20);
            U32(out, (uint32_t)m.entries.size());
            // A zero byte follows each morph's entry count, before its entries.
            U8(out, 0);
            for (const auto &e : m.entries) {
                U32(out, e.first);
                for (float f : e.second) F32(out, f);
            }
        }
        return out;
    }
};

// The smallest model: one triangle, one material, one bone.
inline PmdFile PmdTriangle() {
    PmdFile f;
    f.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    f.indices = {0, 1, 2};
    PmdMaterial m;
    m.corners = 3;
    f.materials = {m};
    // Only the name is given, so center keeps parent 0xFFFF and a zero head.
    f.bones = {{"center"}};
    return f;
}

// A leg: "leg" over a knee ("ひざ") over "ankle", and a "target" the ankle reaches for by an IK
// chain through the knee and the leg; the triangle, textured "skin.bmp", has its second corner
// on the knee, and a morph "smile" lifts the first.
inline PmdFile PmdLeg() {
    PmdFile f = PmdTriangle();
    f.materials[0].texture = "skin.bmp";
    f.vertices[1].uv[0] = f.vertices[2].uv[1] = 1;
    f.bones = {{"leg"}, {"ひざ", 0, {0, -5, 0}}, {"ankle", 1, {0, -10, 0}}, {"target", 0xFFFF, {0, -8, 2}}};
    // Vertex 1 goes 40 percent to bone 0 ("leg") and 60 to bone 1, the knee.
    f.vertices[1].bone1 = 1, f.vertices[1].weight = 40;
    // Goal "target" (3), effector "ankle" (2), 8 iterations, weight 1, links knee then leg.
    f.iks = {{3, 2, 8, 1, {1, 0}}};
    // "base" comes first; "smile" lifts base entry 0 by one in y.
    f.morphs = {{"base", {{0, {0, 0, 0}}}}, {"smile", {{0, {0, 1, 0}}}}};
    return f;
}

// Each key is written as 111 bytes: a 15-byte name, frame, three position and four rotation
// floats, and a 64-byte curve block; curve holds four values for each of four channels.
struct VmdBoneKey {
    std::string name;
    uint32_t frame;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    uint8_t curve[4][4] = {{20, 20, 107, 107}, {20, 20, 107, 107}, {20, 20, 107, 107}, {20, 20, 107, 107}};
};
struct VmdMorphKey {
    std::string name;
    uint32_t frame;
    float weight;
};

// A 30-byte magic and 20-byte model name, then bone keys and morph keys each led by a 32-bit
// count; a morph key is 23 bytes.
struct VmdFile {
    std::string magic = "Vocaloid Motion Data 0002";
    std::vector<VmdBoneKey> bones;
    std::vector<VmdMorphKey> morphs;

    std::string Bytes() const {
        using namespace pmdfixture;
        std::string out;
        Fixed(out, magic, 30);
        Fixed(out, "model", 20);
        U32(out, (uint32_t)bones.size());
        for (const VmdBoneKey &k : bones) {
            Fixed(out, k.name, 15);
            U32(out, k.frame);
            for (float f : k.position) F32(out, f);
            for (float f : k.rotation) F32(out, f);
            // Each channel's four values land in its 16-byte row at stride 4 with the other bytes
            // zero; channel 1, value 2 goes to byte 24.
            uint8_t block[64] = {};
            for (int channel = 0; channel < 4; ++channel)
                for (int c = 0; c < 4; ++c) block[16 * channel + 4 * c] = k.curve[channel][c];
            Put(out, block, 64);
        }
        U32(out, (uint32_t)morphs.size());
        for (const VmdMorphKey &k : morphs) {
            Fixed(out, k.name, 15);
            U32(out, k.frame);
            F32(out, k.weight);
        }
        return out;
    }
};

// 389 bytes for the leg: the leg turns over a million frames (the last key frame the reader takes)
// and the target moves; two bytes of a cut morph count follow the keys.
inline std::string PmdLegMillionFrameMotion() {
    VmdFile v;
    VmdBoneKey from, to, target;
    from.name = to.name = "leg";
    from.frame = 0;
    to.frame = 1000000;
    to.rotation[0] = 0.5f, to.rotation[3] = 0.86f;
    target.name = "target";
    target.frame = 10;
    target.position[1] = 1;
    v.bones = {from, to, target};
    std::string bytes = v.Bytes();
    // Worked: 54 header bytes, 3 × 111 for the keys and the 4-byte morph count give 391; dropping
    // two leaves 389, with half of that count cut.
    bytes.resize(bytes.size() - 2);
    return bytes;
}
