// The category editor's child lists on the real server: the code conversions of "Importação XML"
// with their dialog, the EFD adjustments by state, the state exceptions, the freight natures and
// the allowed users, driven through the modal editor; the category's delete taking them along.
#include "categories/U_AdicionaDEPARA.h"
#include "categories/U_Categoria_Nota_Entrada.h"
#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"

#include "frame/C_PesquisaGlobal.h"
#include "frame/C_PesquisaGlobal2.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/ui/Application.h"
#include "tests/categories/EditorCategoria.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/ModalWatch.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

namespace {

using Detalhe = TF_Categoria_Nota_Entrada_Detalhe;

constexpr const char* kInformacao = ".:: Informação ::.";

constexpr const char* kFixture = R"(
DELETE FROM norda_mat.depara_natureza_operacao;
DELETE FROM norda_mat.depara_situacao_tributaria;
DELETE FROM norda_mat.depara_situacao_tributaria_ipi;
DELETE FROM norda_mat.depara_st_pis_cofins;
DELETE FROM norda_mat.categoria_ajustes_efd;
DELETE FROM norda_mat.categoria_excecao_uf_cfop;
DELETE FROM norda_mat.categoria_entrada_nat_frete;
DELETE FROM norda_mat.categoria_entrada_usuario;
DELETE FROM norda_mat.categoria_nota_entrada;
DELETE FROM norda_fis.situacao_tributaria;
DELETE FROM norda_fis.situacao_tributaria_ipi;
DELETE FROM norda_fis.situacao_tributaria_pis_cofins;
DELETE FROM norda_fis.base_credito_pis_cofins;
DELETE FROM norda.usuario_permissao;
INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao)
VALUES (5102, 'VENDA DE MERCADORIA', 'S'), (1102, 'COMPRA PARA COMERCIALIZACAO', 'E'), (1101, 'COMPRA PARA INDUSTRIALIZACAO', 'E')
ON CONFLICT (codigo_natureza_operacao) DO UPDATE SET descricao = excluded.descricao;
INSERT INTO norda_fis.situacao_tributaria VALUES ('000', 'TRIBUTADA INTEGRALMENTE'), ('090', 'OUTRAS');
INSERT INTO norda_fis.situacao_tributaria_ipi VALUES ('50', 'SAIDA TRIBUTADA'), ('00', 'ENTRADA COM RECUPERACAO DE CREDITO');
INSERT INTO norda_fis.situacao_tributaria_pis_cofins VALUES (1, 'OPERACAO TRIBUTAVEL'), (50, 'OPERACAO COM DIREITO A CREDITO');
INSERT INTO norda_fis.base_credito_pis_cofins VALUES (1, 'AQUISICAO DE BENS PARA REVENDA'), (7, 'FRETE NA OPERACAO DE VENDA');
INSERT INTO norda.usuario_permissao VALUES ('CLERK', 0, 0, 0), ('LEITOR', 1, 1, 1);
UPDATE norda.config_norda SET plano_contas_unificado = 0, codigo_pais_empresa = 1058;
DELETE FROM norda_fis.historico_icms WHERE id_historico_icms BETWEEN 900 AND 999;
INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao)
VALUES (901, 'CREDITO PRESUMIDO', 'C', 0, 0), (902, 'ESTORNO DE DEBITO', 'C', 1, 0), (903, 'OUTRO CREDITO', 'C', 0, 0),
       (904, 'ENERGIA EXTRA-APURACAO', 'C', 0, 1);
)";

class ListasTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("SELECT set_config('norda.usuario', 'CLERK', false)");
        const std::string fixture = kFixture;
        for (size_t inicio = 0, fim; (fim = fixture.find(";\n", inicio)) != std::string::npos; inicio = fim + 2)
            exec(fixture.substr(inicio, fim - inicio));
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
        lista = ui::CreateForm<TF_Categoria_Nota_Entrada>(nullptr);
        q().Open();
    }
    void TearDown() override {
        if (lista) lista->Free();
        uitest::processEvents();
        ui::application().OnException = anterior;
        EXPECT_TRUE(erros.empty()) << erros.front();
        FrameDbTest::TearDown();
    }

    db::Query& q() { return lista->Q_Categoria; }
    Detalhe& d() { return *lista->F_Categoria_Nota_Entrada_Detalhe; }
    std::string contagem(const std::string& tabela, const std::string& condicao = "true") {
        return value("SELECT count(*) FROM " + tabela + " WHERE " + condicao);
    }

    // Opens the editor (new, or on the stored category 500) and runs the steps in it; it closes
    // without saving afterwards.
    void noEditor(bool nova, const std::function<void(Detalhe&)>& passos) {
        if (!nova) {
            q().Close();
            q().Open();
            ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 500));
        }
        categoriatest::noEditor(*lista, nova, passos);
    }
    void existente(const std::string& colunas = {}, const std::string& valores = {}) {
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, forma_pgto_sefaz" +
             (colunas.empty() ? "" : ", " + colunas) + ") VALUES (500, 'EXISTENTE', '01'" +
             (valores.empty() ? "" : ", " + valores) + ")");
    }
    // Runs the steps in the next modal window (the conversion dialog, a lookup).
    static void naJanela(const std::function<void()>& passos) { uitest::whenModal(passos); }

    uitest::Dialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
    TF_Categoria_Nota_Entrada* lista = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Code conversions.

TEST_F(ListasTest, AnAddOnANewCategorySavesItFirstAndThePairCarriesItsKeyWithBothDescriptions) {
    std::string chave;
    noEditor(true, [&](Detalhe& e) {
        q().FieldByName("DESCRICAO").AsString("NOVA COM DE PARA");
        q().FieldByName("FORMA_PGTO_SEFAZ").AsString("01");
        chave = q().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString();
        bool abriu = false;
        naJanela([&] {
            abriu = true;
            ASSERT_NE(F_AdicionaDEPARA, nullptr);
            EXPECT_EQ(F_AdicionaDEPARA->Caption(), "Adicionar DE PARA CFOP");
            // The category is stored before the dialog opens.
            EXPECT_EQ(contagem("norda_mat.categoria_nota_entrada", "sequencial_categoria_entrada = " + chave), "1");
            F_AdicionaDEPARA->edt_CodigoDE->SetText("5102");
            F_AdicionaDEPARA->edt_CodigoPara->SetText(" 1102 ");
            F_AdicionaDEPARA->B_Grava->Click();
        });
        e.DEPARA("CFOP").adiciona->Click();
        EXPECT_TRUE(abriu);
        EXPECT_EQ(F_AdicionaDEPARA, nullptr);
        db::Query& l = e.q_NatOperacao;
        ASSERT_EQ(l.RecordCount(), 1);
        EXPECT_EQ(l.FieldByName("NOME").AsString(), "VENDA DE MERCADORIA");
        EXPECT_EQ(l.FieldByName("NOME_1").AsString(), "COMPRA PARA COMERCIALIZACAO");
        EXPECT_EQ(q().State(), db::DataSetState::Edit);
    });
    // Cancelling the editor keeps the saved category and its pair.
    EXPECT_EQ(value("SELECT sequencial_categoria_entrada || ':' || codigo_natureza_operacao_de || '>' || "
                    "codigo_natureza_operacao_para FROM norda_mat.depara_natureza_operacao"),
              chave + ":5102>1102");
    EXPECT_EQ(contagem("norda_mat.categoria_nota_entrada", "sequencial_categoria_entrada = " + chave), "1");
}

TEST_F(ListasTest, NovoInTheDialogSavesThePairAndStartsTheNextWithANewKey) {
    existente();
    noEditor(false, [&](Detalhe& e) {
        naJanela([&] {
            auto* f = F_AdicionaDEPARA;
            f->edt_CodigoDE->SetText("50");
            f->edt_CodigoPara->SetText("00");
            const std::string primeira = e.q_CSTIPI.FieldByName("ID_DEPARA_ST_IPI").AsString();
            f->B_Novo->Click();
            EXPECT_EQ(contagem("norda_mat.depara_situacao_tributaria_ipi", "id_depara_st_ipi = " + primeira), "1");
            EXPECT_EQ(e.q_CSTIPI.State(), db::DataSetState::Insert);
            EXPECT_NE(e.q_CSTIPI.FieldByName("ID_DEPARA_ST_IPI").AsString(), primeira);
            EXPECT_EQ(f->edt_CodigoDE->Text(), "");
            EXPECT_EQ(f->edt_CodigoPara->Text(), "");
            f->edt_CodigoDE->SetText("00");
            f->edt_CodigoPara->SetText("50");
            f->B_Grava->Click();
        });
        e.DEPARA("CST IPI").adiciona->Click();
        EXPECT_EQ(e.q_CSTIPI.RecordCount(), 2);
    });
    EXPECT_EQ(value("SELECT string_agg(codigo_situacao_ipi_de || '>' || codigo_situacao_ipi_para, ',' ORDER BY "
                    "id_depara_st_ipi) FROM norda_mat.depara_situacao_tributaria_ipi"),
              "50>00,00>50");
}

TEST_F(ListasTest, EachKindRefusesAnUnregisteredCodeWithItsTextAndAnEmptyOneSilently) {
    existente();
    struct Caso {
        const char* tipo;
        const char* codigo;
        const char* recusa; // null: accepted
        const char* descricao;
    };
    const Caso casos[] = {
        {"CFOP", "1102", nullptr, "COMPRA PARA COMERCIALIZACAO"},
        {"CFOP", "9999", "Natureza de operação não cadastrada.", ""},
        {"CFOP", "11O2", "Natureza de operação não cadastrada.", ""}, // a letter O: no number
        {"CST ICMS", "090", nullptr, "OUTRAS"},
        {"CST ICMS", "90", "Código da situação tributárica ICMS não cadastrado.", ""},
        {"CST IPI", "00", nullptr, "ENTRADA COM RECUPERACAO DE CREDITO"},
        {"CST IPI", "99", "Código da situação tributária IPI não cadastrado.", ""},
        {"CST PIS/COFINS", "50", nullptr, "OPERACAO COM DIREITO A CREDITO"},
        {"CST PIS/COFINS", "01", nullptr, "OPERACAO TRIBUTAVEL"},
        {"CST PIS/COFINS", "5O", "Código da situação tributária PIS/Cofins não cadastrado.", ""},
        {"CST PIS/COFINS", "70", "Código da situação tributária PIS/Cofins não cadastrado.", ""},
    };
    noEditor(false, [&](Detalhe& e) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.tipo) + " " + c.codigo);
            auto* f = ui::application().CreateForm<TF_AdicionaDEPARA>(c.tipo, e);
            for (bool de : {true, false}) {
                ui::Edit* edit = de ? f->edt_CodigoDE : f->edt_CodigoPara;
                edit->SetText(c.codigo);
                if (c.recusa) dialogs.expectMessageBox(c.recusa, kInformacao);
                if (c.recusa)
                    EXPECT_THROW(de ? f->edt_CodigoDEExit(edit) : f->edt_CodigoParaExit(edit), ui::SilentAbort);
                else
                    EXPECT_NO_THROW(de ? f->edt_CodigoDEExit(edit) : f->edt_CodigoParaExit(edit));
                EXPECT_EQ((de ? f->txt_DescricaoDE : f->txt_DescricaoPARA)->Caption(), c.descricao);
                // An empty code says nothing and keeps the focus.
                edit->SetText("  ");
                EXPECT_THROW(de ? f->edt_CodigoDEExit(edit) : f->edt_CodigoParaExit(edit), ui::SilentAbort);
            }
            f->Free();
        }
        EXPECT_THROW(ui::application().CreateForm<TF_AdicionaDEPARA>("", e), std::invalid_argument);
    });
}

TEST_F(ListasTest, APairWithoutACodeIsRefusedByTheListWithTheMissingSide) {
    existente();
    noEditor(false, [&](Detalhe& e) {
        for (const bool faltaDe : {true, false}) {
            SCOPED_TRACE(faltaDe ? "DE" : "PARA");
            naJanela([&] {
                auto* f = F_AdicionaDEPARA;
                (faltaDe ? f->edt_CodigoPara : f->edt_CodigoDE)->SetText(faltaDe ? "090" : "000");
                dialogs.expectMessageBox(faltaDe ? "Código DE deve ser informado." : "Código PARA deve ser informado.",
                                         kInformacao);
                EXPECT_THROW(f->B_Grava->Click(), ui::SilentAbort);
                EXPECT_TRUE(f->Visible());
                // Leaving: the pair is not saved.
                dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
                f->B_Sair->Click();
            });
            e.DEPARA("CST ICMS").adiciona->Click();
        }
    });
    EXPECT_EQ(contagem("norda_mat.depara_situacao_tributaria"), "0");
}

TEST_F(ListasTest, ACancelledLookupStillChecksTheCode) {
    existente();
    noEditor(false, [&](Detalhe& e) {
        auto* f = ui::application().CreateForm<TF_AdicionaDEPARA>("CST IPI", e);
        f->edt_CodigoDE->SetText("77");
        naJanela([] { frame::F_PesquisaGlobal5->B_Cancela->Click(); });
        dialogs.expectMessageBox("Código da situação tributária IPI não cadastrado.", kInformacao);
        EXPECT_THROW(f->b_pesquisaCodigoDE->Click(), ui::SilentAbort);
        // A chosen code is written into the edit and checked.
        naJanela([] {
            auto* p = frame::F_PesquisaGlobal5;
            ASSERT_TRUE(p->Query.Locate("Código", db::Variant("50")));
            p->B_OK->Click();
        });
        f->b_PesquisaCodigoPARA->Click();
        EXPECT_EQ(f->edt_CodigoPara->Text(), "50");
        EXPECT_EQ(f->txt_DescricaoPARA->Caption(), "SAIDA TRIBUTADA");
        f->Free();
    });
}

TEST_F(ListasTest, AStoredPairWhoseCodeLeftItsTableIsListedRefusedByModifyAndDeletable) {
    existente();
    exec("INSERT INTO norda_mat.depara_natureza_operacao VALUES (1, 500, 5102, 1101), (2, 500, 6998, 2998)");
    exec("INSERT INTO norda_mat.depara_st_pis_cofins VALUES (3, 500, '50', '01')");
    noEditor(false, [&](Detalhe& e) {
        db::Query& l = e.q_NatOperacao;
        ASSERT_EQ(l.RecordCount(), 2);
        ASSERT_TRUE(l.Locate("ID_DEPARA_NATUREZA_OPERACAO", 2));
        EXPECT_TRUE(l.FieldByName("NOME").IsNull());
        dialogs.expectMessageBox("Natureza de operação não cadastrada.", kInformacao);
        EXPECT_THROW(e.DEPARA("CFOP").modifica->Click(), ui::SilentAbort);
        dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
        e.DEPARA("CFOP").exclui->Click();
        EXPECT_EQ(F_AdicionaDEPARA, nullptr);

        // The registered pair opens for a change: PARA becomes 1102.
        ASSERT_TRUE(l.Locate("ID_DEPARA_NATUREZA_OPERACAO", 1));
        naJanela([&] {
            auto* f = F_AdicionaDEPARA;
            EXPECT_EQ(f->edt_CodigoDE->Text(), "5102");
            EXPECT_EQ(f->txt_DescricaoPARA->Caption(), "COMPRA PARA INDUSTRIALIZACAO");
            f->edt_CodigoPara->SetText("1102");
            f->B_Grava->Click();
        });
        e.DEPARA("CFOP").modifica->Click();
        ASSERT_EQ(l.RecordCount(), 1);
        EXPECT_EQ(l.FieldByName("NOME_1").AsString(), "COMPRA PARA COMERCIALIZACAO");

        // The last pair gone, modify and delete do nothing.
        db::Query& p = e.q_CstPisCofins;
        ASSERT_EQ(p.RecordCount(), 1);
        EXPECT_EQ(p.FieldByName("DESCRICAO_DE").AsString(), "OPERACAO COM DIREITO A CREDITO");
        dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
        e.DEPARA("CST PIS/COFINS").exclui->Click();
        EXPECT_TRUE(p.IsEmpty());
        e.DEPARA("CST PIS/COFINS").modifica->Click();
        e.DEPARA("CST PIS/COFINS").exclui->Click();
    });
    EXPECT_EQ(value("SELECT string_agg(id_depara_natureza_operacao || ':' || codigo_natureza_operacao_para, ',') "
                    "FROM norda_mat.depara_natureza_operacao"),
              "1:1102");
    EXPECT_EQ(contagem("norda_mat.depara_st_pis_cofins"), "0");
}

// The dialogs of a test that also note, at each message, the DE description the dialog shows then.
class DialogsComDescricao : public uitest::Dialogs {
public:
    std::vector<std::string> descricoesDE;

protected:
    int show(const ui::Message& m) override {
        descricoesDE.push_back(F_AdicionaDEPARA ? F_AdicionaDEPARA->txt_DescricaoDE->Caption() : "<sem diálogo>");
        return uitest::Dialogs::show(m);
    }
};

TEST_F(ListasTest, ModifyChecksDEThenPARAButPARAFirstForPisCofins) {
    existente();
    // DE registered, PARA no longer: the side checked first decides whether DE got its description.
    exec("INSERT INTO norda_mat.depara_situacao_tributaria VALUES (7, 500, '000', '077')");
    exec("INSERT INTO norda_mat.depara_st_pis_cofins VALUES (7, 500, '50', '77')");
    DialogsComDescricao vistos;
    noEditor(false, [&](Detalhe& e) {
        vistos.expectMessageBox("Código da situação tributárica ICMS não cadastrado.", kInformacao);
        EXPECT_THROW(e.DEPARA("CST ICMS").modifica->Click(), ui::SilentAbort);
        EXPECT_EQ(F_AdicionaDEPARA, nullptr) << "the refused dialog is gone";
        vistos.expectMessageBox("Código da situação tributária PIS/Cofins não cadastrado.", kInformacao);
        EXPECT_THROW(e.DEPARA("CST PIS/COFINS").modifica->Click(), ui::SilentAbort);
        EXPECT_EQ(F_AdicionaDEPARA, nullptr);
    });
    EXPECT_EQ(vistos.descricoesDE, (std::vector<std::string>{"TRIBUTADA INTEGRALMENTE", ""}));
}

TEST_F(ListasTest, TheDialogGoesWithItsActionAndOpensEmptyForTheSameTheReopenedOrTheOtherList) {
    existente();
    // PARA no longer registered: "Modifica" is refused inside the dialog's checks.
    exec("INSERT INTO norda_mat.depara_situacao_tributaria VALUES (7, 500, '000', '077')");
    auto naCategoria = [](TF_Categoria_Nota_Entrada& l, const std::function<void(Detalhe&)>& passos) {
        l.Q_Categoria.Close();
        l.Q_Categoria.Open();
        ASSERT_TRUE(l.Q_Categoria.Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 500));
        categoriatest::noEditor(l, false, passos);
    };
    auto recusaModifica = [&](TF_Categoria_Nota_Entrada& l) {
        naCategoria(l, [&](Detalhe& e) {
            ASSERT_TRUE(e.q_CSTICMS.Locate("ID_DEPARA_ST", 7));
            dialogs.expectMessageBox("Código da situação tributárica ICMS não cadastrado.", kInformacao);
            EXPECT_THROW(e.DEPARA("CST ICMS").modifica->Click(), ui::SilentAbort);
        });
        EXPECT_EQ(F_AdicionaDEPARA, nullptr);
    };
    // "Adiciona" in this list: the dialog is new and empty, and the pair lands in this editor's list.
    auto adiciona = [&](TF_Categoria_Nota_Entrada& l, const char* de, const char* para) {
        naCategoria(l, [&](Detalhe& e) {
            bool abriu = false;
            naJanela([&] {
                abriu = true;
                auto* f = F_AdicionaDEPARA;
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->edt_CodigoDE->Text(), "");
                EXPECT_EQ(f->edt_CodigoPara->Text(), "");
                EXPECT_EQ(f->txt_DescricaoPARA->Caption(), "");
                f->edt_CodigoDE->SetText(de);
                f->edt_CodigoPara->SetText(para);
                f->B_Grava->Click();
            });
            e.DEPARA("CST ICMS").adiciona->Click();
            EXPECT_TRUE(abriu);
            EXPECT_EQ(F_AdicionaDEPARA, nullptr);
            EXPECT_TRUE(e.q_CSTICMS.Locate("CODIGO_ST_PARA", db::Variant(std::string(para))));
        });
    };

    // The same list.
    recusaModifica(*lista);
    adiciona(*lista, "090", "000");
    // The list closed and opened again.
    recusaModifica(*lista);
    lista->Free();
    lista = ui::CreateForm<TF_Categoria_Nota_Entrada>(nullptr);
    adiciona(*lista, "000", "000");
    // Two lists open at once: a refusal in one, an add in the other.
    auto* outra = ui::CreateForm<TF_Categoria_Nota_Entrada>(nullptr);
    recusaModifica(*outra);
    adiciona(*lista, "090", "090");
    EXPECT_TRUE(outra->F_Categoria_Nota_Entrada_Detalhe->vCodigo_De.empty()) << "nothing reached the other editor";
    outra->Free();
    EXPECT_EQ(value("SELECT string_agg(codigo_st_de || '>' || codigo_st_para, ',' ORDER BY id_depara_st) "
                    "FROM norda_mat.depara_situacao_tributaria WHERE sequencial_categoria_entrada = 500"),
              "090>000,000>000,090>090,000>077")
        << "the three added (keys from the sequence), then the stored one";
}

TEST_F(ListasTest, AnAddWithoutTheRightToInsertIsRefusedBeforeTheCategoryIsSaved) {
    existente("frete, permitir_transp_interestadual, utiliza_permissao_usuario", "1, 1, 1");
    // The clerk may change categories but not insert rows.
    exec("UPDATE norda.usuario_permissao SET no_insert = 1 WHERE usuario = 'CLERK'");
    struct Caso {
        const char* nome;
        std::function<ui::SpeedButton*(Detalhe&)> botao;
    };
    const Caso casos[] = {
        {"conversão de CFOP", [](Detalhe& e) { return e.DEPARA("CFOP").adiciona; }},
        {"ajuste por UF", [](Detalhe& e) { return e.Spb_AdicionarBeneficioFiscal; }},
        {"estado do transporte", [](Detalhe& e) { return e.Spb_IncluirExcecaoUF; }},
        {"natureza do frete", [](Detalhe& e) { return e.btn_AddComplemento; }},
        {"usuário", [](Detalhe& e) { return e.btnAdiciona; }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        noEditor(false, [&](Detalhe& e) {
            q().FieldByName("DESCRICAO").AsString("MUDADA SEM GRAVAR");
            ui::SpeedButton* b = c.botao(e);
            ASSERT_TRUE(b->Enabled());
            dialogs.expectWarning("Usuário sem permissão para incluir registros!");
            EXPECT_FALSE(frametest::onModal([&] { EXPECT_THROW(b->Click(), ui::SilentAbort); },
                                            [](QWidget* w) { w->close(); }))
                << "no dialog, no lookup";
            EXPECT_EQ(F_AdicionaDEPARA, nullptr);
            EXPECT_EQ(q().State(), db::DataSetState::Edit) << "the change is still the clerk's to save or not";
        });
        EXPECT_EQ(value("SELECT descricao FROM norda_mat.categoria_nota_entrada"), "EXISTENTE") << "nothing saved";
    }
    for (const char* t : {"depara_natureza_operacao", "categoria_ajustes_efd", "categoria_excecao_uf_cfop",
                          "categoria_entrada_nat_frete", "categoria_entrada_usuario"})
        EXPECT_EQ(contagem(std::string("norda_mat.") + t), "0") << t;
}

TEST_F(ListasTest, DeletingACategoryEmptiesItsListsInTheSameTransaction) {
    existente();
    exec(
        "INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (501, 'OUTRA')");
    const std::string tabelas[] = {"norda_mat.depara_natureza_operacao",       "norda_mat.depara_situacao_tributaria",
                                   "norda_mat.depara_situacao_tributaria_ipi", "norda_mat.depara_st_pis_cofins",
                                   "norda_mat.categoria_ajustes_efd",          "norda_mat.categoria_excecao_uf_cfop",
                                   "norda_mat.categoria_entrada_nat_frete",    "norda_mat.categoria_entrada_usuario"};
    for (const char* c : {"500", "501"}) {
        exec(std::string("INSERT INTO norda_mat.depara_natureza_operacao VALUES (") + c + ", " + c + ", 5102, 1102)");
        exec(std::string("INSERT INTO norda_mat.depara_situacao_tributaria VALUES (") + c + ", " + c +
             ", '000', '090')");
        exec(std::string("INSERT INTO norda_mat.depara_situacao_tributaria_ipi VALUES (") + c + ", " + c +
             ", '50', '00')");
        exec(std::string("INSERT INTO norda_mat.depara_st_pis_cofins VALUES (") + c + ", " + c + ", '50', '01')");
        exec(std::string("INSERT INTO norda_mat.categoria_ajustes_efd VALUES (") + c + ", " + c +
             ", 'CP', 'MS', 'MS10000001', NULL, 'MS020001')");
        exec(std::string("INSERT INTO norda_mat.categoria_excecao_uf_cfop VALUES (") + c + ", " + c + ", 'SP')");
        exec(std::string("INSERT INTO norda_mat.categoria_entrada_nat_frete VALUES (") + c + ", " + c +
             ", 7, '50', 2)");
        exec(std::string("INSERT INTO norda_mat.categoria_entrada_usuario VALUES (") + c + ", 'ANA', " + c + ")");
    }
    // A category still referenced elsewhere stays whole, lists and all.
    exec("CREATE TABLE norda_mat.nota_de_teste (categoria numeric(10) REFERENCES norda_mat.categoria_nota_entrada)");
    exec("INSERT INTO norda_mat.nota_de_teste VALUES (500)");
    q().Close();
    q().Open();
    ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 500));
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    EXPECT_ANY_THROW(d().ExcluiRegistro(q()));
    for (const auto& t : tabelas)
        EXPECT_EQ(contagem(t, "sequencial_categoria_entrada = 500"), "1") << t;

    exec("DELETE FROM norda_mat.nota_de_teste");
    q().Close();
    q().Open();
    ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 500));
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    d().ExcluiRegistro(q());
    EXPECT_EQ(contagem("norda_mat.categoria_nota_entrada", "sequencial_categoria_entrada = 500"), "0");
    for (const auto& t : tabelas) {
        EXPECT_EQ(contagem(t, "sequencial_categoria_entrada = 500"), "0") << t;
        EXPECT_EQ(contagem(t, "sequencial_categoria_entrada = 501"), "1") << t;
    }
    // A list the delete would forget fails the commit: the category comes back.
    exec("DROP TABLE norda_mat.nota_de_teste");
    exec("CREATE TABLE norda_mat.lista_esquecida (categoria numeric(10) REFERENCES norda_mat.categoria_nota_entrada "
         "DEFERRABLE INITIALLY DEFERRED)");
    exec("INSERT INTO norda_mat.lista_esquecida VALUES (501)");
    ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 501));
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    EXPECT_ANY_THROW(d().ExcluiRegistro(q()));
    EXPECT_EQ(contagem("norda_mat.categoria_nota_entrada", "sequencial_categoria_entrada = 501"), "1");
    EXPECT_EQ(contagem("norda_mat.categoria_entrada_usuario", "sequencial_categoria_entrada = 501"), "1");
    exec("DROP TABLE norda_mat.lista_esquecida");
}

// ---------------------------------------------------------------------------------------------
// EFD adjustments, state exceptions, freight natures, users.

// Chooses the row of the next lookup whose field holds the value (B: the multi-column lookup).
void escolheB(const std::string& campo, const db::Variant& valor) {
    uitest::whenModal([campo, valor] {
        auto* p = frame::F_PesquisaGlobal2;
        ASSERT_TRUE(p->Query.Locate(campo, valor)) << campo;
        p->B_OK->Click();
    });
}
void escolheA(const std::string& campo, const db::Variant& valor) {
    uitest::whenModal([campo, valor] {
        auto* p = frame::F_PesquisaGlobal;
        ASSERT_TRUE(p->Query.Locate(campo, valor)) << campo;
        p->B_OK->Click();
    });
}

TEST_F(ListasTest, ANewAdjustmentStartsCPAndIsRefusedFieldByFieldInOrderAtTheNamedColumn) {
    existente();
    noEditor(false, [&](Detalhe& e) {
        db::Query& a = e.Qr_Categoria_Ajustes_efd;
        EXPECT_FALSE(e.Spb_ExcluirBeneficioFiscal->Enabled());
        escolheB("UF", db::Variant("MS"));
        e.Spb_AdicionarBeneficioFiscal->Click();
        ASSERT_EQ(a.State(), db::DataSetState::Insert);
        EXPECT_EQ(a.FieldByName("FINALIDADE").AsString(), "CP");
        EXPECT_EQ(a.FieldByName("UF").AsString(), "MS");
        EXPECT_EQ(a.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(), "500");
        EXPECT_EQ(a.FieldByName("ID_CATEGORIA_AJUSTES_EFD").AsString(),
                  value("SELECT last_value FROM norda_mat.sq_categoria_ajustes_efd"));
        EXPECT_EQ(e.Grid_TabelaAjustes->FocusedColumn()->Caption(), "Código Ajuste Doc. Fiscal");
        struct Passo {
            const char* campo;
            const char* valor; // what the clerk mends before the next post
            ui::MsgDlgType tipo;
            const char* texto;
            const char* coluna;
        };
        const Passo passos[] = {
            {"CODIGO_AJUSTE", "MS10000001", ui::MsgDlgType::Information,
             "O campo Código Ajuste Doc. Fiscal deve ser informado!", "Código Ajuste Doc. Fiscal"},
            {"CODIGO_AJUSTE_APURACAO", "MS020001", ui::MsgDlgType::Information,
             "O campo Código Ajuste Apuração ICMS deve ser informado!", "Código Ajuste Apuração ICMS"},
            {"ID_HISTORICO_ICMS", "999", ui::MsgDlgType::Information, "O campo Histórico ICMS deve ser informado!",
             "Código"},
            {"FINALIDADE", "EE", ui::MsgDlgType::Warning, "Histórico ICMS 999 não é válido.", "Histórico ICMS"},
            {"ID_HISTORICO_ICMS", "901", ui::MsgDlgType::Warning, "",
             "Histórico ICMS"}, // EE with an ordinary history, below
            {"FINALIDADE", "  ", ui::MsgDlgType::Warning,
             "Para a finalidade \"Nota de Energia Elétrica\", somente é permitido utilizar o Histórico ICMS do tipo "
             "\"Extra-Apuração.",
             "Histórico ICMS"},
            {"FINALIDADE", "XX", ui::MsgDlgType::Information, "O campo Finalidade deve ser informado!", "Finalidade"},
            {"FINALIDADE", "CP", ui::MsgDlgType::Warning, "Finalidade não cadastrada.", "Finalidade"},
        };
        for (const auto& p : passos) {
            SCOPED_TRACE(p.texto);
            e.PageControl1->SetActivePage(e.TabGeral);
            if (*p.texto) {
                dialogs.expect(p.tipo, p.texto);
                EXPECT_THROW(a.Post(), ui::SilentAbort);
                EXPECT_EQ(e.PageControl1->ActivePage(), e.TabOpcoes);
                EXPECT_EQ(e.PageControlFiscal->ActivePage(), e.TabEFD);
                EXPECT_EQ(e.Grid_TabelaAjustes->FocusedColumn()->Caption(), p.coluna);
            }
            a.FieldByName(p.campo).AsString(p.valor);
        }
        a.Post();
        EXPECT_EQ(contagem("norda_mat.categoria_ajustes_efd",
                           "sequencial_categoria_entrada = 500 AND finalidade = 'CP' AND uf = 'MS' AND "
                           "codigo_ajuste = 'MS10000001' AND codigo_ajuste_apuracao = 'MS020001' AND "
                           "id_historico_icms = 901"),
                  "1");
        EXPECT_TRUE(e.Spb_ExcluirBeneficioFiscal->Enabled());
        // Deleted after the question.
        dialogs.expectConfirmation("Deseja excluir o registro?").answer(ui::mrNo);
        e.Spb_ExcluirBeneficioFiscal->Click();
        dialogs.expectConfirmation("Deseja excluir o registro?").answer(ui::mrYes);
        e.Spb_ExcluirBeneficioFiscal->Click();
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_FALSE(e.Spb_ExcluirBeneficioFiscal->Enabled());
    });
    EXPECT_EQ(contagem("norda_mat.categoria_ajustes_efd"), "0");
}

TEST_F(ListasTest, APendingAdjustmentIsPostedWhenAnotherPageShows) {
    existente();
    noEditor(false, [&](Detalhe& e) {
        e.PageControl1->SetActivePage(e.TabOpcoes);
        escolheB("UF", db::Variant("PR"));
        e.Spb_AdicionarBeneficioFiscal->Click();
        db::Query& a = e.Qr_Categoria_Ajustes_efd;
        a.FieldByName("CODIGO_AJUSTE").AsString("PR10000001");
        a.FieldByName("CODIGO_AJUSTE_APURACAO").AsString("PR020001");
        a.FieldByName("ID_HISTORICO_ICMS").AsInteger(901);
        // As the clerk changes the page (code changing it says nothing).
        e.PageControl1->setCurrentIndex(4);
        ASSERT_EQ(e.PageControl1->ActivePage(), e.TabUsuarios);
        EXPECT_EQ(a.State(), db::DataSetState::Browse);
        EXPECT_EQ(contagem("norda_mat.categoria_ajustes_efd", "uf = 'PR' AND sequencial_categoria_entrada = 500"), "1");
    });
}

TEST_F(ListasTest, TwoAdjustmentsOfOnePurposeAndStateAreRefusedAndForDOnlyWithHistoriesOfTheSameFlags) {
    existente();
    exec("INSERT INTO norda_mat.categoria_ajustes_efd VALUES (1, 500, 'CP', 'MS', 'A', 901, 'B'), "
         "(2, 500, 'D', 'MS', 'A', 901, 'B')");
    exec(
        "INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (501, 'OUTRA')");
    struct Caso {
        int categoria;
        const char* finalidade;
        const char* uf;
        int historico;
        const char* recusa;
    };
    const char* kMesma = "Atenção! já existe Ajustes cadastrado para a Finalidade e UF informada.";
    const char* kD = "Atenção! já existe Ajustes cadastrado para a Finalidade, UF com Histórico ICMS para o mesmo "
                     "\"Tipo\", \"Extorno\" e \"Extra-Apuração\" informada.";
    const Caso casos[] = {
        {500, "CP", "MS", 903, kMesma}, {500, "CP", "SP", 901, nullptr}, {501, "CP", "MS", 901, nullptr},
        {500, "D", "MS", 903, kD},      {500, "D", "MS", 902, nullptr},  {500, "EE", "MS", 904, nullptr},
    };
    noEditor(false, [&](Detalhe& e) {
        db::Query& a = e.Qr_Categoria_Ajustes_efd;
        int chave = 10;
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.finalidade) + " " + c.uf + " " + std::to_string(c.historico));
            a.Insert();
            a.FieldByName("ID_CATEGORIA_AJUSTES_EFD").AsInteger(++chave);
            a.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsInteger(c.categoria);
            a.FieldByName("FINALIDADE").AsString(c.finalidade);
            a.FieldByName("UF").AsString(c.uf);
            a.FieldByName("CODIGO_AJUSTE").AsString("X");
            a.FieldByName("CODIGO_AJUSTE_APURACAO").AsString("Y");
            a.FieldByName("ID_HISTORICO_ICMS").AsInteger(c.historico);
            if (c.recusa) {
                dialogs.expectWarning(c.recusa);
                EXPECT_THROW(a.Post(), ui::SilentAbort);
                a.Cancel();
            } else {
                a.Post();
                exec("DELETE FROM norda_mat.categoria_ajustes_efd WHERE id_categoria_ajustes_efd = " +
                     std::to_string(chave));
            }
        }
        // A row of its own is no duplicate of itself.
        ASSERT_TRUE(a.Locate("ID_CATEGORIA_AJUSTES_EFD", 1));
        a.Edit();
        a.FieldByName("CODIGO_AJUSTE").AsString("C");
        a.Post();
    });
    EXPECT_EQ(value("SELECT codigo_ajuste FROM norda_mat.categoria_ajustes_efd WHERE id_categoria_ajustes_efd = 1"),
              "C");
}

TEST_F(ListasTest, TheHistoryCellChecksWhatIsTypedAndTheLookupRestrictsEnergyToExtraAssessment) {
    existente();
    exec("INSERT INTO norda_mat.categoria_ajustes_efd VALUES (1, 500, 'EE', 'MS', 'A', 904, 'B')");
    noEditor(false, [&](Detalhe& e) {
        db::Query& a = e.Qr_Categoria_Ajustes_efd;
        ui::Column& h = *e.Grid_TabelaAjustes->FindColumn("colHistorico");
        ASSERT_EQ(a.FieldByName("DESCRICAO_ICMS").AsString(), "ENERGIA EXTRA-APURACAO");
        // The stored code typed again stays.
        EXPECT_TRUE(e.Grid_TabelaAjustes->EditCell(0, h, "904"));
        EXPECT_EQ(a.FieldByName("ID_HISTORICO_ICMS").AsString(), "904");
        EXPECT_EQ(a.FieldByName("DESCRICAO_ICMS").AsString(), "ENERGIA EXTRA-APURACAO");
        for (const char* errado : {"901", "9O1", "77777"}) {
            SCOPED_TRACE(errado);
            dialogs.expectWarning(std::string("Código Histórico ICMS ") + errado + " inválido ou não cadastrado.");
            EXPECT_FALSE(e.Grid_TabelaAjustes->EditCell(0, h, errado));
            EXPECT_TRUE(a.FieldByName("DESCRICAO_ICMS").IsNull());
        }
        EXPECT_TRUE(e.Grid_TabelaAjustes->EditCell(0, h, ""));
        EXPECT_TRUE(a.FieldByName("ID_HISTORICO_ICMS").IsNull());
        // The lookup offers only extra-assessment histories for "EE".
        uitest::whenModal([] {
            auto* p = frame::F_PesquisaGlobal2;
            EXPECT_FALSE(p->Query.Locate("Código Histórico", db::Variant(901)));
            ASSERT_TRUE(p->Query.Locate("Código Histórico", db::Variant(904)));
            p->B_OK->Click();
        });
        h.OnButtonClick(h, 0);
        EXPECT_EQ(a.FieldByName("ID_HISTORICO_ICMS").AsString(), "904");
        EXPECT_EQ(a.FieldByName("DESCRICAO_ICMS").AsString(), "ENERGIA EXTRA-APURACAO");
        // "Grava" posts the pending row before the category.
        e.B_Grava->Click();
    });
    EXPECT_EQ(value("SELECT id_historico_icms FROM norda_mat.categoria_ajustes_efd"), "904");
}

TEST_F(ListasTest, AStateInOneCategorysListIsOfferedToAnotherButNotAgainToIt) {
    existente("permitir_transp_interestadual", "1");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, forma_pgto_sefaz, "
         "permitir_transp_interestadual) VALUES (501, 'OUTRA', '01', 1)");
    exec("INSERT INTO norda_mat.categoria_excecao_uf_cfop VALUES (100, 500, 'SP')");
    noEditor(false, [&](Detalhe& e) {
        EXPECT_TRUE(e.Spb_IncluirExcecaoUF->Enabled());
        EXPECT_TRUE(e.Spb_ExcluirExcecaoUF->Enabled());
        uitest::whenModal([] {
            auto* p = frame::F_PesquisaGlobal2;
            EXPECT_FALSE(p->Query.Locate("UF", db::Variant("SP")));
            ASSERT_TRUE(p->Query.Locate("UF", db::Variant("PR")));
            p->B_OK->Click();
        });
        e.Spb_IncluirExcecaoUF->Click();
        EXPECT_EQ(e.Q_CategoriaExcecaoUfCfop.RecordCount(), 2);
        // Unchecked, neither button works.
        e.Marca("PERMITIR_TRANSP_INTERESTADUAL")->SetChecked(false);
        EXPECT_FALSE(e.Spb_IncluirExcecaoUF->Enabled());
        EXPECT_FALSE(e.Spb_ExcluirExcecaoUF->Enabled());
    });
    ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 501));
    uitest::whenModal([this] {
        Detalhe& e = d();
        EXPECT_FALSE(e.Spb_ExcluirExcecaoUF->Enabled());
        escolheB("UF", db::Variant("SP"));
        e.Spb_IncluirExcecaoUF->Click();
        ASSERT_EQ(e.Q_CategoriaExcecaoUfCfop.RecordCount(), 1);
        EXPECT_EQ(e.Q_CategoriaExcecaoUfCfop.FieldByName("NOME_UF").AsString(),
                  value("SELECT nome FROM norda_mat.estado WHERE uf = 'SP'"));
        dialogs.expectConfirmation("Deseja excluir o registro?").answer(ui::mrYes);
        e.Spb_ExcluirExcecaoUF->Click();
        EXPECT_TRUE(e.Q_CategoriaExcecaoUfCfop.IsEmpty());
        e.Cancela();
        e.Close();
    });
    lista->B_Altera->Click();
    EXPECT_EQ(value("SELECT string_agg(sequencial_categoria_entrada || uf, ',' ORDER BY uf) "
                    "FROM norda_mat.categoria_excecao_uf_cfop"),
              "500PR,500SP");
    // The table holds a state once per category.
    EXPECT_ANY_THROW(exec("INSERT INTO norda_mat.categoria_excecao_uf_cfop VALUES (9, 500, 'SP')"));
}

TEST_F(ListasTest, FreightNaturesTakeTheirKeyFromTheSequenceAndAreDeletedWithoutAsking) {
    existente("frete", "1");
    noEditor(false, [&](Detalhe& e) {
        db::Query& n = e.Q_CAT_ENTRADA_NAT_FRETE;
        EXPECT_TRUE(e.DBGrid1->ReadOnly());
        e.btn_AddComplemento->Click();
        EXPECT_FALSE(e.DBGrid1->ReadOnly());
        ASSERT_EQ(n.State(), db::DataSetState::Insert);
        EXPECT_EQ(n.FieldByName("ID_CATEGORIA_ENTRADA_NAT_FRETE").AsString(),
                  value("SELECT last_value FROM norda_mat.sq_categoria_entrada_nat_frete"));
        ui::Column& credito = *e.DBGrid1->FindColumn("colCodigoCredito");
        ui::Column& situacao = *e.DBGrid1->FindColumn("colSituacaoPisCofins");
        escolheA("Código", db::Variant(7));
        credito.OnButtonClick(credito, 0);
        escolheA("Código", db::Variant(50));
        situacao.OnButtonClick(situacao, 0);
        // A cancelled lookup leaves the cell as it was.
        uitest::whenModal([] { frame::F_PesquisaGlobal->B_Cancela->Click(); });
        situacao.OnButtonClick(situacao, 0);
        EXPECT_EQ(n.FieldByName("CODIGO_SITUACAO_PIS_COFINS").AsString(), "50");
        EXPECT_TRUE(e.DBGrid1->EditCell(0, *e.DBGrid1->FindColumn("id_natureza_frete"), "5"));
        EXPECT_EQ(e.DBGrid1->CellText(0, *e.DBGrid1->FindColumn("id_natureza_frete")),
                  "5 - Transferências de produtos em eleaboração entre estabelecimentos da pessoa jurídica");
        n.Post();
        EXPECT_EQ(value("SELECT codigo_credito || '/' || codigo_situacao_pis_cofins || '/' || natureza_frete "
                        "FROM norda_mat.categoria_entrada_nat_frete WHERE sequencial_categoria_entrada = 500"),
                  "7/50/5");
        e.btn_ExcluirComplemento->Click();
        EXPECT_TRUE(n.IsEmpty());
    });
    EXPECT_EQ(contagem("norda_mat.categoria_entrada_nat_frete"), "0");
}

TEST_F(ListasTest, GravaPostsThePendingFreightRowBeforeTheCategorysSaveSoARefusalKeepsTheEditorOpen) {
    existente("frete", "1");
    noEditor(false, [&](Detalhe& e) {
        q().FieldByName("DESCRICAO").AsString("MUDOU");
        e.btn_AddComplemento->Click();
        db::Query& n = e.Q_CAT_ENTRADA_NAT_FRETE;
        n.FieldByName("CODIGO_SITUACAO_PIS_COFINS").AsString("5000"); // longer than the column
        EXPECT_ANY_THROW(e.B_Grava->Click());
        EXPECT_TRUE(e.Visible());
        EXPECT_EQ(n.FieldByName("CODIGO_SITUACAO_PIS_COFINS").AsString(), "5000");
    });
    EXPECT_EQ(value("SELECT descricao FROM norda_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = 500"),
              "MUDOU"); // the add saved the category before the row
    EXPECT_EQ(contagem("norda_mat.categoria_entrada_nat_frete"), "0");
}

class UsuariosTest : public ListasTest {
protected:
    void SetUp() override {
        ListasTest::SetUp();
        prefixo = value("SELECT current_database()") + "_";
        // Roles are the cluster's: this test's carry its database's name and go with it.
        for (const auto& [nome, definicao] :
             std::vector<std::pair<std::string, std::string>>{{"ana", "LOGIN IN ROLE norda_user"},
                                                              {"grupo", "NOLOGIN IN ROLE norda_user"},
                                                              {"sem_login", "NOLOGIN IN ROLE norda_user"},
                                                              {"de_fora", "LOGIN"},
                                                              {"indireto", "LOGIN"},
                                                              {"bia", "LOGIN IN ROLE norda_user"}}) {
            exec("DROP ROLE IF EXISTS \"" + prefixo + nome + "\"");
            exec("CREATE ROLE \"" + prefixo + nome + "\" " + definicao);
            papeis.push_back(prefixo + nome);
        }
        exec("GRANT \"" + prefixo + "grupo\" TO \"" + prefixo + "indireto\"");
    }
    void TearDown() override {
        for (auto it = papeis.rbegin(); it != papeis.rend(); ++it)
            exec("DROP ROLE IF EXISTS \"" + *it + "\"");
        ListasTest::TearDown();
    }
    std::string maiusculo(const std::string& nome) { return value("SELECT upper('" + nome + "')"); }
    std::string prefixo;
    std::vector<std::string> papeis;
};

TEST_F(UsuariosTest, TheViewListsTheLoginMembersOfTheProductsRoleAndAListedUserIsNotOfferedAgain) {
    EXPECT_EQ(value("SELECT string_agg(name, ',' ORDER BY name) FROM norda.v_usuario_banco WHERE name LIKE upper('" +
                    prefixo + "') || '%'"),
              maiusculo(prefixo + "ana") + "," + maiusculo(prefixo + "bia"));
    // The same as the catalogue says, every role of the cluster.
    EXPECT_EQ(value("SELECT count(*) FROM norda.v_usuario_banco v FULL JOIN (SELECT upper(r.rolname) AS name, r.oid "
                    "FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member WHERE r.rolcanlogin AND m.roleid = "
                    "'norda_user'::regrole) c ON c.name = v.name AND c.oid = v.codigo "
                    "WHERE v.name IS NULL OR c.name IS NULL"),
              "0");
    EXPECT_EQ(
        value("SELECT count(*) FROM pg_views WHERE viewname = 'v_usuario_banco' AND definition LIKE '%pg_authid%'"),
        "0");
    existente("utiliza_permissao_usuario", "1");
    exec("INSERT INTO norda_mat.categoria_entrada_usuario VALUES (100, upper('" + prefixo + "ana'), 500)");
    noEditor(false, [&](Detalhe& e) {
        EXPECT_TRUE(e.btnAdiciona->Enabled());
        uitest::whenModal([&] {
            auto* p = frame::F_PesquisaGlobal;
            EXPECT_FALSE(p->Query.Locate("Usuário", db::Variant(maiusculo(prefixo + "ana"))));
            EXPECT_FALSE(p->Query.Locate("Usuário", db::Variant(maiusculo(prefixo + "indireto"))));
            ASSERT_TRUE(p->Query.Locate("Usuário", db::Variant(maiusculo(prefixo + "bia"))));
            EXPECT_EQ(p->Query.FieldByName("Código").AsString(),
                      value("SELECT oid FROM pg_roles WHERE rolname = '" + prefixo + "bia'"));
            p->B_OK->Click();
        });
        e.btnAdiciona->Click();
        ASSERT_EQ(e.qryCategoriaEntradaUsuario.RecordCount(), 2);
        ASSERT_TRUE(e.qryCategoriaEntradaUsuario.Locate("USUARIO", db::Variant(maiusculo(prefixo + "ana"))));
        dialogs.expectConfirmation("Deseja excluir o registro?").answer(ui::mrYes);
        e.btnExclui->Click();
        ASSERT_EQ(e.qryCategoriaEntradaUsuario.RecordCount(), 1);
        // Without "Utiliza Permissão Usuário" the list is locked.
        e.Marca("UTILIZA_PERMISSAO_USUARIO")->SetChecked(false);
        EXPECT_FALSE(e.btnAdiciona->Enabled());
        EXPECT_FALSE(e.grdUsuarios->Enabled());
    });
    EXPECT_EQ(value("SELECT string_agg(usuario, ',') FROM norda_mat.categoria_entrada_usuario"),
              maiusculo(prefixo + "bia"));
}

TEST_F(ListasTest, AReadOnlyUserWritesNothingByAnyButton) {
    existente("frete, permitir_transp_interestadual, utiliza_permissao_usuario", "1, 1, 1");
    exec("INSERT INTO norda_mat.depara_natureza_operacao VALUES (1, 500, 5102, 1102)");
    exec("INSERT INTO norda_mat.depara_situacao_tributaria VALUES (1, 500, '000', '090')");
    exec("INSERT INTO norda_mat.depara_situacao_tributaria_ipi VALUES (1, 500, '50', '00')");
    exec("INSERT INTO norda_mat.depara_st_pis_cofins VALUES (1, 500, '01', '50')");
    exec("INSERT INTO norda_mat.categoria_ajustes_efd VALUES (1, 500, 'CP', 'MS', 'A', 901, 'B')");
    exec("INSERT INTO norda_mat.categoria_excecao_uf_cfop VALUES (100, 500, 'SP')");
    exec("INSERT INTO norda_mat.categoria_entrada_nat_frete VALUES (1, 500, 7, '50', 2)");
    exec("INSERT INTO norda_mat.categoria_entrada_usuario VALUES (1, 'ANA', 500)");
    const std::string antes = value("SELECT md5(string_agg(t, '|' ORDER BY t)) FROM (SELECT row(d.*)::text t FROM "
                                    "norda_mat.categoria_nota_entrada d) x");
    exec("SELECT set_config('norda.usuario', 'LEITOR', false)");
    noEditor(false, [&](Detalhe& e) {
        ASSERT_TRUE(e.SomenteLeitura());
        struct Botao {
            const char* nome;
            ui::SpeedButton* botao;
        };
        const Botao botoes[] = {
            {"Adiciona CFOP", e.DEPARA("CFOP").adiciona},
            {"Modifica CFOP", e.DEPARA("CFOP").modifica},
            {"Exclui CFOP", e.DEPARA("CFOP").exclui},
            {"Adiciona CST ICMS", e.DEPARA("CST ICMS").adiciona},
            {"Exclui CST PIS/COFINS", e.DEPARA("CST PIS/COFINS").exclui},
            {"Incluir ajuste", e.Spb_AdicionarBeneficioFiscal},
            {"Excluir ajuste", e.Spb_ExcluirBeneficioFiscal},
            {"Incluir estado", e.Spb_IncluirExcecaoUF},
            {"Excluir estado", e.Spb_ExcluirExcecaoUF},
            {"Adiciona natureza", e.btn_AddComplemento},
            {"Exclui natureza", e.btn_ExcluirComplemento},
            {"Adiciona usuário", e.btnAdiciona},
            {"Exclui usuário", e.btnExclui},
        };
        for (const auto& b : botoes) {
            SCOPED_TRACE(b.nome);
            // Clicked as code does, whatever the viewer locked: no dialog, no lookup, no row.
            b.botao->OnClick(b.botao);
            EXPECT_EQ(F_AdicionaDEPARA, nullptr);
        }
        e.DEPARA("CFOP").grid->OnDblClick(e.DEPARA("CFOP").grid);
        EXPECT_FALSE(e.Grid_TabelaAjustes->Editing());
    });
    for (const char* t : {"depara_natureza_operacao", "depara_situacao_tributaria", "depara_situacao_tributaria_ipi",
                          "depara_st_pis_cofins", "categoria_ajustes_efd", "categoria_excecao_uf_cfop",
                          "categoria_entrada_nat_frete", "categoria_entrada_usuario"})
        EXPECT_EQ(contagem(std::string("norda_mat.") + t), "1") << t;
    EXPECT_EQ(value("SELECT md5(string_agg(t, '|' ORDER BY t)) FROM (SELECT row(d.*)::text t FROM "
                    "norda_mat.categoria_nota_entrada d) x"),
              antes);
}

} // namespace
