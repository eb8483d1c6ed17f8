#pragma once
// A plug-in library as the host drives it: load, DBSync, the window export as often as wanted,
// LibExit, unload.
#include <string>

namespace host {

class Plugin {
public:
    // Loads the library by path and finds its three exports; raises std::runtime_error naming what is missing.
    explicit Plugin(const std::string& path);
    ~Plugin(); // unloads (LibExit first, when it was not called)
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& path() const { return path_; }
    // Name of the window export the library offers.
    const std::string& windowExport() const { return windowName_; }

    // The handle is the host's open connection (a PGconn*), passed as the second argument.
    void dbSync(void* databaseHandle);
    // The modal flag is the second argument (its low byte counts).
    void openWindow(bool modal);
    // The result of entrak's LibExit; fiskel's returns nothing (0 here).
    int libExit();

private:
    // Each export is called by its own signature: fiskel's window export takes three arguments and
    // its LibExit returns nothing; entrak's takes two and its LibExit returns an int.
    using Export3 = void (*)(void*, void*, void*);
    using Export2 = void (*)(void*, void*);
    using ExitVoid = void (*)();
    using ExitInt = int (*)();

    std::string path_;
    std::string windowName_;
    void* library_ = nullptr;
    Export3 dbSync_ = nullptr;
    Export3 window3_ = nullptr;
    Export2 window2_ = nullptr;
    ExitVoid exitVoid_ = nullptr;
    ExitInt exitInt_ = nullptr;
    bool exited_ = false;
};

} // namespace host
