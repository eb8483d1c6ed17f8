// The lengths the states' import programs take for each record of each declaration (for the
// delimited PGVAT, the number of its fields), checked over every golden file and, when
// FISKEL_DEMO_DIR names the demo's folder, over the demo's files: a line of another length is
// refused by the state's program, whatever its values. So is a CNPJ or CPF whose check digits are
// wrong, in the records that carry one, and a Sintegra document record without a CFOP.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A CNPJ or CPF field of the lines that begin with `linha`: its first character and width, or, in
// a delimited layout, its field's position (from 0).
struct Documento {
    const char* linha;
    std::size_t inicio;
    std::size_t largura = 0;
};

struct Leiaute {
    const char* nome;
    std::size_t prefixo;                         // characters that name the record
    std::map<std::string, std::size_t> larguras; // record -> length (fields when `separador`); 0: no fixed length
    std::size_t todas = 0;                       // every record of this length (Sintegra)
    std::vector<Documento> documentos{};
    std::size_t inicio = 0; // where the record's name begins
    char separador = 0;     // the fields' separator of a delimited layout
    std::vector<Documento> cfops{}; // CFOP fields the state's program requires a code in
};

const Leiaute kDime{"DIME",
                    2,
                    {{"20", 79}, {"21", 85}, {"22", 145}, {"23", 145}, {"24", 24}, {"25", 24}, {"26", 24},
                     {"30", 24}, {"32", 24}, {"33", 54}, {"46", 41}, {"47", 26}, {"49", 91}, {"50", 108},
                     {"51", 24}, {"80", 24}, {"81", 24}, {"82", 24}, {"83", 24}, {"84", 24}, {"98", 9},
                     {"99", 14}},
                    0,
                    {{"20", 4, 11}}};

// The records of a document's CFOP carry one of the table's codes, never "0000". The participant's
// CNPJ or CPF (a CPF in 14 digits has three zeros in front; all zeros for one abroad or without a
// document), the transport's second party in 71, the stock's owner in 74, the GRF lines' supplier,
// recipient, declarant and carrier, the software house and its technician in 88 SF, the accountant
// in 88 EC.
const Leiaute kSintegra{"Sintegra",
                        2,
                        {},
                        126,
                        {{"10", 2, 14},
                         {"50", 2, 14},
                         {"51", 2, 14},
                         {"53", 2, 14},
                         {"54", 2, 14},
                         {"70", 2, 14},
                         {"71", 2, 14},
                         {"71", 53, 14},
                         {"74", 51, 14},
                         {"76", 2, 14},
                         {"77", 2, 14},
                         {"88C", 3, 14},
                         {"88D", 3, 14},
                         {"88D", 61, 14},
                         {"88E", 3, 14},
                         {"88EC", 43, 11},
                         {"88M", 3, 14},
                         {"88SF", 39, 14},
                         {"88SF", 53, 11},
                         {"88T", 3, 14},
                         {"88T", 40, 14},
                         {"90", 2, 14}},
                        0,
                        0,
                        {{"50", 51, 4}, {"51", 49, 4}, {"53", 51, 4}, {"54", 27, 4}}};

// The version 0210 of the pre-formatted file, the one the record-type text declares; 26 and 27
// carry the registration as a number, of no fixed length.
const Leiaute kNovaGia{"Nova GIA",
                       2,
                       {{"01", 30}, {"05", 165}, {"10", 147}, {"14", 144}, {"18", 53}, {"20", 439}, {"25", 29},
                        {"26", 0}, {"27", 0}, {"28", 29}, {"30", 24}, {"31", 17}},
                       0,
                       {{"05", 14, 14}, {"18", 34, 14}}};

// The typed lines of Mato Grosso do Sul: the line's type follows the registration, year and months
// and the GIA's type (18 characters).
const Leiaute kGiaMS{"GIA MS", 2, {{"00", 38}, {"01", 136}, {"02", 260}, {"03", 155}, {"04", 90}, {"51", 37}}, 0, {},
                     18};

// The company's CNPJ, and the accountant's CPF (three blanks in front) or CNPJ; the participant of 88-23.
const Leiaute kDief{"DIEF",
                    4,
                    {{"8810", 687}, {"8811", 78}, {"8812", 46}, {"8813", 158}, {"8814", 60}, {"8815", 60},
                     {"8818", 144}, {"8819", 242}, {"8820", 130}, {"8821", 56}, {"8823", 57}},
                    0,
                    {{"8810", 23, 14}, {"8810", 670, 14}, {"8823", 7, 14}}};

const Leiaute kDma{"DMA",
                   2,
                   {{"00", 58}, {"01", 93}, {"08", 78}, {"09", 90}, {"10", 68}, {"11", 68}, {"13", 100}, {"14", 100},
                    {"15", 100}, {"16", 88}, {"17", 100}, {"21", 95}, {"22", 100}, {"99", 7}},
                   0,
                   {{"00", 8, 11}}};

// Fields per record; the company's CNPJ in 0000 and the participant's CNPJ or CPF in 0150.
const Leiaute kPgvat{"PGVAT",
                     4,
                     {{"0000", 8}, {"0001", 2}, {"0150", 14}, {"0300", 5}, {"0990", 2}, {"5001", 2}, {"5200", 12},
                      {"5220", 7}, {"5400", 11}, {"5440", 8}, {"5800", 3}, {"5990", 2}, {"9001", 2}, {"9900", 3},
                      {"9990", 2}, {"9999", 2}},
                     0,
                     {{"0000", 6}, {"0150", 4}},
                     0,
                     '|'};

// Check digits of a CNPJ (weights 2 to 9 from the right) and of a CPF (2 to 11), modulo 11.
bool digitosConferem(const std::string& d) {
    auto digito = [&](std::size_t n, bool cnpj) {
        int soma = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int peso = cnpj ? 2 + static_cast<int>((n - 1 - i) % 8) : 2 + static_cast<int>(n - 1 - i);
            soma += (d[i] - '0') * peso;
        }
        const int r = soma % 11;
        return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
    };
    const bool cnpj = d.size() == 14;
    const std::size_t base = cnpj ? 12 : 9;
    return digito(base, cnpj) == d[base] && digito(base + 1, cnpj) == d[base + 1];
}

// A document as the field holds it: blanks around, all zeros for none.
void confereDocumento(const std::string& campo, std::size_t linha) {
    const std::size_t a = campo.find_first_not_of(' '), b = campo.find_last_not_of(' ');
    const std::string d = a == std::string::npos ? std::string() : campo.substr(a, b - a + 1);
    if (d.find_first_not_of('0') == std::string::npos) return;
    if (d.find_first_not_of("0123456789") != std::string::npos || (d.size() != 14 && d.size() != 11)) {
        ADD_FAILURE() << "line " << linha << ": no CNPJ or CPF: \"" << campo << "\"";
        return;
    }
    const bool cpfEm14 = d.size() == 14 && d.starts_with("000") && digitosConferem(d.substr(3));
    EXPECT_TRUE(digitosConferem(d) || cpfEm14) << "line " << linha << ": check digits of " << d;
}

std::vector<std::string> campos(const std::string& linha, char separador) {
    std::vector<std::string> r;
    std::size_t p = 0;
    for (;;) {
        const std::size_t q = linha.find(separador, p);
        r.push_back(linha.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) return r;
        p = q + 1;
    }
}

std::string le(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a file, CR LF (or the last line's missing end) taken off.
std::vector<std::string> linhas(const std::string& bytes) {
    std::vector<std::string> r;
    std::size_t p = 0;
    while (p < bytes.size()) {
        std::size_t fim = bytes.find("\r\n", p);
        if (fim == std::string::npos) fim = bytes.size();
        r.push_back(bytes.substr(p, fim - p));
        p = fim + 2;
    }
    return r;
}

// Characters, not bytes: the files are in CP1252, one byte a character.
void confere(const Leiaute& l, const fs::path& arquivo) {
    SCOPED_TRACE(l.nome + std::string(" ") + arquivo.string());
    const std::vector<std::string> ls = linhas(le(arquivo));
    EXPECT_FALSE(ls.empty());
    for (std::size_t i = 0; i < ls.size(); ++i) {
        const std::string& x = ls[i];
        const std::vector<std::string> cs = l.separador ? campos(x, l.separador) : std::vector<std::string>{};
        for (const Documento& d : l.documentos) {
            if (!x.starts_with(d.linha)) continue;
            if (l.separador) {
                if (d.inicio < cs.size()) confereDocumento(cs[d.inicio], i + 1);
            } else if (x.size() >= d.inicio + d.largura) {
                confereDocumento(x.substr(d.inicio, d.largura), i + 1);
            }
        }
        for (const Documento& c : l.cfops)
            if (x.starts_with(c.linha) && x.size() >= c.inicio + c.largura) {
                const std::string cfop = x.substr(c.inicio, c.largura);
                EXPECT_TRUE(cfop.find_first_not_of("0123456789") == std::string::npos && cfop != "0000")
                    << "line " << i + 1 << ": CFOP " << cfop << ": " << x;
            }
        if (l.todas != 0) {
            EXPECT_EQ(x.size(), l.todas) << "line " << i + 1 << ": " << x;
            continue;
        }
        const auto r = l.larguras.find(x.substr(l.inicio, l.prefixo));
        if (r == l.larguras.end()) {
            ADD_FAILURE() << "line " << i + 1 << " of a record the layout has no length for: " << x;
            continue;
        }
        if (r->second != 0) {
            EXPECT_EQ(l.separador ? cs.size() : x.size(), r->second) << "line " << i + 1 << ": " << x;
        }
    }
}

// The GIA of Mato Grosso is XML, one tag or element a line: every group it opens it closes, in order.
void confereXml(const fs::path& arquivo) {
    SCOPED_TRACE(arquivo.string());
    const std::vector<std::string> ls = linhas(le(arquivo));
    ASSERT_GE(ls.size(), 3u);
    EXPECT_EQ(ls[0], "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    std::vector<std::string> abertos;
    for (std::size_t i = 2; i < ls.size(); ++i) {
        const std::string x = ls[i].substr(std::min(ls[i].find_first_not_of(' '), ls[i].size()));
        ASSERT_TRUE(x.starts_with("<") && x.ends_with(">")) << "line " << i + 1 << ": " << x;
        const std::size_t fim = x.find('>');
        if (x[1] == '/') {
            ASSERT_FALSE(abertos.empty()) << "line " << i + 1 << ": " << x;
            EXPECT_EQ(x.substr(2, fim - 2), abertos.back()) << "line " << i + 1;
            abertos.pop_back();
        } else if (fim + 1 == x.size()) {
            abertos.push_back(x.substr(1, fim - 1));
        } else {
            const std::string nome = x.substr(1, fim - 1);
            EXPECT_TRUE(x.ends_with("</" + nome + ">")) << "line " << i + 1 << ": " << x;
        }
    }
    EXPECT_TRUE(abertos.empty()) << abertos.size() << " groups left open";
}

std::vector<fs::path> arquivos(const fs::path& pasta, const std::string& inicio = {},
                               const std::string& extensao = ".txt") {
    std::vector<fs::path> r;
    if (!fs::is_directory(pasta)) return r;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.is_regular_file() && e.path().extension() == extensao &&
            e.path().filename().string().starts_with(inicio))
            r.push_back(e.path());
    return r;
}

const fs::path kTestes = FISKEL_TESTS_DIR;

TEST(LargurasPublicadas, EveryGoldenFileHasTheLengthsOfItsLayout) {
    struct Pasta {
        const Leiaute& leiaute;
        const char* pasta;
        const char* inicio;
    };
    // The Sintegra folder also holds the inconsistency lists, which no state's program reads.
    for (const Pasta& p : {Pasta{kDime, "declarations/dime/golden", ""},
                           Pasta{kSintegra, "declarations/sintegra/golden", "Sintegra"},
                           Pasta{kNovaGia, "declarations/gia/golden", "sp-"},
                           Pasta{kGiaMS, "declarations/gia/golden", "ms-"},
                           Pasta{kDief, "declarations/dief/golden", ""},
                           Pasta{kDma, "declarations/dma/golden", ""},
                           Pasta{kPgvat, "declarations/pgvat/golden", ""}}) {
        const auto lista = arquivos(kTestes / p.pasta, p.inicio);
        EXPECT_FALSE(lista.empty()) << p.pasta;
        for (const fs::path& a : lista)
            confere(p.leiaute, a);
    }
    const auto mt = arquivos(kTestes / "declarations/gia/golden", "mt-", ".xml");
    EXPECT_FALSE(mt.empty());
    for (const fs::path& a : mt)
        confereXml(a);
}

// Every golden file of the declarations is one of those above.
TEST(LargurasPublicadas, NoGoldenFileOfADeclarationGoesUnchecked) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> pastas{
        {"dime", {""}}, {"sintegra", {"Sintegra", "Inconsistencia-"}}, {"gia", {"sp-", "ms-", "mt-"}},
        {"dief", {""}}, {"dma", {""}},  {"pgvat", {""}}};
    for (const auto& [pasta, inicios] : pastas)
        for (const auto& e : fs::directory_iterator(kTestes / "declarations" / pasta / "golden")) {
            const std::string nome = e.path().filename().string();
            bool conhecido = false;
            for (const std::string& i : inicios)
                conhecido = conhecido || nome.starts_with(i);
            EXPECT_TRUE(conhecido) << pasta << "/" << nome;
        }
    std::size_t declaracoes = 0;
    for (const auto& e : fs::directory_iterator(kTestes / "declarations"))
        declaracoes += fs::is_directory(e.path() / "golden");
    EXPECT_EQ(declaracoes, pastas.size());
}

// The check finds what it is there for: a line one character short, a CNPJ of wrong digits, a CPF
// in 14 digits of wrong digits, a CFOP of "0000" and a delimited record short of a field are
// refused; a CPF in 14 digits, a CNPJ and a field of zeros pass.
TEST(LargurasPublicadas, TheCheckRefusesWrongLengthsCheckDigitsAndCfops) {
    const fs::path f = fs::temp_directory_path() / ("larguras_" + std::to_string(::getpid()) + ".txt");
    auto falhas = [&](const Leiaute& l, const std::string& bytes) {
        std::ofstream(f, std::ios::binary) << bytes;
        ::testing::TestPartResultArray r;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &r);
            confere(l, f);
        }
        return r.size();
    };
    auto com = [](std::string linha, std::size_t p, const std::string& d) { return linha.replace(p, d.size(), d); };
    const std::string sintegra54 = com("54" + std::string(124, '0'), 27, "5101");
    EXPECT_EQ(falhas(kSintegra, com(sintegra54, 2, "04312401000138") + "\r\n"), 0u);
    EXPECT_EQ(falhas(kSintegra, com(sintegra54, 2, "00012345678909") + "\r\n"), 0u);
    EXPECT_EQ(falhas(kSintegra, sintegra54 + "\r\n"), 0u);
    EXPECT_EQ(falhas(kSintegra, com(sintegra54, 2, "04312401000194") + "\r\n"), 1u);
    EXPECT_EQ(falhas(kSintegra, com(sintegra54, 2, "00012345678900") + "\r\n"), 1u);
    EXPECT_EQ(falhas(kSintegra, sintegra54.substr(1) + "\r\n"), 1u);
    EXPECT_EQ(falhas(kSintegra, com(sintegra54, 27, "0000") + "\r\n"), 1u);
    EXPECT_EQ(falhas(kPgvat, "0150|1|N|01058|30001001000111|0|PE|0|R|1| |C|2611606|\r\n"), 0u);
    EXPECT_EQ(falhas(kPgvat, "0150|1|N|01058|30001001000112|0|PE|0|R|1| |C|2611606|\r\n"), 1u);
    EXPECT_EQ(falhas(kPgvat, "0150|1|N|01058|30001001000111|0|PE|0|R|1| |C|2611606\r\n"), 1u);
    fs::remove(f);
}

// scripts/demo runs this test with FISKEL_DEMO_DIR set to its folder, after the walk.
TEST(LargurasPublicadas, TheDemosDeclarationFiles) {
    const char* pasta = std::getenv("FISKEL_DEMO_DIR");
    if (!pasta) GTEST_SKIP() << "FISKEL_DEMO_DIR names the demo's folder";
    struct Arquivo {
        const Leiaute& leiaute;
        const char* inicio;
    };
    // The walk writes the DIME of the dairy and the Sintegra file of the meat company; the others
    // when it writes them.
    for (const Arquivo& a : {Arquivo{kDime, "DIME"}, Arquivo{kSintegra, "Sintegra"}, Arquivo{kDief, "DIEF"},
                             Arquivo{kNovaGia, "GIA-SP"}, Arquivo{kGiaMS, "GIA-MS"}, Arquivo{kDma, "DMA"},
                             Arquivo{kPgvat, "PGVAT"}}) {
        const auto lista = arquivos(pasta, a.inicio);
        if (a.leiaute.nome == kDime.nome || a.leiaute.nome == kSintegra.nome) {
            EXPECT_FALSE(lista.empty()) << a.inicio;
        }
        for (const fs::path& f : lista)
            confere(a.leiaute, f);
    }
}

} // namespace
