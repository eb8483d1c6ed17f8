#include "host/HostSession.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace host {

namespace {
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}
} // namespace

std::string defaultConninfo(const std::string& executablePath) {
    if (const char* info = std::getenv("FISKEL_DEMO_INFO"); info && *info) return firstLine(info);
    // build/host/erp-host -> build/demo.info, written by scripts/db start.
    std::error_code ec;
    auto exe = std::filesystem::canonical(executablePath, ec);
    if (ec) return {};
    const auto info = exe.parent_path().parent_path() / "demo.info";
    return std::filesystem::exists(info) ? firstLine(info) : std::string();
}

HostSession::HostSession(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string why = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("cannot connect to the database: " + why);
    }
}

HostSession::~HostSession() {
    if (conn_) PQfinish(conn_);
}

void HostSession::exec(const std::string& sql, const std::vector<std::string>& values) {
    std::vector<const char*> raw;
    raw.reserve(values.size());
    for (const auto& v : values) raw.push_back(v.c_str());
    PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(raw.size()), nullptr, raw.data(), nullptr,
                               nullptr, 0);
    const auto status = PQresultStatus(r);
    std::string why = (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!why.empty()) throw std::runtime_error(why);
}

void HostSession::prepare(int company) {
    exec("SELECT norda.inicia_sessao()");
    exec("SELECT norda.set_nls_parameters()");
    exec("SELECT pkg_norda.set_empresa($1)", {std::to_string(company)});
}

void HostSession::writeSessionParameters(const std::vector<std::pair<std::string, std::string>>& parameters) {
    exec("DELETE FROM norda.norda_session WHERE name LIKE '*BDE*%'");
    int order = 0;
    for (const auto& [name, value] : parameters)
        exec("INSERT INTO norda.norda_session (name, c_value, n_value) VALUES ($1, $2, $3)",
             {"*BDE*" + name, value, std::to_string(++order)});
}

} // namespace host
