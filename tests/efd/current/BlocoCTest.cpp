// Block C of the 3.1.6 file: a small month of invoices whole, byte for byte, each line with the
// field count of the published layout, and the rules of its document, item and total lines.
#include "efd/current/Bloco0_316.h"
#include "efd/current/Leiaute316.h"
#include "efd/current/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::Fixture;
using testsupport::Situacao;

class BlocoCTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        // Fresh numbering: the participant, note and item numbers the file carries stay the same
        // whatever ran before.
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal CASCADE");
        for (const char* s : {"norda_nfe.sq_nota_fiscal", "norda_nfe.sq_item_nota", "norda_fis.sq_observacao_livro",
                              "norda_fis.sq_apuracao_icms"})
            exec(std::string("SELECT setval('") + s + "', 1, false)");
        pasta = fs::temp_directory_path() / ("efd316_blococ_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override {
        fs::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    int apuracao() {
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA", .cnpj = "47391258000120"});
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, cep, endereco, numero,"
             " bairro, id_cidade) VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J', '11.222.333/0001-81',"
             " '79002000', 'RUA DOM AQUINO', '210', 'CENTRO', 1)");
        return std::stoi(
            value("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial,"
                  " data_final, ano, mes, atividade_preponderante, nome_contador, cpf_contador, crc_contador,"
                  " id_entidade_escritorio, valor_saida, valor_entrada, estorno_debito, estorno_credito, deducao,"
                  " saldo_credor_periodo_anterior, saldo_devedor, imposto_recolher, saldo_credor_transportar,"
                  " gera_bloco_k) VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '2024-03-01', '2024-03-31',"
                  " 2024, 3, 0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,"
                  " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) RETURNING id_apuracao_icms"));
    }

    std::string gera(int id) {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 1;
        p.idApuracao = id;
        p.dataInicial = *text::strToDateTime("2024-03-01");
        p.dataFinal = *text::strToDateTime("2024-03-31");
        p.caminho = (pasta / "EFD-1.txt").string();
        p.opcoes[efd316::kCodigoFinalidade] = 0;
        p.opcoes[efd316::kEnviarInventario] = std::string("N");
        efd::Execucao e(efd316::Leiaute316(), database, p);
        e.Executa();
        return testsupport::readFile(p.caminho);
    }

    // The fields (REG first) of each line of one record.
    static std::vector<std::vector<std::string>> linhas(const std::string& arquivo, const std::string& registro) {
        auto todas = efdtest::Linhas(arquivo);
        std::erase_if(todas, [&](const auto& l) { return l.empty() || l[0] != registro; });
        return todas;
    }

    // The fixture month: a purchase with a material without product and an item of quantity 0, a
    // sale the company issued with two tax situations, a cancelled sale, a consumer note (65) and a
    // model 01 purchase.
    int mes() {
        const int id = apuracao();
        const long sal = fx.material({.descricao = "SAL GROSSO", .unidade = "KG", .ncm = "25010019", .tipoItem = 1});
        fx.notaEntrada({.emissao = "2024-03-04", .entrada = "2024-03-05"})
            .item({.quantidade = "12.34567", .valorUnitario = "25.10"})
            .item({.quantidade = "0"})
            .item({.material = sal, .quantidade = "4", .valorUnitario = "62.50"});
        fx.notaSaida({.emissao = "2024-03-06"}).item().item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        fx.notaSaida({.emissao = "2024-03-07", .situacao = Situacao::Cancelada}).item();
        fx.notaSaida({.modelo = "65", .emissao = "2024-03-08"}).item({.quantidade = "2"});
        fx.notaEntrada({.modelo = "01", .emissao = "2024-03-09"}).item({.quantidade = "3", .valorUnitario = "10.00"});
        return id;
    }

    Fixture fx;
    fs::path pasta;
};

TEST_F(BlocoCTest, TheMonthsInvoicesWhole) {
    const std::string arquivo = gera(mes());
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/current/golden/EFD-316-blocoC.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// The published layout's field counts (REG included) for every line of the block.
TEST_F(BlocoCTest, EveryLineHasTheFieldsOfTheLayout) {
    const std::string arquivo = gera(mes());
    const std::map<std::string, std::size_t> esperados = {
        {"C001", 2}, {"C100", 29}, {"C170", 38}, {"C190", 12}, {"C990", 2}};
    for (const auto& [registro, n] : esperados) {
        const auto ls = linhas(arquivo, registro);
        EXPECT_FALSE(ls.empty()) << registro;
        for (const auto& l : ls)
            EXPECT_EQ(l.size(), n) << registro;
    }
}

TEST_F(BlocoCTest, TheRulesOfTheDocumentLines) {
    const std::string arquivo = gera(mes());
    EXPECT_EQ(linhas(arquivo, "C001"), (std::vector<std::vector<std::string>>{{"C001", "0"}}));
    const auto c100 = linhas(arquivo, "C100");
    ASSERT_EQ(c100.size(), 5u);
    std::map<std::string, std::vector<std::string>> porNumero;
    for (const auto& c : c100)
        porNumero[c[7]] = c;
    for (const auto& [numero, c] : porNumero) {
        SCOPED_TRACE(numero);
        if (c[5] == "02") {
            // Cancelled: nothing from DT_DOC on.
            EXPECT_FALSE(c[8].empty());
            for (std::size_t i = 9; i < c.size(); ++i)
                EXPECT_EQ(c[i], "") << i;
        } else if (c[4] == "65") {
            EXPECT_EQ(c[3], "");  // COD_PART
            EXPECT_EQ(c[16], "9"); // IND_FRT
            for (std::size_t i : {22, 23, 24, 25, 26, 27, 28})
                EXPECT_EQ(c[i], "") << i;
        } else {
            EXPECT_FALSE(c[3].empty());
            EXPECT_FALSE(c[9].empty());
        }
    }
    // Only the third parties' notes list their items: the purchase (two of its three items, the
    // one of quantity 0 skipped without using a number) and the model 01 purchase.
    const auto c170 = linhas(arquivo, "C170");
    ASSERT_EQ(c170.size(), 3u);
    EXPECT_EQ(c170[0][1], "1");
    EXPECT_EQ(c170[0][4], "12,34500");
    EXPECT_EQ(c170[1][1], "2");
    EXPECT_EQ(c170[1][2].substr(0, 1), "M");
    EXPECT_EQ(c170[2][1], "1");
    // Every note but the cancelled one has its totals: the own sale two groups, the purchase two
    // (its item of quantity 0 has no rate, so a group of its own at 0), the others one.
    EXPECT_EQ(linhas(arquivo, "C190").size(), 6u);
}

} // namespace
