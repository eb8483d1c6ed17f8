// Block 0 of the 2011 file (COD_VER 004) for two companies, December 2011: the header company's
// records, the participants, units, items, operations, texts and CIAP assets of both companies'
// notes as their categories switch them on, one line per participant however many companies name it,
// the header company's own registrations as tax substitute, and the lists of items without NCM.
#include "efd/v002-004/Leiaute203.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

// The published field counts of block 0 in the 2011 guide (2.0.3 and 2.0.4), REG included.
const std::map<std::string, std::size_t> kCampos2011 = {
    {"0000", 15}, {"0001", 2}, {"0005", 10}, {"0015", 3}, {"0100", 14}, {"0150", 13}, {"0175", 4},
    {"0190", 3},  {"0200", 12}, {"0205", 5}, {"0220", 3}, {"0300", 7}, {"0305", 4}, {"0400", 3},
    {"0450", 3},  {"0460", 3}, {"0500", 7}, {"0600", 4}, {"0990", 2}};

class Bloco0_203Test : public efdtest::Mes316Test {
public:
    static constexpr const char* kTabelas =
        ", norda_fis.bem, norda_fis.conta_corrente_ciap, norda_fis.categoria_bem, norda_ger.objeto_custo,"
        " norda_fis.conta_contabil, norda_fis.configuracao_exercicio, norda_fis.substituto_tributario,"
        " norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido";
    Bloco0_203Test() : Mes316Test("efd004b0_", kTabelas) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd203::Leiaute203(), "2011-12-01");
    }

    // Two companies of Mato Grosso do Sul, the first the header one, both in the file's list, with
    // the accountant's fiscal year of the first; a third company outside the list.
    void empresas() {
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO ALFA LTDA", .cnpj = "47391258000120"});
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO BETA LTDA"});
        fx.empresa({.codigo = 3, .razaoSocial = "FRIGORIFICO GAMA LTDA"});
        exec("UPDATE norda_fis.empresa SET nome_fantasia = 'ALFA  CARNES' WHERE codigo_empresa = 1");
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc, contador_email, cnpj_escritorio_contabil,"
             " cep_escritorio_contabil, end_escritorio_contabil, num_escritorio_contabil, bairro_escritorio_contabil,"
             " fone_escritorio_contabil)"
             " VALUES (1, 2011, '2011-01-01', '2011-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25',"
             " 'MS-012345/O-8', 'marta@horizonte.com.br', '11.222.333/0001-81', '79002-000', 'RUA DOM AQUINO',"
             " '210', 'CENTRO', '(67) 3321-4000')");
        // The categories of the month's notes: sales on paper notes (model 01) and purchases of
        // electronic notes, every record of block 0 and C100's switched on; and a category that
        // switches nothing on.
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
             " efd_registro0015, efd_registro0150, efd_registro0190, efd_registro0200, efd_registro0400,"
             " efd_registro0450, efd_registroc100, efd_registroc110, efd_registroc170)"
             " VALUES (51, 'VENDA', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), (59, 'REMESSA SEM LIVRO', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
        exec("UPDATE norda_ven.categoria_pedido SET livro_fiscal = 0 WHERE sequencial_categoria_pedido = 59");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " id_modelo_documento_efd, livro_fiscal, efd_registro0015, efd_registro0150, efd_registro0190,"
             " efd_registro0200, efd_registro0400, efd_registro0450, efd_registroc100, efd_registroc110,"
             " efd_registroc170)"
             " VALUES (41, 'COMPRA', 24, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), (49, 'SEM EFD', 24, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    }
    void categoria(long nota, int categoria, bool saida) {
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET ") +
             (saida ? "sequencial_categoria_pedido" : "sequencial_categoria_entrada") + " = " +
             std::to_string(categoria) + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    std::string gera203() {
        const int id = insereApuracao();
        return gera(id);
    }
    // The lines of the records of block 0 whose code is `registro`, each as its fields after REG
    // joined by "|".
    static Textos de(const std::string& arquivo, const std::string& registro) {
        Textos out;
        for (const auto& l : linhas(arquivo, registro)) {
            std::string t;
            for (std::size_t i = 1; i < l.size(); ++i) t += (i > 1 ? "|" : "") + l[i];
            out.push_back(t);
        }
        return out;
    }
    static ::testing::AssertionResult camposDe2011(const std::string& arquivo) {
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0].empty() || l[0][0] != '0') continue;
            auto it = kCampos2011.find(l[0]);
            if (it == kCampos2011.end()) return ::testing::AssertionFailure() << l[0] << " is not in the 2011 layout";
            if (l.size() != it->second)
                return ::testing::AssertionFailure() << l[0] << " has " << l.size() << " fields, not " << it->second;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Bloco0_203Test, TheHeaderCompanysRecordsAndTheAccountantsYear) {
    empresas();
    const std::string a = gera203();
    EXPECT_TRUE(camposDe2011(a));
    const Textos l0000 = de(a, "0000");
    ASSERT_EQ(l0000.size(), 1u);
    EXPECT_EQ(l0000[0].substr(0, 28), "004|0|01122011|31122011|FRIG");
    EXPECT_NE(l0000[0].find("|47391258000120||MS|"), std::string::npos) << l0000[0];
    EXPECT_EQ(de(a, "0001"), Textos{"0"});
    const Textos l0005 = de(a, "0005");
    ASSERT_EQ(l0005.size(), 1u);
    EXPECT_EQ(l0005[0].substr(0, 12), "ALFA CARNES|") << l0005[0];
    EXPECT_EQ(de(a, "0100"), (Textos{"MARTA ELISA CAVALCANTI|52998224725|0123458|11222333000181|79002000|RUA DOM "
                                     "AQUINO|210||CENTRO|6733214000||marta@horizonte.com.br|5002704"}));
}

} // namespace
