#include "frame/U_RotinasBanco.h"

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StdControls.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/LeitorPlanilha.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "frame_rotinas_tela";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        ui::application().DestroyComponents();
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class Dialogs : public ui::ScriptedDialogs {
public:
    Dialogs() {
        OnFailure = [](const std::string& failure) { ADD_FAILURE() << failure; };
    }
};

// ---- locking a form's controls ----

struct Estado {
    bool enabled;
    bool readOnly;
    bool operator==(const Estado&) const = default;
};

// A form of every kind of control, some inside containers, some standing for classes of the grid
// pack that the routine must leave alone.
class F_Mista : public ui::Form {
public:
    F_Mista() : ui::Form(nullptr, "F_Mista") {
        edtCodigo = new ui::Edit(this, "edtCodigo");
        dbeNome = new ui::DBEdit(this, "dbeNome");
        meData = new ui::MaskEdit(this, "meData", "!99/99/9999;1;_");
        mmObs = new ui::Memo(this, "mmObs");
        btnOk = new ui::Button(this, "btnOk", "OK");
        sbBusca = new ui::SpeedButton(this, "sbBusca");
        chkAtivo = new ui::CheckBox(this, "chkAtivo", "Ativo");
        rgTipo = new ui::RadioGroup(this, "rgTipo", "Tipo");
        lblNome = new ui::Label(this, "lblNome", "Nome");
        cbUf = new ui::ComboBox(this, "cbUf");
        cxTexto = new ui::Edit(this, "cxTexto");
        cxTexto->SetClassName("TcxTextEdit");
        cxData = new ui::Edit(this, "cxData");
        cxData->SetClassName("TcxDateEdit");
        cxRadio = new ui::RadioGroup(this, "cxRadio", "Radio");
        cxRadio->SetClassName("TcxRadioGroup");
        dtData = new ui::DateEdit(this, "dtData");
        lkEmpresa = new ui::DBLookupCombo(this, "lkEmpresa");
        grid = new ui::Grid(this, "cxGrid1");
        pnDados = new ui::Panel(this, "pnDados");
        pnEdit = new ui::Edit(pnDados, "pnEdit");
        pnBotao = new ui::Button(pnDados, "pnBotao", "X");
        gbOpcoes = new ui::GroupBox(pnDados, "gbOpcoes", "Opções");
        gbCheck = new ui::CheckBox(gbOpcoes, "gbCheck", "Y");
        pcAbas = new ui::PageControl(this, "pcAbas");
        tsAba = new ui::TabSheet(pcAbas, "tsAba", "Aba");
        tsEdit = new ui::Edit(tsAba, "tsEdit");
        tbBarra = new ui::ToolBar(this, "tbBarra");
        tbBotao = new ui::ToolButton(tbBarra, "tbBotao");
    }

    std::vector<ui::Control*> todos() const {
        return {edtCodigo, dbeNome,  meData,  mmObs,   btnOk,  sbBusca,   chkAtivo, rgTipo,  lblNome,
                cbUf,      cxTexto,  cxData,  cxRadio, dtData, lkEmpresa, grid,     pnDados, pnEdit,
                pnBotao,   gbOpcoes, gbCheck, pcAbas,  tsAba,  tsEdit,    tbBarra,  tbBotao};
    }

    ui::Edit *edtCodigo, *meData, *cxTexto, *cxData, *pnEdit, *tsEdit;
    ui::DBEdit* dbeNome;
    ui::Memo* mmObs;
    ui::Button *btnOk, *pnBotao;
    ui::SpeedButton* sbBusca;
    ui::CheckBox *chkAtivo, *gbCheck;
    ui::RadioGroup *rgTipo, *cxRadio;
    ui::Label* lblNome;
    ui::ComboBox* cbUf;
    ui::DateEdit* dtData;
    ui::DBLookupCombo* lkEmpresa;
    ui::Grid* grid;
    ui::Panel* pnDados;
    ui::GroupBox* gbOpcoes;
    ui::PageControl* pcAbas;
    ui::TabSheet* tsAba;
    ui::ToolBar* tbBarra;
    ui::ToolButton* tbBotao;
};

Estado estado(ui::Control* c) {
    bool ro = false;
    if (auto* e = dynamic_cast<ui::Edit*>(c)) ro = e->ReadOnly();
    if (auto* m = dynamic_cast<ui::Memo*>(c)) ro = m->ReadOnly();
    return {c->Enabled(), ro};
}

TEST(HabilitaComponentesTest, LocksEachKindOfControlItsOwnWayAndFreesThemAgain) {
    F_Mista form;
    std::vector<Estado> antes;
    for (auto* c : form.todos())
        antes.push_back(estado(c));

    HabilitaComponentes(&form, false);
    const std::vector<std::pair<ui::Control*, Estado>> travados = {
        {form.edtCodigo, {true, true}}, // plain and data edits: read-only, still enabled
        {form.dbeNome, {true, true}},
        {form.meData, {false, false}}, // the rest of the edit family: disabled
        {form.mmObs, {false, false}},
        {form.btnOk, {false, false}},
        {form.sbBusca, {false, false}},
        {form.chkAtivo, {false, false}},
        {form.rgTipo, {false, false}},
        {form.cxData, {false, false}},
        {form.cxRadio, {false, false}},
        {form.dtData, {false, false}},
        {form.lkEmpresa, {false, false}},
        {form.grid, {false, false}},
        // left alone: labels, combo boxes, the grid pack's own text edit, containers, tool buttons
        {form.lblNome, {true, false}},
        {form.cbUf, {true, false}},
        {form.cxTexto, {true, false}},
        {form.pnDados, {true, false}},
        {form.gbOpcoes, {true, false}},
        {form.pcAbas, {true, false}},
        {form.tsAba, {true, false}},
        {form.tbBarra, {true, false}},
        {form.tbBotao, {true, false}},
        // inside containers, at any depth
        {form.pnEdit, {true, true}},
        {form.pnBotao, {false, false}},
        {form.gbCheck, {false, false}},
        {form.tsEdit, {true, true}},
    };
    for (const auto& [c, esperado] : travados) {
        const Estado e = estado(c);
        EXPECT_EQ(e.enabled, esperado.enabled) << c->Name() << " enabled";
        EXPECT_EQ(e.readOnly, esperado.readOnly) << c->Name() << " read-only";
    }

    HabilitaComponentes(&form, true);
    const auto todos = form.todos();
    for (std::size_t i = 0; i < todos.size(); ++i)
        EXPECT_EQ(estado(todos[i]), antes[i]) << todos[i]->Name();
}

TEST(HabilitaComponentesTest, AContainerLocksOnlyWhatIsInsideIt) {
    F_Mista form;
    HabilitaComponentes(form.pnDados, false);
    EXPECT_TRUE(form.pnEdit->ReadOnly());
    EXPECT_FALSE(form.gbCheck->Enabled());
    EXPECT_TRUE(form.pnDados->Enabled());
    EXPECT_FALSE(form.edtCodigo->ReadOnly());
    EXPECT_TRUE(form.btnOk->Enabled());
    HabilitaComponentes(static_cast<ui::Control*>(nullptr), false); // nothing to do
}

// ---- grid to spreadsheet ----

class ExportaGridTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        query_ = std::make_unique<db::Query>(database);
        query_->SQL.SetText(
            "select x as codigo, 'Item ' || x || ' ação' as descricao, (x * 1000.5)::numeric(15,2) as valor,"
            " date '2024-01-30' + x as emissao, 'oculta' as oculta"
            " from generate_series(1, 3) x order by x");
        query_->Open();
        source_.SetDataSet(query_.get());
        form_ = std::make_unique<ui::Form>(nullptr, "F_Grid");
        grid_ = new ui::Grid(form_.get(), "cxGrid1");
        view_ = grid_->AddTableView("cxGrid1DBTableView1");
        view_->SetDataSource(&source_);
        view_->CreateColumn("cxCodigo", "CODIGO", "Código");
        view_->CreateColumn("cxDescricao", "DESCRICAO", "Descrição");
        view_->CreateColumn("cxValor", "VALOR", "Valor")->SetDisplayFormat(",0.00");
        view_->CreateColumn("cxEmissao", "EMISSAO", "Emissão");
        view_->CreateColumn("cxOculta", "OCULTA", "Oculta")->SetVisible(false);
        view_->Columns(2)->SetFooter(ui::SummaryKind::Sum, ",0.00");
        view_->SetFooterVisible(true);
        grid_->SetActiveView(view_);
    }
    void TearDown() override {
        form_.reset();
        source_.SetDataSet(nullptr);
        query_.reset();
        for (const auto& p : criados)
            fs::remove(p);
        FrameDbTest::TearDown();
    }
    std::string arquivo(const std::string& extensao) {
        const auto p =
            fs::temp_directory_path() / ("frame_grid_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + extensao);
        fs::remove(p);
        criados.push_back(p);
        return p.string();
    }

    std::unique_ptr<db::Query> query_;
    db::DataSource source_;
    std::unique_ptr<ui::Form> form_;
    ui::Grid* grid_ = nullptr;
    ui::TableView* view_ = nullptr;
    std::vector<fs::path> criados;
};

TEST_F(ExportaGridTest, ExportsTheShownColumnsOfEveryRowInBothFormats) {
    struct Caso {
        const char* extensao;
        leitor::Planilha (*le)(const std::string&);
    };
    for (const Caso& caso : {Caso{".xlsx", leitor::leXlsx}, Caso{".XLS", leitor::leXls}}) {
        SCOPED_TRACE(caso.extensao);
        const std::string path = arquivo(caso.extensao);
        Dialogs dialogs;
        dialogs.expectSaveFile(path);
        dialogs.expectInformation("Exportação do grid concluída.").buttons(ui::mbOK);
        ExportaGridExcel(grid_);
        ASSERT_EQ(dialogs.shown().size(), 2u);
        const ui::FileRequest& pedido = dialogs.shown()[0].file;
        EXPECT_TRUE(pedido.save);
        EXPECT_EQ(pedido.title, "Exportar dados do grid");
        EXPECT_EQ(pedido.filter, "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
        EXPECT_EQ(pedido.defaultExt, "Null");

        const leitor::Planilha p = caso.le(path);
        EXPECT_EQ(p.at(0, 0).texto, "Código");
        EXPECT_EQ(p.at(0, 3).texto, "Emissão");
        EXPECT_FALSE(p.has(0, 4)); // the hidden column
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(p.at(r, 0).numero, r);
            EXPECT_EQ(p.at(r, 1).texto, "Item " + std::to_string(r) + " ação");
            EXPECT_EQ(p.at(r, 2).numero, r * 1000.5);
            EXPECT_EQ(p.at(r, 2).formato, "#,##0.00");
            EXPECT_EQ(p.at(r, 3).numero, 45321 + r); // 30/01/2024 + r
            EXPECT_EQ(p.at(r, 3).formato, "dd/mm/yyyy");
        }
        EXPECT_EQ(p.at(4, 2).numero, 6003); // the footer's sum
        EXPECT_TRUE(p.at(4, 2).negrito);
        EXPECT_EQ(p.celulas.size(), 4u + 3 * 4u + 1u);
    }
}

TEST_F(ExportaGridTest, OtherExtensionsAreRefused) {
    for (const char* extensao : {".Null", ".csv", ""}) {
        SCOPED_TRACE(extensao);
        const std::string path = arquivo(extensao);
        Dialogs dialogs;
        dialogs.expectSaveFile(path);
        try {
            ExportaGridExcel(grid_);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
        }
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(ExportaGridTest, NothingHappensWhenTheClerkGivesUp) {
    Dialogs dialogs;
    dialogs.expectSaveFile("").cancel();
    ExportaGridExcel(grid_);
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(ExportaGridTest, AnExistingFileIsReplacedOnlyWhenTheClerkSaysSo) {
    const std::string path = arquivo(".xlsx");
    std::ofstream(path) << "antigo";
    {
        Dialogs dialogs;
        dialogs.expectSaveFile(path);
        dialogs.expectConfirmation("Arquivo já existe. Deseja substituí-lo?").buttons(ui::mbYesNo).answer(ui::mrNo);
        EXPECT_EQ(SelecionaArquivoExcel(), "");
        dialogs.expectSaveFile(path);
        dialogs.expectConfirmation("Arquivo já existe. Deseja substituí-lo?").answer(ui::mrNo);
        ExportaGridExcel(grid_);
        EXPECT_EQ(fs::file_size(path), 6u);
    }
    Dialogs dialogs;
    dialogs.expectSaveFile(path);
    dialogs.expectConfirmation("Arquivo já existe. Deseja substituí-lo?").answer(ui::mrYes);
    dialogs.expectInformation("Exportação do grid concluída.");
    ExportaGridExcel(grid_);
    EXPECT_EQ(leitor::leXlsx(path).at(1, 1).texto, "Item 1 ação");
}

} // namespace
