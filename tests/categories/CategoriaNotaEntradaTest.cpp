// The category list and its editor on the real server: a new row's defaults, the checks before a
// save in their order with their texts, what the update object stores, and the editor's show,
// locking, lookups and dependencies, driven through the modal editor as the clerk sees it.
#include "categories/U_Categoria_Nota_Entrada.h"
#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"

#include "frame/C_PesquisaGlobal2.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"
#include "tests/categories/EditorCategoria.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/ModalWatch.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

using Detalhe = TF_Categoria_Nota_Entrada_Detalhe;

constexpr const char* kFixture = R"(
DELETE FROM norda_mat.categoria_nota_entrada;
DELETE FROM norda_fis.conta_contabil_objeto_custo;
DELETE FROM norda_ger.empenho;
DELETE FROM norda_ger.grupo_empenho;
DELETE FROM norda_ger.objeto_custo;
DELETE FROM norda_fis.conta_contabil;
DELETE FROM norda_mat.tipo_movimentacao;
DELETE FROM norda_fin.especie_titulo;
DELETE FROM norda_mat.modalidade_transporte;
DELETE FROM norda_fis.layout_nota_fiscal;
DELETE FROM norda.clausula_in;
INSERT INTO norda_mat.tipo_movimentacao VALUES (10, 'ENTRADA POR COMPRA', 'E'), (50, 'SAIDA POR ESTORNO', 'S');
INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, classificacao, possui_centro_custo)
VALUES (201, '3', 'DESPESAS', '3', 0), (204, '3.01', 'DESPESAS OPERACIONAIS', '3.01', 0),
       (202, '30101', 'FRETES', '30101', 0), (203, '30102', 'ENERGIA', '30102', 1);
INSERT INTO norda_ger.objeto_custo (id_objeto_custo, codigo, codigo_objeto_custo, descricao, ativo)
VALUES (91, 'ABATE', 1, 'ABATE', 1), (92, 'DESOSSA', 2, 'DESOSSA', 1), (99, 'GRAXARIA', 9, 'GRAXARIA', 0);
INSERT INTO norda_fis.conta_contabil_objeto_custo VALUES (203, 1);
INSERT INTO norda_ger.grupo_empenho VALUES (1, 'DESPESAS', 'D'), (3, 'RECEITAS', 'R');
INSERT INTO norda_ger.empenho VALUES (30101, 'FRETES', 1, 1, 1), (30102, 'ENERGIA', 1, 1, 1), (3, 'DESPESAS', 1, 1, 1),
                                     (50001, 'SUCATA', 1, 1, 3);
INSERT INTO norda_fin.especie_titulo VALUES (1, 'DUP', 'DUPLICATA');
INSERT INTO norda_mat.modalidade_transporte (id_modalidade_transporte, codigo_modalidade_transporte, descricao)
VALUES (7, 1, 'RODOVIARIO');
INSERT INTO norda_fis.layout_nota_fiscal VALUES (1, 'DANFE RETRATO');
INSERT INTO norda.usuario_permissao VALUES ('CLERK', 0, 0, 0);
UPDATE norda.config_norda SET plano_contas_unificado = 0, codigo_pais_empresa = 1058;
)";

class CategoriaTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("SELECT set_config('norda.usuario', 'CLERK', false)");
        exec("DELETE FROM norda.usuario_permissao");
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
        ui::application().OnException = anterior;
        FrameDbTest::TearDown();
    }

    db::Query& q() { return lista->Q_Categoria; }
    Detalhe& d() { return *lista->F_Categoria_Nota_Entrada_Detalhe; }

    // A row as the editor leaves it, posted and applied: false when a check refused it (the row is
    // then given up).
    bool grava(const std::function<void(db::Query&)>& preenche, bool nova = true) {
        if (nova)
            q().Insert();
        else
            q().Edit();
        q().FieldByName("DESCRICAO").AsString("CATEGORIA DE TESTE");
        q().FieldByName("FORMA_PGTO_SEFAZ").AsString("01");
        preenche(q());
        try {
            q().Post();
            q().ApplyUpdates();
            q().CommitUpdates();
            return true;
        } catch (const ui::SilentAbort&) {
            q().Cancel();
            q().CancelUpdates();
            return false;
        }
    }
    std::string gravado(const std::string& coluna, const std::string& chave) {
        return value("SELECT " + coluna +
                     " FROM norda_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = " + chave);
    }
    std::string chave() { return q().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(); }

    void noEditor(bool nova, const std::function<void(Detalhe&)>& passos) {
        categoriatest::noEditor(*lista, nova, passos);
    }
    // A stored category, the current row of the list.
    void existente(const std::string& colunas, const std::string& valores) {
        const bool meio = colunas.find("forma_pgto_sefaz") != std::string::npos;
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, " +
             std::string(meio ? "" : "forma_pgto_sefaz, ") + colunas + ") VALUES (500, 'EXISTENTE', " +
             (meio ? "" : "'01', ") + valores + ")");
        q().Close();
        q().Open();
        ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 500));
    }

    uitest::Dialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
    TF_Categoria_Nota_Entrada* lista = nullptr;
};

TEST_F(CategoriaTest, ANewRowCarriesTheDefaultsAndIsRefusedByThePaymentMeansAtOnce) {
    q().Insert();
    EXPECT_EQ(chave(), value("SELECT last_value FROM norda_mat.sq_categoria_nota_entrada"));
    for (const char* um :
         {"REGISTRO_50", "REGISTRO_51", "REGISTRO_53", "CONTABILIZAR", "ATIVA", "PERMITIR_DIGITACAO_MANUAL"})
        EXPECT_EQ(q().FieldByName(um).AsString(), "1") << um;
    const std::pair<const char*, const char*> textos[] = {{"FORMA_PGTO_SEFAZ", "99"},
                                                          {"CODIGO_MOTIVO_DESONERACAO_ICMS", "9"},
                                                          {"ATUALIZA_ESTOQUE_ENTRADA", "N"},
                                                          {"TIPO_REGISTRO_54", "I"},
                                                          {"TIPO_REGISTRO_75", "I"},
                                                          {"TIPO_REGISTRO_88", "I"},
                                                          {"OPERACAO_CONTROLE_PATRIMONIAL", "A"},
                                                          {"TIPO_DEVOLUCAO", "V"},
                                                          {"TIPO_REGISTRO_76", "0"},
                                                          {"NOTA_ENERGIA_ELETRICA", "0"},
                                                          {"SERVICOS", "0"},
                                                          {"RESSARCIMENTO_ST", "0"}};
    for (const auto& [coluna, valor] : textos)
        EXPECT_EQ(q().FieldByName(coluna).AsString(), valor) << coluna;
    for (const char* nulo : {"DESCRICAO", "CODIGO_CONTA_CONTABIL", "TIPO_OS_APLICACAO_DIRETA",
                             "DESC_MEIO_PAGAMENTO_SEFAZ", "OBSERVACAO_LIVRO_FISCAL", "TIPO_FRETE"})
        EXPECT_TRUE(q().FieldByName(nulo).IsNull()) << nulo;
    q().Cancel();

    // Saved at once from the editor: step 4's first text, and the editor stays on the new row.
    noEditor(true, [this](Detalhe& e) {
        dialogs.expectWarning("Atenção! Quando selecionado o Meio de Pagamento Sefaz igual a 99 - Outros, é necessário "
                              "informar a Descrição do Meio de Pagamento na aba NF-e! Por favor, verifique!");
        EXPECT_THROW(e.Grava(), ui::SilentAbort);
        EXPECT_EQ(q().State(), db::DataSetState::Insert);
    });
    EXPECT_EQ(value("SELECT count(*) FROM norda_mat.categoria_nota_entrada"), "0");
}

TEST_F(CategoriaTest, PaymentDescriptions) {
    const char* const kFalta =
        "Atenção! Quando selecionado o Meio de Pagamento Sefaz igual a 99 - Outros, é necessário "
        "informar a Descrição do Meio de Pagamento na aba NF-e! Por favor, verifique!";
    const char* const kCurta = "Atenção! A Descrição do Meio de Pagamento deverá ter no mínimo 2 posições e deverá ser "
                               "diferente de \"OUTROS\"! Por favor, verifique!";
    const char* const kOutros =
        "Atenção! A Descrição do Meio de Pagamento deverá ser diferente de \"OUTROS\"! Por favor, verifique!";
    struct Caso {
        const char* meio;
        const char* descricao; // null: none
        const char* recusa;    // null: saved
        const char* guardada;
    };
    const Caso casos[] = {
        {"99", nullptr, kFalta, nullptr},      {"99", "", kFalta, nullptr},
        {"99", "X", kCurta, nullptr},          {"99", "É", kCurta, nullptr},
        {"99", "outros", kOutros, nullptr},    {"99", "OuTrAs", kOutros, nullptr},
        {"99", "PX", nullptr, "PX"},           {"99", "OUTROS MEIOS", nullptr, "OUTROS MEIOS"},
        {"01", "DINHEIRO", nullptr, "<null>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.meio) + " / " + (c.descricao ? c.descricao : "null"));
        if (c.recusa) dialogs.expectWarning(c.recusa);
        const bool salvo = grava([&c](db::Query& r) {
            r.FieldByName("FORMA_PGTO_SEFAZ").AsString(c.meio);
            if (c.descricao) r.FieldByName("DESC_MEIO_PAGAMENTO_SEFAZ").AsString(c.descricao);
        });
        EXPECT_EQ(salvo, c.recusa == nullptr);
        if (salvo) {
            EXPECT_EQ(gravado("desc_meio_pagamento_sefaz", chave()), c.guardada);
        }
    }
}

TEST_F(CategoriaTest, TheChecksRunInOrderWithTheirTexts) {
    // 1. A reversal invoice without both of its boxes; with both it passes.
    dialogs.expectWarning(
        "ATENÇÃO! Para NFe de Estorno as opções \"Nota de Devolução\" e \"Solicitar Número de Boletim "
        "de Ocorrência\", devem estar marcadas!");
    EXPECT_FALSE(grava([](db::Query& r) {
        r.FieldByName("NFE_ESTORNO").AsInteger(1);
        r.FieldByName("DEVOLUCAO").AsInteger(1);
    }));
    EXPECT_TRUE(grava([](db::Query& r) {
        for (const char* c : {"NFE_ESTORNO", "DEVOLUCAO", "SOLICITAR_BOLETIM_OCORRENCIA"})
            r.FieldByName(c).AsInteger(1);
    }));
    // 2. The grid's texts follow the saved flags.
    EXPECT_EQ(q().FieldByName("DESCRICAO_DEVOLUCAO").AsString(), "Sim");
    EXPECT_EQ(q().FieldByName("DESCRICAO_SERVICO").AsString(), "Não");

    // 3. Printed returns that move stock need the reversal movement; with "Não Atualiza Estoque" not.
    dialogs.expectMessageBox("Atenção! Tipo de Movimentação Estorno (Saída) não informado.\rEsse tipo de movimentação "
                             "será utilizado para gerar o estorno do estoque, caso alguma Nota de Entrada com essa "
                             "categoria seja cancelada.\rAba Geral",
                             "Atenção");
    EXPECT_FALSE(grava([](db::Query& r) { r.FieldByName("IMPRIME_NOTA_DEVOLUCAO").AsInteger(1); }));
    EXPECT_TRUE(grava([](db::Query& r) {
        r.FieldByName("IMPRIME_NOTA_DEVOLUCAO").AsInteger(1);
        r.FieldByName("ATUALIZA_ESTOQUE_ENTRADA").AsString("S");
    }));

    // 6. A cost object no row has.
    dialogs.expectError("Objeto de Custo da Categoria informado não existe, verifique se foi preenchido corretamente!");
    EXPECT_FALSE(grava([](db::Query& r) { r.FieldByName("CODIGO_OBJETO_CUSTO").AsInteger(77); }));

    // 8. The EFD model, on insert only.
    dialogs.expectError("É necessário informar o Modelo do Documento na Guia EFD! ");
    EXPECT_FALSE(grava([](db::Query& r) { r.FieldByName("LIVRO_FISCAL").AsInteger(1); }));
    existente("livro_fiscal", "1");
    EXPECT_TRUE(grava([](db::Query& r) { r.FieldByName("DESCRICAO").AsString("ALTERADA"); }, false));
    EXPECT_EQ(gravado("descricao", "500"), "ALTERADA");

    // 10. With all three closing flags only the purchase commission stays.
    EXPECT_TRUE(grava([](db::Query& r) {
        for (const char* c : {"VALIDA_COMISSAO", "VALIDA_COMISSAO_COMPRA", "VALIDA_FECHAMENTO_FRETE_COMPRA"})
            r.FieldByName(c).AsInteger(1);
    }));
    EXPECT_EQ(gravado("concat(valida_comissao_compra, valida_comissao, valida_fechamento_frete_compra)", chave()),
              "100");
    // 11 and 12.
    EXPECT_TRUE(grava([](db::Query& r) {
        r.FieldByName("INFORMAR_QTDE_AUX_MOV_ESTOQUE").AsInteger(1);
        r.FieldByName("REALIZAR_APONTAMENTO_RET_REM").AsInteger(1);
    }));
    EXPECT_EQ(gravado("concat(informar_qtde_aux_mov_estoque, realizar_apontamento_ret_rem)", chave()), "00");
}

TEST_F(CategoriaTest, ASpecialRegimeWithoutItsTextOpensOptionsOthersWithTheFocusOnIt) {
    struct Caso {
        const char* regime;
        const char* motivo; // null: cleared
        const char* texto;
        const char* foco;
    };
    const Caso casos[] = {
        {"   ", "9", "É necessário informar o Regime Especial! ", "edt_REGIME_ESPECIAL"},
        {"REGIME 1", nullptr, "É necessário informar o Motivo do Regime Especial! ",
         "cmb_CODIGO_MOTIVO_DESONERACAO_ICMS"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        noEditor(true, [&](Detalhe& e) {
            q().FieldByName("DESCRICAO").AsString("IMPORTACAO");
            q().FieldByName("FORMA_PGTO_SEFAZ").AsString("01");
            q().FieldByName("REGIME_ESPECIAL").AsString(c.regime);
            if (!c.motivo) q().FieldByName("CODIGO_MOTIVO_DESONERACAO_ICMS").Clear();
            e.PageControl1->SetActivePage(e.TabGeral);
            // The fields may take the focus only while the regime box frees them.
            e.Marca("IMPORTACAO")->SetChecked(true);
            e.Marca("POSSUI_REGIME_ESPECIAL")->SetChecked(true);
            dialogs.expectError(c.texto);
            EXPECT_THROW(e.Grava(), ui::SilentAbort);
            EXPECT_EQ(e.PageControl1->ActivePage(), e.TabOpcoes);
            EXPECT_EQ(e.PageControlOpcoes->ActivePage(), e.TabOutras);
            uitest::processEvents();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.foco);
        });
    }
}

TEST_F(CategoriaTest, AnUnknownAccountIsRefusedAndAnEmptyOneSavesNull) {
    // The mend: the typed number is kept and the clerk told, as for an unknown cost object.
    dialogs.expectError("Conta Contábil informada não existe, verifique se foi preenchida corretamente!");
    EXPECT_FALSE(grava([](db::Query& r) { r.FieldByName("NUMERO_CONTA_CONTABIL").AsString("99999"); }));
    EXPECT_EQ(value("SELECT count(*) FROM norda_mat.categoria_nota_entrada"), "0");
    dialogs.expectError("Conta Contábil informada não existe, verifique se foi preenchida corretamente!");
    EXPECT_FALSE(grava([](db::Query& r) { r.FieldByName("NUMERO_CONTA_CONTABIL").AsString("3O101"); }));

    EXPECT_TRUE(grava([](db::Query& r) { r.FieldByName("NUMERO_CONTA_CONTABIL").AsString("030101"); }));
    EXPECT_EQ(gravado("codigo_conta_contabil", chave()), "202");
    EXPECT_TRUE(grava([](db::Query& r) { r.FieldByName("NUMERO_CONTA_CONTABIL").Clear(); }));
    EXPECT_EQ(gravado("codigo_conta_contabil", chave()), "<null>");
}

TEST_F(CategoriaTest, AnAccountOfTheChartIsFoundAsItIsStoredDotsAndAll) {
    // The demo's chart of the CIAP goods: accounts written with their dots.
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao) VALUES "
         "(9120, '1.2.03', 'MAQUINAS E EQUIPAMENTOS'), (9121, '1.2.03.001', 'MÁQUINAS E EQUIPAMENTOS INDUSTRIAIS')");
    struct Caso {
        const char* digitada;
        const char* chave; // null: refused
    };
    for (const Caso& c : {Caso{"1.2.03.001", "9121"}, Caso{" 1.2.03 ", "9120"}, Caso{"3.01", "204"},
                          Caso{"30102", "203"}, Caso{"1.2.3.1", nullptr}, Caso{"1.2.03.00", nullptr}}) {
        SCOPED_TRACE(c.digitada);
        if (!c.chave)
            dialogs.expectError("Conta Contábil informada não existe, verifique se foi preenchida corretamente!");
        EXPECT_EQ(grava([&](db::Query& r) { r.FieldByName("NUMERO_CONTA_CONTABIL").AsString(c.digitada); }),
                  c.chave != nullptr);
        if (c.chave) {
            EXPECT_EQ(gravado("codigo_conta_contabil", chave()), c.chave);
        }
    }

    // Chosen in the lookup, the dotted account is shown with its description and saved; changed
    // again, the category holding it saves again.
    noEditor(true, [&](Detalhe& e) {
        q().FieldByName("DESCRICAO").AsString("MAQUINAS");
        q().FieldByName("FORMA_PGTO_SEFAZ").AsString("01");
        uitest::whenModal([] {
            auto* p = frame::F_PesquisaGlobal2;
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->Query.Locate("Conta", db::Variant("1.2.03.001")));
            p->B_OK->Click();
        });
        e.Botao("NUMERO_CONTA_CONTABIL")->Click();
        EXPECT_EQ(q().FieldByName("NUMERO_CONTA_CONTABIL").AsString(), "1.2.03.001");
        EXPECT_EQ(q().FieldByName("DESCRICAO_CONTA_CONTABIL").AsString(), "MÁQUINAS E EQUIPAMENTOS INDUSTRIAIS");
        e.Grava();
        q().Edit();
        q().FieldByName("DESCRICAO").AsString("MAQUINAS INDUSTRIAIS");
        e.Grava();
    });
    EXPECT_EQ(value("SELECT codigo_conta_contabil FROM norda_mat.categoria_nota_entrada "
                    "WHERE descricao = 'MAQUINAS INDUSTRIAIS'"),
              "9121");
}

TEST_F(CategoriaTest, ATitleSortAfterAFilterOrdersTheFilteredRowsAndAFailedSortKeepsTheList) {
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, forma_pgto_sefaz) "
         "VALUES (1, 'BETA', '01'), (2, 'ALFA', '01'), (3, 'GAMA', '01'), (4, 'DELTA', '01')");
    auto chaves = [this] {
        std::vector<int> out;
        for (q().First(); !q().Eof(); q().Next())
            out.push_back(static_cast<int>(q().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat()));
        return out;
    };
    lista->Show();
    lista->AplicaFiltro("\"SEQUENCIAL_CATEGORIA_ENTRADA\" <> 3");
    ASSERT_EQ(chaves(), (std::vector<int>{1, 2, 4}));
    ui::Column* descricao = lista->DBGrid1->Columns(1);
    lista->DBGrid1->OnTitleClick(*lista->DBGrid1, descricao);
    EXPECT_EQ(chaves(), (std::vector<int>{2, 1, 4})) << "ALFA, BETA, DELTA";
    lista->DBGrid1->OnTitleClick(*lista->DBGrid1, descricao);
    EXPECT_EQ(chaves(), (std::vector<int>{4, 1, 2})) << "and back";
    EXPECT_EQ(lista->ULTIMO_ORDER_BY_Filtro, "\"DESCRICAO\"");

    // A reopen that fails leaves the list on the rows and the text it had; the error goes on.
    const std::string antes = q().SQL.Text();
    ui::Column* semCampo = lista->DBGrid1->CreateColumn("colSemCampo", "CAMPO_QUE_NAO_HA", "?", 40);
    EXPECT_ANY_THROW(lista->DBGrid1->OnTitleClick(*lista->DBGrid1, semCampo));
    EXPECT_EQ(q().SQL.Text(), antes);
    ASSERT_TRUE(q().Active());
    EXPECT_EQ(chaves(), (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(lista->ULTIMO_ORDER_BY_Filtro, "\"DESCRICAO\"");
}

TEST_F(CategoriaTest, OnAnEmptyListAlteraItsDoubleClickAndExcluiDoNothing) {
    struct Caso {
        const char* usuario;
        int noInsert, noUpdate, noDelete;
    };
    for (const Caso& c :
         {Caso{"every right", 0, 0, 0}, Caso{"no right to insert", 1, 0, 0}, Caso{"no right at all", 1, 1, 1}}) {
        SCOPED_TRACE(c.usuario);
        exec("UPDATE norda.usuario_permissao SET no_insert = " + std::to_string(c.noInsert) +
             ", no_update = " + std::to_string(c.noUpdate) + ", no_delete = " + std::to_string(c.noDelete));
        lista->Show();
        ASSERT_TRUE(q().IsEmpty());
        const std::pair<const char*, std::function<void()>> passos[] = {
            {"Altera", [&] { static_cast<QToolButton*>(lista->B_Altera)->click(); }},
            {"double click", [&] { lista->DBGrid1->OnDblClick(lista->DBGrid1); }},
            {"Exclui", [&] { static_cast<QToolButton*>(lista->B_Exclui)->click(); }},
        };
        for (const auto& [nome, passo] : passos) {
            SCOPED_TRACE(nome);
            const bool abriu = frametest::onModal(passo, [this](QWidget* w) {
                d().Cancela();
                w->close();
            });
            EXPECT_FALSE(abriu) << "no editor";
            EXPECT_EQ(q().State(), db::DataSetState::Browse);
            EXPECT_TRUE(q().IsEmpty()) << "no row";
        }
        lista->Close();
    }
    EXPECT_TRUE(dialogs.shown().empty()) << "no question, no message";
    EXPECT_TRUE(erros.empty()) << erros.front();
    EXPECT_EQ(value("SELECT count(*) FROM norda_mat.categoria_nota_entrada"), "0");
}

TEST_F(CategoriaTest, AnUnknownTitleSpeciesIsSaidBeforeTheSaveStops) {
    dialogs.expectWarning("Espécie Título Inválida ou não Cadastrada no Sistema!");
    EXPECT_FALSE(grava([](db::Query& r) { r.FieldByName("CODIGO_ESPECIE").AsString("XYZ"); }));
    EXPECT_TRUE(grava([](db::Query& r) { r.FieldByName("CODIGO_ESPECIE").AsString("DUP"); }));
}

TEST_F(CategoriaTest, UnifiedChartHoldsTheFreightCommitmentToALeafAccountAndItsCostObjects) {
    exec("UPDATE norda.config_norda SET plano_contas_unificado = 1");
    d().plano_contas_unificado = 1;
    // Its accounts have no cost centre: the cost object goes.
    EXPECT_TRUE(grava([](db::Query& r) {
        r.FieldByName("EMPENHO_FRETE").AsInteger(30101);
        r.FieldByName("OBJETO_CUSTO_FRETE").AsInteger(2);
    }));
    EXPECT_EQ(gravado("concat(empenho_frete, '/', coalesce(objeto_custo_frete::text, '-'))", chave()), "30101/-");
    EXPECT_EQ(value("SELECT string_agg(numero::text, ',') FROM norda.clausula_in WHERE chave = 0"), "202");
    // Its account apportions to cost object 1 only.
    dialogs.expectError(
        "Objeto de Custo do Frete não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
    EXPECT_FALSE(grava([](db::Query& r) {
        r.FieldByName("EMPENHO_FRETE").AsInteger(30102);
        r.FieldByName("OBJETO_CUSTO_FRETE").AsInteger(2);
    }));
    EXPECT_TRUE(grava([](db::Query& r) {
        r.FieldByName("EMPENHO_FRETE").AsInteger(30102);
        r.FieldByName("OBJETO_CUSTO_FRETE").AsInteger(1);
    }));
    // Account "3" has accounts under it.
    dialogs.expectError("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no "
                        "cadastro de Plano de Contas! ");
    EXPECT_FALSE(grava([](db::Query& r) { r.FieldByName("EMPENHO_FRETE").AsInteger(3); }));

    // Outside the unified chart none of it runs.
    d().plano_contas_unificado = 0;
    EXPECT_TRUE(grava([](db::Query& r) {
        r.FieldByName("EMPENHO_FRETE").AsInteger(3);
        r.FieldByName("OBJETO_CUSTO_FRETE").AsInteger(2);
    }));
    EXPECT_EQ(gravado("objeto_custo_frete", chave()), "2");
}

TEST_F(CategoriaTest, TheUpdateObjectsNullRulesReadBackFromTheTable) {
    q().Insert();
    q().FieldByName("DESCRICAO").AsString("NULOS");
    q().FieldByName("FORMA_PGTO_SEFAZ").AsString("01");
    for (const char* c : {"SERVICOS", "LIVRO_FISCAL", "CONTA_DEBITO", "FRETE", "ESTOQUE", "OBRIGATORIO_ORDEM_COMPRA",
                          "POSSUI_REGIME_ESPECIAL", "TIPO_DEVOLUCAO"})
        q().FieldByName(c).Clear();
    q().FieldByName("RESSARCIMENTO_ST").AsInteger(1);
    q().Post();
    q().ApplyUpdates();
    q().CommitUpdates();
    const std::string k = chave();
    EXPECT_EQ(gravado("concat(servicos, livro_fiscal, conta_debito, frete, estoque, obrigatorio_ordem_compra)", k),
              "000000");
    // Insert leaves these two as they came; the refund flag is written though the view lacks it.
    EXPECT_EQ(gravado("coalesce(possui_regime_especial::text, 'null') || coalesce(tipo_devolucao, 'null')", k),
              "nullnull");
    EXPECT_EQ(gravado("ressarcimento_st", k), "1");

    // The row as stored, then changed.
    q().Close();
    q().Open();
    ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", db::Variant(k)));
    q().Edit();
    for (const char* c : {"POSSUI_REGIME_ESPECIAL", "CODIGO_MOTIVO_DESONERACAO_ICMS", "PERMITIR_TRANSP_INTERESTADUAL",
                          "OBTER_CONTA_DOC_REFERENCIADO", "NOTA_ENERGIA_ELETRICA", "TIPO_DEVOLUCAO", "SERVICOS"})
        q().FieldByName(c).Clear();
    q().FieldByName("RESSARCIMENTO_ST").AsInteger(0);
    q().Post();
    q().ApplyUpdates();
    q().CommitUpdates();
    EXPECT_EQ(gravado("concat(possui_regime_especial, codigo_motivo_desoneracao_icms, permitir_transp_interestadual, "
                      "obter_conta_doc_referenciado, nota_energia_eletrica, tipo_devolucao)",
                      k),
              "00000V");
    // Modify has no rule for it.
    EXPECT_EQ(gravado("coalesce(servicos::text, 'null')", k), "null");
    EXPECT_EQ(gravado("ressarcimento_st", k), "0");
    EXPECT_TRUE(erros.empty());
}

// ---------------------------------------------------------------------------------------------
// The editor.

TEST_F(CategoriaTest, BillingLayoutByCountry) {
    struct Caso {
        const char* pais;
        bool visivel;
        int altura;
    };
    for (const Caso& c : {Caso{"5860", true, 473}, Caso{"1058", false, 435}, Caso{"NULL", false, 435}}) {
        SCOPED_TRACE(c.pais);
        exec(std::string("UPDATE norda.config_norda SET codigo_pais_empresa = ") + c.pais);
        noEditor(true, [&](Detalhe& e) {
            EXPECT_EQ(e.gbFaturamento->Visible(), c.visivel);
            EXPECT_EQ(e.gbComportamento->Height(), c.altura);
            if (c.visivel) {
                EXPECT_TRUE(e.Botao("ID_LAYOUT_NOTA_FISCAL")->Enabled());
            }
        });
    }
    // An existing category may not change its layout.
    existente("id_layout_nota_fiscal", "1");
    exec("UPDATE norda.config_norda SET codigo_pais_empresa = 5860");
    noEditor(false, [](Detalhe& e) {
        EXPECT_FALSE(e.gbFaturamento->Enabled());
        EXPECT_FALSE(e.Botao("ID_LAYOUT_NOTA_FISCAL")->Enabled());
        EXPECT_EQ(e.edt_ID_LAYOUT_NOTA_FISCAL->Color(), ui::clMenu);
    });
}

TEST_F(CategoriaTest, EditingLocksTheBehaviourButNotTheHeaderCommitmentPaymentModelModalitiesOrSintegra) {
    existente("frete, imprime_nota_devolucao, servicos", "1, 1, 0");
    noEditor(false, [](Detalhe& e) {
        for (const char* c :
             {"SERVICOS", "FRETE", "ESTOQUE", "DEVOLUCAO", "NFE_ESTORNO", "LIVRO_FISCAL", "IMPORTACAO",
              "NOTA_ENERGIA_ELETRICA", "CREDITA_ICMS", "IMPRIME_NOTA_DEVOLUCAO", "PORTARIA_CAT108_2013"})
            EXPECT_FALSE(e.Marca(c)->Enabled()) << c;
        EXPECT_FALSE(e.rdg_OBRIGATORIO_TITULO_PAGAR->Enabled());
        EXPECT_FALSE(e.gbRecuperacaoImpostos->Enabled());
        for (ui::Control* c :
             {static_cast<ui::Control*>(e.edt_DESCRICAO), static_cast<ui::Control*>(e.edt_EMPENHO_FRETE),
              static_cast<ui::Control*>(e.cmb_FORMA_PGTO_SEFAZ),
              static_cast<ui::Control*>(e.edt_CODIGO_MODELO_DOCUMENTO),
              static_cast<ui::Control*>(e.edt_CODIGO_MODALIDADE_TRANSPORTE),
              static_cast<ui::Control*>(e.cmb_TIPO_FRETE), static_cast<ui::Control*>(e.Marca("REGISTRO_50")),
              static_cast<ui::Control*>(e.Marca("ATIVA"))})
            EXPECT_TRUE(c->Enabled()) << c->Name();
        // "Imprime Notas" without a reversal type: it may be set, once.
        EXPECT_TRUE(e.edt_TIPO_MOVIMENTACAO_CANCELAMENTO->Enabled());
        EXPECT_TRUE(e.TabComplementoTransporte->TabVisible());
    });
    exec("UPDATE norda_mat.categoria_nota_entrada SET tipo_movimentacao_cancelamento = 50");
    q().Close();
    q().Open();
    ASSERT_TRUE(q().Locate("SEQUENCIAL_CATEGORIA_ENTRADA", 500));
    noEditor(false, [](Detalhe& e) {
        EXPECT_FALSE(e.edt_TIPO_MOVIMENTACAO_CANCELAMENTO->Enabled());
        EXPECT_FALSE(e.Botao("TIPO_MOVIMENTACAO_CANCELAMENTO")->Enabled());
    });
    // A new category: the same flags free, the reversal type until "Imprime Notas" is checked.
    noEditor(true, [](Detalhe& e) {
        EXPECT_TRUE(e.Marca("SERVICOS")->Enabled());
        EXPECT_TRUE(e.Marca("IMPRIME_NOTA_DEVOLUCAO")->Enabled());
        EXPECT_FALSE(e.Marca("PORTARIA_CAT108_2013")->Enabled());
        EXPECT_FALSE(e.edt_TIPO_MOVIMENTACAO_CANCELAMENTO->Enabled());
        EXPECT_FALSE(e.TabComplementoTransporte->TabVisible());
        e.Marca("IMPRIME_NOTA_DEVOLUCAO")->SetChecked(true);
        EXPECT_TRUE(e.edt_TIPO_MOVIMENTACAO_CANCELAMENTO->Enabled());
        e.Marca("IMPORTACAO")->SetChecked(true);
        EXPECT_TRUE(e.Marca("PORTARIA_CAT108_2013")->Enabled());
    });
}

TEST_F(CategoriaTest, DependenciesOfANewCategory) {
    noEditor(true, [this](Detalhe& e) {
        // Energy: the observation freed and filled.
        e.Marca("NOTA_ENERGIA_ELETRICA")->SetChecked(true);
        EXPECT_EQ(q().FieldByName("NOTA_ENERGIA_ELETRICA").AsString(), "1");
        EXPECT_EQ(q().FieldByName("OBSERVACAO_LIVRO_FISCAL").AsString(),
                  "ENCARGOS E DISTRIBUICAO ENERGIA MERCADO LIVRE");
        EXPECT_TRUE(e.edt_OBSERVACAO_LIVRO_FISCAL->Enabled());
        // A reversal invoice checks its two boxes and clears them again.
        e.Marca("NFE_ESTORNO")->SetChecked(true);
        EXPECT_TRUE(e.Marca("DEVOLUCAO")->Checked());
        EXPECT_TRUE(e.Marca("SOLICITAR_BOLETIM_OCORRENCIA")->Checked());
        EXPECT_TRUE(e.rdg_TIPO_DEVOLUCAO->Enabled());
        e.Marca("NFE_ESTORNO")->SetChecked(false);
        EXPECT_EQ(q().FieldByName("DEVOLUCAO").AsString() + q().FieldByName("SOLICITAR_BOLETIM_OCORRENCIA").AsString(),
                  "00");
        // Unchecking the expense contract makes the purchase order obligatory.
        e.Marca("CONTRATO_DESPESA")->SetChecked(true);
        EXPECT_EQ(q().FieldByName("OBRIGATORIO_ORDEM_COMPRA").AsString(), "0");
        e.Marca("CONTRATO_DESPESA")->SetChecked(false);
        EXPECT_EQ(q().FieldByName("OBRIGATORIO_ORDEM_COMPRA").AsString(), "1");
        EXPECT_EQ(q().FieldByName("CONTRATO_DESPESA").AsString(), "0");
        // Services show the three closing boxes; each one clears the other two.
        e.Marca("SERVICOS")->SetChecked(true);
        EXPECT_TRUE(e.Marca("VALIDA_COMISSAO")->Visible());
        e.Marca("VALIDA_COMISSAO")->SetChecked(true);
        e.Marca("VALIDA_COMISSAO_COMPRA")->SetChecked(true);
        EXPECT_FALSE(e.Marca("VALIDA_COMISSAO")->Checked());
        e.Marca("SERVICOS")->SetChecked(false);
        EXPECT_FALSE(e.Marca("VALIDA_COMISSAO_COMPRA")->Visible());
        EXPECT_EQ(q().FieldByName("VALIDA_COMISSAO_COMPRA").AsString(), "0");
        // A work order asks for its kind, maintenance first.
        e.Marca("EXIGE_OS_MNT_APLICACAO_DIRETA")->SetChecked(true);
        EXPECT_TRUE(e.rdg_TIPO_OS_APLICACAO_DIRETA->Visible());
        EXPECT_EQ(q().FieldByName("TIPO_OS_APLICACAO_DIRETA").AsString(), "M");
        e.Marca("EXIGE_OS_MNT_APLICACAO_DIRETA")->SetChecked(false);
        EXPECT_TRUE(q().FieldByName("TIPO_OS_APLICACAO_DIRETA").IsNull());
        // Freight: its commitment white; without it, the inactive border colour.
        e.Marca("FRETE")->SetChecked(true);
        EXPECT_TRUE(e.Marca("OBTER_CONTA_DOC_REFERENCIADO")->Enabled());
        e.Marca("OBTER_CONTA_DOC_REFERENCIADO")->SetChecked(true);
        EXPECT_FALSE(e.edt_EMPENHO_FRETE->Enabled());
        EXPECT_EQ(e.edt_EMPENHO_FRETE->Color(), ui::clMenu);
        e.Marca("OBTER_CONTA_DOC_REFERENCIADO")->SetChecked(false);
        EXPECT_EQ(e.edt_EMPENHO_FRETE->Color(), ui::clWindow);
        e.Marca("FRETE")->SetChecked(false);
        EXPECT_FALSE(e.edt_OBJETO_CUSTO_FRETE->Enabled());
        EXPECT_EQ(e.edt_OBJETO_CUSTO_FRETE->Color(), ui::clInactiveBorder);
        // Checked again, its commitment was left on: unchecking freight unchecks it.
        e.Marca("FRETE")->SetChecked(true);
        e.Marca("OBTER_CONTA_DOC_REFERENCIADO")->SetChecked(true);
        e.Marca("FRETE")->SetChecked(false);
        EXPECT_FALSE(e.Marca("OBTER_CONTA_DOC_REFERENCIADO")->Checked());
        EXPECT_EQ(q().FieldByName("OBTER_CONTA_DOC_REFERENCIADO").AsString(), "0");
    });
}

TEST_F(CategoriaTest, LookupsExitChecks) {
    noEditor(true, [this](Detalhe& e) {
        e.PageControl1->SetActivePage(e.TabOpcoes);
        e.PageControlOpcoes->SetActivePage(e.TabFrete);
        uitest::processEvents();
        // An unknown transport modality keeps the focus.
        e.edt_CODIGO_MODALIDADE_TRANSPORTE->SetFocus();
        uitest::type(e.edt_CODIGO_MODALIDADE_TRANSPORTE, "8");
        dialogs.expectWarning("Modalidade de Transporte não encontrada!");
        EXPECT_THROW(e.cmb_TIPO_FRETE->SetFocus(), ui::SilentAbort);
        uitest::processEvents();
        EXPECT_TRUE(e.edt_CODIGO_MODALIDADE_TRANSPORTE->Focused());
        // A known one gives its key and description.
        e.edt_CODIGO_MODALIDADE_TRANSPORTE->SetText("1");
        q().FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString("1");
        e.cmb_TIPO_FRETE->SetFocus();
        EXPECT_EQ(q().FieldByName("ID_MODALIDADE_TRANSPORTE").AsString(), "7");
        EXPECT_EQ(q().FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsString(), "RODOVIARIO");

        // The freight commitment's rules, each in its box.
        const std::pair<const char*, const char*> empenhos[] = {
            {"777", "Empenho não encontrado!"},
            {"50001", "Empenho deve pertencer a um grupo \"Despesas\" ou \"Não Operacionais\"!"}};
        for (const auto& [codigo, texto] : empenhos) {
            q().FieldByName("EMPENHO_FRETE").AsString(codigo);
            dialogs.expectMessageBox(texto, ".:: Advertência ::.");
            e.edt_EMPENHO_FRETE->OnExit(e.edt_EMPENHO_FRETE);
        }
        q().FieldByName("EMPENHO_FRETE").AsString("30101");
        e.edt_EMPENHO_FRETE->OnExit(e.edt_EMPENHO_FRETE);
        EXPECT_EQ(q().FieldByName("DESCRICAO_EMPENHO_FRETE").AsString(), "FRETES");
        // An inactive cost object.
        q().FieldByName("OBJETO_CUSTO_FRETE").AsString("9");
        dialogs.expectMessageBox("\"Objeto de Custo\" não ativado!", ".:: Advertência ::.");
        e.edt_OBJETO_CUSTO_FRETE->OnExit(e.edt_OBJETO_CUSTO_FRETE);
        // An exit movement is no entry movement.
        q().FieldByName("CODIGO_TIPO_MOVIMENTACAO").AsInteger(50);
        dialogs.expectWarning("Tipo de Movimentação não cadastrada ou não é do tipo Entrada!");
        e.edt_CODIGO_TIPO_MOVIMENTACAO->OnExit(e.edt_CODIGO_TIPO_MOVIMENTACAO);
        EXPECT_TRUE(erros.empty()) << erros.front();
    });
}

TEST_F(CategoriaTest, UnifiedModeEmptiesAndLocksTheFreightCostObjectOfACommitmentWithoutCostCentre) {
    exec("UPDATE norda.config_norda SET plano_contas_unificado = 1");
    existente("frete, empenho_frete, objeto_custo_frete", "1, 30101, 2");
    noEditor(false, [this](Detalhe& e) {
        EXPECT_EQ(e.lbl_EMPENHO_FRETE->Caption(), "Conta Contábil");
        // Shown: its commitment's accounts have no cost centre.
        EXPECT_TRUE(q().FieldByName("OBJETO_CUSTO_FRETE").IsNull());
        EXPECT_TRUE(e.edt_OBJETO_CUSTO_FRETE->ReadOnly());
        // Another commitment, whose account has one, frees it; leaving the first again locks it.
        q().FieldByName("EMPENHO_FRETE").AsInteger(30102);
        e.edt_EMPENHO_FRETE->OnExit(e.edt_EMPENHO_FRETE);
        EXPECT_TRUE(e.Botao("OBJETO_CUSTO_FRETE")->Enabled());
        EXPECT_FALSE(e.edt_OBJETO_CUSTO_FRETE->ReadOnly());
        q().FieldByName("OBJETO_CUSTO_FRETE").AsInteger(1);
        q().FieldByName("EMPENHO_FRETE").AsInteger(30101);
        e.edt_EMPENHO_FRETE->OnExit(e.edt_EMPENHO_FRETE);
        EXPECT_TRUE(q().FieldByName("OBJETO_CUSTO_FRETE").IsNull());
        EXPECT_FALSE(e.Botao("OBJETO_CUSTO_FRETE")->Enabled());
        EXPECT_TRUE(e.edt_OBJETO_CUSTO_FRETE->ReadOnly());
    });
}

TEST_F(CategoriaTest, TheReadOnlyUserCannotTypeThePaymentDescription) {
    existente("forma_pgto_sefaz, desc_meio_pagamento_sefaz", "'99', 'PIX'");
    exec("UPDATE norda.usuario_permissao SET no_update = 1");
    noEditor(false, [](Detalhe& e) {
        uitest::processEvents();
        EXPECT_TRUE(e.SomenteLeitura());
        EXPECT_TRUE(e.edt_DESC_MEIO_PAGAMENTO_SEFAZ->ReadOnly());
        e.PageControl1->SetActivePage(e.TabOpcoes);
        uitest::type(e.edt_DESC_MEIO_PAGAMENTO_SEFAZ, "X");
        EXPECT_EQ(e.edt_DESC_MEIO_PAGAMENTO_SEFAZ->Text(), "PIX");
    });
    // With the right to change it, the same row frees it.
    exec("UPDATE norda.usuario_permissao SET no_update = 0");
    noEditor(false, [](Detalhe& e) { EXPECT_FALSE(e.edt_DESC_MEIO_PAGAMENTO_SEFAZ->ReadOnly()); });
}

TEST_F(CategoriaTest, TheListsGridDoubleClickOpensTheEditorAndItsTitlesAreThoseOfTheCategory) {
    ASSERT_EQ(lista->DBGrid1->FieldCount(), 12);
    EXPECT_EQ(lista->DBGrid1->Columns(10)->Caption(), "Imprime NF Dev.");
    EXPECT_NE(lista->DBGrid1->Columns(10)->HeaderAlignment(), ui::Alignment::Center);
    EXPECT_EQ(lista->DBGrid1->Columns(1)->HeaderAlignment(), ui::Alignment::Center);
    EXPECT_TRUE(lista->B_Print->Enabled());
    existente("servicos", "1");
    bool aberto = false;
    uitest::whenModal([&] {
        aberto = true;
        d().Cancela();
        d().Close();
    });
    lista->DBGrid1->OnDblClick(lista->DBGrid1);
    EXPECT_TRUE(aberto);
}

} // namespace
