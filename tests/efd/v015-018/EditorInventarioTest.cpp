// The inventory panel of the 3.1.6 window: the block-K lock, the loads by option with their
// confirmations and audit row, a load that fails, the grid's rights and edits, the price-table and
// account boxes; and a picture of the expanded window with its loaded grid.
#include "efd/v015-018/EditorInventario.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "frame/C_DetailGrid5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using efd316::EditorInventario;

using efdtest::kSobrepor;

class EditorInventarioTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal, norda_fis.inventario_efd, norda_mat.familia,"
             " norda_mat.almoxarifado, norda.log_norda, norda_ven.tabela_preco CASCADE");
        exec("SELECT set_config('norda.usuario', 'CLARA', false)");
        exec("DELETE FROM norda.usuario_permissao");
        exec("INSERT INTO norda.usuario_permissao VALUES ('CLARA', 0, 0, 0)");
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA"});
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        itens = efdtest::MontaInventario(fx, [this](const std::string& sql) { exec(sql); });
        id = std::stoi(value("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo,"
                             " data_inicial, data_final, ano, mes)"
                             " VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '2024-03-01', '2024-03-31',"
                             " 2024, 3) RETURNING id_apuracao_icms"));
        pasta = fs::temp_directory_path() / ("efd316_inventario_" + std::to_string(::getpid()));
        fs::create_directories(pasta);
    }
    void TearDown() override {
        if (f) f->Free();
        fs::remove_all(pasta);
        exec("DELETE FROM norda.usuario_permissao");
        FrameDbTest::TearDown();
    }

    // The window of March 2024, block H on, the block-K start date as given.
    EditorInventario& abre(std::optional<text::DateTime> vigencia = std::nullopt) {
        f = ui::CreateForm<TF_ExportacaoEFD316>(nullptr, 1, id, 0, data("2024-03-01"), data("2024-03-31"),
                                                (pasta / "EFD-03.txt").string(), db::Variant());
        f->Inventario->VigenciaBlocoK = [vigencia] { return vigencia; };
        f->Show();
        f->CheckBox2->SetChecked(true);
        return *f->Inventario;
    }

    static text::DateTime data(const char* d) { return *text::strToDateTime(d); }

    // Loads the inventory by an option, answering its confirmation Yes.
    void carrega(EditorInventario& e, int opcao) { efdtest::Carrega(e, dialogs, opcao); }

    std::vector<std::string> guardado() {
        return column("SELECT to_char(data_base, 'DD/MM') || ' ' || cod_item || ' ' || qtd || ' ' || round(vl_item, 2)"
                      "  FROM norda_fis.inventario_efd ORDER BY data_base, cod_item, qtd");
    }

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    efdtest::Inventario itens;
    int id = 0;
    TF_ExportacaoEFD316* f = nullptr;
    fs::path pasta;
};

TEST_F(EditorInventarioTest, TheBlockKLock) {
    struct Caso {
        const char* nome;
        std::optional<text::DateTime> vigencia;
        bool travado;
    } casos[] = {
        {"no start date", std::nullopt, false},
        {"starts after the base date", data("2024-04-01"), false},
        {"starts on the base date itself", data("2024-03-31"), true},
        {"started before", data("2023-01-01"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        abre(c.vigencia);
        efdtest::VerificaTravaBlocoK(*f, c.travado);
        f->Free();
        f = nullptr;
    }
}

TEST_F(EditorInventarioTest, EachOptionAsksFirstAndIsAudited) {
    exec("UPDATE norda.config_norda SET ativa_log_auditoria = 0");
    // The connection works on another company of the group: the entry names the window's.
    exec("SELECT pkg_norda.set_empresa(2)");
    EditorInventario& e = abre();
    e.cxRadioGroup3->SetItemIndex(0);
    dialogs.expectConfirmation(kSobrepor).answer(ui::mrNo);
    EXPECT_THROW(e.SpeedButton1Click(nullptr), ui::SilentAbort);
    EXPECT_TRUE(guardado().empty());
    EXPECT_EQ(value("SELECT count(*) FROM norda.log_norda"), "0");

    carrega(e, 0);
    EXPECT_EQ(guardado().size(), 3u) << "the beef own and third party's, the salt";
    carrega(e, 1);
    carrega(e, 2);
    EXPECT_TRUE(guardado().empty());
    EXPECT_EQ(
        column("SELECT form || '|' || action || '|' || observacao FROM norda.log_norda ORDER BY observacao"),
        (std::vector<std::string>{
            "F_ExportacaoEFD|Insert| Empresa: 1 Período: 01/03/2024 a 31/03/2024 Data Base: 31/03/2024 Opção de "
            "Inclusão: Valores do Sistema",
            "F_ExportacaoEFD|Insert| Empresa: 1 Período: 01/03/2024 a 31/03/2024 Data Base: 31/03/2024 Opção de "
            "Inclusão: Vazio",
            "F_ExportacaoEFD|Insert| Empresa: 1 Período: 01/03/2024 a 31/03/2024 Data Base: 31/03/2024 Opção de "
            "Inclusão: Último Processamento"}));
    exec("UPDATE norda.config_norda SET ativa_log_auditoria = 1");
}

// "Último Processamento" keeps the stored rows of the base date; rows of another base date only
// are replaced by the system's values for this one.
TEST_F(EditorInventarioTest, LastProcessingKeepsTheBaseDatesRowsOrBringsTheSystems) {
    const std::string sal = "M" + std::to_string(itens.sal);
    exec("INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base,"
         " cod_item, descricao, unid, qtd, vl_unit, vl_item) VALUES (901, '1', '2024-03-01', '2024-03-31',"
         " '2024-03-31', '" +
         sal + "', 'SAL GROSSO', 'KG', 7, 2, 14)");
    EditorInventario& e = abre();
    carrega(e, 1);
    EXPECT_EQ(guardado(), std::vector<std::string>{"31/03 " + sal + " 7.000 14.00"});

    exec("UPDATE norda_fis.inventario_efd SET data_base = '2024-03-15'");
    carrega(e, 1);
    EXPECT_EQ(guardado(), (std::vector<std::string>{"31/03 " + sal + " 340.000 629.00",
                                                    "31/03 " + itens.carne + " 800.250 25175.87",
                                                    "31/03 " + itens.carne + " 1250.500 39340.73"}));
}

// "Vazio" empties the period, and the file then has an empty block H.
TEST_F(EditorInventarioTest, EmptyThenTheFileHasAnEmptyBlockH) {
    EditorInventario& e = abre();
    carrega(e, 0);
    carrega(e, 2);
    EXPECT_TRUE(guardado().empty());
    dialogs.expectInformation("Processamento Concluído!");
    f->B_ImprimeClick(nullptr);
    const std::string arquivo = testsupport::readFile((pasta / "EFD-03.txt").string());
    EXPECT_NE(arquivo.find("|H001|1|\r\n|H990|2|\r\n"), std::string::npos);
    EXPECT_FALSE(f->B_Imprime->Enabled()) << "a new run needs a new load";
}

// A load is one transaction: when an insert fails the earlier inventory stays whole.
TEST_F(EditorInventarioTest, ALoadThatFailsKeepsTheEarlierInventory) {
    abre();
    efdtest::VerificaCargaQueFalha(*f, dialogs, database, itens.sal, [this] { return guardado(); });
}

// A clerk without the delete right deletes nothing, by the button or by the grid's menu; a load
// (which deletes) is refused too.
TEST_F(EditorInventarioTest, WithoutTheDeleteRightNothingIsDeleted) {
    EditorInventario& e = abre();
    carrega(e, 0);
    exec("UPDATE norda.usuario_permissao SET no_delete = 1");
    for (auto clica : {+[](EditorInventario& x) { x.b_ExcluiProdutoClick(nullptr); },
                       +[](EditorInventario& x) { x.Exclui3->Click(); },
                       +[](EditorInventario& x) { x.SpeedButton1Click(nullptr); }}) {
        dialogs.expectWarning(MsgSemPermissaoExcluir);
        EXPECT_THROW(clica(e), ui::SilentAbort);
    }
    EXPECT_EQ(guardado().size(), 3u);
    // Nor may the menu add while the add button is off.
    e.b_AdicionaProduto->SetEnabled(false);
    e.Adiciona3->Click();
    EXPECT_NE(e.Q_InventarioEFD.State(), db::DataSetState::Insert);
}

// A row added by hand: its code brings description and unit, quantity times value its total, and
// the post is committed at once.
TEST_F(EditorInventarioTest, ARowAddedByHand) {
    EditorInventario& e = abre();
    carrega(e, 2);
    e.b_AdicionaProdutoClick(nullptr);
    ui::TableView& v = *e.cxGrid1DBTableView1;
    const int linha = v.FocusedRowIndex();
    EXPECT_TRUE(v.EditCell(linha, *v.ColumnByFieldName("COD_ITEM"), itens.carne));
    EXPECT_TRUE(v.EditCell(linha, *v.ColumnByFieldName("QTD"), "12,5"));
    EXPECT_TRUE(v.EditCell(linha, *v.ColumnByFieldName("VL_UNIT"), "30,123"));
    EXPECT_EQ(e.Q_InventarioEFD.FieldByName("DESCRICAO").AsString(), "CONTRAFILE BOVINO RESFRIADO");
    EXPECT_EQ(e.Q_InventarioEFD.FieldByName("UNID").AsString(), "KG");
    e.Q_InventarioEFD.Post();
    testsupport::OtherSession outra;
    EXPECT_EQ(outra.value("SELECT cod_item || ' ' || unid || ' ' || qtd || ' ' || vl_item || ' ' ||"
                          " to_char(data_base, 'DD/MM/YYYY') FROM norda_fis.inventario_efd"),
              itens.carne + " KG 12.500 376.537500 31/03/2024");
    // A code that names no item clears what the row showed, without a message.
    e.Q_InventarioEFD.Edit();
    EXPECT_TRUE(v.EditCell(linha, *v.ColumnByFieldName("COD_ITEM"), "XYZ"));
    EXPECT_TRUE(e.Q_InventarioEFD.FieldByName("DESCRICAO").IsNull());
    e.Q_InventarioEFD.Cancel();
}

TEST_F(EditorInventarioTest, ThePriceTableAndTheAccountBoxes) {
    exec("INSERT INTO norda_ven.tabela_preco VALUES (71, 5, 'ESTOQUE ATACADO', 0), (72, 6, 'ANTIGA', 1)");
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa)"
         " VALUES (801, '1.1.04.001', 'ESTOQUE DE PRODUTOS ACABADOS', 1)");
    EditorInventario& e = abre();
    e.cxRadioGroup2ValorUnitario->SetItemIndex(2);
    EXPECT_TRUE(e.Ed_TabelaPreco->isVisibleTo(f));
    for (const char* texto : {"6", "5A", "1e3"}) {
        SCOPED_TRACE(texto);
        e.Ed_TabelaPreco->SetText(texto);
        dialogs.expectError("Tabela de Preço não cadastrada ou está cancelada!");
        EXPECT_THROW(e.Ed_TabelaPrecoExit(nullptr), ui::SilentAbort);
        EXPECT_EQ(e.Ed_TabelaPreco->Text(), "");
    }
    e.Ed_TabelaPreco->SetText("5");
    e.Ed_TabelaPrecoExit(nullptr);
    EXPECT_EQ(e.nSeq_TabelaPreco, 71);
    EXPECT_EQ(e.L_DescricaoTabela->Caption(), "ESTOQUE ATACADO");

    e.DBEdtConta->SetText("1.1.04.001");
    e.DBEdtContaExit(nullptr);
    EXPECT_EQ(e.Opcoes().conta, "1.1.04.001") << "the classification as text, dots and leading zeros kept";
    e.DBEdtConta->SetText("");
    e.DBEdtContaExit(nullptr);
    EXPECT_EQ(e.Opcoes().conta, "") << "an emptied box is no account (COD_CTA 246)";
    e.DBEdtConta->SetText("9.9");
    dialogs.expectWarning(
        "Conta Contábil inexistente, inativa ou não pertence à empresa selecionada! Por favor, verifique!");
    EXPECT_THROW(e.DBEdtContaExit(nullptr), ui::SilentAbort);
}

// A run valued by the price table needs one: with the box empty or 0 it is refused with the box's
// own message before anything is written; a table given, it runs.
TEST_F(EditorInventarioTest, ARunValuedByAPriceTableWithoutOneIsRefused) {
    exec("INSERT INTO norda_ven.tabela_preco VALUES (71, 5, 'ESTOQUE ATACADO', 0)");
    EditorInventario& e = abre();
    e.cxRadioGroup2ValorUnitario->SetItemIndex(2);
    for (const char* texto : {"", "0", "  "}) {
        SCOPED_TRACE(std::string("'") + texto + "'");
        e.Ed_TabelaPreco->SetText(texto);
        dialogs.expectError("Tabela de Preço não cadastrada ou está cancelada!");
        dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
        EXPECT_THROW(f->B_ImprimeClick(nullptr), ui::SilentAbort);
        EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
        EXPECT_FALSE(fs::exists(pasta / "EFD-03.txt"));
        EXPECT_EQ(e.Ed_TabelaPreco->Text(), "");
    }
    e.Ed_TabelaPreco->SetText("5");
    // The inventory's lines name the installation's default account, which the plan holds, so the
    // run has nothing to report.
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa)"
         " VALUES (802, '246', 'ESTOQUES', 1)");
    dialogs.expectInformation("Processamento Concluído!");
    f->B_ImprimeClick(nullptr);
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_TRUE(fs::exists(pasta / "EFD-03.txt"));
}

// The expanded window with the loaded grid and its footer (count and total).
TEST_F(EditorInventarioTest, TheLoadedGridPictured) {
    EditorInventario& e = abre();
    carrega(e, 0);
    ui::TableView& v = *e.cxGrid1DBTableView1;
    EXPECT_EQ(v.FooterText(*v.ColumnByFieldName("COD_ITEM")), "3");
    EXPECT_EQ(v.FooterText(*v.ColumnByFieldName("VL_ITEM")), "65.145,60")
        << "the loaded rows are rounded, as the editor stores them";
    EXPECT_EQ(v.CellText(2, *v.ColumnByFieldName("TIPO_ESTOQUE")), "Próprio Posse de Terceiro");
    if (const char* pasta = std::getenv("FISKEL_SHOTS"))
        ui::SaveScreenshot(*f, std::string(pasta) + "/92-F_ExportacaoEFD316-inventario.png", true);
}

// Block H off again: no base date, no account, the grid folded away.
TEST_F(EditorInventarioTest, BlockHOffAgain) {
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa)"
         " VALUES (801, '1.1.04.001', 'ESTOQUE DE PRODUTOS ACABADOS', 1)");
    EditorInventario& e = abre();
    e.DBEdtConta->SetText("1.1.04.001");
    e.DBEdtContaExit(nullptr);
    f->CheckBox2->SetChecked(false);
    EXPECT_FALSE(e.cxdDataBase->Enabled());
    EXPECT_TRUE(e.cxdDataBase->IsEmpty());
    EXPECT_FALSE(e.chkRegistroH010->Checked());
    EXPECT_FALSE(e.chkRegistroH010->Enabled());
    EXPECT_FALSE(e.GroupBox1->isVisibleTo(f));
    EXPECT_EQ(f->Height(), 335);
    EXPECT_EQ(e.DBEdtConta->Text(), "");
    EXPECT_TRUE(e.vconta_contabil.isNull());
}

// The start date is that of the company chosen in the assessment list's company box.
TEST_F(EditorInventarioTest, TheStartDateIsTheListsCompanys) {
    EXPECT_FALSE(efd316::VigenciaBlocoKDaLista()) << "no list";
    exec("UPDATE norda_fis.empresa SET data_vigencia_bloco_k = '2024-03-31 10:00' WHERE codigo_empresa = 1");
    auto* lista = ui::application().CreateForm<ui::Form>("F_ApuracaoIcmsIPI");
    db::Query empresas("Data_Base");
    empresas.SQL.SetText("SELECT codigo_empresa, razao_social FROM norda_fis.empresa ORDER BY 1");
    empresas.Open();
    db::DataSource fonte(empresas);
    auto* caixa = new ui::LookupCombo(lista, "cmbEmpresa");
    caixa->SetFields("CODIGO_EMPRESA", "RAZAO_SOCIAL");
    caixa->SetListSource(&fonte);
    caixa->SetKeyValue(db::Variant(2));
    EXPECT_FALSE(efd316::VigenciaBlocoKDaLista()) << "the branch has none";
    caixa->SetKeyValue(db::Variant(1));
    ASSERT_TRUE(efd316::VigenciaBlocoKDaLista());
    EXPECT_EQ(text::dateToStr(*efd316::VigenciaBlocoKDaLista()), "31/03/2024");
    lista->Free();
}

} // namespace
