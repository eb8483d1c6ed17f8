// The assessment list: the layout codes of each period, the companies a user may see, the month a
// new assessment gets, the checks before it is written and the delete with what hangs on it.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "tests/assessment/ApuracaoFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using apuracaotest::ApuracaoTest;

// Layout codes on both sides of each change.
TEST_F(ApuracaoTest, LayoutCodesOfEachPeriod) {
    struct Caso {
        const char* dia;
        const char* efd;
        const char* pgvat;
        const char* dief;
    };
    const Caso casos[] = {
        {"2008-12-31", "<null>", "<null>", "<null>"}, {"2009-01-01", "002", "01", "01.00.00"},
        {"2009-12-31", "002", "01", "01.00.00"},      {"2010-01-01", "003", "01", "01.00.00"},
        {"2011-01-01", "004", "01", "01.00.00"},      {"2011-12-31", "004", "01", "01.00.00"},
        {"2012-01-01", "005", "01", "01.00.00"},      {"2012-06-30", "005", "01", "01.00.00"},
        {"2012-07-01", "006", "01", "01.00.00"},      {"2012-12-31", "006", "01", "01.00.00"},
        {"2013-01-01", "007", "01", "01.00.00"},      {"2014-01-01", "008", "01", "01.00.00"},
        {"2015-01-01", "009", "01", "01.00.00"},      {"2016-01-01", "010", "01", "01.00.00"},
        {"2017-01-01", "011", "01", "01.00.00"},      {"2018-01-01", "012", "01", "01.00.00"},
        {"2019-01-01", "013", "01", "01.00.00"},      {"2020-01-01", "014", "01", "01.00.00"},
        {"2020-12-31", "014", "01", "01.00.00"},      {"2021-01-01", "015", "01", "01.00.00"},
        {"2022-01-01", "016", "01", "01.00.00"},      {"2023-01-01", "017", "01", "01.00.00"},
        {"2023-12-31", "017", "01", "01.00.00"},      {"2023-12-31 23:59:59", "017", "01", "01.00.00"},
        {"2024-01-01", "018", "01", "01.00.00"},      {"2024-12-31", "018", "01", "01.00.00"},
        {"2025-01-01", "019", "01", "01.00.00"},      {"2026-11-01", "019", "01", "01.00.00"},
    };
    for (const auto& c : casos) {
        const std::string d = std::string("TIMESTAMP '") + c.dia + "'";
        EXPECT_EQ(value("SELECT substr(norda_fis.pkg_apuracao_icms.BuscaVersaoEFDFiscal(" + d + "), 1, 3)"), c.efd)
            << c.dia;
        EXPECT_EQ(value("SELECT substr(norda_fis.pkg_apuracao_icms.BuscaVersaoPGVAT(" + d + "), 1, 3)"), c.pgvat)
            << c.dia;
        EXPECT_EQ(value("SELECT norda_fis.pkg_apuracao_icms.BuscaVersaoDIEF(" + d + ")"), c.dief) << c.dia;
    }
    // The list's rows carry the code of their own period.
    apuracao(1, 4, "2020-12-01");
    apuracao(2, 4, "2021-01-01");
    auto& f = abre();
    ASSERT_EQ(f.MainTable->RecordCount(), 2);
    EXPECT_EQ(f.MainTable->FieldByName("VERSAO_EFD").AsString(), "015");
    f.MainTable->Next();
    EXPECT_EQ(f.MainTable->FieldByName("VERSAO_EFD").AsString(), "014");
}

TEST_F(ApuracaoTest, CompaniesOfOneRegistrationAppearOnceUnderTheLowestCode) {
    auto& f = abre();
    // Ordered by the code and name text.
    ASSERT_EQ(f.QryEmpresa.RecordCount(), 2);
    EXPECT_EQ(f.QryEmpresa.FieldByName("CODIGO_EMPRESA").AsInteger(), 4);
    EXPECT_EQ(f.QryEmpresa.FieldByName("RAZAO").AsString(), "(04) CARNES SUL");
    EXPECT_EQ(f.QryEmpresa.FieldByName("RAZAO_SOCIAL").AsString(),
              "(CNPJ: 47.391.258/0001-20, IE: 28.374.615-7) CARNES SUL");
    EXPECT_EQ(f.QryEmpresa.FieldByName("CGC_IE").AsString(), "47.391.258/0001-20 / 28.374.615-7");
    EXPECT_EQ(f.QryEmpresa.FieldByName("QTDE_CGC").AsInteger(), 2);
    EXPECT_EQ(f.QryEmpresa.FieldByName("LISTA_EMPRESA").AsString(), "4,5");
    EXPECT_EQ(f.QryEmpresa.FieldByName("UF").AsString(), "MS");
    // The combo starts on the first company.
    EXPECT_EQ(f.cmbEmpresa->KeyValue().toString(), "4");
    f.QryEmpresa.Next();
    EXPECT_EQ(f.QryEmpresa.FieldByName("CODIGO_EMPRESA").AsInteger(), 9);
    EXPECT_EQ(f.QryEmpresa.FieldByName("RAZAO_SOCIAL").AsString(),
              "(CNPJ: 61.504.827/0001-27, IE: 531.728.464.716) ATACADO PAULISTA");
    EXPECT_EQ(f.QryEmpresa.FieldByName("QTDE_CGC").AsInteger(), 1);
}

TEST_F(ApuracaoTest, AUserWhoMaySeeOneCompanyOnlySeesItsAssessmentsOnly) {
    exec("DELETE FROM norda.usuario_empresa WHERE usuario = 'CLARA'");
    exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES ('CLARA', 9)");
    apuracao(1, 4, "2026-01-01");
    apuracao(2, 9, "2026-02-01");
    EXPECT_EQ(value("SELECT norda.permissao_empresa(4)"), "0");
    EXPECT_EQ(value("SELECT norda.permissao_empresa(9)"), "1");
    auto& f = abre();
    ASSERT_EQ(f.QryEmpresa.RecordCount(), 1);
    EXPECT_EQ(f.QryEmpresa.FieldByName("CODIGO_EMPRESA").AsInteger(), 9);
    EXPECT_EQ(f.cmbEmpresa->KeyValue().toString(), "9");
    ASSERT_EQ(f.MainTable->RecordCount(), 1);
    EXPECT_EQ(f.MainTable->FieldByName("ID_APURACAO_ICMS").AsInteger(), 2);
    // Another user without rows of their own sees none.
    exec("SELECT set_config('norda.usuario', 'ANA', false)");
    EXPECT_EQ(value("SELECT norda.permissao_empresa(4)"), "0");
    EXPECT_EQ(value("SELECT norda.permissao_empresa(9)"), "0");
}

TEST_F(ApuracaoTest, NoCompanyPermittedLeavesTheListEmpty) {
    exec("DELETE FROM norda.usuario_empresa WHERE usuario = 'CLARA'");
    exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES ('CLARA', 77)");
    apuracao(1, 4, "2026-01-01");
    auto& f = abre();
    EXPECT_TRUE(f.QryEmpresa.IsEmpty());
    EXPECT_TRUE(f.MainTable->IsEmpty());
    // Nothing to create a month for.
    f.B_NovoClick(nullptr);
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "1");
}

TEST_F(ApuracaoTest, TheListShowsPrincipalsOfTheChosenCompanyNewestFirst) {
    apuracao(1, 4, "2026-01-01");
    apuracao(2, 4, "2026-02-01");
    apuracao(3, 4, "2026-02-01", false, "2026-02-10"); // a partial of February
    exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (2, 3)");
    apuracao(4, 9, "2026-01-01");
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    std::vector<std::string> ids;
    for (f.MainTable->First(); !f.MainTable->Eof(); f.MainTable->Next())
        ids.push_back(f.MainTable->FieldByName("ID_APURACAO_ICMS").AsString());
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "1"}));
    // Choosing the other company in the box shows its months.
    f.cmbEmpresa->SetKeyValue(db::Variant(9));
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(9));
    ASSERT_EQ(f.MainTable->RecordCount(), 1);
    EXPECT_EQ(f.MainTable->FieldByName("ID_APURACAO_ICMS").AsInteger(), 4);
}

// The server's month when it is free, else the month after the newest, whatever month that is.
TEST_F(ApuracaoTest, NewMonthDefaults) {
    struct Caso {
        std::vector<std::string> existentes;
        const char* esperado;
    };
    const Caso casos[] = {
        {{"2026-01-01"}, "2026-03-01"}, // server month free
        {{"2026-03-01"}, "2026-04-01"}, // taken: the month after the newest
        {{"2026-02-01", "2026-03-01", "2026-06-01"}, "2026-07-01"},
        {{"2025-11-01", "2026-03-01"}, "2026-04-01"},
    };
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        int id = 100;
        for (const auto& m : c.existentes)
            apuracao(id++, 4, m);
        auto& f = abre();
        f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
        EXPECT_TRUE(novoMes(f));
        EXPECT_EQ(value("SELECT to_char(max(data_inicial), 'YYYY-MM-DD') || ' ' || "
                        "to_char(max(data_final), 'YYYY-MM-DD') FROM norda_fis.apuracao_icms "
                        "WHERE id_apuracao_icms < 100"),
                  std::string(c.esperado) + " " +
                      value(std::string("SELECT to_char(DATE '") + c.esperado +
                            "' + interval '1 month' - interval '1 day', 'YYYY-MM-DD')"));
    }
}

TEST_F(ApuracaoTest, NewMonthCopiesTheNewestMonthsAccountantAndWritesEveryDefault) {
    exec("INSERT INTO norda_mat.fornecedor (id_entidade, situacao) VALUES (900, 'A')");
    apuracao(1, 4, "2026-03-01");
    exec("UPDATE norda_fis.apuracao_icms SET id_entidade_escritorio = 900, atividade_preponderante = 2, "
         "gera_registro_c197 = 0, saida_credito_registro_e110 = 0, saida_registro_e111 = 1, devolucao_saida_e111 = 0");
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    EXPECT_TRUE(novoMes(f));
    EXPECT_EQ(value("SELECT concat_ws('|', codigo_empresa, tipo, ano, mes, atividade_preponderante, nome_contador, "
                    "cpf_contador, crc_contador, id_entidade_escritorio, gera_bloco_1400, gera_bloco_k, "
                    "gera_registro_c197, saida_registro_e111, devolucao_saida_e111, id_historico_icms, valor_saida, "
                    "saldo_credor_transportar, tipo_escrituracao) FROM norda_fis.apuracao_icms WHERE mes = 4"),
              "4|P|2026|4|2|CONTADORA|52998224725|CRC-1|900|1|0|0|1|0|10|0.00|0.00|0");
    // The new row is the list's newest.
    EXPECT_EQ(f.MainTable->RecordCount(), 2);
    EXPECT_EQ(f.MainTable->FieldByName("MES").AsInteger(), 4);
}

// The new month joins a transaction its caller holds open, and leaves the commit to the caller.
TEST_F(ApuracaoTest, NewMonthInsideAnOpenTransactionLeavesTheCommitToItsCaller) {
    apuracao(1, 4, "2026-03-01");
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    database.StartTransaction();
    EXPECT_TRUE(novoMes(f));
    EXPECT_TRUE(database.InTransaction());
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "2");
    database.Rollback();
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "1");
}

// Overlapping rows of type P, partials included, refuse a new month.
TEST_F(ApuracaoTest, OverlapIsRefused) {
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    struct Caso {
        const char* inicio;
        const char* fim;
        bool livre;
    };
    const Caso casos[] = {
        {"2026-04-10", "2026-04-20", false}, // inside the month
        {"2026-03-20", "2026-04-01", false}, // ends on its first day
        {"2026-04-30", "2026-05-10", false}, // starts on its last day
        {"2026-03-01", "2026-05-31", false}, // covers it
        {"2026-03-01", "2026-03-31", true},  {"2026-05-01", "2026-05-31", true},
    };
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        apuracao(1, 4, c.inicio, false, c.fim);
        EXPECT_EQ(f.VerificaSeDataDisponivel(4, text::makeDateTime(2026, 4, 17)), c.livre) << c.inicio;
        EXPECT_TRUE(f.VerificaSeDataDisponivel(9, text::makeDateTime(2026, 4, 17)));
    }
    // A month made free by the check but taken before the post: the post refuses it.
    exec("DELETE FROM norda_fis.apuracao_icms");
    apuracao(1, 4, "2026-02-01");
    f.MainTable->Close();
    f.MainTable->Open();
    f.MainTable->Insert();
    apuracao(2, 4, "2026-03-01", false, "2026-03-05");
    dialogs.expectMessageBox("Existem apurações no período informado, Verifique!", ".:: Informação ::.");
    EXPECT_THROW(f.MainTable->Post(), ui::SilentAbort);
    EXPECT_EQ(f.MainTable->State(), db::DataSetState::Insert);
    f.MainTable->Cancel();
}

TEST_F(ApuracaoTest, ChecksBeforeTheNewMonthIsWritten) {
    struct Caso {
        const char* ajuste; // SQL run on the newest month before the new one copies it
        const char* texto;
        const char* titulo;
    };
    const Caso casos[] = {
        {"crc_contador = NULL", "É obrigatório informar o crc do contador! Verifique!", ".:: Informação ::."},
        {"id_entidade_escritorio = 901",
         "Escritório de Contabilidade não cadastrado como fornecedor. Por favor verifique!", ".:: Informação ::."},
        {"id_historico_icms = NULL", "O Histórico da Devoluções de Saída deve ser informado.", ".:: Advertência ::."},
        {"id_historico_icms = 11", "Atenção! O Histórico \"CREDITO PRESUMIDO\" Não é do tipo \"Débito\".",
         ".:: Advertência ::."},
        {"id_historico_icms = 12", "Atenção! O Histórico \"ESTORNO DEBITO\" Não pode ser do tipo \"Estorno\".",
         ".:: Advertência ::."},
    };
    exec("INSERT INTO norda_mat.fornecedor (id_entidade, situacao) VALUES (901, 'I')");
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        apuracao(1, 4, "2026-03-01");
        exec(std::string("UPDATE norda_fis.apuracao_icms SET ") + c.ajuste);
        auto& f = abre();
        f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
        dialogs.expectMessageBox(c.texto, c.titulo);
        EXPECT_FALSE(novoMes(f)) << c.texto;
        // Information boxes, but the history's refusals warn.
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().back().message.kind, std::string(c.titulo) == ".:: Advertência ::."
                                                           ? ui::MsgDlgType::Warning
                                                           : ui::MsgDlgType::Information)
            << c.texto;
        EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "1") << c.texto;
    }
    // The history is not checked unless both return adjustments are on.
    exec("DELETE FROM norda_fis.apuracao_icms");
    apuracao(1, 4, "2026-03-01");
    exec("UPDATE norda_fis.apuracao_icms SET id_historico_icms = 11, devolucao_saida_credito_e110 = 0");
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    EXPECT_TRUE(novoMes(f));
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "2");
}

// The industrial classification is asked for only in the periods of layout 014, and only of an
// industrial activity (0).
TEST_F(ApuracaoTest, ClassificationIsRequiredInLayout014Only) {
    struct Caso {
        const char* agora;
        const char* anterior;
        int atividade;
        bool recusa;
    };
    const Caso casos[] = {
        {"2020-05-10 09:00:00", "2020-04-01", 0, true},
        {"2020-05-10 09:00:00", "2020-04-01", 1, false},
        {"2019-12-10 09:00:00", "2019-11-01", 0, false}, // layout 013
        {"2021-01-10 09:00:00", "2020-12-01", 0, false}, // layout 015
    };
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        exec(std::string("SELECT set_config('norda.agora', '") + c.agora + "', false)");
        apuracao(1, 4, c.anterior);
        exec("UPDATE norda_fis.apuracao_icms SET atividade_preponderante = " + std::to_string(c.atividade));
        auto& f = abre();
        f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
        if (c.recusa) {
            dialogs.expectMessageBox("A Classificação Estabecimento não foi informada. Por favor verifique!",
                                     ".:: Informação ::.");
            EXPECT_FALSE(novoMes(f)) << c.agora;
            EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "1") << c.agora;
        } else {
            EXPECT_TRUE(novoMes(f)) << c.agora;
            EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "2") << c.agora;
        }
    }
}

TEST_F(ApuracaoTest, AClosedAssessmentIsNotDeleted) {
    apuracao(1, 4, "2026-02-01", true);
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    try {
        f.B_ExcluiClick(nullptr);
        ADD_FAILURE() << "deleted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Operação não permitida! \r O Regsitro de Apuração está fechado.");
    }
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "1");
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(ApuracaoTest, DeleteTakesTheRowsThatHangOnItAndAnswerNoKeepsEverything) {
    apuracao(1, 4, "2026-02-01");
    apuracao(2, 4, "2026-01-01");
    for (int id : {1, 2}) {
        const std::string s = std::to_string(id);
        exec("INSERT INTO norda_fis.apuracao_ipi VALUES (" + s + ")");
        exec("INSERT INTO norda_fis.apuracao_ipi_item VALUES (" + s + ", " + s + ", 1)");
        exec("INSERT INTO norda_fis.apuracao_icms_st VALUES (" + s + ", " + s + ", 'SP')");
        exec("INSERT INTO norda_fis.apuracao_icms_st_item VALUES (" + s + ", " + s + ", 1)");
        exec("INSERT INTO norda_fis.apuracao_difal VALUES (" + s + ", " + s + ", 'SP', 'D')");
        exec("INSERT INTO norda_fis.apuracao_difal_item VALUES (" + s + ", " + s + ", 1)");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, valor) VALUES (" + s +
             ", " + s + ", 1)");
    }
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    ASSERT_EQ(f.MainTable->FieldByName("ID_APURACAO_ICMS").AsInteger(), 1);
    const char* contagem =
        "SELECT concat((SELECT count(*) FROM norda_fis.apuracao_icms), (SELECT count(*) FROM norda_fis.apuracao_ipi), "
        "(SELECT count(*) FROM norda_fis.apuracao_ipi_item), (SELECT count(*) FROM norda_fis.apuracao_icms_st), "
        "(SELECT count(*) FROM norda_fis.apuracao_icms_st_item), (SELECT count(*) FROM norda_fis.apuracao_difal), "
        "(SELECT count(*) FROM norda_fis.apuracao_difal_item), (SELECT count(*) FROM norda_fis.apuracao_icms_item))";
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrNo);
    f.B_ExcluiClick(nullptr);
    EXPECT_EQ(value(contagem), "22222222");
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    f.B_ExcluiClick(nullptr);
    EXPECT_EQ(value(contagem), "11111111");
    EXPECT_EQ(value("SELECT id_apuracao_icms FROM norda_fis.apuracao_icms"), "2");
    frametest::OtherSession outro;
    EXPECT_EQ(outro.value("SELECT count(*) FROM norda_fis.apuracao_ipi"), "1");
}

TEST_F(ApuracaoTest, APrincipalWithPartialsIsNotDeleted) {
    apuracao(1, 4, "2026-02-01");
    apuracao(2, 4, "2026-02-01", false, "2026-02-10");
    exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (1, 2)");
    exec("INSERT INTO norda_fis.apuracao_ipi VALUES (1)");
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    // The clerk's click: the refusal says why, in the clerk's words, not the database's.
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    dialogs.expectError("Operação não permitida! \r Esta apuração possui apurações parciais; exclua-as antes de "
                        "excluir a apuração principal.");
    QTest::mouseClick(f.B_Exclui, Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(value("SELECT count(*)::text || '/' || (SELECT count(*) FROM norda_fis.apuracao_ipi)::text FROM "
                    "norda_fis.apuracao_icms"),
              "2/1");
    EXPECT_EQ(f.MainTable->RecordCount(), 1);
}

TEST_F(ApuracaoTest, TheWindowsLayout) {
    apuracao(1, 4, "2026-02-01", true);
    auto& f = abre();
    EXPECT_EQ(f.Caption(), "Apuração ICMS e IPI");
    for (const char* nome :
         {"B_Novo", "B_Altera", "B_Exclui", "B_Sair", "pnlEmpresa", "cmbEmpresa", "cxGrid1", "cxGrid1DBTableView1"})
        EXPECT_NE(f.FindComponent(nome), nullptr) << nome;
    EXPECT_FALSE(f.B_Localiza->isVisibleTo(&f));
    EXPECT_FALSE(f.B_Filtro->isVisibleTo(&f));
    EXPECT_FALSE(f.B_Print->isVisibleTo(&f));
    std::vector<std::string> titulos;
    for (int i = 0; i < f.cxGrid1DBTableView1->ColumnCount(); ++i)
        titulos.push_back(f.cxGrid1DBTableView1->Columns(i)->Caption());
    EXPECT_EQ(titulos, (std::vector<std::string>{"Código", "Versão EFD", "Data Inicial", "Data Final",
                                                 "Data Fechamento", "Usuário Fechamento"}));
    EXPECT_FALSE(f.cxGrid1DBTableView1->Editing());
    EXPECT_TRUE(f.cxGrid1DBTableView1->IncSearch);
    EXPECT_TRUE(f.cxGrid1DBTableView1->ColumnAutoWidth());
    EXPECT_FALSE(f.cxGrid1DBTableView1->NativeStyle);
    EXPECT_EQ(f.cxGrid1DBTableView1->ColumnByFieldName("VERSAO_EFD")->MinWidth(), 70);
    // Changing, as the double click, opens the current month in the workbench.
    bool aberto = false;
    noDetalhe([&](TF_ApuracaoIcmsIPIDetalhe& d) {
        aberto = d.MainTable == f.MainTable && f.MainTable->State() == db::DataSetState::Edit;
        d.B_Sair->Click();
    });
    f.cxGrid1DBTableView1CellDblClick(nullptr);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(f.MainTable->State(), db::DataSetState::Browse);
}

TEST_F(ApuracaoTest, AUserWhoMayNotChangeRowsGetsNoNewNorDelete) {
    exec("UPDATE norda.usuario_permissao SET no_insert = 1, no_update = 0, no_delete = 1 WHERE usuario = 'CLARA'");
    apuracao(1, 4, "2026-02-01");
    auto& f = abre();
    EXPECT_FALSE(f.B_Novo->Enabled());
    EXPECT_FALSE(f.B_Exclui->Enabled());
    EXPECT_TRUE(f.B_Altera->Enabled());
}

TEST_F(ApuracaoTest, AUserWithoutPermissionRowsMayNeitherAddNorDelete) {
    exec("DELETE FROM norda.usuario_permissao");
    apuracao(1, 4, "2026-02-01");
    auto& f = abre();
    EXPECT_FALSE(f.B_Novo->Enabled());
    EXPECT_FALSE(f.B_Exclui->Enabled());
}

} // namespace
