#pragma once
// The frame's routines run on the database named "Data_Base"; this opens it on the test binary's
// own database, and offers a second, independent session on the same database.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include "tests/support/OtherSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace frametest {

using OtherSession = testsupport::OtherSession;

class FrameDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<db::Query> query(const std::string& sql);
    // Runs SQL in the routines' own session.
    void exec(const std::string& sql) { database.Execute(sql); }
    // First column of each row, as text, read in the routines' own session ("<null>" for Null).
    std::vector<std::string> column(const std::string& sql);
    std::string value(const std::string& sql);

    db::Database database{"Data_Base"};
};

} // namespace frametest
