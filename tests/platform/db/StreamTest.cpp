// Forward-only queries on the real server: rows fetched in batches through a cursor while other
// statements run on the same connection, errors of a later batch, and what such a query refuses.
#include "tests/platform/db/DbFixture.h"

#include "platform/db/DataSource.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dbtest::DbTest;

class StreamTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("DELETE FROM norda.clausula_in");
    }

    std::unique_ptr<db::Query> stream(const std::string& sql, int batch = 3) {
        auto q = query(sql);
        q->Name = "Q_Stream";
        q->UniDirectional = true;
        q->FetchRows = batch;
        return q;
    }
    // The first column of every row, walked with First/Next.
    static std::vector<std::string> walk(db::Query& q) {
        std::vector<std::string> out;
        if (!q.Active()) q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.Fields(0).AsString());
        return out;
    }
    // Cursors of this session still open on the server.
    std::string openCursors() {
        auto q = query("select count(*) from pg_cursors where name like 'fk%'");
        q->Open();
        return q->Fields(0).AsString();
    }
    static std::vector<std::string> numbers(int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i)
            v.push_back(std::to_string(i));
        return v;
    }
};

using Rows = std::vector<std::string>;

TEST_F(StreamTest, RowCountsAroundTheBatchSize) {
    // Empty, one row, exactly one batch, one batch plus one, several batches.
    for (int n : {0, 1, 3, 4, 10}) {
        auto q = stream("select g from generate_series(1, :n) g order by g");
        q->ParamByName("n").AsInteger(n);
        EXPECT_EQ(walk(*q), numbers(1, n)) << n << " rows";
        EXPECT_TRUE(q->Eof());
        EXPECT_EQ(q->IsEmpty(), n == 0);
        if (n > 0) {
            // At the end the last row stays current, as in a query read whole.
            EXPECT_EQ(q->Fields(0).AsInteger(), n);
            EXPECT_EQ(q->RecNo(), n);
        }
        q->Close();
        EXPECT_EQ(openCursors(), "0") << n << " rows";
    }
}

TEST_F(StreamTest, OtherStatementsRunBetweenFetchesAndSeeTheSessionsRows) {
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        exec("DELETE FROM norda.clausula_in");
        if (inTransaction) database.StartTransaction();
        auto parents = stream("select g from generate_series(1, 7) g order by g");
        auto child = query("select count(*) from norda.clausula_in where chave <= :k");
        auto insert = query("insert into norda.clausula_in (chave, numero) values (:k, :k)");
        Rows seen;
        for (parents->Open(); !parents->Eof(); parents->Next()) {
            const auto k = parents->Fields(0).AsInteger();
            insert->ParamByName("k").AsInteger(k);
            insert->ExecSQL();
            child->ParamByName("k").AsInteger(k);
            child->Open();
            seen.push_back(child->Fields(0).AsString());
            child->Close();
        }
        EXPECT_EQ(seen, numbers(1, 7));
        parents->Close();
        if (inTransaction) database.Rollback();
    }
}

TEST_F(StreamTest, AFailureInALaterBatchNamesTheQueryAndClosesIt) {
    database.StartTransaction();
    exec("insert into norda.clausula_in (chave) values (1)");
    // The sixth row divides by zero: the first two batches come, the third fails.
    auto q = stream("select 10 / (6 - g) from generate_series(1, 9) g", 2);
    q->Open();
    Rows read;
    try {
        for (; !q->Eof(); q->Next())
            read.push_back(q->Fields(0).AsString());
        FAIL() << "walked to the end";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.sqlState(), "22012");
        EXPECT_NE(std::string(e.what()).find("Q_Stream"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read, (Rows{"2", "2", "3", "5"}));
    EXPECT_FALSE(q->Active());
    // The transaction goes on, and the query opens again.
    auto count = query("select count(*) from norda.clausula_in");
    count->Open();
    EXPECT_EQ(count->Fields(0).AsString(), "1");
    q->SQL.SetText("select g from generate_series(1, 5) g");
    EXPECT_EQ(walk(*q), numbers(1, 5));
    q->Close();
    database.Commit();
    EXPECT_EQ(openCursors(), "0");
}

TEST_F(StreamTest, CloseMidStreamAndReopenStartsAgain) {
    auto q = stream("select g from generate_series(1, 8) g order by g");
    q->Open();
    q->Next();
    q->Next();
    q->Next(); // into the second batch
    EXPECT_EQ(q->Fields(0).AsInteger(), 4);
    q->Close();
    EXPECT_EQ(openCursors(), "0");
    EXPECT_EQ(walk(*q), numbers(1, 8));
    // First before the first Next is allowed, so the usual loop works after Open.
    q->Close();
    q->Open();
    q->First();
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    // Refresh reads from the start again.
    q->Next();
    q->Refresh();
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
}

TEST_F(StreamTest, WhatNeedsOtherRowsIsRefused) {
    using Op = std::function<void(db::Query&)>;
    struct Case {
        const char* name;
        Op op;
    };
    const Case cases[] = {
        {"RecordCount", [](db::Query& q) { (void)q.RecordCount(); }},
        {"Prior", [](db::Query& q) { q.Prior(); }},
        {"Last", [](db::Query& q) { q.Last(); }},
        {"RecNo", [](db::Query& q) { q.SetRecNo(1); }},
        {"Locate", [](db::Query& q) { q.Locate("G", db::Variant(2)); }},
        {"GetBookmark", [](db::Query& q) { (void)q.GetBookmark(); }},
        {"GotoBookmark", [](db::Query& q) { q.GotoBookmark(db::Bookmark{1}); }},
        {"Edit", [](db::Query& q) { q.Edit(); }},
        {"Insert", [](db::Query& q) { q.Insert(); }},
        {"Append", [](db::Query& q) { q.Append(); }},
        {"Delete", [](db::Query& q) { q.Delete(); }},
        {"cell value", [](db::Query& q) { (void)q.CellValue(0, 0); }},
        {"First after Next", [](db::Query& q) {
             q.Next();
             q.First();
         }},
    };
    db::UpdateSql update;
    for (const auto& c : cases) {
        auto q = stream("select g from generate_series(1, 5) g order by g");
        q->CachedUpdates = true;
        q->UpdateObject = &update;
        q->Open();
        try {
            c.op(*q);
            ADD_FAILURE() << c.name << " was allowed";
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("Q_Stream"), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_TRUE(q->Active()) << c.name;
    }
    // A block or two statements cannot be read through a cursor.
    auto block = stream("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;");
    EXPECT_THROW(block->Open(), db::Error);
}

TEST_F(StreamTest, AGridCannotShowAForwardOnlyQuery) {
    auto q = stream("select g from generate_series(1, 5) g");
    db::DataSource source(*q);
    source.AddListener([](db::DataEvent, const db::Field*) {}, true);
    EXPECT_THROW(q->Open(), db::Error);
    EXPECT_FALSE(q->Active());
    // Nor can a grid come to one that is open.
    db::DataSource plain(*q);
    auto other = stream("select 1");
    other->Open();
    db::DataSource later(*other);
    EXPECT_THROW(later.AddListener([](db::DataEvent, const db::Field*) {}, true), db::Error);
    EXPECT_THROW(source.SetDataSet(other.get()), db::Error);
}

TEST_F(StreamTest, TypesAndNullsAsInAQueryReadWhole) {
    const char* sql = "select g, 'n' || g as nome, (g * 1.25)::numeric(15,2) as valor, date '2024-01-30' + g as dia, "
                      "case when g % 2 = 0 then null else g end as impar from generate_series(1, 5) g order by g";
    auto whole = query(sql);
    auto streamed = stream(sql, 2);
    whole->Open();
    streamed->Open();
    ASSERT_EQ(streamed->FieldNames(), whole->FieldNames());
    for (; !whole->Eof(); whole->Next(), streamed->Next()) {
        ASSERT_FALSE(streamed->Eof());
        for (int f = 0; f < whole->FieldCount(); ++f) {
            EXPECT_EQ(streamed->Fields(f).DataType(), whole->Fields(f).DataType());
            EXPECT_EQ(streamed->Fields(f).AsString(), whole->Fields(f).AsString());
            EXPECT_EQ(streamed->Fields(f).IsNull(), whole->Fields(f).IsNull());
        }
    }
    EXPECT_TRUE(streamed->Eof());
}

} // namespace
