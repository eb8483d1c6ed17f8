// The adjustment entries behind each figure: the "Detalhes" labels of the workbench and the list
// each opens (tax kind and figure), the list's refusals and deletes, and the entry editor's code
// check, window and reimbursement lines.
#include "assessment/U_ApuracaoICMSCadHistorico.h"
#include "assessment/U_ApuracaoICMSInserirCadHistorico.h"
#include "assessment/U_ApuracaoICMSInserirDocumentos.h"
#include "assessment/U_ApuracaoICMSInserirInfoAdicional.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "frame/C_PesquisaGlobal5.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/support/Fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

class AjustesTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        exec("DELETE FROM norda_fis.historico_ipi");
        // Codes of each kind, shown in the lookups (efd_gia 1), with sub-items for the reimbursement.
        exec("UPDATE norda_fis.historico_icms SET efd_gia = 1, descricao_fundamentacao_legal = descricao");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, descricao_fundamentacao_legal, tipo, "
             "estorno, extra_apuracao, efd_gia, codigo_subitem) VALUES "
             "(20, 'RESSARCIMENTO ST', 'Art. 1', 'D', 0, 0, 1, '2.18'), (21, 'RESSARCIMENTO SUBST', 'Art. 2', 'D', 0, "
             "0, 1, '2.10'), (22, 'SEM GRUPO', 'Art. 3', 'D', 0, 0, 1, '7.03'), (23, 'EXTRA', 'Art. 4', 'D', 0, 1, 1, "
             "NULL), (24, 'DEDUCAO EXTRA', 'Art. 5', 'E', 0, 1, 1, NULL), (25, 'DEDUCAO', 'Art. 6', 'E', 0, 0, 1, "
             "NULL), (26, 'RESSARCIMENTO SAIDAS', 'Art. 7', 'D', 0, 0, 1, '7.01'), (27, 'RESSARCIMENTO AUTORIZADO', "
             "'Art. 8', 'D', 0, 0, 1, '2.20')");
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, descricao_fundamentacao_legal, tipo, "
             "estorno) VALUES (1, 'OUTROS CREDITOS IPI', 'RIPI', 'C', 0)");
        apuracao(1, 4, "2024-03-01");
        apuracao(2, 4, "2024-03-01", false, "2024-03-15");
        exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (1, 2)");
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (1, 4)");
        exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida) VALUES "
             "(31, 1, 'SP', 10)");
        exec("INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem) VALUES "
             "(41, 1, 'PR', 'D'), (42, 1, 'PR', 'F')");
        // An entry of the partial and the principal's copy of it; an automatic one.
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
             "valor, origem, id_apuracao_icms_item_parcial, automatico, codigo_ajuste) VALUES "
             "(107, 2, 10, 30, 'M', NULL, 0, 'MS000001'), (108, 1, 10, 30, 'M', 107, 0, 'MS000001'), "
             "(109, 1, 10, 5, 'M', NULL, 1, 'MS000002')");
    }
    void TearDown() override {
        lancamentos.reset();
        for (const char* t :
             {"ressarcimento", "historico_icms_doc_itens", "historico_icms_doc", "historico_icms_inf_adicionais"})
            exec(std::string("DELETE FROM norda_fis.") + t);
        // The documents and their adjustments hang on the month and the companies.
        exec("DELETE FROM norda_nfe.nota_fiscal");
        ApuracaoTest::TearDown();
    }

    std::string n(const std::string& sql) { return value(sql); }

    // The list of a figure as the workbench opens it, the assessment list on March.
    TF_ApuracaoICMSCadHistorico& abreLista(const std::string& tipo, const std::string& detalhe, int id,
                                           int parcial = 0) {
        auto& f = abre();
        f.MainTable->Locate("ID_APURACAO_ICMS", db::Variant(1));
        lancamentos.reset(ui::CreateForm<TF_ApuracaoICMSCadHistorico>(nullptr, tipo, detalhe, 4, id, parcial));
        F_ApuracaoICMSCadHistorico = lancamentos.get();
        lancamentos->FormShow(nullptr);
        return *lancamentos;
    }
    // Runs the steps in the entry editor the list opens with the click that follows.
    void noEditor(std::function<void(TF_ApuracaoICMSInserirCadHistorico&)> passos) {
        quandoAberta<TF_ApuracaoICMSInserirCadHistorico>([passos](TF_ApuracaoICMSInserirCadHistorico* e) {
            try {
                passos(*e);
            } catch (const std::exception& ex) {
                ADD_FAILURE() << "in the editor: " << ex.what();
            }
            if (e->Visible()) {
                e->Cancela();
                e->Close();
            }
        });
    }

    std::unique_ptr<TF_ApuracaoICMSCadHistorico> lancamentos;
};

TEST_F(AjustesTest, EveryDetalhesLabelOpensTheListOfItsFigure) {
    struct Caso {
        const char* label;
        const char* aba; // the tax tab of a state panel's label
        const char* caption;
        const char* tabela;
        const char* tipo;
        int estorno;
        int extra;
        int id;
    };
    const Caso casos[] = {
        {"Label15", nullptr, "Outros Débitos - ICMS", "ICMS", "D", 0, 0, 1},
        {"Label16", nullptr, "Estorno de Créditos - ICMS", "ICMS", "C", 1, 0, 1},
        {"Label1", nullptr, "Outros Créditos - ICMS", "ICMS", "C", 0, 0, 1},
        {"Label2", nullptr, "Estorno de Débitos - ICMS", "ICMS", "D", 1, 0, 1},
        {"Label10", nullptr, "Deduções - ICMS", "ICMS", "E", 0, 0, 1},
        {"Label32", nullptr, "Valores recolhidos ou a recolher extra-apuração - ICMS", "ICMS", "D", 0, 1, 1},
        {"Label17", nullptr, "Outros Débitos - IPI", "IPI", "D", 0, 0, 1},
        {"Label18", nullptr, "Estorno de Créditos - IPI", "IPI", "C", 1, 0, 1},
        {"Label20", nullptr, "Outros Créditos - ICMS IPI", "IPI", "C", 0, 0, 1},
        {"Label21", nullptr, "Estorno de Débitos - IPI", "IPI", "D", 1, 0, 1},
        {"Label22", nullptr, "Deduções - IPI", "IPI", "E", 0, 0, 1},
        {"lblDetalheDebitosST", "tbsICMSST", "Outros Débitos - ICMS ST", "ST", "D", 0, 0, 31},
        {"lblDetalheEstornoCreditoST", "tbsICMSST", "Estorno de Créditos - ICMS ST", "ST", "C", 1, 0, 31},
        {"lblDetalheCreditosST", "tbsICMSST", "Outros Créditos - ICMS ST", "ST", "C", 0, 0, 31},
        {"lblDetalheEstornoCreditosST", "tbsICMSST", "Estorno de Débitos - ICMS ST", "ST", "D", 1, 0, 31},
        {"lblDetalheDeducoesST", "tbsICMSST", "Deduções - ICMS ST", "ST", "E", 0, 0, 31},
        {"Lbl_DetalheExtraApuracaoSt", "tbsICMSST", "Valores recolhidos ou a recolher extra-apuração - ICMS-ST", "ST",
         "D", 0, 1, 31},
        {"lblDetalheDebitoDIFAL", "tbsDIFAL", "Outros Débitos - DIFAL", "DIFAL", "D", 0, 0, 41},
        {"lblDetalheEstornoCreditoDIFAL", "tbsDIFAL", "Estorno de Créditos - DIFAL", "DIFAL", "C", 1, 0, 41},
        {"lblDetalheOutrosCreditosDIFAL", "tbsDIFAL", "Outros Créditos - DIFAL", "DIFAL", "C", 0, 0, 41},
        {"lblDetalheEstornoDebitoDIFAL", "tbsDIFAL", "Estorno de Débitos - DIFAL", "DIFAL", "D", 1, 0, 41},
        {"lblDetalheDeducoesDIFAL", "tbsDIFAL", "Deduções - DIFAL", "DIFAL", "E", 0, 0, 41},
        {"Label27", "tbsFCP", "Outros Débitos - FCP", "DIFAL", "D", 0, 0, 42},
        {"Label28", "tbsFCP", "Estorno de Créditos - FCP", "DIFAL", "C", 1, 0, 42},
        {"Label29", "tbsFCP", "Outros Créditos - FCP", "DIFAL", "C", 0, 0, 42},
        {"Label30", "tbsFCP", "Estorno de Débitos - FCP", "DIFAL", "D", 1, 0, 42},
        {"Label31", "tbsFCP", "Deduções - FCP", "DIFAL", "E", 0, 0, 42},
    };
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet4);
        d.TabSheet4Show(d.TabSheet4);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.label);
            if (c.aba) d.PgcImpostos->SetActivePage(d.Find<ui::TabSheet>(c.aba));
            auto* label = d.Find<ui::Label>(c.label);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Caption(), "Detalhes");
            bool aberta = false;
            quandoAberta<TF_ApuracaoICMSCadHistorico>([&](TF_ApuracaoICMSCadHistorico* l) {
                aberta = true;
                EXPECT_EQ(l->Caption(), std::string("Detalhes ") + c.caption);
                EXPECT_EQ(l->vTabela, c.tabela);
                EXPECT_EQ(l->vIdApuracao, c.id);
                EXPECT_EQ(l->MainTable->ParamByName("TIPO").AsString(), c.tipo);
                EXPECT_EQ(l->MainTable->ParamByName("ESTORNO").AsInteger(), c.estorno);
                EXPECT_EQ(l->MainTable->ParamByName("EXTRA_APURACAO").AsInteger(), c.extra);
                l->Close();
            });
            clica(label);
            QApplication::processEvents();
            EXPECT_TRUE(aberta);
        }
    });
}

// The figures of the own ICMS count the document adjustments (C197) of the month's documents by
// their code's figure: each list shows them after the entries, as the documents' rows (document,
// code, value), and adds up to the figure beside its label, on the month and on its partial. Such
// a row is neither changed nor deleted from the list.
TEST_F(AjustesTest, EachListAddsUpToItsFigureWithTheDocumentsAdjustments) {
    testsupport::Fixture fx;
    const std::string nota = std::to_string(
        fx.notaSaida({.empresa = 4, .numero = "4471", .emissao = "2024-03-12"}).item().id());
    exec("INSERT INTO norda_fis.observacao_livro (id_observacao_livro, id_nota_fiscal, descricao) VALUES (900, " +
         nota + ", 'AJUSTES DA NOTA')");
    exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, cfop, cst,"
         " tipo_ajuste, cod_ajuste, decricao, base_calculo_icms, valor_icms, outros_valores) VALUES"
         " (1, " + nota + ", 900, 5101, '000', 'PC', 'MS10000001', 'CREDITO', 0, 12.34, 0),"
         " (1, " + nota + ", 900, 5101, '000', 'PC', 'MS40000001', 'DEBITO', 0, 7.50, 0),"
         " (1, " + nota + ", 900, 5101, '000', 'PC', 'MS60000001', 'DEDUCAO', 0, 2.25, 0),"
         " (1, " + nota + ", 900, 5101, '000', 'PC', 'MS70000001', 'ESPECIAL', 0, 3.00, 0)");
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem, codigo_ajuste) VALUES (110, 1, 11, 4, 'M', 'MS020001'), (111, 1, 25, 1.5, 'M', 'MS060001')");
    struct Caso {
        const char* detalhe;
        const char* figura;
        const char* documento; // the code of the document's row the list shows, none when empty
    };
    const Caso casos[] = {
        {"Outros Débitos - ICMS", "outros_debitos_icms", "MS40000001"},
        {"Outros Créditos - ICMS", "outros_credito_icms", "MS10000001"},
        {"Deduções - ICMS", "deducao_icms", "MS60000001"},
        {"Valores recolhidos ou a recolher extra-apuração - ICMS", "debitos_extra_apuracao", "MS70000001"},
        {"Estorno de Débitos - ICMS", "estornos_debito_icms", ""},
    };
    const struct {
        int id, parcial;
        const char* resumo;
    } listas[] = {{1, 0, "4, '2024-03-01', '2024-03-31', 1, false, NULL"},
                  {2, 1, "4, '2024-03-01', '2024-03-15', 2, true, 1"}};
    for (const auto& l : listas)
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.detalhe) + (l.parcial ? " (parcial)" : ""));
            auto& lista = abreLista("ICMS", c.detalhe, l.id, l.parcial);
            db::Query& q = *lista.MainTable;
            long long centavos = 0;
            std::vector<std::string> documentos;
            for (q.First(); !q.Eof(); q.Next()) {
                centavos += std::llround(q.FieldByName("Valor").AsDecimal().toDouble() * 100);
                if (q.FieldByName("AJUSTE_DOCUMENTO").AsInteger() == 1)
                    documentos.push_back(q.FieldByName("Documento").AsString() + " " +
                                         q.FieldByName("Observação").AsString() + " " +
                                         q.FieldByName("Valor").DisplayText());
            }
            const std::string figura =
                n(std::string("SELECT round(") + c.figura + " * 100) FROM pkg_apuracao_icms.resumo_apuracao(" +
                  l.resumo + ")");
            EXPECT_EQ(std::to_string(centavos), figura);
            if (*c.documento) {
                const std::vector<std::string> esperado = {
                    "C197 - Mod. 55 Nº 4471 Série 1 " + std::string(c.documento) + " " +
                    (std::string(c.documento) == "MS10000001"   ? "12,34"
                     : std::string(c.documento) == "MS40000001" ? "7,50"
                     : std::string(c.documento) == "MS60000001" ? "2,25"
                                                                : "3,00")};
                EXPECT_EQ(documentos, esperado);
                ASSERT_TRUE(q.Locate("AJUSTE_DOCUMENTO", db::Variant(1)));
                lista.dbgrid_PricipalCellClick(nullptr);
                EXPECT_FALSE(lista.B_Altera->Enabled());
                EXPECT_FALSE(lista.B_Exclui->Enabled());
                lista.B_AlteraClick(nullptr);
                lista.B_ExcluiClick(nullptr);
                EXPECT_EQ(q.State(), db::DataSetState::Browse);
            } else {
                EXPECT_TRUE(documentos.empty());
            }
        }
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms_item"), "5") << "nothing written or deleted";
}

TEST_F(AjustesTest, AUserWhoMayOnlyLookSeesTheEntries) {
    exec("UPDATE norda.usuario_permissao SET no_insert = 1, no_update = 1, no_delete = 1");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet4);
        bool aberta = false;
        quandoAberta<TF_ApuracaoICMSCadHistorico>([&](TF_ApuracaoICMSCadHistorico* l) {
            aberta = true;
            EXPECT_EQ(l->MainTable->RecordCount(), 2);
            EXPECT_FALSE(l->B_Novo->Enabled());
            l->Close();
        });
        clica(d.Label15);
        QApplication::processEvents();
        EXPECT_TRUE(aberta);
    });
}

TEST_F(AjustesTest, TheFigureTextDecidesTheCodesInTheTablesOrder) {
    const std::tuple<const char*, const char*, int, int> casos[] = {
        {"Outros Débitos - ICMS", "D", 0, 0},
        {"Estorno de Créditos e Outros Créditos", "C", 1, 0},
        {"Outros Créditos - ICMS IPI", "C", 0, 0},
        {"Estorno de Débitos - DIFAL", "D", 1, 0},
        {"Valores recolhidos ou a recolher extra-apuração - ICMS-ST", "D", 0, 1},
        {"Deduções - FCP", "E", 0, 0},
        {"qualquer outro texto", "E", 0, 0},
    };
    for (const auto& [texto, tipo, estorno, extra] : casos) {
        const FiguraAjuste f = ClassificaFigura(texto);
        EXPECT_EQ(f.tipo, tipo) << texto;
        EXPECT_EQ(f.estorno, estorno) << texto;
        EXPECT_EQ(f.extraApuracao, extra) << texto;
    }
}

TEST_F(AjustesTest, TheConstructorRefusesWhatItCannotList) {
    const std::tuple<const char*, const char*, int, int, const char*> casos[] = {
        {"", "Outros Débitos - ICMS", 4, 1, "Campos não foram preenchidos.(Tipo)"},
        {"ICMS", "", 4, 1, "Campos não foram preenchidos.(Detalhe)"},
        {"ICMS", "Outros Débitos - ICMS", 0, 1, "Código da empresa é obrigatório"},
        {"ICMS", "Outros Débitos - ICMS", 4, 0, "Id da Apuração é obrigatório"},
        {"PIS", "Outros Débitos - PIS", 4, 1,
         "Os Tipos de Apuração só podem ser :\"ICMS,ST,IPI,DIFAL\". Por favor verifique!"},
    };
    for (const auto& [tipo, detalhe, empresa, id, texto] : casos) {
        try {
            std::unique_ptr<TF_ApuracaoICMSCadHistorico> l(
                ui::CreateForm<TF_ApuracaoICMSCadHistorico>(nullptr, tipo, detalhe, empresa, id, 0));
            ADD_FAILURE() << "created: " << texto;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), texto);
        }
    }
}

TEST_F(AjustesTest, AClosedMonthRefusesItsStateListsToo) {
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-10' WHERE id_apuracao_icms IN (1, 2)");
    exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st, "
         "id_apuracao_icms, id_historico_icms, valor) VALUES (1, 31, 1, 10, 3)");
    // One stamp is enough: the month is open only while both are empty.
    for (const char* tipo : {"ST", "ICMS", "DIFAL"}) {
        SCOPED_TRACE(tipo);
        const int id = std::string(tipo) == "ST" ? 31 : std::string(tipo) == "DIFAL" ? 41 : 1;
        auto& l = abreLista(tipo, std::string("Outros Débitos - ") + tipo, id);
        for (ui::SpeedButton* b : {l.B_Novo, l.B_Altera, l.B_Exclui}) {
            if (!b->Enabled()) continue;
            dialogs.expectMessageBox("Apuração já está fechada.", "Informação");
            EXPECT_THROW(b->Click(), ui::SilentAbort);
        }
    }
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms_st_item"), "1");
}

TEST_F(AjustesTest, ACopyFromAPartialOpensButIsNotDeletedFromThePrincipalsList) {
    auto& l = abreLista("ICMS", "Outros Débitos - ICMS", 1);
    ASSERT_EQ(l.MainTable->RecordCount(), 2);
    ASSERT_TRUE(l.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(108)));
    l.dbgrid_PricipalCellClick(nullptr);
    EXPECT_FALSE(l.B_Exclui->Enabled());
    EXPECT_FALSE(l.Exclui1->Enabled());
    EXPECT_TRUE(l.B_Altera->Enabled());
    bool aberto = false;
    noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        aberto = true;
        // Only leaving is possible.
        EXPECT_TRUE(e.edt_Codigo->ReadOnly());
        EXPECT_FALSE(e.Grava1->Enabled());
        EXPECT_TRUE(e.B_Sair->Enabled());
    });
    l.B_AlteraClick(nullptr);
    EXPECT_TRUE(aberto);
    l.B_ExcluiClick(nullptr);
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE id_apuracao_icms_item = 108"), "1");
    // The user's permissions still hold on an entry of the month's own.
    exec("UPDATE norda.usuario_permissao SET no_delete = 1");
    auto& m = abreLista("ICMS", "Outros Débitos - ICMS", 1);
    ASSERT_TRUE(m.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(109)));
    m.dbgrid_PricipalCellClick(nullptr);
    EXPECT_FALSE(m.B_Exclui->Enabled());
}

TEST_F(AjustesTest, DeletingAnEntryTakesItsCopiesAndWhatHangsOnThem) {
    exec("INSERT INTO norda_fis.ressarcimento (id_ressarcimento, id_apuracao_icms_item, tipo_tabela, valor) VALUES "
         "(1, 107, 'Q25', 2), (2, 108, 'Q25', 2)");
    exec("INSERT INTO norda_fis.historico_icms_inf_adicionais (id_hist_icms_adicionais, id_apuracao_icms_item, "
         "numero_processo) VALUES (1, 108, '123')");
    exec("INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item, numero_documento, "
         "tipo, modelo) VALUES (1, 108, 77, 'E', 1)");
    exec("INSERT INTO norda_mat.unidade_medida VALUES ('KG', 'Quilo') ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida) VALUES (900, 'SAL', 'KG') "
         "ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material, "
         "valor_ajuste) VALUES (1, 1, 900, 30)");
    // The partial's own list deletes its entry, with the principal's copy.
    auto& l = abreLista("ICMS", "Outros Débitos - ICMS", 2, 1);
    ASSERT_TRUE(l.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(107)));
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    l.B_ExcluiClick(nullptr);
    EXPECT_EQ(n("SELECT string_agg(id_apuracao_icms_item::text, ',' ORDER BY 1) FROM norda_fis.apuracao_icms_item"),
              "109");
    for (const char* t :
         {"ressarcimento", "historico_icms_inf_adicionais", "historico_icms_doc", "historico_icms_doc_itens"})
        EXPECT_EQ(n(std::string("SELECT count(*) FROM norda_fis.") + t), "0") << t;
}

TEST_F(AjustesTest, AnAutomaticEntryIsDeletedOnlyAfterTwoYeses) {
    auto& l = abreLista("ICMS", "Outros Débitos - ICMS", 1);
    ASSERT_TRUE(l.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(109)));
    dialogs
        .expectConfirmation("Este registro foi gerado automaticamente pelo processo de apuração. Confirma a "
                            "exclusão?")
        .answer(ui::mrNo);
    l.B_ExcluiClick(nullptr);
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE id_apuracao_icms_item = 109"), "1");
    dialogs
        .expectConfirmation("Este registro foi gerado automaticamente pelo processo de apuração. Confirma a "
                            "exclusão?")
        .answer(ui::mrYes);
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    l.B_ExcluiClick(nullptr);
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE id_apuracao_icms_item = 109"), "0");
}

TEST_F(AjustesTest, ACodeTheFigureDoesNotCountIsRefused) {
    struct Caso {
        const char* tipo;
        const char* detalhe;
        int id;
        int codigo;
        bool aceito;
    };
    const Caso casos[] = {
        {"ICMS", "Outros Débitos - ICMS", 1, 10, true},
        {"ICMS", "Outros Débitos - ICMS", 1, 11, false},  // a credit
        {"ICMS", "Outros Débitos - ICMS", 1, 23, false},  // a debit outside the assessment
        {"ICMS", "Outros Débitos - ICMS", 1, 999, false}, // no such code
        {"ICMS", "Valores recolhidos ou a recolher extra-apuração - ICMS", 1, 23, true},
        {"ICMS", "Valores recolhidos ou a recolher extra-apuração - ICMS", 1, 24, false}, // would count as a deduction
        {"ICMS", "Deduções - ICMS", 1, 25, true},
        {"ICMS", "Deduções - ICMS", 1, 24, false},
        {"IPI", "Outros Créditos - ICMS IPI", 1, 1, true},
        {"ST", "Outros Débitos - ICMS ST", 31, 23, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.detalhe) + " " + std::to_string(c.codigo));
        exec("DELETE FROM norda_fis.apuracao_icms_st_item");
        auto& l = abreLista(c.tipo, c.detalhe, c.id);
        const int antes = l.MainTable->RecordCount();
        noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
            e.edt_Codigo->SetFocus();
            uitest::type(e.edt_Codigo, QString::fromStdString(std::to_string(c.codigo)));
            if (!c.aceito) dialogs.expectMessageBox("Histórico não cadastrado.", "Advertência");
            e.edt_Valor->SetFocus();
            uitest::type(e.edt_Valor, "12,50");
            if (e.edtCodAjuste->Visible()) {
                e.edtCodAjuste->SetFocus();
                uitest::type(e.edtCodAjuste, "MS020001");
            }
            if (!c.aceito) dialogs.expectMessageBox("Histórico não cadastrado.", "Advertência");
            clica(e.B_Grava);
        });
        clica(l.B_Novo);
        l.MainTable->Close();
        l.MainTable->Open();
        EXPECT_EQ(l.MainTable->RecordCount(), antes + (c.aceito ? 1 : 0));
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    EXPECT_EQ(n("SELECT string_agg(id_historico_icms || ':' || valor || ':' || origem, ' ' ORDER BY "
                "id_apuracao_icms_item) FROM norda_fis.apuracao_icms_item WHERE id_apuracao_icms_item NOT IN (107, "
                "108, 109)"),
              "10:12.50:M 23:12.50:M 25:12.50:M");
    EXPECT_EQ(n("SELECT id_historico_ipi || ':' || valor FROM norda_fis.apuracao_ipi_item"), "1:12.50");
}

TEST_F(AjustesTest, TheEditorsWindowFollowsTheTaxKindAndTheEntrysOrigin) {
    exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor) "
         "VALUES (1, 1, 1, 4)");
    auto& ipi = abreLista("IPI", "Outros Créditos - ICMS IPI", 1);
    ASSERT_EQ(ipi.MainTable->RecordCount(), 1);
    noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        EXPECT_EQ(e.Width(), 642);
        EXPECT_EQ(e.Height(), 245);
        EXPECT_FALSE(e.PageControl1->isVisible());
        EXPECT_FALSE(e.edtCodAjuste->isVisible());
        EXPECT_FALSE(e.txtSubItem->isVisible());
    });
    ipi.B_AlteraClick(nullptr);

    // An ICMS entry has its three tabs; one of origin "U" keeps only the reimbursement tab.
    auto& icms = abreLista("ICMS", "Outros Débitos - ICMS", 1);
    for (bool origemU : {false, true}) {
        SCOPED_TRACE(origemU);
        if (origemU) exec("UPDATE norda_fis.apuracao_icms_item SET origem = 'U' WHERE id_apuracao_icms_item = 108");
        ASSERT_TRUE(icms.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(108)));
        noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
            EXPECT_EQ(e.Width(), 699);
            EXPECT_EQ(e.Height(), 606);
            EXPECT_TRUE(e.PageControl1->isVisible());
            EXPECT_TRUE(e.TabRessarcimento->TabVisible());
            EXPECT_EQ(e.TabInfoAdicional->TabVisible(), !origemU);
            EXPECT_EQ(e.TabDocumentos->TabVisible(), !origemU);
        });
        icms.B_AlteraClick(nullptr);
    }
}

TEST_F(AjustesTest, TheReimbursementLinesFollowTheCodesSubItem) {
    auto& l = abreLista("ICMS", "Outros Débitos - ICMS", 1);
    struct Caso {
        int codigo;
        const char* tabela;   // empty: nothing added
        const char* primeira; // title of the first column
        bool colunas[5];      // I.E., Nota Fiscal, Data, Código Autorização, Valor
        bool editaveis[6];    // I.E., NF, Inicial, Final, Autorização, Valor
    };
    const Caso casos[] = {
        {20, "Q25", "I.E.", {true, false, false, false, true}, {true, false, false, false, false, true}},
        {21, "Q26", "I.E.Substituído", {true, true, true, false, true}, {true, true, true, true, false, true}},
        {26, "Q27", "I.E.Substituído", {true, true, false, false, true}, {true, true, false, false, false, true}},
        {27, "Q28", "I.E.Substituído", {false, false, false, true, true}, {false, false, false, false, true, true}},
        {22, "", nullptr, {false, false, false, false, false}, {false, false, false, false, false, false}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
            e.edt_Codigo->SetFocus();
            uitest::type(e.edt_Codigo, QString::fromStdString(std::to_string(c.codigo)));
            e.edt_Valor->SetFocus();
            uitest::type(e.edt_Valor, "100,00");
            e.edtCodAjuste->SetFocus();
            uitest::type(e.edtCodAjuste, "MS020001");
            e.edt_Valor->SetFocus();
            e.B_AdicionaClick(nullptr);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(e.DBGrid1->Columns(i)->Visible(), c.colunas[i]) << "column " << i;
            if (c.primeira) {
                EXPECT_EQ(e.DBGrid1->Columns(0)->Caption(), c.primeira);
            }
            const std::initializer_list<ui::Edit*> campos{
                e.edt_IE, e.edt_NF, e.dte_Inicial, e.dte_Final, e.edt_CodAutorizacao, e.edt_ValorRessarcimento};
            int k = 0;
            for (ui::Control* campo : campos)
                EXPECT_EQ(campo->Enabled(), c.editaveis[k++]) << "field " << k - 1;
            if (*c.tabela) {
                // What the group lets the clerk type.
                const std::pair<ui::Edit*, const char*> textos[] = {{e.edt_IE, "123456789012"},
                                                                    {e.edt_NF, "4512"},
                                                                    {e.edt_CodAutorizacao, "AUT-77"},
                                                                    {e.edt_ValorRessarcimento, "40,00"}};
                for (const auto& [campo, texto] : textos) {
                    if (!campo->Enabled()) continue;
                    campo->SetFocus();
                    uitest::type(campo, texto);
                }
                e.B_GravaRessarcimentoClick(nullptr);
                // Written: every field locked again until the next "Inclui Ressarcimento".
                for (ui::Control* campo : campos)
                    EXPECT_FALSE(campo->Enabled());
            }
            clica(e.B_Grava);
        });
        clica(l.B_Novo);
    }
    // Lines refer to the saved entry and come with their table; the month's period stays where the
    // group takes dates; what the group does not take is cleared.
    const std::string linhas =
        "SELECT string_agg(r.tipo_tabela || ':' || coalesce(r.ie, '-') || ':' || coalesce(r.nota_fiscal::text, '-') || "
        "':' "
        "|| coalesce(r.codigo_autorizacao, '-') || ':' || r.valor || ':' || i.id_historico_icms || ':' || "
        "coalesce(to_char(r.data_inicial, 'DD/MM'), '-'), ' ' ORDER BY r.id_ressarcimento) FROM "
        "norda_fis.ressarcimento r JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms_item = "
        "r.id_apuracao_icms_item";
    EXPECT_EQ(n(linhas), "Q25:123456789012:-:-:40.00:20:- Q26:123456789012:4512:-:40.00:21:01/03 "
                         "Q27:123456789012:4512:-:40.00:26:- Q28:-:-:AUT-77:40.00:27:-");
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE id_historico_icms = 22"), "1");

    // "Exclui Ressarcimento" deletes the line at once and shows the empty grid.
    const std::string q27 = n("SELECT id_apuracao_icms_item FROM norda_fis.apuracao_icms_item WHERE "
                              "id_historico_icms = 26");
    ASSERT_TRUE(l.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(std::stoi(q27))));
    noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        ASSERT_EQ(e.Q_Ressarcimento.RecordCount(), 1);
        EXPECT_TRUE(e.DBGrid1->Columns(1)->Visible());
        EXPECT_FALSE(e.DBGrid1->Columns(2)->Visible());
        e.B_ExcluiClick(nullptr);
        EXPECT_TRUE(e.Q_Ressarcimento.Active());
        EXPECT_EQ(e.Q_Ressarcimento.RecordCount(), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(e.DBGrid1->Columns(i)->Visible()) << "column " << i;
        EXPECT_TRUE(e.B_Adiciona->Enabled());
        EXPECT_TRUE(e.B_Exclui->Enabled());
        // Nothing left to delete: nothing happens.
        e.B_ExcluiClick(nullptr);
    });
    l.B_AlteraClick(nullptr);
    EXPECT_EQ(n("SELECT string_agg(tipo_tabela, ' ' ORDER BY id_ressarcimento) FROM norda_fis.ressarcimento"),
              "Q25 Q26 Q28");

    // A code without sub-item takes no line.
    ASSERT_TRUE(l.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(109)));
    exec("UPDATE norda_fis.apuracao_icms_item SET automatico = 0 WHERE id_apuracao_icms_item = 109");
    l.MainTable->Close();
    l.MainTable->Open();
    ASSERT_TRUE(l.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(109)));
    noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        dialogs.expectError("Não existe SubItem para ressarcimento!");
        EXPECT_THROW(e.B_AdicionaClick(nullptr), ui::SilentAbort);
    });
    l.B_AlteraClick(nullptr);
}

TEST_F(AjustesTest, AnIpiEntryTypedBeforeTheMonthsFirstRunMakesTheMonthsIpiRow) {
    // The month has not been run: no IPI row yet.
    exec("DELETE FROM norda_fis.apuracao_ipi");
    exec("UPDATE norda_fis.apuracao_icms SET ano = 2024, mes = 3 WHERE id_apuracao_icms = 1");
    auto& l = abreLista("IPI", "Outros Créditos - ICMS IPI", 1);
    ASSERT_EQ(l.MainTable->RecordCount(), 0);
    noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        e.edt_Codigo->SetFocus();
        uitest::type(e.edt_Codigo, "1");
        e.edt_Valor->SetFocus();
        uitest::type(e.edt_Valor, "7,25");
        clica(e.B_Grava);
    });
    clica(l.B_Novo);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(n("SELECT id_apuracao_ipi || ':' || codigo_empresa || ':' || ano || ':' || mes || ':' || "
                "to_char(data_inicial, 'YYYY-MM-DD') || ':' || coalesce(imposto_recolher::text, '-') FROM "
                "norda_fis.apuracao_ipi"),
              "1:4:2024:3:2024-03-01:-");
    EXPECT_EQ(n("SELECT id_apuracao_ipi || ':' || id_historico_ipi || ':' || valor FROM norda_fis.apuracao_ipi_item"),
              "1:1:7.25");
    // The list shows it, and a second entry finds the row there.
    EXPECT_EQ(l.MainTable->RecordCount(), 1);
    noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        e.edt_Codigo->SetFocus();
        uitest::type(e.edt_Codigo, "1");
        e.edt_Valor->SetFocus();
        uitest::type(e.edt_Valor, "1,00");
        clica(e.B_Grava);
    });
    clica(l.B_Novo);
    EXPECT_EQ(n("SELECT count(*) || ':' || sum(valor) FROM norda_fis.apuracao_ipi_item"), "2:8.25");
    EXPECT_EQ(n("SELECT count(*) FROM norda_fis.apuracao_ipi"), "1");
}

} // namespace

namespace {

class DocumentosTest : public AjustesTest {
protected:
    void SetUp() override {
        AjustesTest::SetUp();
        exec("INSERT INTO norda_mat.unidade_medida VALUES ('KG', 'Quilo') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida) VALUES (900, 'SAL', 'KG'), "
             "(901, 'PIMENTA', 'KG') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
             "valor, origem, codigo_ajuste) VALUES (110, 1, 20, 100, 'M', 'MS020018')");
        exec("INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item, "
             "id_entidade_emitente, numero_documento, tipo, emissao, modelo) VALUES (1, 110, 900, 77, 'E', DATE "
             "'2024-03-05', 1)");
        exec("INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material) "
             "VALUES (1, 1, 900), (2, 1, 901)");
        exec("SELECT setval('norda_fis.sq_hist_icms_doc_itens', 2)");
    }
    void TearDown() override {
        // The lookups' participants and materials go too, once no document item names them, so that
        // the next test (or run) can add them again.
        exec("DELETE FROM norda_fis.historico_icms_doc_itens");
        exec("DELETE FROM norda_fin.cliente WHERE id_entidade BETWEEN 501 AND 504");
        exec("DELETE FROM norda_mat.fornecedor WHERE id_entidade BETWEEN 501 AND 504");
        exec("DELETE FROM norda_ven.entidade WHERE codigo_entidade BETWEEN 501 AND 504");
        exec("DELETE FROM norda_mat.material WHERE codigo_material BETWEEN 902 AND 904");
        AjustesTest::TearDown();
    }
    // The editor of entry 110, on its documents or information.
    void naEntrada(std::function<void(TF_ApuracaoICMSInserirCadHistorico&)> passos) {
        auto& l = abreLista("ICMS", "Outros Débitos - ICMS", 1);
        ASSERT_TRUE(l.MainTable->Locate("ID_APURACAO_ICMS_ITEM", db::Variant(110)));
        bool rodou = false;
        noEditor([&](TF_ApuracaoICMSInserirCadHistorico& e) {
            passos(e);
            rodou = true;
        });
        l.B_AlteraClick(nullptr);
        EXPECT_TRUE(rodou);
    }
};

TEST_F(DocumentosTest, TheItemsAddUpToTheEntrysValueAtMost) {
    naEntrada([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        ASSERT_EQ(e.Q_Documentos.RecordCount(), 1);
        bool aberto = false;
        quandoAberta<TF_ApuracaoICMSInserirDocumentos>([&](TF_ApuracaoICMSInserirDocumentos* d) {
            aberto = true;
            EXPECT_EQ(d->Caption(), "Detalhes Documentos");
            // A model without access key keeps the field locked; an electronic one opens it.
            EXPECT_FALSE(d->DBEChaveAcesso->Enabled());
            e.Q_Documentos.FieldByName("MODELO").AsInteger(24);
            d->DBEModeloExit(d->DBEModelo);
            EXPECT_TRUE(d->DBEChaveAcesso->Enabled());
            EXPECT_EQ(e.Q_Documentos.FieldByName("MODELO_DESCRICAO").AsString(), "Nota Fiscal Eletrônica");
            ASSERT_EQ(d->Q_Itens.RecordCount(), 2);
            auto* valor = d->CXG_ItensDBTableView1Column3;
            // Leaving with an item without value is refused.
            dialogs.expectError("Existem itens sem Valor de Ajuste. Por Favor, Verifique!");
            EXPECT_THROW(d->B_SairClick(nullptr), ui::SilentAbort);
            EXPECT_TRUE(d->CXG_ItensDBTableView1->EditCell(0, *valor, "60,00"));
            // One cent above the entry's value: refused, cleared and not written.
            dialogs.expectError("A Soma dos Itens (R$100,01) Não pode ser maior do que o Valor do Ajuste (R$100)");
            EXPECT_FALSE(d->CXG_ItensDBTableView1->EditCell(1, *valor, "40,01"));
            EXPECT_EQ(n("SELECT coalesce(valor_ajuste::text, '-') FROM norda_fis.historico_icms_doc_itens WHERE "
                        "id_doc_item = 2"),
                      "-");
            dialogs.expectWarning("O Valor não pode ser zero ou negativo, Por favor, Verifique!");
            EXPECT_FALSE(d->CXG_ItensDBTableView1->EditCell(1, *valor, "0"));
            // Exactly the entry's value is accepted.
            EXPECT_TRUE(d->CXG_ItensDBTableView1->EditCell(1, *valor, "40,00"));
            // A material already in the document is refused when typed.
            dialogs.expectWarning("Material não cadastrado ou já existe no Documento Histórico de ICMS");
            EXPECT_FALSE(d->CXG_ItensDBTableView1->EditCell(1, *d->CXG_ItensDBTableView1Column1, "900"));
            // The document's own change (its model) is the clerk's to keep or drop on leaving.
            dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            d->B_SairClick(nullptr);
        });
        e.B_AlteraDocClick(nullptr);
        EXPECT_TRUE(aberto);
    });
    EXPECT_EQ(n("SELECT string_agg(codigo_material || ':' || valor_ajuste, ' ' ORDER BY id_doc_item) FROM "
                "norda_fis.historico_icms_doc_itens"),
              "900:60.00 901:40.00");
}

TEST_F(DocumentosTest, AdditionalInformationNeedsADocumentOrAProcessWithItsDescription) {
    naEntrada([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        bool aberto = false;
        quandoAberta<TF_ApuracaoICMSInserirInfoAdicional>([&](TF_ApuracaoICMSInserirInfoAdicional* f) {
            aberto = true;
            EXPECT_EQ(f->Caption(), "Detalhes Informações Adicionais");
            db::Query& q = e.Q_Adicional;
            EXPECT_EQ(q.FieldByName("ORIGEM_PROCESSO").AsString(), "0");
            dialogs.expectWarning(
                "É obrigatório preencher o Documento Arrecadação ou o Número do Processo. Por Favor, Verifique!");
            EXPECT_THROW(f->B_GravaClick(nullptr), ui::SilentAbort);
            q.FieldByName("NUMERO_PROCESSO").AsString("2024.1");
            dialogs.expectWarning("É obrigatório informar uma descrição!");
            EXPECT_THROW(f->B_GravaClick(nullptr), ui::SilentAbort);
            // A collection document alone needs no description.
            q.FieldByName("NUMERO_PROCESSO").Clear();
            q.FieldByName("DOCUMENTO_ARRECADACAO").AsString("DARE 123");
            f->B_GravaClick(nullptr);
        });
        e.B_AddInfoClick(nullptr);
        EXPECT_TRUE(aberto);
        EXPECT_EQ(e.Q_Adicional.RecordCount(), 1);
    });
    EXPECT_EQ(n("SELECT documento_arrecadacao || ':' || origem_processo || ':' || id_apuracao_icms_item FROM "
                "norda_fis.historico_icms_inf_adicionais"),
              "DARE 123:0:110");
}

} // namespace

namespace {

// The document form's lookups: issuer by the document's direction, model, and the materials the
// "+" offers; a typed material code is taken when it is free.
TEST_F(DocumentosTest, TheLookupsFillTheIssuerTheModelAndTheItems) {
    exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome) VALUES (501, 'FRIGORIFICO FORNECEDOR'), "
         "(502, 'MERCADO CLIENTE'), (503, 'CLIENTE INATIVO'), (504, 'FORNECEDOR BLOQUEADO')");
    exec("INSERT INTO norda_mat.fornecedor (id_entidade, situacao, codigo_fornecedor, razao_social, uf) VALUES "
         "(501, 'A', 71, 'FRIGORIFICO FORNECEDOR', 'MS'), (504, 'I', 72, 'FORNECEDOR BLOQUEADO', 'MS')");
    exec("INSERT INTO norda_fin.cliente (codigo_cliente, razao_social, uf, id_entidade, situacao) VALUES "
         "(502, 'MERCADO CLIENTE', 'SP', 502, 'A'), (503, 'CLIENTE INATIVO', 'SP', 503, 'I')");
    exec("INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, situacao) VALUES "
         "(902, 'OREGANO', 'KG', 'A'), (903, 'CRAVO', 'KG', 'B'), (904, 'ALHO', 'KG', 'A')");
    // Picks the row of the shown lookup whose column holds the value; the rows it listed come back.
    auto escolhe = [](const char* coluna, int valor, std::vector<std::string>& listados) {
        uitest::whenModal([coluna, valor, &listados] {
            auto* p = frame::F_PesquisaGlobal5;
            ASSERT_NE(p, nullptr);
            for (p->Query.First(); !p->Query.Eof(); p->Query.Next())
                listados.push_back(p->Query.Fields(0).AsString());
            ASSERT_TRUE(p->Query.Locate(coluna, db::Variant(valor)));
            p->B_OK->Click();
        });
    };
    naEntrada([&](TF_ApuracaoICMSInserirCadHistorico& e) {
        bool aberto = false;
        quandoAberta<TF_ApuracaoICMSInserirDocumentos>([&](TF_ApuracaoICMSInserirDocumentos* d) {
            aberto = true;
            db::Query& doc = e.Q_Documentos;
            // Incoming: the active suppliers.
            std::vector<std::string> listados;
            escolhe("Cód. Entidade", 501, listados);
            d->B_EmitenteClick(nullptr);
            EXPECT_EQ(listados, std::vector<std::string>{"71"});
            EXPECT_EQ(doc.FieldByName("ID_ENTIDADE_EMITENTE").AsString(), "501");
            EXPECT_EQ(doc.FieldByName("RAZAO_SOCIAL").AsString(), "FRIGORIFICO FORNECEDOR");
            // Outgoing: the active customers, and the label names the addressee.
            doc.FieldByName("TIPO").AsString("S");
            d->DBRDG_TipoClick(d->DBRDG_Tipo);
            EXPECT_EQ(d->lblEmitente->Caption(), "Destinatário");
            EXPECT_EQ(d->lblEmitente->Left(), 39);
            listados.clear();
            escolhe("Cód. Entidade", 502, listados);
            d->B_EmitenteClick(nullptr);
            EXPECT_EQ(listados, std::vector<std::string>{"502"});
            EXPECT_EQ(doc.FieldByName("RAZAO_SOCIAL").AsString(), "MERCADO CLIENTE");
            // A typed entity that does not exist is refused and cleared.
            doc.FieldByName("ID_ENTIDADE_EMITENTE").AsInteger(999);
            dialogs.expectWarning("Emitente/Destinatário não encontrado, Por Favor, Verifique!");
            EXPECT_THROW(d->DBEEmitenteExit(d->DBEEmitente), ui::SilentAbort);
            EXPECT_TRUE(doc.FieldByName("ID_ENTIDADE_EMITENTE").IsNull());
            EXPECT_TRUE(doc.FieldByName("RAZAO_SOCIAL").IsNull());
            listados.clear();
            escolhe("Cód. Entidade", 502, listados);
            d->B_EmitenteClick(nullptr);

            // A typed model that does not exist is cleared (the form goes on); the lookup's choice
            // brings its description and, for an electronic model, the access key.
            doc.FieldByName("MODELO").AsInteger(9999);
            dialogs.expectWarning("Modelo de Documento não encontrado. Por Favor, Verifique!");
            d->DBEModeloExit(d->DBEModelo);
            EXPECT_TRUE(doc.FieldByName("MODELO").IsNull());
            EXPECT_FALSE(d->DBEChaveAcesso->Enabled());
            listados.clear();
            escolhe("Id.", 24, listados);
            d->B_ModeloClick(nullptr);
            EXPECT_EQ(doc.FieldByName("MODELO").AsString(), "24");
            EXPECT_EQ(doc.FieldByName("MODELO_DESCRICAO").AsString(), "Nota Fiscal Eletrônica");
            EXPECT_TRUE(d->DBEChaveAcesso->Enabled());

            // "+" offers the active materials the document does not hold yet.
            listados.clear();
            escolhe("CODIGO_MATERIAL", 902, listados);
            d->B_AddClick(nullptr);
            for (const char* fora : {"900", "901", "903"})
                EXPECT_EQ(std::count(listados.begin(), listados.end(), fora), 0) << fora;
            EXPECT_EQ(std::count(listados.begin(), listados.end(), "902"), 1);
            EXPECT_EQ(std::count(listados.begin(), listados.end(), "904"), 1);
            ASSERT_EQ(d->Q_Itens.RecordCount(), 3);
            EXPECT_EQ(n("SELECT string_agg(codigo_material::text, ' ' ORDER BY id_doc_item) FROM "
                        "norda_fis.historico_icms_doc_itens"),
                      "900 901 902");
            // A free material typed over the new item's code is taken and written at once.
            auto* material = d->CXG_ItensDBTableView1Column1;
            EXPECT_TRUE(d->CXG_ItensDBTableView1->EditCell(2, *material, "904"));
            dialogs.expectWarning("Material não cadastrado ou já existe no Documento Histórico de ICMS");
            EXPECT_FALSE(d->CXG_ItensDBTableView1->EditCell(2, *material, "903"));
            EXPECT_EQ(n("SELECT string_agg(codigo_material::text, ' ' ORDER BY id_doc_item) FROM "
                        "norda_fis.historico_icms_doc_itens"),
                      "900 901 904");
            auto* valor = d->CXG_ItensDBTableView1Column3;
            EXPECT_TRUE(d->CXG_ItensDBTableView1->EditCell(0, *valor, "50,00"));
            EXPECT_TRUE(d->CXG_ItensDBTableView1->EditCell(1, *valor, "30,00"));
            EXPECT_TRUE(d->CXG_ItensDBTableView1->EditCell(2, *valor, "20,00"));
            d->B_GravaClick(nullptr);
        });
        e.B_AlteraDocClick(nullptr);
        EXPECT_TRUE(aberto);
    });
    EXPECT_EQ(n("SELECT tipo || ':' || id_entidade_emitente || ':' || modelo FROM norda_fis.historico_icms_doc"),
              "S:502:24");
    EXPECT_EQ(n("SELECT string_agg(codigo_material || ':' || valor_ajuste, ' ' ORDER BY id_doc_item) FROM "
                "norda_fis.historico_icms_doc_itens"),
              "900:50.00 901:30.00 904:20.00");
}

} // namespace
