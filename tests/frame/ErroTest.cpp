// The error form as the application's handler: the database's message for an error, the technical
// text to copy, and the accounting path with its inconsistency list.
#include "frame/U_Erro.h"
#include "frame/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Error.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/ModalWatch.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StdControls.h"
#include "platform/report/Layout.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

using frametest::onModal;

class ErroTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        erro = ui::CreateForm<frame::TF_Erro>(&ui::application());
    }
    void TearDown() override {
        erro->Free();
        FrameDbTest::TearDown();
    }
    // Hands the error to the form as the application would, and closes the message with OK.
    std::string translate(const std::exception& e) {
        std::string memo;
        const bool shown = onModal([&] { erro->Translate(nullptr, e); },
                                   [&](QWidget* w) {
                                       memo = erro->Memo1->Text();
                                       EXPECT_EQ(w, static_cast<QWidget*>(erro));
                                       erro->SpeedButton1->Click();
                                   });
        EXPECT_TRUE(shown);
        return memo;
    }

    ui::ScriptedDialogs dialogs;
    frame::TF_Erro* erro = nullptr;
};

TEST_F(ErroTest, ShowsTheDatabaseMessageAndKeepsTheTechnicalText) {
    const std::runtime_error e(
        "ERROR:  null value in column \"razao_social\" of relation \"empresa\" violates not-null constraint");
    EXPECT_EQ(translate(e), "Campo obrigatório não informado: razao_social");
    EXPECT_EQ(erro->MensagemTecnica(), e.what());

    // A text the database has no message for is shown as it is; lower-case ctb_online is no posting.
    EXPECT_EQ(translate(std::runtime_error("falha ctb_online qualquer")), "falha ctb_online qualquer");
}

// With the connection gone the clerk reads why, in Portuguese, and the technical text keeps what the
// client library said; no message lookup is tried on the dead connection.
TEST_F(ErroTest, ALostConnectionIsSaidInPortuguese) {
    EXPECT_EQ(translate(db::Error(db::MensagemConexaoPerdida, "08006", "server closed the connection unexpectedly")),
              "A conexão com o banco de dados foi perdida.");
    EXPECT_EQ(erro->MensagemTecnica(), "server closed the connection unexpectedly");

    frametest::OtherSession outra;
    outra.exec("SELECT pg_terminate_backend(" + value("SELECT pg_backend_pid()") + ")");
    EXPECT_EQ(translate(std::runtime_error("duplicate key value violates unique constraint \"pk\"")),
              "A conexão com o banco de dados foi perdida.");
    EXPECT_EQ(erro->MensagemTecnica(), "duplicate key value violates unique constraint \"pk\"");
}

TEST_F(ErroTest, CopiesTheLastErrorsTexts) {
    translate(std::runtime_error("primeiro erro"));
    translate(std::runtime_error("duplicate key value violates unique constraint \"pk\""));
    erro->Copiarinformaestcnicas1->Click();
    EXPECT_EQ(dialogs.clipboardText, "****** Mensagem Exibida ******\r\n"
                                     "Registro já cadastrado!\r\n"
                                     "\r\n"
                                     "****** Mensagem Técnica ******\r\n"
                                     "duplicate key value violates unique constraint \"pk\"\r\n");
}

TEST_F(ErroTest, EmptyMessageStillCopiesTheRawText) {
    exec("INSERT INTO pkg_erro.mensagem (ordem, padrao, mensagem) VALUES (1, '^sem mensagem$', '')");
    EXPECT_EQ(translate(std::runtime_error("sem mensagem")), "");
    erro->Copiarinformaestcnicas1->Click();
    EXPECT_NE(dialogs.clipboardText.find("****** Mensagem Técnica ******\r\nsem mensagem\r\n"), std::string::npos)
        << dialogs.clipboardText;
}

TEST_F(ErroTest, AccountingErrorListsTheInconsistenciesAndClearsThem) {
    exec("INSERT INTO norda_fis.inconsistencia_contabil_pendente (codigo_empresa, data, chave, especie, documento, "
         "descricao_erro) VALUES (1, '2024-03-02', 'NF 10', 'NFE', '10', 'Conta contábil não informada'), "
         "(1, '2024-03-01', 'NF 11', 'NFE', '11', 'Centro de custo inativo'), "
         "(1, '2024-03-01', 'NF 12', 'CTE', '12', 'Histórico não cadastrado')");
    int rows = -1;
    std::string footer, caption;
    const bool shown = onModal([&] { erro->Translate(nullptr, std::runtime_error("ORA-20001: CTB_ONLINE: falhou")); },
                               [&](QWidget*) {
                                   auto* f = frame::F_ProcessarContabilizacaoInconsistencia;
                                   caption = f->Caption();
                                   auto* view = f->cxGrid1DBTableView1;
                                   rows = view->RowCount();
                                   footer = view->FooterText(*view->Columns(0));
                                   f->B_Sair->Click();
                               });
    ASSERT_TRUE(shown) << "the list is shown";
    EXPECT_EQ(caption, "Inconsistências Contábeis");
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(footer, "Total:3");
    EXPECT_TRUE(dialogs.shown().empty()) << "the raw text is shown nowhere";
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.inconsistencia_contabilizacao"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM norda_fis.inconsistencia_contabil_pendente"), "0");

    // Nothing recorded: nothing is shown at all.
    EXPECT_FALSE(onModal([&] { erro->Translate(nullptr, std::runtime_error("CTB_ONLINE")); },
                         [](QWidget* w) { w->close(); }));
}

TEST_F(ErroTest, InconsistencyReportCarriesCompanyAndPeriod) {
    exec("INSERT INTO norda_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Laticínios São João')");
    exec("SELECT pkg_norda.set_empresa(7)");
    exec("SELECT set_config('norda.agora', '2024-03-05 10:00:00', false)");
    exec("INSERT INTO norda_fis.inconsistencia_contabil_pendente (codigo_empresa, data, chave, especie, documento, "
         "descricao_erro) VALUES (7, '2024-03-02', 'NF 10', 'NFE', '10', 'Conta contábil não informada')");
    exec("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()");
    auto* f = ui::application().CreateForm<frame::TF_ProcessarContabilizacaoInconsistencia>();
    EXPECT_EQ(f->sEmpresaContabil, "LATICíNIOS SãO JOãO");
    EXPECT_EQ(f->sPeriodoContabil, "05/03/2024 a 05/03/2024");
    const report::Document doc = report::layOut(f->Relatorio);
    ASSERT_EQ(doc.pageCount(), 1);
    const auto& page = doc.pages.at(0);
    ASSERT_NE(page.find("pplbEmpresa"), nullptr);
    EXPECT_EQ(page.find("pplbEmpresa")->text, "LATICíNIOS SãO JOãO");
    EXPECT_EQ(page.find("pplbPeriodo")->text, "05/03/2024 a 05/03/2024");
    ASSERT_NE(page.find("ppDBMemoDescricao"), nullptr);
    EXPECT_EQ(page.find("ppDBMemoDescricao")->text, "Conta contábil não informada");
    EXPECT_EQ(page.find("ppSystemPagina")->text, "Pag.: 1");
    f->Free();
}

} // namespace
