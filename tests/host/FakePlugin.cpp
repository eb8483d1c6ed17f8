// A plug-in that only records how the host called it, so the host's side of the handshake can be checked.
#include <libpq-fe.h>

#include <cstdint>
#include <string>

namespace {
std::string calls;
}

extern "C" {
__attribute__((visibility("default"))) void DBSync(void*, void* handle, void*) {
    auto* conn = static_cast<PGconn*>(handle);
    PGresult* r = PQexec(conn, "SELECT string_agg(name || '=' || c_value, ';' ORDER BY n_value) FROM norda.norda_session");
    calls += "DBSync(" + std::string(PQgetvalue(r, 0, 0)) + ")";
    PQclear(r);
}
__attribute__((visibility("default"))) void Ex_F_ApuracaoIcmsIPI(void*, void* modal, void*) {
    calls += (reinterpret_cast<std::uintptr_t>(modal) & 0xff) ? " modal" : " modeless";
}
__attribute__((visibility("default"))) void LibExit() { calls += " LibExit"; }
__attribute__((visibility("default"))) const char* FakePluginCalls() { return calls.c_str(); }
}
