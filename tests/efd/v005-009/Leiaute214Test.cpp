// The 2015 layout (COD_VER 009): the records it writes against 2016's, the keys a run clears and the
// checks before the file, its window and factory entry, no block K whatever the assessment asks, and
// the error cases of its run through the window's button.
#include "efd/v005-009/Exportadores.h"
#include "efd/v005-009/Leiautes.h"
#include "efd/v005-009/U_ExportacaoEFD214.h"
#include "efd/v010-014/Leiautes.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "frame/U_RotinasBanco.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/FichaTecnica.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDoBloco0.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Referencias.h"
#include "tests/frame/ModalWatch.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Codigos = std::set<std::string>;

// The record codes a layout declares a source of (the checks before the file and the work sources
// write no record).
Codigos registrosDe(const efd::Layout& l) {
    Codigos out;
    for (const auto& fonte : l.fontes()) {
        const efd::Registro& r = l.registro(fonte);
        if (r.codigo.size() == 4) out.insert(r.codigo);
    }
    return out;
}

std::vector<std::string> passos(const std::vector<efd::Passo>& ps) {
    std::vector<std::string> out;
    for (const auto& p : ps)
        out.push_back(p.nome.empty() ? p.fonte : p.nome);
    return out;
}

// 2016's records less the rate difference and poverty fund of EC 87/2015 (C101, D101, E300 to E316),
// the SAT coupons (C800 to C890), the card receipts (1600), the components of a produced item (0210)
// and block K, which came into force in 2016; the same keys and the one check of the cash registers'
// series.
TEST(Leiaute214, TheRecordsItWritesAndItsKeys) {
    const efd::Layout& l = efd214::Leiaute214();
    const efd::Layout& pai = efd218::Leiaute218();
    EXPECT_EQ(l.codVer(), "009");
    Codigos esperados = registrosDe(pai);
    for (const char* fora :
         {"C101", "C800", "C850", "C860", "C890", "D101", "E300", "E310", "E311", "E316", "1600", "0210", "K001", "K990"})
        EXPECT_EQ(esperados.erase(fora), 1u) << fora;
    std::erase_if(esperados, [](const std::string& r) { return r[0] == 'K'; });
    EXPECT_EQ(registrosDe(l), esperados);
    EXPECT_EQ(l.chavesLimpas, pai.chavesLimpas);
    EXPECT_EQ(passos(l.preparacao), passos(pai.preparacao));
    // Block 0 without the pass of 1600's participants nor those of block K and of 0210; every other
    // block's steps are 2016's but the records left out.
    std::vector<std::string> bloco0 = passos(pai.bloco("0").passos);
    for (const char* passo : {efd316::kPrePasso1601, efd316::kPrePassoBlocoK, efd316::kPrePasso0210})
        EXPECT_EQ(std::erase(bloco0, std::string(passo)), 1u) << passo;
    EXPECT_EQ(passos(l.bloco("0").passos), bloco0);
    // No block K, and no block has a gate.
    for (const auto& b : l.blocos) {
        EXPECT_NE(b.letra, "K");
        EXPECT_FALSE(static_cast<bool>(b.condicao)) << b.letra;
    }
}

// Each code reaches its window with its start shape (the constructor's argument count).
TEST(Leiaute214, TheFactoryEntries) {
    exportacao::Fabrica f;
    efd::v005::RegistraExportadores(f);
    struct Caso {
        const char* codigo;
        const char* formulario;
        exportacao::Forma forma;
    };
    for (const Caso& c : {Caso{"009", "TF_ExportacaoEFD214", exportacao::Forma::Create8},
                          Caso{"008", "TF_ExportacaoEFD213", exportacao::Forma::Create8},
                          Caso{"007", "TF_ExportacaoEFD211", exportacao::Forma::Create7}}) {
        SCOPED_TRACE(c.codigo);
        const exportacao::Entrada* e = f.EFD(c.codigo);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->formulario, c.formulario);
        EXPECT_EQ(e->forma, c.forma);
    }
    EXPECT_EQ(f.EFD("010"), nullptr);
}

class Leiaute214Test : public efdtest::Mes316Test {
protected:
    Leiaute214Test()
        : Mes316Test("efd009_",
                     std::string(", norda_fis.conta_contabil, norda_fin.pdv, norda_mat.almoxarifado") +
                         efdtest::kTabelasDaFicha,
                     {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd214::Leiaute214(), "2015-03-01");
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 0");
        CaminhoDllInscricao.clear();
        Mes316Test::TearDown();
    }

    TF_ExportacaoEFD214* janela(int id, const std::string& caminho, const db::Variant& conta = db::Variant()) {
        return ui::CreateForm<TF_ExportacaoEFD214>(nullptr, 1, id, 0, *text::strToDateTime(inicio()),
                                                   *text::strToDateTime(fim()), caminho, conta);
    }
    // A click as the clerk makes it: through the button's widget, the guard and the dispatcher.
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }

    ui::ScriptedDialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
};

// The window of 2.0.14: its caption, form and size; it opens with the assessment's account, and
// getContaContabil answers the account chosen in it.
TEST_F(Leiaute214Test, TheWindowAndItsAccount) {
    empresaPrincipal();
    const int id = insereApuracao();
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa) VALUES"
         " (11, '1.1.04.001', 'ESTOQUE DE PRODUTOS ACABADOS', 1), (12, '1.1.04.002', 'ESTOQUE DE MATERIAIS', 1)");
    auto* f = janela(id, "  " + (pasta / "EFD.txt").string() + " ", db::Variant(11));
    EXPECT_EQ(f->Caption(), "Escrituração Fiscal Digital - V. 2.0.14");
    EXPECT_EQ(f->Name(), "F_ExportacaoEFD214");
    EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
    EXPECT_FALSE(f->B_Visualiza->Visible());
    EXPECT_EQ(f->Width(), 957);
    EXPECT_EQ(f->Height(), 340);
    EXPECT_EQ(f->DBEdtConta->Text(), "1.1.04.001");
    EXPECT_EQ(f->lblContaContabil->Caption(), "ESTOQUE DE PRODUTOS ACABADOS");
    EXPECT_EQ(f->getContaContabil(), db::Variant(11));
    f->DBEdtConta->SetText("1.1.04.002");
    f->Inventario->DBEdtContaExit(f->DBEdtConta);
    EXPECT_EQ(f->getContaContabil(), db::Variant(12));
    f->Release();
    auto* semConta = janela(id, (pasta / "EFD.txt").string());
    EXPECT_TRUE(semConta->getContaContabil().isNull());
    EXPECT_EQ(semConta->DBEdtConta->Text(), "");
    semConta->Release();
}

// No block K whatever the assessment asks (gera_bloco_k 0, empty or 1): no K line and no K row in
// 9900, and the file passes block 9 and the 2015 field counts. The window says so where the clerk
// asked for the block: its note shows with gera_bloco_k 1 alone.
TEST_F(Leiaute214Test, NoBlockKWhateverTheAssessmentAsks) {
    empresaPrincipal();
    fx.notaSaida({.emissao = "2015-03-10"}).item();
    const int id = insereApuracao();
    for (const char* pedido : {"0", "NULL", "1"}) {
        SCOPED_TRACE(pedido);
        exec(std::string("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = ") + pedido);
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a));
        std::vector<std::string> k;
        for (const auto& l : efdtest::Linhas(a))
            if (l[0][0] == 'K' || (l[0] == "9900" && l[1][0] == 'K')) k.push_back(l[0] + "|" + l[1]);
        EXPECT_EQ(k, std::vector<std::string>{});
        auto* f = janela(id, (pasta / "EFD.txt").string());
        EXPECT_EQ(f->lblBlocoK->Caption(),
                  "O bloco K entrará em vigor na EFD a partir de 2016: o arquivo de 2015 não traz o bloco K.");
        EXPECT_EQ(f->lblBlocoK->isVisibleTo(f), std::string(pedido) == "1");
        f->Release();
    }
}

// No 0210 under a produced item, asking for block K whole or for the stock alone, and none of its
// components declared on its account; 2.0.18 writes them when block K is asked for whole.
TEST_F(Leiaute214Test, NoComponentsWhateverBlockKIsAskedFor) {
    empresaPrincipal();
    const int id = insereApuracao(1);
    const efdtest::FichaTecnica f = efdtest::FichaDoCharque(
        fx, [&](const std::string& sql) { exec(sql); }, "2015-03");
    const auto componentes = [&](const std::string& a) {
        std::vector<std::string> out;
        for (const auto& l : linhas(a, "0210"))
            out.push_back(l[1] + " " + l[2]);
        return out;
    };
    const std::string carne = "M" + std::to_string(f.materialCarne), caixa = "M" + std::to_string(f.caixa),
                      sal = "M" + std::to_string(f.sal);
    for (const char* completo : {"0", "1"}) {
        SCOPED_TRACE(completo);
        exec(std::string("UPDATE norda_fis.apuracao_icms SET bloco_k_completo = ") + completo);
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a));
        EXPECT_EQ(componentes(a), std::vector<std::string>{});
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
    exec("UPDATE norda_fis.apuracao_icms SET bloco_k_completo = 0");
    usaLeiaute(efd218::Leiaute218(), "2015-03-01");
    std::vector<std::string> esperados = {carne + " 1,200000", caixa + " 0,050000", sal + " 0,060000"};
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(componentes(gera(id)), esperados);
}

// Without the company's address (no 0100 row): the configuration message, then the failure; no new
// file beside the target, the earlier file as it was, and the window's outcome failed.
TEST_F(Leiaute214Test, WithoutA0100RowTheEarlierFileStays) {
    empresaPrincipal();
    const int id = insereApuracao();
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    const std::string caminho = (pasta / "EFD.txt").string();
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << "ANTERIOR\r\n";
    auto* f = janela(id, caminho);
    f->Show();
    dialogs.expectError(efd316::kSemConfiguracao);
    dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
    std::vector<std::string> arquivos;
    for (const auto& a : std::filesystem::directory_iterator(pasta))
        arquivos.push_back(a.path().filename().string());
    EXPECT_EQ(arquivos, std::vector<std::string>{"EFD.txt"});
    f->Free();
}

// A participant whose registration fails on the note and in the registry, and an ECF note of a series
// no device has: the question after the file; No ends the run, Yes shows the report with their two
// sections (the NCM ones stay empty), pictured.
TEST_F(Leiaute214Test, TheInconsistenciesAreOfferedAfterTheFile) {
    empresaPrincipal();
    const int id = insereApuracao();
    CaminhoDllInscricao = DLLINSC_DIR;
    exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 1");
    const long invalida = fx.entidade({.nome = "CASA DE CARNES MARACAJU LTDA", .inscricao = efdtest::kIeMsInvalida});
    fx.notaEntrada({.entidade = invalida, .emissao = "2015-03-06"}).item();
    fx.notaSaida({.modelo = "2D", .serie = "ECF9", .numero = "4471", .emissao = "2015-03-10"}).item();
    const std::string caminho = (pasta / "EFD.txt").string();
    auto* f = janela(id, caminho);
    f->Show();
    const char* pergunta = "O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?";
    dialogs.expectInformation(pergunta).buttons(ui::mbYesNo).answer(ui::mrNo);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_EQ(testsupport::readFile(caminho).rfind("|0000|009|0|01032015|31032015|", 0), 0u);

    dialogs.expectInformation(pergunta).answer(ui::mrYes);
    dialogs.expectInformation("Processamento Concluído!");
    const bool mostrou = frametest::onModal([&] { clica(f->B_Imprime); }, [&](QWidget* w) { w->close(); });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(erros.empty());
    f->Q_Inscricao.Close();
    f->Q_Inscricao.ParamByName("codigo_empresa").AsInteger(1);
    f->Q_Inscricao.ParamByName("data_inicial").AsDateTime(*text::strToDateTime(inicio()));
    f->Q_Inscricao.ParamByName("data_final").AsDateTime(*text::strToDateTime(fim()));
    f->Q_Inscricao.Open();
    const auto paginas = report::layOut(f->RB_Inscricao);
    const std::string pastaFotos = std::string(FISKEL_BUILD_DIR) + "/screenshots/";
    std::filesystem::create_directories(pastaFotos);
    report::savePng(paginas, 0, pastaFotos + "RB_Inscricao-EFD214.png");
    f->Q_Inscricao.Close();
    ASSERT_GT(paginas.pageCount(), 0);
    const std::string codigo = std::to_string(invalida);
    EXPECT_EQ(paginas.pages[0].lines(),
              (std::vector<std::string>{"Inconsistências Inscrição Estadual", "Código Nome Inscrição UF",
                                        codigo + " CASA DE CARNES MARACAJU LTDA " + efdtest::kIeMsInvalida + " MS",
                                        "Numero de inconsistências encontradas:  1",
                                        "Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de "
                                        "Equipamento ECF",
                                        "Número Nota Saída Serie Nota     ", "4471 ECF9  ",
                                        "Numero de inconsistências encontradas:  1"}));
    f->Free();
}

// The NCM lists of the report are there, over keys 8 and 9, though no step of the run fills them.
TEST_F(Leiaute214Test, TheReportsNcmLists) {
    empresaPrincipal();
    const int id = insereApuracao();
    const long material = fx.material({.descricao = "SAL GROSSO", .unidade = "KG", .ncm = "", .tipoItem = 1});
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (8, " + std::to_string(material) + ")");
    auto* f = janela(id, (pasta / "EFD.txt").string());
    f->Q_Inscricao.Close();
    f->Q_Inscricao.ParamByName("codigo_empresa").AsInteger(1);
    f->Q_Inscricao.ParamByName("data_inicial").AsDateTime(*text::strToDateTime(inicio()));
    f->Q_Inscricao.ParamByName("data_final").AsDateTime(*text::strToDateTime(fim()));
    f->Q_Inscricao.Open();
    std::vector<std::string> linha;
    for (const char* c : {"RELATORIO", "COLUNA_CODIGO", "COLUNA_NOME", "COLUNA_DETALHE", "COLUNA_UF", "CODIGO", "NOME"})
        linha.push_back(f->Q_Inscricao.FieldByName(c).AsString());
    EXPECT_EQ(linha, (std::vector<std::string>{"Inconsistências NCM", "Código", "Nome", " ", " ",
                                               std::to_string(material), "SAL GROSSO"}));
    f->Q_Inscricao.Next();
    EXPECT_TRUE(f->Q_Inscricao.Eof());
    f->Q_Inscricao.Close();
    f->Release();
}

} // namespace
