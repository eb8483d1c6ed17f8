// How the layer reads SQL texts: parameters, and the literal Oracle forms it rewrites.
#include "platform/db/OracleSql.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace {

using db::sql::Kind;
using db::sql::Step;
using Names = std::vector<std::string>;

TEST(SqlParams, AreFoundOutsideLiteralsCommentsAndQuotedNames) {
    struct Case {
        const char* sql;
        Names names;
    } cases[] = {
        {"select * from t where a = :a and b = :B", {"a", "B"}},
        {"select :x from dual union all select :X from dual union all select :x from dual", {"x"}},
        {"select ':no' , \":nor\" from t -- :nope\n where c = :yes /* :never */", {"yes"}},
        {"select a::numeric, b ::text from t where c = :c", {"c"}},
        {"begin x := :v; end;", {"v"}},
        {"select 'it''s :q' from dual where d = :d", {"d"}},
        {"select $$ :inside $$ from t where e = :e", {"e"}},
        {"insert into t values (:1, :2, :1)", {"1", "2"}},
        {"select : x from t", {}},
        {"/*CRITERIO-A(R) and d >= ::DATA_INICIAL CRITERIO-A(R)*/ select 1 from dual", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::sql::paramNames(c.sql), c.names) << c.sql;
}

TEST(SqlTranslate, NumbersEachOccurrenceAndKeepsCasts) {
    const auto tr = db::sql::translate("select :b, x::int, :a, :B from t where y = ':a'");
    EXPECT_EQ(tr.kind, Kind::Plain);
    EXPECT_EQ(tr.statement.text, "select $1, x::int, $2, $3 from t where y = ':a'");
    EXPECT_EQ(tr.statement.params, (Names{"b", "a", "B"}));
    EXPECT_EQ(tr.params, (Names{"b", "a"}));
}

TEST(SqlRewrite, TurnsLiteralOracleFormsIntoServerForms) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT NORDA.SQ_LOG.NEXTVAL SEQUENCIAL FROM DUAL", "SELECT nextval('NORDA.SQ_LOG') SEQUENCIAL FROM DUAL"},
        {"select sq_x.currval from dual", "select currval('sq_x') from dual"},
        {"delete NORDA_FIS.X where a = 1", "delete FROM NORDA_FIS.X where a = 1"},
        {"DELETE FROM t WHERE a = 1", "DELETE FROM t WHERE a = 1"},
        {"insert into t select * from u where a in (select b from v) ",
         "insert into t select * from u where a in (select b from v) "},
        {"select norda.pkg_erro.mensagem_erro(:1) mensagem from dual",
         "select pkg_erro.mensagem_erro(:1) mensagem from dual"},
        {"select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual", "select PKG_NORDA.Get_Empresa() EMPRESA from dual"},
        {"SELECT NVL(norda.pkg_norda.get_NO_INSERT,0) NO_INSERT from DUAL",
         "SELECT NVL(pkg_norda.get_NO_INSERT(),0) NO_INSERT from DUAL"},
        {"where x = pkg_norda.get_empresa", "where x = pkg_norda.get_empresa()"},
        {"ORDER BY \"CODIGO_EMPRESA\"", "ORDER BY \"codigo_empresa\""},
        {"select a \"Mixed\" from t", "select a \"Mixed\" from t"},
        {"SELECT SYSDATE Data FROM DUAL", "SELECT norda.agora() Data FROM DUAL"},
        {"select sysdate from dual", "select norda.agora() \"sysdate\" from dual"},
        {"select user from dual", "select norda.usuario_sessao() \"user\" from dual"},
        {"select user \"USER\" from dual", "select norda.usuario_sessao() \"user\" from dual"},
        {"select t.sysdate_col from t", "select t.sysdate_col from t"},
        {"SET ROLE NORDA_USER IDENTIFIED BY segredo", "SET ROLE NORDA_USER "},
        {"select TO_DATE('01-02-2024','DD-MM-YYYY') from dual", "select TO_DATE('01-02-2024','DD-MM-YYYY') from dual"},
        {"select 'delete x where' from dual", "select 'delete x where' from dual"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::sql::rewrite(c.in), c.out) << c.in;
}

TEST(SqlTranslate, ClassifiesStatements) {
    struct Case {
        const char* sql;
        Kind kind;
    } cases[] = {
        {"  /* only */ -- comments\n", Kind::Empty},
        {"commit", Kind::Commit},
        {"COMMIT WORK;", Kind::Commit},
        {"rollback", Kind::Rollback},
        {"truncate table t", Kind::Ddl},
        {"create table t (a int)", Kind::Ddl},
        {"begin null; end;", Kind::Block},
        {"BEGIN", Kind::Plain},
        {"select 1 from dual", Kind::Plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::sql::translate(c.sql).kind, c.kind) << c.sql;
}

TEST(SqlTranslate, BlockBecomesStepsWithCallsAndOwnParameterNumbers) {
    const auto tr = db::sql::translate("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); NORDA.SET_NLS_PARAMETERS;\n"
                                       "  update t set a = :a where b = :empresa;\n  commit;\nEND;");
    ASSERT_EQ(tr.kind, Kind::Block);
    EXPECT_TRUE(tr.commits);
    EXPECT_EQ(tr.params, (Names{"empresa", "a"}));
    ASSERT_EQ(tr.steps.size(), 1u);
    const auto& s = tr.steps[0].steps;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].statement.text, "SELECT PKG_NORDA.SET_EMPRESA($1)");
    EXPECT_EQ(s[1].statement.text, "SELECT NORDA.SET_NLS_PARAMETERS()");
    EXPECT_EQ(s[2].statement.text, "update t set a = $1 where b = $2");
    EXPECT_EQ(s[2].statement.params, (Names{"a", "empresa"}));
    EXPECT_EQ(s[3].type, Step::Type::Commit);
}

TEST(SqlTranslate, NestedBlockWithOthersHandlerSwallows) {
    const auto tr =
        db::sql::translate("begin\n begin\n  insert into NORDA.LOG_NORDA (USUARIO, DATA) values (USER, "
                           "sysdate, :form);\n  commit;\n EXCEPTION WHEN others THEN\n   null;\n end;\nend;");
    ASSERT_EQ(tr.kind, Kind::Block);
    const auto& inner = tr.steps[0].steps.at(0);
    EXPECT_EQ(inner.type, Step::Type::Block);
    EXPECT_TRUE(inner.swallowErrors);
    ASSERT_EQ(inner.steps.size(), 2u);
    EXPECT_EQ(inner.steps[0].statement.text,
              "insert into NORDA.LOG_NORDA (USUARIO, DATA) values (norda.usuario_sessao(), norda.agora(), $1)");
    EXPECT_EQ(inner.steps[1].type, Step::Type::Commit);
}

TEST(SqlTranslate, BlockFormsTheLayerDoesNotRunAreRefusedClearly) {
    for (const char* sql : {"declare x number; begin null; end;", "begin if :a = 1 then null; end if; end;",
                            "begin :x := 1; end;", "begin null; exception when no_data_found then null; end;"}) {
        try {
            db::sql::translate(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("not supported"), std::string::npos) << e.what();
        }
    }
}

} // namespace
