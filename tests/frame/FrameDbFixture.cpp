#include "tests/frame/FrameDbFixture.h"

#include "tests/support/TestDatabase.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace frametest {

namespace {
void quiet(void*, const char*) {}
} // namespace

OtherSession::OtherSession() : conn_(PQconnectdb(testsupport::conninfo().c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    PQsetNoticeProcessor(conn_, quiet, nullptr);
}

OtherSession::~OtherSession() {
    PQfinish(conn_);
}

std::vector<std::string> OtherSession::column(const std::string& sql) {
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

std::string OtherSession::value(const std::string& sql) {
    const auto rows = column(sql);
    if (rows.size() != 1) throw std::runtime_error(sql + ": " + std::to_string(rows.size()) + " rows");
    return rows[0];
}

void FrameDbTest::SetUp() {
    database.Params = {"SERVER NAME=" + testsupport::conninfo()};
    database.Open();
}

void FrameDbTest::TearDown() {
    database.Close();
}

std::unique_ptr<db::Query> FrameDbTest::query(const std::string& sql) {
    auto q = std::make_unique<db::Query>(database);
    q->SQL.SetText(sql);
    return q;
}

std::vector<std::string> FrameDbTest::column(const std::string& sql) {
    auto q = query(sql);
    q->Open();
    std::vector<std::string> out;
    for (q->First(); !q->Eof(); q->Next())
        out.push_back(q->Fields(0).IsNull() ? "<null>" : q->Fields(0).AsString());
    return out;
}

std::string FrameDbTest::value(const std::string& sql) {
    const auto rows = column(sql);
    if (rows.size() != 1) throw std::runtime_error(sql + ": " + std::to_string(rows.size()) + " rows");
    return rows[0];
}

} // namespace frametest
