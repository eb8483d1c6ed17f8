// A plug-in with entrak's signatures (a two-argument window export, an int LibExit) that records how
// the host called it.
#include <cstdint>
#include <string>

namespace {
std::string calls;
}

extern "C" {
__attribute__((visibility("default"))) void DBSync(void*, void*, void*) {
    calls += "DBSync";
}
__attribute__((visibility("default"))) void ex_categoria_nota_entrada(void* first, void* modal) {
    calls += first ? " first-not-null" : "";
    calls += " " + std::to_string(reinterpret_cast<std::uintptr_t>(modal));
}
__attribute__((visibility("default"))) int LibExit() {
    calls += " LibExit";
    return 0;
}
__attribute__((visibility("default"))) const char* FakePluginCalls() {
    return calls.c_str();
}
}
