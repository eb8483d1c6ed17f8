#pragma once
// Block E of a layout case by case, on small months: each case fills its month, whose file is written
// through the layout under test and again through its parent; the lines of the records the case names
// are compared in file order, in both files.
#include "tests/efd/support/DuasLeituras.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace efdtest {

// A case of the test `Teste`.
template <class Teste> struct CasoBlocoE {
    const char* nome;
    // Fills the month; the assessment's id.
    std::function<int(Teste&)> prepara;
    // The records compared (empty: every line of block E) and their lines in file order.
    std::set<std::string> registros;
    std::vector<std::vector<std::string>> esperado;
    // How the parent writes those lines of the same month, where it differs ({{}}: none of them).
    std::vector<std::vector<std::string>> doPai = {};
    // What else the file must hold.
    std::function<void(const std::string& arquivo)> alemDisso = {};
};

template <class Teste> void PrintTo(const CasoBlocoE<Teste>& c, std::ostream* os) {
    *os << c.nome;
}

// The fixture of such a test; `Teste` is the test itself, which its cases fill.
template <class Teste>
class BlocoEComOPai : public Mes316Test, public ::testing::WithParamInterface<CasoBlocoE<Teste>> {
public:
    using Mes316Test::Mes316Test;

    // The lines of the records `registros` (every block-E record when empty), in file order.
    static std::vector<std::vector<std::string>> de(const std::string& arquivo,
                                                    const std::set<std::string>& registros) {
        std::vector<std::vector<std::string>> out;
        for (const auto& l : Linhas(arquivo)) {
            if (l.empty()) continue;
            if (registros.empty() ? (l[0].size() == 4 && l[0][0] == 'E') : registros.count(l[0]) > 0) out.push_back(l);
        }
        return out;
    }

protected:
    // The case's month through the layout under test, whose COD_VER is `codVer`, and through `pai`.
    void escreveOCaso(const std::string& codVer, const efd::Layout& pai) {
        const CasoBlocoE<Teste>& c = this->GetParam();
        const int id = c.prepara(static_cast<Teste&>(*this));
        const std::string arquivo = gera(id);
        EXPECT_EQ(de(arquivo, c.registros), c.esperado);
        EXPECT_TRUE(Bloco9Consistente(arquivo));
        EXPECT_TRUE(CamposDoLeiaute(arquivo));
        ASSERT_EQ(linhas(arquivo, "0000").size(), 1u);
        EXPECT_EQ(linhas(arquivo, "0000")[0].at(1), codVer);
        if (c.alemDisso) c.alemDisso(arquivo);

        const std::string doPai = GeraNasDuasLeituras(pai, database, parametros(id));
        std::vector<std::vector<std::string>> esperadoDoPai = c.doPai;
        if (esperadoDoPai.size() == 1 && esperadoDoPai[0].empty())
            esperadoDoPai.clear();
        else if (esperadoDoPai.empty())
            esperadoDoPai = c.esperado;
        EXPECT_EQ(de(doPai, c.registros), esperadoDoPai);
    }
};

} // namespace efdtest
