// The workbench of one month: what it shows of the list's row, the date guard, the locking of a
// closed month, the classification panel, the block-K options and their dialog, the office lookup,
// the closing control, and a user who may only look.
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "assessment/U_ApuracaoIcmsIPIDetalheBlocoK.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/text/Format.h"
#include "tests/assessment/ApuracaoFixture.h"

#include <QTest>

#include <stdexcept>

namespace {

class DetalheTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        exec("UPDATE norda.config_norda SET permite_alt_periodo_apuracao = 0");
    }

    // Types the date into the start date edit and goes on to the accountant's name.
    static void digitaInicio(TF_ApuracaoIcmsIPIDetalhe& d, const char* digitos) {
        d.dtpDataInicial->SetFocus();
        d.dtpDataInicial->selectAll();
        QTest::keyClicks(d.dtpDataInicial, digitos);
        d.DBEdit2->SetFocus();
    }

    static std::string dia(const db::Field& f) { return text::FormatDateTime("dd/mm/yyyy", f.AsDateTime()); }
};

TEST_F(DetalheTest, AMonthOpenedFromTheListShowsItsRow) {
    apuracao(7, 4, "2026-02-01");
    exec("UPDATE norda_fis.empresa SET cgc = '47391258000120' WHERE codigo_empresa = 5");
    altera(7, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_EQ(d.Caption(), "Apuração ICMS e IPI - Detalhe");
        EXPECT_EQ(d.DBTextIdApuracao->Caption(), "7");
        EXPECT_EQ(d.dtpDataInicial->Text(), "01/02/2026");
        EXPECT_EQ(d.dtpDataFinal->Text(), "28/02/2026");
        EXPECT_EQ(d.DBEdit2->Text(), "CONTADORA");
        EXPECT_EQ(d.DBEdit4->Text(), "CRC-1");
        EXPECT_EQ(d.DBTextVersaoEfd->Caption(), "019");
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TbsParametros);
        EXPECT_EQ(d.PgcArquivos->ActivePage(), d.TbsEFD);
        std::vector<std::string> abas;
        for (int i = 0; i < d.PageControl1->PageCount(); ++i)
            abas.push_back(d.PageControl1->Pages(i)->Name() + " " + d.PageControl1->Pages(i)->Caption());
        EXPECT_EQ(abas, (std::vector<std::string>{"TbsParametros Parâmetros", "TabSheet2 Débitos", "TabSheet3 Créditos",
                                                  "TabApuracaoParcial Apuração Parcial", "TabSheet4 Fechamento"}));
        // Two establishments under one registration: the consolidated group shows them.
        EXPECT_TRUE(d.GpB_ApuracaoConsolidada->isVisibleTo(&d));
        EXPECT_EQ(d.DBTextListaEmpresa->Caption(), "4,5");
        // An MS company has neither the DIME nor the DMA tab.
        EXPECT_FALSE(d.tbsDIME->TabVisible());
        EXPECT_FALSE(d.tbsDMA->TabVisible());
        EXPECT_EQ(d.btnReabrir->Caption(), "Fechar");
        EXPECT_EQ(d.vFechado, "N");
        d.B_Sair->Click(); // nothing changed: no question
    });
    EXPECT_EQ(lista->MainTable->State(), db::DataSetState::Browse);
}

TEST_F(DetalheTest, NovoProposesTheNextMonthAndStoresItOnlyThroughTheSave) {
    apuracao(1, 4, "2026-03-01");
    auto& f = abre();
    f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
    // Left without saving: the question, "No", and nothing is written.
    noDetalhe([&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_EQ(d.dtpDataInicial->Text(), "01/04/2026");
        EXPECT_EQ(d.dtpDataFinal->Text(), "30/04/2026");
        EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "1");
        dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        d.B_Sair->Click();
    });
    f.B_NovoClick(nullptr);
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms"), "1");
    // Saved: written, and the list shows it.
    EXPECT_TRUE(novoMes(f));
    EXPECT_EQ(value("SELECT to_char(data_inicial, 'DD/MM/YYYY') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms <> 1"),
              "01/04/2026");
    EXPECT_EQ(f.MainTable->RecordCount(), 2);
}

// The start date moves to the 1st on the next load; the end follows with the setting 0 and stays
// editable with 1; moving a saved month's start reloads, leaving it as it was does not.
TEST_F(DetalheTest, TheDateGuard) {
    struct Caso {
        int permite;
        const char* digitado;
        const char* inicio;
        const char* fim;
        int recargas;
        bool fimEditavel;
        const char* gravado;
    };
    const Caso casos[] = {
        {0, "15052026", "01/05/2026", "31/05/2026", 1, false, "01/05/2026 31/05/2026"},
        // The end stays where it was; the clerk types it.
        {1, "15052026", "01/05/2026", "30/04/2026", 1, true, "01/05/2026 20/05/2026"},
        {0, "01042026", "01/04/2026", "30/04/2026", 0, false, "01/04/2026 30/04/2026"},
    };
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        apuracao(1, 4, "2026-04-01");
        exec("UPDATE norda.config_norda SET permite_alt_periodo_apuracao = " + std::to_string(c.permite));
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            int recargas = 0;
            d.Q_EFDClassificacaoEstabelecimento.AfterOpen = [&](db::Query&) { ++recargas; };
            EXPECT_EQ(d.dtpDataFinal->ReadOnly(), !c.fimEditavel) << c.digitado;
            EXPECT_EQ(d.dtpDataFinal->Color(), c.fimEditavel ? ui::clWindow : ui::clScrollBar);
            digitaInicio(d, c.digitado);
            EXPECT_EQ(dia(d.MainTable->FieldByName("DATA_INICIAL")), c.inicio) << c.digitado;
            EXPECT_EQ(dia(d.MainTable->FieldByName("DATA_FINAL")), c.fim) << c.digitado;
            EXPECT_EQ(recargas, c.recargas) << c.digitado;
            d.Q_EFDClassificacaoEstabelecimento.AfterOpen = nullptr;
            if (c.fimEditavel) {
                d.dtpDataFinal->SetFocus();
                d.dtpDataFinal->selectAll();
                QTest::keyClicks(d.dtpDataFinal, "20052026");
            }
            d.B_Grava->Click();
        });
        EXPECT_EQ(value("SELECT to_char(data_inicial, 'DD/MM/YYYY') || ' ' || to_char(data_final, 'DD/MM/YYYY') "
                        "FROM norda_fis.apuracao_icms"),
                  c.gravado);
    }
}

// A month moved onto another one is refused, as a new one is; its own partials do not count, and a
// month with partials keeps its dates.
TEST_F(DetalheTest, AMonthMovedOntoAnotherIsRefused) {
    apuracao(1, 4, "2026-03-01");
    apuracao(2, 4, "2026-04-01");
    altera(2, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        digitaInicio(d, "10032026");
        dialogs.expectMessageBox("Existem apurações no período informado, Verifique!", ".:: Informação ::.");
        EXPECT_THROW(d.B_Grava->Click(), ui::SilentAbort);
        EXPECT_TRUE(d.Visible());
    });
    EXPECT_EQ(value("SELECT to_char(data_inicial, 'DD/MM') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"),
              "01/04");
    // Moved to a free month: saved.
    altera(2, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        digitaInicio(d, "01052026");
        d.B_Grava->Click();
    });
    EXPECT_EQ(value("SELECT to_char(data_inicial, 'DD/MM') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"),
              "01/05");
    // With a partial of its own: saving other changes is fine, the dates are locked.
    apuracao(3, 4, "2026-05-01", false, "2026-05-10");
    exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (2, 3)");
    altera(2, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_TRUE(d.dtpDataInicial->ReadOnly());
        EXPECT_TRUE(d.dtpDataFinal->ReadOnly());
        EXPECT_EQ(d.dtpDataInicial->Color(), ui::clScrollBar);
        d.MainTable->FieldByName("NOME_CONTADOR").AsString("OUTRA CONTADORA");
        d.B_Grava->Click();
    });
    EXPECT_EQ(value("SELECT nome_contador FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 2"), "OUTRA CONTADORA");
}

TEST_F(DetalheTest, AClosedMonthLocksItsParameters) {
    apuracao(1, 4, "2026-02-01", true);
    apuracao(2, 4, "2026-03-01");
    for (int id : {1, 2}) {
        const bool aberta = id == 2;
        altera(id, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            for (ui::DBEdit* e : {d.DBEdit2, d.DBEdit3, d.DBEdit4, d.edtEscritorioContabilidade}) {
                EXPECT_EQ(e->ReadOnly(), !aberta) << e->Name();
                EXPECT_EQ(e->Color(), aberta ? ui::clWindow : ui::clScrollBar) << e->Name();
            }
            EXPECT_EQ(d.cmbClassificacaoEstabelecimento->ReadOnly(), !aberta);
            EXPECT_EQ(d.cmbClassificacaoEstabelecimento->Color(), aberta ? ui::clWindow : ui::clScrollBar);
            EXPECT_EQ(d.dtpDataInicial->ReadOnly(), !aberta);
            EXPECT_EQ(d.dtpDataInicial->Color(), aberta ? ui::clWindow : ui::clScrollBar);
            EXPECT_EQ(d.rgpAtividade->Enabled(), aberta);
            EXPECT_EQ(d.b_entidade->Enabled(), aberta);
            EXPECT_EQ(d.chkRegistro1400->Enabled(), aberta);
            EXPECT_EQ(d.btnApurar->Enabled(), aberta);
            EXPECT_EQ(d.btnReabrir->Caption(), aberta ? "Fechar" : "Reabrir");
            EXPECT_EQ(d.B_IncluiApuracaoParcial->Enabled(), aberta);
            d.B_Sair->Click();
        });
    }
}

// The classification panel: industrial activity (0) in a period of layout code 014 only.
TEST_F(DetalheTest, TheClassificationPanelShowsForActivity0InLayout014Only) {
    struct Caso {
        const char* inicio;
        int atividade;
        bool visivel;
    };
    const Caso casos[] = {{"2020-06-01", 0, true}, {"2020-06-01", 1, false}, {"2021-06-01", 0, false}};
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        apuracao(1, 4, c.inicio);
        exec("UPDATE norda_fis.apuracao_icms SET atividade_preponderante = " + std::to_string(c.atividade) +
             ", efd_clas_estab_ind = '05'");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            EXPECT_EQ(d.pnlClassificacaoEstabelecimento->isVisibleTo(&d), c.visivel) << c.inicio << c.atividade;
            EXPECT_EQ(d.rgpAtividade->ItemIndex(), c.atividade);
            if (c.visivel) {
                EXPECT_EQ(d.cmbClassificacaoEstabelecimento->Text(), "(05) - Equiparado a industrial - Por opção");
            }
            EXPECT_EQ(d.Q_EFDClassificacaoEstabelecimento.RecordCount(), 10);
            d.B_Sair->Click();
        });
    }
}

TEST_F(DetalheTest, BlockKLevelsStoreTheirValuesAndLockTheProductionUnit) {
    apuracao(1, 4, "2026-02-01");
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1, tipo_doc_bloco_k = 2");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_TRUE(d.chkGeraBlocoK->Checked());
        EXPECT_TRUE(d.gbBlocoK->Enabled());
        EXPECT_TRUE(d.rdgTipoDocBlocoK->Enabled());
        EXPECT_EQ(d.rdgTipoDocBlocoK->ItemIndex(), 2);
        d.rdgBlocoKCompleto->Button(1)->click(); // "Simplificado"
        EXPECT_EQ(d.MainTable->FieldByName("BLOCO_K_COMPLETO").AsString(), "2");
        EXPECT_TRUE(d.rdgTipoDocBlocoK->Enabled());
        d.rdgBlocoKCompleto->Button(2)->click(); // "Apenas registro de Saldos"
        EXPECT_EQ(d.MainTable->FieldByName("BLOCO_K_COMPLETO").AsString(), "1");
        EXPECT_FALSE(d.rdgTipoDocBlocoK->Enabled());
        EXPECT_EQ(d.MainTable->FieldByName("TIPO_DOC_BLOCO_K").AsString(), "2");
        d.chkGeraBlocoK->click();
        EXPECT_FALSE(d.gbBlocoK->Enabled());
        d.chkGeraBlocoK->click();
        d.B_Grava->Click();
    });
    EXPECT_EQ(value("SELECT concat_ws('|', gera_bloco_k, bloco_k_completo, tipo_doc_bloco_k) FROM "
                    "norda_fis.apuracao_icms"),
              "1|1|2");
    // A closed month keeps the group locked whatever is clicked.
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2026-03-10', usuario_fechamento = 'ANA'");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_FALSE(d.gbBlocoK->Enabled());
        d.chkGeraBlocoK->SetChecked(false);
        d.chkGeraBlocoK->SetChecked(true);
        EXPECT_FALSE(d.gbBlocoK->Enabled());
        EXPECT_FALSE(d.rdgBlocoKCompleto->Enabled());
        d.rdgBlocoKCompletoClick(nullptr);
        EXPECT_FALSE(d.rdgTipoDocBlocoK->Enabled());
        d.Cancela();
        d.B_Sair->Click();
    });
}

// The company's block-K start on or before the period checks and locks "Gerar Bloco K" of a new
// month; a later start leaves it free and unchecked.
TEST_F(DetalheTest, TheBlockKStartDecidesForANewMonth) {
    struct Caso {
        const char* vigencia;
        bool marcado;
        bool livre;
    };
    const Caso casos[] = {{"2026-04-01", true, false}, {"2026-03-15", true, false}, {"2026-04-02", false, true}};
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        apuracao(1, 4, "2026-03-01");
        exec(std::string("UPDATE norda_fis.empresa SET data_vigencia_bloco_k = DATE '") + c.vigencia + "'");
        auto& f = abre();
        f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(4));
        EXPECT_TRUE(novoMes(f, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            EXPECT_EQ(d.dtpDataInicial->Text(), "01/04/2026");
            EXPECT_EQ(d.chkGeraBlocoK->Checked(), c.marcado) << c.vigencia;
            EXPECT_EQ(d.chkGeraBlocoK->Enabled(), c.livre) << c.vigencia;
        }));
        EXPECT_EQ(value("SELECT gera_bloco_k FROM norda_fis.apuracao_icms WHERE id_apuracao_icms <> 1"),
                  c.marcado ? "1" : "0");
    }
}

TEST_F(DetalheTest, TheBlockKDialog) {
    apuracao(1, 4, "2026-02-01");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        bool visto = false;
        uitest::whenModal([&] {
            auto* k = F_ApuracaoIcmsIPIDetalheBlocoK;
            ASSERT_NE(k, nullptr);
            visto = true;
            EXPECT_EQ(k->Caption(), "Detalhes Bloco K");
            EXPECT_EQ(k->SpeedButton2->Caption(), "&Sair");
            EXPECT_FALSE(k->SpeedButton1->isVisibleTo(k));
            EXPECT_FALSE(k->SpeedButton1->Enabled());
            const auto& c = k->Celulas;
            EXPECT_EQ(c[0][0]->Caption() + "|" + c[0][1]->Caption() + "|" + c[0][2]->Caption() + "|" + c[0][3]->Caption(),
                      "Registros|Completo|Simplificados|Saldos");
            EXPECT_EQ(c[1][0]->Caption(), "   K100 Período de Apuração do ICMS/IPI");
            EXPECT_EQ(c[2][0]->Caption(), "   K200 Estoque Escriturado ");
            EXPECT_EQ(c[13][0]->Caption(),
                      "   K275 Correção de Apontamento e Retorno de Insumos dos Registros K215, K220,K235, K255 e K265 ");
            EXPECT_EQ(c[20][0]->Caption(),
                      "   K302 Produção Conjunta - Industrialização Efetuada por Terceiros - Insumos  Consumidos");
            // K270: "Não", "Sim", "Não".
            EXPECT_EQ(c[12][1]->Caption() + c[12][2]->Caption() + c[12][3]->Caption(), "NãoSimNão");
            EXPECT_EQ(c[12][1]->Color(), 9727717);
            EXPECT_EQ(c[12][1]->Color(), ui::rgb(229, 110, 148));
            EXPECT_EQ(c[12][2]->Color(), ui::clWhite);
            int sim = 0;
            for (int i = 1; i <= TF_ApuracaoIcmsIPIDetalheBlocoK::Linhas; ++i)
                for (int j = 1; j <= 3; ++j)
                    sim += c[static_cast<size_t>(i)][static_cast<size_t>(j)]->Caption() == "Sim";
            EXPECT_EQ(sim, 13 + 11 + 2);
            k->SpeedButton2->Click();
        });
        d.BTN_Informacao->Click();
        EXPECT_TRUE(visto);
        EXPECT_EQ(F_ApuracaoIcmsIPIDetalheBlocoK, nullptr);
        d.B_Sair->Click();
    });
}

// The office is an entity id: the list's name, the name on leaving the edit and the lookup's answer.
TEST_F(DetalheTest, TheAccountingOfficeIsAnEntityId) {
    exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, nome_fantasia) VALUES "
         "(41, 'ESCRITORIO PELO ID', 'ID'), (3100, 'ESCRITORIO PELO CODIGO', 'COD')");
    exec("INSERT INTO norda_mat.fornecedor (id_entidade, situacao) VALUES (41, 'A'), (3100, 'A')");
    apuracao(1, 4, "2026-02-01");
    exec("UPDATE norda_fis.apuracao_icms SET id_entidade_escritorio = 41");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_EQ(d.DBTextNomeEscritorio->Caption(), "ESCRITORIO PELO ID");
        EXPECT_EQ(d.ObterNomeEntidade(3100), "ESCRITORIO PELO CODIGO");
        EXPECT_EQ(d.ObterNomeEntidade(999), "");
        d.edtEscritorioContabilidade->SetFocus();
        d.edtEscritorioContabilidade->selectAll();
        QTest::keyClicks(d.edtEscritorioContabilidade, "3100");
        d.DBEdit2->SetFocus();
        EXPECT_EQ(d.MainTable->FieldByName("NOME").AsString(), "ESCRITORIO PELO CODIGO");
        // F3 opens the lookup; the chosen id comes back with its name.
        bool pesquisou = false;
        uitest::whenModal([&] {
            pesquisou = true;
            auto* p = frame::F_PesquisaGlobal5;
            ASSERT_NE(p, nullptr);
            // Searched by the third column, the name.
            EXPECT_EQ(p->ComboBox1->ItemIndex(), 2);
            ASSERT_TRUE(p->Query.Locate("ID Entidade", db::Variant(41)));
            p->B_OK->Click();
        });
        d.edtEscritorioContabilidade->SetFocus();
        QTest::keyClick(d.edtEscritorioContabilidade, Qt::Key_F3);
        EXPECT_TRUE(pesquisou);
        EXPECT_EQ(d.MainTable->FieldByName("ID_ENTIDADE_ESCRITORIO").AsString(), "41");
        EXPECT_EQ(d.MainTable->FieldByName("NOME").AsString(), "ESCRITORIO PELO ID");
        d.B_Grava->Click();
    });
    EXPECT_EQ(value("SELECT id_entidade_escritorio FROM norda_fis.apuracao_icms"), "41");
}

TEST_F(DetalheTest, TheClosingControlAnswersAndFailsOnRequest) {
    exec("INSERT INTO norda_fis.controle_fechamento VALUES (4, 'NORDA_FIS.APURACAO_ICMS', DATE '2026-02-01')");
    const std::string pergunta = "SELECT pkg_fechamento.consulta_fechamento(4, TIMESTAMP '";
    EXPECT_EQ(value(pergunta + "2026-02-17 10:00', 'norda_fis.apuracao_icms', 1, 'C')"), "S");
    EXPECT_EQ(value(pergunta + "2026-03-01', 'NORDA_FIS.APURACAO_ICMS', 1, 'C')"), "N");
    EXPECT_EQ(value("SELECT pkg_fechamento.consulta_fechamento(9, TIMESTAMP '2026-02-01', "
                    "'NORDA_FIS.APURACAO_ICMS', 1, 'C')"),
              "N");
    EXPECT_THROW(exec(pergunta + "2026-02-01', 'NORDA_FIS.NAO_EXISTE', 1, 'C')"), std::exception);
    apuracao(1, 4, "2026-02-01");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_EQ(d.vFechado, "S");
        d.B_Sair->Click();
    });
    // The test switch: the window does not open and the error reaches the caller.
    exec("SELECT set_config('norda.falhar', 'pkg_fechamento.consulta_fechamento', false)");
    EXPECT_THROW(exec(pergunta + "2026-02-01', 'NORDA_FIS.APURACAO_ICMS', 1, 'C')"), std::exception);
    exec("SELECT set_config('norda.falhar', '', false)");
}

// Viewer mode: nothing editable, nothing saved, whatever is clicked.
TEST_F(DetalheTest, AReadOnlyUserChangesNothing) {
    exec("UPDATE norda.usuario_permissao SET no_update = 1 WHERE usuario = 'CLARA'");
    apuracao(1, 4, "2026-02-01");
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        for (ui::Object* o : d.Objects()) {
            if (auto* e = dynamic_cast<ui::Edit*>(o); e && e->IsDataAware()) {
                EXPECT_TRUE(e->ReadOnly()) << e->Name();
            } else if (auto* c = dynamic_cast<ui::Control*>(o);
                       c && c->IsDataAware() && !dynamic_cast<ui::DBText*>(o)) {
                EXPECT_FALSE(c->Enabled()) << c->Name();
            }
        }
        // The enabling rules keep what the viewer locked.
        d.chkGeraBlocoKClick(nullptr);
        d.rdgBlocoKCompletoClick(nullptr);
        d.AtivaDesativaCampos("PARAMETROS", true);
        EXPECT_FALSE(d.rdgBlocoKCompleto->Enabled());
        EXPECT_FALSE(d.rgpAtividade->Enabled());
        EXPECT_TRUE(d.DBEdit2->ReadOnly());
        EXPECT_FALSE(d.b_entidade->Enabled());
        // F3 opens no lookup; the save refuses.
        d.b_entidadeClick(nullptr);
        dialogs.expectWarning("Usuário sem permissão para alterar registros!");
        EXPECT_THROW(d.B_GravaClick(nullptr), ui::SilentAbort);
        d.B_Sair->Click();
    });
    EXPECT_EQ(value("SELECT concat_ws('|', nome_contador, gera_bloco_k) FROM norda_fis.apuracao_icms"), "CONTADORA|1");
}

} // namespace
