#include "tests/support/OtherSession.h"

#include "tests/support/TestDatabase.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace testsupport {

namespace {
// The server's notices would only clutter the test output.
void quiet(void*, const char*) {}
} // namespace

OtherSession::OtherSession() : conn_(PQconnectdb(conninfo().c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    PQsetNoticeProcessor(conn_, quiet, nullptr);
}

OtherSession::~OtherSession() {
    PQfinish(conn_);
}

std::vector<std::string> OtherSession::column(const std::string& sql, const Params& params) {
    std::vector<const char*> values;
    for (const auto& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    // Without values the text may hold several statements, which only the simple protocol runs.
    PGresult* r = params.empty() ? PQexec(conn_, sql.c_str())
                                 : PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                                values.data(), nullptr, nullptr, 0);
    const auto st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(sql + ": " + msg);
    }
    std::vector<std::string> out;
    for (int i = 0; i < PQntuples(r); ++i)
        out.push_back(PQgetisnull(r, i, 0) ? "<null>" : PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
}

std::string OtherSession::value(const std::string& sql, const Params& params) {
    const auto rows = column(sql, params);
    if (rows.size() != 1) throw std::runtime_error(sql + ": " + std::to_string(rows.size()) + " rows");
    return rows[0];
}

} // namespace testsupport
