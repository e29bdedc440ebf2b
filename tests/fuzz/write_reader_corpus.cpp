// Writes the corpora of the X, MQO, PMD and VMD fuzz drivers, one folder each (x, mqo, pmd, vmd):
// X files in text and binary form, an MQO file, the PMD leg and motions for it, each whole, cut at
// a spread of lengths and with bytes changed; the model files also with a texture coordinate, and
// the PMD with a position, at a float's ends (huge, infinite, NaN), and a 389-byte motion that
// reaches a million frames.
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/corpus_files.h"
#include "model/pmd_fixture.h"
#include "model/x_fixture.h"

namespace {

const float kHuge = -1.7e38f, kInf = -std::numeric_limits<float>::infinity(),
            kNaN = std::numeric_limits<float>::quiet_NaN();

// The X document with the first texture coordinate's u as given.
std::vector<XNode> XDocument(double u = 0) {
    std::vector<XNode> doc = XMinimalDocument();
    XNode &mesh = doc[0].children[1];
    mesh.children[1].groups[1].values[0] = u;  // MeshTextureCoords
    mesh.Child(XObj("MeshNormals").Ints({1}).Floats({0, 0, 1}).Ints({1, 4, 0, 0, 0, 0}));
    mesh.Child(XObj("MeshVertexColors").Ints({1}).Ints({2}).Floats({1, 0, 0, 1}));
    mesh.Child(XObj("SkinWeights").Str("Root").Ints({4, 0, 1, 2, 3}).Floats({1, 1, 1, 1, 1, 0, 0, 0, 0, 1,
                                                                             0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    XNode anim = XObj("Animation").Ref("Root");
    anim.Child(XObj("AnimationKey").Ints({0, 1, 0, 4}).Floats({1, 0, 0, 0}));
    anim.Child(XObj("AnimationKey").Ints({4, 1, 5, 16}).Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    doc.push_back(XObj("AnimationSet", "Walk").Child(anim));
    return doc;
}

std::string Mqo(const char *u = "0") {
    return std::string(
               "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"
               "Material 2 {\r\n"
               "\t\"a\" col(0.5 0.5 0.5 0.25) dif(0.8) amb(0.6) emi(0.2) spc(0.1) power(5) tex(\"a.bmp\") "
               "aplane(\"b.bmp\") bump(\"c.bmp\")\r\n"
               "\t\"b\" col(1 1 1 1)\r\n"
               "}\r\n"
               "Object \"o\" {\r\n\tdepth 0\r\n\tvisible 15\r\n\tfacet 59.5\r\n\tmirror 1\r\n\tmirror_axis 1\r\n"
               "\tvertex 4 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t1 1 0\r\n\t\t0 1 0\r\n\t}\r\n"
               "\tface 2 {\r\n\t\t3 V(0 1 2) M(0) UV(") +
           u +
           " 0 1 0 1 1) COL(4294967295 255 65280)\r\n\t\t4 V(0 1 2 3) M(1)\r\n\t}\r\n"
           "}\r\n"
           "Object \"p\" {\r\n\tdepth 1\r\n}\r\n"
           "Eof\r\n";
}

std::string Pmd(float u = 0, float x = 0) {
    PmdFile f = PmdLeg();
    f.vertices[0].uv[0] = u;
    f.vertices[2].position[0] = x;
    return f.Bytes();
}

std::string Vmd() {
    VmdFile v;
    VmdBoneKey a, b;
    a.name = b.name = "leg";
    a.frame = 2;
    b.frame = 9;
    b.rotation[0] = 0.5f;
    b.curve[3][0] = 0, b.curve[3][1] = 127;
    v.bones = {a, b};
    v.morphs = {{"smile", 3, 1.0f}};
    return v.Bytes();
}

}  // namespace

int main(int argc, char **argv) {
    const std::filesystem::path folder = CorpusFolder(argc, argv);
    if (folder.empty()) return 2;
    struct Fixture {
        const char *kind;
        std::string name, bytes;
        bool damaged = true;  // also written cut and with bytes changed
    };
    const Fixture fixtures[] = {
        {"x", "text.x", XText(XDocument())},
        {"x", "binary.x", XBinary(XDocument(), true)},
        {"x", "binary32.x", XBinary(XDocument(), false)},
        {"x", "huge-uv.x", XBinary(XDocument(kHuge), true), false},
        {"x", "infinite-uv.x", XBinary(XDocument(kInf), true), false},
        {"x", "nan-uv.x", XBinary(XDocument(kNaN), true), false},
        {"mqo", "model.mqo", Mqo()},
        {"mqo", "huge-uv.mqo", Mqo("-170000000000000000000000000000000000000"), false},
        {"pmd", "leg.pmd", Pmd()},
        {"pmd", "huge-uv.pmd", Pmd(kHuge), false},
        {"pmd", "infinite-uv.pmd", Pmd(kInf), false},
        {"pmd", "nan-uv.pmd", Pmd(kNaN), false},
        {"pmd", "huge-position.pmd", Pmd(0, 1e38f), false},
        {"vmd", "motion.vmd", Vmd()},
        {"vmd", "million-frames.vmd", PmdLegMillionFrameMotion(), false},
    };
    int count = 0;
    for (const Fixture &f : fixtures) {
        const std::filesystem::path kind = folder / f.kind;
        std::filesystem::create_directories(kind);
        WriteCorpusFile(kind, f.name, f.bytes);
        ++count;
        if (!f.damaged) continue;
        for (int part = 1; part < 16; ++part, ++count)
            WriteCorpusFile(kind, f.name + ".cut" + std::to_string(part),
                            f.bytes.substr(0, f.bytes.size() * part / 16));
        for (size_t i = 0; i < f.bytes.size(); i += i < 64 ? 5 : f.bytes.size() / 24 + 1, ++count) {
            std::string bad = f.bytes;
            bad[i] = (char)(bad[i] ^ 0xFF);
            WriteCorpusFile(kind, f.name + ".flip" + std::to_string(i), bad);
        }
    }
    std::printf("%d files written\n", count);
    return 0;
}
