// The 2009 window (code "002"): its factory entry, caption, name and size, the checks that refuse a
// run before any file with their texts, the selection of the inventory's items (the box sizes the
// window, a load lists the items ticked or not, the three buttons act on every row, two rows of one
// code included) and the runs that write the ticked items alone.
#include "efd/v002-004/Exportadores.h"
#include "efd/v002-004/Leiaute202.h"
#include "efd/v002-004/U_ExportacaoEFD202.h"
#include "efd/v015-018/Leiaute316.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/Screenshot.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/v002-004/JanelaDoMes.h"

#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;
using Linhas = std::vector<std::vector<std::string>>;

TEST(Janela202, TheFactoryEntry) {
    exportacao::Fabrica f;
    efd::v002::RegistraExportadores(f);
    const exportacao::Entrada* e = f.EFD("002");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->formulario, "TF_ExportacaoEFD202");
    EXPECT_EQ(e->forma, exportacao::Forma::Gerenciar);
}

class Janela202Test : public efdtest::JanelaDoMesTest {
protected:
    Janela202Test()
        : JanelaDoMesTest("efd202_janela_", ", norda_fis.configuracao_exercicio, norda_mat.familia, norda_mat.almoxarifado,"
                                       " norda_pcp.custo_produto, norda_fis.inventario_efd") {}

    void SetUp() override {
        Mes316Test::SetUp();
        preparaJanela(efd202::Leiaute202(), "2009-12-01");
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL", .matriz = 1});
        autoriza({1, 2});
    }
    void TearDown() override {
        if (f) f->Free();
        JanelaDoMesTest::TearDown();
    }

    // The window shown without a start, for company 1 and December 2009 unless told.
    TF_ExportacaoEFD202& abre(const Textos& empresas = {"1"}, const std::string& arquivo = {}) {
        if (f) f->Free();
        f = ui::CreateForm<TF_ExportacaoEFD202>(nullptr);
        f->Show();
        f->MemoEmpresa->SetLines(empresas);
        f->Edit_Data_Inicial->SetDate(*text::strToDateTime(inicio()));
        f->Edit_Data_Final->SetDate(*text::strToDateTime(fim()));
        f->Edit1->SetText(arquivo.empty() ? caminho : arquivo);
        return *f;
    }
    // The accountant of 2009 of company 1.
    void configuracao() {
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc, cnpj_escritorio_contabil, cep_escritorio_contabil,"
             " end_escritorio_contabil, num_escritorio_contabil, bairro_escritorio_contabil)"
             " VALUES (1, 2009, '2009-01-01', '2009-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25',"
             " 'MS-012345/O-8', '11.222.333/0001-81', '79002-000', 'RUA DOM AQUINO', '210', 'CENTRO')");
    }
    // Block H on, the selection box ticked and the list loaded with every item ticked or unticked.
    void carrega(TF_ExportacaoEFD202& j, bool marcados) {
        j.CheckBox2->SetChecked(true);
        j.CheckBox1->SetChecked(true);
        j.cxRadioGroup2->SetItemIndex(marcados ? 0 : 1);
        clica(j.SpeedButton1);
    }
    // The loaded rows, each as code and tick.
    static Textos marcas(TF_ExportacaoEFD202& j) {
        Textos t;
        db::Query& q = j.Q_RegistroH005_H010;
        for (q.First(); !q.Eof(); q.Next())
            t.push_back(q.FieldByName("cod_item").AsString() + " " + q.FieldByName("descricao").AsString() + " " +
                        q.FieldByName("seleciona").AsString());
        return t;
    }
    // A run that puts its file in place: the completion message, no error; the file.
    std::string gera(TF_ExportacaoEFD202& j) {
        dialogs.expectInformation("Processamento Concluído!");
        clica(j.B_Imprime);
        dialogs.verify();
        EXPECT_EQ(erros, Textos{});
        erros.clear();
        EXPECT_EQ(j.Resultado(), frame::ResultadoExportacao::Gerado);
        return testsupport::readFile(caminho);
    }
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }

    TF_ExportacaoEFD202* f = nullptr;
};

// The window as it opens: its caption (two blanks before the dash), name and size, the selection's
// controls hidden, no inconsistency report; the selection box sizes it and turns the generate
// button off until a load. Pictured with the loaded list.
TEST_F(Janela202Test, TheWindowAndItsSelection) {
    efdtest::MontaInventario(fx, [this](const std::string& s) { exec(s); }, "2009");
    TF_ExportacaoEFD202& j = abre();
    EXPECT_EQ(j.Caption(), "Escrituração Fiscal Digital  - V. 2.0.2");
    EXPECT_EQ(j.Name(), "F_ExportacaoEFD202");
    EXPECT_EQ(j.Width(), 681);
    EXPECT_EQ(j.Height(), 350);
    EXPECT_EQ(j.CheckBox1->Caption(), "Selecionar Itens do Inventário - RegistroH010");
    EXPECT_EQ(j.cxRadioGroup2->Items(), (Textos{"Marcar Todos", "Desmarcar Todos"}));
    EXPECT_EQ(j.cxRadioGroup2->ItemIndex(), 0);
    for (QWidget* c : std::initializer_list<QWidget*>{j.GroupBox1, j.Label5, j.cxRadioGroup2, j.cxRadioGroup3})
        EXPECT_FALSE(c->isVisibleTo(&j)) << c->objectName().toStdString();
    EXPECT_EQ(j.b_InverterSelecao->Hint(), "Inverter Seleção");

    j.CheckBox2->SetChecked(true);
    j.CheckBox1->SetChecked(true);
    EXPECT_EQ(j.Width(), 681);
    EXPECT_EQ(j.Height(), 596);
    for (QWidget* c : std::initializer_list<QWidget*>{j.GroupBox1, j.Label5, j.cxRadioGroup2})
        EXPECT_TRUE(c->isVisibleTo(&j)) << c->objectName().toStdString();
    EXPECT_FALSE(j.cxRadioGroup3->isVisibleTo(&j));
    EXPECT_TRUE(j.SpeedButton1->Enabled());
    EXPECT_FALSE(j.B_Imprime->Enabled());

    // A load lists the header company's items, every one ticked; no question.
    clica(j.SpeedButton1);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(j.B_Imprime->Enabled());
    ASSERT_EQ(j.cxGrid1DBTableView1->RowCount(), 2);
    const Textos todos = marcas(j);
    ASSERT_EQ(todos.size(), 2u);
    for (const std::string& m : todos) EXPECT_EQ(m.back(), '1') << m;
    const std::string fotos = std::string(FISKEL_BUILD_DIR) + "/screenshots/";
    std::filesystem::create_directories(fotos);
    ui::SaveScreenshot(j, fotos + "TF_ExportacaoEFD202.png", true);

    // "Desmarcar Todos" and a new load: every tick cleared.
    j.cxRadioGroup2->SetItemIndex(1);
    clica(j.SpeedButton1);
    for (const std::string& m : marcas(j)) EXPECT_EQ(m.back(), '0') << m;

    // Unticking the box keeps the list; the window back to its size, the file free to go.
    j.CheckBox1->SetChecked(false);
    EXPECT_EQ(j.Height(), 350);
    EXPECT_FALSE(j.GroupBox1->isVisibleTo(&j));
    EXPECT_FALSE(j.SpeedButton1->Enabled());
    EXPECT_TRUE(j.B_Imprime->Enabled());
    EXPECT_EQ(j.cxGrid1DBTableView1->RowCount(), 2);
    // Block H off hides the load's options too.
    j.CheckBox1->SetChecked(true);
    j.CheckBox2->SetChecked(false);
    EXPECT_FALSE(j.cxRadioGroup2->isVisibleTo(&j));
    EXPECT_FALSE(j.Label5->isVisibleTo(&j));
    EXPECT_FALSE(j.CheckBox1->Checked());
}

// Tick all, untick all and invert act on every row, each of two rows of one code too; a tick in the
// grid is posted at once.
TEST_F(Janela202Test, TheButtonsActOnEveryRow) {
    TF_ExportacaoEFD202& j = abre();
    j.CheckBox2->SetChecked(true);
    j.CheckBox1->SetChecked(true);
    db::Query& q = j.Q_RegistroH005_H010;
    q.Close();
    q.SQL.SetText("SELECT * FROM (VALUES ('M7', 'SAL GROSSO', 'KG', 1), ('M7', 'SAL REFINADO', 'KG', 0),"
                  " ('P1', 'CONTRAFILE', 'KG', 1)) v(cod_item, descricao, unid, seleciona)"
                  " ORDER BY cod_item, descricao");
    q.Open();
    clica(j.b_InverterSelecao);
    EXPECT_EQ(marcas(j), (Textos{"M7 SAL GROSSO 0", "M7 SAL REFINADO 1", "P1 CONTRAFILE 0"}));
    clica(j.b_SelecionarTodos);
    EXPECT_EQ(marcas(j), (Textos{"M7 SAL GROSSO 1", "M7 SAL REFINADO 1", "P1 CONTRAFILE 1"}));
    clica(j.b_DesmarcarTodos);
    EXPECT_EQ(marcas(j), (Textos{"M7 SAL GROSSO 0", "M7 SAL REFINADO 0", "P1 CONTRAFILE 0"}));
    ui::Column* seleciona = j.cxGrid1DBTableView1->ColumnByFieldName("SELECIONA");
    ASSERT_NE(seleciona, nullptr);
    EXPECT_TRUE(j.cxGrid1DBTableView1->ToggleCell(1, *seleciona));
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    EXPECT_EQ(marcas(j), (Textos{"M7 SAL GROSSO 0", "M7 SAL REFINADO 1", "P1 CONTRAFILE 0"}));
    // The footer counts the rows.
    ui::Column* codigo = j.cxGrid1DBTableView1->ColumnByFieldName("COD_ITEM");
    ASSERT_NE(codigo, nullptr);
    EXPECT_EQ(j.cxGrid1DBTableView1->FooterText(*codigo), "3");
    EXPECT_TRUE(erros.empty());
}

// Each check before the file refuses the run with its own text and kind: no file, the earlier one as
// it was. Any period passes (the year of 2009 has no accounting configuration here, which refuses
// the run as the 2011 window does).
TEST_F(Janela202Test, TheChecksBeforeTheFile) {
    struct Caso {
        const char* nome;
        Textos empresas;
        const char* de;
        const char* ate;
        bool comArquivo;
        ui::MsgDlgType tipo;
        std::string texto;
    };
    const std::vector<Caso> casos{
        {"no company", {"", " "}, "2009-12-01", "2009-12-31", true, ui::MsgDlgType::Error,
         "É necessário informar a empresa!"},
        {"an unknown code", {"1", "", "987"}, "2009-12-01", "2009-12-31", true, ui::MsgDlgType::Error,
         "Empresa (987) não cadastrada!"},
        {"no path", {"1", "", "2"}, "2009-12-01", "2009-12-31", false, ui::MsgDlgType::Information, kSemArquivo},
        {"no configuration", {"1", "", "2"}, "2009-12-01", "2009-12-31", true, ui::MsgDlgType::Error,
         efd316::kSemConfiguracao},
        {"a month of 2011, no configuration", {"1"}, "2011-03-01", "2011-03-31", true, ui::MsgDlgType::Error,
         efd316::kSemConfiguracao},
    };
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << "ANTERIOR\r\n";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_ExportacaoEFD202& j = abre(c.empresas, c.comArquivo ? caminho : "  ");
        j.Edit_Data_Inicial->SetDate(*text::strToDateTime(c.de));
        j.Edit_Data_Final->SetDate(*text::strToDateTime(c.ate));
        dialogs.expect(c.tipo, c.texto).buttons(ui::mbOK);
        clica(j.B_Imprime);
        dialogs.verify();
        EXPECT_EQ(erros, Textos{});
        erros.clear();
        EXPECT_NE(j.Resultado(), frame::ResultadoExportacao::Gerado);
        EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
        std::vector<std::string> arquivos;
        for (const auto& a : std::filesystem::directory_iterator(pasta))
            arquivos.push_back(a.path().filename().string());
        EXPECT_EQ(arquivos, Textos{"EFD.txt"});
    }
}

// The runs of the selection: nothing ticked, the file carries no inventory (H001 "1", no H005 and
// no H010); one of the two items ticked in the grid, its H010 alone and VL_INV its total; the box
// unticked, every item. No inconsistency report follows any run, and after a run with the box
// ticked the generate button waits for a new load.
TEST_F(Janela202Test, TheFileCarriesTheTickedItemsAlone) {
    configuracao();
    const efdtest::Inventario i = efdtest::MontaInventario(fx, [this](const std::string& s) { exec(s); }, "2009");
    const std::string sal = "M" + std::to_string(i.sal);
    TF_ExportacaoEFD202& j = abre();

    carrega(j, false);
    std::string arquivo = gera(j);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_EQ(linhas(arquivo, "0000")[0][1], "002");
    EXPECT_EQ(linhas(arquivo, "H001"), (Linhas{{"H001", "1"}}));
    EXPECT_TRUE(linhas(arquivo, "H005").empty());
    EXPECT_TRUE(linhas(arquivo, "H010").empty());
    EXPECT_FALSE(j.B_Imprime->Enabled());

    // The salt ticked in the grid.
    clica(j.SpeedButton1);
    ui::Column* seleciona = j.cxGrid1DBTableView1->ColumnByFieldName("SELECIONA");
    ASSERT_NE(seleciona, nullptr);
    int linhaDoSal = -1;
    for (int r = 0; r < j.cxGrid1DBTableView1->RowCount(); ++r)
        if (j.cxGrid1DBTableView1->CellText(r, *j.cxGrid1DBTableView1->ColumnByFieldName("COD_ITEM")) == sal)
            linhaDoSal = r;
    ASSERT_GE(linhaDoSal, 0);
    ASSERT_TRUE(j.cxGrid1DBTableView1->ToggleCell(linhaDoSal, *seleciona));
    arquivo = gera(j);
    EXPECT_EQ(linhas(arquivo, "H001"), (Linhas{{"H001", "0"}}));
    EXPECT_EQ(linhas(arquivo, "H010"),
              (Linhas{{"H010", sal, "KG", "340,000", "1,850000", "629,00", "0", "", "", "246"}}));
    EXPECT_EQ(linhas(arquivo, "H005"), (Linhas{{"H005", "31122009", "629,00"}}));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), Textos{});

    // The box unticked: every item, the list left as it was.
    j.CheckBox1->SetChecked(false);
    arquivo = gera(j);
    const Linhas h010 = linhas(arquivo, "H010");
    ASSERT_EQ(h010.size(), 2u);
    EXPECT_EQ(h010[0][1], sal);
    // A stock product under "P" and its code, as 2010 writes it.
    EXPECT_EQ(h010[1][1], "P" + i.carne);
    EXPECT_EQ(h010[1][5], "43767,50");
    EXPECT_EQ(linhas(arquivo, "H005"), (Linhas{{"H005", "31122009", "44396,50"}}));
    EXPECT_TRUE(j.B_Imprime->Enabled());
    EXPECT_TRUE(dialogs.shown().size() >= 3u);
}

} // namespace
