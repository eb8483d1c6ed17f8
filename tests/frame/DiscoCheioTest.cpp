// Every file the frame writes, on a full disk: the export fails with the file system's reason, says
// nothing of success, keeps the earlier file byte for byte and leaves no temporary file behind.
#include "frame/C_Print_Form5.h"
#include "frame/U_RotinasBanco.h"
#include "frame/U_RotinasTexto.h"

#include "platform/io/AtomicFile.h"
#include "platform/report/Report.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

namespace {

using testsupport::readFile;
using testsupport::SmallDisk;

const char* const kSobrescrever = "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?";

class DiscoCheioTest : public frametest::FrameDbTest {
public: // the cases below reach the fixture's members
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        registros = query("SELECT x AS codigo, 'Item ' || x AS descricao FROM generate_series(1, 500) x ORDER BY x");
        registros->Open();
        relatorio.title().add<report::Label>("L", 0, 0, 200, 17).caption = "Relatório de teste";
        form = ui::CreateForm<TF_Print_Form5>(nullptr);
        fonte.SetDataSet(registros.get());
        janela = std::make_unique<ui::Form>(nullptr, "F_Grid");
        grid = new ui::Grid(janela.get(), "cxGrid1");
        auto* view = grid->AddTableView("cxGrid1DBTableView1");
        view->SetDataSource(&fonte);
        view->CreateColumn("cxCodigo", "CODIGO", "Código");
        view->CreateColumn("cxDescricao", "DESCRICAO", "Descrição");
        grid->SetActiveView(view);
    }
    void TearDown() override {
        form->Free();
        janela.reset();
        fonte.SetDataSet(nullptr);
        registros.reset();
        FrameDbTest::TearDown();
    }

    ui::ScriptedDialogs dialogs;
    std::unique_ptr<db::Query> registros;
    report::Report relatorio{"Teste"};
    TF_Print_Form5* form = nullptr;
    db::DataSource fonte;
    std::unique_ptr<ui::Form> janela;
    ui::Grid* grid = nullptr;
};

TEST_F(DiscoCheioTest, EveryExportFailsWithTheReasonAndKeepsTheEarlierFile) {
    struct Caso {
        const char* nome;
        const char* arquivo;
        std::function<void(DiscoCheioTest&, const std::string&)> exporta;
    };
    const Caso casos[] = {
        {"PDF do relatório", "relatorio.pdf",
         [](DiscoCheioTest& t, const std::string& a) {
             t.dialogs.expectWarning(kSobrescrever).answer(ui::mrYes);
             t.form->exportar_pdf(t.relatorio, a);
         }},
        {"planilha do relatório", "relatorio.xlsx",
         [](DiscoCheioTest& t, const std::string& a) {
             t.dialogs.expectWarning(kSobrescrever).answer(ui::mrYes);
             t.form->exportar_excel(*t.registros, a, 0);
         }},
        {"planilha da janela de exportação", "janela.xlsx",
         [](DiscoCheioTest& t, const std::string& a) { t.form->exportar_excel2(*t.registros, a); }},
        {"grid em .xlsx", "grid.xlsx",
         [](DiscoCheioTest& t, const std::string& a) {
             t.dialogs.expectSaveFile(a);
             t.dialogs.expectConfirmation("Arquivo já existe. Deseja substituí-lo?").answer(ui::mrYes);
             ExportaGridExcel(t.grid);
         }},
        {"grid em .xls", "grid.xls",
         [](DiscoCheioTest& t, const std::string& a) {
             t.dialogs.expectSaveFile(a);
             t.dialogs.expectConfirmation("Arquivo já existe. Deseja substituí-lo?").answer(ui::mrYes);
             ExportaGridExcel(t.grid);
         }},
        {"arquivo texto", "arquivo.txt",
         [](DiscoCheioTest& t, const std::string& a) {
             TextFile f;
             f.Rewrite(a);
             for (t.registros->First(); !t.registros->Eof(); t.registros->Next())
                 GravaLinhaArquivo(*t.registros, 2, "|", f, 1);
             f.CloseFile();
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SmallDisk disco(64 * 1024);
        if (!disco.mounted()) GTEST_SKIP() << disco.reason();
        const std::string arquivo = disco.file(caso.arquivo);
        const std::string anterior = "o arquivo anterior, que fica como estava\r\n";
        io::writeFile(arquivo, anterior);
        disco.fillUp();
        try {
            caso.exporta(*this, arquivo);
            ADD_FAILURE() << "the export reported no failure";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), ENOSPC);
            EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
        } catch (const io::FileError& e) {
            EXPECT_EQ(e.code(), ENOSPC);
            EXPECT_EQ(std::string(e.what()),
                      "Não foi possível gravar o arquivo \"" + arquivo + "\": No space left on device");
        }
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(readFile(arquivo), anterior);
        EXPECT_EQ(disco.listing(), caso.arquivo);
    }
}

} // namespace
