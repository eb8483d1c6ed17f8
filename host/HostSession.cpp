#include "host/HostSession.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <vector>

namespace host {

namespace {
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}
} // namespace

namespace {

// %XX sequences decoded where they are valid; anything else kept as it is.
std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The passwords a connection line holds: of a URI's user part, of its "password=" option, or of a
// "password = …" keyword (quoted or not).
std::vector<std::string> passwordsOf(const std::string& conninfo) {
    std::vector<std::string> found;
    static const std::regex uri(R"(^\s*postgres(?:ql)?://([^/?#]*)@)", std::regex::icase);
    static const std::regex option(R"([?&]password=([^&#\s]*))", std::regex::icase);
    static const std::regex keyword(R"((?:^|\s)password\s*=\s*('(?:[^'\\]|\\.)*'|\S+))", std::regex::icase);
    std::smatch m;
    if (std::regex_search(conninfo, m, uri)) {
        const std::string user = m[1].str();
        if (const auto colon = user.find(':'); colon != std::string::npos) found.push_back(user.substr(colon + 1));
    }
    for (auto it = std::sregex_iterator(conninfo.begin(), conninfo.end(), option); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    for (auto it = std::sregex_iterator(conninfo.begin(), conninfo.end(), keyword); it != std::sregex_iterator();
         ++it) {
        std::string v = (*it)[1].str();
        if (v.size() >= 2 && v.front() == '\'') v = v.substr(1, v.size() - 2);
        found.push_back(v);
    }
    std::vector<std::string> all;
    for (const auto& p : found)
        for (const std::string& v : {p, percentDecoded(p)})
            if (!v.empty()) all.push_back(v);
    // Longest first, so a password that contains another is masked whole.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return all;
}

} // namespace

std::string maskPasswords(std::string text, const std::string& conninfo) {
    for (const auto& secret : passwordsOf(conninfo))
        for (std::size_t at; (at = text.find(secret)) != std::string::npos;)
            text.replace(at, secret.size(), "****");
    // And whatever looks like one in the text itself.
    static const std::regex uriPassword(R"((postgres(?:ql)?://[^:/@\s"]*:)[^@\s"]*@)", std::regex::icase);
    static const std::regex keywordPassword(R"(((?:^|[\s?&])password\s*=\s*)('(?:[^'\\]|\\.)*'|[^\s&"]+))",
                                            std::regex::icase);
    text = std::regex_replace(text, uriPassword, "$1****@");
    return std::regex_replace(text, keywordPassword, "$1****");
}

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
        // libpq quotes the connection line in some of its errors: its password never gets printed.
        std::string why = maskPasswords(PQerrorMessage(conn_), conninfo);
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
    if (why.empty() && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) why = PQerrorMessage(conn_);
    if (PQstatus(conn_) == CONNECTION_BAD)
        throw std::runtime_error("A conexão com o banco de dados foi perdida. (" + why + ")");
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
