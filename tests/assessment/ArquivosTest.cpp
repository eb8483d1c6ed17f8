// The "Arquivos" group of the workbench: proposed names, the checks of each generate button, the
// exporters reached through the factory with their arguments, and the stamps and stored file that
// only a run which generated its file leaves in the row.
#include "assessment/Exportadores.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "declarations/Exportadores.h"
#include "efd/v015-018/Exportadores.h"
#include "platform/io/AtomicFile.h"
#include "platform/text/Format.h"
#include "tests/assessment/ApuracaoFixture.h"

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using exportacao::Declaracao;
using exportacao::Forma;
using exportacao::Resultado;

// Title shared by the information boxes. A few refusals expected below carry ".:: Advertência ::."
// instead and spell it out.
constexpr const char* kInfo = ".:: Informação ::.";

// What a fake exporter does when it runs.
enum class Faz { Gera, Fecha, FalhaNoMeio };

// One start of a fake exporter, as it came.
struct Chamada {
    // Start shape that built the fake: "Campos", "Create6", "Create7", "Create8" or "Gerenciar".
    // The tests compare it with the shape expected for the layout.
    std::string forma;
    // The value -1 means the start shape carried no bloco1010 argument, which keeps that apart
    // from a real 0.
    int empresa = 0, apuracao = 0, bloco1010 = -1;
    std::string inicio, fim, caminho;
    // Stays null unless the Create8 constructor ran, and a null reads as an empty string in the
    // checks.
    db::Variant conta;
    // True only when the run came from the shown window's timer. A direct call of B_VisualizaClick
    // leaves it false.
    bool modal = false;
    std::string dono;
    bool global = false;
};

// Script and log shared by the test body and the fakes, which the code under test builds and
// destroys out of the test's reach. It outlives each test, so SetUp resets it, and a test that
// loops must clear chamadas between rounds or it counts earlier runs.
struct Roteiro {
    Faz faz = Faz::Gera;
    // These are 24 bytes, so the half-way cut falls at 12, right after "|0000|018|0|". A
    // half-written file therefore differs visibly from a complete one.
    std::string bytes = "|0000|018|0|\r\n|9999|2|\r\n";
    // Account the fake window reports as picked by the user. It stays null unless a test sets it.
    db::Variant contaEscolhida;
    std::vector<Chamada> chamadas;
} roteiro;

// Dates are logged as text in day/month/year order, so a test can compare them with a literal such
// as "01/03/2024".
std::string dia(text::DateTime d) {
    return text::FormatDateTime("dd/mm/yyyy", d);
}

class FakeExportador : public ui::Form {
public:
    // In this shape the caller fills the v_ fields after construction, so nothing can be noted
    // yet; B_VisualizaClick copies them when the run starts.
    explicit FakeExportador(ui::Component* owner) : ui::Form(owner, "F_FakeExportador") { inicia("Campos"); }
    FakeExportador(ui::Component* owner, int e, int a, text::DateTime di, text::DateTime df, std::string c)
        : ui::Form(owner, "F_FakeExportador") {
        inicia("Create6");
        chamada.empresa = e, chamada.apuracao = a, chamada.inicio = dia(di), chamada.fim = dia(df);
        chamada.caminho = c;
    }
    // The delegated constructor has already called inicia and noted "Create6", so the body must
    // overwrite forma afterwards.
    FakeExportador(ui::Component* owner, int e, int a, int b, text::DateTime di, text::DateTime df, std::string c)
        : FakeExportador(owner, e, a, di, df, std::move(c)) {
        chamada.forma = "Create7";
        chamada.bloco1010 = b;
    }
    // Delegates twice, so forma passes through "Create6" and "Create7" before it settles on
    // "Create8".
    FakeExportador(ui::Component* owner, int e, int a, int b, text::DateTime di, text::DateTime df, std::string c,
                   db::Variant conta)
        : FakeExportador(owner, e, a, b, di, df, std::move(c)) {
        chamada.forma = "Create8";
        chamada.conta = std::move(conta);
    }

    // Starts as not executed, so a window that is closed before it ever runs is not read as a
    // success.
    frame::ResultadoExportacao Resultado = frame::ResultadoExportacao::NaoExecutado;
    int v_empresa = 0, v_id_apuracao = 0;
    text::DateTime v_data_inicial{}, v_data_final{};
    std::string v_arquivo, v_uf_empresa;

    // Replaces the "Campos" mark before ShowModal; otherwise B_VisualizaClick would overwrite
    // these arguments with the unset v_ fields. No assessment id comes in this shape, so
    // chamada.apuracao stays 0.
    void GerenciarExportacaoEFD(int e, text::DateTime di, text::DateTime df, std::string c) {
        chamada.forma = "Gerenciar";
        chamada.empresa = e, chamada.inicio = dia(di), chamada.fim = dia(df), chamada.caminho = std::move(c);
        ShowModal();
    }
    // Common entry of both ways to run: the timer of a shown window and a direct call without
    // showing it.
    void B_VisualizaClick(ui::Object*) {
        if (chamada.forma == "Campos") {
            chamada.empresa = v_empresa, chamada.apuracao = v_id_apuracao, chamada.inicio = dia(v_data_inicial);
            chamada.fim = dia(v_data_final), chamada.caminho = v_arquivo;
            // The DIEF window reads its path from the workbench.
            if (v_arquivo.empty() && exportacao::formulariosApuracao())
                chamada.caminho = exportacao::formulariosApuracao()->SalvarEm("edtSalvarEmDIEF");
        }
        // Logged before the work, so a run that stops early or throws still counts as a start.
        anota();
        roda();
    }
    db::Variant getContaContabil() const { return roteiro.contaEscolhida; }

    // Plays the unit's global form variable. The factory entries receive its address, and the fake
    // only reads it, to see whether it points at itself during the run.
    static FakeExportador* global;

private:
    // Must run in every constructor, because it installs the handler that makes a modal window
    // work and close without a user.
    void inicia(const char* forma) {
        chamada.forma = forma;
        chamada.dono = Owner() ? Owner()->Name() : "";
        OnShow = [this](ui::Object*) {
            // A zero timer defers the run to the event loop, so it happens once the window is
            // showing. Running inside OnShow itself would set the modal result before the window
            // was fully up.
            QTimer::singleShot(0, [this] {
                chamada.modal = true;
                B_VisualizaClick(nullptr);
                // Ends the modal loop. It is reached only if the click returns normally, which is
                // one reason why roda returns instead of throwing when modal.
                SetModalResult(ui::mrOk);
            });
        };
    }
    void anota() {
        // Compared at run time, since the global pointer is meaningful only while the window
        // lives.
        chamada.global = global == this;
        roteiro.chamadas.push_back(chamada);
    }
    // Writes as every exporter must: beside the target, in place only when complete.
    void roda() {
        // Failure is assumed first, so the early return and the throw further down both leave
        // Falhou without setting it again.
        Resultado = frame::ResultadoExportacao::Falhou;
        // Leaves before any file is opened, like a user who closes the window without running it.
        // The target is untouched and the result says not executed, which is distinct from a
        // failure.
        if (roteiro.faz == Faz::Fecha) {
            Resultado = frame::ResultadoExportacao::NaoExecutado;
            return;
        }
        // Trims a copy, so the log keeps the path exactly as it was received. A path of spaces
        // only becomes empty: the first erase removes everything and the second starts at npos +
        // 1, which wraps to 0.
        std::string caminho = chamada.caminho;
        caminho.erase(0, caminho.find_first_not_of(' '));
        caminho.erase(caminho.find_last_not_of(' ') + 1);
        io::AtomicFile f(caminho);
        // Only the first half is written before the failure point, so a failing run does leave an
        // uncommitted piece behind for AtomicFile to discard.
        f.write(roteiro.bytes.substr(0, roteiro.bytes.size() / 2));
        if (roteiro.faz == Faz::FalhaNoMeio) {
            if (chamada.modal) return; // the window shows its own message and stays in charge
            // Without a shown window there is nobody to display the message, so the error travels
            // to the caller as an exception.
            throw std::runtime_error("Erro na geração do arquivo!!!");
        }
        f.write(roteiro.bytes.substr(roteiro.bytes.size() / 2));
        f.commit();
        // Set after commit, so Gerado implies that the complete file is already at its target
        // path.
        Resultado = frame::ResultadoExportacao::Gerado;
    }

    // Filled piecemeal by the constructor, inicia and the click; anota pushes a copy, so later
    // changes here do not reach the log.
    Chamada chamada;
};
FakeExportador* FakeExportador::global = nullptr;

// Reads in binary so that the \r\n pairs survive on every platform. A missing file gives an empty
// string, not an error.
std::string le(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A month of each EFD layout code.
const std::pair<const char*, const char*> kCodigos[] = {
    {"002", "2009-03-01"}, {"003", "2010-03-01"}, {"004", "2011-03-01"}, {"005", "2012-03-01"}, {"006", "2012-08-01"},
    {"007", "2013-03-01"}, {"008", "2014-03-01"}, {"009", "2015-03-01"}, {"010", "2016-03-01"}, {"011", "2017-03-01"},
    {"012", "2018-03-01"}, {"013", "2019-03-01"}, {"014", "2020-03-01"}, {"015", "2021-03-01"}, {"016", "2022-03-01"},
    {"017", "2023-03-01"}, {"018", "2024-03-01"}};

// Fixture with a factory full of fakes and a private folder for the output. The usual path is mes
// to create a month, altera to open it in the workbench, clica to press a button, then selo,
// guardado and le to see what stayed in the row and on disk.
class ArquivosTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        // The base goes first, because the statements below need its database connection.
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        exec("DELETE FROM norda_pcp.tabela_pcp");
        exec("DELETE FROM norda_pcp.linha_producao");
        exec("INSERT INTO norda_pcp.linha_producao VALUES (1, 'ABATE', 2), (2, 'CURA', 30)");
        // Must match the "01" under which the PGVAT fake is registered below, or its button would
        // find no exporter.
        exec("UPDATE norda_fis.versao_leiaute SET codigo = '01' WHERE tipo = 'PGVAT'");
        // Removed first so that the insert cannot meet a row already there. The new row has no
        // e-mail, which the layout 007 refusal test relies on.
        exec("DELETE FROM norda_ven.entidade WHERE codigo_entidade = 700");
        // The accounting office of the layout-007 months, an active supplier.
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome) VALUES (700, 'ESCRITORIO')");
        exec("INSERT INTO norda_mat.fornecedor (id_entidade) VALUES (700)");
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal that follows clears what an interrupted run with the same id may have left.
        pasta = fs::temp_directory_path() / ("arquivos_test_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        // The script is a global, so without this the faz, account and calls of one test would
        // leak into the next.
        roteiro = Roteiro{};
        // A fake in the place of every window, in that window's start shape.
        for (const auto& l : exportacao::LeiautesEFD())
            fabrica.RegistraEFD(
                std::string(l.codigo),
                exportacao::EntradaEFD<FakeExportador>(std::string(l.formulario), l.forma, &FakeExportador::global));
        // Takes the window name from the layout table instead of repeating it, because the factory
        // throws logic_error for an entry whose window is not the one of its code.
        auto nome = [](Declaracao d, const char* codigo = "") {
            return std::string(exportacao::LeiauteDeclaracao(d, codigo)->formulario);
        };
        // These three are started through the v_ fields, so they use the default constructor of
        // the fake.
        for (auto d : {Declaracao::GIA, Declaracao::GIA0210, Declaracao::Sintegra})
            fabrica.Registra(d, exportacao::EntradaCampos<FakeExportador>(nome(d), &FakeExportador::global));
        for (auto d : {Declaracao::DMA, Declaracao::DIME})
            fabrica.Registra(d, exportacao::EntradaCreate6<FakeExportador>(nome(d), &FakeExportador::global));
        // Registered for one layout code only, so switching versao_leiaute to '02' leaves PGVAT
        // without an exporter.
        fabrica.Registra(Declaracao::PGVAT, exportacao::EntradaCreate6<FakeExportador>(nome(Declaracao::PGVAT, "01")),
                         "01");
        // This window gets no path from its caller; the fake asks the workbench for the text of
        // edtSalvarEmDIEF when it runs.
        fabrica.Registra(Declaracao::DIEF, exportacao::EntradaSozinho<FakeExportador>(nome(Declaracao::DIEF)));
    }
    void TearDown() override {
        // Files go before the base is torn down; the folder is removed whole, whatever a test left
        // in it.
        fs::remove_all(pasta);
        ApuracaoTest::TearDown();
    }

    // A closed month of company 4 (MS), March 2024 (layout 018) unless told.
    void mes(int id = 1, const char* inicio = "2024-03-01", bool fechada = true, int empresa = 4) {
        apuracao(id, empresa, inicio, fechada);
    }

    // Opens the list, moves to the company and month, and runs passos inside the detail window
    // that the edit button opens. The callback must be handed over before the click, since it runs
    // during it. A failed ASSERT here leaves only this helper, and the calling test goes on.
    void altera(int id, std::function<void(TF_ApuracaoIcmsIPIDetalhe&)> passos, int empresa = 4) {
        auto& f = abre();
        ASSERT_TRUE(f.QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(empresa)));
        ASSERT_TRUE(f.MainTable->Locate("ID_APURACAO_ICMS", db::Variant(id)));
        bool rodou = false;
        noDetalhe([&](TF_ApuracaoIcmsIPIDetalhe& d) {
            // Swapped in before the steps run, so that a generate button reaches the fakes and not
            // the real exporters.
            d.Exportadores = &fabrica;
            passos(d);
            rodou = true;
        });
        f.B_AlteraClick(nullptr);
        // Catches the case where the detail window never opened, in which the checks inside passos
        // would otherwise be skipped without a word.
        EXPECT_TRUE(rodou);
    }

    // Clicks a button the way the clerk does: a refusal's silent stop ends the click.
    static void clica(ui::SpeedButton* b) {
        // Only SilentAbort is swallowed. Any other exception still escapes, and tests that want to
        // observe the abort itself call the handler directly.
        try {
            b->Click();
        } catch (const ui::SilentAbort&) {
        }
    }

    std::string alvo(const char* nome = "EFD-03.txt") { return (pasta / nome).string(); }
    // Returns user and time joined, each replaced by "-" when null, so "- -" means no stamp at all
    // and a half-written pair would show as a mismatch. The type becomes part of the column names:
    // "gia" reads usuario_geracao_gia and data_geracao_gia.
    std::string selo(const char* tipo, int id = 1) {
        return value(std::string("SELECT coalesce(usuario_geracao_") + tipo + ", '-') || ' ' || coalesce(to_char(" +
                     "data_geracao_" + tipo + ", 'DD/MM/YYYY HH24:MI'), '-') FROM norda_fis.apuracao_icms WHERE " +
                     "id_apuracao_icms = " + std::to_string(id));
    }
    // The escape encoding leaves plain ASCII and line ends as they are, so the result can be
    // compared directly with roteiro.bytes. A null column gives "-", while an empty stored file
    // would give an empty string.
    std::string guardado(const char* coluna, int id = 1) {
        return value(std::string("SELECT coalesce(encode(") + coluna + ", 'escape'), '-') FROM " +
                     "norda_fis.apuracao_icms WHERE id_apuracao_icms = " + std::to_string(id));
    }
    std::vector<std::string> naPasta() {
        std::vector<std::string> r;
        for (auto& e : fs::directory_iterator(pasta))
            r.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to make the comparison
        // stable.
        std::sort(r.begin(), r.end());
        return r;
    }

    fs::path pasta;
    // Belongs to the fixture because the detail window holds only a pointer to it, so it must
    // outlive every altera call.
    exportacao::Fabrica fabrica;
};

TEST_F(ArquivosTest, TheGroupItsTabsAndTheClosedCheckOfEachButton) {
    // The month is left open, which is the one condition all seven buttons must refuse.
    mes(1, "2024-03-01", false);
    struct Caso {
        // A pointer to member, because the table is built before the detail window exists; it is
        // applied to the window inside the callback.
        ui::SpeedButton* TF_ApuracaoIcmsIPIDetalhe::*botao;
        const char* palavra;
    };
    const Caso casos[] = {{&TF_ApuracaoIcmsIPIDetalhe::SpeedButton10, "EFD"},
                          {&TF_ApuracaoIcmsIPIDetalhe::SpeedButton12, "SINTEGRA"},
                          {&TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoGIA, "GIA"},
                          {&TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDMA, "DMA"},
                          {&TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDIME, "DIME"},
                          {&TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoPGVAT, "PGVAT"},
                          {&TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDIEF, "DIEF"}};
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        EXPECT_EQ(d.GrpArquivo->Caption(), "Arquivos");
        std::vector<std::string> abas;
        for (int i = 0; i < d.PgcArquivos->PageCount(); ++i)
            abas.push_back(d.PgcArquivos->Pages(i)->Caption());
        EXPECT_EQ(abas, (std::vector<std::string>{"EFD", "Sintegra", "GIA", "DMA", "DIME", "PGVAT", "DIEF"}));
        EXPECT_EQ(d.SpeedButton10->Caption(), "G&erar Arquivo");
        EXPECT_EQ(d.SaveDialog1->Filter, "Arquivo Texto (*.txt)|*.TXT|Todos (*.*)|*.*");
        EXPECT_EQ(d.SaveDialog1->DefaultExt, "TXT");
        for (const auto& c : casos) {
            // The answer is queued before the click, since the box is shown during it. The
            // expected text keeps its trailing space.
            dialogs
                .expectMessageBox("Atenção! Para gerar o Arquivo " + std::string(c.palavra) +
                                      " é necessário que a Apuração ICMS para este período esteja Fechada! Por "
                                      "favor, verifique! ",
                                  kInfo)
                .kind(ui::MsgDlgType::Information);
            clica(d.*c.botao);
        }
    });
    // The refusal comes before the factory is used, so no fake was even started.
    EXPECT_TRUE(roteiro.chamadas.empty());
    EXPECT_EQ(selo("efd"), "- -");
}

TEST_F(ArquivosTest, ProposedNamesAndACancelledDialog) {
    mes();
    struct Caso {
        ui::SpeedButton* TF_ApuracaoIcmsIPIDetalhe::*botao;
        ui::Edit* TF_ApuracaoIcmsIPIDetalhe::*edit;
        const char* nome;
    };
    using D = TF_ApuracaoIcmsIPIDetalhe;
    // Four names carry the month of the period, "-03" for March; ADMA, DIME and DIEF are fixed
    // names without it.
    const Caso casos[] = {{&D::b_diretorioEFD, &D::EdtSalvarEmEFD, "EFD-03.txt"},
                          {&D::b_diretorioSintegra, &D::EdtSalvarEmSintegra, "Sintegra-03.txt"},
                          {&D::b_diretorioGIA, &D::EdtSalvarEmGIA, "NOVAGIA-03.txt"},
                          {&D::b_diretorioDMA, &D::EdtSalvarEmDma, "ADMA.txt"},
                          {&D::b_diretorioDIME, &D::EdtSalvarEmDIME, "DIME.txt"},
                          {&D::b_diretorioPGVAT, &D::EdtSalvarEmPGVAT, "PGVAT-03.txt"},
                          {&D::b_DiretorioDIEF, &D::edtSalvarEmDIEF, "DIEF.txt"}};
    altera(1, [&](D& d) {
        for (const auto& c : casos) {
            dialogs.expectSaveFile("/tmp/x/" + std::string(c.nome));
            (d.*c.botao)->Click();
            // Guards the back() below, which is undefined on an empty list. Inside a lambda it
            // leaves only the lambda.
            ASSERT_FALSE(dialogs.shown().empty());
            const auto& pedido = dialogs.shown().back().file;
            EXPECT_EQ(pedido.fileName, c.nome);
            EXPECT_EQ(pedido.defaultExt, "TXT");
            EXPECT_EQ(pedido.initialDir, std::getenv("HOME"));
            EXPECT_EQ((d.*c.edit)->Text(), "/tmp/x/" + std::string(c.nome));
            // The second dialog is cancelled while the field already holds a path, so the check
            // shows that cancelling keeps the text instead of clearing it.
            dialogs.expectSaveFile("").cancel();
            (d.*c.botao)->Click();
            EXPECT_EQ((d.*c.edit)->Text(), "/tmp/x/" + std::string(c.nome)) << "cancelled";
        }
    });
}

// Each layout code reaches its entry with the arguments of its start shape.
TEST_F(ArquivosTest, EveryEfdCodeReachesItsEntry) {
    // With the flag on, layouts from 007 up must receive 1, which neither the fake's default of -1
    // nor a forgotten 0 can imitate.
    exec("UPDATE norda_fis.empresa SET gera_bloco_1010_efd_fiscal = 1 WHERE codigo_empresa = 4");
    int id = 1;
    // All months are created first, with ids 1 to 17; the second loop walks the same table in the
    // same order and so meets the same ids.
    for (const auto& [c, inicio] : kCodigos) {
        mes(id, inicio);
        exec("UPDATE norda_fis.apuracao_icms SET codigo_conta_contabil = 77, efd_clas_estab_ind = '00' WHERE "
             "id_apuracao_icms = " +
             std::to_string(id));
        // Layout 007 is refused without an accounting office that has an e-mail, so this month
        // needs both to get as far as the exporter.
        if (std::string(c) == "007") {
            exec("UPDATE norda_ven.entidade SET email = 'c@x.example' WHERE codigo_entidade = 700");
            exec("UPDATE norda_fis.apuracao_icms SET id_entidade_escritorio = 700 WHERE id_apuracao_icms = " +
                 std::to_string(id));
        }
        ++id;
    }
    id = 1;
    for (const auto& [c, inicio] : kCodigos) {
        roteiro.chamadas.clear();
        altera(id, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            // The spaces around the path show that the EFD start passes the text on untrimmed,
            // unlike the GIA start.
            d.EdtSalvarEmEFD->SetText(" " + alvo() + " ");
            clica(d.SpeedButton10);
        });
        // Stops the test here when nothing was logged, since the next line indexes the first call.
        ASSERT_EQ(roteiro.chamadas.size(), 1u) << c;
        const Chamada& ch = roteiro.chamadas[0];
        const int n = std::stoi(c);
        // Start shape by layout: 004 gives Gerenciar, 006 Create6, 007 Create7, and 008 up to 018
        // Create8.
        const std::string forma = n <= 4 ? "Gerenciar" : n <= 6 ? "Create6" : n == 7 ? "Create7" : "Create8";
        EXPECT_EQ(ch.forma, forma) << c;
        EXPECT_EQ(ch.empresa, 4) << c;
        const std::string ano = std::string(inicio).substr(0, 4), mm = std::string(inicio).substr(5, 2);
        EXPECT_EQ(ch.inicio, "01/" + mm + "/" + ano) << c;
        // The fixed 31 holds because the months in the table are March or August; a 30-day month
        // added there would break this check.
        EXPECT_EQ(ch.fim, "31/" + mm + "/" + ano) << c;
        EXPECT_EQ(ch.caminho, " " + alvo() + " ") << c << ": the path as typed";
        EXPECT_TRUE(ch.modal) << c;
        EXPECT_TRUE(ch.global) << c << ": the unit's global instance while it lives";
        // Compares two truths: the workbench owns the window for layouts 002 to 004, and must not
        // own it from 005 on.
        EXPECT_EQ(ch.dono == "F_ApuracaoIcmsIPIDetalhe", n <= 4) << c << ": the owner of its start shape";
        // The Gerenciar shape carries no assessment id, so there is nothing to compare for the
        // older layouts.
        if (n >= 5) {
            EXPECT_EQ(ch.apuracao, id) << c;
        }
        EXPECT_EQ(ch.bloco1010, n >= 7 ? 1 : -1) << c;
        EXPECT_EQ(ch.conta.toString(), n >= 8 ? "77" : "") << c;
        // Once the window is gone the global pointer must be cleared, or it would dangle.
        EXPECT_EQ(FakeExportador::global, nullptr);
        ++id;
    }
}

TEST_F(ArquivosTest, ACodeWithoutExporterShowsTheMessageAndStampsNothing) {
    mes(1, "2025-03-01");
    mes(2, "2024-03-01");
    // Gives two routes to the same message: March 2025 falls in layout 019, which has no entry,
    // and March 2024 in 018, whose entry is taken out here.
    fabrica.RemoveEFD("018");
    for (int id : {1, 2}) {
        altera(id, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            // A file left at the path by an earlier run is not taken for this one.
            io::writeFile(alvo(), "velho");
            d.EdtSalvarEmEFD->SetText(alvo());
            dialogs
                .expectMessageBox(std::string("Não há exportador do arquivo EFD para o leiaute ") +
                                      (id == 1 ? "019" : "018") + ".",
                                  kInfo)
                .kind(ui::MsgDlgType::Information);
            clica(d.SpeedButton10);
        });
        EXPECT_EQ(selo("efd", id), "- -");
        EXPECT_EQ(guardado("arquivo_efd_fiscal", id), "-");
    }
    // PGVAT of another layout, and a kind with no entry at all.
    exec("UPDATE norda_fis.versao_leiaute SET codigo = '02' WHERE tipo = 'PGVAT'");
    fabrica.Remove(Declaracao::DMA);
    // PGVAT names the layout in its message because it is looked up by code; DMA has no layout
    // code, so its message ends at the kind.
    altera(2, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.EdtSalvarEmPGVAT->SetText(alvo("PGVAT-03.txt"));
        dialogs.expectMessageBox("Não há exportador do arquivo PGVAT para o leiaute 02.", kInfo);
        clica(d.b_GerarArquivoPGVAT);
        d.EdtSalvarEmDma->SetText(alvo("ADMA.txt"));
        dialogs.expectMessageBox("Não há exportador do arquivo DMA.", kInfo);
        clica(d.b_GerarArquivoDMA);
    });
    EXPECT_EQ(selo("pgvat", 2), "- -");
    EXPECT_EQ(selo("dma", 2), "- -");
    EXPECT_TRUE(roteiro.chamadas.empty());
}

// Generated: the stamp pair and the file's bytes. Closed without running over an old file, or failed
// midway: no stamp, no file stored, the old file as it was and nothing half-written beside it.
TEST_F(ArquivosTest, OnlyAGeneratedFileIsStampedAndStored) {
    struct Caso {
        Faz faz;
        const char* selo;
        const char* guardado;
    };
    // The table below keeps only gerado's c_str() pointer, so this string must stay alive and
    // unchanged until the loop ends.
    const std::string gerado = value("SELECT user") + " 15/03/2026 10:30";
    const Caso casos[] = {{Faz::Gera, gerado.c_str(), "|0000|018|0|\r\n|9999|2|\r\n"},
                          {Faz::Fecha, "- -", "-"},
                          {Faz::FalhaNoMeio, "- -", "-"}};
    for (const auto& c : casos) {
        // A fresh row for each case; otherwise the stamp of the generated case would still be
        // there when the two others expect none.
        exec("DELETE FROM norda_fis.apuracao_icms");
        mes();
        roteiro.faz = c.faz;
        // An older file at the target makes a wrong success visible: if mere existence of the file
        // counted, the closed and failed cases would store "ANTIGO".
        io::writeFile(alvo(), "ANTIGO");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.EdtSalvarEmEFD->SetText(alvo());
            clica(d.SpeedButton10);
            // Whatever came of it, the row is back in edit and a later save leaves no stamp behind.
            EXPECT_EQ(d.MainTable->State(), db::DataSetState::Edit);
            // Saves the row once more, so a stamp left only in memory would reach the database and
            // fail the checks below.
            d.B_Grava->Click();
        });
        EXPECT_EQ(selo("efd"), c.selo);
        EXPECT_EQ(guardado("arquivo_efd_fiscal"), c.guardado);
        EXPECT_EQ(le(alvo()), c.faz == Faz::Gera ? roteiro.bytes : "ANTIGO");
        // A temporary file left beside the target would appear here as a second name.
        EXPECT_EQ(naPasta(), std::vector<std::string>{"EFD-03.txt"});
    }
}

// The save of the stamps fails: neither stamp nor file stays, in the database or in the row.
TEST_F(ArquivosTest, AFailedSaveLeavesNoStampInTheRow) {
    mes();
    // Refuses an update only when it carries the file's bytes, so other saves of the row still
    // pass. Being in pg_temp, the function disappears with the session.
    exec("CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.arquivo_efd_fiscal IS NOT NULL THEN RAISE EXCEPTION 'disco cheio'; END IF; RETURN NEW; END $$");
    exec("CREATE TRIGGER recusa BEFORE UPDATE ON norda_fis.apuracao_icms FOR EACH ROW EXECUTE FUNCTION "
         "pg_temp.recusa()");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.EdtSalvarEmEFD->SetText(alvo());
        // The handler is called directly so that the database error reaches the check.
        EXPECT_THROW(d.SpeedButton10Click(nullptr), std::exception);
        EXPECT_TRUE(d.MainTable->FieldByName("USUARIO_GERACAO_EFD").IsNull());
        EXPECT_TRUE(d.MainTable->FieldByName("DATA_GERACAO_EFD").IsNull());
        // Dropped before the next save on purpose: with the trigger gone, bytes or stamps still
        // held in the row would be written and show up in the checks after the window closes.
        exec("DROP TRIGGER recusa ON norda_fis.apuracao_icms");
        d.B_Grava->Click();
    });
    EXPECT_EQ(selo("efd"), "- -");
    EXPECT_EQ(guardado("arquivo_efd_fiscal"), "-");
}

TEST_F(ArquivosTest, TheEfdRefusalsInTheirOrder) {
    mes(1, "2013-03-01"); // layout 007
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.EdtSalvarEmEFD->SetText(alvo());
        dialogs.expectMessageBox(
            "Atenção! Na versão 007 do EFD é obrigatório informar o email do contador e por isso tem que ser "
            "preechido o campo \"Escritório Contabilidade\" na aba \"Parâmetros\"! Por favor, reabra a apuração e "
            "verifique! ",
            kInfo);
        clica(d.SpeedButton10);
        // Fills the office, so the first check passes and the next one is reached: entity 700
        // exists but has no e-mail.
        d.MainTable->FieldByName("ID_ENTIDADE_ESCRITORIO").AsInteger(700);
        dialogs.expectMessageBox("Atenção! Na versão 007 do EFD é obrigatório informar o email do contador! Por "
                                 "favor, verifique o cadastro de entidade do contador informado nos Parâmetros! ",
                                 kInfo);
        clica(d.SpeedButton10);
        d.Cancela();
    });
    EXPECT_TRUE(roteiro.chamadas.empty());
    // The company and path checks of the launcher.
    mes(2, "2024-03-01");
    altera(2, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        // A path of spaces only counts as empty.
        d.EdtSalvarEmEFD->SetText("   ");
        dialogs.expectMessageBox("Por favor especifique o arquivo antes de continuar.", kInfo);
        clica(d.SpeedButton10);
        dialogs.expectMessageBox("É necessário informar a empresa!", ".:: Advertência ::.")
            .kind(ui::MsgDlgType::Warning);
        // Called directly with zeros and empty dates, but with a usable layout and path, so that
        // the missing company is what refuses. The result is NaoExecutado, not a failure.
        EXPECT_EQ(d.GerenciarExportacaoEFD(2, 0, 0, {}, {}, "018", alvo()).resultado, Resultado::NaoExecutado);
    });
    EXPECT_TRUE(roteiro.chamadas.empty());
    EXPECT_EQ(selo("efd", 2), "- -");
}

// Ten open orders list ten and " e mais ..."; eleven the same; a period ending today is not checked.
TEST_F(ArquivosTest, OpenProductionOrders) {
    struct Caso {
        // Number of open, overdue orders created for the case, besides four that must not count.
        int ordens;
        const char* agora;
        bool recusa;
    };
    // The third case has the same eleven orders as the second, but its clock stands on the
    // period's last day, so the check is skipped.
    const Caso casos[] = {{10, "2024-04-10 09:00:00", true},
                          {11, "2024-04-10 09:00:00", true},
                          {11, "2024-03-31 18:00:00", false},
                          {0, "2024-04-10 09:00:00", false}};
    // Holds the first ten orders as number and date, from "101-01/03/2024" to "110-10/03/2024",
    // with a zero put before one-digit days.
    std::string lista;
    for (int i = 1; i <= 10; ++i)
        lista +=
            (i > 1 ? ", " : "") + std::to_string(100 + i) + "-" + (i < 10 ? "0" : "") + std::to_string(i) + "/03/2024";
    for (const auto& c : casos) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        exec("DELETE FROM norda_pcp.tabela_pcp");
        mes();
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1");
        // The last argument false makes the setting last for the session instead of the current
        // transaction, so each case has to set its own clock.
        exec("SELECT set_config('norda.agora', '" + std::string(c.agora) + "', false)");
        // Orders of the group (company 5 shares the registration), a cancelled one, a closed one, one
        // still within its days and one of another company, none of which count.
        for (int i = 1; i <= c.ordens; ++i)
            exec("INSERT INTO norda_pcp.tabela_pcp VALUES (" + std::to_string(100 + i) + ", " + (i % 2 ? "4" : "5") +
                 ", 1, DATE '2024-03-" + (i < 10 ? "0" : "") + std::to_string(i) + "', 'A', NULL)");
        // Each row fails for one reason: 201 is cancelled, 202 closed on 5 March, 203 has until 19
        // April (20 March plus 30 days), and 204 is of company 9. The case with no other orders
        // proves they are ignored.
        exec("INSERT INTO norda_pcp.tabela_pcp VALUES (201, 4, 1, DATE '2024-03-01', 'C', NULL), "
             "(202, 4, 1, DATE '2024-03-01', 'A', DATE '2024-03-05'), (203, 4, 2, DATE '2024-03-20', 'A', NULL), "
             "(204, 9, 1, DATE '2024-03-01', 'A', NULL)");
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.EdtSalvarEmEFD->SetText(alvo());
            if (c.recusa)
                dialogs
                    .expectMessageBox("Atenção! Para gerar o Arquivo EFD com a opção \"Gera Bloco K\" ativo é "
                                      "necessário que as Ordens de Produção do Período da Apuração estejam "
                                      "Fechadas!\r OPs: " +
                                          lista + " e mais ...",
                                      ".:: Advertência ::.")
                    .kind(ui::MsgDlgType::Error);
            clica(d.SpeedButton10);
        });
        EXPECT_EQ(roteiro.chamadas.size(), c.recusa ? 0u : 1u) << c.ordens << " " << c.agora;
        // Cleared per case, because the size is compared with exactly 0 or 1.
        roteiro.chamadas.clear();
    }
}

// 008 and 009 keep the account chosen in the window; 015 does not.
TEST_F(ArquivosTest, TheLedgerAccountOfLayouts008And009) {
    const std::pair<const char*, const char*> casos[] = {
        {"2014-03-01", "55"}, {"2015-03-01", "55"}, {"2021-03-01", "11"}};
    int id = 1;
    for (const auto& [inicio, conta] : casos) {
        mes(id, inicio);
        // The month starts with account 11 and the fake window answers 55, so the stored value
        // tells which of the two won.
        exec("UPDATE norda_fis.apuracao_icms SET codigo_conta_contabil = 11 WHERE id_apuracao_icms = " +
             std::to_string(id));
        roteiro.contaEscolhida = db::Variant(55);
        altera(id, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.EdtSalvarEmEFD->SetText(alvo());
            clica(d.SpeedButton10);
        });
        EXPECT_EQ(value("SELECT codigo_conta_contabil FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                        std::to_string(id)),
                  conta)
            << inicio;
        // Without a stamp the unchanged 11 of the last case could simply mean that the exporter
        // never ran.
        EXPECT_NE(selo("efd", id), "- -") << inicio;
        ++id;
    }
}

// GIA by version and state; DMA and DIME stamped, never stored; DIEF neither; Sintegra and PGVAT both.
TEST_F(ArquivosTest, TheDeclarations) {
    struct Caso {
        const char* uf;
        const char* versao;
        bool modal;
    };
    // In these four cases the state decides whether the window is shown: SP runs it unseen under
    // either version, MT and MS show it.
    const Caso gias[] = {{"MT", "0210", true}, {"SP", "0210", false}, {"MS", "0200", true}, {"SP", "0200", false}};
    for (const auto& c : gias) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        // Both companies are changed together because they share the registration.
        exec(std::string("UPDATE norda_fis.empresa SET uf = '") + c.uf + "', versao_pref = '" + c.versao +
             "' WHERE codigo_empresa IN (4, 5)");
        mes();
        roteiro.chamadas.clear();
        altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
            d.EdtSalvarEmGIA->SetText(" " + alvo("NOVAGIA-03.txt") + " ");
            clica(d.b_GerarArquivoGIA);
        });
        ASSERT_EQ(roteiro.chamadas.size(), 1u) << c.uf;
        EXPECT_EQ(roteiro.chamadas[0].modal, c.modal) << c.uf << c.versao;
        // The GIA start trims the path, while the EFD start hands it over with its spaces.
        EXPECT_EQ(roteiro.chamadas[0].caminho, alvo("NOVAGIA-03.txt")) << "trimmed";
        EXPECT_EQ(roteiro.chamadas[0].dono, "F_ApuracaoIcmsIPIDetalhe");
        EXPECT_NE(selo("gia"), "- -");
        EXPECT_EQ(guardado("arquivo_gia"), roteiro.bytes);
    }
    exec("UPDATE norda_fis.empresa SET uf = 'BA' WHERE codigo_empresa IN (4, 5)");
    struct Outro {
        ui::SpeedButton* TF_ApuracaoIcmsIPIDetalhe::*botao;
        ui::Edit* TF_ApuracaoIcmsIPIDetalhe::*edit;
        const char* tipo;
        // Null where no file column is checked. For dief a column is named so that the test can
        // see it stay empty.
        const char* coluna;
        bool modal;
    };
    using D = TF_ApuracaoIcmsIPIDetalhe;
    const Outro outros[] = {{&D::b_GerarArquivoDMA, &D::EdtSalvarEmDma, "dma", nullptr, false},
                            {&D::b_GerarArquivoDIME, &D::EdtSalvarEmDIME, "dime", nullptr, true},
                            {&D::SpeedButton12, &D::EdtSalvarEmSintegra, "sintegra", "arquivo_sintegra", true},
                            {&D::b_GerarArquivoPGVAT, &D::EdtSalvarEmPGVAT, "pgvat", "arquivo_pgvat", true},
                            {&D::b_GerarArquivoDIEF, &D::edtSalvarEmDIEF, "dief", "arquivo_dief", true}};
    for (const auto& o : outros) {
        exec("DELETE FROM norda_fis.apuracao_icms");
        mes();
        roteiro.chamadas.clear();
        altera(1, [&](D& d) {
            (d.*o.edit)->SetText(alvo(o.tipo));
            clica(d.*o.botao);
        });
        ASSERT_EQ(roteiro.chamadas.size(), 1u) << o.tipo;
        EXPECT_EQ(roteiro.chamadas[0].modal, o.modal) << o.tipo;
        const bool dief = std::string(o.tipo) == "dief";
        // True on both sides only for dief: its run must leave no stamp, while the others must
        // leave one.
        EXPECT_EQ(selo(o.tipo) == "- -", dief) << o.tipo;
        if (o.coluna) {
            EXPECT_EQ(guardado(o.coluna), dief ? "-" : roteiro.bytes) << o.tipo;
        }
    }
}

TEST_F(ArquivosTest, AUserWhoMayOnlyLookCannotGenerate) {
    mes();
    // Takes away the update right before the detail window opens, so the buttons are already
    // disabled when the callback looks.
    exec("UPDATE norda.usuario_permissao SET no_update = 1 WHERE usuario = 'CLARA'");
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        for (ui::SpeedButton* b : {d.SpeedButton10, d.SpeedButton12, d.b_GerarArquivoGIA, d.b_GerarArquivoDMA,
                                   d.b_GerarArquivoDIME, d.b_GerarArquivoPGVAT, d.b_GerarArquivoDIEF})
            EXPECT_FALSE(b->Enabled()) << b->Name();
        d.EdtSalvarEmEFD->SetText(alvo());
        dialogs.expectMessageBox("Usuário sem permissão para alterar registros!", ".:: Advertência ::.");
        // Calling the handler goes round the disabled button and shows that it checks the
        // permission itself, before any exporter starts.
        EXPECT_THROW(d.SpeedButton10Click(nullptr), ui::SilentAbort);
    });
    EXPECT_TRUE(roteiro.chamadas.empty());
    EXPECT_EQ(selo("efd"), "- -");
}

} // namespace

namespace {

// The exporters already built register themselves; the other codes stay without an entry.
TEST(ExportadoresDoPlugin, RegisterWhenThePluginLoads) {
    // A bare factory filled by the real registration functions. No fixture is needed, since only
    // the entries are inspected and no window is opened.
    exportacao::Fabrica f;
    declaracoes::RegistraExportadores(f);
    efd::RegistraExportadores(f);
    ASSERT_NE(f.EFD("018"), nullptr);
    EXPECT_EQ(f.EFD("018")->formulario, "TF_ExportacaoEFD316");
    EXPECT_EQ(f.EFD("018")->forma, exportacao::Forma::Create8);
    ASSERT_NE(f.EFD("017"), nullptr);
    EXPECT_EQ(f.EFD("017")->formulario, "TF_ExportacaoEFD312");
    EXPECT_EQ(f.EFD("017")->forma, exportacao::Forma::Create8);
    // Both codes share the shape of 017 and 018 but have a window each, so the name is checked per
    // code.
    for (auto [codigo, formulario] : {std::pair{"016", "TF_ExportacaoEFD308"}, std::pair{"015", "TF_ExportacaoEFD306"}}) {
        ASSERT_NE(f.EFD(codigo), nullptr) << codigo;
        EXPECT_EQ(f.EFD(codigo)->formulario, formulario);
        EXPECT_EQ(f.EFD(codigo)->forma, exportacao::Forma::Create8);
    }
    ASSERT_NE(f.Busca(exportacao::Declaracao::GIA), nullptr);
    EXPECT_EQ(f.Busca(exportacao::Declaracao::GIA)->formulario, "TF_ExportacaoNovaGIA");
    EXPECT_EQ(f.Busca(exportacao::Declaracao::GIA)->forma, exportacao::Forma::Campos);
    ASSERT_NE(f.Busca(exportacao::Declaracao::GIA0210), nullptr);
    EXPECT_EQ(f.Busca(exportacao::Declaracao::GIA0210)->formulario, "TF_ExportacaoNovaGIA0210");
    // A lookup without an entry returns null, so the workbench can answer with its message.
    EXPECT_EQ(f.EFD("019"), nullptr);
    ASSERT_NE(f.Busca(exportacao::Declaracao::DMA), nullptr);
    EXPECT_EQ(f.Busca(exportacao::Declaracao::DMA)->formulario, "TF_ExportacaoDMA");
    EXPECT_EQ(f.Busca(exportacao::Declaracao::DMA)->forma, exportacao::Forma::Create6);
    // PGVAT is looked up together with its layout code, unlike the other declarations here.
    ASSERT_NE(f.Busca(exportacao::Declaracao::PGVAT, "01"), nullptr);
    EXPECT_EQ(f.Busca(exportacao::Declaracao::PGVAT, "01")->formulario, "TF_ExportacaoPGVAT");
    EXPECT_EQ(f.Busca(exportacao::Declaracao::PGVAT, "01")->forma, exportacao::Forma::Create6);
    // An entry must be the window of its code, in its start shape; 019 and PGVAT 02 have none.
    using exportacao::Forma;
    // A correct window name and shape are not enough when the code itself is unknown.
    EXPECT_THROW(f.RegistraEFD("019", exportacao::EntradaEFD<FakeExportador>("TF_ExportacaoEFD316", Forma::Create8)),
                 std::logic_error);
    // Right code and window, but the wrong start shape.
    EXPECT_THROW(f.RegistraEFD("018", exportacao::EntradaEFD<FakeExportador>("TF_ExportacaoEFD316", Forma::Create6)),
                 std::logic_error);
    // Create6 is the shape of 005, so here the foreign window name alone causes the refusal.
    EXPECT_THROW(f.RegistraEFD("005", exportacao::EntradaEFD<FakeExportador>("TF_ExportacaoEFD316", Forma::Create6)),
                 std::logic_error);
    EXPECT_THROW(f.Registra(exportacao::Declaracao::PGVAT,
                            exportacao::EntradaCreate6<FakeExportador>("TF_ExportacaoPGVAT"), "02"),
                 std::logic_error);
}

} // namespace
