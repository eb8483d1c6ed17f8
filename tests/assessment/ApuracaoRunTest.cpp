// The run of a month ("&Apurar") and its result panels on a fixture month whose figures were
// worked out by hand: the totals of ICMS and IPI, the state rows, the funds, the steps' own
// transactions, running twice, the DIFAL warnings and the inconsistency indicator with its list.
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_Documentos_Inconsistentes_Apuracao_ICMS.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/support/Fixture.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {

using testsupport::ItemDados;
using testsupport::NotaDados;
using testsupport::Situacao;

class ApuracaoRunTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        // The clerk's entries of the hand-checked month keep their own ids (101 to 108) and the run's
        // come from the sequence: it starts again with each test, so the run never reaches them
        // however often the tests run.
        exec("SELECT setval('norda_fis.sq_apuracao_icms_item', 1, false)");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, "
             "efd_gia) VALUES (13, 'ESTORNO CREDITO', 'C', 1, 0, 0), (14, 'DEDUCAO', 'E', 0, 0, 0), "
             "(15, 'FEEF', 'D', 0, 1, 0), (16, 'FUNDERSUL', 'D', 0, 1, 1), (17, 'FUNDEINFRA', 'D', 0, 1, 0)");
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, tipo, estorno) VALUES "
             "(1, 'OUTROS DEBITOS IPI', 'D', 0), (2, 'DEDUCAO IPI', 'E', 0)");
        exec("SELECT set_config('norda.falhar', '', false)");
    }
    void TearDown() override {
        // What hangs on the companies goes before the next test's setup deletes them.
        exec("SELECT set_config('norda.falhar', '', false)");
        for (const char* t : {"norda_nfe.nota_fiscal_devolucao", "norda_nfe.nota_fiscal", "norda_fis.parametro_livros",
                              "norda_fis.parametro_livros_cfop_fundersul", "norda_ven.parametros",
                              "norda_ven.categoria_ajustes_efd", "norda_fis.apuracao_ipi_item",
                              "norda_fis.apuracao_ipi", "norda_mat.categoria_nota_entrada", "norda_fis.historico_ipi"})
            exec(std::string("DELETE FROM ") + t);
        ApuracaoTest::TearDown();
    }

    std::string n(const std::string& sql) { return value(sql); }

    // The hand-checked March 2024 of the MS group (companies 4 and 5): see each figure's comment.
    void mesConferido() {
        apuracao(3, 4, "2024-02-01", true);
        exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_transportar = 12 WHERE id_apuracao_icms = 3");
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, "
             "saldo_credor_transportar) VALUES (3, 4, DATE '2024-02-01', 3)");
        apuracao(1, 4, "2024-03-01");
        // A partial of the first fortnight.
        apuracao(2, 4, "2024-03-01", false, "2024-03-15");
        exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (1, 2)");
        // Outgoing: 1000 at 17% (170, IPI 10% 100), 500 to SP at 12% (60, ST 700 x 18% - 60 = 66), the
        // branch's 200 at 17% (34); a cancelled and a denied note count nothing, nor the SP company's.
        fx.notaSaida({.empresa = 4, .emissao = "2024-03-04"}).item({.quantidade = "10", .valorUnitario = "100.00",
                                                                    .aliquotaIpi = "10"});
        fx.notaSaida({.empresa = 4, .uf = "SP", .emissao = "2024-03-20"})
            .item({.quantidade = "10", .valorUnitario = "50.00", .cfop = "6401", .cst = "010", .baseSt = "700",
                   .aliquotaSt = "18"});
        fx.notaSaida({.empresa = 5, .emissao = "2024-03-31 18:00:00"}).item({.quantidade = "2", .valorUnitario = "100.00"});
        fx.notaSaida({.empresa = 4, .emissao = "2024-03-10", .situacao = Situacao::Cancelada})
            .item({.quantidade = "10", .valorUnitario = "100.00"});
        fx.notaSaida({.empresa = 4, .emissao = "2024-03-11", .situacao = Situacao::Denegada})
            .item({.quantidade = "3", .valorUnitario = "100.00"});
        fx.notaSaida({.empresa = 9, .emissao = "2024-03-12"}).item({.quantidade = "10", .valorUnitario = "100.00"});
        // Incoming: 400 at 17% (68, IPI 5% 20).
        fx.notaEntrada({.empresa = 4, .emissao = "2024-03-04", .entrada = "2024-03-05"})
            .item({.quantidade = "4", .valorUnitario = "100.00", .aliquotaIpi = "5"});
        // The clerk's entries: other debits 50, credit reversal 5, other credits 40, debit reversal 10,
        // deductions 400, outside the assessment 7; the partial's own credit of 30 counts, the
        // principal's copy of it does not.
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
             "valor, origem, id_apuracao_icms_item_parcial) VALUES (101, 1, 10, 50, 'M', NULL), (102, 1, 13, 5, 'M', "
             "NULL), (103, 1, 11, 40, 'M', NULL), (104, 1, 12, 10, 'M', NULL), (105, 1, 14, 400, 'M', NULL), "
             "(106, 1, 15, 7, 'M', NULL), (107, 2, 11, 30, 'M', NULL), (108, 1, 11, 30, 'M', 107)");
        // IPI: other debits 8, deductions 300.
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (1, 4)");
        exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, "
             "valor) VALUES (1, 1, 1, 8), (2, 1, 2, 300)");
    }

    testsupport::Fixture fx;
};

TEST_F(ApuracaoRunTest, TheTotalsOfAHandCheckedMonth) {
    mesConferido();
    const std::pair<const char*, const char*> esperado[] = {
        {"VALOR_IMPOSTO_ICMS_DEBITO", "264,00"},   // 170 + 60 + 34
        {"OUTROS_DEBITOS_ICMS", "50,00"},
        {"ESTORNOS_CREDITO_ICMS", "5,00"},
        {"TOTAL_DEBITO_IMPOSTO_ICMS", "319,00"},
        {"VALOR_IMPOSTO_ICMS_CREDITO", "68,00"},
        {"OUTROS_CREDITO_ICMS", "70,00"},          // 40 + the partial's 30
        {"ESTORNOS_DEBITO_ICMS", "10,00"},
        {"SUBTOTAL_ICMS", "148,00"},
        {"SALDO_CREDOR_ICMS", "12,00"},            // February's carry
        {"DEVOLUCAO_ICMS", "0,00"},
        {"TOTAL_CREDITO_IMPOSTO_ICMS", "160,00"},
        {"DEDUCAO_ICMS", "400,00"},
        {"SALDO_DEVEDOR_ICMS", "159,00"},
        {"IMPOSTO_RECOLHER_ICMS", "0,00"},         // 159 - 400 is negative: nothing to pay
        {"SALDOCR_TRANS_SEGUINTE_ICMS", "0,00"},   // and deductions are no credit to carry
        {"DEBITOS_EXTRA_APURACAO", "7,00"},
        {"VALOR_IMPOSTO_IPI_DEBITO", "100,00"},
        {"OUTROS_DEBITOS_IPI", "8,00"},
        {"TOTAL_DEBITO_IMPOSTO_IPI", "108,00"},
        {"VALOR_IMPOSTO_IPI_CREDITO", "20,00"},
        {"SUBTOTAL_IPI", "20,00"},
        {"SALDO_CREDOR_IPI", "3,00"},
        {"TOTAL_CREDITO_IMPOSTO_IPI", "23,00"},
        {"DEDUCAO_IPI", "300,00"},
        {"SALDO_DEVEDOR_IPI", "85,00"},
        {"IMPOSTO_RECOLHER_IPI", "0,00"},          // nor below 0 for IPI
        {"SALDOCR_TRANS_SEGUINTE_IPI", "0,00"},
    };
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        for (const auto& [campo, valor] : esperado) {
            EXPECT_EQ(d.QryResumo.FieldByName(campo).DisplayText(), valor) << campo;
            EXPECT_EQ(d.Find<ui::DBText>(std::string("DBText") + campo)->Caption(), valor) << campo;
        }
        // The run leaves the totals as they were (nothing automatic applies to this month) and
        // writes the IPI row from them.
        d.btnApurarClick(nullptr);
        for (const auto& [campo, valor] : esperado)
            EXPECT_EQ(d.QryResumo.FieldByName(campo).DisplayText(), valor) << campo;
    });
    EXPECT_EQ(n("SELECT valor_saida || ' ' || total_debito || ' ' || total_credito || ' ' || saldo_devedor || ' ' || "
                "deducao || ' ' || imposto_recolher || ' ' || saldo_credor_transportar || ' ' || ano || '/' || mes "
                "FROM norda_fis.apuracao_ipi WHERE id_apuracao_ipi = 1"),
              "100.00 108.00 23.00 85.00 300.00 0.00 0.00 2024/3");
    // The copy of the partial's entry was made again, once; the partial's own stays.
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE id_apuracao_icms = 1 AND "
                "id_apuracao_icms_item_parcial = 107"),
              "1");

    // Once March is closed with its carry, April starts with it.
    exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_transportar = 241, data_fechamento = DATE '2024-04-10', "
         "usuario_fechamento = 'ANA' WHERE id_apuracao_icms IN (1, 2)");
    apuracao(4, 4, "2024-04-01");
    altera(4, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_EQ(d.QryResumo.FieldByName("SALDO_CREDOR_ICMS").DisplayText(), "241,00");
        d.Cancela();
    });
}

TEST_F(ApuracaoRunTest, TheStateRowsOfIcmsStFloorTheAmountToPay) {
    mesConferido();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.btnApurarClick(nullptr);
        ASSERT_EQ(d.Q_ResumoIcmsST.RecordCount(), 1);
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("UF").AsString(), "SP");
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("IMPOSTO_RECOLHER_ICMS").DisplayText(), "66,00");
        EXPECT_TRUE(d.tbsICMSST->TabVisible());
        EXPECT_FALSE(d.tbsDIFAL->TabVisible());
        EXPECT_EQ(d.dcgICMSST->PanelCount(), 1);
        EXPECT_EQ(d.Find<ui::Label>("lblUfST")->Caption(), "SP");
    });
    // Deductions of 100 beyond the balance of 66: 0 to pay, and no credit made of them.
    exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st, "
         "id_historico_icms, valor) SELECT 1, id_apuracao_icms_st, 14, 100 FROM norda_fis.apuracao_icms_st");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.TabSheet4Show(nullptr);
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("DEDUCAO_ICMS").DisplayText(), "100,00");
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("IMPOSTO_RECOLHER_ICMS").DisplayText(), "0,00");
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("SALDO_DEVEDOR_ICMS").DisplayText(), "66,00");
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("SALDOCR_TRANS_SEGUINTE_ICMS").DisplayText(), "0,00");
        d.GravaAtualizaApuracaoIcmsST();
        d.Cancela();
    });
    EXPECT_EQ(n("SELECT imposto_recolher || ' ' || deducao || ' ' || saldo_credor_transportar FROM "
                "norda_fis.apuracao_icms_st"),
              "0.00 100.00 0.00");
}

// The interstate ICMS of a sale to a consumer of another state split between the two states (2016 to
// 2018): each state's share is its own DIFAL row, the company's state's too. A consumer's return
// carries the shares as the sale did, so it gives each state back its own: Paraná the destination's
// share and its poverty fund, the company's state the sender's.
TEST_F(ApuracaoRunTest, EachStatesShareOfAConsumersSaleAndReturn) {
    apuracao(1, 4, "2017-03-01");
    fx.notaSaida({.empresa = 4, .uf = "SP", .emissao = "2017-03-04"})
        .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6107", .valorFcp = "1.00", .difalDestino = "15.00",
               .aliquotaInternaDestino = "18"});
    fx.notaEntrada({.empresa = 4, .uf = "PR", .emissao = "2017-03-05", .emitente = 0, .finalidade = 4})
        .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "2201", .valorFcp = "2.00", .difalDestino = "20.00",
               .aliquotaInternaDestino = "18"});
    exec("UPDATE norda_nfe.item_nota SET valor_fcp_uf_destino = valor_combate_pobreza_total, valor_icms_inter_uf_rem = 5");
    exec("SELECT pkg_apuracao_difal.apurar_difal(1)");
    EXPECT_EQ(n("SELECT string_agg(uf || origem || ' ' || valor_saida_difal || ' ' || valor_saida_fcp || ' ' ||"
                " valor_devolucao_difal || ' ' || imposto_recolher, ', ' ORDER BY uf, origem)"
                " FROM norda_fis.apuracao_difal WHERE id_apuracao_icms = 1"),
              "MSD 5.00 0.00 5.00 0.00, PRD 0.00 0.00 20.00 0.00, PRF 0.00 0.00 2.00 0.00, "
              "SPD 15.00 0.00 0.00 15.00, SPF 0.00 1.00 0.00 1.00");
    // Paraná's returns are a credit to carry, as the panels give it, and nothing to pay.
    EXPECT_EQ(n("SELECT string_agg(uf || ' ' || imposto_recolher_difal || ' ' || saldocr_trans_seguinte_difal, ', '"
                " ORDER BY uf) FROM pkg_apuracao_difal.resumo_difal(1, 'F')"),
              "PR 0.00 2.00, SP 1.00 0");
}

// FUNDERSUL exists from March 2019: an earlier start runs no step and stamps nothing.
TEST_F(ApuracaoRunTest, FundersulFromTheFirstOfMarch2019) {
    exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_fundersul, id_historico_fundersul) "
         "VALUES (4, 0.5, 16)");
    exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (4, 5101)");
    apuracao(1, 4, "2019-03-01");
    fx.notaSaida({.empresa = 4, .emissao = "2019-03-05"}).item({.quantidade = "10", .valorUnitario = "100.00"});
    const std::tuple<const char*, int, int, bool> casos[] = {{"28/02/2019", 2, 28, false}, {"01/03/2019", 3, 1, true}};
    for (const auto& [dia, mes, diaMes, roda] : casos) {
        exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = NULL, data_apuracao = NULL");
        exec("DELETE FROM norda_fis.apuracao_icms_item");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.GerarApuracaoFundersul(4, 1, 0, text::makeDateTime(2019, mes, diaMes), text::makeDateTime(2019, 3, 31));
            d.Cancela();
        });
        EXPECT_EQ(n("SELECT coalesce(usuario_apuracao, '-') FROM norda_fis.apuracao_icms"), roda ? "CLARA" : "-")
            << dia;
        // 0.5% of the accounting value 1000, due on 10 April.
        EXPECT_EQ(n("SELECT coalesce(string_agg(valor || ' ' || to_char(data_vencimento, 'DD/MM/YYYY'), ','), '-') "
                    "FROM norda_fis.apuracao_icms_item WHERE origem = 'U'"),
                  roda ? "5.00 10/04/2019" : "-")
            << dia;
    }
}

// The six steps in the run's order, each with what it leaves behind.
struct Passo {
    const char* rotina;
    const char* deixa; // SQL: 1 when the step's rows exist
};
const Passo kPassos[] = {
    {"pkg_apuracao_icms.apurar_feef", "SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE origem = 'F'"},
    {"pkg_apuracao_icms.apurar_fundersul", "SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE origem = 'U'"},
    {"pkg_apuracao_icms.apurar_fundeinfra", "SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE origem = 'I'"},
    {"pkg_apuracao_icms_st.apurar_icms_st", "SELECT count(*) FROM norda_fis.apuracao_icms_st"},
    {"pkg_apuracao_difal.apurar_difal", "SELECT count(*) FROM norda_fis.apuracao_difal WHERE origem = 'D'"},
    {"pkg_apuracao_icms.gerar_apuracao_icms",
     "SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE origem = 'P' AND automatico = 1"},
};

class ApuracaoPassosTest : public ApuracaoRunTest {
protected:
    // A month in which every step has something to write.
    void mesCompleto() {
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_feef, id_historico_feef, "
             "aliquota_fundersul, id_historico_fundersul, codigo_receita_difal, id_tabela_obrigacao_difal) VALUES "
             "(4, 10, 15, 0.5, 16, '100102', 1)");
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (4, 5101)");
        exec("INSERT INTO norda_ven.parametros (codigo_empresa, gerar_contribuicao_fundeinfra, recolhimento_fundeinfra) "
             "VALUES (4, 1, 'A')");
        exec("INSERT INTO norda_ven.categoria_ajustes_efd VALUES (77, 'MS', 'FI', 17, 'MS40000001', 2)");
        apuracao(1, 4, "2024-03-01");
        exec("UPDATE norda_fis.apuracao_icms SET saida_credito_registro_e110 = 1 WHERE id_apuracao_icms = 1");
        // A sale within the state with a presumed credit of 7% (70) and the FUNDEINFRA category
        // (2% of its ICMS 170 = 3.40), a sale with ST to SP and one to a consumer in GO with DIFAL.
        const long venda =
            fx.notaSaida({.empresa = 4, .emissao = "2024-03-04"}).item({.quantidade = "10", .valorUnitario = "100.00"}).id();
        exec("UPDATE norda_ven.item_saida_produto SET id_historico_cred_presumido = 11, valor_credito_presumido = 70 "
             "WHERE id_nota_fiscal = " + std::to_string(venda));
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 77 WHERE id_nota_fiscal = " +
             std::to_string(venda));
        fx.notaSaida({.empresa = 4, .uf = "SP", .emissao = "2024-03-20"})
            .item({.quantidade = "10", .valorUnitario = "50.00", .cfop = "6401", .cst = "010", .baseSt = "700",
                   .aliquotaSt = "18"});
        fx.notaSaida({.empresa = 4, .uf = "GO", .emissao = "2024-03-21"})
            .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6107", .difalDestino = "5.00",
                   .aliquotaInternaDestino = "19"});
    }
    std::map<std::string, std::string> deixados() {
        std::map<std::string, std::string> m;
        for (const Passo& p : kPassos)
            m[p.rotina] = n(p.deixa) == "0" ? "-" : "x";
        return m;
    }
};

TEST_F(ApuracaoPassosTest, EveryStepWritesItsRowsAndTheStamp) {
    mesCompleto();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.DBDateEdit2()->SetDate(text::makeDateTime(2024, 4, 10));
        d.btnApurarClick(nullptr);
        EXPECT_TRUE(d.tbsFundersul->TabVisible());
        EXPECT_TRUE(d.tbsFundeInfra->TabVisible());
        EXPECT_TRUE(d.tbsDIFAL->TabVisible());
        // FUNDERSUL formats only its zero lines; FUNDEINFRA its amount too.
        EXPECT_EQ(d.Q_ResumoFundersul.FieldByName("VALOR").DisplayText(), "5");
        EXPECT_EQ(d.Q_ResumoFundeinfra.FieldByName("VALOR").DisplayText(), "3,40");
        EXPECT_EQ(d.QryResumo.FieldByName("DEBITOS_EXTRA_APURACAO").DisplayText(), "12,00"); // FEEF 7 + FUNDERSUL 5
        EXPECT_EQ(d.QryResumo.FieldByName("OUTROS_CREDITO_ICMS").DisplayText(), "70,00");
        EXPECT_EQ(d.Q_ResumoDIFAL.FieldByName("UF").AsString(), "GO");
        EXPECT_EQ(d.Q_ResumoDIFAL.FieldByName("IMPOSTO_RECOLHER_DIFAL").DisplayText(), "5,00");
        EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
        d.Cancela();
    });
    for (const auto& [rotina, deixou] : deixados())
        EXPECT_EQ(deixou, "x") << rotina;
    EXPECT_EQ(n("SELECT usuario_apuracao || ' ' || to_char(data_apuracao, 'DD/MM/YYYY HH24:MI') || ' ' || ano || '/' "
                "|| mes FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
              "CLARA 15/03/2026 10:30 2024/3");
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_ipi"), "1");
    // The entries' texts give the rates as a clerk writes them.
    EXPECT_EQ(n("SELECT string_agg(observacao, ' / ' ORDER BY origem) FROM norda_fis.apuracao_icms_item"
                " WHERE origem IN ('F', 'I', 'U')"),
              "FEEF 10% SOBRE O CREDITO PRESUMIDO DAS SAIDAS / FUNDEINFRA 2% SOBRE O ICMS DAS SAIDAS / "
              "FUNDERSUL 0,5% SOBRE O VALOR CONTABIL DAS SAIDAS");
}

TEST_F(ApuracaoPassosTest, AFailingStepTakesItsRowsAndStampAndStopsTheRun) {
    mesCompleto();
    for (size_t k = 0; k < std::size(kPassos); ++k) {
        exec("DELETE FROM norda_fis.apuracao_icms_item");
        exec("DELETE FROM norda_fis.apuracao_icms_st");
        exec("DELETE FROM norda_fis.apuracao_difal");
        exec("DELETE FROM norda_fis.apuracao_ipi");
        exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = NULL, data_apuracao = NULL");
        exec(std::string("SELECT set_config('norda.falhar', '") + kPassos[k].rotina + "', false)");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.DBDateEdit2()->SetDate(text::makeDateTime(2024, 4, 10));
            dialogs.expectError(std::string("falha simulada em ") + kPassos[k].rotina);
            clica(d.btnApurar);
            // The row is back in editing, with what was saved.
            EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
            d.Cancela();
        });
        exec("SELECT set_config('norda.falhar', '', false)");
        const auto m = deixados();
        for (size_t j = 0; j < std::size(kPassos); ++j)
            EXPECT_EQ(m.at(kPassos[j].rotina), j < k ? "x" : "-") << "failing " << kPassos[k].rotina << ", step "
                                                                  << kPassos[j].rotina;
        // The stamp of the last completed step stays; a first step that fails leaves none.
        EXPECT_EQ(n("SELECT coalesce(usuario_apuracao, '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"),
                  k == 0 ? "-" : "CLARA")
            << kPassos[k].rotina;
        // The IPI row comes after FUNDEINFRA.
        EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_ipi"), k <= 2 ? "0" : "1") << kPassos[k].rotina;
    }
}

TEST_F(ApuracaoPassosTest, RunningTwiceKeepsOneOfEachAndTheClerksEntries) {
    mesCompleto();
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, valor, "
         "origem) VALUES (900, 1, 10, 12.34, 'M')");
    const char* itens = "SELECT string_agg(nvl(origem, '?') || ':' || id_historico_icms || ':' || valor, ' ' ORDER BY "
                        "origem, id_historico_icms, valor) FROM norda_fis.apuracao_icms_item";
    const char* estados = "SELECT string_agg(id_apuracao_icms_st || ':' || uf || ':' || valor_saida || ':' || "
                          "nvl(codigo_receita_efd, '-') || ':' || nvl(to_char(data_vencimento_recolher, "
                          "'DD/MM/YYYY'), '-'), ' ') FROM norda_fis.apuracao_icms_st";
    std::string primeiro, estadosPrimeiro;
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.DBDateEdit2()->SetDate(text::makeDateTime(2024, 4, 10));
        d.btnApurarClick(nullptr);
        d.Cancela();
    });
    primeiro = n(itens);
    // The clerk types the ST payment data; the run after keeps it.
    exec("UPDATE norda_fis.apuracao_icms_st SET codigo_receita_efd = '100099', data_vencimento_recolher = DATE "
         "'2024-04-09'");
    exec("UPDATE norda_fis.apuracao_icms_item SET data_vencimento = DATE '2024-04-15' WHERE origem = 'U'");
    estadosPrimeiro = n(estados);
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.btnApurarClick(nullptr);
        d.Cancela();
    });
    EXPECT_EQ(n(itens), primeiro);
    EXPECT_NE(primeiro.find("M:10:12.34"), std::string::npos) << primeiro;
    EXPECT_EQ(n(estados), estadosPrimeiro);
    EXPECT_NE(estadosPrimeiro.find(":SP:66.00:100099:09/04/2024"), std::string::npos) << estadosPrimeiro;
    EXPECT_EQ(n("SELECT to_char(data_vencimento, 'DD/MM/YYYY') FROM norda_fis.apuracao_icms_item WHERE origem = 'U'"),
              "15/04/2024");
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_ipi"), "1");
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_difal"), "1");
}

// The payment data the clerk types into a state panel is written typed when the row is posted.
TEST_F(ApuracaoPassosTest, ThePaymentDataOfAStatePanel) {
    mesCompleto();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.DBDateEdit2()->SetDate(text::makeDateTime(2024, 4, 10));
        d.btnApurarClick(nullptr);
        d.PageControl1->SetActivePage(d.TabSheet4);
        d.PgcImpostos->SetActivePage(d.tbsICMSST);
        ui::ComboBox* obrigacao = d.rcbCodigoObrigacaoSt();
        ASSERT_TRUE(obrigacao);
        EXPECT_EQ(obrigacao->Items(), (std::vector<std::string>{"(000) - ICMS A RECOLHER"}));
        obrigacao->SetFocus();
        QTest::keyClick(obrigacao, Qt::Key_Down);
        ui::Edit* receita = d.Find<ui::Edit>("dbeCodigoReceitaSt");
        receita->SetFocus();
        QTest::keyClicks(receita, "100099");
        ui::DateEdit* vencimento = d.Find<ui::DateEdit>("ddeDataVencimentoST");
        vencimento->SetFocus();
        vencimento->selectAll();
        QTest::keyClicks(vencimento, "09042024");
        d.btnApurar->SetFocus();
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("CODIGO_RECEITA_EFD").AsString(), "100099");
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("DATA_VENCIMENTO_RECOLHER").AsString(), "09/04/2024");
        EXPECT_EQ(d.Q_ResumoIcmsST.FieldByName("ID_TABELA_OBRIGACAO_ICMS").AsString(), "1");
        d.Q_ResumoIcmsST.Post();
        d.Cancela();
    });
    EXPECT_EQ(n("SELECT id_tabela_obrigacao_icms || ' ' || codigo_receita_efd || ' ' || "
                "to_char(data_vencimento_recolher, 'DD/MM/YYYY HH24:MI') FROM norda_fis.apuracao_icms_st"),
              "1 100099 09/04/2024 00:00");
}

// What the clerk types into the ICMS-ST and DIFAL panels, with keys and clicks, stays through each of
// the window's ways on: a run, the save, another tab, closing the window; and the month opened again
// shows it.
TEST_F(ApuracaoPassosTest, ThePaymentDataTypedIntoTheStatePanelsSurvives) {
    mesCompleto();
    struct Caso {
        const char* nome;
        std::function<void(TF_ApuracaoIcmsIPIDetalhe&)> acao;
    };
    auto aba = [](ui::PageControl* pc, ui::TabSheet* alvo) {
        auto* barra = pc->findChild<QTabBar*>();
        ASSERT_TRUE(barra);
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(pc->indexOf(alvo)).center());
        ASSERT_EQ(pc->ActivePage(), alvo);
    };
    const Caso casos[] = {
        {"&Apurar", [](TF_ApuracaoIcmsIPIDetalhe& d) { clica(d.btnApurar); }},
        {"Gravar", [](TF_ApuracaoIcmsIPIDetalhe& d) { clica(d.B_Grava); }},
        {"another tab", [&](TF_ApuracaoIcmsIPIDetalhe& d) { aba(d.PageControl1, d.TbsParametros); }},
        {"closing the window", [](TF_ApuracaoIcmsIPIDetalhe& d) { clica(d.B_Sair); }},
    };
    const char* guardado = "SELECT string_agg(uf || ':' || nvl(id_tabela_obrigacao_icms::text, '-') || ':' || "
                           "nvl(codigo_receita_efd, '-') || ':' || nvl(to_char(data_vencimento_recolher, "
                           "'DD/MM/YYYY'), '-'), ' ' ORDER BY uf) FROM norda_fis.%s";
    auto tabela = [&](const char* t) {
        char sql[512];
        std::snprintf(sql, sizeof sql, guardado, t);
        return n(sql);
    };
    // The panel's row: obligation, revenue code, due date.
    auto painel = [](db::Query& q) {
        return q.FieldByName("UF").AsString() + ":" + q.FieldByName("ID_TABELA_OBRIGACAO_ICMS").AsString() + ":" +
               q.FieldByName("CODIGO_RECEITA_EFD").AsString() + ":" + q.FieldByName("DATA_VENCIMENTO_RECOLHER").AsString();
    };
    // Types into the first panel of the tab: the obligation, the revenue code and the due date.
    auto digita = [&](TF_ApuracaoIcmsIPIDetalhe& d, ui::TabSheet* t, ui::ComboBox* obrigacao, const char* receita,
                      const char* vencimento, const char* codigo) {
        aba(d.PgcImpostos, t);
        ASSERT_TRUE(obrigacao);
        obrigacao->SetFocus();
        QTest::keyClick(obrigacao, Qt::Key_Down);
        auto* r = d.Find<ui::Edit>(receita);
        clica(r);
        QTest::keyClicks(r, codigo);
        auto* v = d.Find<ui::DateEdit>(vencimento);
        clica(v);
        v->selectAll();
        QTest::keyClicks(v, "09042024");
        QTest::keyClick(v, Qt::Key_Tab);
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE norda_fis.apuracao_icms_st SET id_tabela_obrigacao_icms = NULL, codigo_receita_efd = NULL, "
             "data_vencimento_recolher = NULL");
        exec("UPDATE norda_fis.apuracao_difal SET id_tabela_obrigacao_icms = NULL, codigo_receita_efd = NULL, "
             "data_vencimento_recolher = NULL");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.DBDateEdit2()->SetDate(text::makeDateTime(2024, 4, 10));
            d.btnApurarClick(nullptr);
            aba(d.PageControl1, d.TabSheet4);
            digita(d, d.tbsICMSST, d.rcbCodigoObrigacaoSt(), "dbeCodigoReceitaSt", "ddeDataVencimentoST", "100099");
            digita(d, d.tbsDIFAL, d.cmbCodigoObrigadoDIFAL(), "edtCodigoReceitaDIFAL", "edtDataVencimentoDIFAL",
                   "100102");
            c.acao(d);
            if (d.ModalResult() == ui::mrNone) {
                EXPECT_EQ(painel(d.Q_ResumoIcmsST), "SP:1:100099:09/04/2024");
                EXPECT_EQ(painel(d.Q_ResumoDIFAL), "GO:1:100102:09/04/2024");
            }
        });
        EXPECT_EQ(tabela("apuracao_icms_st"), "SP:1:100099:09/04/2024");
        EXPECT_EQ(tabela("apuracao_difal WHERE origem = 'D'"), "GO:1:100102:09/04/2024");
        // Opened again, the panels show it.
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            aba(d.PageControl1, d.TabSheet4);
            EXPECT_EQ(painel(d.Q_ResumoIcmsST), "SP:1:100099:09/04/2024");
            EXPECT_EQ(painel(d.Q_ResumoDIFAL), "GO:1:100102:09/04/2024");
            EXPECT_EQ(d.Find<ui::Edit>("dbeCodigoReceitaSt")->Text(), "100099");
        });
    }
}

TEST_F(ApuracaoRunTest, AMonthClosedMeanwhileIsNotAssessed) {
    apuracao(1, 4, "2024-03-01");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        // Another clerk closes the month while this window shows it open.
        exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-10', usuario_fechamento = 'ANA'");
        dialogs.expectMessageBox("Atenção! Para Apurar o ICMS é necessario reabrir a Apuração! Por favor, verifique! ",
                                 ".:: Informação ::.");
        EXPECT_THROW(d.btnApurarClick(nullptr), ui::SilentAbort);
        d.Cancela();
    });
    EXPECT_EQ(n("SELECT coalesce(usuario_apuracao, '-') FROM norda_fis.apuracao_icms"), "-");
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_ipi"), "0");
}

// Without the book parameters' DIFAL codes, a month with DIFAL to adjust warns once and is assessed.
TEST_F(ApuracaoRunTest, TheThreeDifalWarnings) {
    exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1 WHERE codigo_empresa = 4");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
         "codigo_ajuste_dif_aliquota) VALUES (1, 'USO E CONSUMO', 'MS70000001')");
    apuracao(1, 4, "2024-03-01");
    const long compra = fx.notaEntrada({.empresa = 4, .uf = "SP", .emissao = "2024-03-04"})
                            .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "2556",
                                   .valorDiferencial = "5.00"})
                            .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 1 WHERE id_nota_fiscal = " +
         std::to_string(compra));
    const std::tuple<const char*, const char*> casos[] = {
        {"NULL, NULL", "Código de Obrigação e Código Receita para o Difal não informados nos Parametros Livros "
                       "Fiscais! Por favor verifique!."},
        {"'100102', NULL", "Código de Obrigação para o Difal não informados nos Parametros Livros Fiscais! Por favor "
                           "verifique!."},
        {"NULL, 2", "Código Receita para o Difal não informados nos Parametros Livros Fiscais! Por favor verifique!."},
        {"'100102', 2", nullptr},
    };
    for (const auto& [parametros, aviso] : casos) {
        exec("DELETE FROM norda_fis.parametro_livros");
        exec(std::string("INSERT INTO norda_fis.parametro_livros (codigo_empresa, codigo_receita_difal, "
                         "id_tabela_obrigacao_difal) VALUES (4, ") +
             parametros + ")");
        exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = NULL");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            if (aviso) dialogs.expectMessageBox(aviso, ".:: Advertência ::.");
            d.btnApurarClick(nullptr);
            d.Cancela();
        });
        EXPECT_EQ(n("SELECT usuario_apuracao FROM norda_fis.apuracao_icms"), "CLARA") << parametros;
    }
}

TEST_F(ApuracaoRunTest, TheIndicatorAndTheListAgree) {
    apuracao(1, 4, "2024-03-01");
    apuracao(2, 4, "2024-04-01");
    // March: a typed note of the branch, a rejected one, a contingency one not authorised; every
    // line lacks its PIS situation code (rows of the PIS/COFINS assessment, never shown here).
    fx.notaSaida({.empresa = 5, .numero = "501", .emissao = "2024-03-04", .situacao = Situacao::Digitada}).item();
    const long rejeitada = fx.notaSaida({.empresa = 4, .numero = "502", .emissao = "2024-03-05"}).item().id();
    const long contingencia = fx.notaSaida({.empresa = 4, .numero = "503", .emissao = "2024-03-06"}).item().id();
    exec("UPDATE norda_nfe.nota_fiscal SET codigo_status_sefaz = 539 WHERE id_nota_fiscal = " + std::to_string(rejeitada));
    exec("UPDATE norda_nfe.nota_fiscal SET codigo_status_sefaz = NULL, tipo_emissao = 5 WHERE id_nota_fiscal = " +
         std::to_string(contingencia));
    fx.notaSaida({.empresa = 4, .numero = "504", .emissao = "2024-03-07"}).item();
    EXPECT_GT(std::stoi(n("SELECT count(*) FROM pkg_inconsistencia_fiscal.ppl_inconsistencia_fiscal(4, DATE "
                          "'2024-03-01', DATE '2024-03-31') WHERE apuracao = 'PIS/COFINS'")),
              0);
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_FALSE(d.pnlPeriodoInconsistencia->Visible());
        d.VerificaInconsistencias();
        EXPECT_TRUE(d.pnlPeriodoInconsistencia->Visible());
        EXPECT_TRUE(d.btnVisualizarDocInconsistencias->Visible());
        EXPECT_TRUE(d.ExisteDocumentoInconsistente("S"));
        EXPECT_TRUE(d.ExisteDocumentoContingencia());
        quandoAberta<TF_Documentos_Inconsistentes>([&](TF_Documentos_Inconsistentes* f) {
            EXPECT_EQ(f->Caption(), "Documentos Inconsistentes");
            EXPECT_FALSE(f->B_Visualiza->Visible());
            EXPECT_FALSE(f->B_Imprime->Visible());
            std::vector<std::string> linhas;
            for (int i = 0; i < f->DBTVDocInconsistentes->RowCount(); ++i) {
                std::string l;
                for (const char* c : {"DOCUMENTO", "CODIGO_EMPRESA", "FORMA_EMISSAO", "DESCRICAO_INCONSISTENCIA"})
                    l += f->DBTVDocInconsistentes->CellText(i, *f->DBTVDocInconsistentes->ColumnByFieldName(c)) + "|";
                linhas.push_back(l);
            }
            std::sort(linhas.begin(), linhas.end());
            EXPECT_EQ(linhas, (std::vector<std::string>{
                                  "501|5|Normal|Documento digitado e não transmitido|",
                                  "502|4|Normal|Documento rejeitado (status 539)|",
                                  "503|4|FS-DA|Documento emitido em contingência e ainda não autorizado|"}));
            f->Close();
        });
        d.btnVisualizarDocInconsistencias->Click();
        d.Cancela();
    });
    // April has none: the indicator stays hidden and the list is empty.
    altera(2, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.VerificaInconsistencias();
        EXPECT_FALSE(d.pnlPeriodoInconsistencia->Visible());
        EXPECT_FALSE(d.ExisteDocumentoInconsistente("N"));
        d.Cancela();
    });
}

// The host's routines on their own: what they refuse, and the FUNDEINFRA due date.
TEST_F(ApuracaoRunTest, TheRoutinesRefuseAndDate) {
    apuracao(1, 4, "2024-03-01", true);
    apuracao(2, 4, "2024-04-01");
    exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_feef) VALUES (4, 10)");
    const std::pair<const char*, const char*> recusas[] = {
        {"SELECT pkg_apuracao_icms.apurar_feef(4, now()::timestamp, now()::timestamp, 1, 0, 1)",
         "Apuração fechada. Reabra a apuração para apurar novamente."},
        {"SELECT pkg_apuracao_icms_st.apurar_icms_st(1)", "Apuração fechada. Reabra a apuração para apurar novamente."},
        {"SELECT pkg_apuracao_icms.apurar_feef(4, now()::timestamp, now()::timestamp, 2, 0, 1)",
         "Alíquota do FEEF informada nos Parâmetros dos Livros Fiscais sem histórico. Informe o histórico do FEEF."},
        {"SELECT count(*) FROM pkg_inconsistencia_fiscal.ppl_inconsistencia_fiscal(4, DATE '2024-03-31', DATE "
         "'2024-03-01')",
         "A data inicial 31/03/2024 é posterior à data final 01/03/2024."},
    };
    for (const auto& [sql, texto] : recusas) {
        try {
            exec(sql);
            ADD_FAILURE() << "not refused: " << sql;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(texto), std::string::npos) << e.what();
        }
    }
    // The 10th of the next month; a Saturday or a Sunday moves to the Monday.
    const std::pair<const char*, const char*> vencimentos[] = {
        {"2024-07-31", "12/08/2024"}, {"2024-08-31", "10/09/2024"}, {"2024-02-29", "11/03/2024"}};
    for (const auto& [fim, dia] : vencimentos)
        EXPECT_EQ(n(std::string("SELECT to_char(pkg_apuracao_icms.calcula_vencimento_fundeinfra(4, DATE '") + fim +
                    "'), 'DD/MM/YYYY')"),
                  dia)
            << fim;
}

} // namespace
