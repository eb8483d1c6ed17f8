#include "host/Plugin.h"

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>

namespace host {

namespace {
// The window export of each plug-in the host knows.
constexpr const char* kWindowExports[] = {"Ex_F_ApuracaoIcmsIPI", "ex_categoria_nota_entrada"};
} // namespace

Plugin::Plugin(const std::string& path) : path_(path) {
    // RTLD_LOCAL: each plug-in keeps its own copies of the frame's globals.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error("cannot load " + path + ": " + dlerror());
    dbSync_ = reinterpret_cast<Export3>(dlsym(library_, "DBSync"));
    libExit_ = reinterpret_cast<Export0>(dlsym(library_, "LibExit"));
    for (const char* name : kWindowExports) {
        if (auto* f = dlsym(library_, name)) {
            window_ = reinterpret_cast<Export3>(f);
            windowName_ = name;
            break;
        }
    }
    std::string missing;
    if (!dbSync_) missing += " DBSync";
    if (!window_) missing += " (window export)";
    if (!libExit_) missing += " LibExit";
    if (!missing.empty()) {
        dlclose(library_);
        library_ = nullptr;
        throw std::runtime_error(path + " is not a plug-in: missing" + missing);
    }
}

Plugin::~Plugin() {
    if (!library_) return;
    if (!exited_) {
        try {
            libExit();
        } catch (...) {
            // Unloading goes on; the host has nothing left to tell.
        }
    }
    dlclose(library_);
}

void Plugin::dbSync(void* databaseHandle) { dbSync_(nullptr, databaseHandle, nullptr); }

void Plugin::openWindow(bool modal) {
    window_(nullptr, reinterpret_cast<void*>(static_cast<std::uintptr_t>(modal ? 1 : 0)), nullptr);
}

void Plugin::libExit() {
    exited_ = true;
    libExit_();
}

} // namespace host
