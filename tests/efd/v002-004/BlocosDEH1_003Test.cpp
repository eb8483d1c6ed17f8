// Blocks D, E, H and 1 of the 2010 file (COD_VER 003), December 2010 of two companies: the
// transport documents with the issuer of their direction and the CT-e key of every outgoing one,
// their lines under their own numbers and codes, every analytic line counted; the bills' series and
// subscriber kind; one E510 line per CFOP and IPI situation; the inventory under "P" and "M" codes;
// the exports' items and the contingency forms. Each file passes the block-9 check, and the records
// whose items block 0 declares name only what it declares.
#include "efd/v002-004/Leiaute003.h"
#include "efd/v002-004/Leiaute203.h"

#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Linha = std::vector<std::string>;
using Linhas = std::vector<Linha>;

class BlocosDEH1_003Test : public efdtest::Mes316Test {
protected:
    BlocosDEH1_003Test()
        : Mes316Test("efd003_deh1_", ", norda_mat.categoria_nota_entrada, norda_ven.categoria_pedido,"
                                     " norda_fis.configuracao_exercicio, norda_mat.familia, norda_pcp.custo_produto,"
                                     " norda_fis.inventario_efd, norda_fis.inutilizacao_cte") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd003::Leiaute003(), "2010-12-01");
    }

    // Companies 1 and 2 in the file's list, company 1's fiscal year of 2010; the month's assessment.
    int mes() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL LTDA"});
        exec("DELETE FROM norda.clausula_in WHERE chave = 1");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc)"
             " VALUES (1, 2010, '2010-01-01', '2010-12-31', 'MARTA ELISA CAVALCANTI', '529.982.247-25', 'MS-012345/O-8')");
        return insereApuracao();
    }
    // The file of assessment `id`, which passes the block-9 check.
    std::string verificado(int id) {
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a)) << a;
        return a;
    }
    static std::string ids(std::initializer_list<long> v) {
        std::string s;
        for (long x : v) s += (s.empty() ? "" : ", ") + std::to_string(x);
        return s;
    }
    static std::string codigo(long id) {
        const std::string s = std::to_string(id % 1000000);
        return std::string(6 - s.size(), '0') + s;
    }
    static testsupport::ItemDados servico(const char* valor) {
        return {.quantidade = "1", .valorUnitario = valor, .cfop = "5353", .servico = true};
    }
    // Where the record's line stands in the file (its first, or its last), -1 without one.
    static long posicao(const std::string& arquivo, const std::string& registro, bool ultima) {
        const auto todas = efdtest::Linhas(arquivo);
        long achada = -1;
        for (std::size_t i = 0; i < todas.size(); ++i)
            if (!todas[i].empty() && todas[i][0] == registro) {
                achada = static_cast<long>(i);
                if (!ultima) break;
            }
        return achada;
    }
};

// Company 1's road bills of model 08, one with its freight bill (its CT-e key and TP_CT-e 0, the
// parties as typed, the freight's cities, the carried note's volumes), one without (no key, no
// TP_CT-e); its cancelled CT-e (number and situation, no key); company 2's CT-e bought, issued by
// the carrier whatever its note says, with the key its note stores and TP_CT-e 0. The CT-e number
// the company voided is not written.
TEST_F(BlocosDEH1_003Test, TheTransportDocumentsOfTheLayout) {
    const int id = mes();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registrod100, efd_registrod130, efd_registrod160, efd_registrod162, efd_registrod190)"
         " VALUES (2, 'CT-E', 25, 1, 1, 0, 0, 0, 1), (3, 'CONHECIMENTO RODOVIARIO', 9, 1, 1, 1, 1, 1, 1),"
         " (6, 'VENDA', 1, 1, 0, 0, 0, 0, 0)");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registrod100, efd_registrod190) VALUES (2, 'FRETE SOBRE COMPRAS', 25, 1, 1, 1)");
    const long carregada = fx.notaSaida({.empresa = 1, .numero = "4410", .emissao = "2010-12-06"})
                               .item({.quantidade = "100", .valorUnitario = "12.00"})
                               .id();
    const long comFrete = fx.notaSaida({.empresa = 1, .modelo = "08", .serie = "U", .numero = "77",
                                        .emissao = "2010-12-07"})
                              .item(servico("350.00"))
                              .id();
    const long semFrete = fx.notaSaida({.empresa = 1, .modelo = "08", .serie = "U", .numero = "78",
                                        .emissao = "2010-12-09"})
                              .item(servico("90.00"))
                              .id();
    const long cancelado = fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3102", .emissao = "2010-12-06"})
                               .item(servico("800.00"))
                               .id();
    exec("UPDATE norda_nfe.nota_fiscal SET cancelada = 1, codigo_status_sefaz = 101 WHERE id_nota_fiscal = " +
         std::to_string(cancelado));
    const long comprado = fx.notaEntrada({.empresa = 2, .modelo = "57", .numero = "88120", .emissao = "2010-12-10",
                                          .entrada = "2010-12-12", .emitente = 0})
                              .item({.quantidade = "1", .valorUnitario = "300.00"})
                              .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = CASE id_nota_fiscal WHEN " +
         std::to_string(cancelado) + " THEN 2 WHEN " + std::to_string(carregada) + " THEN 6 ELSE 3 END"
         " WHERE tipo_documento = 1");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 2 WHERE id_nota_fiscal = " +
         std::to_string(comprado));
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + std::to_string(comFrete) + "), (" +
         std::to_string(semFrete) + "), (" + std::to_string(cancelado) + ")");
    exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro) VALUES (" +
         std::to_string(comprado) + ", '2010-12-12')");
    // The sender, typed with its points and dash, and the recipient, exempt; neither's city is the
    // freight's.
    const long remetente = fx.entidade({.nome = "COOPERATIVA AGROPECUARIA DO PANTANAL"});
    const long destinatario = fx.entidade({.tipo = 'F', .nome = "ANTONIO CARLOS RIBEIRO"});
    exec("UPDATE norda_ven.entidade SET cpf_cnpj = '11.222.333/0001-81', rg_inscricao = '28.374.615-8'"
         " WHERE codigo_entidade = " + std::to_string(remetente));
    exec("UPDATE norda_ven.entidade SET cpf_cnpj = '529.982.247-25', rg_inscricao = 'ISENTO'"
         " WHERE codigo_entidade = " + std::to_string(destinatario));
    exec("UPDATE norda_nfe.nota_fiscal SET quantidade_volumes = 18.7, peso_bruto = 1210, peso_liquido = 1200"
         " WHERE id_nota_fiscal = " + std::to_string(carregada));
    exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, codigo_empresa,"
         " serie, data_emissao, id_cidade_coleta, id_cidade_entrega, sequencial_nota_saida, id_entidade_remetente,"
         " id_entidade_destinatario, placa, uf_placa, quempaga, valor_total) VALUES (1, " +
         std::to_string(comFrete) + ", 77, 1, '1', '2010-12-07', 2, 3, " + std::to_string(carregada) + ", " +
         std::to_string(remetente) + ", " + std::to_string(destinatario) + ", 'HRT4J21', 'MS', 0, 350)");
    exec("INSERT INTO norda_fis.inutilizacao_cte (codigo_empresa, serie, numero, data_criacao)"
         " VALUES (1, '1', '003103', '2010-12-15')");

    const std::string arquivo = verificado(id);
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
    const auto docs = documentos(arquivo);
    ASSERT_EQ(docs.size(), 4u) << arquivo;
    EXPECT_EQ(docs.count("003103"), 0u);

    const auto& frete = docs.at("77");
    const std::string chave = value("SELECT norda_nfe.chave_acesso_cte(norda.codigo_uf_ibge('MS'), '2010-12-07', 1, 57,"
                                    " '1', 77, 1)");
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_EQ(frete.d100[2], "0");
    EXPECT_EQ(frete.d100[4], "08");
    EXPECT_EQ(frete.d100[9], chave);
    EXPECT_EQ(frete.d100[12], "0");
    EXPECT_EQ(frete.de("D160"), (Linhas{{"D160", "", "11222333000181", "283746158", "5003702", "52998224725",
                                         "ISENTO", "5008305"}}));
    ASSERT_EQ(frete.de("D162").size(), 1u);
    EXPECT_EQ(frete.de("D162")[0][7], "18,7");

    const auto& sem = docs.at("78");
    EXPECT_EQ(sem.d100[9], "");
    EXPECT_EQ(sem.d100[12], "");
    EXPECT_EQ(sem.d100[14], "90,00");

    EXPECT_EQ(docs.at("3102").d100, (Linha{"D100", "1", "0", "", "57", "02", "1", "", "3102", "", "", "", "", "", "",
                                           "", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(docs.at("3102").filhos.empty());

    const auto& bought = docs.at("88120");
    EXPECT_EQ(bought.d100[1], "0");
    EXPECT_EQ(bought.d100[2], "1");
    const std::string chaveComprada =
        value("SELECT chave_acesso FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " + std::to_string(comprado));
    ASSERT_EQ(chaveComprada.size(), 44u);
    EXPECT_EQ(bought.d100[9], chaveComprada);
    EXPECT_EQ(bought.d100[12], "0");

    // The 2011 file of the same month: the bought CT-e's issuer from its note, no key for model 08,
    // the voided number written.
    const efd::Layout* proprio = &leiaute();
    usaLeiaute(efd203::Leiaute203(), "2010-12-01");
    const auto de2011 = documentos(gera(id));
    usaLeiaute(*proprio, "2010-12-01");
    EXPECT_EQ(de2011.at("88120").d100[2], "0");
    EXPECT_EQ(de2011.at("77").d100[9], "");
    EXPECT_EQ(de2011.count("003103"), 1u);
}

// A bill of model 07 of three service lines, the second without a product and the third equal to
// the first: D110 writes the lines of a product under their own numbers, and D190 counts all three,
// the equal ones twice. A road bill without service lines is one analytic line of the note's own
// values; a CT-e bought without lines takes the CST of its first ICMS row.
TEST_F(BlocosDEH1_003Test, TheDocumentsLinesAndTheirAnalyticLines) {
    const int id = mes();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registrod100, efd_registrod110, efd_registrod120, efd_registrod190)"
         " VALUES (5, 'FRETE', 8, 1, 1, 1, 1, 1), (3, 'CONHECIMENTO RODOVIARIO', 9, 1, 1, 0, 0, 1)");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registrod100, efd_registrod190) VALUES (2, 'FRETE SOBRE COMPRAS', 25, 1, 1, 1)");
    const long transporte = fx.notaSaida({.empresa = 1, .modelo = "07", .numero = "950", .emissao = "2010-12-08"})
                                .item(servico("300.00"))
                                .item(servico("120.00"))
                                .item(servico("300.00"))
                                .id();
    exec("UPDATE norda_nfe.item_nota SET codigo_produto = NULL WHERE numero_item = 2 AND id_nota_fiscal = " +
         std::to_string(transporte));
    const long rodoviario = fx.notaSaida({.empresa = 1, .modelo = "08", .numero = "79", .emissao = "2010-12-09"}).id();
    const long comprado = fx.notaEntrada({.empresa = 2, .modelo = "57", .numero = "88121", .emissao = "2010-12-10"}).id();
    exec("UPDATE norda_nfe.nota_fiscal SET valor_total = 600 WHERE id_nota_fiscal IN (" + ids({rodoviario, comprado}) +
         ")");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = CASE id_nota_fiscal WHEN " +
         std::to_string(transporte) + " THEN 5 ELSE 3 END WHERE tipo_documento = 1");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 2 WHERE id_nota_fiscal = " +
         std::to_string(comprado));
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + std::to_string(transporte) + "), (" +
         std::to_string(rodoviario) + ")");
    exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro) VALUES (" +
         std::to_string(comprado) + ", '2010-12-12')");
    // The road bill's ICMS rows: taxed at 12% in 5353, exempt in 6353. The CT-e bought: exempt
    // first, then taxed.
    exec("INSERT INTO norda_fis.tributacao_saida (id_tributacao_saida, sequencial_nota_saida, codigo_tipo_imposto,"
         " codigo_tipo_tributacao, codigo_natureza_operacao, aliquota, base_calculo, imposto_debitado) VALUES"
         " (1, " + std::to_string(rodoviario) + ", 1, 1, 5353, 12, 500, 60), (2, " + std::to_string(rodoviario) +
         ", 1, 2, 6353, NULL, 100, 0)");
    exec("INSERT INTO norda_mat.tributacao_entrada (id_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto,"
         " codigo_tipo_tributacao, codigo_natureza_operacao, aliquota, base_calculo, imposto_creditado) VALUES"
         " (1, " + std::to_string(comprado) + ", 1, 2, 1353, NULL, 100, 0), (2, " + std::to_string(comprado) +
         ", 1, 1, 1353, 12, 500, 60)");

    const std::string arquivo = verificado(id);
    const auto docs = documentos(arquivo);
    ASSERT_EQ(docs.size(), 3u) << arquivo;
    const std::string produto =
        value("SELECT codigo_produto FROM norda_nfe.item_nota WHERE numero_item = 1 AND id_nota_fiscal = " +
              std::to_string(transporte));
    EXPECT_EQ(docs.at("950").de("D110"), (Linhas{{"D110", "1", "P" + produto, "300,00", "0,00"},
                                                 {"D110", "3", "P" + produto, "300,00", "0,00"}}));
    ASSERT_EQ(docs.at("950").de("D190").size(), 1u);
    EXPECT_EQ(docs.at("950").de("D190")[0][4], "720,00");
    EXPECT_EQ(docs.at("79").de("D190"), (Linhas{{"D190", "000", "6353", "12,00", "600,00", "500,00", "60,00", "0,00", ""}}));
    EXPECT_EQ(docs.at("88121").de("D190"), (Linhas{{"D190", "040", "1353", "12,00", "600,00", "500,00", "60,00", "0,00", ""}}));
}

// Company 1's telephone service sold on series "A 1" and a cancelled bill of it; a line of the sold
// bill without a material; company 2's telephone bill bought, its id of fewer than six digits.
TEST_F(BlocosDEH1_003Test, TheCommunicationBills) {
    const int id = mes();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registrod500, efd_registrod510, efd_registrod590)"
         " VALUES (4, 'TELEFONIA', 19, 1, 1, 1, 1)");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, id_modelo_documento_efd,"
         " efd_registro0150, efd_registro0460, efd_registrod500, efd_registrod590)"
         " VALUES (3, 'CONTA TELEFONICA', 19, 1, 1, 1, 1)");
    const long conta = fx.notaEntrada({.empresa = 2, .modelo = "22", .numero = "5501", .emissao = "2010-12-15",
                                       .observacoes = "CONTA DE NOVEMBRO"})
                           .item({.quantidade = "1", .valorUnitario = "180.00", .cfop = "1303"})
                           .id();
    const long vendida = fx.notaSaida({.empresa = 1, .modelo = "22", .serie = "A 1", .numero = "61",
                                       .emissao = "2010-12-16"})
                             .item({.quantidade = "2", .valorUnitario = "45.00", .cfop = "5303"})
                             .item({.quantidade = "1", .valorUnitario = "10.00", .cfop = "5303"})
                             .id();
    const long cancelada = fx.notaSaida({.empresa = 1, .modelo = "22", .serie = "A 1", .numero = "62",
                                         .emissao = "2010-12-17"})
                               .item({.quantidade = "1", .valorUnitario = "45.00", .cfop = "5303"})
                               .id();
    exec("UPDATE norda_nfe.nota_fiscal SET cancelada = 1, codigo_status_sefaz = 101 WHERE id_nota_fiscal = " +
         std::to_string(cancelada));
    exec("UPDATE norda_nfe.item_nota SET codigo_material = NULL WHERE numero_item = 2 AND id_nota_fiscal = " +
         std::to_string(vendida));
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 4 WHERE tipo_documento = 1");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 3 WHERE id_nota_fiscal = " +
         std::to_string(conta));
    ASSERT_LT(conta, 100000);

    const std::string arquivo = verificado(id);
    const Linhas d500 = linhas(arquivo, "D500");
    ASSERT_EQ(d500.size(), 3u) << arquivo;
    // Company 1's bills first, by day: the sold one, the cancelled one (its number, day and kind of
    // subscriber), then the bought one.
    EXPECT_EQ(d500[0][6], "A 1");
    EXPECT_EQ(d500[0][23], "1");
    EXPECT_EQ(d500[1], (Linha{"D500", "1", "0", "", "22", "02", "A 1", "", "62", "17122010", "", "", "", "", "", "",
                              "", "", "", "", "", "", "", "1"}));
    EXPECT_EQ(d500[2][8], "5501");
    // The sold bill's line of a material alone, under "P" and its product; nothing under the cancelled one.
    const Linhas d510 = linhas(arquivo, "D510");
    ASSERT_EQ(d510.size(), 1u);
    const std::string produto = value("SELECT codigo_produto FROM norda_nfe.item_nota WHERE numero_item = 1"
                                      " AND id_nota_fiscal = " + std::to_string(vendida));
    EXPECT_EQ(d510[0][2], "P" + produto);
    EXPECT_EQ(d510[0][6], "90,00");
    // The bought bill's D590 names its text by the six-digit code 0460 declares.
    const Linhas d590 = linhas(arquivo, "D590");
    ASSERT_EQ(d590.size(), 2u);
    EXPECT_EQ(d590[1].back(), codigo(conta));
    EXPECT_TRUE(temLinha(arquivo, "0460", 1, codigo(conta))) << arquivo;
}

// Two sales of one CFOP with IPI and different totals, of the two companies: one E510 line with both
// notes' totals, bases and IPI, as money.
TEST_F(BlocosDEH1_003Test, OneE510LinePerCfopAndIpiSituation) {
    const int id = mes();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1, 'VENDA')");
    fx.notaSaida({.empresa = 1, .emissao = "2010-12-03"})
        .item({.quantidade = "10", .valorUnitario = "25.00", .cfop = "5101", .aliquotaIpi = "10"});
    fx.notaSaida({.empresa = 2, .emissao = "2010-12-07"})
        .item({.quantidade = "4", .valorUnitario = "50.00", .cfop = "5101", .aliquotaIpi = "10"});
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 1");
    const std::string arquivo = verificado(id);
    EXPECT_EQ(linhas(arquivo, "E510"), (Linhas{{"E510", "5101", "50", "495,00", "450,00", "45,00"}})) << arquivo;
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
}

// The header company's stock on the last day: the beef under "P" and its product code (not once more
// under its material), the salt (kind M) and a packaging material of kind S under "M" and their
// codes; the run's codes are those the clerk's stored inventory keeps, and block 0 finds the
// materials under key 10 as it reads them.
TEST_F(BlocosDEH1_003Test, TheInventoryUnderProductAndMaterialCodes) {
    const int id = mes();
    const efdtest::Inventario i = efdtest::MontaInventario(fx, [this](const std::string& s) { exec(s); }, "2010");
    const long caixa = fx.material({.descricao = "CAIXA DE PAPELAO", .unidade = "UN", .ncm = "48191000", .tipoItem = 2});
    exec("UPDATE norda_mat.material SET tipo_material = 'S', codigo_familia = 2, custo_mercado = 2.5"
         " WHERE codigo_material = " + std::to_string(caixa));
    exec("INSERT INTO norda_mat.estoque (codigo_almoxarifado, codigo_material) VALUES (10, " +
         std::to_string(caixa) + ")");
    exec("INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)"
         " VALUES (10, " + std::to_string(caixa) + ", '2010-11-30', 40)");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true};

    const std::string arquivo = verificado(id);
    const std::string sal = "M" + std::to_string(i.sal), papelao = "M" + std::to_string(caixa);
    // In the order of their codes, byte by byte: the materials' codes first, then the product's.
    Linhas esperadas = {{"H010", sal, "KG", "340,000", "1,850000", "629,00", "0", "", "", "246"},
                        {"H010", papelao, "UN", "40,000", "2,500000", "100,00", "0", "", "", "246"}};
    std::sort(esperadas.begin(), esperadas.end());
    esperadas.push_back({"H010", "P" + i.carne, "KG", "1250,500", "35,000000", "43767,50", "0", "", "", "246"});
    EXPECT_EQ(linhas(arquivo, "H010"), esperadas) << arquivo;
    EXPECT_EQ(linhas(arquivo, "H005")[0], (Linha{"H005", "31122010", "44496,50"}));
    for (const std::string& m : {sal, papelao}) EXPECT_TRUE(temLinha(arquivo, "0200", 1, m)) << m;
    EXPECT_EQ(value("SELECT string_agg(caracter, ' ' ORDER BY caracter COLLATE ucs_basic) FROM norda.clausula_in"
                    " WHERE chave = 10"),
              esperadas[0][1] + " " + esperadas[1][1] + " " + esperadas[2][1]);

    // Stored by the clerk under those codes, the run writes them as stored.
    exec("INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base, cod_item,"
         " descricao, unid, qtd, vl_unit, vl_item) VALUES"
         " (1, '1', '2010-12-01', '2010-12-31', '2010-12-31', 'P" + i.carne + "', 'CONTRAFILE', 'KG', 10, 30, 300),"
         " (2, '1', '2010-12-01', '2010-12-31', '2010-12-31', '" + sal + "', 'SAL GROSSO', 'KG', 5, 2, 10)");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true, .editaItens = true, .inclusao = 1};
    const Linhas guardado = linhas(verificado(id), "H010");
    ASSERT_EQ(guardado.size(), 2u);
    EXPECT_EQ(guardado[0][1], sal);
    EXPECT_EQ(guardado[1][1], "P" + i.carne);
}

// An export invoice of the branch: 1105 names the sold line under "P" and its product, as 0200
// declares it. Two series in contingency, each with a cancelled note: every 1710 line follows the
// last 1700 line.
TEST_F(BlocosDEH1_003Test, TheExportsAndTheContingencyForms) {
    const int id = mes();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, efd_registro0150,"
         " efd_registro0190, efd_registro0200, efd_registroc100, efd_registro1105) VALUES (1, 'VENDA', 1, 1, 1, 1, 1)");
    const long exportada = fx.notaSaida({.empresa = 2, .uf = "EX", .emissao = "2010-12-07"})
                               .item({.quantidade = "4", .valorUnitario = "50.00"})
                               .id();
    const std::string nota = std::to_string(exportada);
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + nota + ")");
    exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao, codigo_pais) VALUES (70, " + nota +
         ", 'F', 249)");
    exec("INSERT INTO norda_ven.invoice (id_invoice, numero_re, data_bl, data_averbacao_sd, numero_bl, id_ordem_venda)"
         " VALUES (5, '10/1234567-001', '2010-12-20', '2010-12-22', 'BL-2010-77', 70)");
    exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda) VALUES (9, 5, 70)");
    for (const auto& [serie, numero] : {std::pair{"9", "601"}, std::pair{"9", "602"}, std::pair{"8", "700"},
                                        std::pair{"8", "701"}})
        fx.notaSaida({.empresa = 1, .serie = serie, .numero = numero, .emissao = "2010-12-20"})
            .item({.quantidade = "1", .valorUnitario = "10.00"});
    exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2 WHERE serie IN ('8', '9')");
    exec("UPDATE norda_nfe.nota_fiscal SET cancelada = 1, codigo_status_sefaz = 101 WHERE documento IN ('602', '701')");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 1");

    const std::string arquivo = verificado(id);
    const std::string produto = value("SELECT codigo_produto FROM norda_nfe.item_nota WHERE id_nota_fiscal = " + nota);
    const Linhas l1105 = linhas(arquivo, "1105");
    ASSERT_EQ(l1105.size(), 1u) << arquivo;
    EXPECT_EQ(l1105[0][6], "P" + produto);
    EXPECT_TRUE(temLinha(arquivo, "0200", 1, "P" + produto));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), std::vector<std::string>{});
    EXPECT_EQ(linhas(arquivo, "1700").size(), 2u);
    EXPECT_EQ(linhas(arquivo, "1710"), (Linhas{{"1710", "602", "602"}, {"1710", "701", "701"}}));
    EXPECT_GT(posicao(arquivo, "1710", false), posicao(arquivo, "1700", true));
}

} // namespace
