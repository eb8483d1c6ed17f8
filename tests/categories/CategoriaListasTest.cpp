// The category editor's child lists on the real server: the code conversions of "Importação XML"
// with their dialog, the EFD adjustments by state, the state exceptions, the freight natures and
// the allowed users, driven through the modal editor; the category's delete taking them along.
#include "categories/U_AdicionaDEPARA.h"
#include "categories/U_Categoria_Nota_Entrada.h"
#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"

#include "frame/C_PesquisaGlobal2.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/ui/Application.h"
#include "tests/frame/FrameDbFixture.h"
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
        if (F_AdicionaDEPARA) F_AdicionaDEPARA->Free();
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
        uitest::whenModal([this, passos] {
            if (!d().isActiveWindow()) {
                QApplication::setActiveWindow(&d());
                uitest::processEvents();
            }
            passos(d());
            d().Cancela();
            d().Close();
        });
        if (nova)
            lista->B_Novo->Click();
        else
            lista->B_Altera->Click();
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

TEST_F(ListasTest, DeletingACategoryEmptiesItsListsInTheSameTransaction) {
    existente();
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (501, 'OUTRA')");
    const std::string tabelas[] = {
        "norda_mat.depara_natureza_operacao",    "norda_mat.depara_situacao_tributaria",
        "norda_mat.depara_situacao_tributaria_ipi", "norda_mat.depara_st_pis_cofins",
        "norda_mat.categoria_ajustes_efd",       "norda_mat.categoria_excecao_uf_cfop",
        "norda_mat.categoria_entrada_nat_frete", "norda_mat.categoria_entrada_usuario"};
    for (const char* c : {"500", "501"}) {
        exec(std::string("INSERT INTO norda_mat.depara_natureza_operacao VALUES (") + c + ", " + c + ", 5102, 1102)");
        exec(std::string("INSERT INTO norda_mat.depara_situacao_tributaria VALUES (") + c + ", " + c + ", '000', '090')");
        exec(std::string("INSERT INTO norda_mat.depara_situacao_tributaria_ipi VALUES (") + c + ", " + c + ", '50', '00')");
        exec(std::string("INSERT INTO norda_mat.depara_st_pis_cofins VALUES (") + c + ", " + c + ", '50', '01')");
        exec(std::string("INSERT INTO norda_mat.categoria_ajustes_efd VALUES (") + c + ", " + c +
             ", 'CP', 'MS', 'MS10000001', NULL, 'MS020001')");
        exec(std::string("INSERT INTO norda_mat.categoria_excecao_uf_cfop VALUES (") + c + ", " + c + ", 'SP')");
        exec(std::string("INSERT INTO norda_mat.categoria_entrada_nat_frete VALUES (") + c + ", " + c + ", 7, '50', 2)");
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

} // namespace
