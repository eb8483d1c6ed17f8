// The 2010 file (COD_VER 003) for two companies, December 2010: block 0 as that layout has it (the
// notes' texts for the tax authority in 0450, the complementary texts of purchases and of the
// consumer notes' summaries in 0460, no CIAP records) and no block G.
#include "efd/v002-004/BlocosDEGH1_203.h"
#include "efd/v002-004/Leiaute003.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

class Leiaute003Test : public efdtest::Mes316Test {
public:
    Leiaute003Test()
        : Mes316Test("efd003_", ", norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido,"
                                " norda_fis.configuracao_exercicio") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd003::Leiaute003(), "2010-12-01");
    }

    // Companies 1 and 2 in the file's list; consumer sales whose category feeds the summaries (C300,
    // C320) and 0460, purchases whose category feeds C110, 0450 and 0460.
    void empresas() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL LTDA"});
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc)"
             " VALUES (1, 2010, '2010-01-01', '2010-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25', 'MS-012345/O-8')");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, efd_registro0150,"
             " efd_registro0460, efd_registroc300, efd_registroc320)"
             " VALUES (51, 'VENDA AO CONSUMIDOR', 1, 1, 1, 1)");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, livro_fiscal,"
             " efd_registro0150, efd_registro0450, efd_registro0460, efd_registroc100, efd_registroc110)"
             " VALUES (41, 'COMPRA', 1, 1, 1, 1, 1, 1)");
    }
    static Textos de(const std::string& arquivo, const std::string& registro) {
        Textos out;
        for (const auto& l : linhas(arquivo, registro)) {
            std::string t;
            for (std::size_t i = 1; i < l.size(); ++i) t += (i > 1 ? "|" : "") + l[i];
            out.push_back(t);
        }
        return out;
    }
    static std::string codigo(long id) {
        std::string s = std::to_string(id % 1000000);
        return std::string(6 - s.size(), '0') + s;
    }
};

TEST_F(Leiaute003Test, TextsForTheAuthorityAndObservationsOfTheBooks) {
    empresas();
    const long compra = fx.notaEntrada({.empresa = 2, .emissao = "2010-12-06", .emitente = 1,
                                        .observacoes = "MERCADORIA\r\nEM TRANSITO"})
                            .item({.quantidade = "5", .valorUnitario = "20.00", .cfop = "1102"})
                            .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 41,"
         " informacoes_adicionais_fisco = '  ICMS DIFERIDO\r\nDECRETO ' || repeat('X', 300)"
         " WHERE id_nota_fiscal = " + std::to_string(compra));
    // Two consumer notes of one series and day in one summary group: the greater id with a text
    // names the group's observation; a note without text adds nothing.
    std::vector<long> vendas;
    for (const char* obs : {"ENTREGA NA FAZENDA", "RETIRADA NO BALCAO", ""})
        vendas.push_back(fx.notaSaida({.empresa = 1, .modelo = "02", .serie = "D", .emissao = "2010-12-09",
                                       .observacoes = obs})
                             .item({.quantidade = "2", .valorUnitario = "15.00", .cfop = "5102"})
                             .id());
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 51, observacoes = NULL"
         " WHERE tipo_documento = 1 AND observacoes = ''");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 51 WHERE tipo_documento = 1");

    const std::string a = gera(insereApuracao());
    EXPECT_TRUE(efdtest::Bloco9Consistente(a));
    ASSERT_EQ(de(a, "0000").size(), 1u);
    EXPECT_EQ(de(a, "0000")[0].substr(0, 23), "003|0|01122010|31122010");

    const Textos l0450 = de(a, "0450");
    ASSERT_EQ(l0450.size(), 1u);
    EXPECT_EQ(l0450[0], codigo(compra) + "|ICMS DIFERIDO  DECRETO " + std::string(255 - 23, 'X'));

    // The purchase's complementary text, then the summary's observation: the later of its two notes.
    EXPECT_EQ(de(a, "0460"), (Textos{codigo(compra) + "|MERCADORIA  EM TRANSITO",
                                     codigo(vendas[1]) + "|RETIRADA NO BALCAO"}));
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 3 AND numero = " +
                    std::to_string(vendas[1])),
              "1");

    for (const char* fora : {"0300", "0305", "0500", "0600", "G001", "G990", "C114", "C400", "1400"})
        EXPECT_TRUE(linhas(a, fora).empty()) << fora;
}

// A sale's items are declared under "P" and the product's code, a purchase's under "M" and the
// material's code; 0220 gives the sold product's conversions to the units of its lines.
TEST_F(Leiaute003Test, TheItemCodesOfTheLayout) {
    empresas();
    exec("UPDATE norda_ven.categoria_pedido SET efd_registro0200 = 1, efd_registro0190 = 1, efd_registro0220 = 1,"
         " efd_registroc100 = 1, efd_registroc170 = 1, livro_fiscal = 1, id_modelo_documento_efd ="
         " (SELECT md.id_modelo_documento_efd FROM norda_fis.modelo_documento_efd md WHERE md.codigo = '01')");
    exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registro0200 = 1, efd_registro0190 = 1, efd_registroc170 = 1");
    const long venda = fx.notaSaida({.empresa = 1, .modelo = "01", .emissao = "2010-12-08"})
                           .item({.quantidade = "3", .valorUnitario = "40.00", .cfop = "5101"})
                           .id();
    const long compra = fx.notaEntrada({.empresa = 1, .emissao = "2010-12-07", .emitente = 1})
                            .item({.quantidade = "2", .valorUnitario = "10.00", .cfop = "1101"})
                            .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 51 WHERE id_nota_fiscal = " +
         std::to_string(venda));
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 41 WHERE id_nota_fiscal = " +
         std::to_string(compra));
    const std::string produto = value("SELECT codigo_produto FROM norda_nfe.item_nota WHERE id_nota_fiscal = " +
                                      std::to_string(venda));
    const std::string material = value("SELECT CAST(codigo_material AS varchar) FROM norda_nfe.item_nota"
                                       " WHERE id_nota_fiscal = " + std::to_string(compra));
    // The product sold by the box, its material kept by the kilogram.
    exec("UPDATE norda_nfe.item_nota SET unidade_medida = 'CX' WHERE id_nota_fiscal = " + std::to_string(venda));
    exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('CX', 'CAIXA')"
         " ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao)"
         " SELECT p.codigo_material, 'CX', 20 FROM norda_ven.produto p"
         " WHERE p.codigo_produto = '" + produto + "'");

    const std::string a = gera(insereApuracao());
    EXPECT_TRUE(efdtest::Bloco9Consistente(a));
    Textos codigos;
    for (const auto& l : linhas(a, "0200")) codigos.push_back(l[1]);
    EXPECT_NE(std::find(codigos.begin(), codigos.end(), "P" + produto), codigos.end()) << a;
    EXPECT_NE(std::find(codigos.begin(), codigos.end(), "M" + material), codigos.end()) << a;
    for (const auto& c : codigos) EXPECT_TRUE(c[0] == 'P' || c[0] == 'M') << c;
    EXPECT_EQ(de(a, "0220"), Textos{"CX|20,000000"});
}

// The C110 group is written only under a note a third party issued, and C115 follows C113.
TEST_F(Leiaute003Test, TheTextGroupOfThirdPartyNotesAlone) {
    const efd::Layout& l = efd003::Leiaute003();
    const auto& filhos = l.registro("Q_RegistroC100").filhos;
    const auto c113 = std::find(filhos.begin(), filhos.end(), "Q_RegistroC113");
    ASSERT_NE(c113, filhos.end());
    ASSERT_NE(c113 + 1, filhos.end());
    EXPECT_EQ(*(c113 + 1), "Q_RegistroC115");
    empresas();
    exec("UPDATE norda_ven.categoria_pedido SET efd_registroc100 = 1, efd_registroc110 = 1, efd_registro0450 = 1,"
         " livro_fiscal = 1");
    const long propria = fx.notaSaida({.empresa = 1, .modelo = "01", .emissao = "2010-12-08", .emitente = 0})
                             .item({.quantidade = "3", .valorUnitario = "40.00", .cfop = "5101"})
                             .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 51, observacoes = 'ENTREGA',"
         " informacoes_adicionais_fisco = 'ICMS DIFERIDO' WHERE id_nota_fiscal = " + std::to_string(propria));
    const std::string a = gera(insereApuracao());
    EXPECT_TRUE(linhas(a, "C110").empty()) << a;
}

// A communication bill with both texts: D500 points to its text for the tax authority (0450), D590
// to its complementary text (0460), each by the bill's six-digit code.
TEST_F(Leiaute003Test, TheCommunicationBillsTexts) {
    empresas();
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, livro_fiscal,"
         " id_modelo_documento_efd, efd_registro0150, efd_registro0450, efd_registro0460, efd_registrod500,"
         " efd_registrod590)"
         " SELECT 42, 'TELEFONIA', 1, md.id_modelo_documento_efd, 1, 1, 1, 1, 1"
         "   FROM norda_fis.modelo_documento_efd md WHERE md.codigo = '22'");
    const long conta = fx.notaEntrada({.empresa = 1, .modelo = "22", .emissao = "2010-12-10", .emitente = 1,
                                       .observacoes = "CONTA DE NOVEMBRO"})
                           .item({.quantidade = "1", .valorUnitario = "120.00", .cfop = "1303"})
                           .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 42,"
         " informacoes_adicionais_fisco = 'SERVICO TRIBUTADO PELO ICMS' WHERE id_nota_fiscal = " +
         std::to_string(conta));

    const std::string a = gera(insereApuracao());
    EXPECT_TRUE(efdtest::Bloco9Consistente(a));
    EXPECT_EQ(de(a, "0450"), Textos{codigo(conta) + "|SERVICO TRIBUTADO PELO ICMS"});
    EXPECT_EQ(de(a, "0460"), Textos{codigo(conta) + "|CONTA DE NOVEMBRO"});
    const auto d500 = linhas(a, "D500");
    ASSERT_EQ(d500.size(), 1u);
    EXPECT_EQ(d500[0][19], codigo(conta)); // COD_INF
    const auto d590 = linhas(a, "D590");
    ASSERT_EQ(d590.size(), 1u);
    EXPECT_EQ(d590[0].back(), codigo(conta));
}

TEST_F(Leiaute003Test, TheLayoutsRecordsAndKeys) {
    const efd::Layout& l = efd003::Leiaute003();
    EXPECT_EQ(l.codVer(), "003");
    EXPECT_EQ(l.chavesLimpas, (std::vector<int>{2, 10, 11, 7, 8, 9}));
    EXPECT_TRUE(l.tem("Q_Registro0220"));
    EXPECT_TRUE(l.tem("Q_Registro0460"));
    EXPECT_EQ(l.registro("Q_Registro0200").filhos, std::vector<std::string>{"Q_Registro0220"});
    for (const char* fora : {"Q_Registro0300", "Q_Registro0500", "Q_Registro0600", "Q_RegistroC114", "Q_Registro1400"})
        EXPECT_FALSE(l.tem(fora)) << fora;
    for (const auto& b : l.blocos) EXPECT_NE(b.letra, "G");
    // 1710 is its own step right after 1700's, not a line under each 1700 line.
    EXPECT_TRUE(l.registro("Q_Registro1700").filhos.empty());
    const auto& passos = l.bloco("1").passos;
    const auto p1700 = std::find_if(passos.begin(), passos.end(),
                                    [](const efd::Passo& p) { return p.fonte == "Q_Registro1700"; });
    ASSERT_NE(p1700, passos.end());
    ASSERT_NE(p1700 + 1, passos.end());
    EXPECT_EQ((p1700 + 1)->fonte, "Q_Registro1710");
    EXPECT_TRUE(l.temRecurso(efd203::kD590CodigoObservacao));
}

} // namespace
