// Partial assessments of a month: the workbench's tab (periods refused in their order, the link saved
// with the row, the delete of everything a partial owns) and the partial form (previous balances,
// its run on the partial's days with its stamp, the amounts due and their payment checks).
#include "assessment/U_ApuracaoICMSCadHistorico.h"
#include "assessment/U_ApuracaoICMSInserirCadHistorico.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheApuracaoParcial.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/support/Fixture.h"

#include <functional>
#include <string>
#include <tuple>

namespace {

using Parcial = TF_ApuracaoIcmsIPIDetalheApuracaoParcial;

class ParcialTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        limpa();
        exec("DELETE FROM norda_fis.controle_fechamento");
        exec("DELETE FROM norda_fis.tabela_obrigacao_icms");
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS a recolher')");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao) "
             "VALUES (14, 'DEDUCAO', 'E', 0, 0), (17, 'FUNDEINFRA', 'D', 0, 1)");
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, tipo, estorno) VALUES "
             "(1, 'OUTROS DEBITOS IPI', 'D', 0), (2, 'DEDUCAO IPI', 'E', 0)");
        exec("SELECT set_config('norda.falhar', '', false)");
        // New rows take their keys beyond the fixtures' own.
        exec("SELECT setval('norda_fis.sq_apuracao_icms', 100)");
    }
    void TearDown() override {
        exec("DROP TRIGGER IF EXISTS recusa_vinculo ON norda_fis.relacionamento_apuracao_icms");
        limpa();
        ApuracaoTest::TearDown();
    }
    void limpa() {
        for (const char* t :
             {"norda_fin.custo_titulo_pagar", "norda_fin.titulo_pagar", "norda_fis.historico_icms_doc_itens",
              "norda_fis.historico_icms_doc", "norda_fis.historico_icms_inf_adicionais", "norda_fis.ressarcimento",
              "norda_nfe.nota_fiscal_devolucao", "norda_nfe.nota_fiscal", "norda_ven.parametros",
              "norda_ven.categoria_ajustes_efd", "norda_fis.apuracao_ipi_item", "norda_fis.apuracao_ipi",
              "norda_fis.apuracao_icms_st_item", "norda_fis.apuracao_difal_item", "norda_fis.historico_ipi"})
            exec(std::string("DELETE FROM ") + t);
    }

    std::string n(const std::string& sql) { return value(sql); }

    // A partial of the month `principal` from `inicio` to `fim`, linked to it.
    void parcial(int id, int principal, const std::string& inicio, const std::string& fim) {
        exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final, "
             "ano, mes) SELECT " +
             std::to_string(id) + ", codigo_empresa, 'P', DATE '" + inicio + "', DATE '" + fim +
             "', ano, mes FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " + std::to_string(principal));
        exec(
            "INSERT INTO norda_fis.relacionamento_apuracao_icms (id_apuracao_icms_principal, id_apuracao_icms_parcial) "
            "VALUES (" +
            std::to_string(principal) + ", " + std::to_string(id) + ")");
    }
    // March 2024 of company 4 (id 1), open.
    void marco() {
        apuracao(1, 4, "2024-03-01");
        exec("UPDATE norda_fis.apuracao_icms SET ano = 2024, mes = 3 WHERE id_apuracao_icms = 1");
    }

    // Opens March in the workbench, its partial tab, and the partial form on a new row (parcial 0)
    // or on the partial row `parcial`; the steps run there.
    void naParcial(int parcialId, std::function<void(TF_ApuracaoIcmsIPIDetalhe&, Parcial&)> passos) {
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.PageControl1->SetActivePage(d.TabApuracaoParcial);
            d.PageControl1Change(nullptr);
            bool rodou = false;
            quandoAberta<Parcial>([&](Parcial* p) {
                try {
                    passos(d, *p);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "in the partial form: " << e.what();
                }
                if (p->ModalResult() == ui::mrNone) {
                    p->Cancela();
                    p->Close();
                }
                rodou = true;
            });
            if (parcialId == 0) {
                d.B_IncluiApuracaoParcialClick(nullptr);
            } else {
                ASSERT_TRUE(d.Q_ApuracaoParcial.Locate("ID_APURACAO_ICMS", db::Variant(parcialId)));
                d.B_ModificaApuracaoParcialClick(nullptr);
            }
            EXPECT_TRUE(rodou);
        });
    }

    testsupport::Fixture fx;
};

TEST_F(ParcialTest, ANewPartialTakesTheMonthsDefaultsAndIsSavedWithItsLink) {
    marco();
    parcial(2, 1, "2024-03-01", "2024-03-15");
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1, nome_contador = 'CONTADORA' WHERE id_apuracao_icms = 1");
    naParcial(0, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
        db::Query& q = *p.MainTable;
        EXPECT_EQ(q.FieldByName("TIPO").AsString(), "P");
        EXPECT_EQ(q.FieldByName("DATA_INICIAL").AsString(), "01/03/2024");
        EXPECT_EQ(q.FieldByName("DATA_FINAL").AsString(), "31/03/2024");
        EXPECT_EQ(q.FieldByName("ID_APURACAO_ICMS_PRINCIPAL").AsInteger(), 1);
        EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsInteger(), 4);
        EXPECT_EQ(q.FieldByName("GERA_BLOCO_K").AsInteger(), 1);
        EXPECT_EQ(q.FieldByName("NOME_CONTADOR").AsString(), "CONTADORA");
        EXPECT_EQ(q.FieldByName("SALDO_DEVEDOR").AsInteger(), 0);
        // The other half of the month.
        q.FieldByName("DATA_INICIAL").AsDateTime(text::makeDateTime(2024, 3, 16));
        p.B_Grava->Click();
    });
    EXPECT_EQ(n("SELECT to_char(a.data_inicial, 'DD') || '-' || to_char(a.data_final, 'DD') || ' ' || a.ano || '/' || "
                "a.mes || ' ' || r.id_apuracao_icms_principal FROM norda_fis.apuracao_icms a JOIN "
                "norda_fis.relacionamento_apuracao_icms r ON r.id_apuracao_icms_parcial = a.id_apuracao_icms "
                "WHERE a.id_apuracao_icms NOT IN (1, 2)"),
              "16-31 2024/3 1");
    // The link has its key from its sequence.
    EXPECT_EQ(n("SELECT count(DISTINCT id_relacionamento_apuracao) FROM norda_fis.relacionamento_apuracao_icms"), "2");
    // The tab lists both halves, with " <Todos>" for a partial without state.
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabApuracaoParcial);
        d.PageControl1Change(nullptr);
        ASSERT_EQ(d.Q_ApuracaoParcial.RecordCount(), 2);
        EXPECT_EQ(d.Q_ApuracaoParcial.FieldByName("DATA_INICIAL").AsString(), "01/03/2024");
        EXPECT_EQ(d.Q_ApuracaoParcial.FieldByName("Estado").AsString(), " <Todos>");
        EXPECT_EQ(d.Q_ApuracaoParcial.FieldByName("DESC_TIPO").AsString(), "Operações Próprias");
    });
}

TEST_F(ParcialTest, PeriodsAreRefusedInTheirOrder) {
    marco();
    parcial(2, 1, "2024-03-01", "2024-03-15");
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"2024-02-29", "2024-03-10",
         "Não é permitido informar um período que não esteja dentro do período da Apuração Principal! Por favor, "
         "verifique!"},
        {"2024-03-20", "2024-04-01",
         "Não é permitido informar um período que não esteja dentro do período da Apuração Principal! Por favor, "
         "verifique!"},
        {"2024-03-01", "2024-03-31",
         "Não é permitido informar um período parcial que seja igual ao da Apuração Principal! Por favor, verifique!"},
        {"2024-03-20", "2024-03-18", "Período Inválido! Data Inicial maior que a Data Final! Por favor, verifique!"},
        // Sharing the 15th with the first half.
        {"2024-03-15", "2024-03-31", "Já existe Apuração Parcial para o Período Informado! Por favor, verifique!"},
        // One day shorter than the month, and free: accepted.
        {"2024-03-16", "2024-03-30", nullptr},
    };
    for (const auto& [inicio, fim, texto] : casos) {
        naParcial(0, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
            auto data = [](const char* t) { return *text::strToDateTime(t); };
            p.MainTable->FieldByName("DATA_INICIAL").AsDateTime(data(inicio));
            p.MainTable->FieldByName("DATA_FINAL").AsDateTime(data(fim));
            if (texto) {
                dialogs.expectError(texto);
                EXPECT_THROW(p.Grava(), ui::SilentAbort) << inicio;
                EXPECT_EQ(p.MainTable->State(), db::DataSetState::Insert) << inicio;
            } else {
                p.Grava();
            }
        });
        EXPECT_EQ(n("SELECT count(*) FROM norda_fis.relacionamento_apuracao_icms"), texto ? "1" : "2") << inicio;
    }
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms"), "3");
}

TEST_F(ParcialTest, APartialAndItsLinkLandTogetherOrNotAtAll) {
    marco();
    exec("CREATE OR REPLACE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "RAISE EXCEPTION 'vinculo recusado'; END $$");
    exec("CREATE TRIGGER recusa_vinculo BEFORE INSERT ON norda_fis.relacionamento_apuracao_icms FOR EACH ROW "
         "EXECUTE FUNCTION pg_temp.recusa()");
    naParcial(0, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
        p.MainTable->FieldByName("DATA_FINAL").AsDateTime(text::makeDateTime(2024, 3, 15));
        EXPECT_THROW(p.Grava(), std::exception);
    });
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms"), "1");
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.relacionamento_apuracao_icms"), "0");
}

TEST_F(ParcialTest, DeletingAPartialTakesEverythingItOwns) {
    marco();
    parcial(2, 1, "2024-03-01", "2024-03-15");
    parcial(5, 1, "2024-03-16", "2024-03-30");
    // The month's own entry and the first half's: typed (201) and FUNDEINFRA (202), both copied into
    // the month (301, 302), with a reimbursement line on the original and on the copy, a process and a
    // document with its item.
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem, automatico, id_apuracao_icms_item_parcial) VALUES (101, 1, 10, 50, 'M', 0, NULL), "
         "(201, 2, 11, 30, 'M', 0, NULL), (202, 2, 17, 4, 'I', 1, NULL), (301, 1, 11, 30, 'M', 0, 201), "
         "(302, 1, 17, 4, 'I', 1, 202), (501, 5, 11, 8, 'M', 0, NULL), (502, 1, 11, 8, 'M', 0, 501)");
    exec("INSERT INTO norda_fis.ressarcimento (id_apuracao_icms_item, tipo_tabela, valor) VALUES (201, 'Q25', 30), "
         "(301, 'Q25', 30), (101, 'Q25', 50)");
    exec("INSERT INTO norda_fis.historico_icms_inf_adicionais (id_hist_icms_adicionais, id_apuracao_icms_item, "
         "numero_processo) VALUES (1, 202, 'P-1')");
    exec("INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item, numero_documento) "
         "VALUES (1, 201, 4512)");
    exec("INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, valor_ajuste) VALUES "
         "(1, 1, 30)");
    // Its IPI row and entry, its ICMS-ST and DIFAL rows with their entries, its payable title.
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (1, 4), (2, 4)");
    exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor) "
         "VALUES (1, 2, 1, 3), (2, 1, 1, 9)");
    exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf) VALUES (21, 2, 'SP'), "
         "(11, 1, 'SP')");
    exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st, "
         "id_historico_icms, valor, id_apuracao_icms) VALUES (1, 21, 10, 2, 2), (2, 11, 10, 6, 1)");
    exec("INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem) VALUES "
         "(31, 2, 'PR', 'D'), (32, 1, 'PR', 'D')");
    exec("INSERT INTO norda_fis.apuracao_difal_item (id_apuracao_difal_item, id_apuracao_difal, id_historico_icms, "
         "valor) VALUES (1, 31, 10, 1)");
    exec("INSERT INTO norda_fin.titulo_pagar (id_titulo_pagar, numero_titulo, data_vencimento, valor, "
         "id_apuracao_icms) VALUES (7, 1001, DATE '2024-04-10', 26, 2)");
    exec("INSERT INTO norda_fin.custo_titulo_pagar (id_custo_titulo_pagar, id_titulo_pagar, valor) VALUES (1, 7, 26)");

    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabApuracaoParcial);
        d.PageControl1Change(nullptr);
        // The first half, with a title; then the second, without one.
        for (int id : {2, 5}) {
            ASSERT_TRUE(d.Q_ApuracaoParcial.Locate("ID_APURACAO_ICMS", db::Variant(id)));
            dialogs.expect(ui::MsgDlgType::Confirmation).answer(ui::mrYes);
            d.B_ExcluiApuracaoParcialClick(nullptr);
        }
        EXPECT_TRUE(d.Q_ApuracaoParcial.IsEmpty());
    });
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms::text, ',') FROM norda_fis.apuracao_icms"), "1");
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms_item::text, ',' ORDER BY 1) FROM norda_fis.apuracao_icms_item"),
              "101");
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms_item::text, ',') FROM norda_fis.ressarcimento"), "101");
    for (const char* vazia :
         {"norda_fis.historico_icms_inf_adicionais", "norda_fis.historico_icms_doc",
          "norda_fis.historico_icms_doc_itens", "norda_fin.titulo_pagar", "norda_fin.custo_titulo_pagar",
          "norda_fis.relacionamento_apuracao_icms", "norda_fis.apuracao_difal_item"})
        EXPECT_EQ(n(std::string("SELECT count(*) FROM ") + vazia), "0") << vazia;
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_ipi::text, ',') FROM norda_fis.apuracao_ipi"), "1");
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_ipi_item::text, ',') FROM norda_fis.apuracao_ipi_item"), "2");
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms_st::text, ',') FROM norda_fis.apuracao_icms_st"), "11");
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms_st_item::text, ',') FROM norda_fis.apuracao_icms_st_item"), "2");
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_difal::text, ',') FROM norda_fis.apuracao_difal"), "32");
}

// The first half's previous balance is February's principal's carry (not that of February's own
// partial), or 0 without a February; the second half's is the first half's carry.
TEST_F(ParcialTest, PreviousBalancesFollowTheDaysBefore) {
    marco();
    parcial(2, 1, "2024-03-01", "2024-03-15");
    parcial(5, 1, "2024-03-16", "2024-03-31");
    exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_transportar = 40 WHERE id_apuracao_icms = 2");
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, saldo_credor_transportar) "
         "VALUES (2, 4, DATE '2024-03-01', 6)");
    // A sale of the first half: 1000 at 17%.
    fx.notaSaida({.empresa = 4, .emissao = "2024-03-04"}).item({.quantidade = "10", .valorUnitario = "100.00"});

    // The previous balances shown, then the figures the row keeps once saved.
    auto saldo = [&](int id) {
        std::string mostrado;
        naParcial(id, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
            EXPECT_FALSE(p.QryResumo.IsEmpty());
            EXPECT_TRUE(p.pnlResultado->Enabled());
            mostrado = p.QryResumo.FieldByName("SALDO_CREDOR_ICMS").DisplayText() + " " +
                       p.QryResumo.FieldByName("SALDO_CREDOR_IPI").DisplayText();
            p.Grava();
        });
        return mostrado + " | " +
               n("SELECT saldo_credor_periodo_anterior || ' ' || valor_saida || ' ' || saldo_devedor || ' ' || "
                 "saldo_credor_transportar FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                 std::to_string(id));
    };
    EXPECT_EQ(saldo(5), "40,00 6,00 | 40.00 0.00 0.00 40.00");
    // No February yet: 0, and the first half still shows and keeps its real figures.
    EXPECT_EQ(saldo(2), "0,00 0,00 | 0.00 170.00 170.00 0.00");
    apuracao(3, 4, "2024-02-01", true);
    parcial(8, 3, "2024-02-16", "2024-02-29");
    exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_transportar = CASE id_apuracao_icms WHEN 3 THEN 12 ELSE 99 "
         "END WHERE id_apuracao_icms IN (3, 8)");
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, saldo_credor_transportar) "
         "VALUES (3, 4, DATE '2024-02-01', 3), (8, 4, DATE '2024-02-16', 77)");
    EXPECT_EQ(saldo(2), "12,00 3,00 | 12.00 170.00 158.00 0.00");
}

class ParcialRunTest : public ParcialTest {
protected:
    void SetUp() override {
        ParcialTest::SetUp();
        marco();
        parcial(2, 1, "2024-03-01", "2024-03-15");
        // First half: 1000 at 17% (170, IPI 10% 100) and ST to SP (700 x 18% - 60 = 66); second half: 200 at 17%.
        fx.notaSaida({.empresa = 4, .emissao = "2024-03-04"})
            .item({.quantidade = "10", .valorUnitario = "100.00", .aliquotaIpi = "10"});
        fx.notaSaida({.empresa = 4, .uf = "SP", .emissao = "2024-03-05"})
            .item({.quantidade = "10",
                   .valorUnitario = "50.00",
                   .cfop = "6401",
                   .cst = "010",
                   .baseSt = "700",
                   .aliquotaSt = "18"});
        fx.notaSaida({.empresa = 4, .emissao = "2024-03-20"}).item({.quantidade = "2", .valorUnitario = "100.00"});
    }
    // Runs "&Apurar" on the first half; what it raises is returned.
    std::string apura(std::function<void(Parcial&)> antes = {}) {
        std::string erro;
        naParcial(2, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
            if (antes) antes(p);
            try {
                p.btnApurarClick(nullptr);
            } catch (const std::exception& e) {
                erro = e.what();
            }
        });
        return erro;
    }
    void pagamentoIcms() {
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '1015', "
             "data_vencimento_recolher = DATE '2024-04-10' WHERE id_apuracao_icms = 2");
    }
};

// The partial's run works on its own days and stamps the partial; the month, never assessed, is
// assessed afterwards by its own run (for the days no partial covers), which stamps the month.
TEST_F(ParcialRunTest, ARunStampsThePartialAndThenAssessesANeverAssessedMonth) {
    pagamentoIcms();
    exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '1015', "
         "data_vencimento_recolher = DATE '2024-04-10' WHERE id_apuracao_icms = 1");
    exec("SELECT set_config('norda.agora', '2026-03-15 10:30:00', false)");
    std::string erro;
    naParcial(2, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
        // Before the run: the month has no stamp, the partial neither.
        EXPECT_TRUE(p.MainTable->FieldByName("DATA_APURACAO").IsNull());
        try {
            p.btnApurarClick(nullptr);
        } catch (const std::exception& e) {
            erro = e.what();
        }
        // The header shows the month's last run.
        EXPECT_EQ(p.DBTextUsuarioApuracao->Caption(), "CLARA");
    });
    // The SP state row of the partial has ST to pay and no payment data.
    EXPECT_EQ(erro, "Operação não permitida! Por favor informe o Código Obrigação para o ICMS ST (SP).");
    EXPECT_EQ(n("SELECT usuario_apuracao || ' ' || to_char(data_apuracao, 'DD/MM/YYYY HH24:MI') FROM "
                "norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"),
              "CLARA 15/03/2026 10:30");
    // Step 5 ran the month's own run.
    EXPECT_EQ(n("SELECT usuario_apuracao FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"), "CLARA");
    // The partial's ST row covers its own days; the month's every day of the month, the partial's too
    // (its guide is one of the month's obligations, not a second debt).
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms || ' ' || uf || ' ' || valor_saida, ',' ORDER BY "
                "id_apuracao_icms) FROM norda_fis.apuracao_icms_st"),
              "1 SP 66.00,2 SP 66.00");
}

TEST_F(ParcialRunTest, APartialRunOnAnAssessedMonthLeavesTheMonthsStampAlone) {
    exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = 'ANA', data_apuracao = DATE '2024-04-02' "
         "WHERE id_apuracao_icms = 1");
    pagamentoIcms();
    apura();
    EXPECT_EQ(n("SELECT usuario_apuracao || ' ' || to_char(data_apuracao, 'DD/MM/YYYY') FROM norda_fis.apuracao_icms "
                "WHERE id_apuracao_icms = 1"),
              "ANA 02/04/2024");
    EXPECT_EQ(n("SELECT usuario_apuracao FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"), "CLARA");
}

// Own ICMS and IPI due are floored at 0 and deductions beyond the balance are no credit to carry; a
// state row with nothing to pay is not checked; the partial row and its IPI row keep the figures of the summary.
TEST_F(ParcialRunTest, AmountsDueAndTheirPaymentChecks) {
    // Deductions beyond the balances: ICMS 170 + 60 (SP's own ICMS) against 500, IPI 100 against 300.
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem) VALUES (201, 2, 14, 500, 'M')");
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (2, 4)");
    exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor) "
         "VALUES (1, 2, 2, 300)");
    // ST: a deduction of 100 on SP leaves nothing to pay, so SP is not checked.
    exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = 'ANA', data_apuracao = DATE '2024-04-02' "
         "WHERE id_apuracao_icms = 1");
    const std::string erro = apura([&](Parcial&) {
        exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf) VALUES (61, 2, 'SP')");
        exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st, "
             "id_historico_icms, valor, id_apuracao_icms) VALUES (1, 61, 14, 100, 2)");
    });
    EXPECT_EQ(erro, "");
    EXPECT_EQ(n("SELECT imposto_recolher || ' ' || saldo_devedor || ' ' || saldo_credor_transportar || ' ' || "
                "valor_saida FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"),
              "0.00 230.00 0.00 230.00");
    EXPECT_EQ(n("SELECT imposto_recolher || ' ' || saldo_devedor FROM norda_fis.apuracao_ipi WHERE "
                "id_apuracao_ipi = 2"),
              "0.00 100.00");
    EXPECT_EQ(n("SELECT imposto_recolher || ' ' || deducao FROM norda_fis.apuracao_icms_st WHERE "
                "id_apuracao_icms = 2"),
              "0.00 100.00");

    // With the deduction gone, SP owes 66 and a blank revenue code is named with its state.
    exec("DELETE FROM norda_fis.apuracao_icms_st_item");
    exec("UPDATE norda_fis.apuracao_icms_st SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '  ', "
         "data_vencimento_recolher = DATE '2024-04-10'");
    EXPECT_EQ(apura(), "Operação não permitida! Por favor informe o Código Receita para o ICMS ST (SP).");
}

// The first half's poverty fund to Paraná ends in a credit (a consumer's return larger than the
// half's sale): "&Apurar" on the partial stores its rows' totals, the fund's too though the form
// shows no fund, and the second half starts from that credit. The run itself stores no negative
// amount to pay.
TEST_F(ParcialRunTest, ThePovertyFundsCreditOfThePartialIsWhereTheNextStarts) {
    parcial(5, 1, "2024-03-16", "2024-03-31");
    exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = 'ANA', data_apuracao = DATE '2024-04-02' "
         "WHERE id_apuracao_icms = 1");
    pagamentoIcms();
    fx.notaSaida({.empresa = 4, .uf = "PR", .emissao = "2024-03-06"})
        .item({.quantidade = "1", .valorUnitario = "100.00", .cfop = "6107", .valorFcp = "1.00"});
    fx.notaEntrada({.empresa = 4, .uf = "PR", .emissao = "2024-03-07", .emitente = 0, .finalidade = 4})
        .item({.quantidade = "1", .valorUnitario = "300.00", .cfop = "2201", .valorFcp = "3.00"});
    fx.notaSaida({.empresa = 4, .uf = "PR", .emissao = "2024-03-20"})
        .item({.quantidade = "1", .valorUnitario = "500.00", .cfop = "6107", .valorFcp = "5.00"});
    exec("UPDATE norda_nfe.item_nota SET valor_fcp_uf_destino = valor_combate_pobreza_total");
    const std::string erro = apura([&](Parcial&) {
        // SP's ST of the half, with its payment data.
        exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, "
             "id_tabela_obrigacao_icms, codigo_receita_efd, data_vencimento_recolher) VALUES "
             "(61, 2, 'SP', 1, '100099', DATE '2024-04-10')");
    });
    EXPECT_EQ(erro, "");
    EXPECT_EQ(n("SELECT imposto_recolher || ' ' || saldo_credor_transportar FROM norda_fis.apuracao_difal"
                " WHERE id_apuracao_icms = 2 AND uf = 'PR' AND origem = 'F'"),
              "0.00 2.00");
    exec("SELECT pkg_apuracao_difal.apurar_difal(5)");
    EXPECT_EQ(n("SELECT saldo_credor_periodo_anterior || ' ' || imposto_recolher FROM norda_fis.apuracao_difal"
                " WHERE id_apuracao_icms = 5 AND uf = 'PR' AND origem = 'F'"),
              "2.00 3.00")
        << "the second half's 5,00 less the first's credit";
}

// A state row starts from the carry of the same state in the assessment before: last month's
// principal for a partial from the 1st (not its partials'), the first half for the second half.
TEST_F(ParcialRunTest, StateRowsStartFromTheCarryOfTheDaysBefore) {
    parcial(5, 1, "2024-03-16", "2024-03-31");
    apuracao(3, 4, "2024-02-01", true);
    parcial(8, 3, "2024-02-16", "2024-02-29");
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = NULL, usuario_fechamento = NULL");
    exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, saldo_credor_transportar) "
         "VALUES (1, 3, 'SP', 9), (2, 8, 'SP', 99), (3, 2, 'SP', 25), (4, 5, 'SP', 0)");
    exec("INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem, "
         "saldo_credor_transportar) VALUES (1, 3, 'SP', 'D', 4), (2, 8, 'SP', 'D', 44), (3, 2, 'SP', 'D', 14), "
         "(4, 5, 'SP', 'D', 0)");
    for (int id : {2, 5}) {
        exec("SELECT pkg_apuracao_icms_st.apurar_icms_st(" + std::to_string(id) + ")");
        exec("SELECT pkg_apuracao_difal.apurar_difal(" + std::to_string(id) + ")");
    }
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms || ' ' || saldo_credor_periodo_anterior, ',' ORDER BY 1) FROM "
                "norda_fis.apuracao_icms_st WHERE id_apuracao_icms IN (2, 5)"),
              "2 9.00,5 25.00");
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms || ' ' || saldo_credor_periodo_anterior, ',' ORDER BY 1) FROM "
                "norda_fis.apuracao_difal WHERE id_apuracao_icms IN (2, 5)"),
              "2 4.00,5 14.00");
}

// Without a due date typed, FUNDEINFRA of the partial falls due on the server's date; a typed one is
// kept. A closed partial says so and runs nothing.
TEST_F(ParcialRunTest, FundeinfraDueDateAndAClosedPartial) {
    exec("INSERT INTO norda_ven.parametros (codigo_empresa, gerar_contribuicao_fundeinfra, recolhimento_fundeinfra) "
         "VALUES (4, 1, 'A')");
    exec("INSERT INTO norda_ven.categoria_ajustes_efd VALUES (77, 'MS', 'FI', 17, 'MS40000001', 2)");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 77 WHERE data_emissao = DATE '2024-03-04'");
    exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = 'ANA', data_apuracao = DATE '2024-04-02' "
         "WHERE id_apuracao_icms = 1");
    const std::pair<const char*, const char*> casos[] = {{nullptr, "15/03/2026"}, {"2024-04-10", "10/04/2024"}};
    for (const auto& [vencimento, esperado] : casos) {
        exec(std::string("UPDATE norda_fis.apuracao_icms SET data_vencimento_recolher = ") +
             (vencimento ? "DATE '" + std::string(vencimento) + "'" : std::string("NULL")) +
             " WHERE id_apuracao_icms = 2");
        apura();
        // 2% of the first half's 170.
        EXPECT_EQ(n("SELECT valor || ' ' || to_char(data_vencimento, 'DD/MM/YYYY') FROM norda_fis.apuracao_icms_item "
                    "WHERE id_apuracao_icms = 2 AND origem = 'I'"),
                  std::string("3.40 ") + esperado);
    }
    exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = NULL, data_apuracao = NULL, "
         "data_fechamento = DATE '2024-04-10', usuario_fechamento = 'ANA' WHERE id_apuracao_icms = 2");
    dialogs.expectMessageBox("Atenção! Para Apurar o ICMS é necessário reabrir a Apuração! Por favor, verifique! ",
                             ".:: Informação ::.");
    naParcial(2, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
        EXPECT_FALSE(p.btnApurar->Enabled());
        EXPECT_THROW(p.btnApurarClick(nullptr), ui::SilentAbort);
    });
    EXPECT_EQ(n("SELECT coalesce(usuario_apuracao, '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"), "-");
}

// A figure's "Detalhes" opens the entries of the partial (not of the month), saving the row first.
TEST_F(ParcialTest, DetalhesOpenThePartialsOwnEntries) {
    marco();
    parcial(2, 1, "2024-03-01", "2024-03-15");
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem) VALUES (101, 1, 11, 50, 'M'), (201, 2, 11, 30, 'M')");
    naParcial(2, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
        p.MainTable->FieldByName("CODIGO_RECEITA_EFD").AsString("1015");
        bool aberta = false;
        quandoAberta<TF_ApuracaoICMSCadHistorico>([&](TF_ApuracaoICMSCadHistorico* l) {
            EXPECT_EQ(l->vParcial, 1);
            EXPECT_EQ(l->vIdApuracao, 2);
            EXPECT_EQ(l->MainTable->RecordCount(), 1);
            EXPECT_EQ(l->MainTable->FieldByName("ID_APURACAO_ICMS_ITEM").AsInteger(), 201);
            aberta = true;
            l->Close();
        });
        p.Label1->OnClick(p.Label1);
        EXPECT_TRUE(aberta);
        EXPECT_EQ(p.QryResumo.FieldByName("OUTROS_CREDITO_ICMS").DisplayText(), "30,00");
    });
    EXPECT_EQ(n("SELECT codigo_receita_efd FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"), "1015");
}

// An IPI entry typed on a partial before its first run writes the partial's IPI row (its company and
// days) in the entry's save; the run then finds the row and fills in its figures.
TEST_F(ParcialRunTest, AnIpiEntryTypedBeforeThePartialsFirstRunMakesItsIpiRow) {
    exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = 'ANA', data_apuracao = DATE '2024-04-02' "
         "WHERE id_apuracao_icms = 1");
    pagamentoIcms();
    exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, id_tabela_obrigacao_icms, "
         "codigo_receita_efd, data_vencimento_recolher) VALUES (61, 2, 'SP', 1, '1015', DATE '2024-04-10')");
    naParcial(2, [&](TF_ApuracaoIcmsIPIDetalhe&, Parcial& p) {
        quandoAberta<TF_ApuracaoICMSCadHistorico>([&](TF_ApuracaoICMSCadHistorico* l) {
            quandoAberta<TF_ApuracaoICMSInserirCadHistorico>([&](TF_ApuracaoICMSInserirCadHistorico* e) {
                e->edt_Codigo->SetFocus();
                uitest::type(e->edt_Codigo, "1");
                e->edt_Valor->SetFocus();
                uitest::type(e->edt_Valor, "7,25");
                clica(e->B_Grava);
            });
            clica(l->B_Novo);
            EXPECT_EQ(l->MainTable->RecordCount(), 1);
            l->Close();
        });
        p.Label17->OnClick(p.Label17);
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(p.QryResumo.FieldByName("OUTROS_DEBITOS_IPI").DisplayText(), "7,25");
        EXPECT_EQ(n("SELECT id_apuracao_ipi || ':' || codigo_empresa || ':' || ano || '/' || mes || ':' || "
                    "to_char(data_inicial, 'DD') || '-' || to_char(data_final, 'DD') FROM norda_fis.apuracao_ipi"),
                  "2:4:2024/3:01-15");
        p.btnApurarClick(nullptr);
    });
    // IPI of the first half: 100 on its sale and the entry's 7,25.
    EXPECT_EQ(n("SELECT count(*) || ' ' || max(total_debito) || ' ' || max(imposto_recolher) FROM "
                "norda_fis.apuracao_ipi"),
              "1 107.25 107.25");
    EXPECT_EQ(n("SELECT id_apuracao_ipi || ':' || valor FROM norda_fis.apuracao_ipi_item"), "2:7.25");
}

// A partial of a closed month (closed with it) opens from the grid's double click, which the month's
// state does not disable, to be seen and printed: nothing is editable, nothing is saved, its entries
// open. An open month's partial opened afterwards is editable again.
TEST_F(ParcialTest, APartialOfAClosedMonthOpensToBeSeenNotChanged) {
    marco();
    parcial(2, 1, "2024-03-01", "2024-03-15");
    apuracao(3, 4, "2024-04-01");
    parcial(5, 3, "2024-04-01", "2024-04-15");
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-10', usuario_fechamento = 'ANA', "
         "codigo_receita_efd = '1015', saldo_devedor = 33 WHERE id_apuracao_icms IN (1, 2)");
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem) VALUES (201, 2, 11, 30, 'M')");
    // Each half has an ICMS-ST state row; its payment data is written as soon as it is typed.
    exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida) VALUES "
         "(61, 2, 'SP', 66), (62, 5, 'SP', 66)");
    auto abre = [&](int mes, int id, std::function<void(Parcial&)> passos) {
        altera(mes, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.PageControl1->SetActivePage(d.TabApuracaoParcial);
            d.PageControl1Change(nullptr);
            ASSERT_TRUE(d.Q_ApuracaoParcial.Locate("ID_APURACAO_ICMS", db::Variant(id)));
            bool rodou = false;
            quandoAberta<Parcial>([&](Parcial* p) {
                passos(*p);
                if (p->ModalResult() == ui::mrNone) {
                    p->Cancela();
                    p->Close();
                }
                rodou = true;
            });
            d.cxGridApuracaoParcialDBTableView1->OnDblClick(d.cxGridApuracaoParcialDBTableView1);
            EXPECT_TRUE(rodou);
        });
    };
    abre(1, 2, [&](Parcial& p) {
        EXPECT_FALSE(p.B_Grava->Enabled());
        EXPECT_TRUE(p.dtpDataFinal->ReadOnly());
        EXPECT_TRUE(p.dbeCodigoReceita->ReadOnly());
        EXPECT_FALSE(p.btnApurar->Enabled());
        EXPECT_TRUE(p.btnImprimirApuracao->Enabled());
        // Nothing reaches the state row: what is typed there is written when its entries open.
        EXPECT_FALSE(p.dcgICMSST->Enabled());
        auto* receita = p.Find<ui::Edit>("dbeCodigoReceitaSt");
        ASSERT_NE(receita, nullptr);
        EXPECT_FALSE(receita->CanFocus());
        if (receita->CanFocus()) {
            receita->SetFocus();
            uitest::type(receita, "100102");
            p.Find<ui::DateEdit>("ddeDataVencimentoST")->SetFocus();
            quandoAberta<TF_ApuracaoICMSCadHistorico>([](TF_ApuracaoICMSCadHistorico* l) { l->Close(); });
            p.Find<ui::Label>("lblDetalheDebitosST")->OnClick(nullptr);
        }
        // Its entries open, and the row is not saved on the way.
        bool aberta = false;
        quandoAberta<TF_ApuracaoICMSCadHistorico>([&](TF_ApuracaoICMSCadHistorico* l) {
            EXPECT_EQ(l->MainTable->RecordCount(), 1);
            aberta = true;
            l->Close();
        });
        p.MainTable->FieldByName("DATA_FINAL").AsDateTime(text::makeDateTime(2024, 3, 20));
        p.MainTable->FieldByName("CODIGO_RECEITA_EFD").AsString("9999");
        p.Label1->OnClick(p.Label1);
        EXPECT_TRUE(aberta);
        EXPECT_FALSE(p.Grava1->Enabled());
    });
    EXPECT_EQ(n("SELECT to_char(data_final, 'DD') || ' ' || codigo_receita_efd || ' ' || saldo_devedor FROM "
                "norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"),
              "15 1015 33.00");
    EXPECT_EQ(n("SELECT coalesce(codigo_receita_efd, '-') FROM norda_fis.apuracao_icms_st WHERE id_apuracao_icms_st = "
                "61"),
              "-");
    abre(3, 5, [&](Parcial& p) {
        EXPECT_TRUE(p.B_Grava->Enabled());
        EXPECT_FALSE(p.dbeCodigoReceita->ReadOnly());
        EXPECT_TRUE(p.dcgICMSST->Enabled());
        p.MainTable->FieldByName("CODIGO_RECEITA_EFD").AsString("1015");
        p.B_GravaClick(nullptr);
    });
    EXPECT_EQ(n("SELECT codigo_receita_efd FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 5"), "1015");
}

// A partial's run generates its own entries on its days and copies them into the month.
TEST_F(ParcialRunTest, TheMonthsRunCopiesThePartialsEntries) {
    exec("UPDATE norda_fis.apuracao_icms SET usuario_apuracao = 'ANA', data_apuracao = DATE '2024-04-02', "
         "saida_credito_registro_e110 = 0 WHERE id_apuracao_icms = 1");
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem) VALUES (201, 2, 11, 30, 'M')");
    pagamentoIcms();
    apura();
    EXPECT_EQ(
        n("SELECT string_agg(id_apuracao_icms || ' ' || valor || ' ' || coalesce(id_apuracao_icms_item_parcial, 0), "
          "',' ORDER BY id_apuracao_icms) FROM norda_fis.apuracao_icms_item"),
        "1 30.00 201,2 30.00 0");
}

} // namespace
