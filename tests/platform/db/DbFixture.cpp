#include "tests/platform/db/DbFixture.h"

#include "tests/support/TestDatabase.h"

#include <stdexcept>

namespace dbtest {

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
