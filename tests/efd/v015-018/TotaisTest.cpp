// The totals of every document against its analytic lines, as the validator checks them: one row
// per rule over every golden month, and each rule's own fault in a small file of one document of
// each kind.
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaTotais.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(TotaisTest, EveryRuleHoldsOnEveryGoldenMonth) {
    std::map<std::string, std::string> meses;
    for (const auto& f : fs::directory_iterator(fs::path(FISKEL_SOURCE_DIR) / "tests/efd/v015-018/golden"))
        meses[f.path().filename().string()] = testsupport::readFile(f.path().string());
    ASSERT_GE(meses.size(), 8u);
    const auto& regras = efdtest::RegrasTotais();
    std::vector<long> verificados(regras.size());
    for (std::size_t i = 0; i < regras.size(); ++i) {
        SCOPED_TRACE(regras[i].nome);
        for (const auto& [nome, arquivo] : meses) {
            const auto r = efdtest::VerificaTotais(arquivo).at(i);
            EXPECT_EQ(r.regra, regras[i].nome);
            EXPECT_TRUE(r.falhas.empty()) << nome << ": " << r.falhas.front();
            verificados[i] += r.verificados;
        }
        std::printf("%-64s %5ld checked\n", regras[i].nome.c_str(), verificados[i]);
    }
}

// One document of each kind whose totals hold; each row breaks one figure and only its rule fails. A
// cancelled note's figures are not checked.
TEST(TotaisTest, EachRuleCatchesItsOwnFault) {
    const std::vector<std::vector<std::string>> base = {
        {"C100",     "0",      "1",     "P1",   "01",    "00",     "1",    "10",   "",     "01032024",
         "01032024", "110,00", "0",     "0,00", "0",     "100,00", "0",    "0,00", "0,00", "0,00",
         "100,00",   "17,00",  "50,00", "5,00", "10,00", "0,00",   "0,00", "0,00", "0,00"},
        {"C170",   "1",     "IT",    "",      "1",     "UN",   "100,00", "0,00", "0", "010",  "1102", "",
         "100,00", "17,00", "17,00", "50,00", "10,00", "5,00", "0",      "",     "",  "0,00", "0,00", "10,00"},
        {"C190", "010", "1102", "17,00", "110,00", "100,00", "17,00", "50,00", "5,00", "0,00", "10,00", ""},
        {"C500",     "1",      "0",    "P2",     "06",   "00",   "1",    "",       "01",    "20",   "01032024",
         "01032024", "200,00", "0,00", "200,00", "0,00", "0,00", "0,00", "200,00", "40,00", "0,00", "0,00"},
        {"C510",  "1",     "EN",   "0101", "1",    "KWH", "200,00", "0,00", "000",  "5252", "200,00",
         "20,00", "40,00", "0,00", "0,00", "0,00", "0",   "",       "0,00", "0,00", ""},
        {"C590", "000", "5252", "20,00", "200,00", "200,00", "40,00", "0,00", "0,00", "0,00", ""},
        {"D100", "0",      "1",    "P3", "57",     "00",     "1",     "",     "30", "", "01032024", "01032024", "",
         "",     "300,00", "0,00", "0",  "300,00", "300,00", "36,00", "0,00", "",   "", "5002704",  "5003702"},
        {"D190", "000", "1353", "12,00", "300,00", "300,00", "36,00", "0,00", ""},
        {"H005", "31122023", "50,00", "01"},
        {"H010", "IT", "UN", "1", "50", "50,00", "0", "", "", "", "50,00"},
    };
    struct Caso {
        std::size_t linha, campo;
        const char* valor;
        int regra;         // the one rule that fails; -1 none
        const char* extra; // "campo=valor": a second field changed, or empty
    } casos[] = {
        {0, 11, "111,00", 0, ""},
        {0, 15, "99,00", 1, ""},
        {0, 20, "1,00", 2, ""},
        {0, 21, "1,00", 3, ""},
        {0, 22, "1,00", 4, ""},
        {0, 23, "1,00", 5, ""},
        {0, 24, "1,00", 6, ""},
        {1, 12, "1,00", 7, ""},
        {1, 14, "1,00", 8, ""},
        {1, 15, "1,00", 9, ""},
        {1, 17, "1,00", 10, ""},
        {3, 18, "1,00", 11, ""},
        {3, 19, "1,00", 12, ""},
        {3, 20, "1,00", 13, ""},
        {3, 21, "1,00", 14, ""},
        {4, 10, "1,00", 15, ""},
        {4, 12, "1,00", 16, ""},
        {4, 13, "1,00", 17, ""},
        {4, 15, "1,00", 18, ""},
        {6, 18, "1,00", 19, ""},
        {6, 19, "1,00", 20, ""},
        {8, 2, "1,00", 21, ""},
        // Cancelled: its figures are nobody's sum.
        {0, 5, "02", -1, "20=1,00"},
    };
    const auto& regras = efdtest::RegrasTotais();
    ASSERT_EQ(regras.size(), 22u);
    const auto arquivo = [](std::vector<std::vector<std::string>> linhas) {
        std::string s;
        for (const auto& l : linhas) {
            s += "|";
            for (const auto& c : l)
                s += c + "|";
            s += "\r\n";
        }
        return s;
    };
    for (const auto& r : efdtest::VerificaTotais(arquivo(base))) {
        EXPECT_TRUE(r.falhas.empty()) << r.regra << ": " << r.falhas.front();
        EXPECT_GT(r.verificados, 0) << r.regra;
    }
    for (const auto& c : casos) {
        auto linhas = base;
        linhas[c.linha][c.campo] = c.valor;
        if (*c.extra) {
            const std::string extra = c.extra;
            linhas[c.linha][std::stoul(extra)] = extra.substr(extra.find('=') + 1);
        }
        const auto resultados = efdtest::VerificaTotais(arquivo(linhas));
        for (std::size_t i = 0; i < resultados.size(); ++i)
            EXPECT_EQ(resultados[i].falhas.size(), static_cast<std::size_t>(static_cast<int>(i) == c.regra ? 1 : 0))
                << base[c.linha][0] << " field " << c.campo << " = " << c.valor << ": " << regras[i].nome;
    }
}

// Block E by the guide's rules (tests/efd/support/RegrasBlocoE.h) over the golden file of every layout,
// 2009 to 2024: E110 against the file's documents and E111, ΣE116 against VL_ICMS_RECOLHER plus
// DEB_ESP, E210 against E220 and ΣE250, each rule as the edition of the file's layout reads it. A
// golden month that does not keep a rule yet is listed below with the rules it breaks (by the start of
// their names) and why; a listed rule that holds fails too, so the list says what is still open.
TEST(TotaisTest, BlockERulesHoldOnEveryGoldenOfEveryLayout) {
    // The fixture months whose assessment the run never assessed: E110 is the line of zeros of an
    // assessment row without figures, beside documents with ICMS.
    const std::vector<std::string> semApuracao = {"E110 VL_TOT_DEBITOS", "E110 VL_TOT_CREDITOS"};
    // Where E110 also sums the presumed credit of C197 lines, which the zero balance leaves out.
    const std::vector<std::string> comCredito = {"E110 VL_TOT_DEBITOS", "E110 VL_TOT_CREDITOS",
                                                 "E110 VL_SLD_CREDOR_TRANSPORTAR"};
    const auto com = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::map<std::string, std::vector<std::string>> pendentes = {
        // 2009 to 2011: the month's transport documents (CT-e) are in the assessment's figures, but
        // block D of those layouts writes no D100 of them, and the cancelled utility bill keeps a C590
        // line the assessment does not count.
        {"v002-004/EFD-002.txt", {"E110 VL_TOT_DEBITOS", "E110 VL_TOT_CREDITOS"}},
        {"v002-004/EFD-003.txt", {"E110 VL_TOT_DEBITOS", "E110 VL_TOT_CREDITOS"}},
        {"v002-004/EFD-203.txt", {"E110 VL_TOT_DEBITOS", "E110 VL_TOT_CREDITOS"}},
        // 2022: the presumed credit E110 takes from the C197 lines of its plain observations, which
        // the run's balance does not count.
        {"v015-018/EFD-308.txt", {"E110 VL_SLD_CREDOR_TRANSPORTAR"}},
        {"v015-018/EFD-312-blocos0C.txt", comCredito},
        {"v015-018/EFD-316-bloco0.txt", com(semApuracao, {"E210 SP VL_RETENCAO_ST"})},
        {"v015-018/EFD-316-bloco1.txt", semApuracao},
        {"v015-018/EFD-316-blocoC.txt", com(comCredito, {"E300 para cada UF", "E310 MS DIFAL total de d"})},
        {"v015-018/EFD-316-blocoK.txt", {"E110 VL_TOT_CREDITOS"}},
        {"v015-018/EFD-316-blocosGH.txt", semApuracao},
        {"v015-018/EFD-316-blocosGH-armazenado.txt", semApuracao},
        // The month of blocks D and E: its assessment's figures are typed, not the run's.
        {"v015-018/EFD-316-blocoD.txt",
         {"E110 VL_TOT_DEBITOS", "E110 VL_TOT_CREDITOS", "E110 VL_SLD_APURADO", "E210 PR VL_RETENCAO_ST",
          "E210 SP VL_DEVOL_ST", "E210 SP VL_RETENCAO_ST", "E300 para cada UF", "E310 SP DIFAL outros d",
          "E310 SP FCP total de d", "E311 SP c"}},
    };
    std::map<std::string, std::string> arquivos;
    for (const char* pasta : {"v002-004", "v005-009", "v010-014", "v015-018"})
        for (const auto& f : fs::directory_iterator(fs::path(FISKEL_SOURCE_DIR) / "tests/efd" / pasta / "golden"))
            if (f.path().filename().string().rfind("EFD-", 0) == 0)
                arquivos[std::string(pasta) + "/" + f.path().filename().string()] = testsupport::readFile(f.path().string());
    ASSERT_GE(arquivos.size(), 30u);
    for (const auto& [nome, arquivo] : arquivos) {
        const auto it = pendentes.find(nome);
        const std::vector<std::string> lista = it == pendentes.end() ? std::vector<std::string>() : it->second;
        const auto listada = [&](const std::string& regra) {
            for (const auto& p : lista)
                if (regra.rfind(p, 0) == 0) return true;
            return false;
        };
        const auto regras = efdtest::RegrasBlocoE(arquivo);
        for (const auto& r : regras)
            EXPECT_TRUE(r.igual || listada(r.regra)) << nome << ": " << r.regra << "  " << r.noArquivo << "  "
                                                     << r.pelosDocumentos;
        for (const auto& p : lista) {
            bool difere = false;
            for (const auto& r : regras) difere = difere || (!r.igual && r.regra.rfind(p, 0) == 0);
            EXPECT_TRUE(difere) << nome << ": \"" << p << "\" holds now; take it off the list";
        }
    }
}

} // namespace
