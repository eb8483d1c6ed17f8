#include "tests/platform/db/DbFixture.h"

#include "tests/support/TestDatabase.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace dbtest {

namespace {
void quiet(void*, const char*) {}
} // namespace

Observer::Observer() : conn_(PQconnectdb(testsupport::conninfo().c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    PQsetNoticeProcessor(conn_, quiet, nullptr);
}

Observer::~Observer() {
    PQfinish(conn_);
}

std::vector<std::string> Observer::column(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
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

std::string Observer::value(const std::string& sql) {
    auto rows = column(sql);
    if (rows.size() != 1) throw std::runtime_error(sql + ": " + std::to_string(rows.size()) + " rows");
    return rows[0];
}

void Observer::exec(const std::string& sql) {
    column(sql);
}

void DbTest::SetUp() {
    database.Params = {"SERVER NAME=" + testsupport::conninfo()};
    database.Open();
}

void DbTest::TearDown() {
    database.Close();
}

std::unique_ptr<db::Query> DbTest::query(const std::string& sql) {
    auto q = std::make_unique<db::Query>(database);
    q->SQL.SetText(sql);
    return q;
}

} // namespace dbtest
