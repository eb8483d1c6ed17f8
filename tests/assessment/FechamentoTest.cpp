// Closing and reopening a month through the clerk's button: the checks in their order with their
// texts, the closing's one transaction (a failing write leaves the month open everywhere), the totals
// it stores, and the reopening of the month, its partials and their IPI rows.
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "tests/assessment/ApuracaoFixture.h"

#include <QTest>

#include <functional>
#include <map>
#include <utility>
#include <string>

namespace {

class FechamentoTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        exec("DELETE FROM norda_fis.tabela_obrigacao_icms");
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS a recolher')");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao) "
             "VALUES (14, 'DEDUCAO', 'E', 0, 0)");
    }
    void TearDown() override {
        exec("DROP TRIGGER IF EXISTS recusa_st ON norda_fis.apuracao_icms_st");
        exec("DELETE FROM norda_fis.apuracao_ipi");
        ApuracaoTest::TearDown();
    }

    std::string n(const std::string& sql) { return value(sql); }

    // March 2024 of company 4, run on 20/03, with a partial (id 2) and an IPI row for each; February
    // closed on 10/03.
    void marco() {
        apuracao(9, 4, "2024-02-01", true);
        exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-03-10' WHERE id_apuracao_icms = 9");
        apuracao(1, 4, "2024-03-01");
        apuracao(2, 4, "2024-03-01", false, "2024-03-15");
        exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (1, 2)");
        exec("UPDATE norda_fis.apuracao_icms SET data_apuracao = DATE '2024-03-20', usuario_apuracao = 'CLARA' "
             "WHERE id_apuracao_icms = 1");
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, total_debito) VALUES (1, 4, 77), "
             "(2, 4, 0)");
    }
    // An amount of own ICMS to pay: other debits of 100.
    void icmsAPagar() {
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
             "valor, origem) VALUES (501, 1, 10, 100, 'M')");
    }
    void pagamentoIcms() {
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '1015', "
             "data_vencimento_recolher = DATE '2024-04-10' WHERE id_apuracao_icms = 1");
    }
    // A state row of ST (SP) and of DIFAL and FCP (PR), each with an amount to pay unless told.
    void estados(bool st, bool difal, bool fcp) {
        exec(std::string("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, "
                         "valor_saida) VALUES (31, 1, 'SP', ") +
             (st ? "50" : "0") + ")");
        exec(std::string("INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem, "
                         "imposto_recolher, saldo_devedor) VALUES (41, 1, 'PR', 'D', ") +
             (difal ? "30, 30" : "0, 0") + "), (42, 1, 'PR', 'F', " + (fcp ? "20, 20" : "0, 0") + ")");
    }
    void pagamentoEstado(const char* tabela, const char* chave, int id) {
        exec(std::string("UPDATE norda_fis.") + tabela +
             " SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '1001', data_vencimento_recolher = DATE "
             "'2024-04-09' WHERE " +
             chave + " = " + std::to_string(id));
    }

    // Clicks "Fechar" / "Reabrir" on the month: the refusal expected (empty: none).
    void clicaFechamento(int id, const std::string& recusa, std::function<void(TF_ApuracaoIcmsIPIDetalhe&)> depois = {}) {
        altera(id, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.PageControl1->SetActivePage(d.TabSheet4);
            if (!recusa.empty()) dialogs.expectError(recusa);
            clica(d.btnReabrir);
            if (depois) depois(d);
        });
        EXPECT_EQ(dialogs.pending(), 0u) << recusa;
    }
    std::string estado(int id) {
        return n("SELECT coalesce(usuario_fechamento, '-') || ' ' || coalesce(to_char(data_fechamento, "
                 "'DD/MM/YYYY HH24:MI'), '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                 std::to_string(id));
    }
    std::string estadoIpi(int id) {
        return n("SELECT coalesce(usuario_fechamento, '-') || ' ' || coalesce(to_char(data_fechamento, "
                 "'DD/MM/YYYY HH24:MI'), '-') || ' ' || coalesce(total_debito::text, '-') FROM norda_fis.apuracao_ipi "
                 "WHERE id_apuracao_ipi = " +
                 std::to_string(id));
    }
};

constexpr const char* kFechado = "CLARA 15/03/2026 10:30";
constexpr const char* kAberto = "- -";

TEST_F(FechamentoTest, TheClosingChecksInTheirOrder) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        const char* recusa; // null: the month closes
    };
    const Caso casos[] = {
        {"an earlier month open", [this] { exec("UPDATE norda_fis.apuracao_icms SET "
                                                                 "data_fechamento = NULL WHERE id_apuracao_icms = 9"); },
         "Operação não permitida! Existem períodos anteriores em aberto."},
        {"a month never run",
         [this] {
             exec("UPDATE norda_fis.apuracao_icms SET data_apuracao = NULL, usuario_apuracao = NULL WHERE "
                  "id_apuracao_icms = 1");
         },
         "Operação não permitida! O período ainda não foi apurado. Por favor clique em Apurar antes de fechar a "
         "apuração."},
        {"an earlier month closed after the last run",
         [this] {
             exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-03-21' WHERE id_apuracao_icms = 9");
         },
         "Operação não permitida! Por favor apure novamente o período pois existem lançamentos anteriores fechados "
         "após a apuração atual."},
        {"own ICMS to pay without obligation", [this] { icmsAPagar(); },
         "Operação não permitida! Por favor informe o Código Obrigação para o ICMS Próprio."},
        {"own ICMS to pay without revenue code",
         [this] {
             icmsAPagar();
             pagamentoIcms();
             exec("UPDATE norda_fis.apuracao_icms SET codigo_receita_efd = '  ' WHERE id_apuracao_icms = 1");
         },
         "Operação não permitida! Por favor informe o Código Receita para o ICMS Próprio."},
        {"own ICMS to pay without due date",
         [this] {
             icmsAPagar();
             pagamentoIcms();
             exec("UPDATE norda_fis.apuracao_icms SET data_vencimento_recolher = NULL WHERE id_apuracao_icms = 1");
         },
         "Operação não permitida! Por favor informe a Data do Vencimento do recolhimento para o ICMS Próprio."},
        {"ST to pay without obligation",
         [this] { estados(true, false, false); },
         "Operação não permitida! Por favor informe o Código Obrigação para o ICMS ST (SP)."},
        {"ST the partial's guide pays in full needs no guide of the month",
         [this] {
             estados(true, false, false);
             exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida, "
                  "imposto_recolher) VALUES (32, 2, 'SP', 50, 50)");
         },
         nullptr},
        {"ST the partial's guide pays in part",
         [this] {
             estados(true, false, false);
             exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida, "
                  "imposto_recolher) VALUES (32, 2, 'SP', 20, 20)");
         },
         "Operação não permitida! Por favor informe o Código Obrigação para o ICMS ST (SP)."},
        {"ST to pay without revenue code",
         [this] {
             estados(true, false, false);
             pagamentoEstado("apuracao_icms_st", "id_apuracao_icms_st", 31);
             exec("UPDATE norda_fis.apuracao_icms_st SET codigo_receita_efd = NULL");
         },
         "Operação não permitida! Por favor informe o Código Receita para o ICMS ST (SP)."},
        {"DIFAL to pay without due date",
         [this] {
             estados(false, true, false);
             pagamentoEstado("apuracao_difal", "id_apuracao_difal", 41);
             exec("UPDATE norda_fis.apuracao_difal SET data_vencimento_recolher = NULL");
         },
         "Operação não permitida! Por favor informe a Data do Vencimento do recolhimento para o DIFAL (PR)."},
        {"FCP to pay without obligation", [this] { estados(false, false, true); },
         "Operação não permitida! Por favor informe o Código Obrigação para o FCP (PR)."},
        {"the earlier checks come first",
         [this] {
             icmsAPagar();
             estados(true, true, true);
         },
         "Operação não permitida! Por favor informe o Código Obrigação para o ICMS Próprio."},
        {"nothing to pay needs no payment data", [this] { estados(false, false, false); }, nullptr},
        {"every amount with its payment data",
         [this] {
             icmsAPagar();
             pagamentoIcms();
             estados(true, true, true);
             pagamentoEstado("apuracao_icms_st", "id_apuracao_icms_st", 31);
             pagamentoEstado("apuracao_difal", "id_apuracao_difal", 41);
             pagamentoEstado("apuracao_difal", "id_apuracao_difal", 42);
         },
         nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"apuracao_icms_item", "apuracao_icms_st", "apuracao_difal", "apuracao_ipi"})
            exec(std::string("DELETE FROM norda_fis.") + t);
        exec("DELETE FROM norda_fis.relacionamento_apuracao_icms");
        exec("DELETE FROM norda_fis.apuracao_icms");
        marco();
        c.prepara();
        clicaFechamento(1, c.recusa ? c.recusa : "", [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            EXPECT_EQ(d.btnReabrir->Caption(), c.recusa ? "Fechar" : "Reabrir");
            EXPECT_EQ(d.btnApurar->Enabled(), c.recusa != nullptr);
            EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
        });
        EXPECT_EQ(estado(1), c.recusa ? kAberto : kFechado);
        EXPECT_EQ(estado(2), c.recusa ? kAberto : kFechado);
    }
}

TEST_F(FechamentoTest, AFailingStateWriteBackLeavesTheMonthOpenEverywhere) {
    marco();
    icmsAPagar();
    pagamentoIcms();
    estados(true, false, false);
    pagamentoEstado("apuracao_icms_st", "id_apuracao_icms_st", 31);
    exec("CREATE OR REPLACE FUNCTION pg_temp.recusa_st() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "RAISE EXCEPTION 'ICMS ST recusado'; END $$");
    exec("CREATE TRIGGER recusa_st BEFORE UPDATE ON norda_fis.apuracao_icms_st FOR EACH ROW "
         "WHEN (NEW.total_debito IS DISTINCT FROM OLD.total_debito) EXECUTE FUNCTION pg_temp.recusa_st()");
    clicaFechamento(1, "ICMS ST recusado", [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        // Nothing of the closing stayed: the month and its partial open, no totals, the IPI rows
        // and the state row as they were.
        EXPECT_EQ(estado(1), kAberto);
        EXPECT_EQ(estado(2), kAberto);
        EXPECT_EQ(n("SELECT coalesce(total_debito::text, '-') || ' ' || coalesce(imposto_recolher::text, '-') FROM "
                    "norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
                  "- -");
        EXPECT_EQ(estadoIpi(1), "- - 77.00");
        EXPECT_EQ(estadoIpi(2), "- - 0.00");
        EXPECT_EQ(n("SELECT coalesce(total_debito::text, '-') FROM norda_fis.apuracao_icms_st"), "-");
        // The window says the same: open, the row in edit without the stamp or the totals.
        EXPECT_EQ(d.btnReabrir->Caption(), "Fechar");
        EXPECT_TRUE(d.btnApurar->Enabled());
        EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
        EXPECT_TRUE(d.MainTable->FieldByName("DATA_FECHAMENTO").IsNull());
        EXPECT_TRUE(d.MainTable->FieldByName("USUARIO_FECHAMENTO").IsNull());
        EXPECT_TRUE(d.MainTable->FieldByName("TOTAL_DEBITO").IsNull());
        // Once the state row can be written, the same window closes the month.
        exec("DROP TRIGGER recusa_st ON norda_fis.apuracao_icms_st");
        clica(d.btnReabrir);
        EXPECT_EQ(d.btnReabrir->Caption(), "Reabrir");
        EXPECT_FALSE(d.btnApurar->Enabled());
    });
    EXPECT_EQ(estado(1), kFechado);
    EXPECT_EQ(estado(2), kFechado);
    EXPECT_EQ(estadoIpi(1), std::string(kFechado) + " 0.00");
    EXPECT_EQ(estadoIpi(2), std::string(kFechado) + " 0.00");
    EXPECT_EQ(n("SELECT total_debito || ' ' || imposto_recolher FROM norda_fis.apuracao_icms_st"), "50.00 50.00");
}

TEST_F(FechamentoTest, AClosingStoresTheElevenTotalsOfTheFigures) {
    marco();
    exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_transportar = 12 WHERE id_apuracao_icms = 9");
    // Other debits 100; other credits 40, a debit reversal 10 and February's 12; deductions 400.
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor, "
         "origem) VALUES (501, 1, 10, 100, 'M'), (502, 1, 12, 10, 'M'), (503, 1, 11, 40, 'M'), (504, 1, 14, 400, 'M')");
    const std::pair<const char*, const char*> totais[] = {
        {"saldo_credor_periodo_anterior", "SALDO_CREDOR_ICMS"},
        {"saldo_credor_transportar", "SALDOCR_TRANS_SEGUINTE_ICMS"},
        {"total_debito", "TOTAL_DEBITO_IMPOSTO_ICMS"},
        {"total_credito", "TOTAL_CREDITO_IMPOSTO_ICMS"},
        {"saldo_devedor", "SALDO_DEVEDOR_ICMS"},
        {"imposto_recolher", "IMPOSTO_RECOLHER_ICMS"},
        {"deducao", "DEDUCAO_ICMS"},
        {"estorno_credito", "ESTORNOS_CREDITO_ICMS"},
        {"estorno_debito", "ESTORNOS_DEBITO_ICMS"},
        {"valor_saida", "VALOR_IMPOSTO_ICMS_DEBITO"},
        {"valor_entrada", "VALOR_IMPOSTO_ICMS_CREDITO"}};
    std::map<std::string, std::string> resumo;
    clicaFechamento(1, "", [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        for (const auto& [coluna, campo] : totais)
            resumo[coluna] = d.QryResumo.FieldByName(campo).AsDecimal().str();
    });
    // 100 of debits against 62 of credits: 38 before the deductions of 400, nothing to pay and nothing
    // carried (deductions are no credit).
    EXPECT_EQ(n("SELECT saldo_devedor || ' ' || imposto_recolher || ' ' || saldo_credor_transportar || ' ' || "
                "total_credito || ' ' || ano || '/' || mes FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
              "38.00 0.00 0.00 62.00 2024/3");
    for (const auto& [coluna, campo] : totais)
        EXPECT_EQ(n(std::string("SELECT (") + coluna + " = " + resumo[coluna] +
                    ")::text FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
                  "true")
            << coluna << " " << resumo[coluna];
    EXPECT_EQ(estadoIpi(1), std::string(kFechado) + " 0.00");
}

// Another clerk closes the month while this window shows it open: neither its save nor a delete from
// the list undoes that close, and nothing of theirs is written.
TEST_F(FechamentoTest, AMonthAnotherClerkClosedIsNeitherSavedNorDeletedFromAStaleWindow) {
    marco();
    frametest::OtherSession ana;
    const std::string fechadoPorAna = "ANA 11/04/2024 09:00";
    const char* fechaAna = "UPDATE norda_fis.apuracao_icms SET usuario_fechamento = 'ANA', data_fechamento = "
                           "TIMESTAMP '2024-04-11 09:00', total_debito = 77 WHERE id_apuracao_icms = 1";
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        ana.exec(fechaAna);
        d.DBEdit2->SetFocus();
        d.DBEdit2->selectAll();
        QTest::keyClicks(d.DBEdit2, "OUTRA CONTADORA");
        dialogs.expectError("Operação não permitida! A apuração foi fechada por ANA depois de aberta nesta janela; "
                            "nada foi gravado. Feche a janela e abra a apuração novamente.");
        clica(d.B_Grava);
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
        EXPECT_FALSE(database.InTransaction());
    });
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(ana.value("SELECT usuario_fechamento || ' ' || to_char(data_fechamento, 'DD/MM/YYYY HH24:MI') || ' ' "
                        "|| total_debito || ' ' || nome_contador FROM norda_fis.apuracao_icms WHERE "
                        "id_apuracao_icms = 1"),
              fechadoPorAna + " 77.00 CONTADORA");
    // The list read the month open; Ana closes it again after it was reopened for the test.
    ana.exec("UPDATE norda_fis.apuracao_icms SET usuario_fechamento = NULL, data_fechamento = NULL WHERE "
             "id_apuracao_icms = 1");
    auto& f = abre();
    ASSERT_TRUE(f.MainTable->Locate("ID_APURACAO_ICMS", db::Variant(1)));
    ASSERT_TRUE(f.MainTable->FieldByName("DATA_FECHAMENTO").IsNull());
    ana.exec(fechaAna);
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    dialogs.expectError("Operação não permitida! \r O Regsitro de Apuração está fechado.");
    clica(f.B_Exclui);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(ana.value("SELECT count(*) FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"), "1");
    EXPECT_EQ(ana.value("SELECT count(*) FROM norda_fis.apuracao_ipi WHERE id_apuracao_ipi = 1"), "1");
}

// A save writes what the clerk edits, never the closing's stamp or totals: those only the closing
// and the reopening write.
TEST_F(FechamentoTest, ASaveLeavesTheClosingColumnsAsTheDatabaseHasThem) {
    marco();
    frametest::OtherSession ana;
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        // The month's totals as another run of the closing left them (the window read them before).
        ana.exec("UPDATE norda_fis.apuracao_icms SET total_debito = 55, saldo_devedor = 5 WHERE id_apuracao_icms = 1");
        d.MainTable->FieldByName("TOTAL_DEBITO").AsInteger(1);
        d.DBEdit2->SetFocus();
        d.DBEdit2->selectAll();
        QTest::keyClicks(d.DBEdit2, "OUTRA CONTADORA");
        clica(d.B_Grava);
    });
    EXPECT_EQ(ana.value("SELECT total_debito || ' ' || saldo_devedor || ' ' || nome_contador || ' ' || "
                        "coalesce(usuario_fechamento, '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
              "55.00 5.00 OUTRA CONTADORA -");
}

TEST_F(FechamentoTest, Reopening) {
    struct Caso {
        const char* nome;
        const char* inicio;
        bool posteriorFechado;
        const char* recusa;
    };
    const Caso casos[] = {
        {"a month of 2011", "2011-12-01", false,
         "Operação não permitida! Só é possível reabrir a apuração apartir do ano de 2012."},
        {"a later month closed", "2024-03-01", true,
         "Operação não permitida! Existem períodos de apuração posterior ao atual já fechados."},
        {"the last closed month", "2024-03-01", false, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM norda_fis.apuracao_ipi");
        exec("DELETE FROM norda_fis.relacionamento_apuracao_icms");
        exec("DELETE FROM norda_fis.apuracao_icms");
        apuracao(1, 4, c.inicio, true);
        apuracao(2, 4, c.inicio, true, c.inicio);
        exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (1, 2)");
        exec("UPDATE norda_fis.apuracao_icms SET usuario_fechamento = 'ANA', data_fechamento = DATE '2024-04-10'");
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, usuario_fechamento, "
             "data_fechamento) VALUES (1, 4, 'ANA', DATE '2024-04-10'), (2, 4, 'ANA', DATE '2024-04-10')");
        apuracao(3, 4, "2024-05-01", c.posteriorFechado);
        const std::string fechado = "ANA 10/04/2024 00:00";
        // Left without saving: the list's row and the database agree.
        clicaFechamento(1, c.recusa ? c.recusa : "", [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            EXPECT_EQ(d.btnReabrir->Caption(), c.recusa ? "Reabrir" : "Fechar");
            EXPECT_EQ(d.btnApurar->Enabled(), c.recusa == nullptr);
        });
        EXPECT_EQ(lista->MainTable->FieldByName("DATA_FECHAMENTO").IsNull(), c.recusa == nullptr);
        EXPECT_EQ(lista->MainTable->FieldByName("USUARIO_FECHAMENTO").IsNull(), c.recusa == nullptr);
        for (int id : {1, 2}) {
            EXPECT_EQ(estado(id), c.recusa ? fechado : kAberto) << id;
            EXPECT_EQ(estadoIpi(id), (c.recusa ? fechado : kAberto) + " -") << id;
        }
    }
}

} // namespace
