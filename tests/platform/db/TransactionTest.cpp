// Connection and transactions: own and adopted connections, autocommit, statement-level undo,
// blocks that commit by themselves, definition statements and a lost connection.
#include "tests/platform/db/DbFixture.h"

#include "platform/db/Error.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <optional>
#include <stdexcept>

namespace {

using dbtest::DbTest;

class TransactionTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        other.exec("DROP TABLE IF EXISTS tt_linha");
        other.exec("CREATE TABLE tt_linha (id integer PRIMARY KEY, texto varchar(20))");
        database.OnTransactionEnded = [this](db::Database&) { ++ended; };
    }

    void insert(int id, const std::string& texto = "x") {
        auto q = query("insert into tt_linha (id, texto) values (:id, :texto)");
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("texto").AsString(texto);
        q->ExecSQL();
    }
    // What another session sees.
    std::vector<std::string> committed() { return other.column("select id from tt_linha order by id"); }
    std::vector<std::string> mine() {
        auto q = query("select id from tt_linha order by id");
        std::vector<std::string> out;
        for (q->Open(); !q->Eof(); q->Next())
            out.push_back(q->Fields(0).AsString());
        return out;
    }

    int ended = 0;
};

using Ids = std::vector<std::string>;

TEST_F(TransactionTest, OutsideATransactionEachStatementCommitsAtOnce) {
    EXPECT_FALSE(database.InTransaction());
    insert(1);
    EXPECT_EQ(committed(), Ids{"1"});
}

TEST_F(TransactionTest, CommitAndRollbackEndTheTransaction) {
    database.StartTransaction();
    EXPECT_TRUE(database.InTransaction());
    EXPECT_THROW(database.StartTransaction(), db::Error);
    insert(1);
    EXPECT_EQ(committed(), Ids{});
    EXPECT_EQ(mine(), Ids{"1"});
    database.Commit();
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(committed(), Ids{"1"});

    database.StartTransaction();
    insert(2);
    database.Rollback();
    EXPECT_EQ(mine(), Ids{"1"});
    database.Commit(); // nothing running: nothing to do
    database.Rollback();
    EXPECT_EQ(ended, 0);
}

TEST_F(TransactionTest, FailedStatementIsUndoneAloneAndTheTransactionGoesOn) {
    database.StartTransaction();
    insert(1);
    try {
        insert(1);
        FAIL() << "duplicate accepted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.sqlState(), "23505");
    }
    EXPECT_TRUE(database.InTransaction());
    insert(2);
    database.Commit();
    EXPECT_EQ(committed(), (Ids{"1", "2"}));
}


// A run that rolls back on any failure reads without a savepoint per statement: a failed write is
// still undone alone, a failed read (plain or forward-only) leaves the transaction in error. A
// transaction started after it guards its reads again.
TEST_F(TransactionTest, UnguardedReadsSkipTheStatementSavepointWritesKeepIt) {
    const auto falha = [this](const std::string& sql, bool forwardOnly) {
        auto q = query(sql);
        q->UniDirectional = forwardOnly;
        try {
            q->Open();
            return std::string("opened");
        } catch (const db::Error& e) {
            return e.sqlState();
        }
    };
    for (const bool forwardOnly : {false, true}) {
        SCOPED_TRACE(forwardOnly ? "forward only" : "read whole");
        database.StartRepeatableReadTransactionUnguarded();
        insert(1);
        EXPECT_THROW(insert(1), db::Error);
        insert(2); // the failed write was undone alone
        EXPECT_EQ(falha("-- a quotient\nselect 1 / 0", forwardOnly), "22012");
        EXPECT_EQ(falha("select id from tt_linha", false), "25P02"); // in error now
        database.Rollback();
        EXPECT_EQ(committed(), Ids{});

        database.StartRepeatableReadTransaction();
        EXPECT_EQ(falha("-- a quotient\nselect 1 / 0", forwardOnly), "22012");
        EXPECT_EQ(mine(), Ids{}); // the failed read was undone alone
        database.Rollback();
    }
}
TEST_F(TransactionTest, CommitInsideABlockEndsTheLayersTransaction) {
    database.StartTransaction();
    insert(1);
    auto block = query("Begin\n  insert into tt_linha (id, texto) values (:id, 'bloco');\n  commit;\nend;");
    block->ParamByName("id").AsInteger(2);
    block->ExecSQL();
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(committed(), (Ids{"1", "2"}));
    database.Rollback(); // the transaction is over: nothing is undone
    EXPECT_EQ(committed(), (Ids{"1", "2"}));
}

TEST_F(TransactionTest, ParameterOfNoTellingTypeWorksInsideTransactionsAndBlocks) {
    insert(1, "a");
    insert(2, "b");
    database.StartTransaction();
    auto q = query("select count(*) from tt_linha where (:id is null or id = :id)");
    q->ParamByName("id").Clear();
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);
    q->Close();
    q->ParamByName("id").AsInteger(2);
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    EXPECT_TRUE(database.InTransaction());
    auto block = query("begin update tt_linha set texto = 'z' where (:t is null or texto = :t); "
                       "delete tt_linha where id = 99; end;");
    block->ParamByName("t").AsString("a");
    block->ExecSQL();
    database.Commit();
    EXPECT_EQ(other.column("select texto from tt_linha order by id"), (Ids{"z", "b"}));

    auto swallowing = query("begin begin update tt_linha set texto = 'w' where (:t is null or texto = :t); commit; "
                            "exception when others then null; end; end;");
    swallowing->ParamByName("t").AsString("b");
    swallowing->ExecSQL();
    EXPECT_EQ(other.column("select texto from tt_linha order by id"), (Ids{"z", "w"}));
}

TEST_F(TransactionTest, CommitTextEndsTheTransactionToo) {
    database.StartTransaction();
    insert(1);
    exec("commit");
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(committed(), Ids{"1"});
}

TEST_F(TransactionTest, FailedBlockLeavesNothingOfItself) {
    insert(1);
    database.StartTransaction();
    insert(5);
    auto block = query("begin insert into tt_linha (id) values (2); insert into tt_linha (id) values (:dup); "
                       "commit; end;");
    block->ParamByName("dup").AsInteger(1);
    EXPECT_THROW(block->ExecSQL(), db::Error);
    EXPECT_TRUE(database.InTransaction());
    EXPECT_EQ(mine(), (Ids{"1", "5"}));
    database.Rollback();
    EXPECT_EQ(committed(), Ids{"1"});

    EXPECT_THROW(block->ExecSQL(), db::Error); // outside a transaction: all or nothing as well
    EXPECT_EQ(committed(), Ids{"1"});
}

TEST_F(TransactionTest, BlockThatSwallowsErrorsCommitsWhatItDid) {
    const char* audit = "begin\n begin\n  insert into tt_linha (id, texto) values (:id, :texto);\n  commit;\n"
                        " EXCEPTION WHEN others THEN\n   null;\n end;\nend;";
    database.StartTransaction();
    insert(1); // pending: the block's commit takes it along
    auto block = query(audit);
    block->ParamByName("id").AsInteger(2);
    block->ParamByName("texto").AsString("auditoria");
    block->ExecSQL();
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(committed(), (Ids{"1", "2"}));

    block->ParamByName("texto").AsString("texto longo demais para a coluna");
    block->ParamByName("id").AsInteger(3);
    block->ExecSQL(); // the failure stays inside the block
    EXPECT_EQ(committed(), (Ids{"1", "2"}));
}

TEST_F(TransactionTest, DefinitionStatementCommitsThePendingWorkFirst) {
    database.StartTransaction();
    insert(1);
    exec("create table tt_outra (a integer)");
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(committed(), Ids{"1"});
    other.exec("drop table tt_outra");
}

TEST_F(TransactionTest, LostConnectionRaisesClearlyAndCommitsNothing) {
    auto pid = query("select pg_backend_pid() from dual");
    pid->Open();
    const auto backend = pid->Fields(0).AsString();
    pid->Close();
    database.StartTransaction();
    insert(1);
    other.exec("select pg_terminate_backend(" + backend + ")");
    // Wait until the server has really ended that session (at most a few seconds).
    for (int i = 0; i < 500 && other.value("select count(*) from pg_stat_activity where pid = " + backend) != "0"; ++i)
        other.exec("select pg_sleep(0.01)");
    try {
        insert(2);
        FAIL() << "statement ran on a dead connection";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.connectionLost()) << e.sqlState() << " " << e.what();
    }
    EXPECT_FALSE(database.Connected());
    EXPECT_THROW(database.Commit(), db::Error);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(committed(), Ids{});
    database.Open();
    insert(3);
    EXPECT_EQ(committed(), Ids{"3"});
}

TEST_F(TransactionTest, OwnConnectionRunsAfterConnectAdoptedOneDoesNot) {
    db::Database own("Outro");
    own.Params = {"SERVER NAME=" + testsupport::conninfo(), "DEFAULT COMPANY=12"};
    int connects = 0;
    own.AfterConnect = [&](db::Database& d) {
        ++connects;
        db::Query q(d);
        q.SQL.SetText("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); END;");
        q.ParamByName("empresa").AsFloat(std::stod(d.ParamValue("default company")));
        q.ExecSQL();
    };
    db::Query empresa(own);
    empresa.SQL.SetText("select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual");
    empresa.Open(); // opening a query connects
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(empresa.FieldByName("EMPRESA").AsInteger(), 12);

    PGconn* host = PQconnectdb(testsupport::conninfo().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    own.Adopt(host);
    EXPECT_FALSE(empresa.Active()); // datasets are closed when the handle changes
    EXPECT_EQ(own.Handle(), host);
    empresa.Open();
    EXPECT_TRUE(empresa.FieldByName("EMPRESA").IsNull());
    EXPECT_EQ(connects, 1);
    own.Close();
    EXPECT_EQ(PQstatus(host), CONNECTION_OK); // still the host's
    PQfinish(host);
}

TEST_F(TransactionTest, TwoLayersShareTheHostsConnection) {
    // Each plug-in has its own database component on the one connection of the host.
    PGconn* host = PQconnectdb(testsupport::conninfo().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    db::Database fiskel("Plugin1"), entrak("Plugin2");
    fiskel.Adopt(host);
    entrak.Adopt(host);
    for (db::Database* d : {&fiskel, &entrak, &fiskel}) {
        db::Query q(*d);
        q.SQL.SetText("select count(*) from tt_linha where id > :id");
        q.ParamByName("id").AsInteger(0);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    }
    fiskel.Close();
    entrak.Close();
    PQfinish(host);
}

TEST_F(TransactionTest, AGuardLeftByAnExceptionRollsBack) {
    try {
        db::Transaction guard(database);
        EXPECT_TRUE(guard.owner());
        insert(1);
        throw std::runtime_error("half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(mine(), Ids{});
    // Committed, it stays; a second commit is a mistake of the caller.
    db::Transaction guard(database);
    insert(2);
    guard.commit();
    EXPECT_EQ(committed(), Ids{"2"});
    EXPECT_THROW(guard.commit(), db::Error);
}

TEST_F(TransactionTest, NestedGuardsCommitOnceAtTheOutermost) {
    {
        db::Transaction outer(database);
        insert(1);
        {
            db::Transaction inner(database);
            EXPECT_FALSE(inner.owner());
            insert(2);
            inner.commit();
        }
        EXPECT_TRUE(database.InTransaction());
        EXPECT_EQ(committed(), Ids{}) << "the inner guard committed";
        outer.commit();
    }
    EXPECT_EQ(committed(), (Ids{"1", "2"}));
    // A guard that joins a transaction begun without one leaves it open, also when it unwinds.
    database.StartTransaction();
    try {
        db::Transaction joined(database);
        insert(3);
        throw std::runtime_error("half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(database.InTransaction());
    database.Commit();
    EXPECT_EQ(committed(), (Ids{"1", "2", "3"}));
}

// Statements on the host's connection whose names are not this layer's.
int foreignStatements(PGconn* c) {
    PGresult* r = PQexec(c, "SELECT count(*) FROM pg_prepared_statements WHERE name NOT LIKE 'fk\\_%'");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

int ownStatements(PGconn* c) {
    PGresult* r = PQexec(c, "SELECT count(*) FROM pg_prepared_statements WHERE name LIKE 'fk\\_%'");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

TEST_F(TransactionTest, AFullStatementCacheFreesOnlyItsOwnStatements) {
    PGconn* host = PQconnectdb(testsupport::conninfo().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    PQclear(PQprepare(host, "host_stmt", "SELECT 41 + 1", 0, nullptr));
    db::Database fiskel("Plugin1"), entrak("Plugin2");
    fiskel.Adopt(host);
    entrak.Adopt(host);
    db::Query other(entrak);
    other.SQL.SetText("select count(*) from tt_linha where id > :id");
    other.ParamByName("id").AsInteger(0);
    other.Open();
    // Texts built at run time: more than the cache keeps.
    for (int i = 0; i < 520; ++i) {
        db::Query q(fiskel);
        q.SQL.SetText("select " + std::to_string(i) + " + :n");
        q.ParamByName("n").AsInteger(1);
        q.Open();
        ASSERT_EQ(q.Fields(0).AsInteger(), i + 1);
    }
    EXPECT_EQ(foreignStatements(host), 1);
    PGresult* r = PQexecPrepared(host, "host_stmt", 0, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "42");
    PQclear(r);
    // The other plug-in's statement is still there for its next run.
    other.Close();
    other.Open();
    EXPECT_EQ(other.Fields(0).AsInteger(), 0);

    // Letting the connection go frees the layer's statements and leaves the host's.
    other.Close();
    fiskel.Close();
    entrak.Close();
    EXPECT_EQ(ownStatements(host), 0);
    EXPECT_EQ(foreignStatements(host), 1);
    PQfinish(host);
}

TEST_F(TransactionTest, ASessionWhereAnEarlierOneLivedPreparesUnderNamesOfItsOwn) {
    // After an unload and a reload the library's objects can come back at the addresses they had,
    // while the host's connection still holds what the earlier ones could not free.
    PGconn* host = PQconnectdb(testsupport::conninfo().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    const auto statement = db::sql::translate("select 7 + :n");
    const auto seven = [](const std::string&) {
        db::WireValue v;
        v.data = "1";
        return v;
    };
    std::optional<db::Session> session;
    const void* first = nullptr;
    for (int round = 0; round < 3; ++round) {
        session.emplace();
        if (round == 0) first = &*session;
        ASSERT_EQ(&*session, first);
        session->adopt(host);
        const db::Result r = session->run(statement, seven);
        ASSERT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << "round " << round;
        EXPECT_STREQ(PQgetvalue(r.get(), 0, 0), "8");
        session->conn = nullptr; // gone without a word to the server, as a library unloaded in a hurry
        session.reset();
    }
    EXPECT_EQ(ownStatements(host), 3);
    PQfinish(host);
}

TEST_F(TransactionTest, FailingAfterConnectLeavesTheDatabaseClosed) {
    db::Database own("Outro2");
    own.Params = {"SERVER NAME=" + testsupport::conninfo()};
    own.AfterConnect = [](db::Database& d) { d.Execute("BEGIN NORDA.NAO_EXISTE; END;"); };
    try {
        own.Open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.sqlState(), "42883") << e.what();
    }
    EXPECT_FALSE(own.Connected());
}

TEST_F(TransactionTest, BadConnectionParametersRaise) {
    db::Database own("Outro3");
    own.Params = {"SERVER NAME=host=/nonexistent/socket dbname=x"};
    EXPECT_THROW(own.Open(), db::Error);
    EXPECT_FALSE(own.Connected());
}

// The host's connection killed under the plug-in: the Portuguese message, and no connection to any
// other server. Where the client library would go by default a listening socket of the test's own
// waits, and nobody knocks.
TEST_F(TransactionTest, ALostHostConnectionIsReportedAndNeverReplaced) {
    char pasta[] = "/tmp/fiskel-padrao-XXXXXX";
    ASSERT_NE(::mkdtemp(pasta), nullptr);
    const std::string caminho = std::string(pasta) + "/.s.PGSQL.5999";
    const int escuta = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    std::snprintf(endereco.sun_path, sizeof endereco.sun_path, "%s", caminho.c_str());
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::listen(escuta, 8), 0);
    ::setenv("PGHOST", pasta, 1);
    ::setenv("PGPORT", "5999", 1);

    PGconn* host = PQconnectdb(testsupport::conninfo().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    db::Database plugin("PluginPerdido");
    plugin.Params = {"SERVER NAME=" + std::string(PQdb(host)), "USER NAME=" + std::string(PQuser(host))};
    plugin.Adopt(host);
    other.exec("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(host)) + ")");

    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        db::Query q(plugin);
        q.SQL.SetText("select 1 from dual");
        try {
            q.Open();
            FAIL() << "opened";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.connectionLost());
            EXPECT_STREQ(e.what(), "A conexão com o banco de dados foi perdida.");
            EXPECT_FALSE(e.technical().empty());
        }
    }
    EXPECT_THROW(plugin.StartTransaction(), db::Error);
    EXPECT_LT(::accept(escuta, nullptr, nullptr), 0);
    EXPECT_EQ(errno, EAGAIN);

    ::unsetenv("PGHOST");
    ::unsetenv("PGPORT");
    ::close(escuta);
    ::unlink(caminho.c_str());
    ::rmdir(pasta);
    plugin.Close();
    PQfinish(host);
}

} // namespace
