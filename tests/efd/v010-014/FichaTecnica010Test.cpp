// Record 0210 of the layouts of 2016 to 2020: one line per component, under the code blocks C and
// K give its material, declared in 0200 by the component pass (011 to 014, as 015); the 2016 layout
// names every component by its material and declares each as a material.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/support/FichaTecnica.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class FichaTecnica010Test : public efdtest::Mes316Test {
protected:
    FichaTecnica010Test() : Mes316Test("efd010ficha_", efdtest::kTabelasDaFicha) {}

    static Linhas componentes(const std::string& arquivo, const std::string& item) {
        Linhas out;
        bool sob = false;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty()) continue;
            if (l[0] == "0200") sob = l[1] == item;
            else if (sob && l[0] == "0210") out.push_back(l);
            else if (l[0] != "0205" && l[0] != "0220") sob = false;
        }
        return out;
    }
    static bool declarado(const std::string& arquivo, const std::string& item) {
        for (const auto& l : linhas(arquivo, "0200"))
            if (l[1] == item) return true;
        return false;
    }
};

TEST_F(FichaTecnica010Test, TheComponentsOfEachLayout) {
    struct Caso {
        const char* codVer;
        const efd::Layout& (*leiaute)();
        const char* mes;
        bool porMaterial;
    };
    const std::vector<Caso> casos = {{"010", efd218::Leiaute218, "2016-03", true},
                                     {"011", efd219::Leiaute219, "2017-03", false},
                                     {"012", efd221::Leiaute221, "2018-03", false},
                                     {"013", efd301::Leiaute301, "2019-03", false},
                                     {"014", efd303::Leiaute303, "2020-03", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal" + std::string(efdtest::kTabelasDaFicha) + " CASCADE");
        usaLeiaute(c.leiaute(), std::string(c.mes) + "-01");
        empresaPrincipal();
        const int id = insereApuracao(1);
        const efdtest::FichaTecnica f =
            efdtest::FichaDoCharque(fx, [&](const std::string& sql) { exec(sql); }, c.mes);
        const std::string carne = c.porMaterial ? "M" + std::to_string(f.materialCarne) : f.carne;
        const std::string sal = "M" + std::to_string(f.sal), caixa = "M" + std::to_string(f.caixa);
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(linhas(a, "0000")[0][1], c.codVer);
        Linhas esperadas{{"0210", carne, "1,200000", "0,0000"},
                         {"0210", caixa, "0,050000", "0,0000"},
                         {"0210", sal, "0,060000", "0,0000"}};
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(componentes(a, f.charque), esperadas);
        for (const std::string& item : {carne, caixa, sal}) EXPECT_TRUE(declarado(a, item)) << item;
        // The component is declared under the one code 0210 names it by.
        EXPECT_EQ(declarado(a, "10010"), !c.porMaterial);
        EXPECT_EQ(declarado(a, "M" + std::to_string(f.materialCarne)), c.porMaterial);
        EXPECT_FALSE(declarado(a, "10020"));
    }
}

} // namespace
