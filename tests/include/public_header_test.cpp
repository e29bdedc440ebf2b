// A program's view of the library: this file includes the public header and nothing of the
// library's own, and is compiled with -Werror -Wpedantic.
#include <kelmor/kelmor.h>

// None of the stand-in's Windows macros may reach a program.
#if defined(TRUE) || defined(FALSE) || defined(FAILED) || defined(SUCCEEDED) || defined(MAX_PATH) ||                   \
    defined(WINAPI) || defined(CALLBACK) || defined(S_OK) || defined(E_FAIL) || defined(HRESULT) ||                    \
    defined(WM_QUIT) || defined(MB_OK) || defined(INFINITE) || defined(INVALID_HANDLE_VALUE) || defined(MEM_ALLOC) ||  \
    defined(MEM_FREE) || defined(SOUND_MAX_HANDLES) || defined(ARCHIVE_KEY_SIZE) || defined(FILE_DIR_BUFFER) ||        \
    defined(PATH_BUFFER_SIZE) || defined(min) || defined(max)
#error "the public header lets an internal macro through"
#endif

// Nor their types or the library's internal records: each alias below would clash with a type
// of that name already declared.
using GRAPHENTRY = void;
using GRAPHSOURCE = void;
using FONTREC = void;
using SOUNDREC = void;
using MOVIEREC = void;
using DRAWSTATE = void;
using BASEIMAGE = void;
using MEMIMG = void;
using COLOURFORMAT = void;
using STREAMREF = void;
using FILEFUNCS = void;
using LIBSTATE = void;
using WINDOWSTATE = void;
using IDirect3DDevice9 = void;
using IDirect3DTexture9 = void;
using IDirectDraw7 = void;
using IDirectSoundBuffer = void;
using D3DMATERIAL9 = void;
using HWND = void;
using HANDLE = void;
using RECT = void;
using DWORD = void;
using BOOL = void;
using ULONGLONG = void;

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

struct PublicCall {
    const char *name;
    const void *address;
};

#define CALL(f)                                                                                                        \
    PublicCall { #f, reinterpret_cast < const void *>(&f) }

// Every call the header declares. Linking this table with the library shows each declaration
// has its definition: a parameter that differs is another function to the linker.
const PublicCall kPublicCalls[] = {
    // clang-format off
    CALL(InitLibrary), CALL(EndLibrary), CALL(ChangeWindowMode), CALL(SetMainWindowTitle),
    CALL(ChangeWindowIcon), CALL(ProcessWindowMessages), CALL(IsWindowMode), CALL(IsWindowActive),
    CALL(GetDesktopSize), CALL(GetMousePosition), CALL(SetMouseDisplay), CALL(SetDrawTarget),
    CALL(GetDrawTarget), CALL(SetDrawClipRect), CALL(ClearDrawTarget), CALL(ClearScreen),
    CALL(PresentBackScreen), CALL(ShowFrame), CALL(GetDrawScreenGraph), CALL(ChangeScreenMode),
    CALL(GetScreenSettings), CALL(IsFullScreen), CALL(SelectHardwareRendering),
    CALL(IsHardwareRenderingSelected), CALL(SetVSyncWait), CALL(GetVSyncWait), CALL(SetEmulation320),
    CALL(SetRestoreCallback), CALL(SetBlendMode), CALL(SetBrightnessRGB), CALL(SetTextureFilterMode),
    CALL(GetTextureFilterMode), CALL(MakeScreenColour), CALL(SplitScreenColour), CALL(ResetDrawSettings),
    CALL(OpenImageAsGraph), CALL(OpenImageAsDivGraphs), CALL(LoadGraphFile), CALL(LoadDivGraphFile),
    CALL(MakeGraphFromMemory), CALL(CreateBlankGraph), CALL(CreateSubGraph), CALL(FillGraphColour),
    CALL(DestroyGraph), CALL(GetGraphSize), CALL(GetGraphExtent), CALL(IsGraphHandleValid),
    CALL(SetTransparentKey), CALL(SetDrawableGraphMode), CALL(GetDrawableGraphMode), CALL(SetBlankGraphAlpha),
    CALL(GetBlankGraphAlpha), CALL(SetGraphColourBits), CALL(GetGraphColourBits), CALL(DrawGraphAt),
    CALL(DrawGraphStretched), CALL(DrawGraphMirrored), CALL(DrawGraphRotated), CALL(DrawGraphRotatedAt),
    CALL(DrawGraphPart), CALL(DrawGraphPartStretched), CALL(DrawGraphCorners), CALL(SetBlendGraph),
    CALL(CreateFontToHandle), CALL(FreeFontHandle), CALL(SetFontCharGap), CALL(QueryFontHandle),
    CALL(IsValidFontHandle), CALL(DrawTextWithFont), CALL(DrawFormattedText), CALL(MeasureTextWithFont),
    CALL(PrintScreenLog), CALL(LoadSound), CALL(LoadSoundFromMemory), CALL(PlaySoundHandle),
    CALL(StopSoundHandle), CALL(IsSoundHandlePlaying), CALL(SetSoundHandleVolume),
    CALL(GetSoundHandlePlayTime), CALL(DeleteSoundHandle), CALL(DeleteAllSoundHandles),
    CALL(SetSoundCreateType), CALL(GetSoundCreateType), CALL(OpenMovie), CALL(CloseMovieHandle),
    CALL(PlayMovie), CALL(PauseMovie), CALL(PauseAllMovies), CALL(ResumeAllMovies),
    CALL(SetMovieFrameCallback), CALL(AdvanceMovieFrame), CALL(LoadModel), CALL(DeleteModel),
    CALL(SetModelPosition),
    CALL(SetModelScale), CALL(SetModelRotation), CALL(SetModelAlphaRate), CALL(SetModelTextureFilter),
    CALL(RenderModel), CALL(ComputeModelExtents), CALL(ResetTargetCamera), CALL(SetDrawAreaViewport),
    CALL(SetWorldMatrix), CALL(SetViewMatrix), CALL(SetProjectionMatrix), CALL(SetPerspectiveFov),
    CALL(SetProjectionRange), CALL(CreateDirectionalLight), CALL(DeleteLight), CALL(DeleteAllLights),
    CALL(EnableLighting), CALL(GetKeyState), CALL(GetAllKeyStates), CALL(GetPadInputBits),
    CALL(GetJoypadCount), CALL(StartJoypadVibration), CALL(StopJoypadVibration), CALL(OpenDataFile),
    CALL(IsDataFileIdle), CALL(CloseDataFile), CALL(TellDataFile), CALL(SeekDataFile), CALL(ReadDataFile), CALL(EofDataFile),
    CALL(SetUsePlainFiles), CALL(WriteLog), CALL(WriteLogFmt), CALL(RaiseLogIndent), CALL(LowerLogIndent),
    CALL(MakeIdentityMatrix), CALL(MakeProductMatrix), CALL(MakeTransposedMatrix), CALL(MakeInverseMatrix),
    CALL(MakeScaleMatrix), CALL(MakeTranslateMatrix), CALL(MakeRotXMatrix), CALL(MakeRotYMatrix),
    CALL(MakeRotZMatrix), CALL(MakeRotMatrixXYZ), CALL(MakeRotMatrixXZY), CALL(MakeRotMatrixYXZ),
    CALL(MakeRotMatrixYZX), CALL(MakeRotMatrixZXY), CALL(MakeRotMatrixZYX), CALL(MatrixToEulerXYZ),
    CALL(MatrixToEulerXZY), CALL(MatrixToEulerYXZ), CALL(MatrixToEulerYZX), CALL(MatrixToEulerZXY),
    CALL(MatrixToEulerZYX), CALL(MakePerspectiveMatrix), CALL(MakeOrthographicMatrix),
    CALL(MakeViewportMatrix), CALL(MakeLookAtMatrix), CALL(TransformVector), CALL(NormalizeVector),
    CALL(AddVector), CALL(SubtractVector), CALL(CrossVectors), CALL(DotVectors), CALL(GetMillisecondCount),
    CALL(GetMicrosecondCount), CALL(GetLocalDateTime),
    // clang-format on
};

#undef CALL

// The names the header declares, read from the header itself: a line that starts with a letter
// and holds a parenthesis declares the function named just before it.
std::set<std::string> DeclaredNames() {
    std::ifstream in(KELMOR_TESTS_DIR "/../include/kelmor/kelmor.h");
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        const size_t paren = line.find('(');
        if (line.empty() || !std::isalpha((unsigned char)line[0]) || paren == std::string::npos) continue;
        size_t start = paren;
        while (start > 0 && (std::isalnum((unsigned char)line[start - 1]) || line[start - 1] == '_')) --start;
        names.insert(line.substr(start, paren - start));
    }
    return names;
}

// The file a piece of code was loaded from: the library is linked into this program, so each of
// its calls lies in the program's own image, not in a shared library that happens to define the
// same name.
const void *ImageOf(const void *code) {
    Dl_info info{};
    return dladdr(code, &info) != 0 ? info.dli_fbase : nullptr;
}

TEST(PublicHeader, EveryDeclaredCallLinksToTheLibrary) {
    const void *program = ImageOf(reinterpret_cast<const void *>(&DeclaredNames));
    ASSERT_NE(program, nullptr);
    std::set<std::string> listed;
    // Each name is its own function: no macro or alias makes one call of another.
    std::map<const void *, std::string> byAddress;
    for (const PublicCall &call : kPublicCalls) {
        EXPECT_EQ(ImageOf(call.address), program) << call.name << " comes from another file";
        const auto [at, added] = byAddress.emplace(call.address, call.name);
        EXPECT_TRUE(added) << call.name << " is the same function as " << at->second;
        listed.insert(call.name);
    }
    const std::set<std::string> declared = DeclaredNames();
    ASSERT_GT(declared.size(), 100u);
    for (const std::string &name : declared) EXPECT_TRUE(listed.count(name)) << name << " is not in the table";
    EXPECT_EQ(listed.size(), declared.size());
}

}  // namespace
