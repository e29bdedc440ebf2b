// Built-in modules: the sound device module and its enumerator, the Direct3D 9 module.
#include "platform/kernel32/libloaderapi.h"

#include <strings.h>

#include <cstring>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/module.h"
#include "platform/dsound/dsound.h"
#include "platform/testing/sound.h"

namespace {

// One module with its single exported symbol. A module handle is the address of its entry in
// kModules.
struct MODULEENTRY {
    const char *name;
    const char *symbol;
    FARPROC function;
};

// The loader code finds modules by index: 0 is the sound module, 1 the Direct3D 9 module.
// Reordering this table changes which module each hide check applies to.
const MODULEENTRY kModules[] = {
    {"DSOUND.DLL", "DirectSoundEnumerateA",
     reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&DirectSoundEnumerateA))},
    {"D3D9.DLL", "Direct3DCreate9", reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&Direct3DCreate9))},
};

bool g_moduleHidden = false;
bool g_symbolHidden = false;
// One count shared by every module, not one per module.
int g_loads = 0;

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
    // A hidden enumerator module makes every load fail, Direct3D included.
    if (!name || g_moduleHidden) return nullptr;
    for (const MODULEENTRY &m : kModules)
        if (strcasecmp(name, m.name) == 0) {
            if (&m == &kModules[1] && D3D9ModuleLoadRefused()) return nullptr;
            g_loads++;
            return reinterpret_cast<HMODULE>(const_cast<MODULEENTRY *>(&m));
        }
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (!module || !name) return nullptr;
    const MODULEENTRY *m = reinterpret_cast<const MODULEENTRY *>(module);
    // Refuses any handle that does not point into kModules, so a foreign pointer is never
    // dereferenced.
    if (m < kModules || m >= kModules + sizeof(kModules) / sizeof(kModules[0])) return nullptr;
    if (m == &kModules[0] && g_symbolHidden) return nullptr;
    if (m == &kModules[1] && D3D9EntryPointHidden()) return nullptr;
    // Symbols are matched with case, while module names are matched without it.
    return strcmp(name, m->symbol) == 0 ? m->function : nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    // Any non-null handle is accepted. Only the shared total is checked, so two loads allow two
    // frees and the third returns FALSE.
    if (!module || g_loads == 0) return FALSE;
    g_loads--;
    return TRUE;
}

void SoundTestHideEnumerator(BOOL moduleMissing, BOOL symbolMissing) {
    g_moduleHidden = moduleMissing;
    g_symbolHidden = symbolMissing;
}

void SoundEnumTestReset() { SoundTestHideEnumerator(FALSE, FALSE); }
