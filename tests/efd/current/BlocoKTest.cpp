// Block K of the 3.1.6 file: the switches of the assessment and the stock at the period's end.
#include "efd/current/Bloco0_316.h"
#include "efd/current/Leiaute316.h"
#include "efd/current/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Linhas = std::vector<std::vector<std::string>>;

class BlocoKTest : public efdtest::Mes316Test {
protected:
    BlocoKTest() : Mes316Test("efd316_blocok_", ", norda_mat.almoxarifado") {}

    // The plant, its deboning branch and a company of another group.
    int apuracao() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        return insereApuracao(1);
    }

    // The lines of block K.
    static Linhas blocoK(const std::string& arquivo) {
        auto todas = efdtest::Linhas(arquivo);
        std::erase_if(todas, [](const auto& l) { return l.empty() || l[0][0] != 'K'; });
        return todas;
    }
    static bool temLinha(const std::string& arquivo, const std::string& registro, const std::string& valor) {
        for (const auto& l : efdtest::Linhas(arquivo))
            if (l.size() > 1 && l[0] == registro && l[1] == valor) return true;
        return false;
    }

    // The stock on 31 March: chilled beef in the cold room of the plant and of its deboning branch,
    // frozen beef kept by a cold-storage company for us, a tanner's hides we keep for it, salt
    // (a material without product), cleaning supplies (use and consumption, not block K), a
    // material sold out in the month, and another company's stock.
    long estoque() {
        const long armazem = fx.entidade({.nome = "FRIGOARMAZEM LOGISTICA LTDA"});
        const long curtume = fx.entidade({.nome = "CURTUME PANTANEIRO LTDA"});
        const std::string resfriada = fx.produto({.descricao = "CARNE BOVINA RESFRIADA"});
        const std::string congelada = fx.produto({.descricao = "CARNE BOVINA CONGELADA"});
        const std::string couro = fx.produto({.descricao = "COURO BOVINO SALGADO", .unidade = "UN", .tipoItem = 5});
        const long sal = fx.material({.descricao = "SAL GROSSO", .unidade = "CX", .ncm = "25010019", .tipoItem = 1});
        const long limpeza = fx.material({.descricao = "DETERGENTE", .unidade = "UN", .ncm = "34022000", .tipoItem = 7});
        const long vendido = fx.material({.descricao = "EMBALAGEM A VACUO", .unidade = "UN", .ncm = "39232190", .tipoItem = 2});
        exec("INSERT INTO norda_mat.almoxarifado VALUES (1, 'CAMARA FRIA 1', 1, 0, NULL), (2, 'CAMARA DESOSSA', 2, NULL, NULL),"
             " (3, 'FRIGOARMAZEM', 1, 1, " + std::to_string(armazem) + "), (4, 'COUROS DE TERCEIROS', 1, 2, " +
             std::to_string(curtume) + "), (5, 'OUTRO GRUPO', 3, 0, NULL)");
        auto material = [&](const std::string& produto) {
            return value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
        };
        auto saldo = [&](int almox, const std::string& mat, const char* data, const char* qtd) {
            exec("INSERT INTO norda_mat.estoque VALUES (" + std::to_string(almox) + ", " + mat + ") ON CONFLICT DO NOTHING");
            exec("INSERT INTO norda_mat.saldo_almoxarifado VALUES (" + std::to_string(almox) + ", " + mat + ", '" + data +
                 "', " + qtd + ")");
        };
        saldo(1, material(resfriada), "2024-03-10", "1200.5");
        saldo(1, material(resfriada), "2024-04-02", "99999");
        saldo(2, material(resfriada), "2024-03-28", "300.25");
        saldo(3, material(congelada), "2024-02-15", "18000");
        saldo(4, material(couro), "2024-03-30", "140");
        saldo(1, std::to_string(sal), "2024-03-01", "35");
        saldo(1, std::to_string(limpeza), "2024-03-01", "20");
        saldo(1, std::to_string(vendido), "2024-03-01", "500");
        saldo(1, std::to_string(vendido), "2024-03-25", "0");
        saldo(5, material(resfriada), "2024-03-01", "777");
        return armazem;
    }
};

TEST_F(BlocoKTest, TheStockAtThePeriodsEndPerItemHolderAndParticipant) {
    const int id = apuracao();
    const long armazem = estoque();
    const std::string arquivo = gera(id);
    const Linhas k = blocoK(arquivo);
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(k[0], (std::vector<std::string>{"K001", "0"}));
    EXPECT_EQ(k[1], (std::vector<std::string>{"K010", "1"}));
    EXPECT_EQ(k[2], (std::vector<std::string>{"K100", "01032024", "31032024"}));
    Linhas k200(k.begin() + 3, k.end() - 1);
    const std::string sal = value("SELECT 'M' || codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    EXPECT_EQ(k200, (Linhas{{"K200", "31032024", sal, "35,000", "0", ""},
                            {"K200", "31032024", "P00001", "1500,750", "0", ""},
                            {"K200", "31032024", "P00002", "18000,000", "1", std::to_string(armazem)},
                            {"K200", "31032024", "P00003", "140,000", "2", value("SELECT codigo_entidade FROM"
                                                                               " norda_ven.entidade WHERE nome ="
                                                                               " 'CURTUME PANTANEIRO LTDA'")}}));
    EXPECT_EQ(k.back(), (std::vector<std::string>{"K990", std::to_string(k.size())}));
    // Block 0 declares what the stock names.
    for (const auto& l : k200) {
        EXPECT_TRUE(temLinha(arquivo, "0200", l[2])) << l[2];
        if (!l[5].empty()) {
            EXPECT_TRUE(temLinha(arquivo, "0150", l[5])) << l[5];
        }
    }
    for (const char* unidade : {"KG", "UN", "CX"})
        EXPECT_TRUE(temLinha(arquivo, "0190", unidade)) << unidade;
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

TEST_F(BlocoKTest, TheAssessmentsSwitchesDecideWhatTheBlockCarries) {
    struct Caso {
        const char* nome;
        const char* geraBlocoK;
        const char* completo;
        bool comEstoque;
        Linhas inicio; // the block's first lines
        std::size_t linhas;
    };
    // The last case empties the stock.
    const std::vector<Caso> casos = {
        {"not asked for", "0", "0", true, {{"K001", "1"}, {"K990", "2"}}, 2},
        {"asked for, empty", "NULL", "0", true, {{"K001", "1"}, {"K990", "2"}}, 2},
        {"complete", "1", "0", true, {{"K001", "0"}, {"K010", "1"}}, 8},
        {"complete by default", "1", "NULL", true, {{"K001", "0"}, {"K010", "1"}}, 8},
        {"stock only", "1", "1", true, {{"K001", "0"}, {"K010", "2"}}, 8},
        {"simplified", "1", "2", true, {{"K001", "0"}, {"K010", "0"}}, 8},
        {"no stock", "1", "0", false, {{"K001", "1"}, {"K990", "2"}}, 2},
    };
    const int id = apuracao();
    estoque();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.comEstoque) exec("UPDATE norda_mat.saldo_almoxarifado SET quantidade = 0");
        exec(std::string("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = ") + c.geraBlocoK +
             ", bloco_k_completo = " + c.completo);
        const std::string arquivo = gera(id);
        const Linhas k = blocoK(arquivo);
        ASSERT_EQ(k.size(), c.linhas);
        EXPECT_EQ(Linhas(k.begin(), k.begin() + 2), c.inicio);
        EXPECT_EQ(k.back(), (std::vector<std::string>{"K990", std::to_string(c.linhas)}));
        EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    }
}

} // namespace
