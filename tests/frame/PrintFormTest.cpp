// The print and export base: the guard of its two working buttons, its texts in three languages,
// and the export operations with the export window.
#include "frame/C_Print_Form5.h"
#include "frame/U_RelatorioExportar.h"

#include "platform/i18n/Language.h"
#include "platform/io/AtomicFile.h"
#include "platform/report/Report.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StdControls.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/LeitorPlanilha.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using formtest::mostra;

namespace {

// A generator window as the exporters are: its generator is B_Imprime's handler, taken over by
// publishing the base's handler name; it lets messages through while it runs.
class Gerador : public TF_Print_Form5 {
public:
    explicit Gerador(ui::Component* owner) : TF_Print_Form5(owner, "F_Gerador") {
        SetCaption("Gerador de teste");
        B_Imprime->SetCaption("&Gerar Arquivo");
        Edit1 = new ui::Edit(this, "Edit1");
        Edit1->SetBounds(8, 48, 100, 21);
        Edit1->OnExit = [this](ui::Object*) { passos.push_back("Edit1Exit"); };
    }

    void B_ImprimeClick(ui::Object* Sender) override {
        TF_Print_Form5::B_ImprimeClick(Sender);
        ++execucoes;
        passos.push_back("gera " + Edit1->Text() + (EmExecucao() ? " guardado" : ""));
        if (falhar) {
            falhar = false;
            throw std::runtime_error("falhou a geração");
        }
        if (duranteAGeracao) duranteAGeracao();
    }
    void B_VisualizaClick(ui::Object*) override { ++visualizacoes; }

    ui::Edit* Edit1;
    int execucoes = 0;
    int visualizacoes = 0;
    bool falhar = false;
    std::function<void()> duranteAGeracao;
    std::vector<std::string> passos;
};

class PrintFormTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
        pasta = std::filesystem::temp_directory_path() / ("print_form_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        std::filesystem::remove_all(pasta);
        FrameDbTest::TearDown();
    }
    // A click as the clerk makes it: through the button's widget and the dispatcher.
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }

    ui::ScriptedDialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
    std::filesystem::path pasta;
};

TEST_F(PrintFormTest, ASecondClickWhileTheGeneratorRunsDoesNothing) {
    auto* f = ui::CreateForm<Gerador>(nullptr);
    mostra(*f);
    f->duranteAGeracao = [f] {
        // Clicks that arrive while the generator lets messages through.
        clica(f->B_Imprime);
        clica(f->B_Visualiza);
    };
    clica(f->B_Imprime);
    EXPECT_EQ(f->execucoes, 1);
    EXPECT_EQ(f->visualizacoes, 0);
    EXPECT_TRUE(erros.empty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(f->EmExecucao());

    f->duranteAGeracao = nullptr;
    clica(f->B_Imprime);
    clica(f->B_Visualiza);
    EXPECT_EQ(f->execucoes, 2);
    EXPECT_EQ(f->visualizacoes, 1);
    f->Free();
}

TEST_F(PrintFormTest, ThePrinterSetUpShowsThePrintDialogWithAPageRange) {
    auto* f = ui::CreateForm<Gerador>(nullptr);
    mostra(*f);
    dialogs.expectPrint().cancel();
    f->B_ConfiguraClick(f);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].what, ui::ScriptedDialogs::Kind::Print);
    EXPECT_TRUE(dialogs.shown()[0].print.allowPages);
    EXPECT_TRUE(erros.empty());
    f->Free();
}

TEST_F(PrintFormTest, TheGuardIsResetAfterTheGeneratorFails) {
    auto* f = ui::CreateForm<Gerador>(nullptr);
    mostra(*f);
    f->falhar = true;
    clica(f->B_Imprime);
    EXPECT_EQ(erros, std::vector<std::string>{"falhou a geração"});
    EXPECT_FALSE(f->EmExecucao());
    clica(f->B_Imprime);
    EXPECT_EQ(f->execucoes, 2);
    EXPECT_EQ(erros.size(), 1u);
    f->Free();
}

TEST_F(PrintFormTest, AClickCommitsTheFieldBeingTypedBeforeTheGeneratorReadsIt) {
    auto* f = ui::CreateForm<Gerador>(nullptr);
    mostra(*f);
    f->Edit1->SetFocus();
    formtest::digita(f->Edit1, "03");
    clica(f->B_Imprime);
    EXPECT_EQ(f->passos, (std::vector<std::string>{"Edit1Exit", "gera 03 guardado"}));
    EXPECT_EQ(f->ActiveControl(), nullptr);
    // Code that calls the generator directly bypasses the guard.
    f->B_ImprimeClick(f->B_Imprime);
    EXPECT_EQ(f->passos.back(), "gera 03");
    f->Free();
}

// A window that wires a handler of its own name, as the GIA exporters wire B_Imprime.
class GeradorProprio : public TF_Print_Form5 {
public:
    explicit GeradorProprio(ui::Component* owner) : TF_Print_Form5(owner) {
        B_Visualiza->Hide();
        B_Imprime->OnClick = [this](ui::Object* s) { GeraArquivo(s); };
    }
    void GeraArquivo(ui::Object* Sender) {
        remetente = Sender;
        guardado = EmExecucao();
    }
    ui::Object* remetente = nullptr;
    bool guardado = false;
};

TEST_F(PrintFormTest, AHandlerWiredInTheDescendantIsGuardedToo) {
    auto* f = ui::CreateForm<GeradorProprio>(nullptr);
    mostra(*f);
    clica(f->B_Imprime);
    EXPECT_EQ(f->remetente, f->B_Imprime);
    EXPECT_TRUE(f->guardado);
    f->Free();
}

TEST_F(PrintFormTest, TheToolBarSpeaksThreeLanguagesAndKeepsTheDescendantsTexts) {
    struct Caso {
        i18n::Language lingua;
        const char* visualiza;
        const char* sair;
        const char* dicaSair;
        const char* tituloBase;
    };
    for (const Caso& c : {Caso{i18n::Language::Spanish, "&Ver", "&Salir", "Cierre la ventana", "Reporte"},
                          Caso{i18n::Language::English, "&View", "E&xit", "Close the window", "Report"},
                          Caso{i18n::Language::Portuguese, "&Visualiza", "&Sair", "Fechar a janela", "Relatorio"}}) {
        i18n::Dispatcher::Main().SetLanguage(c.lingua);
        auto* base = ui::CreateForm<TF_Print_Form5>(nullptr);
        auto* f = ui::CreateForm<Gerador>(nullptr);
        EXPECT_EQ(base->Caption(), c.tituloBase);
        EXPECT_EQ(f->B_Visualiza->Caption(), c.visualiza);
        EXPECT_EQ(f->B_Sair->Caption(), c.sair);
        EXPECT_EQ(f->B_Sair->Hint(), c.dicaSair);
        // What the descendant relabelled stays as it wrote it.
        EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
        EXPECT_EQ(f->Caption(), "Gerador de teste");
        base->Free();
        f->Free();
    }
    // A window open while the language changes follows it.
    auto* base = ui::CreateForm<TF_Print_Form5>(nullptr);
    i18n::Dispatcher::Main().SetLanguage(i18n::Language::English);
    EXPECT_EQ(base->B_Imprime->Caption(), "&Print");
    EXPECT_EQ(base->B_Envia->Hint(), "Send E-mail");
    i18n::Dispatcher::Main().SetLanguage(i18n::Language::Portuguese);
    EXPECT_EQ(base->B_Imprime->Caption(), "&Imprime");
    const auto& tabela = TF_Print_Form5::siLang_F_Print_Form5();
    EXPECT_EQ(tabela.Text("Ignore", i18n::property::Dialog, i18n::Language::Spanish), "&Pasar por alto");
    EXPECT_EQ(tabela.Text("Yes To All", i18n::property::Dialog, i18n::Language::Spanish), "Sí &a todo");
    EXPECT_EQ(tabela.Text("Warning", i18n::property::Dialog, i18n::Language::Portuguese), "Warning");
    base->Free();
}

TEST_F(PrintFormTest, ExportsAQueryToASpreadsheetAndOffersToOpenIt) {
    exec("CREATE TABLE exporta_teste (codigo integer, nome varchar(20), valor numeric(12,2), emissao date)");
    exec("INSERT INTO exporta_teste VALUES (1, 'Ação', 10.5, DATE '2024-01-15'), (2, NULL, NULL, NULL)");
    auto q = query("SELECT codigo, nome, valor, emissao FROM exporta_teste ORDER BY codigo");
    q->Open();
    q->Last();
    auto* f = ui::CreateForm<TF_Print_Form5>(nullptr);
    const std::string arquivo = (pasta / "saida.xlsx").string();

    dialogs.expectMessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?", ".:: Processo Concluído ::.")
        .answer(ui::IDYES);
    f->exportar_excel2(*q, arquivo);
    EXPECT_EQ(dialogs.shellOpened, std::vector<std::string>{arquivo});
    EXPECT_EQ(q->RecNo(), 2); // the query stays on its row

    const auto p = leitor::leXlsx(arquivo);
    EXPECT_EQ(p.nome, "Relatório");
    EXPECT_EQ(p.at(0, 0).texto, "CODIGO");
    EXPECT_EQ(p.at(0, 3).texto, "EMISSAO");
    EXPECT_EQ(p.at(1, 0).tipo, leitor::Celula::Tipo::Numero);
    EXPECT_EQ(p.at(1, 1).texto, "Ação");
    EXPECT_DOUBLE_EQ(p.at(1, 2).numero, 10.5);
    EXPECT_EQ(p.at(1, 3).tipo, leitor::Celula::Tipo::Numero);
    EXPECT_EQ(p.at(1, 3).formato, "dd/mm/yyyy");
    EXPECT_FALSE(p.has(2, 1));

    // A folder that refuses the file: the system's reason, no question and no office-suite hint.
    try {
        f->exportar_excel2(*q, (pasta / "falta" / "x.xlsx").string());
        ADD_FAILURE() << "no error";
    } catch (const io::FileError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    f->Free();
}

TEST_F(PrintFormTest, TheColumnLimitedExportWritesTheFirstColumnsOnly) {
    auto q = query("SELECT 1 AS um, 'dois' AS dois, 3 AS tres FROM dual");
    q->Open();
    auto* f = ui::CreateForm<TF_Print_Form5>(nullptr);
    const std::string arquivo = (pasta / "colunas.xlsx").string();
    dialogs.expectInformation("Relatório exportado com sucesso");
    f->exportar_excel(*q, arquivo, 2);
    auto p = leitor::leXlsx(arquivo);
    EXPECT_EQ(p.at(0, 1).texto, "DOIS");
    EXPECT_EQ(p.at(1, 1).texto, "dois");
    EXPECT_FALSE(p.has(0, 2));

    // An existing file is kept when the clerk says no; 0 writes every column.
    dialogs.expectWarning("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?")
        .answer(ui::mrNo);
    f->exportar_excel(*q, arquivo, 0);
    EXPECT_FALSE(leitor::leXlsx(arquivo).has(0, 2));
    dialogs.expectWarning("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?")
        .answer(ui::mrYes);
    dialogs.expectInformation("Relatório exportado com sucesso");
    f->exportar_excel(*q, arquivo, 0);
    EXPECT_EQ(leitor::leXlsx(arquivo).at(1, 2).numero, 3);
    f->Free();
}

TEST_F(PrintFormTest, ThePdfExportAsksBeforeOverwriting) {
    report::Report r("Teste");
    r.title().add<report::Label>("L", 0, 0, 200, 17).caption = "Relatório de teste";
    auto* f = ui::CreateForm<TF_Print_Form5>(nullptr);
    const std::string arquivo = (pasta / "r.pdf").string();
    std::ofstream(arquivo) << "antigo";

    dialogs.expectWarning("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?")
        .answer(ui::mrNo);
    f->exportar_pdf(r, arquivo);
    EXPECT_EQ(std::filesystem::file_size(arquivo), 6u);

    dialogs.expectWarning("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?")
        .answer(ui::mrYes);
    dialogs.expectInformation("Relatório exportado com sucesso");
    f->exportar_pdf(r, arquivo);
    std::ifstream in(arquivo);
    std::string inicio(4, '\0');
    in.read(inicio.data(), 4);
    EXPECT_EQ(inicio, "%PDF");
    f->Free();
}

TEST_F(PrintFormTest, TheExportWindowNeedsAPathAndWritesTheChosenFormat) {
    exec("CREATE TABLE exporta_janela (codigo integer)");
    exec("INSERT INTO exporta_janela VALUES (7)");
    auto q = query("SELECT codigo FROM exporta_janela");
    q->Open();
    report::Report r("Teste");
    r.title().add<report::Label>("L", 0, 0, 200, 17).caption = "x";
    auto* f = ui::CreateForm<TF_Print_Form5>(nullptr);
    const std::string base = (pasta / "janela").string();

    int passo = 0;
    std::function<void()> conduz = [&] {
        auto* j = dynamic_cast<TF_RelatorioExportar*>(QApplication::activeModalWidget());
        if (!j) {
            QTimer::singleShot(10, conduz);
            return;
        }
        EXPECT_EQ(j->Caption(), "Exportar");
        EXPECT_EQ(j->B_Localiza->Caption(), "&Salvar");
        EXPECT_FALSE(j->b_imprime->Visible());
        EXPECT_EQ(j->cxComboFormaExportar->Text(), "Excel");
        EXPECT_EQ(j->Q_Registro, q.get());
        dialogs.expectInformation("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
        j->B_Localiza->Click();
        EXPECT_EQ(j->ActiveControl(), j->caminho);
        j->caminho->SetText(base);
        j->cxComboFormaExportar->SetItemIndex(1);
        dialogs.expectInformation("Relatório exportado com sucesso");
        j->B_Localiza->Click();
        j->cxComboFormaExportar->SetItemIndex(0);
        dialogs
            .expectMessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?", ".:: Processo Concluído ::.")
            .answer(ui::IDNO);
        j->B_Localiza->Click();
        passo = 1;
        j->Close();
    };
    QTimer::singleShot(0, conduz);
    f->exportar_relatorio(q.get(), &r, 0);
    EXPECT_EQ(passo, 1);
    EXPECT_TRUE(std::filesystem::exists(base + ".pdf"));
    EXPECT_TRUE(std::filesystem::exists(base));
    EXPECT_TRUE(dialogs.shellOpened.empty());
    f->Free();
}

} // namespace
