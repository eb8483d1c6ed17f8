// The 3.1.6 file of an empty month of the demo company, byte for byte, and the rules of its run.
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "frame/U_Preview.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Screenshot.h"
#include "tests/frame/ModalWatch.h"
#include "tests/support/Fixture.h"
#include "efd/engine/Execucao.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the 3.1.6 export against a test database, first through the engine alone and then through
// its window. The first fixture inserts company 1 and accounting office 900 and owns a temporary
// folder; apuracao creates the month's assessment and its id goes to gera, which runs the engine
// and reads the file back. The derived fixture reuses all of that, but opens the form with janela
// and starts the run with clica. Expected dialogs have to be queued before a run starts, and both
// fixtures write to the same caminho, so a second run in a test replaces the first one's file.
class Exportacao316Test : public frametest::FrameDbTest {
protected:
    // The process id in the folder name keeps test processes running at once apart. Clearing the
    // folder first matters because several tests count its entries, and a leftover from a crashed
    // run with the same id would upset the count.
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        pasta = fs::temp_directory_path() / ("efd316_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        caminho = (pasta / "EFD-01.txt").string();
        // The demo company: an industrial meat processor of Campo Grande (MS), and its accounting office.
        exec("INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, tipo_pessoa, uf,"
             " perfil_efd, nome_fantasia, inscricao_municipal, cep, endereco, numero, bairro, fone, email)"
             " VALUES (1, 'FRIGORIFICO VALE DO ARARIPE LTDA', '47391258000120', '283746157', 'J', 'MS', 'A',"
             " 'FRIGORIFICO ARARIPE', '0045871', '79002000', 'RUA 14 DE JULHO', '1500', 'CENTRO',"
             " '(67) 3321-4500', 'fiscal@valedoararipe.com.br')");
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, cep, endereco, numero,"
             " bairro, id_cidade, telefone, email) VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J',"
             " '11.222.333/0001-81', '79002000', 'RUA DOM AQUINO', '210', 'CENTRO', 1, '(67) 3322-4455',"
             " 'contato@horizontecontabil.com.br')");
    }
    // Removes by hand what SetUp and apuracao inserted, the assessment before the company it
    // belongs to. The base TearDown comes last, since exec is used until then.
    void TearDown() override {
        exec("DELETE FROM norda_fis.apuracao_icms WHERE codigo_empresa = 1");
        exec("DELETE FROM norda_ven.entidade WHERE codigo_entidade = 900");
        exec("DELETE FROM norda_fis.empresa WHERE codigo_empresa = 1");
        fs::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    // An empty month: no documents and no assessed values.
    int apuracao(const std::string& inicio, const std::string& fim, int empresa = 1) {
        // The statement yields one value, the assessment's id, which gera and janela take. stoi
        // throws if what comes back is not a number.
        return std::stoi(value(efdtest::SqlApuracaoDoMes(empresa, inicio, fim)));
    }

    // Exports company 1 straight through the engine, with no window. Both dates must be ones
    // strToDateTime can parse, because its result is dereferenced at once. An exception from the
    // run passes through to the caller before anything is read back; otherwise the bytes are
    // returned as a string, which outlives the next run over the same path.
    std::string gera(int id, const std::string& inicio, const std::string& fim, int finalidade = 0) {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 1;
        p.idApuracao = id;
        p.dataInicial = *text::strToDateTime(inicio);
        p.dataFinal = *text::strToDateTime(fim);
        p.caminho = caminho;
        p.opcoes[efd316::kCodigoFinalidade] = finalidade;
        efd::Execucao e(efd316::Leiaute316(), database, p);
        e.Executa();
        return testsupport::readFile(caminho);
    }

    // Its OnFailure hook, set in SetUp, turns a failure it reports into a failed test.
    ui::ScriptedDialogs dialogs;
    fs::path pasta;
    std::string caminho;
};

TEST_F(Exportacao316Test, TheFileOfAnEmptyMonth) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    const std::string arquivo = gera(id, "2024-01-01", "2024-01-31");
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-mes-vazio.txt"));
}

// Guards the number and date formatting against the C locale: under de_DE, for instance, the
// decimal separator is a comma and the thousands separator a point. The reference bytes are made
// first, under the locale the test started with.
TEST_F(Exportacao316Test, TheSameBytesWhateverTheLocaleSays) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    const std::string antes = gera(id, "2024-01-01", "2024-01-31");
    for (const char* local : {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"}) {
        // Copied into a string because setlocale returns a pointer to storage that a later call
        // may overwrite.
        const std::string anterior = std::setlocale(LC_ALL, nullptr);
        // A null return means the machine lacks this locale and nothing was changed, so there is
        // nothing to restore before moving on to the next.
        if (!std::setlocale(LC_ALL, local)) continue;
        const std::string depois = gera(id, "2024-01-01", "2024-01-31");
        // Put back before the comparison, so that neither the report nor the next turn of the loop
        // runs under the tried locale.
        std::setlocale(LC_ALL, anterior.c_str());
        EXPECT_EQ(testsupport::FirstDifference(antes, depois), "") << local;
    }
}

// The two cases sit on either side of the change of version: a period starting on 2023-12-31 gives
// 017, one starting on 2024-01-01 gives 018. The option's number comes out unchanged in the field
// after the version, 0 in the first case and 1 in the second.
TEST_F(Exportacao316Test, LayoutVersionByThePeriodsFirstDayAndPurposeByTheOption) {
    struct Caso {
        std::string inicio, fim;
        int finalidade;
        std::string cabecalho;
    } casos[] = {
        {"2023-12-31", "2023-12-31", 0, "|0000|017|0|31122023|31122023|"},
        {"2024-01-01", "2024-01-31", 1, "|0000|018|1|01012024|31012024|"},
    };
    for (const auto& c : casos) {
        const int id = apuracao(c.inicio, c.fim);
        const std::string arquivo = gera(id, c.inicio, c.fim, c.finalidade);
        // rfind with position 0 can match only at the very start, so a result of 0 means the file
        // begins with this header.
        EXPECT_EQ(arquivo.rfind(c.cabecalho, 0), 0u) << arquivo.substr(0, 60);
    }
}

// The pipe separates the fields, so a name written as A|B would push the tax number and what
// follows it one field along. The search string pins the name between the end of the period and
// the tax number.
TEST_F(Exportacao316Test, APipeInACompanyNameBecomesABlank) {
    exec("UPDATE norda_fis.empresa SET razao_social = 'A|B' WHERE codigo_empresa = 1");
    const int id = apuracao("2024-01-01", "2024-01-31");
    const std::string arquivo = gera(id, "2024-01-01", "2024-01-31");
    EXPECT_NE(arquivo.find("|01012024|31012024|A B|47391258000120|"), std::string::npos);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

TEST_F(Exportacao316Test, WithoutTheCompanysPostalCodeTheGuardStopsAndTheEarlierFileStays) {
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    const int id = apuracao("2024-01-01", "2024-01-31");
    // The temporary stream is closed at the end of this statement, so the earlier file is complete
    // on disk before the run. Binary mode keeps the line ending as typed on any platform.
    std::ofstream(caminho, std::ios::binary) << "ANTERIOR\r\n";
    dialogs.expectError(efd316::kSemConfiguracao);
    EXPECT_THROW(gera(id, "2024-01-01", "2024-01-31"), ui::SilentAbort);
    EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
    // Counts the folder's entries: one means that only the earlier file is there and the stopped
    // run left no partial file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------------------------------------
// The window and its run

class JanelaEFD316Test : public Exportacao316Test {
protected:
    // The application's handler is shared by the whole process, so the earlier one is kept for
    // TearDown. The replacement records the message of an exception that reaches it, which lets a
    // test tell a silent stop (erros empty) from a reported error (one entry).
    void SetUp() override {
        Exportacao316Test::SetUp();
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
    }
    // The handler goes back first, because the lambda holds this fixture's pointer and must not
    // outlive it. The notes are deleted before the base fixture removes the company they belong
    // to.
    void TearDown() override {
        ui::application().OnException = anterior;
        exec("DELETE FROM norda_nfe.nota_fiscal WHERE codigo_empresa = 1");
        Exportacao316Test::TearDown();
    }
    // Opens the window for January 2024, the month the tests create their assessment for. The
    // blanks around the path are deliberate: the tests read the file at the bare caminho, so they
    // pass only if the form trims it. The caller frees the form.
    TF_ExportacaoEFD316* janela(int id, db::Variant conta = {}) {
        auto* f = ui::CreateForm<TF_ExportacaoEFD316>(nullptr, 1, id, 1, *text::strToDateTime("2024-01-01"),
                                                      *text::strToDateTime("2024-01-31"), "  " + caminho + " ", conta);
        f->Show();
        return f;
    }
    // A click as the clerk makes it: through the button's widget, the guard and the dispatcher.
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }

    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
};

// The window must produce the same bytes as the engine alone, hence the same golden file as
// TheFileOfAnEmptyMonth. The second click on the same form shows that a run can be repeated and
// that the option is read at each run: index 1 turns the header into |0000|018|1|.
TEST_F(JanelaEFD316Test, GeneratesTheFileOfTheMonthAndSaysSo) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    auto* f = janela(id);
    EXPECT_EQ(f->Width(), 957);
    EXPECT_EQ(f->Height(), 340);
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::NaoExecutado);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_TRUE(testsupport::MatchesGolden(testsupport::readFile(caminho), "efd/v015-018/golden/EFD-316-mes-vazio.txt"));
    // Purpose of the file: the index of the option.
    f->cxRadioGroup1->SetItemIndex(1);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_EQ(testsupport::readFile(caminho).rfind("|0000|018|1|", 0), 0u);
    f->Free();
}

TEST_F(JanelaEFD316Test, TheBlockHControlsAreOffUntilBlockHIsChosen) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    auto* f = janela(id);
    // A Qt widget counts as invisible while its window is hidden, so this says something about the
    // control itself only because janela has already shown the form.
    EXPECT_FALSE(f->GroupBox1->isVisible());
    EXPECT_FALSE(f->cxRadioGroup3->isVisible());
    EXPECT_FALSE(f->cxdDataBase->isEnabled());
    EXPECT_TRUE(f->cxdDataBase->IsEmpty());
    EXPECT_FALSE(f->DBEdtConta->isEnabled());
    EXPECT_EQ(f->DBEdtConta->Color(), ui::clMenu);
    EXPECT_TRUE(f->chkItensInativos->Checked());
    f->Free();
}

TEST_F(JanelaEFD316Test, TheLedgerAccountOfTheAssessmentIsShown) {
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao)"
         " VALUES (77, '1.1.04.001', 'ESTOQUE DE MERCADORIAS')");
    const int id = apuracao("2024-01-01", "2024-01-31");
    // The 77 becomes the conta argument, the account's key. The form has to look up the row by it
    // and show the account number in the edit and the description in the label.
    auto* f = janela(id, 77);
    EXPECT_EQ(f->DBEdtConta->Text(), "1.1.04.001");
    EXPECT_EQ(f->lblContaContabil->Caption(), "ESTOQUE DE MERCADORIAS");
    f->Free();
    exec("DELETE FROM norda_fis.conta_contabil WHERE codigo_conta_contabil = 77");
}

// The same stop as in the engine's test, seen from the window. Two dialogs are expected, the
// guard's own message and then the run's failure notice, while the exception itself must not reach
// OnException.
TEST_F(JanelaEFD316Test, WithoutAPostalCodeNothingIsWrittenAndTheRunFailed) {
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    const int id = apuracao("2024-01-01", "2024-01-31");
    std::ofstream(caminho, std::ios::binary) << "ANTERIOR\r\n";
    auto* f = janela(id);
    dialogs.expectError(efd316::kSemConfiguracao);
    dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty()); // the guard's stop is silent
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1);
    f->Free();
}

TEST_F(JanelaEFD316Test, ASourceFailingMidRunReachesTheErrorHandlerAndLeavesNoFile) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    // With the table out of the way, a query that reads it fails in the database, which gives a
    // genuine error rather than a simulated one.
    exec("ALTER TABLE norda_fis.apuracao_difal RENAME TO apuracao_difal_fora");
    auto* f = janela(id);
    dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
    clica(f->B_Imprime);
    // Renamed back straight after the click and ahead of the checks: a failing ASSERT leaves the
    // test at once, and the table would stay renamed for the tests that follow.
    exec("ALTER TABLE norda_fis.apuracao_difal_fora RENAME TO apuracao_difal");
    // ASSERT and not EXPECT, since erros[0] is read next and must exist.
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("apuracao_difal"), std::string::npos) << erros[0];
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
    EXPECT_FALSE(fs::exists(caminho));
    // Zero entries: besides the missing target file, no temporary file remains either.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 0);
    // The guard is free again, and the next run makes the file.
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_TRUE(efdtest::Bloco9Consistente(testsupport::readFile(caminho)));
    f->Free();
}

// The list of inconsistencies failing after the file is in place: the clerk reads that the file was
// generated, then the list's own error; the run counts as generated and the file is whole.
TEST_F(JanelaEFD316Test, AListFailingAfterTheFileIsInPlaceSaysTheFileWasGenerated) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    auto* f = janela(id);
    // Replaces the list's query with one that fails when it runs. The three parameters keep their
    // names, so the form can still bind them and the failure comes from the division, not from a
    // missing parameter.
    f->Q_Inscricao.SQL.SetText("SELECT CAST(:codigo_empresa AS integer) / 0 AS codigo,"
                               " CAST(:data_inicial AS timestamp), CAST(:data_final AS timestamp)");
    // This is the only dialog queued: here the usual completion message gives way to one that says
    // the list is missing.
    dialogs.expectInformation(kGeradoSemLista);
    clica(f->B_Imprime);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("division by zero"), std::string::npos) << erros[0];
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_TRUE(
        testsupport::MatchesGolden(testsupport::readFile(caminho), "efd/v015-018/golden/EFD-316-mes-vazio.txt"));
    f->Free();
}

// Notes the file cannot describe well are listed after the file is made.
TEST_F(JanelaEFD316Test, InconsistenciesAreOfferedAndNoStillEndsTheRun) {
    testsupport::Fixture fx;
    // A model 2D note of series ECF9 is what puts this month on the list; the run records it in
    // norda.clausula_in under key 12, checked below.
    fx.notaSaida({.empresa = 1, .modelo = "2D", .serie = "ECF9", .emissao = "2024-01-10"}).item();
    const int id = apuracao("2024-01-01", "2024-01-31");
    auto* f = janela(id);
    // Answering no skips the report only: the completion message still follows and the result is
    // still Gerado.
    dialogs.expectInformation("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?")
        .buttons(ui::mbYesNo)
        .answer(ui::mrNo);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 12"), "1");
    EXPECT_TRUE(efdtest::Bloco9Consistente(testsupport::readFile(caminho)));
    f->Free();
}

// A rate difference without an adjustment code on the note or its category is listed; one with a
// code on its category is not. Key 92, left by an earlier run, is gone after this one.
TEST_F(JanelaEFD316Test, RateDifferencesWithoutAdjustmentCodeAreListed) {
    // Switches on the company's C197 option for this test. It needs no resetting, as TearDown
    // deletes the company row.
    exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1 WHERE codigo_empresa = 1");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, codigo_ajuste_dif_aliquota)"
         " VALUES (501, NULL), (502, 'MS70000001')");
    // Planted to stand for an earlier run's leftover; the count of key 92 at the end must be 0.
    exec("INSERT INTO norda.clausula_in (chave, caracter) VALUES (92, 'PRODUTO DE OUTRA EMPRESA')");
    testsupport::Fixture fx;
    // Both notes come from SP into a company of MS and carry a rate difference, 12.00 and 8.00.
    // They differ in what matters here only by the category given to them below: 501 has no
    // adjustment code, 502 has one.
    const long semCodigo = fx.notaEntrada({.empresa = 1, .uf = "SP", .emissao = "2024-01-08"})
                               .item({.valorDiferencial = "12.00"})
                               .observacao("DIFERENCIAL DE ALIQUOTA")
                               .id();
    const long comCodigo = fx.notaEntrada({.empresa = 1, .uf = "SP", .emissao = "2024-01-09"})
                               .item({.valorDiferencial = "8.00"})
                               .observacao("DIFERENCIAL DE ALIQUOTA")
                               .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 501 WHERE id_nota_fiscal = " +
         std::to_string(semCodigo));
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 502 WHERE id_nota_fiscal = " +
         std::to_string(comCodigo));
    const int id = apuracao("2024-01-01", "2024-01-31");
    auto* f = janela(id);
    dialogs.expectInformation("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?")
        .answer(ui::mrNo);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    // Comparing the whole column with a single id checks both halves at once: the note without a
    // code is under key 16, and the one with a code is not.
    EXPECT_EQ(column("SELECT numero::text FROM norda.clausula_in WHERE chave = 16"),
              std::vector<std::string>{std::to_string(semCodigo)});
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 92"), "0");
    f->Free();
    exec("DELETE FROM norda_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada IN (501, 502)");
}

// An entry typed without its EFD adjustment code goes into E111 with an empty code: the file is still
// written, and the report lists the entry with its history and value; an entry with its code is not
// listed.
TEST_F(JanelaEFD316Test, AnEntryWithoutItsAdjustmentCodeIsListedAndTheFileWritten) {
    const int id = apuracao("2024-01-01", "2024-01-31");
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
         " VALUES (771, 'OUTROS CREDITOS - REGIME ESPECIAL', 'C', 0, 0, 1), (772, 'OUTROS DEBITOS', 'D', 0, 0, 1)");
    // Two entries on the same assessment: 7701 has a null code and must be listed, 7702 has
    // MS000002 and must not.
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
         " codigo_ajuste, valor, origem, automatico) VALUES (7701, " + std::to_string(id) +
         ", 771, NULL, 45.10, 'M', 0), (7702, " + std::to_string(id) + ", 772, 'MS000002', 12.00, 'M', 0)");
    auto* f = janela(id);
    dialogs.expectInformation("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?")
        .answer(ui::mrNo);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    const std::string arquivo = testsupport::readFile(caminho);
    // The two pipes after E111 are the empty code field, and 45.10 is written with a decimal
    // comma.
    EXPECT_NE(arquivo.find("|E111||OUTROS CREDITOS - REGIME ESPECIAL|45,10|"), std::string::npos);
    // Runs the form's own list query again after the export, with the same company and period, to
    // read the rows the report would print without opening it.
    f->Q_Inscricao.ParamByName("codigo_empresa").AsInteger(1);
    f->Q_Inscricao.ParamByName("data_inicial").AsDateTime(*text::strToDateTime("2024-01-01"));
    f->Q_Inscricao.ParamByName("data_final").AsDateTime(*text::strToDateTime("2024-01-31"));
    f->Q_Inscricao.Open();
    std::vector<std::string> listadas;
    // Joins five columns of each row into one string, so that a single comparison covers the text,
    // the order and the number of rows. A row for 7702 would make the list longer and fail it.
    for (; !f->Q_Inscricao.Eof(); f->Q_Inscricao.Next())
        listadas.push_back(f->Q_Inscricao.FieldByName("RELATORIO").AsString() + "|" +
                           f->Q_Inscricao.FieldByName("COLUNA_CODIGO").AsString() + "|" +
                           f->Q_Inscricao.FieldByName("CODIGO").AsString() + "|" +
                           f->Q_Inscricao.FieldByName("NOME").AsString() + "|" +
                           f->Q_Inscricao.FieldByName("RG_INSCRICAO").AsString());
    f->Q_Inscricao.Close();
    EXPECT_EQ(listadas, (std::vector<std::string>{"Lançamentos da Apuração sem Código de Ajuste da EFD|Lançamento|7701|"
                                                  "771 - OUTROS CREDITOS - REGIME ESPECIAL|45,10"}));
    f->Free();
    // The entries go before the histories they refer to, and both before TearDown deletes the
    // assessment.
    exec("DELETE FROM norda_fis.apuracao_icms_item WHERE id_apuracao_icms_item IN (7701, 7702)");
    exec("DELETE FROM norda_fis.historico_icms WHERE id_historico_icms IN (771, 772)");
}

// Answers yes, so that the preview really opens, and saves pictures of the window, the preview and
// the printed page. The pictures are not compared with anything; what is checked is that a modal
// window appeared and no error was raised.
TEST_F(JanelaEFD316Test, TheInconsistencyReportInItsPreview) {
    testsupport::Fixture fx;
    fx.notaSaida({.empresa = 1, .modelo = "2D", .serie = "ECF9", .emissao = "2024-01-10"}).item();
    fx.notaSaida({.empresa = 1, .modelo = "2D", .serie = "ECF9", .emissao = "2024-01-11"}).item();
    const int id = apuracao("2024-01-01", "2024-01-31");
    auto* f = janela(id);
    const std::string pastaFotos = std::string(FISKEL_BUILD_DIR) + "/screenshots/";
    fs::create_directories(pastaFotos);
    ui::SaveScreenshot(*f, pastaFotos + "TF_ExportacaoEFD316.png", true);
    dialogs.expectInformation("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?")
        .answer(ui::mrYes);
    dialogs.expectInformation("Processamento Concluído!");
    // The click does not return while the preview is open, so the second function is what acts on
    // it: it takes the picture and closes the window. Without the close the test would hang.
    bool mostrou = frametest::onModal([&] { clica(f->B_Imprime); },
                                      [&](QWidget* w) {
                                          ui::SaveScreenshot(*w, pastaFotos + "TF_ExportacaoEFD316-inconsistencias.png");
                                          w->close();
                                      });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(erros.empty());
    // The report's first page, as it prints.
    f->Q_Inscricao.Open();
    const auto paginas = report::layOut(f->RB_Inscricao);
    report::savePng(paginas, 0, pastaFotos + "RB_Inscricao.png");
    f->Q_Inscricao.Close();
    f->Free();
}

} // namespace
