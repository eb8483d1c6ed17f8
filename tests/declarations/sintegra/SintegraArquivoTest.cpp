#include "platform/io/AtomicFile.h"
#include "tests/declarations/sintegra/SintegraFixture.h"
#include "tests/support/SmallDisk.h"

#include <fstream>

namespace {

using namespace sintegratest;
using testsupport::readFile;

class SintegraArquivoTest : public SintegraTest {};

void grava(const std::string& caminho, const std::string& bytes) {
    std::ofstream(caminho, std::ios::binary) << bytes;
}

// A pair of record 90: its type and its count.
int conta(const std::string& linha90, const std::string& tipo) {
    for (std::size_t p = 30; p + 10 <= 120; p += 10)
        if (linha90.substr(p, 2) == tipo) return std::stoi(linha90.substr(p + 2, 8));
    return -1;
}

TEST_F(SintegraArquivoTest, AMonthWithoutMovementIsTheFourLinesOfTheHeaderAndTotals) {
    auto* f = forma(kSP);
    gera(*f);
    const std::string bytes = readFile(arquivo());
    EXPECT_EQ(bytes.size(), 510u);
    EXPECT_FALSE(bytes.ends_with("\r\n"));
    const auto l = linhas(arquivo());
    ASSERT_EQ(l.size(), 4u);
    for (const auto& linha : l)
        EXPECT_EQ(linha.size(), 126u) << linha;
    EXPECT_EQ(l[0].substr(0, 30), "1061585865000151110042490114  ");
    EXPECT_EQ(l[0].substr(107, 19), "2024030120240331331");
    EXPECT_EQ(l[1].substr(0, 2), "11");
    EXPECT_EQ(l[2].substr(0, 30), "9061585865000151110042490114  ");
    for (const char* tipo : {"50", "51", "53", "54", "60", "61", "70", "71", "74"})
        EXPECT_EQ(conta(l[2], tipo), 0) << tipo;
    EXPECT_EQ(l[2].substr(120), "     2");
    for (const char* tipo : {"75", "76", "77", "85", "86", "88"})
        EXPECT_EQ(conta(l[3], tipo), 0) << tipo;
    EXPECT_EQ(l[3].substr(90, 10), "9900000004");
    EXPECT_EQ(l[3].substr(100), std::string(25, ' ') + "2");
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Gerado);
    EXPECT_FALSE(f->b_Inconsistencia->Visible());
    f->Release();
}

// The participant rules as record 50 writes them: CNPJ/CPF at 3, registration at 17, number at 46.
TEST_F(SintegraArquivoTest, ParticipantRules) {
    struct Caso {
        const char* nome;
        std::string uf;
        char tipo;
        std::string documento;
        std::string inscricao;
        std::string numero;
        std::string cnpj;
        std::string ie;
        std::string numeroNoArquivo;
    };
    const std::vector<Caso> casos{
        {"abroad", "EX", 'E', "", "", "101", "00000000000000", "ISENTO        ", "000101"},
        {"police registration", "MS", 'J', "33.000.167/0001-01", "123.456.789-SSP/MS", "102", "33000167000101",
         "123456789     ", "000102"},
        {"spelled exempt", "MS", 'J', "33.000.167/0001-01", "I S E N T O", "103", "33000167000101",
         "ISENTO        ", "000103"},
        {"long number", "MS", 'J', "33.000.167/0001-01", "28.346.217-3", "1234567", "33000167000101",
         "283462173     ", "234567"},
        {"person without CPF", "MS", 'F', "", "", "104", "00000000000000", "ISENTO        ", "000104"},
        // A company that has no registration is not registered: never a blank field.
        {"company without registration", "MS", 'J', "33.000.167/0001-01", "", "105", "33000167000101",
         "ISENTO        ", "000105"},
        {"company with a blank registration", "MS", 'J', "33.000.167/0001-01", " ", "106", "33000167000101",
         "ISENTO        ", "000106"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM norda_mat.item_entrada");
        exec("DELETE FROM norda_nfe.nota_fiscal");
        const long e = participante(c.uf, c.tipo, c.documento.empty() ? "00000000000" : c.documento, c.inscricao);
        const long n = fx.notaEntrada({.empresa = kMS, .entidade = e, .numero = c.numero}).item().id();
        exec("UPDATE norda_nfe.nota_fiscal SET cpf_cnpj = " + (c.documento.empty() ? "NULL" : "'" + c.documento + "'") +
             ", rg_inscricao = " + (c.inscricao.empty() ? "NULL" : "'" + c.inscricao + "'") +
             " WHERE id_nota_fiscal = " + std::to_string(n));
        auto* f = forma(kMS);
        f->CheckBox1->SetChecked(true);
        gera(*f);
        const auto l = linhas(arquivo());
        std::vector<std::string> r50, r54;
        for (const auto& linha : l) {
            EXPECT_EQ(linha.size(), 126u) << linha;
            if (linha.starts_with("50")) r50.push_back(linha);
            if (linha.starts_with("54")) r54.push_back(linha);
        }
        ASSERT_EQ(r50.size(), 1u);
        EXPECT_EQ(r50[0].substr(2, 14), c.cnpj);
        EXPECT_EQ(r50[0].substr(16, 14), c.ie);
        EXPECT_EQ(r50[0].substr(45, 6), c.numeroNoArquivo);
        ASSERT_EQ(r54.size(), 1u);
        EXPECT_EQ(r54[0].substr(2, 14), c.cnpj);
        f->Release();
    }
}

TEST_F(SintegraArquivoTest, NegativeAmountsKeepTheirWidth) {
    const long e = participante("MS", 'J', "33.000.167/0001-01", "28.346.217-3");
    const long n = fx.notaEntrada({.empresa = kMS, .entidade = e, .numero = "77"}).item().id();
    exec("UPDATE norda_mat.item_entrada SET base_calculo_icms = -123.45, valor_ipi = -5 WHERE id_nota_fiscal = " +
         std::to_string(n));
    auto* f = forma(kMS);
    f->CheckBox1->SetChecked(true);
    gera(*f);
    for (const auto& linha : linhas(arquivo())) {
        EXPECT_EQ(linha.size(), 126u) << linha;
        if (linha.starts_with("50")) {
            EXPECT_EQ(linha.substr(69, 13), "0000000-12345");
        }
        if (linha.starts_with("54")) {
            EXPECT_EQ(linha.substr(110, 12), "-00000000500");
        }
    }
    f->Release();
}

TEST_F(SintegraArquivoTest, ADeclarantRegistrationWithLettersStopsTheFile) {
    exec("UPDATE norda_fis.empresa SET inscricao_estadual = '28.346.21X-3' WHERE codigo_empresa = " +
         std::to_string(kMS));
    grava(arquivo(), "anterior");
    auto* f = forma(kMS);
    try {
        gera(*f, false);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "A inscrição estadual 2834621X3 da empresa declarante não é um número"
                               " (campo CAMPO03 do registro 10).");
    }
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(readFile(arquivo()), "anterior");
    f->Release();
}

// A database error after the file was begun: no completion message, the error goes on, the earlier
// file stays and no temporary is left beside it.
TEST_F(SintegraArquivoTest, AFailureMidRunShowsNoCompletionAndKeepsTheEarlierFile) {
    grava(arquivo(), "anterior");
    exec("SET norda.falhar = 'pkg_cte.ppl_inutilizacao_cte'");
    auto* f = forma(kSP);
    try {
        gera(*f, false);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("falha simulada em pkg_cte.ppl_inutilizacao_cte"), std::string::npos)
            << e.what();
    }
    exec("RESET norda.falhar");
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(readFile(arquivo()), "anterior");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
    f->Release();
}

// A folder that does not exist: the file system's error naming the path is the only one, and the
// lists beside the file are not touched (a query would have failed on the simulated error).
TEST_F(SintegraArquivoTest, AMissingFolderGivesTheFileErrorAlone) {
    exec("SET norda.falhar = 'pkg_cte.ppl_inutilizacao_cte'");
    auto* f = forma(kSP);
    f->v_arquivo = (pasta / "nao-existe" / "Sintegra-03.txt").string();
    try {
        gera(*f, false);
        ADD_FAILURE() << "no error";
    } catch (const io::FileError& e) {
        EXPECT_NE(std::string(e.what()).find(f->v_arquivo), std::string::npos) << e.what();
    }
    exec("RESET norda.falhar");
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    f->Release();
}

TEST_F(SintegraArquivoTest, TipoSetentaEQuatroWithoutBaseDateAsksForItAndWritesNothing) {
    auto* f = forma(kSP);
    f->CheckBox2->SetChecked(true);
    dialogs.expectWarning("Informe a Data Base do inventário!");
    EXPECT_THROW(f->B_VisualizaClick(f), ui::SilentAbort);
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::NaoExecutado);
    f->Release();
}

// "Entrada": the outgoing probe is off, so a company in MS declares no outgoing movement whatever it
// sold, and the outgoing records are empty.
TEST_F(SintegraArquivoTest, EntradaGivesTheNoSalesLineWhateverWasSold) {
    const long e = participante("MS", 'J', "33.000.167/0001-01", "28.346.217-3");
    fx.notaSaida({.empresa = kMS, .entidade = e, .numero = "900"}).item();
    auto* f = forma(kMS);
    f->tpArquivo->SetItemIndex(0);
    gera(*f);
    std::vector<std::string> tipos;
    for (const auto& linha : linhas(arquivo()))
        tipos.push_back(linha.substr(0, linha.starts_with("88") ? 5 : 2));
    EXPECT_EQ(tipos, (std::vector<std::string>{"10", "11", "88SME", "88SMS", "88SF ", "90", "90"}));
    f->Release();
}

// The state edit keeps the rows of one participant state; the MS lines need the state exactly "MS".
TEST_F(SintegraArquivoTest, TheStateFilterAndTheExactStateOfTheMsLines) {
    const long sp = participante("SP", 'J', "60.746.948/0001-12", "110.042.490.114");
    const long ms = participante("MS", 'J', "33.000.167/0001-01", "28.346.217-3");
    fx.notaEntrada({.empresa = kMS, .entidade = sp, .numero = "10"}).item();
    fx.notaEntrada({.empresa = kMS, .entidade = ms, .numero = "11"}).item();
    auto* f = forma(kMS);
    f->Edit1->SetText("SP");
    f->v_uf_empresa = "ms";
    gera(*f);
    std::vector<std::string> tipos;
    for (const auto& linha : linhas(arquivo())) {
        tipos.push_back(linha.substr(0, 2));
        if (linha.starts_with("50")) {
            EXPECT_EQ(linha.substr(38, 2), "SP");
        }
    }
    EXPECT_EQ(tipos, (std::vector<std::string>{"10", "11", "50", "90", "90"}));
    f->Release();
}

} // namespace
