#include "tests/frame/FrameDbFixture.h"

#include "tests/support/TestDatabase.h"

#include <stdexcept>

namespace frametest {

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
