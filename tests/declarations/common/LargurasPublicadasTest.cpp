// The lengths the states' import programs take for each record of each declaration, checked over
// every golden file and, when FISKEL_DEMO_DIR names the demo's folder, over the demo's files: a
// line of another length is refused by the state's program, whatever its values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Leiaute {
    const char* nome;
    std::size_t prefixo;                         // characters that name the record
    std::map<std::string, std::size_t> larguras; // record -> length; 0: no fixed length
    std::size_t todas = 0;                       // every record of this length (Sintegra)
};

const Leiaute kDime{"DIME",
                    2,
                    {{"20", 79}, {"21", 85}, {"22", 145}, {"23", 145}, {"24", 24}, {"25", 24}, {"26", 24},
                     {"30", 24}, {"32", 24}, {"33", 54}, {"46", 41}, {"47", 26}, {"49", 91}, {"50", 108},
                     {"51", 24}, {"80", 24}, {"81", 24}, {"82", 24}, {"83", 24}, {"84", 24}, {"98", 9},
                     {"99", 14}}};

const Leiaute kSintegra{"Sintegra", 2, {}, 126};

// The version 0210 of the pre-formatted file, the one the record-type text declares; 26 and 27
// carry the registration as a number, of no fixed length.
const Leiaute kNovaGia{"Nova GIA",
                       2,
                       {{"01", 30}, {"05", 165}, {"10", 147}, {"14", 144}, {"18", 53}, {"20", 439}, {"25", 29},
                        {"26", 0}, {"27", 0}, {"28", 29}, {"30", 24}, {"31", 17}}};

const Leiaute kDief{"DIEF",
                    4,
                    {{"8810", 687}, {"8811", 78}, {"8812", 46}, {"8813", 158}, {"8814", 60}, {"8815", 60},
                     {"8818", 144}, {"8819", 242}, {"8820", 130}, {"8821", 56}, {"8823", 57}}};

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
        if (l.todas != 0) {
            EXPECT_EQ(x.size(), l.todas) << "line " << i + 1 << ": " << x;
            continue;
        }
        const auto r = l.larguras.find(x.substr(0, l.prefixo));
        if (r == l.larguras.end()) {
            ADD_FAILURE() << "line " << i + 1 << " of a record the layout has no length for: " << x;
            continue;
        }
        if (r->second != 0) {
            EXPECT_EQ(x.size(), r->second) << "line " << i + 1 << ": " << x;
        }
    }
}

std::vector<fs::path> arquivos(const fs::path& pasta, const std::string& inicio = {}) {
    std::vector<fs::path> r;
    if (!fs::is_directory(pasta)) return r;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.is_regular_file() && e.path().extension() == ".txt" && e.path().filename().string().starts_with(inicio))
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
    for (const Pasta& p : {Pasta{kDime, "declarations/dime/golden", ""},
                           Pasta{kSintegra, "declarations/sintegra/golden", "Sintegra"},
                           Pasta{kNovaGia, "declarations/gia/golden", "sp-"},
                           Pasta{kDief, "declarations/dief/golden", ""}}) {
        const auto lista = arquivos(kTestes / p.pasta, p.inicio);
        EXPECT_FALSE(lista.empty()) << p.pasta;
        for (const fs::path& a : lista)
            confere(p.leiaute, a);
    }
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
                             Arquivo{kNovaGia, "GIA-SP"}}) {
        const auto lista = arquivos(pasta, a.inicio);
        if (a.leiaute.nome == kDime.nome || a.leiaute.nome == kSintegra.nome) {
            EXPECT_FALSE(lista.empty()) << a.inicio;
        }
        for (const fs::path& f : lista)
            confere(a.leiaute, f);
    }
}

} // namespace
