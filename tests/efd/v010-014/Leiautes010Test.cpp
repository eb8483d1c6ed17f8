// The layouts of 2016 to 2020 (COD_VER 010 to 014): the records each writes, the keys a run clears
// and the checks before the file, each code's window and factory entry, and each layout's file of a
// month with a consistent block 9.
#include "efd/v010-014/Exportadores.h"
#include "efd/v010-014/Leiautes.h"
#include "efd/v010-014/U_ExportacaoEFD218.h"
#include "efd/v010-014/U_ExportacaoEFD219.h"
#include "efd/v010-014/U_ExportacaoEFD221.h"
#include "efd/v010-014/U_ExportacaoEFD301.h"
#include "efd/v010-014/U_ExportacaoEFD303.h"
#include "efd/v015-018/Leiaute306.h"
#include "frame/GrupoEmpresas.h"
#include "frame/U_Preview.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDoBloco0.h"
#include "tests/frame/ModalWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Codigos = std::set<std::string>;

// The records of the 2016 layout as the file lists them, without the block closers the run writes
// itself and block 9; with the IPI adjustments (E530), which every published layout has and whose
// sums E520 carries, so that E520 always has its lines; with the item's components (0210), which the
// layouts from 2022 on have not.
Codigos registros218() {
    return {"0000", "0001", "0005", "0015", "0100", "0150", "0190", "0200", "0210", "0300", "0305", "0400",
            "0450", "0460", "0500", "0600", "C001", "C100", "C101", "C110", "C113", "C114", "C115", "C120",
            "C130", "C140", "C141", "C160", "C170", "C172", "C190", "C195", "C400", "C405", "C410", "C420",
            "C460", "C470", "C490", "C500", "C510", "C590", "C800", "C850", "C860", "C890", "D001", "D100",
            "D101", "D110", "D120", "D130", "D160", "D162", "D190", "D195", "D500", "D510", "D590", "E001",
            "E100", "E110", "E111", "E116", "E200", "E210", "E220", "E250", "E300", "E310", "E311", "E316",
            "E500", "E510", "E520", "E530", "G001", "G110", "G125", "G130", "G140", "H001", "H005", "H010", "K001",
            "K100", "K200", "K220", "K230", "K235", "K250", "K255", "K990", "1001", "1010", "1100", "1105",
            "1400", "1600", "1700", "1710"};
}

Codigos mais(Codigos c, std::initializer_list<const char*> novos) {
    for (const char* n : novos) c.insert(n);
    return c;
}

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

std::string lista(const Codigos& c) {
    std::string s;
    for (const auto& x : c) s += x + " ";
    return s;
}

struct Versao {
    const char* codVer;
    const efd::Layout& (*leiaute)();
    const char* formulario;
    const char* caption;
};

const std::vector<Versao>& versoes() {
    static const std::vector<Versao> v = {
        {"010", efd218::Leiaute218, "TF_ExportacaoEFD218", "Escrituração Fiscal Digital - V. 2.0.18"},
        {"011", efd219::Leiaute219, "TF_ExportacaoEFD219", "Escrituração Fiscal Digital - V. 2.0.19"},
        {"012", efd221::Leiaute221, "TF_ExportacaoEFD221", "Escrituração Fiscal Digital - V. 2.0.21"},
        {"013", efd301::Leiaute301, "TF_ExportacaoEFD301", "Escrituração Fiscal Digital - V. 3.0.1"},
        {"014", efd303::Leiaute303, "TF_ExportacaoEFD303", "Escrituração Fiscal Digital - V. 3.0.3"},
    };
    return v;
}

// Each layout writes the records of the one before it and its own: 2.0.19 the unit conversions,
// the referred coupons and the observations' adjustments; 3.0.1 block B and C191; 3.0.3 0002, 0205,
// D197, E112, E113, E115 and 1110.
TEST(Leiautes010a014, TheRecordsEachLayoutWrites) {
    const Codigos r010 = registros218();
    const Codigos r011 = mais(r010, {"0220", "C116", "C197"});
    const Codigos r013 = mais(r011, {"B001", "C191"});
    const Codigos r014 = mais(r013, {"0002", "0205", "D197", "E112", "E113", "E115", "1110"});
    // Less E530, with the seven closers the run writes (K990 is a record) and block 9: 111.
    EXPECT_EQ(r010.size() - 1 + 7 + 4, 111u);
    const std::vector<std::pair<const efd::Layout*, Codigos>> casos = {
        {&efd218::Leiaute218(), r010}, {&efd219::Leiaute219(), r011}, {&efd221::Leiaute221(), r011},
        {&efd301::Leiaute301(), r013}, {&efd303::Leiaute303(), r014}};
    for (const auto& [l, esperados] : casos) {
        const Codigos tem = registrosDe(*l);
        Codigos sobra, falta;
        std::set_difference(tem.begin(), tem.end(), esperados.begin(), esperados.end(),
                            std::inserter(sobra, sobra.end()));
        std::set_difference(esperados.begin(), esperados.end(), tem.begin(), tem.end(),
                            std::inserter(falta, falta.end()));
        EXPECT_TRUE(sobra.empty()) << l->nome << " has " << lista(sobra);
        EXPECT_TRUE(falta.empty()) << l->nome << " lacks " << lista(falta);
    }
    // Block B only from 3.0.1.
    auto temBloco = [](const efd::Layout& l, const char* letra) {
        return std::any_of(l.blocos.begin(), l.blocos.end(), [&](const efd::Bloco& b) { return b.letra == letra; });
    };
    EXPECT_FALSE(temBloco(efd218::Leiaute218(), "B"));
    EXPECT_FALSE(temBloco(efd221::Leiaute221(), "B"));
    EXPECT_TRUE(temBloco(efd301::Leiaute301(), "B"));
    EXPECT_TRUE(temBloco(efd303::Leiaute303(), "B"));
}

// The keys a run clears and the checks before the file: the cash registers' series in every
// layout, the notes' rate differences from 2.0.19, the transport documents' in 3.0.3 alone.
TEST(Leiautes010a014, TheKeysAndTheChecksBeforeTheFile) {
    const std::vector<int> ate15 = {2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<int> ate16 = ate15;
    ate16.push_back(16);
    std::vector<int> com77 = ate16;
    com77.push_back(77);
    auto passos = [](const efd::Layout& l) {
        std::vector<std::string> out;
        for (const auto& p : l.preparacao)
            if (p.nome.rfind("Q_Valida", 0) == 0) out.push_back(p.nome);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(efd218::Leiaute218().chavesLimpas, ate15);
    EXPECT_EQ(passos(efd218::Leiaute218()), V{"Q_ValidaRegistroC400"});
    for (const efd::Layout* l : {&efd219::Leiaute219(), &efd221::Leiaute221(), &efd301::Leiaute301()}) {
        EXPECT_EQ(l->chavesLimpas, ate16) << l->nome;
        EXPECT_EQ(passos(*l), (V{"Q_ValidaRegistroC400", "Q_ValidaRegistroC197"})) << l->nome;
    }
    EXPECT_EQ(efd303::Leiaute303().chavesLimpas, com77);
    EXPECT_EQ(passos(efd303::Leiaute303()),
              (V{"Q_ValidaRegistroC400", "Q_ValidaRegistroC197", "Q_ValidaRegistroD197"}));
    // The 2020 file covers the registration group, as 3.0.6's and 3.1.6's do: the companies the
    // month's assessment counts.
    EXPECT_EQ(efd303::Leiaute303().trecho(efd316::kEscopoEmpresas), frame::SqlGrupoEmpresas("codigo_empresa"));
    EXPECT_EQ(efd303::Leiaute303().trecho(efd316::kEscopoEmpresas),
              efd306::Leiaute306().trecho(efd316::kEscopoEmpresas));
    EXPECT_EQ(efd221::Leiaute221().trecho(efd316::kEscopoEmpresas),
              efd303::Leiaute303().trecho(efd316::kEscopoEmpresas));
}

// The factory's entries of codes 010 to 014: each window, started with the eight arguments.
TEST(Leiautes010a014, TheFactoryEntries) {
    exportacao::Fabrica f;
    efd::v010::RegistraExportadores(f);
    for (const auto& v : versoes()) {
        const exportacao::Entrada* e = f.EFD(v.codVer);
        ASSERT_NE(e, nullptr) << v.codVer;
        EXPECT_EQ(e->formulario, v.formulario);
        EXPECT_EQ(e->forma, exportacao::Forma::Create8);
    }
    EXPECT_EQ(f.EFD("015"), nullptr);
}

class Leiautes010Test : public efdtest::Mes316Test {
protected:
    Leiautes010Test()
        : Mes316Test("efd010_", ", norda_mat.categoria_nota_entrada, norda_pec.pecuarista",
                     {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        Mes316Test::TearDown();
    }

    // The rows of the window's inconsistency list over the keys as they stand.
    template <class F> std::vector<std::vector<std::string>> inconsistencias(int id) {
        auto* f = ui::CreateForm<F>(nullptr, 1, id, 0, *text::strToDateTime(inicio()), *text::strToDateTime(fim()),
                                    (pasta / "EFD.txt").string(), db::Variant());
        std::vector<std::vector<std::string>> out;
        f->Q_Inscricao.Close();
        f->Q_Inscricao.ParamByName("codigo_empresa").AsInteger(1);
        f->Q_Inscricao.ParamByName("data_inicial").AsDateTime(*text::strToDateTime(inicio()));
        f->Q_Inscricao.ParamByName("data_final").AsDateTime(*text::strToDateTime(fim()));
        f->Q_Inscricao.Open();
        for (; !f->Q_Inscricao.Eof(); f->Q_Inscricao.Next()) {
            std::vector<std::string> linha;
            for (const char* c : {"RELATORIO", "COLUNA_CODIGO", "COLUNA_NOME", "COLUNA_DETALHE", "COLUNA_UF", "CODIGO",
                                  "NOME", "RG_INSCRICAO", "UF", "CONTADOR"})
                linha.push_back(f->Q_Inscricao.FieldByName(c).IsNull() ? "(null)"
                                                                        : f->Q_Inscricao.FieldByName(c).AsString());
            out.push_back(linha);
        }
        f->Q_Inscricao.Close();
        f->Release();
        return out;
    }
    // The lines of the report's first page over the keys as they stand.
    template <class F> std::vector<std::string> relatorio(int id) {
        auto* f = ui::CreateForm<F>(nullptr, 1, id, 0, *text::strToDateTime(inicio()), *text::strToDateTime(fim()),
                                    (pasta / "EFD.txt").string(), db::Variant());
        f->Q_Inscricao.Close();
        f->Q_Inscricao.ParamByName("codigo_empresa").AsInteger(1);
        f->Q_Inscricao.ParamByName("data_inicial").AsDateTime(*text::strToDateTime(inicio()));
        f->Q_Inscricao.ParamByName("data_final").AsDateTime(*text::strToDateTime(fim()));
        f->Q_Inscricao.Open();
        const auto paginas = report::layOut(f->RB_Inscricao);
        f->Q_Inscricao.Close();
        f->Release();
        return paginas.pageCount() == 0 ? std::vector<std::string>{} : paginas.pages[0].lines();
    }
    // A click as the clerk makes it: through the button's widget, the guard and the dispatcher.
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }

    ui::ScriptedDialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;

    template <class F> void janela(const Versao& v, const std::string& inicio) {
        usaLeiaute(v.leiaute(), inicio);
        const int id = insereApuracao();
        auto* f = ui::CreateForm<F>(nullptr, 1, id, 0, *text::strToDateTime(inicio), *text::strToDateTime(fim()),
                                    "  " + (pasta / "EFD.txt").string() + " ", db::Variant());
        EXPECT_EQ(f->Caption(), v.caption);
        EXPECT_EQ(f->Name(), std::string("F") + (v.formulario + 2));
        EXPECT_EQ(f->B_Imprime->Caption(), "&Gerar Arquivo");
        EXPECT_FALSE(f->B_Visualiza->Visible());
        EXPECT_EQ(f->Width(), 957);
        EXPECT_EQ(f->Height(), 340);
        f->Release();
        // The month's file through the window's layout: its COD_VER and a consistent block 9.
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a)) << v.codVer;
        const auto l0000 = linhas(a, "0000");
        ASSERT_EQ(l0000.size(), 1u);
        EXPECT_EQ(l0000[0][1], v.codVer);
        EXPECT_EQ(linhas(a, "B001").size(), std::string(v.codVer) >= "013" ? 1u : 0u) << v.codVer;
        EXPECT_EQ(linhas(a, "0002").size(), std::string(v.codVer) == "014" ? 1u : 0u) << v.codVer;
    }
};

// Each code opens its window with its caption and writes its file.
TEST_F(Leiautes010Test, EachCodeOpensItsWindowAndWritesItsFile) {
    const auto& v = versoes();
    empresaPrincipal();
    janela<TF_ExportacaoEFD218>(v[0], "2016-03-01");
    janela<TF_ExportacaoEFD219>(v[1], "2017-03-01");
    janela<TF_ExportacaoEFD221>(v[2], "2018-03-01");
    janela<TF_ExportacaoEFD301>(v[3], "2019-03-01");
    janela<TF_ExportacaoEFD303>(v[4], "2020-03-01");
}

// The report's lists, byte for byte: an entity met twice is one line counted twice; the ECF note
// and the incoming note with their numbers and series; the sections in the order of their code
// column's caption. 2.0.18 has no list of rate differences. The report prints them so.
TEST_F(Leiautes010Test, TheInconsistencyLists) {
    usaLeiaute(efd303::Leiaute303(), "2020-03-01");
    empresaPrincipal();
    const int id = insereApuracao();
    const long codigo = fx.entidade({.uf = "SP", .nome = "FRIGORIFICO PAULISTA LTDA", .inscricao = "110042490114"});
    const std::string entidade =
        value("SELECT id_entidade FROM norda_ven.entidade WHERE codigo_entidade = " + std::to_string(codigo));
    const long ecf = fx.notaSaida({.modelo = "2D", .serie = "ECF9", .numero = "4471", .emissao = "2020-03-10"}).item().id();
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada) VALUES (501)");
    const long difal = fx.notaEntrada({.uf = "SP", .serie = "3", .numero = "88120", .emissao = "2020-03-08"})
                           .item({.valorDiferencial = "12.00"})
                           .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 501 WHERE id_nota_fiscal = " +
         std::to_string(difal));
    // A note of April left in key 12 by another month's run is not this month's.
    const long abril = fx.notaSaida({.modelo = "2D", .serie = "ECF9", .emissao = "2020-04-02"}).item().id();
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (7, " + entidade + "), (7, " + entidade + "), (12, " +
         std::to_string(ecf) + "), (12, " + std::to_string(abril) + "), (16, " + std::to_string(difal) + ")");
    using L = std::vector<std::string>;
    const L inscricao = {"Inconsistências Inscrição Estadual", "Código", "Nome", "Inscrição", "UF",
                         std::to_string(codigo), "FRIGORIFICO PAULISTA LTDA", "110042490114", "SP", "2"};
    const L entrada = {"Notas de Entrada com Diferencial de Alíquota aonde na Categoria não está Parametrizado o "
                       "Código de Ajuste",
                       "Nota Entrada", "Serie Nota", "Categoria Entrada", " ", "88120", "3", "501", " ", "1"};
    const L saida = {"Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de Equipamento ECF",
                     "Número Nota Saída", "Serie Nota ", " ", " ", "4471", "ECF9", "(null)", " ", "1"};
    EXPECT_EQ(inconsistencias<TF_ExportacaoEFD303>(id), (std::vector<L>{inscricao, entrada, saida}));
    EXPECT_EQ(inconsistencias<TF_ExportacaoEFD219>(id), (std::vector<L>{inscricao, entrada, saida}));
    EXPECT_EQ(inconsistencias<TF_ExportacaoEFD218>(id), (std::vector<L>{inscricao, saida}));
    // The report as it prints: the entity met twice is one line, its section counting 2; 2.0.18 has
    // no section of rate differences.
    const std::vector<std::string> inscricoes = {"Inconsistências Inscrição Estadual", "Código Nome Inscrição UF",
                                                 std::to_string(codigo) + " FRIGORIFICO PAULISTA LTDA 110042490114 SP",
                                                 "Numero de inconsistências encontradas:  2"};
    const std::vector<std::string> diferencas = {
        "Notas de Entrada com Diferencial de Alíquota aonde na Categoria não está Parametrizado o Código de Ajuste",
        "Nota Entrada Serie Nota Categoria Entrada  ", "88120 3 501  ", "Numero de inconsistências encontradas:  1"};
    const std::vector<std::string> ecfs = {
        "Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de Equipamento ECF",
        "Número Nota Saída Serie Nota     ", "4471 ECF9  ", "Numero de inconsistências encontradas:  1"};
    auto juntas = [](std::initializer_list<std::vector<std::string>> secoes) {
        std::vector<std::string> out;
        for (const auto& s : secoes)
            out.insert(out.end(), s.begin(), s.end());
        return out;
    };
    EXPECT_EQ(relatorio<TF_ExportacaoEFD218>(id), juntas({inscricoes, ecfs}));
    EXPECT_EQ(relatorio<TF_ExportacaoEFD219>(id), juntas({inscricoes, diferencas, ecfs}));
}

// A run that finds an ECF note without its device offers the list; No ends the run at once, Yes
// shows the report in its preview, pictured.
TEST_F(Leiautes010Test, TheReportIsOfferedAfterTheFile) {
    usaLeiaute(efd303::Leiaute303(), "2020-03-01");
    empresaPrincipal();
    const int id = insereApuracao();
    fx.notaSaida({.modelo = "2D", .serie = "ECF9", .emissao = "2020-03-10"}).item();
    const std::string caminho = (pasta / "EFD.txt").string();
    auto* f = ui::CreateForm<TF_ExportacaoEFD303>(nullptr, 1, id, 0, *text::strToDateTime("2020-03-01"),
                                                  *text::strToDateTime("2020-03-31"), caminho, db::Variant());
    f->Show();
    const char* pergunta = "O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?";
    dialogs.expectInformation(pergunta).buttons(ui::mbYesNo).answer(ui::mrNo);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_TRUE(efdtest::Bloco9Consistente(testsupport::readFile(caminho)));
    EXPECT_EQ(testsupport::readFile(caminho).rfind("|0000|014|0|01032020|31032020|", 0), 0u);

    dialogs.expectInformation(pergunta).answer(ui::mrYes);
    dialogs.expectInformation("Processamento Concluído!");
    const std::string pastaFotos = std::string(FISKEL_BUILD_DIR) + "/screenshots/";
    std::filesystem::create_directories(pastaFotos);
    const bool mostrou = frametest::onModal([&] { clica(f->B_Imprime); }, [&](QWidget* w) { w->close(); });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(erros.empty());
    f->Q_Inscricao.Open();
    const auto paginas = report::layOut(f->RB_Inscricao);
    report::savePng(paginas, 0, pastaFotos + "RB_Inscricao-EFD303.png");
    f->Q_Inscricao.Close();
    f->Free();
}

// Each window's run through its button: "Remessa do Arquivo Substituto" gives COD_FIN 1; without
// the company's postal code the clerk reads the configuration message, then the failure, and the
// earlier file stays as it was.
TEST_F(Leiautes010Test, TheWindowsRun) {
    empresaPrincipal();
    const std::string caminho = (pasta / "EFD.txt").string();
    auto executa = [&](auto* f, const char* codVer, const std::string& inicio) {
        SCOPED_TRACE(codVer);
        f->Show();
        f->cxRadioGroup1->SetItemIndex(1);
        dialogs.expectInformation("Processamento Concluído!");
        clica(f->B_Imprime);
        EXPECT_TRUE(erros.empty());
        EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
        const std::string a = testsupport::readFile(caminho);
        EXPECT_EQ(a.rfind("|0000|" + std::string(codVer) + "|1|" + inicio.substr(8, 2) + inicio.substr(5, 2) +
                              inicio.substr(0, 4) + "|", 0),
                  0u)
            << a.substr(0, 40);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        f->Free();
    };
    auto cria = [&]<class F>(F*, const std::string& inicio) {
        usaLeiaute(efd303::Leiaute303(), inicio);
        const int id = insereApuracao();
        return ui::CreateForm<F>(nullptr, 1, id, 0, *text::strToDateTime(inicio), *text::strToDateTime(fim()),
                                 caminho, db::Variant());
    };
    executa(cria(static_cast<TF_ExportacaoEFD218*>(nullptr), "2016-03-01"), "010", "2016-03-01");
    executa(cria(static_cast<TF_ExportacaoEFD219*>(nullptr), "2017-03-01"), "011", "2017-03-01");
    executa(cria(static_cast<TF_ExportacaoEFD221*>(nullptr), "2018-03-01"), "012", "2018-03-01");
    executa(cria(static_cast<TF_ExportacaoEFD301*>(nullptr), "2019-03-01"), "013", "2019-03-01");
    executa(cria(static_cast<TF_ExportacaoEFD303*>(nullptr), "2020-03-01"), "014", "2020-03-01");

    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << "ANTERIOR\r\n";
    auto* f = cria(static_cast<TF_ExportacaoEFD218*>(nullptr), "2016-04-01");
    f->Show();
    dialogs.expectError(efd316::kSemConfiguracao);
    dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(testsupport::readFile(caminho), "ANTERIOR\r\n");
    f->Free();
}

// 0150: a producer selling cattle to the company has, in 3.0.3, the registration of his property
// with his CPF; before 2020 none. A supplier registered as a legal person whose document has 11
// digits: its CPF by the document's length, in 2.0.18 its CNPJ by the participant's type.
TEST_F(Leiautes010Test, TheParticipantsOfEachLayout) {
    empresaPrincipal();
    const long produtor = fx.entidade({.tipo = 'F', .nome = "PRODUTOR DO SITIO"});
    const long fornecedor = fx.entidade({.tipo = 'J', .nome = "FORNECEDOR DE DOCUMENTO CURTO"});
    exec("UPDATE norda_ven.entidade SET cpf_cnpj = '529.982.247-25' WHERE codigo_entidade = " +
         std::to_string(fornecedor));
    exec("INSERT INTO norda_pec.pecuarista (id_entidade, tipo_pessoa) VALUES (" + std::to_string(produtor) + ", 'F')");
    exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, id_entidade, cnpj, inscricao_produtor)"
         " SELECT 1, 'SITIO', e.codigo_entidade, e.cpf_cnpj, '283000011' FROM norda_ven.entidade e"
         " WHERE e.codigo_entidade = " + std::to_string(produtor));
    using L = std::vector<std::vector<std::string>>;
    const std::string p = std::to_string(produtor), f = std::to_string(fornecedor);
    auto participantes = [&](const std::string& a) {
        L out;
        for (const auto& l : linhas(a, "0150"))
            if (l[1] == p) out.push_back({l[1], l[4], l[5], l[6]});
        for (const auto& l : linhas(a, "0150"))
            if (l[1] == f) out.push_back({l[1], l[4], l[5]});
        return out;
    };
    const std::string cpf = value("SELECT norda.so_numero(cpf_cnpj) FROM norda_ven.entidade WHERE codigo_entidade = " + p);
    struct Caso {
        const Versao& versao;
        const char* mes;
        L esperado;
    };
    const auto& v = versoes();
    const std::vector<Caso> casos = {
        {v[4], "2020-03", {{p, "", cpf, "283000011"}, {f, "", "52998224725"}}},
        {v[3], "2019-03", {{p, "", cpf, ""}, {f, "", "52998224725"}}},
        {v[1], "2017-03", {{p, "", cpf, ""}, {f, "", "52998224725"}}},
        {v[0], "2016-03", {{p, "", cpf, ""}, {f, "52998224725", ""}}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.versao.codVer);
        usaLeiaute(k.versao.leiaute(), std::string(k.mes) + "-01");
        exec("DELETE FROM norda_nfe.nota_fiscal");
        fx.notaEntrada({.entidade = produtor, .emissao = std::string(k.mes) + "-03"}).item();
        fx.notaEntrada({.entidade = fornecedor, .emissao = std::string(k.mes) + "-05"}).item();
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(participantes(a), k.esperado);
    }
}

// Block 0 of each layout, case by case, each month's file with a consistent block 9.
TEST_F(Leiautes010Test, Block0OfEachLayout) {
    empresaPrincipal();
    // The month's notes (tests/efd/support/MesDoBloco0.h): an NF-e with observation 1 (a text with a
    // line feed) and with observation 1000001, whose code is also 000001, another text; an NF-e with
    // observation 2 and an NFC-e with observation 3, both the same text; a purchase, whose item 0200
    // declares.
    auto notas = [&](const std::string& mes) {
        exec("SELECT setval('norda_fis.sq_observacao_livro', 1, false)");
        efdtest::MesDoBloco0(database, fx, mes).observacoes();
        fx.notaEntrada({.emissao = mes + "-08"}).item();
    };
    using L = std::vector<std::vector<std::string>>;
    struct Caso {
        const Versao& versao;
        const char* mes;
        L l0460;
        std::size_t campos0200;
    };
    const auto& v = versoes();
    const std::vector<Caso> casos = {
        // One line per code in every layout (the validator takes a code once): the greatest text of
        // the two of code 000001.
        {v[4], "2020-03", {{"0460", "000001", "VENDA A PRAZO"}, {"0460", "000002", "ICMS DIFERIDO"}}, 13},
        {v[2], "2018-03", {{"0460", "000001", "VENDA A PRAZO"}, {"0460", "000002", "ICMS DIFERIDO"}}, 13},
        // The NFC-e's observation stays out in every layout (no C195 names it).
        {v[1], "2017-03", {{"0460", "000001", "VENDA A PRAZO"}, {"0460", "000002", "ICMS DIFERIDO"}}, 13},
        // 0200 without CEST.
        {v[0], "2016-03", {{"0460", "000001", "VENDA A PRAZO"}, {"0460", "000002", "ICMS DIFERIDO"}}, 12},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao.codVer);
        usaLeiaute(c.versao.leiaute(), std::string(c.mes) + "-01");
        exec("DELETE FROM norda_nfe.nota_fiscal");
        notas(c.mes);
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(linhas(a, "0460"), c.l0460);
        for (const auto& l : linhas(a, "0200"))
            EXPECT_EQ(l.size(), c.campos0200);
        EXPECT_FALSE(linhas(a, "0200").empty());
    }
}

} // namespace
