#pragma once
// A database of the layer on this test binary's own database, and a second, independent session
// that shows what other sessions see (what is committed).
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;

namespace dbtest {

class Observer {
public:
    Observer();
    ~Observer();
    // First column of each row ("<null>" for Null).
    std::vector<std::string> column(const std::string& sql);
    std::string value(const std::string& sql);
    void exec(const std::string& sql);

private:
    PGconn* conn_;
};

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
