#pragma once
// A database of the layer on this test binary's own database, and a second, independent session
// that shows what other sessions see (what is committed).
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include "tests/support/OtherSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dbtest {

using Observer = testsupport::OtherSession;

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A query on the test database with the given text.
    std::unique_ptr<db::Query> query(const std::string& sql);
    // Runs SQL in the test's own database session.
    void exec(const std::string& sql) { database.Execute(sql); }

    db::Database database{"Data_Base"};
    Observer other;
};

} // namespace dbtest
