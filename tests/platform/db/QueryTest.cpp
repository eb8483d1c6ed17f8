// Queries on the real server: parameters, values and their texts, browsing, errors.
#include "tests/platform/db/DbFixture.h"

#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace {

using db::FieldType;
using dbtest::DbTest;
using text::makeDateTime;

class QueryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        other.exec("DROP TABLE IF EXISTS qt_item");
        other.exec("CREATE TABLE qt_item (id integer PRIMARY KEY, nome varchar(60), valor numeric(16,2), "
                   "grande bigint, emissao date, momento timestamp(0), ativo boolean, taxa float8, foto bytea)");
        other.exec("INSERT INTO qt_item (id, nome, valor) VALUES (1, 'Ária', 10.5), (2, 'bola', 20), (3, 'Bolo', 30)");
    }

    // The rows of a one-column query as the platform's texts.
    std::vector<std::string> texts(db::Query& q) {
        std::vector<std::string> out;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.Fields(0).AsString());
        q.Close();
        return out;
    }
};

TEST_F(QueryTest, ParameterUsedThreeTimesIsBoundOnce) {
    auto q = query("select :v as a from dual union all select :V + 1 from dual union all select :v * 10 from dual");
    ASSERT_EQ(q->ParamCount(), 1);
    q->ParamByName("v").AsInteger(7);
    EXPECT_EQ(texts(*q), (std::vector<std::string>{"7", "8", "70"}));
}

TEST_F(QueryTest, DoubleColonStaysACast) {
    auto q = query("select '12.50'::numeric * :n::integer as x from dual");
    ASSERT_EQ(q->ParamCount(), 1);
    q->ParamByName("n").AsInteger(2);
    q->Open();
    EXPECT_EQ(q->FieldByName("x").AsDecimal().str(), "25.00");
}

TEST_F(QueryTest, ValuesSurviveATextChangeForTheNamesThatRemain) {
    auto q = query("select :a || :b as x from dual");
    q->ParamByName("a").AsString("A");
    q->ParamAt(1).AsString("B");
    q->SQL.SetText("select :b || :c as x from dual");
    EXPECT_TRUE(q->ParamByName("B").Bound());
    EXPECT_FALSE(q->ParamByName("c").Bound());
    q->ParamByName("c").AsString("C");
    q->Open();
    EXPECT_EQ(q->Fields(0).AsString(), "BC");
}

TEST_F(QueryTest, UnboundParameterRaisesWithItsName) {
    auto q = query("select * from qt_item where id = :id and nome = :nome");
    q->Name = "Q_Itens";
    q->ParamByName("id").AsInteger(1);
    try {
        q->Open();
        FAIL() << "opened";
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "No value for parameter 'nome' (Q_Itens)");
    }
    EXPECT_FALSE(q->Active());
    q->ParamByName("nome").Clear();
    q->Open(); // Null is a value
    EXPECT_TRUE(q->IsEmpty());
}

// libpq would send a text only up to its first NUL: "Ana\0 or 1=1" would find "Ana".
TEST_F(QueryTest, ATextWithANulIsRefusedNotCutShort) {
    auto q = query("select count(*) from qt_item where nome = :nome or nome like :padrao");
    q->ParamByName("nome").AsString(std::string("Ária\0 or 1=1", 14));
    q->ParamByName("padrao").AsString("nenhum");
    try {
        q->Open();
        FAIL() << "opened";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.sqlState(), "22021");
        EXPECT_STREQ(e.what(), "O valor do parâmetro nome contém o caractere nulo (NUL), que o banco de dados não "
                               "aceita em textos.");
    }
    EXPECT_FALSE(q->Active());
    auto ins = query("insert into qt_item (id, nome) values (9, :nome)");
    ins->ParamByName("nome").AsString(std::string("x\0", 2));
    EXPECT_THROW(ins->ExecSQL(), db::Error);
    EXPECT_EQ(other.value("select count(*) from qt_item"), "3");
    // A blob carries any byte.
    auto blob = query("select length(:b) from dual");
    blob->ParamByName("b").AsBlob(db::Blob{std::string("a\0b", 3)});
    blob->Open();
    EXPECT_EQ(blob->Fields(0).AsString(), "3");
}

TEST_F(QueryTest, ExactDecimalsRoundTripWithoutBinaryFloat) {
    auto ins = query("insert into qt_item (id, valor) values (:id, :valor)");
    struct Case {
        int id;
        std::function<void(db::Param&)> bind;
        const char* stored;
        const char* text;
    } cases[] = {
        {10, [](db::Param& p) { p.AsDecimal(db::Decimal("12345678901234.56")); }, "12345678901234.56",
         "12345678901234,56"},
        {11, [](db::Param& p) { p.AsDecimal(db::Decimal("0.29")); }, "0.29", "0,29"},
        {12, [](db::Param& p) { p.AsFloat(0.29); }, "0.29", "0,29"},
        {13, [](db::Param& p) { p.AsString("-0.10"); }, "-0.10", "-0,1"},
        {14, [](db::Param& p) { p.AsFloat(1e13 + 0.25); }, "10000000000000.25", "10000000000000,25"},
    };
    for (auto& c : cases) {
        ins->ParamByName("id").AsInteger(c.id);
        c.bind(ins->ParamByName("valor"));
        ins->ExecSQL();
        EXPECT_EQ(ins->RowsAffected(), 1);
    }
    auto q = query("select valor, valor * 100 as cem from qt_item where id = :id");
    for (const auto& c : cases) {
        q->ParamByName("id").AsInteger(c.id);
        q->Open();
        EXPECT_EQ(q->FieldByName("VALOR").AsDecimal().str(), c.stored) << c.id;
        EXPECT_EQ(q->FieldByName("VALOR").AsString(), c.text) << c.id;
        EXPECT_EQ(q->FieldByName("VALOR").DataType(), FieldType::Decimal);
        q->Close();
    }
    EXPECT_EQ(other.value("select valor * 100 from qt_item where id = 12"), "29.00");
}

TEST_F(QueryTest, SixtyFourBitIntegersSurvive) {
    auto ins = query("insert into qt_item (id, grande) values (:id, :g)");
    const std::int64_t values[] = {9007199254740993LL, INT64_MAX, INT64_MIN};
    int id = 20;
    for (auto v : values) {
        ins->ParamByName("id").AsInteger(id++);
        ins->ParamByName("g").AsLargeInt(v);
        ins->ExecSQL();
    }
    auto q = query("select grande from qt_item where id >= 20 order by id");
    q->Open();
    EXPECT_EQ(q->Fields(0).DataType(), FieldType::LargeInt);
    for (auto v : values) {
        EXPECT_EQ(q->Fields(0).AsLargeInt(), v);
        EXPECT_EQ(q->Fields(0).AsString(), std::to_string(v));
        q->Next();
    }
}

TEST_F(QueryTest, FieldsByIndexAndByNameWithoutRegardToCase) {
    // Unquoted names come in capitals, as the host's database folds them; a quoted name with small
    // and capital letters keeps them, so the name can be quoted back into SQL (accents too).
    auto q = query("select id, nome as \"Nome\", valor, nome as \"Razão Social\", nome as \"CÓDIGO\" "
                   "from qt_item where id = 1");
    q->Open();
    EXPECT_EQ(q->FieldNames(), (std::vector<std::string>{"ID", "Nome", "VALOR", "Razão Social", "CÓDIGO"}));
    for (const char* nome : {"\"Razão Social\"", "\"CÓDIGO\"", "\"VALOR\"", "\"Nome\""}) {
        auto v = query(std::string("select * from (select id, nome as \"Nome\", valor, nome as \"Razão Social\", "
                                   "nome as \"CÓDIGO\" from qt_item) t where ") + nome + " is not null and id = 1");
        v->Open();
        EXPECT_EQ(v->RecordCount(), 1) << nome;
    }
    EXPECT_EQ(&q->FieldByName("valor"), &q->Fields(2));
    EXPECT_EQ(q->FieldByName("Id").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Ária");
    EXPECT_EQ(q->FindField("nada"), nullptr);
    q->Name = "Q_Item";
    try {
        q->FieldByName("preco");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "Field 'PRECO' not found (Q_Item)");
    }
}

TEST_F(QueryTest, ColumnsGiveThePlatformTexts) {
    struct Case {
        const char* expr;
        FieldType type;
        const char* text;
    } cases[] = {
        {"12.50::numeric(15,2)", FieldType::Decimal, "12,5"},
        {"100.00::numeric", FieldType::Decimal, "100"},
        {"42", FieldType::Integer, "42"},
        {"0.1::float8", FieldType::Float, "0,1"},
        {"date '2024-01-15'", FieldType::Date, "15/01/2024"},
        {"timestamp '2024-01-15 00:00:00'", FieldType::DateTime, "15/01/2024"},
        {"timestamp '2024-01-15 10:30:05'", FieldType::DateTime, "15/01/2024 10:30:05"},
        {"to_date('01-02-2024','DD-MM-YYYY')", FieldType::Date, "01/02/2024"},
        {"oracle.to_date('01-02-2024 13:14','DD-MM-YYYY HH24:MI')", FieldType::DateTime, "01/02/2024 13:14:00"},
        {"time '08:05:00'", FieldType::Time, "08:05:00"},
        {"true", FieldType::Boolean, "True"},
        {"'Descrição ÇÃ'::varchar(20)", FieldType::String, "Descrição ÇÃ"},
        {"null::numeric", FieldType::Decimal, ""},
    };
    for (const auto& c : cases) {
        auto q = query(std::string("select ") + c.expr + " as x from dual");
        q->Open();
        EXPECT_EQ(q->Fields(0).DataType(), c.type) << c.expr;
        EXPECT_EQ(q->Fields(0).AsString(), c.text) << c.expr;
    }
}

TEST_F(QueryTest, ReadsTypedValues) {
    other.exec("UPDATE qt_item SET emissao = '2024-03-31', momento = '2024-03-31 23:59:58', ativo = true, "
               "taxa = 2.5, foto = '\\x00ff10'::bytea WHERE id = 1");
    auto q = query("select * from qt_item where id = 1");
    q->Open();
    EXPECT_EQ(q->FieldByName("emissao").AsDateTime(), makeDateTime(2024, 3, 31));
    EXPECT_EQ(q->FieldByName("momento").AsDateTime(), makeDateTime(2024, 3, 31, 23, 59, 58));
    EXPECT_TRUE(q->FieldByName("ativo").AsBoolean());
    EXPECT_DOUBLE_EQ(q->FieldByName("taxa").AsFloat(), 2.5);
    EXPECT_EQ(q->FieldByName("foto").AsBlob().bytes, std::string("\x00\xff\x10", 3));
    EXPECT_EQ(q->FieldByName("nome").Size(), 60);
    EXPECT_EQ(q->FieldByName("valor").Size(), 16);
    EXPECT_TRUE(q->FieldByName("grande").IsNull());
    EXPECT_EQ(q->FieldByName("grande").AsInteger(), 0);
    EXPECT_EQ(q->FieldByName("valor").AsInteger(), 10); // 10.5 rounds half to even
}

TEST_F(QueryTest, TypedBindsReachTheServer) {
    auto q = query("select to_char(:d, 'dd/mm/yyyy') d, to_char(:t, 'dd/mm/yyyy hh24:mi:ss') t, "
                   ":b::boolean b, length(:blob) n, :s || '' s from dual");
    q->ParamByName("d").AsDate(makeDateTime(2023, 12, 31, 18, 0));
    q->ParamByName("t").AsDateTime(makeDateTime(2024, 1, 1, 7, 8, 9));
    q->ParamByName("b").AsBoolean(true);
    q->ParamByName("blob").AsBlob(db::Blob{std::string("a\0b", 3)});
    q->ParamByName("s").AsString("ação");
    q->Open();
    EXPECT_EQ(q->FieldByName("d").AsString(), "31/12/2023");
    EXPECT_EQ(q->FieldByName("t").AsString(), "01/01/2024 07:08:09");
    EXPECT_TRUE(q->FieldByName("b").AsBoolean());
    EXPECT_EQ(q->FieldByName("n").AsInteger(), 3);
    EXPECT_EQ(q->FieldByName("s").AsString(), "ação");
}

TEST_F(QueryTest, EmptyTextIsNullAsOnTheHostsDatabase) {
    other.exec("UPDATE qt_item SET nome = '' WHERE id = 2");
    auto q = query("select count(*) n, max(case when :s is null then 'null' end) how from qt_item where nome = :s");
    q->ParamByName("s").AsString("");
    q->Open();
    EXPECT_EQ(q->FieldByName("n").AsInteger(), 0);
    EXPECT_EQ(q->FieldByName("how").AsString(), "");
    q->Close();
    q->ParamByName("s").AsString("bola");
    q->Open();
    EXPECT_EQ(q->FieldByName("n").AsInteger(), 0); // row 2 holds '' (written by another program): not matched
    q->Close();
    q->ParamByName("s").AsString("Bolo");
    q->Open();
    EXPECT_EQ(q->FieldByName("n").AsInteger(), 1);
    auto ins = query("insert into qt_item (id, nome) values (50, :nome)");
    ins->ParamByName("nome").AsString("");
    ins->ExecSQL();
    EXPECT_EQ(other.value("select coalesce(nome, '<null>') from qt_item where id = 50"), "<null>");
}

TEST_F(QueryTest, BrowsesRowsForwardAndBack) {
    auto q = query("select id from qt_item order by id");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->RecNo(), 1);
    q->Next();
    q->Next();
    EXPECT_EQ(q->Fields(0).AsInteger(), 3);
    EXPECT_FALSE(q->Eof());
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecNo(), 3);
    q->Prior();
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);
    q->Last();
    EXPECT_TRUE(q->Eof());
    q->First();
    EXPECT_TRUE(q->Bof());
    q->Prior();
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);

    auto empty = query("select id from qt_item where 1 = 2");
    empty->Open();
    EXPECT_TRUE(empty->Eof() && empty->Bof() && empty->IsEmpty());
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_TRUE(empty->Fields(0).IsNull());
}

TEST_F(QueryTest, LocatesRows) {
    auto q = query("select id, nome from qt_item order by id");
    q->Open();
    EXPECT_TRUE(q->Locate("id", 3));
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Bolo");
    EXPECT_TRUE(q->Locate("ID", "2"));
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_FALSE(q->Locate("nome", "BOLA"));
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_TRUE(q->Locate("nome", "BOLA", {.caseInsensitive = true}));
    EXPECT_TRUE(q->Locate("nome", "Bo", {.partialKey = true}));
    EXPECT_EQ(q->FieldByName("id").AsInteger(), 3);
    EXPECT_TRUE(q->Locate("id;nome", {1, "Ária"}));
    EXPECT_EQ(q->RecNo(), 1);
}

TEST_F(QueryTest, BookmarksReturnToTheirRow) {
    auto q = query("select id from qt_item order by id");
    q->Open();
    q->Next();
    const auto mark = q->GetBookmark();
    q->Last();
    EXPECT_TRUE(q->BookmarkValid(mark));
    q->GotoBookmark(mark);
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);
    q->Close();
    q->Open();
    EXPECT_FALSE(q->BookmarkValid(mark));
}

TEST_F(QueryTest, ServerErrorsRaiseWithTextAndCode) {
    struct Case {
        const char* sql;
        const char* state;
        const char* text;
    } cases[] = {
        {"selec id from qt_item", "42601", "syntax error at or near \"selec\""},
        {"select nada from qt_item", "42703", "column \"nada\" does not exist"},
        {"select 1/0 from dual", "22012", "division by zero"},
    };
    for (const auto& c : cases) {
        auto q = query(c.sql);
        try {
            q->Open();
            ADD_FAILURE() << c.sql;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.sqlState(), c.state);
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
        EXPECT_FALSE(q->Active());
    }
}

TEST_F(QueryTest, OpenWithoutRowsToBrowseRaisesAndExecSqlRunsAnything) {
    auto q = query("update qt_item set nome = nome where id = 1");
    EXPECT_THROW(q->Open(), db::Error);
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 1);
    auto s = query("select 1 from dual");
    s->ExecSQL();
    EXPECT_FALSE(s->Active());
}

TEST_F(QueryTest, BeforeOpenMayChangeTextAndParameters) {
    auto q = query("select id from qt_item where id = :a");
    int opened = 0;
    q->BeforeOpen = [](db::Query& self) {
        self.SQL.SetText("select id from qt_item where id = :b");
        self.ParamByName("b").AsInteger(2);
    };
    q->AfterOpen = [&](db::Query&) { ++opened; };
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);
    q->Close();
    q->AfterOpen = [&](db::Query&) { opened += 10; };
    q->Open();
    EXPECT_EQ(opened, 11);
}

TEST_F(QueryTest, FindsItsDatabaseByNameWithoutRegardToCase) {
    db::Query q("data_BASE");
    q.SQL.SetText("select count(*) n from qt_item");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    EXPECT_EQ(&q.database(), &database);
    database.CloseDataSets();
    EXPECT_FALSE(q.Active());
    db::Query lost("Outro_Banco");
    lost.SQL.SetText("select 1 from dual");
    EXPECT_THROW(lost.Open(), db::Error);
}

TEST_F(QueryTest, LiteralOracleTextsRunOnTheServer) {
    other.exec("DROP SEQUENCE IF EXISTS norda.sq_teste");
    other.exec("CREATE SEQUENCE norda.sq_teste START 41");
    exec("SELECT set_config('norda.agora', '2024-05-06 07:08:09', false)");
    exec("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(12); END;");
    struct Case {
        const char* sql;
        const char* text;
    } cases[] = {
        {"SELECT NORDA.SQ_TESTE.NEXTVAL SEQUENCIAL FROM DUAL", "41"},
        {"select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual", "12"},
        {"select norda.pkg_erro.mensagem_erro('x') mensagem from dual", "x"},
        {"select to_char(TO_DATE('15-01-2024','DD-MM-YYYY'), 'yyyymmdd') from dual", "20240115"},
        {"select nome from qt_item order by \"ID\"", "Ária"},
        {"SELECT to_char(SYSDATE, 'dd/mm/yyyy hh24:mi:ss') Data FROM DUAL", "06/05/2024 07:08:09"},
        {"select nvl(cast(null as varchar), 'n') from dual", "n"},
        {"select user \"USER\" from dual", "POSTGRES"},
    };
    for (const auto& c : cases) {
        auto q = query(c.sql);
        q->Open();
        EXPECT_EQ(q->Fields(0).AsString(), c.text) << c.sql;
    }
    auto del = query("delete qt_item where id = :id");
    del->ParamByName("id").AsInteger(3);
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 1);
    EXPECT_EQ(other.value("select count(*) from qt_item"), "2");
}

} // namespace

namespace {

TEST_F(QueryTest, TheFramesLiteralBlocksAndQueriesRun) {
    // Session company, national-language settings, session parameters and accounting inconsistencies.
    auto setEmpresa = query("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); END;");
    setEmpresa->ParamByName("empresa").AsFloat(12);
    setEmpresa->ExecSQL();
    exec("BEGIN NORDA.SET_NLS_PARAMETERS; END;");
    auto empresa = query("select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual");
    empresa->Open();
    EXPECT_EQ(empresa->FieldByName("EMPRESA").AsInteger(), 12);

    exec("insert into norda.norda_session (name, c_value, n_value) values ('*BDE*USER NAME', 'CLERK', 2), "
         "('*BDE*SERVER NAME', 'ORCL', 1)");
    auto params = query("select * from norda.norda_session where name like '*BDE*%' order by n_value");
    params->Open();
    EXPECT_EQ(params->FieldByName("name").AsString(), "*BDE*SERVER NAME");
    EXPECT_EQ(params->RecordCount(), 2);
    params->SQL.SetText("delete norda.norda_session where name like '*BDE*%'");
    params->ExecSQL();
    EXPECT_EQ(params->RowsAffected(), 2);

    exec("insert into norda_fis.inconsistencia_contabil_pendente (codigo_empresa, chave) values (1, 'A'), (1, 'B')");
    exec("BEGIN  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    auto recorded = query("select count(*) n from norda_fis.inconsistencia_contabilizacao");
    recorded->Open();
    EXPECT_EQ(recorded->FieldByName("n").AsInteger(), 2);
    // The list is the posting session's own.
    EXPECT_EQ(other.value("select count(*) from norda_fis.inconsistencia_contabilizacao"), "0");
    exec("BEGIN  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
         "NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    recorded->Close();
    recorded->Open();
    EXPECT_EQ(recorded->FieldByName("n").AsInteger(), 0);

    auto clock = query("SELECT SYSDATE Data FROM DUAL");
    clock->Open();
    EXPECT_EQ(clock->FieldByName("Data").DataType(), FieldType::DateTime);
    auto orafce = query("select oracle.sysdate() d from dual");
    orafce->Open();
    EXPECT_EQ(orafce->Fields(0).DataType(), FieldType::DateTime); // a domain over timestamp
}

TEST_F(QueryTest, DisplayTextAppliesTheFieldsDisplayFormat) {
    auto q = query("select 1234.5::numeric(15,2) as valor, 7 as qtd, 0.5::float8 as taxa, date '2024-01-15' as data, "
                   "timestamp '2024-01-15 13:45:00' as momento, 'abc'::varchar(10) as nome, null::numeric as vazio "
                   "from dual");
    q->Open();
    struct Case {
        const char* field;
        const char* format;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"valor", "#,##0.00", "1.234,50"},
        {"valor", "", q->FieldByName("valor").AsString()},
        {"qtd", "000", "007"},
        {"taxa", "0.000", "0,500"},
        {"data", "dd/mm/yy", "15/01/24"},
        {"data", "", "15/01/2024"},
        {"momento", "hh:nn", "13:45"},
        {"nome", "#,##0.00", "abc"}, // the mask does not apply to a text
        {"vazio", "#,##0.00", ""},
    };
    for (const auto& c : cases) {
        db::Field& f = q->FieldByName(c.field);
        f.SetDisplayFormat(c.format);
        EXPECT_EQ(f.DisplayFormat(), c.format);
        EXPECT_EQ(f.DisplayText(), c.expected) << c.field << " " << c.format;
        EXPECT_EQ(f.DisplayTextOf(f.AsVariant()), c.expected) << c.field << " " << c.format;
    }

    db::Field& valor = q->FieldByName("valor");
    EXPECT_EQ(valor.DisplayLabel(), "VALOR");
    valor.SetDisplayLabel("Valor (R$)");
    valor.SetDisplayFormat("0.0");
    EXPECT_EQ(valor.DisplayTextOf(db::Variant(text::Decimal::fromInt(3))), "3,0");
    // Reopened with the same columns the fields keep what a form set on them.
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName("valor").DisplayLabel(), "Valor (R$)");
    EXPECT_EQ(q->FieldByName("valor").DisplayText(), "1234,5");
}

TEST_F(QueryTest, GridsReadCellsWithoutScrolling) {
    auto q = query("select id, valor from qt_item order by id");
    int scrolls = 0;
    q->AfterScroll = [&](db::Query&) { ++scrolls; };
    q->Open();
    scrolls = 0;
    EXPECT_EQ(q->CellText(0, 1), "10,5");
    EXPECT_EQ(q->CellValue(2, 0).toInt(), 3);
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(scrolls, 0);
    EXPECT_THROW(q->CellValue(3, 0), db::Error);
}

} // namespace

namespace {

TEST_F(QueryTest, StatementsPreparedBeforeATableChangedRunAgain) {
    auto q = query("select * from qt_item where id = :id");
    q->ParamByName("id").AsInteger(1);
    q->Open();
    const int before = q->FieldCount();
    q->Close();
    other.exec("alter table qt_item add column extra integer");
    q->Open();
    EXPECT_EQ(q->FieldCount(), before + 1);
    q->Close();
    other.exec("alter table qt_item drop column extra");
    database.StartTransaction();
    q->Open();
    EXPECT_EQ(q->FieldCount(), before);
    EXPECT_TRUE(database.InTransaction());
    database.Commit();
}

} // namespace
