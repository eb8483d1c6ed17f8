// Blocks D, E, H and 1 of the 2009 file (COD_VER 002) of two companies: D100 with the key and type
// of a CT-e in force, as 2010's; D500 of 23 fields ending with its ledger account, a cancelled or denied bill keeping its
// number and date alone; one E210 per E200 state with that state's assessment; H010 of the items the
// window's selection kept, two items of one code told apart; block 1 the exports of the orders of the
// file's companies, without contingency forms.
#include "efd/v002-004/BlocosDEGH1_203.h"
#include "efd/v002-004/Leiaute202.h"

#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

// The 2009 layout's blocks D, E, H and 1 alone (with block 9), and its inventory's pre-pass.
const efd::Layout& BlocosDEH1() {
    static const efd::Layout l = [] {
        efd::Layout d = efd::Layout::derive(efd202::Leiaute202());
        d.leiturasIniciais.clear();
        std::erase_if(d.preparacao, [](const efd::Passo& p) { return p.nome != efd316::kPrePassoBlocoH; });
        d.ordemBlocos({"D", "E", "H", "1"});
        return d;
    }();
    return l;
}

// The same with an inventory source of two rows of one code (M7, two descriptions) and a third
// item, filtered by the layout's own selection.
const efd::Layout& InventarioDeUmCodigo() {
    static const efd::Layout l = [] {
        efd::Layout d = efd::Layout::derive(BlocosDEH1());
        d.sql("Q_RegistroH005_H010",
              "WITH v AS (SELECT * FROM (VALUES ('M7', 'SAL GROSSO', 'KG', 10.0, 2.0, 20.00),"
              "                                 ('M7', 'SAL REFINADO', 'KG', 5.0, 3.0, 15.00),"
              "                                 ('P1', 'CONTRAFILE', 'KG', 1.0, 30.0, 30.00))"
              "                   x(cod_item, descricao, unid, qtd, vl_unit, valor_item))"
              " SELECT 'H010' AS reg, v.cod_item, v.unid, v.qtd, v.vl_unit, v.valor_item AS vl_item, 0 AS ind_prop,"
              "        CAST(NULL AS varchar) AS cod_part, CAST(NULL AS varchar) AS txt_compl, '246' AS cod_cta,"
              "        v.valor_item, sum(v.valor_item) OVER () AS valor_total, CAST(:data_final AS timestamp) AS dt_inv,"
              "        'M' AS tipo_material, 7 AS codigo_material, v.descricao,"
              "        CAST(:codigo_empresa AS integer) AS e1, CAST(:empresa AS varchar) AS e2,"
              "        CAST(:data_inicial AS timestamp) AS e3, CAST(:data_base AS timestamp) AS e4,"
              "        CAST(:ultimo_processamento AS varchar) AS e5"
              "   FROM v WHERE " + efd::Trecho(efd203::kTrechoSelecaoInventario) +
              "  ORDER BY v.cod_item, v.descricao");
        return d;
    }();
    return l;
}

class BlocosDEH1_202Test : public efdtest::Mes316Test {
protected:
    BlocosDEH1_202Test()
        : Mes316Test("efd202_blocos_", ", norda_fis.historico_icms, norda_fis.historico_ipi, norda_ven.categoria_pedido,"
                                       " norda_mat.categoria_nota_entrada, norda_mat.familia, norda_pcp.custo_produto,"
                                       " norda_mat.almoxarifado, norda_fis.inventario_efd, norda_ven.ordem_venda,"
                                       " norda_ven.invoice, norda_ven.container") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(BlocosDEH1(), "2009-12-01");
    }

    // Companies 1 and 2 in key 1, the assessment of company 1 (the header's).
    int duas() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL LTDA"});
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1, 'VENDA')");
        return insereApuracao();
    }
    int apura(int empresa) {
        const int id = std::stoi(value(efdtest::SqlApuracaoDoMes(empresa, inicio(), fim())));
        value("SELECT demo.apura_mes(" + std::to_string(id) + ", timestamp '2010-01-04 09:00')");
        return id;
    }
    std::string geraVerificado(int id) {
        const std::string a = Mes316Test::gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        return a;
    }
    static std::string ids(std::initializer_list<long> v) {
        std::string s;
        for (long x : v) s += (s.empty() ? "" : ", ") + std::to_string(x);
        return s;
    }
};

// D100 has 23 fields; the CT-e in force carries its freight bill's key and the type 0, the cancelled
// one neither (the validator asks the key of every CT-e in force). D500 has 23 fields,
// the last its ledger account, and lists the bills bought alone (the file's profile is B, whatever
// the company's); a cancelled and a denied bill keep their number and date, the 13 fields after
// DT_DOC empty, and have no D590 lines; the bill in force its analytic line of its lines' truncated
// sum.
TEST_F(BlocosDEH1_202Test, TheTransportAndCommunicationDocumentsOf2009) {
    const int id = duas();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registrod100, efd_registrod190, efd_registrod500, efd_registrod510, efd_registrod590) VALUES"
         " (2, 'CT-E', 25, 1, 1, 0, 0, 0), (4, 'TELEFONIA', 19, 0, 0, 1, 1, 1)");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, id_modelo_documento_efd,"
         " efd_registrod500, efd_registrod590) VALUES (3, 'CONTA TELEFONICA', 19, 1, 1)");
    const auto servico = [](const char* valor, const char* cfop) {
        return testsupport::ItemDados{.quantidade = "1", .valorUnitario = valor, .cfop = cfop, .servico = true};
    };
    const long cte = fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3101", .emissao = "2009-12-05"})
                         .item(servico("1500.00", "5353")).id();
    const long cancelado = fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3102", .emissao = "2009-12-06"})
                               .item(servico("800.00", "5353")).id();
    const long conta = fx.notaEntrada({.empresa = 1, .modelo = "22", .numero = "61", .emissao = "2009-12-16"})
                           .item({.quantidade = "2", .valorUnitario = "45.00"})
                           .item({.quantidade = "1", .valorUnitario = "10.50"})
                           .id();
    const long contaCancelada = fx.notaEntrada({.empresa = 1, .modelo = "22", .numero = "62", .emissao = "2009-12-17"})
                                    .item({.quantidade = "1", .valorUnitario = "20.00"}).id();
    // A bill of the company's own issue, denied.
    const long contaDenegada = fx.notaEntrada({.empresa = 2, .modelo = "22", .numero = "63", .emissao = "2009-12-18"})
                                   .item({.quantidade = "1", .valorUnitario = "30.00"}).id();
    // A bill company 1 sold (its profile is A): 2009 lists none.
    const long vendida = fx.notaSaida({.empresa = 1, .modelo = "22", .numero = "64", .emissao = "2009-12-19"})
                             .item({.quantidade = "1", .valorUnitario = "40.00", .cfop = "5303"}).id();
    // Each line of the bill in force half a cent above its cents.
    exec("UPDATE norda_nfe.item_nota SET total_item = total_item + 0.005 WHERE id_nota_fiscal = " + std::to_string(conta));
    exec("UPDATE norda_nfe.nota_fiscal SET cancelada = 1, codigo_status_sefaz = 101 WHERE id_nota_fiscal IN (" +
         ids({cancelado, contaCancelada}) + ")");
    exec("UPDATE norda_nfe.nota_fiscal SET codigo_status_sefaz = 110, emitente = 0 WHERE id_nota_fiscal = " +
         std::to_string(contaDenegada));
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 2 WHERE id_nota_fiscal IN (" +
         ids({cte, cancelado}) + ")");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 4 WHERE id_nota_fiscal = " +
         std::to_string(vendida));
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 3 WHERE id_nota_fiscal IN (" +
         ids({conta, contaCancelada, contaDenegada}) + ")");
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) SELECT unnest(ARRAY[" + ids({cte, cancelado}) +
         "]) ON CONFLICT DO NOTHING");
    // The CT-e's freight bill, whose key D100 writes.
    exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, data_emissao,"
         " codigo_empresa, serie) VALUES (4101, " + std::to_string(cte) + ", 3101, '2009-12-05', 1, '1')");
    ASSERT_EQ(value("SELECT perfil_efd FROM norda_fis.empresa WHERE codigo_empresa = 1"), "A");

    const std::string arquivo = geraVerificado(id);
    const auto docs = documentos(arquivo);
    ASSERT_EQ(docs.size(), 2u);
    for (const auto& [numero, d] : docs) EXPECT_EQ(d.d100.size(), 23u) << numero;
    EXPECT_EQ(docs.at("3101").d100[9], value("SELECT norda_nfe.chave_acesso_cte(50, f.data_emissao, f.codigo_empresa, 57,"
                                             " f.serie, f.numero_ctrc, f.id_frete_ctrc)"
                                             " FROM norda_pec.frete_ctrc f WHERE f.id_frete_ctrc = 4101"));
    EXPECT_EQ(docs.at("3101").d100[9].size(), 44u);
    EXPECT_EQ(docs.at("3101").d100[12], "0");
    EXPECT_EQ(docs.at("3102").d100[9], "");
    EXPECT_EQ(docs.at("3102").d100[12], "");
    EXPECT_EQ(docs.at("3101").d100[14], "1500,00");
    EXPECT_EQ(docs.at("3102").d100[5], "02");

    const Linhas d500 = linhas(arquivo, "D500");
    ASSERT_EQ(d500.size(), 3u);
    for (const auto& l : d500) EXPECT_EQ(l.size(), 23u) << l[8];
    EXPECT_EQ(d500[0][8], "61");
    EXPECT_EQ(d500[0][1], "0");
    EXPECT_EQ(d500[0][11], "100,50");
    EXPECT_EQ(d500[0][22], "");
    for (std::size_t n : {1u, 2u}) {
        SCOPED_TRACE(d500[n][8]);
        EXPECT_EQ(d500[n][5], n == 1 ? "02" : "04");
        EXPECT_FALSE(d500[n][9].empty());
        for (std::size_t c = 10; c < 23; ++c) EXPECT_EQ(d500[n][c], "") << c;
    }
    EXPECT_EQ(d500[1][8], "62");
    EXPECT_EQ(d500[2][8], "63");
    // No sold bill, so no D510 line; the bill in force's analytic line is the truncated sum of its
    // lines' unrounded totals (90,005 and 10,505: 100,51; rounded lines would give 100,52).
    EXPECT_TRUE(linhas(arquivo, "D510").empty());
    const Linhas d590 = linhas(arquivo, "D590");
    ASSERT_EQ(d590.size(), 1u);
    EXPECT_EQ(d590[0][4], "100,51");
}

// One E210 per state of E200, each that state's ICMS-ST assessment of both companies.
TEST_F(BlocosDEH1_202Test, EachE210IsItsOwnStatesAssessment) {
    empresaPrincipal();
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL LTDA"});
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
    const auto comSt = [this](int empresa, const char* uf, const char* dia, const char* valorSt) {
        fx.notaSaida({.empresa = empresa, .uf = uf, .emissao = std::string("2009-12-") + dia})
            .item({.quantidade = "10", .valorUnitario = "30.00", .cfop = "6401", .baseSt = "400.00",
                   .aliquotaSt = "18", .valorSt = valorSt});
    };
    comSt(1, "SP", "10", "30.00");
    comSt(2, "SP", "12", "20.00");
    comSt(2, "PR", "14", "15.00");
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1, 'VENDA')");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 1");
    const int a1 = apura(1);
    const int a2 = apura(2);
    for (int id : {a1, a2}) value("SELECT demo.apuracoes_st(" + std::to_string(id) + ")");
    const std::string arquivo = geraVerificado(a1);
    const Linhas e200 = linhas(arquivo, "E200");
    ASSERT_EQ(e200.size(), 2u);
    EXPECT_EQ(e200[0][1], "PR");
    EXPECT_EQ(e200[1][1], "SP");
    const Linhas e210 = linhas(arquivo, "E210");
    ASSERT_EQ(e210.size(), 2u);
    EXPECT_EQ(e210[0][7], "15,00");
    EXPECT_EQ(e210[1][7], "50,00");
}

// 1100: the export invoices whose sales order is of a company of the file, shipped in the month,
// with a container of an invoiced order (no stock note needed); PAIS the country's own code in three
// digits. An order of a company out of the file, one shipped the month before and one without an
// invoiced container give none. Contingency notes give no 1700 or 1710: block 1 moves by 1100 alone.
// An export whose order has no note of its lines (no 1105) is no 1100 either: the validator refuses
// a declaration without its notes.
TEST_F(BlocosDEH1_202Test, Block1HasTheExportsOfTheOrdersOfTheFilesCompanies) {
    const int id = duas();
    fx.empresa({.codigo = 3, .razaoSocial = "OUTRA EMPRESA LTDA"});
    exec("UPDATE norda_ven.categoria_pedido SET efd_registro1105 = 1, livro_fiscal = 1");
    const std::string exportada =
        std::to_string(fx.notaSaida({.empresa = 2, .emissao = "2009-12-18"}).item({.cfop = "7101"}).id());
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 1 WHERE id_nota_fiscal = " + exportada);
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + exportada + ")");
    exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, situacao, codigo_pais, codigo_empresa, id_nota_fiscal)"
         " VALUES (70, 'F', 63, 2, " + exportada + "), (71, 'F', 63, 3, NULL), (72, 'F', 63, 1, NULL),"
         " (73, 'A', 63, 1, NULL)");
    exec("INSERT INTO norda_ven.invoice (id_invoice, numero_re, data_bl, data_averbacao_sd, numero_bl, id_ordem_venda)"
         " VALUES (5, '09/1234567-001', '2009-12-20', '2009-12-22', 'BL-2009-77', 70),"
         " (6, '09/1234567-002', '2009-12-21', NULL, 'BL-2009-78', 71),"
         " (7, '09/1234567-003', '2009-11-30', NULL, 'BL-2009-79', 72),"
         " (8, '09/1234567-004', '2009-12-23', NULL, 'BL-2009-80', 73)");
    exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda) VALUES"
         " (9, 5, 70), (10, 6, 71), (11, 7, 72), (12, 8, 73)");
    // Contingency notes of company 1, which the later layouts list in 1700 and 1710.
    exec("UPDATE norda_ven.categoria_pedido SET efd_registroc100 = 1");
    for (const char* numero : {"601", "602"})
        fx.notaSaida({.empresa = 1, .serie = "9", .numero = numero, .emissao = "2009-12-20"})
            .item({.quantidade = "1", .valorUnitario = "10.00"});
    exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2, sequencial_categoria_pedido = 1 WHERE serie = '9'");
    exec("INSERT INTO norda_ven.parametros_nfe_contingencia (id_parametros_nfe_contingencia, codigo_empresa, serie,"
         " numero_autorizacao, data_inicio) VALUES (1, 1, '9', '123456', '2009-12-01')");

    std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "1100"), (Linhas{{"1100", "0", "70", "20122009", "0", "091234567001", "20122009",
                                                "BL-2009-77", "20122009", "22122009", "10", "063"}}));
    EXPECT_EQ(linhas(arquivo, "1105").size(), 1u);
    EXPECT_EQ(linhas(arquivo, "1001"), (Linhas{{"1001", "0"}}));
    EXPECT_TRUE(linhas(arquivo, "1700").empty());
    EXPECT_TRUE(linhas(arquivo, "1710").empty());

    exec("UPDATE norda_ven.ordem_venda SET id_nota_fiscal = NULL");
    arquivo = geraVerificado(id);
    EXPECT_TRUE(linhas(arquivo, "1100").empty());
    EXPECT_TRUE(linhas(arquivo, "1105").empty());
    EXPECT_EQ(linhas(arquivo, "1001"), (Linhas{{"1001", "1"}}));

    exec("DELETE FROM norda_ven.container");
    arquivo = geraVerificado(id);
    EXPECT_TRUE(linhas(arquivo, "1100").empty());
    EXPECT_EQ(linhas(arquivo, "1001"), (Linhas{{"1001", "1"}}));
    EXPECT_TRUE(linhas(arquivo, "1700").empty());
}

// Two items of one code, one of them kept by the selection: its H010 alone, and VL_INV its total.
// An empty selection writes no inventory; none (Null) writes every item.
TEST_F(BlocosDEH1_202Test, TheSelectionKeepsTwoItemsOfOneCodeApart) {
    const int id = duas();
    usaLeiaute(InventarioDeUmCodigo(), inicio());
    inventario = efd316::OpcoesInventario{.geraBlocoH = true};
    const auto comSelecao = [&](const db::Variant& itens) {
        efd::ParametrosExecucao p = parametros(id);
        p.opcoes[efd202::kItensSelecionados] = itens;
        const std::string a = efdtest::GeraNasDuasLeituras(leiaute(), database, p);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        return a;
    };
    std::string arquivo = comSelecao(db::Variant(std::string(R"([["M7", "SAL REFINADO", "KG"]])")));
    EXPECT_EQ(linhas(arquivo, "H010"), (Linhas{{"H010", "M7", "KG", "5,000", "3,000000", "15,00", "0", "", "", "246"}}));
    EXPECT_EQ(linhas(arquivo, "H005"), (Linhas{{"H005", "31122009", "15,00"}}));
    EXPECT_EQ(value("SELECT string_agg(caracter, ' ' ORDER BY caracter) FROM norda.clausula_in WHERE chave IN (10, 11)"),
              "KG M7");

    arquivo = comSelecao(db::Variant(std::string("[]")));
    EXPECT_EQ(linhas(arquivo, "H001"), (Linhas{{"H001", "1"}}));
    EXPECT_TRUE(linhas(arquivo, "H005").empty());
    EXPECT_TRUE(linhas(arquivo, "H010").empty());

    arquivo = comSelecao(db::Variant());
    EXPECT_EQ(linhas(arquivo, "H010").size(), 3u);
    EXPECT_EQ(linhas(arquivo, "H005"), (Linhas{{"H005", "31122009", "65,00"}}));
}

// The system's stock alone, even when the run asks for the stored rows, each total the quantity
// times the unit value truncated; the product's code as 2010 writes it.
TEST_F(BlocosDEH1_202Test, TheInventoryIsTheSystemsStock) {
    const int id = duas();
    const efdtest::Inventario i = efdtest::MontaInventario(fx, [this](const std::string& s) { exec(s); }, "2009");
    exec("INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base,"
         " cod_item, descricao, unid, qtd, vl_unit, vl_item) VALUES (1, '1', '2009-12-01', '2009-12-31', '2009-12-31',"
         " 'X1', 'GUARDADO', 'UN', 1, 1, 1)");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true, .editaItens = true, .inclusao = 1};
    const std::string arquivo = geraVerificado(id);
    const Linhas h010 = linhas(arquivo, "H010");
    ASSERT_EQ(h010.size(), 2u);
    EXPECT_EQ(h010[0], (std::vector<std::string>{"H010", "M" + std::to_string(i.sal), "KG", "340,000", "1,850000",
                                                 "629,00", "0", "", "", "246"}));
    EXPECT_EQ(h010[1][3], "1250,500");
    EXPECT_EQ(h010[1][5], "43767,50");
    EXPECT_EQ(linhas(arquivo, "H005"), (Linhas{{"H005", "31122009", "44396,50"}}));
}

} // namespace
