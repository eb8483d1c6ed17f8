// The host database stand-in as every later window finds it: the host schemas, the orafce
// functions on the search path, the session values and the session-private scratch table.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Session {
public:
    Session() : conn_(PQconnectdb(testsupport::conninfo().c_str()), &PQfinish) {
        if (PQstatus(conn_.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_.get()));
    }
    // First column of every row; "<null>" for a null.
    std::vector<std::string> column(const std::string& sql) {
        std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn_.get(), sql.c_str()), &PQclear);
        const auto st = PQresultStatus(r.get());
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
            throw std::runtime_error(sql + ": " + PQresultErrorMessage(r.get()));
        std::vector<std::string> out;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out.push_back(PQgetisnull(r.get(), i, 0) ? "<null>" : PQgetvalue(r.get(), i, 0));
        return out;
    }
    std::string value(const std::string& sql) {
        auto rows = column(sql);
        if (rows.size() != 1) throw std::runtime_error(sql + ": expected one row, got " + std::to_string(rows.size()));
        return rows[0];
    }
    void exec(const std::string& sql) { column(sql); }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
};

TEST(HostDatabase, HasTheElevenHostSchemas) {
    Session s;
    const auto names = s.column("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'norda%' ORDER BY nspname");
    EXPECT_EQ(names, (std::vector<std::string>{"norda", "norda_coop", "norda_fin", "norda_fis", "norda_ger",
                                               "norda_mat", "norda_nfe", "norda_pcp", "norda_pdv", "norda_pec",
                                               "norda_ven"}));
}

TEST(HostDatabase, OracleFunctionsAnswerWithoutSchemaPrefix) {
    Session s;
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT nvl(NULL::text, 'x')", "x"},
        {"SELECT nvl('a'::text, 'x')", "a"},
        {"SELECT decode(2, 1, 'one', 2, 'two', 'other')", "two"},
        {"SELECT decode(3, 1, 'one', 2, 'two', 'other')", "other"},
        {"SELECT add_months(date '2024-01-31', 1)", "2024-02-29"},
        {"SELECT add_months(date '2024-03-15', -12)", "2023-03-15"},
        {"SELECT dummy FROM dual", "X"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.value(c.sql), c.expected) << c.sql;
}

TEST(HostDatabase, SessionValuesFollowTheSessionSettings) {
    Session s;
    EXPECT_EQ(s.value("SELECT norda.usuario_sessao()"), "POSTGRES");
    s.exec("SELECT set_config('norda.usuario', 'FISCAL01', false)");
    EXPECT_EQ(s.value("SELECT norda.usuario_sessao()"), "FISCAL01");

    s.exec("SELECT set_config('norda.agora', '2024-02-29 13:45:10', false)");
    EXPECT_EQ(s.value("SELECT norda.agora()"), "2024-02-29 13:45:10");
    s.exec("SELECT set_config('norda.agora', '', false)");
    EXPECT_EQ(s.value("SELECT abs(extract(epoch FROM norda.agora() - localtimestamp)) < 5"), "t");

    // A session key is stable within a session and differs between sessions.
    Session other;
    const auto mine = s.value("SELECT norda.sessao_id()");
    EXPECT_EQ(s.value("SELECT norda.sessao_id()"), mine);
    EXPECT_NE(other.value("SELECT norda.sessao_id()"), mine);
}

TEST(HostDatabase, ScratchTableKeepsTwoSessionsApart) {
    Session a, b;
    a.exec("INSERT INTO norda.clausula_in (chave, caracter, numero) VALUES (2, 'C100', 10), (2, 'C170', 30)");
    b.exec("INSERT INTO norda.clausula_in (chave, caracter, numero) VALUES (2, 'C100', 7)");

    EXPECT_EQ(a.column("SELECT caracter || '=' || numero FROM norda.clausula_in WHERE chave = 2 ORDER BY 1"),
              (std::vector<std::string>{"C100=10", "C170=30"}));
    EXPECT_EQ(b.column("SELECT caracter || '=' || numero FROM norda.clausula_in WHERE chave = 2"),
              (std::vector<std::string>{"C100=7"}));

    // Clearing a key clears only the session's own rows.
    b.exec("DELETE FROM norda.clausula_in WHERE chave = 2");
    EXPECT_EQ(b.value("SELECT count(*) FROM norda.clausula_in WHERE chave = 2"), "0");
    EXPECT_EQ(a.value("SELECT count(*) FROM norda.clausula_in WHERE chave = 2"), "2");
}

// The key of the session-private rows comes from the server: no setting the client changes reads
// another session's rows, and the application role reaches the rows only through the views.
TEST(HostDatabase, NoSettingReadsAnotherSessionsRows) {
    Session a, b;
    a.exec("INSERT INTO norda.clausula_in (chave, caracter) VALUES (7, 'de A')");
    a.exec("INSERT INTO norda.norda_session (name, c_value) VALUES ('*BDE*SERVER NAME', 'de A')");
    const auto chaveA = a.value("SELECT norda.sessao_id()");
    for (const char* setting : {"norda.sessao", "norda.sessao_id", "application_name"})
        b.exec(std::string("SELECT set_config('") + setting + "', '" + chaveA + "', false)");
    EXPECT_NE(b.value("SELECT norda.sessao_id()"), chaveA);
    EXPECT_EQ(b.value("SELECT count(*) FROM norda.clausula_in"), "0");
    EXPECT_EQ(b.value("SELECT count(*) FROM norda.norda_session"), "0");
    EXPECT_EQ(b.value("SELECT count(*) FROM norda.clausula_in WHERE chave = 7"), "0");

    b.exec("SET ROLE norda_user");
    for (const char* base : {"norda.clausula_in_sessao", "norda.norda_session_dados",
                             "norda_fis.inconsistencia_contabilizacao_sessao",
                             "norda_fis.inconsistencia_contabil_pendente_sessao", "norda.tabela_sessao"}) {
        SCOPED_TRACE(base);
        EXPECT_THROW(b.exec(std::string("SELECT count(*) FROM ") + base), std::runtime_error);
    }
    EXPECT_THROW(b.exec("DELETE FROM norda.clausula_in_sessao"), std::runtime_error);
    // Through the views the role works as before, on its own rows.
    b.exec("INSERT INTO norda.clausula_in (chave, caracter) VALUES (7, 'de B')");
    EXPECT_EQ(b.column("SELECT caracter FROM norda.clausula_in"), std::vector<std::string>{"de B"});
    b.exec("DELETE FROM norda.clausula_in");
    EXPECT_EQ(a.column("SELECT caracter FROM norda.clausula_in"), std::vector<std::string>{"de A"});
    b.exec("RESET ROLE");
}

// Rows of sessions that ended go when the next session starts; the live sessions keep theirs.
TEST(HostDatabase, EndedSessionsLeaveNoRows) {
    Session viva;
    viva.exec("INSERT INTO norda.clausula_in (chave, numero) SELECT 1, x FROM generate_series(1, 10) x");
    std::vector<std::string> chaves;
    for (int i = 0; i < 5; ++i) {
        Session s;
        s.exec("INSERT INTO norda.clausula_in (chave, numero) SELECT 1, x FROM generate_series(1, 100) x");
        s.exec("INSERT INTO norda_fis.inconsistencia_contabil_pendente (chave) VALUES ('x')");
        chaves.push_back("'" + s.value("SELECT norda.sessao_id()") + "'");
    }
    std::string lista;
    for (const auto& c : chaves)
        lista += (lista.empty() ? "" : ", ") + c;
    Session nova;
    // The ended backends may take a moment to leave the server's list.
    for (int i = 0; i < 50 && nova.value("SELECT count(*) FROM pg_stat_activity WHERE norda.chave_sessao(pid, "
                                          "backend_start) IN (" + lista + ")") != "0";
         ++i)
        nova.exec("SELECT pg_sleep(0.1)");
    EXPECT_EQ(nova.value("SELECT count(*) FROM norda.clausula_in_sessao WHERE sessao IN (" + lista + ")"), "500");
    nova.exec("SELECT norda.inicia_sessao()");
    EXPECT_EQ(nova.value("SELECT count(*) FROM norda.clausula_in_sessao WHERE sessao IN (" + lista + ")"), "0");
    EXPECT_EQ(nova.value("SELECT count(*) FROM norda_fis.inconsistencia_contabil_pendente_sessao WHERE sessao IN (" +
                         lista + ")"),
              "0");
    EXPECT_EQ(viva.value("SELECT count(*) FROM norda.clausula_in"), "10");
}

// A later work table follows the same pattern with one call.
TEST(HostDatabase, AWorkTableBecomesSessionPrivateWithOneCall) {
    Session a, b;
    a.exec("CREATE TABLE norda.trabalho_teste_sessao (sessao text NOT NULL DEFAULT norda.sessao_id(), linha text)");
    a.exec("SELECT norda.torna_privada_sessao('norda.trabalho_teste_sessao', 'norda.trabalho_teste')");
    a.exec("INSERT INTO norda.trabalho_teste (linha) VALUES ('|0000|')");
    b.exec("INSERT INTO norda.trabalho_teste (linha) VALUES ('|9999|')");
    EXPECT_EQ(a.column("SELECT linha FROM norda.trabalho_teste"), std::vector<std::string>{"|0000|"});
    b.exec("SET ROLE norda_user");
    EXPECT_THROW(b.exec("SELECT * FROM norda.trabalho_teste_sessao"), std::runtime_error);
    EXPECT_EQ(b.column("SELECT linha FROM norda.trabalho_teste"), std::vector<std::string>{"|9999|"});
    b.exec("RESET ROLE");
    EXPECT_EQ(a.value("SELECT count(*) FROM norda.tabela_sessao WHERE tabela = 'norda.trabalho_teste_sessao'::regclass"),
              "1");
    a.exec("DROP VIEW norda.trabalho_teste");
    a.exec("DELETE FROM norda.tabela_sessao WHERE tabela = 'norda.trabalho_teste_sessao'::regclass");
    a.exec("DROP TABLE norda.trabalho_teste_sessao");
}

} // namespace
