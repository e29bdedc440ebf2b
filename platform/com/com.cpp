/*
 * Keeps a table of class factories keyed by class id, guarded by one mutex. CoCreateInstance
 * registers the built-in classes once, on its first call, then looks up a factory under the lock
 * and calls it after the lock is released. CoInitialize only counts nesting and is not required
 * before creation.
 */
#include "platform/com/com.h"
#include "platform/out_of_memory.h"

#include <mutex>
#include <vector>

namespace {

struct ComRegistry {
    std::mutex lock;
    std::vector<std::pair<CLSID, COM_CLASS_FACTORY>> classes;
    int initCount = 0;
};

ComRegistry &Registry() {
    static ComRegistry registry;
    return registry;
}

}  // namespace

// S_OK only for the first call and S_FALSE after it; CoUninitialize never takes the count below
// zero.
HRESULT CoInitialize(LPVOID) {
    std::lock_guard<std::mutex> hold(Registry().lock);
    return Registry().initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    std::lock_guard<std::mutex> hold(Registry().lock);
    if (Registry().initCount > 0) --Registry().initCount;
}

// Registering an id that is already present replaces its factory, so each id has one entry.
void PlatformRegisterComClass(const CLSID &clsid, COM_CLASS_FACTORY factory) {
    std::lock_guard<std::mutex> hold(Registry().lock);
    for (auto &entry : Registry().classes) {
        if (entry.first == clsid) {
            entry.second = factory;
            return;
        }
    }
    Registry().classes.emplace_back(clsid, factory);
}

// The outer object and context are ignored. A null out pointer gives E_INVALIDARG, and an unknown
// id gives REGDB_E_CLASSNOTREG.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN, DWORD, REFIID iid, LPVOID *out) {
    return OutOfMemoryAsResult([&]() -> HRESULT {
        if (!out) return E_INVALIDARG;
        static std::once_flag builtins;
        std::call_once(builtins, PlatformRegisterBuiltinComClasses);
        *out = nullptr;
        COM_CLASS_FACTORY factory = nullptr;
        {
            std::lock_guard<std::mutex> hold(Registry().lock);
            for (auto &entry : Registry().classes)
                if (entry.first == clsid) factory = entry.second;
        }
        if (!factory) return REGDB_E_CLASSNOTREG;
        return factory(iid, out);
    });
}
