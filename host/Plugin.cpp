#include "host/Plugin.h"

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>

namespace host {

namespace {
// The window exports of the plug-ins the host knows.
constexpr const char* kFiskelWindow = "Ex_F_ApuracaoIcmsIPI";
constexpr const char* kEntrakWindow = "ex_categoria_nota_entrada";
} // namespace

Plugin::Plugin(const std::string& path) : path_(path) {
    // RTLD_LOCAL: each plug-in keeps its own copies of the frame's globals.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error("cannot load " + path + ": " + dlerror());
    dbSync_ = reinterpret_cast<Export3>(dlsym(library_, "DBSync"));
    void* libExit = dlsym(library_, "LibExit");
    if (void* f = dlsym(library_, kFiskelWindow)) {
        window3_ = reinterpret_cast<Export3>(f);
        exitVoid_ = reinterpret_cast<ExitVoid>(libExit);
        windowName_ = kFiskelWindow;
    } else if (void* g = dlsym(library_, kEntrakWindow)) {
        window2_ = reinterpret_cast<Export2>(g);
        exitInt_ = reinterpret_cast<ExitInt>(libExit);
        windowName_ = kEntrakWindow;
    }
    std::string missing;
    if (!dbSync_) missing += " DBSync";
    if (windowName_.empty()) missing += " (window export)";
    if (!libExit) missing += " LibExit";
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

void Plugin::dbSync(void* databaseHandle) {
    dbSync_(nullptr, databaseHandle, nullptr);
}

void Plugin::openWindow(bool modal) {
    void* flag = reinterpret_cast<void*>(static_cast<std::uintptr_t>(modal ? 1 : 0));
    if (window3_)
        window3_(nullptr, flag, nullptr);
    else
        window2_(nullptr, flag);
}

int Plugin::libExit() {
    exited_ = true;
    if (exitInt_) return exitInt_();
    exitVoid_();
    return 0;
}

} // namespace host
