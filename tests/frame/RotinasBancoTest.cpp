#include "frame/U_RotinasBanco.h"

#include "tests/frame/FrameDbFixture.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using frametest::FrameDbTest;
using frametest::OtherSession;
using StrList = std::vector<std::string>;

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Every test starts from the installed settings row, an empty audit log and no companies.
class RotinasBancoTest : public FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        other.exec("delete from norda.config_norda");
        other.exec("insert into norda.config_norda (ativa_log_auditoria, validar_inscricao_estadual,"
                   " permite_alt_periodo_apuracao, numero_pagina_livro_entrada, pagina_inicial_livro_entrada,"
                   " plano_contas_unificado) values (1, 0, 0, 0, 0, 0)");
        other.exec("delete from norda.log_norda");
        other.exec("delete from norda_fis.empresa");
        LogAuditoriaAtivo = false;
        CaminhoDllInscricao.clear();
    }
    void TearDown() override {
        LogAuditoriaAtivo = false;
        CaminhoDllInscricao.clear();
        FrameDbTest::TearDown();
    }
    void empresa(int codigo, const std::string& nome) {
        auto q = query("insert into norda_fis.empresa (codigo_empresa, razao_social) values (:c, :n)");
        q->ParamByName("c").AsInteger(codigo);
        q->ParamByName("n").AsString(nome);
        q->ExecSQL();
    }
    OtherSession other;
};

// ---- audit log ----

struct AuditCase {
    const char* ativa; // SQL value of ativa_log_auditoria, or nullptr for no settings row
    const char* usuario;
    bool ativo;
    bool logs;
};

TEST_F(RotinasBancoTest, TheAuditRowIsWrittenOnlyWhenAllThreeConditionsHold) {
    const AuditCase cases[] = {
        {"0", "CLARA", true, true},      {"1", "CLARA", true, false}, {"null", "CLARA", true, false},
        {nullptr, "CLARA", true, false}, {"0", "NORDA", true, false}, {"0", "CLARA", false, false},
        {"0", "norda", true, true}, // only the product's own user in capitals is left out
    };
    exec("select set_config('norda.agora', '2024-05-06 07:08:09', false)");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ativa ? c.ativa : "no row") + " " + c.usuario + (c.ativo ? " on" : " off"));
        other.exec("delete from norda.log_norda");
        other.exec("delete from norda.config_norda");
        if (c.ativa)
            other.exec(std::string("insert into norda.config_norda (ativa_log_auditoria) values (") + c.ativa + ")");
        exec(std::string("select set_config('norda.usuario', '") + c.usuario + "', false)");
        LogAuditoriaAtivo = c.ativo;
        std::string log = "Inclusão do inventário 12";
        GravaLogAuditoria(log, "INCLUIR", "TF_InventarioEFD");
        EXPECT_EQ(log, "Inclusão do inventário 12");
        const auto rows = other.column("select usuario || '|' || to_char(data, 'YYYY-MM-DD HH24:MI:SS') || '|' ||"
                                       " form || '|' || action || '|' || observacao from norda.log_norda");
        if (c.logs)
            EXPECT_EQ(rows, StrList{std::string(c.usuario) +
                                    "|2024-05-06 07:08:09|TF_InventarioEFD|INCLUIR|Inclusão do inventário 12"});
        else
            EXPECT_TRUE(rows.empty());
    }
}

TEST_F(RotinasBancoTest, TheAuditBlockCommitsThePendingChangesWithIt) {
    other.exec("update norda.config_norda set ativa_log_auditoria = 0");
    exec("select set_config('norda.usuario', 'CLARA', false)");
    database.StartTransaction();
    empresa(1, "Pendente");
    std::string log = "x";
    GravaLogAuditoria(log, "A", "F"); // switch off: nothing written, nothing committed
    EXPECT_EQ(other.value("select count(*) from norda_fis.empresa"), "0");
    LogAuditoriaAtivo = true;
    GravaLogAuditoria(log, "A", "F");
    EXPECT_EQ(other.value("select count(*) from norda.log_norda"), "1");
    EXPECT_EQ(other.value("select count(*) from norda_fis.empresa"), "1");
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(RotinasBancoTest, AFailureInsideTheAuditBlockIsSwallowed) {
    other.exec("update norda.config_norda set ativa_log_auditoria = 0");
    exec("select set_config('norda.usuario', 'CLARA', false)");
    LogAuditoriaAtivo = true;
    std::string log = "x";
    EXPECT_NO_THROW(GravaLogAuditoria(log, "A", std::string(300, 'F'))); // form wider than its column
    EXPECT_EQ(other.value("select count(*) from norda.log_norda"), "0");
    GravaLogAuditoria(log, "A", "F"); // the session goes on
    EXPECT_EQ(other.value("select count(*) from norda.log_norda"), "1");
}

// ---- company, user, clock ----

TEST_F(RotinasBancoTest, CompanyName) {
    empresa(12, "Comércio de Grãos Ação ltda");
    EXPECT_EQ(RetornaNomeEmpresa(12), "COMéRCIO DE GRãOS AçãO LTDA");
    EXPECT_EQ(RetornaNomeEmpresa(0), "<Todas>");
    EXPECT_EQ(RetornaNomeEmpresa(-1), "<Todas>");
    EXPECT_EQ(RetornaNomeEmpresa(13), "");
}

TEST_F(RotinasBancoTest, CompanyOfTheSession) {
    EXPECT_EQ(RetornaEmpresa(), db::Variant(0)); // no company set
    exec("select pkg_norda.set_empresa(12)");
    EXPECT_EQ(RetornaEmpresa(), db::Variant(12));
}

TEST_F(RotinasBancoTest, SessionUserAndServerClock) {
    exec("select set_config('norda.usuario', 'CLARA', false)");
    EXPECT_EQ(RetornaUsuario(), "CLARA");
    exec("select set_config('norda.agora', '2024-01-01 10:00:00', false)");
    EXPECT_EQ(RetornaDataServidor(), text::makeDateTime(2024, 1, 1, 10));
}

std::string bitmapBytes(const QImage& image, const char* format = "BMP") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

TEST_F(RotinasBancoTest, LogoOfTheSessionCompany) {
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setPixelColor(5, 3, QColor(255, 0, 0));
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        bool image;
    };
    const Case cases[] = {
        {"a Windows bitmap", bitmapBytes(picture), true},
        {"no logo", std::nullopt, false},
        {"bytes that are no bitmap", std::string("not a picture"), false},
        {"another picture format", bitmapBytes(picture, "PNG"), false},
    };
    exec("select pkg_norda.set_empresa(3)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other.exec("delete from norda_fis.empresa");
        empresa(3, "Logo");
        if (c.bytes) {
            auto q = query("update norda_fis.empresa set logotipo = :l where codigo_empresa = 3");
            q->ParamByName("l").AsBlob(db::Blob{*c.bytes});
            q->ExecSQL();
        }
        const auto logo = RetornaLogotipoEmpresa();
        ASSERT_EQ(logo != nullptr, c.image);
        if (logo) {
            EXPECT_EQ(logo->size(), picture.size());
            EXPECT_EQ(logo->pixelColor(5, 3), QColor(255, 0, 0));
            EXPECT_EQ(logo->pixelColor(0, 0), QColor(10, 200, 30));
        }
    }
    exec("select pkg_norda.set_empresa(4)"); // a company without a row
    EXPECT_EQ(RetornaLogotipoEmpresa(), nullptr);
}

// ---- lookups ----

TEST_F(RotinasBancoTest, OneValueOfOneRow) {
    empresa(12, "Alfa");
    empresa(13, "Beta");
    EXPECT_EQ(BuscaValorTabela("NORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 12), db::Variant("Alfa"));
    EXPECT_EQ(BuscaValorTabela("norda_fis.empresa", "razao_social", "codigo_empresa", "", "13"), db::Variant("Beta"));
    EXPECT_EQ(BuscaValorTabela("NORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "RAZAO_SOCIAL LIKE 'B%'", 13),
              db::Variant("Beta"));
    EXPECT_TRUE(
        BuscaValorTabela("NORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "RAZAO_SOCIAL LIKE 'B%'", 12).isNull());
    EXPECT_TRUE(BuscaValorTabela("NORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 99).isNull());
    EXPECT_TRUE(BuscaValorTabela("NORDA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", db::Variant()).isNull());
    EXPECT_EQ(BuscaValorTabela("NORDA_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "", "Beta"), db::Variant(13));
}

TEST_F(RotinasBancoTest, NamesThatAreNoNamesNeverReachTheDatabase) {
    empresa(12, "Alfa");
    const std::vector<std::string> bads{"RAZAO_SOCIAL FROM NORDA_FIS.EMPRESA --",
                                        "x; delete from norda_fis.empresa",
                                        "",
                                        "1",
                                        "a..b",
                                        "\"\"",
                                        "(select 1)",
                                        "current_user",
                                        "razao_social#1",
                                        "user",
                                        "nao_existe",
                                        "norda.log_norda.razao_social",
                                        std::string("razao_social\0x", 14)};
    for (const std::string& bad : bads) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BuscaValorTabela("NORDA_FIS.EMPRESA", bad, "CODIGO_EMPRESA", "", 12), std::invalid_argument);
        EXPECT_THROW(BuscaValorTabela(bad, "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 12), std::invalid_argument);
        EXPECT_THROW(BuscaValorTabela("NORDA_FIS.EMPRESA", "RAZAO_SOCIAL", bad, "", 12), std::invalid_argument);
        EXPECT_THROW(BuscaConfiguracao(bad), std::invalid_argument);
    }
    EXPECT_THROW(BuscaConfiguracao("norda.ativa_log_auditoria"), std::invalid_argument);
    EXPECT_EQ(other.value("select count(*) from norda_fis.empresa"), "1");
    EXPECT_EQ(BuscaValorTabela("\"norda_fis\".empresa", "\"razao_social\"", "codigo_empresa", "", 12),
              db::Variant("Alfa"));
}

TEST_F(RotinasBancoTest, Settings) {
    EXPECT_EQ(BuscaConfiguracao("ativa_log_auditoria").toString(), "1");
    other.exec("update norda.config_norda set calculo_faturamento = 'METODO_M',"
               " inicio_vigencia_codigo_cest = '2016-04-01'");
    EXPECT_EQ(BuscaConfiguracao("CALCULO_FATURAMENTO"), db::Variant("METODO_M"));
    EXPECT_EQ(BuscaConfiguracao("inicio_vigencia_codigo_cest"), db::Variant(text::makeDateTime(2016, 4, 1)));
    EXPECT_TRUE(BuscaConfiguracao("codigo_pais_empresa").isNull());
    for (const char* c : {"validar_inscricao_estadual", "PERMITE_ALT_PERIODO_APURACAO", "numero_pagina_livro_entrada",
                          "pagina_inicial_livro_entrada", "plano_contas_unificado"})
        EXPECT_EQ(BuscaConfiguracao(c).toString(), "0") << c;
    EXPECT_THROW(BuscaConfiguracao("nao_existe"), std::invalid_argument);
    other.exec("delete from norda.config_norda");
    EXPECT_TRUE(BuscaConfiguracao("ativa_log_auditoria").isNull());
}

TEST_F(RotinasBancoTest, TheSettingsTableHoldsOneRow) {
    EXPECT_THROW(other.exec("insert into norda.config_norda (ativa_log_auditoria) values (0)"), std::runtime_error);
}

// ---- sequences ----

TEST_F(RotinasBancoTest, NextValueOfASequence) {
    other.exec("select norda.cria_sequencia('norda_fis.sq_frame_teste', 41)");
    EXPECT_EQ(ProximoSequencial("norda_fis.sq_frame_teste"), 41.0);
    EXPECT_EQ(ProximoSequencial("  NORDA_FIS.SQ_FRAME_TESTE \t"), 42.0);
    other.exec("select norda.cria_sequencia('sq_frame_sem_dono')");
    EXPECT_EQ(ProximoSequencial("SQ_FRAME_SEM_DONO"), 1.0);
}

TEST_F(RotinasBancoTest, AnyFailureOfASequenceSaysItDoesNotExist) {
    EXPECT_EQ(errorOf([] { ProximoSequencial(" SQ_X "); }), "Sequence SQ_X não existe!");
    EXPECT_EQ(errorOf([] { ProximoSequencial("dual; drop table norda.log_norda"); }),
              "Sequence dual; drop table norda.log_norda não existe!");
    // Only a sequence of the catalogue: not a table, not a function the server would call.
    for (const char* nome : {"norda_fis.empresa", "current_user", "sq#1", "nextval('x')"})
        EXPECT_EQ(errorOf([&] { ProximoSequencial(nome); }), std::string("Sequence ") + nome + " não existe!");
    // Inside a transaction the failure leaves the transaction usable.
    database.StartTransaction();
    empresa(5, "Dentro");
    EXPECT_THROW(ProximoSequencial("SQ_X"), std::runtime_error);
    database.Commit();
    EXPECT_EQ(other.value("select count(*) from norda_fis.empresa"), "1");
    EXPECT_EQ(other.value("select count(*) from norda.log_norda"), "0");
}

TEST_F(RotinasBancoTest, ASequenceThatFailsForAnotherReasonSaysWhy) {
    other.exec("create sequence norda_fis.sq_frame_cheia minvalue 1 maxvalue 2");
    EXPECT_EQ(ProximoSequencial("norda_fis.sq_frame_cheia"), 1.0);
    EXPECT_EQ(ProximoSequencial("norda_fis.sq_frame_cheia"), 2.0);
    const std::string erro = errorOf([] { ProximoSequencial("norda_fis.sq_frame_cheia"); });
    EXPECT_EQ(erro.rfind("Não foi possível obter o próximo valor da sequence norda_fis.sq_frame_cheia: ", 0), 0u)
        << erro;
    EXPECT_NE(erro.find("maximum value"), std::string::npos) << erro;
}

// ---- unsaved changes ----

class ExisteAlteracaoTest : public FrameDbTest {
protected:
    std::unique_ptr<db::Query> rows(const std::string& where = "") {
        auto q = query("select codigo_empresa, razao_social, logotipo from norda_fis.empresa" + where);
        q->CachedUpdates = true;
        q->Open();
        return q;
    }
    void SetUp() override {
        FrameDbTest::SetUp();
        other.exec("delete from norda_fis.empresa");
        other.exec("insert into norda_fis.empresa values (1, 'Alfa', null)");
    }
    OtherSession other;
};

TEST_F(ExisteAlteracaoTest, Cases) {
    EXPECT_FALSE(ExisteAlteracao(nullptr));
    auto closed = query("select 1 x");
    EXPECT_FALSE(ExisteAlteracao(closed.get()));
    EXPECT_FALSE(ExisteAlteracao(rows(" where false").get()));

    auto q = rows();
    EXPECT_FALSE(ExisteAlteracao(q.get())); // browsing
    q->Edit();
    EXPECT_FALSE(ExisteAlteracao(q.get()));
    q->FieldByName("RAZAO_SOCIAL").AsString("Alfa"); // the same text again
    EXPECT_FALSE(ExisteAlteracao(q.get()));
    q->FieldByName("CODIGO_EMPRESA").AsString("1");
    EXPECT_FALSE(ExisteAlteracao(q.get()));
    q->FieldByName("RAZAO_SOCIAL").AsString("Alfa S/A");
    EXPECT_TRUE(ExisteAlteracao(q.get()));
    q->Cancel();
    EXPECT_FALSE(ExisteAlteracao(q.get()));

    q->Edit();
    q->FieldByName("RAZAO_SOCIAL").Clear(); // to Null
    EXPECT_TRUE(ExisteAlteracao(q.get()));
    q->Cancel();

    q->Append(); // every field null
    EXPECT_FALSE(ExisteAlteracao(q.get()));
    q->FieldByName("CODIGO_EMPRESA").AsInteger(2);
    EXPECT_TRUE(ExisteAlteracao(q.get()));
    q->Cancel();

    // An empty result in insert state has a row being typed.
    auto empty = rows(" where false");
    empty->Insert();
    EXPECT_FALSE(ExisteAlteracao(empty.get()));
    empty->FieldByName("RAZAO_SOCIAL").AsString("Nova");
    EXPECT_TRUE(ExisteAlteracao(empty.get()));
}

TEST_F(ExisteAlteracaoTest, AModifiedBlobCountsInAnyState) {
    auto q = rows();
    q->Edit();
    q->FieldByName("LOGOTIPO").AsBlob(db::Blob{"BM"});
    EXPECT_TRUE(ExisteAlteracao(q.get()));
    q->Post(); // kept in the cache, not applied
    EXPECT_EQ(q->FieldByName("LOGOTIPO").BlobModified(), ExisteAlteracao(q.get()));

    // A long text, whichever kind the layer gives it.
    auto memo = query("select 1 as id, 'abc'::text as obs");
    memo->CachedUpdates = true;
    memo->Open();
    memo->Edit();
    EXPECT_FALSE(ExisteAlteracao(memo.get()));
    memo->FieldByName("OBS").AsString("abd");
    EXPECT_TRUE(ExisteAlteracao(memo.get()));
}

// ---- text helpers ----

TEST(TextHelpersTest, SubstituiTexto) {
    struct Case {
        const char *texto, *antigo, *novo, *expected;
    };
    const Case cases[] = {
        {"a:b:c", ":", "::", "a::b::c"}, {"aaa", "a", "aa", "aaaaaa"}, // inserted text is not scanned again
        {"a::b", "::", ":", "a:b"},      {"::::", "::", ":", "::"},    {"abc", "", "x", "abc"},
        {"ABC", "b", "x", "ABC"},        {"", "a", "b", ""},           {"*BDE*A*BDE*", "*BDE*", "", "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituiTexto(c.texto, c.antigo, c.novo), c.expected) << c.texto;
}

TEST(TextHelpersTest, JuntaLinhas) {
    struct Case {
        const char *texto, *expected;
    };
    const Case cases[] = {
        {"  um\r\n\r\ndois  ", "um  dois"},
        {"  um\n\ndois  ", "um  dois"},
        {"a\nb\n", "a b"},
        {"\tx\t\r\ny", "x y"},
        {"linha", "linha"},
        {"", ""},
        {"\r\n", ""},
        {"a\rb", "a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JuntaLinhas(c.texto), c.expected) << c.texto;
}

TEST(TextHelpersTest, IIf) {
    EXPECT_EQ(IIf(true, "sim", "não"), db::Variant("sim"));
    EXPECT_EQ(IIf(false, "sim", "não"), db::Variant("não"));
    EXPECT_EQ(IIf(1, 10, 20), db::Variant(10));
    EXPECT_EQ(IIf(0, 10, 20), db::Variant(20));
    EXPECT_TRUE(IIf(true, db::Variant(), 1).isNull());
}

// ---- state registrations ----

TEST_F(RotinasBancoTest, StateRegistrationThroughTheOutsideLibrary) {
    CaminhoDllInscricao = DLLINSC_DIR;
    struct Case {
        std::string inscricao, uf;
        int expected;
    };
    const Case cases[] = {
        {"ISENTO", "SP", 0},
        {"isento", "SP", 1}, // goes to the library
        {"110.042.490.114", "SP", 0},
        {"110042490114", "SP", 0},
        {"110.042.490.115", "SP", 1},
        {"24000004-8", "AL", 0},
        {"24000004-9", "AL", 1},
        {"062.307.904/0081", "MG", 0},
        {"", "SP", 1},
        // What the library cannot be given whole is invalid, never a technical error.
        {std::string("110.042.490.114\0lixo", 20), "SP", 1},
        {"110.042.490.114", std::string("SP\0", 3), 1},
        {"110.042.490.114Ω", "SP", 1},
        {"110.042.490.114\xF0\x9F\x98\x80", "SP", 1},
        {"110.042.490.114\xC3", "SP", 1},
        {"\xFF\xFE", "SP", 1},
        {"110.042.490.114", "S\xC3", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidaInscricaoEstadual(c.inscricao, c.uf), c.expected) << c.inscricao << " " << c.uf;
}

TEST_F(RotinasBancoTest, StateRegistrationWithoutTheLibrary) {
    CaminhoDllInscricao = "/nonexistent-folder/";
    EXPECT_EQ(ValidaInscricaoEstadual("ISENTO", "SP"), 0);
    EXPECT_EQ(errorOf([] { ValidaInscricaoEstadual("isento", "SP"); }),
              "DllInscE32.Dll Checagem Inscrição Estadual não carregada");
    CaminhoDllInscricao = DLLINSC_SEM_EXPORT_DIR;
    EXPECT_EQ(errorOf([] { ValidaInscricaoEstadual("110.042.490.114", "SP"); }),
              "Entrypoint Download não encontrado em DllInscE32.Dll Checagem Inscrição Estadual");
}

// ---- optional SQL blocks ----

const char* const kCriterios = "SELECT x FROM generate_series(1, 10) x\n"
                               " WHERE 1 = 1\n"
                               "/*CRITERIO-A(I)*/ AND x <= :DATA_FINAL /*CRITERIO-A(F)*/\n"
                               "/*CRITERIO-B(I)*/ AND x >= :INICIO::int /*CRITERIO-B(F)*/\n"
                               "/*CRITERIO-A(I)*/\n   AND x <> :FORA\n/*CRITERIO-A(F)*/\n"
                               "/*CRITERIO-AB(I)*/ AND x > 0 /*CRITERIO-AB(F)*/\n";

TEST_F(RotinasBancoTest, OptionalBlocksSwitchOffAndBackByteForByte) {
    auto q = query(kCriterios);
    q->SQL.Add(""); // a last empty line stays too
    const auto original = q->SQL.Lines();

    AtivaCriteriosSQL(*q, {"CRITERIO-A"}, false);
    EXPECT_EQ(q->SQL.Text(), "SELECT x FROM generate_series(1, 10) x\n"
                             " WHERE 1 = 1\n"
                             "/*CRITERIO-A(R) AND x <= ::DATA_FINAL CRITERIO-A(R)*/\n"
                             "/*CRITERIO-B(I)*/ AND x >= :INICIO::int /*CRITERIO-B(F)*/\n"
                             "/*CRITERIO-A(R)\n   AND x <> ::FORA\nCRITERIO-A(R)*/\n"
                             "/*CRITERIO-AB(I)*/ AND x > 0 /*CRITERIO-AB(F)*/\n");
    q->ParamByName("INICIO").AsInteger(4);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 7);
    EXPECT_EQ(q->ParamCount(), 1);

    AtivaCriteriosSQL(*q, {"CRITERIO-B"}, false);
    AtivaCriteriosSQL(*q, {"CRITERIO-B"}, false); // already off: nothing changes
    AtivaCriteriosSQL(*q, {"CRITERIO-Z"}, true);  // no such block
    EXPECT_NE(q->SQL.Text().find("/*CRITERIO-B(R) AND x >= ::INICIO::::int CRITERIO-B(R)*/"), std::string::npos);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 10);

    AtivaCriteriosSQL(*q, {"CRITERIO-B", "CRITERIO-A"}, true);
    EXPECT_EQ(q->SQL.Lines(), original);
    q->ParamByName("DATA_FINAL").AsInteger(8);
    q->ParamByName("INICIO").AsInteger(2);
    q->ParamByName("FORA").AsInteger(5);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 6);
}

TEST_F(RotinasBancoTest, OptionalBlocksKeepBoundValuesAndSurviveAStrayEndTag) {
    auto q = query("SELECT x FROM generate_series(1, 10) x WHERE x >= :INICIO\n"
                   "CRITERIO-A(R)*/ stray\n"
                   "/*CRITERIO-A(R) AND x <= ::FIM CRITERIO-A(R)*/");
    q->ParamByName("INICIO").AsInteger(3);
    AtivaCriteriosSQL(*q, {"CRITERIO-A"}, true);
    EXPECT_EQ(q->SQL.Text(), "SELECT x FROM generate_series(1, 10) x WHERE x >= :INICIO\n"
                             "CRITERIO-A(R)*/ stray\n"
                             "/*CRITERIO-A(I)*/ AND x <= :FIM /*CRITERIO-A(F)*/");
    EXPECT_EQ(q->ParamByName("INICIO").AsInteger(), 3);
    auto empty = query("");
    AtivaCriteriosSQL(*empty, {"CRITERIO-A"}, false);
    EXPECT_TRUE(empty->SQL.Empty());
}

// ---- session parameters ----

TEST_F(RotinasBancoTest, SessionParametersAreReadInOrderAndDeleted) {
    OtherSession host2;
    host2.exec("insert into norda.norda_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    exec("insert into norda.norda_session (name, c_value, n_value) values"
         " ('*BDE*LANGUAGE', '3', 2), ('*BDE*DEFAULT COMPANY', '12', 1), ('*BDE*A*BDE*B', 'v w', 3),"
         " ('*bde*X', 'small', 4), ('OUTRO', 'x', 0), ('*BDE*VAZIO', null, 5)");
    EXPECT_EQ(LeParametrosSessao(), "DEFAULT COMPANY=12\nLANGUAGE=3\nAB=v w\nVAZIO=\n");
    EXPECT_EQ(column("select name from norda.norda_session order by name"), (StrList{"*bde*X", "OUTRO"}));
    EXPECT_EQ(LeParametrosSessao(), "");
    EXPECT_EQ(host2.value("select name || '=' || c_value from norda.norda_session"), "*BDE*LANGUAGE=2");
    host2.exec("delete from norda.norda_session");
    exec("delete from norda.norda_session");
}

} // namespace
