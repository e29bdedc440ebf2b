// A libFuzzer-style entry point for one kind of model file, linked with fuzz_driver.cpp so that
// GCC builds can run a corpus by hand (fuzz_x corpus/ ...): the input is written as the file
// FUZZ_MODEL_FILE names and goes LoadModel's whole road, reader, base, buffers and model, and the
// model is drawn once. With FUZZ_MODEL_VMD the input is the motion numbered 000 beside a fixed
// PMD leg (a knee, an IK chain and a morph shape), which is the file loaded. Textures a model
// names are looked for in the driver's folder, where there are none: they draw as the fall-back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/fuzz/fuzz_library.h"

#if defined(FUZZ_MODEL_VMD)
#include "model/pmd_fixture.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    if (!FuzzLibraryStarted()) return 0;
#if defined(FUZZ_MODEL_VMD)
    static const std::string leg = [] {
        const std::string image = PmdLeg().Bytes();
        return WriteFuzzFile("leg.pmd", image.data(), image.size());
    }();
    WriteFuzzFile("leg000.vmd", bytes, size);
    LoadAndDrawModel(leg);
#else
    LoadAndDrawModel(WriteFuzzFile(FUZZ_MODEL_FILE, bytes, size));
#endif
    return 0;
}
