// Layout 3.0.6 (COD_VER 015): a December 2021 month of the plant, beside its deboning branch and its
// Dourados plant of the same CNPJ, assessed and closed by the run; its file whole, byte for byte,
// written both ways, its block E tied to its documents; and the same month through layout 3.0.8,
// whose lines differ where the two layouts do.
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/Leiaute308.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/Diferencas.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/v015-018/MesDaPlanta.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class Mes306Test : public efdtest::MesDaPlanta {
protected:
    Mes306Test()
        : MesDaPlanta("efd306_mes_",
                      ", norda_fis.historico_icms, norda_fis.historico_ipi, norda_fis.tabela_obrigacao_icms,"
                      " norda_pcp.ficha_tecnica",
                      {"norda_fis.sq_apuracao_icms_st"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
    }

    // December 2021 of the plant (1), with its deboning branch (2, same CNPJ and state registration)
    // and its Dourados plant (3, same CNPJ, a registration of its own), the month of the 3.0.8 file
    // a year earlier:
    // - the plant sells two equal lines of a presumed credit under an observation of two lines and a
    //   CAT 66 one (a plain observation in 015, whose month the run assesses without it), has a
    //   note denied and a CF-e of its SAT terminal with an observation, voided NF-e numbers of its
    //   sales series (one range outgoing by its series, one incoming by the range's operation) and an
    //   NFC-e number, and sells 2.000 kg at the month's end, which leaves ICMS to pay;
    // - the plant buys cleaning supplies from Sao Paulo with a rate difference;
    // - the Dourados plant sells to a client of its own and voided an NF-e number;
    // - the plant's electricity bill, from a utility whose address is longer than the layout's 60;
    // - boxes of a material with a conversion and pieces of one without, bought by the plant.
    // The branch has its stock only: the run assesses the registration group, so a document of the
    // branch would be in the assessment the 2021 file, of the plant alone, does not declare.
    int mes() {
        const int id = vendasDoMes("CREDITO PRESUMIDO NAS SAIDAS INTERNAS\nPEDIDO 4471", 9111);
        fx.notaSaida({.empresa = 3, .numero = "7001", .emissao = "2021-12-21"}).item({.quantidade = "8"});
        fx.notaSaida({.empresa = 1, .numero = "5103", .emissao = "2021-12-27"})
            .item({.quantidade = "2000", .valorUnitario = "25.00"});

        contaDeEnergia();
        unidades();
        blocosDK1(id);
        compraDeUsoEConsumo();
        fichaDoContraFile(producao_);
        blocoE(id);
        apuraEFecha(id);
        return id;
    }

    // Cleaning supplies bought from Sao Paulo with a rate difference of 25,55, which the plant books
    // as ICMS in C197 and pays by E116: the note carries an adjustment code of its own, its category
    // another.
    void compraDeUsoEConsumo() {
        exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I',"
             " gera_registro_e116_difal = 1 WHERE codigo_empresa = 1");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " codigo_ajuste_dif_aliquota) VALUES (502, 'USO E CONSUMO', 'MS70000001')");
        const std::string detergente =
            fx.produto({.descricao = "DETERGENTE ALCALINO CLORADO", .unidade = "UN", .ncm = "34022000", .tipoItem = 7});
        const long nota = fx.notaEntrada({.empresa = 1, .uf = "SP", .numero = "31877", .emissao = "2021-12-08"})
                              .observacao("MATERIAL DE USO E CONSUMO")
                              .item({.produto = detergente,
                                     .quantidade = "1",
                                     .valorUnitario = "500.00",
                                     .cfop = "2556",
                                     .valorDiferencial = "25.55",
                                     .codAjusteDifal = "MS10990002"})
                              .id();
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 502 WHERE id_nota_fiscal = " +
             std::to_string(nota));
    }

    // The plant's electricity bill of November's reading, entered in December, from the state's
    // utility, whose address (73 characters) 0150 cuts to 60.
    void contaDeEnergia() {
        const long energisa = fx.entidade({.nome = "ENERGISA MATO GROSSO DO SUL - DISTRIBUIDORA DE ENERGIA S.A."});
        exec("UPDATE norda_ven.entidade SET endereco = 'AVENIDA GURY MARQUES, 8000 - BLOCO ADMINISTRATIVO SALA 12 -"
             " UNIVERSITARIO' WHERE codigo_entidade = " +
             std::to_string(energisa));
        fx.notaEntrada({.empresa = 1,
                        .entidade = energisa,
                        .modelo = "06",
                        .serie = "U",
                        .numero = "2104417",
                        .emissao = "2021-11-30",
                        .entrada = "2021-12-02"})
            .item({.quantidade = "1", .valorUnitario = "4820.00", .cfop = "1252"});
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_ligacao = 3, cod_grupo_tensao = '8' WHERE modelo = '06'");
    }

    // Boxes of 18,5 kg of a material with its conversion and pieces of one without, on one purchase of
    // the plant; the material of the boxes has a second product, which is not its principal one.
    void unidades() {
        exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('CX', 'CAIXA'),"
             " ('PC', 'PECA') ON CONFLICT DO NOTHING");
        const std::string costela = fx.produto({.descricao = "COSTELA BOVINA CONGELADA"});
        const std::string musculo = fx.produto({.descricao = "MUSCULO BOVINO CONGELADO"});
        const long nota = fx.notaEntrada({.empresa = 1, .numero = "66120", .emissao = "2021-12-09"})
                              .item({.produto = costela, .quantidade = "40", .valorUnitario = "351.50"})
                              .item({.produto = musculo, .quantidade = "12", .valorUnitario = "48.00"})
                              .id();
        exec("INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao, codigo_barras)"
             " SELECT codigo_material, 'CX', 18.5, '7891234567895' FROM norda_ven.produto WHERE codigo_produto = '" +
             costela + "'");
        exec("UPDATE norda_nfe.item_nota SET unidade_medida = CASE numero_item WHEN 1 THEN 'CX' ELSE 'PC' END"
             " WHERE id_nota_fiscal = " +
             std::to_string(nota));
    }

    // Blocks D, K and 1 of the month:
    // - a CT-e the plant issued, and CT-e numbers voided by the plant and by the Dourados plant;
    // - the stock at the month's end, the branch's and the Dourados plant's cold rooms among it, the
    //   chilled beef's material with a second product, and the production month
    //   (tests/efd/support/MesDosBlocos.h), the striploin and the jerked beef with their technical
    //   sheets;
    // - NFC-e of the plant paid by credit and debit cards of one operator;
    // - the value added: cattle of a producer of Dourados bought in two units.
    void blocosDK1(int id) {
        efdtest::MesDosBlocos mes = dezembro();
        ctesEEstoque(mes);
        exec("INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, principal)"
             " SELECT 'R' || codigo_produto, codigo_material, 'CARNE BOVINA RESFRIADA A VACUO', 0"
             "   FROM norda_ven.produto WHERE descricao = 'CARNE BOVINA RESFRIADA'");
        producao_ = mes.producao();

        const long credpag = fx.entidade({.nome = "CREDPAG INSTITUICAO DE PAGAMENTO S.A."});
        exec("INSERT INTO norda_pdv.cartao_operadora VALUES (1, 'CREDPAG', " + std::to_string(credpag) + ")");
        exec("INSERT INTO norda_pdv.cartao_tarifa (id_cartao_tarifa, id_cartao_operadora, descricao, percentual_tarifa,"
             " tipo_tarifa) VALUES (11, 1, 'CREDITO', 2.5, 'C'), (12, 1, 'DEBITO', 1.2, 'D')");
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao) VALUES (1, 1, 'CAIXA LOJA')");
        const long nfce =
            fx.notaSaida({.empresa = 1, .modelo = "65", .serie = "2", .numero = "401", .emissao = "2021-12-05"})
                .item({.quantidade = "2", .valorUnitario = "50.00"})
                .id();
        exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (1, " +
             std::to_string(nfce) + ", 1)");
        exec("INSERT INTO norda_pdv.cupom_recebimento VALUES (11, 1, 11, 60.00), (12, 1, 12, 40.00)");

        gadoDoProdutor(id, "2021-12-06");
    }

    // The striploin's technical sheet (the production month's) also packs each kilogram in 0,02 roll
    // of vacuum film, a material nothing else in the month names, measured in a unit nothing else uses,
    // and takes the fore quarter as a registered substitute of its hind quarter, which the deboning
    // of order 101 consumed.
    void fichaDoContraFile(const efdtest::Producao& p) {
        exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('RL', 'ROLO')"
             " ON CONFLICT DO NOTHING");
        const long filme =
            fx.material({.descricao = "FILME PLASTICO PARA VACUO", .unidade = "RL", .ncm = "39201099", .tipoItem = 2});
        exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, codigo_material,"
             " quantidade, unidade_medida, tipo) VALUES (11, 1, " +
             std::to_string(filme) + ", 0.02, 'RL', 'I')");
        exec("INSERT INTO norda_pcp.ficha_tecnica_item_sub SELECT 1, codigo_material FROM norda_ven.produto"
             " WHERE codigo_produto = '" +
             p.dianteiro + "'");
    }

    // Block E beside the documents: the obligation of the ICMS to pay; the sales' presumed credit,
    // which the assessment enters (E111), and the FUNDERSUL the run charges on the sales of CFOP 5101
    // (E111, a special debit paid by E116); a debit entry the clerk typed (E111); and the month's IPI
    // assessment with an adjustment the clerk typed (E530).
    void blocoE(int id) {
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms (id_tabela_obrigacao_icms, codigo_obrigacao, descricao)"
             " VALUES (9001, '000', 'ICMS A RECOLHER')");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno,"
             " extra_apuracao, efd_gia) VALUES (9111, 'CREDITO PRESUMIDO DE CARNES', 'MS020001', 'C', 0, 0, 1),"
             " (9131, 'FUNDERSUL', 'MS050002', 'D', 0, 1, 1)");
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms (id_tabela_obrigacao_icms, codigo_obrigacao, descricao)"
             " VALUES (9002, '007', 'FUNDERSUL'), (9003, '008', 'DIFERENCIAL DE ALIQUOTA')");
        exec("UPDATE norda_fis.parametro_livros SET aliquota_fundersul = 0.5, id_historico_fundersul = 9131,"
             " id_tabela_obrigacao_fundersul = 9002, codigo_receita_fundersul = '3000', id_tabela_obrigacao_difal = "
             "9003,"
             " codigo_receita_difal = '1147' WHERE codigo_empresa = 1");
        exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (1, 5101)");
        exec("UPDATE norda_fis.apuracao_icms SET saida_credito_registro_e110 = 1, saida_registro_e111 = 0"
             " WHERE id_apuracao_icms = " +
             std::to_string(id));
        efdtest::AjustesApuracao aj(database);
        aj.item(id, {.id = 9101, .codigo = "MS000002", .valor = "120.00", .observacao = "DIFERENCA DE INVENTARIO"});
        aj.apuracaoIpi(id);
        aj.itemIpi(id, {.id = 9151,
                        .tipoHistorico = 'D',
                        .codigoHistorico = "199",
                        .valor = "7.00",
                        .observacao = "Ressarcimento de IPI"});
    }

    efdtest::Producao producao_;

    // "&Apurar" the day after the month, the clerk's payment data, and "Fechar".
    void apuraEFecha(int id) {
        const std::string a = std::to_string(id);
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 9001, codigo_receita_efd = '000',"
             " data_vencimento_recolher = '2022-01-10' WHERE id_apuracao_icms = " +
             a);
        value("SELECT demo.apura_mes(" + a + ", timestamp '2022-01-01 09:00')");
        value("SELECT demo.fecha_mes(" + a + ", timestamp '2022-01-05 16:00')");
    }
};

// The month as layout 3.0.6 writes it; its block E ties with its documents by the guide's rules.
TEST_F(Mes306Test, TheMonthWhole) {
    const std::string arquivo = gera(mes());
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-306.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

// The same month through layout 3.0.8: the lines in which the two files differ, each from one of
// the differences of layout 3.0.6.
TEST_F(Mes306Test, TheSameMonthThroughLayout308DiffersInTheDifferencesOf306) {
    const auto [de306, de308] = geraTambemPor(mes(), efd308::Leiaute308());
    using L = std::vector<std::string>;
    EXPECT_EQ(
        efdtest::SoEm(de306, de308),
        (L{// the layout's code
           "0000|015|0|01122021|31122021|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|281000131|5002704|||A|0|",
           // the striploin sheet's vacuum film and its unit, which only 0210's pass declares
           "0190|RL|ROLO|", "0200|M23|FILME PLASTICO PARA VACUO|||RL|02|39201099||39||||",
           // 0220 of the conversions alone, without bar code: the boxes, not the pieces nor the cattle's
           // head (units without a conversion)
           "0220|CX|18,5|",
           // 0210: the components of the striploin's and the jerked beef's technical sheets
           "0210|M23|0,020000|0,0000|", "0210|P00011|1,250000|0,0000|", "0210|M7|0,080000|0,0000|",
           "0210|P00012|1,400000|0,0000|",
           // the purchase's rate difference by its category's adjustment code alone, a special debit
           "C197|MS70000001||P00022|500,00|10,00|25,55|0,00|",
           // C500 ends at COD_CTA
           "C500|0|1|1006|06|00|U|||2104417|30112021|02122021|4820,00|0,00|4820,00|0,00|0,00|0,00|4820,00|819,40|0,00|0,00||"
           "79,53|366,32|3|08|||||||",
           // E110: the presumed credit from its E111 line, not from C197 (which 015 does not write), and
           // the rate difference among the special debits
           "E110|8863,12|0,00|120,00|0,00|5514,27|0,00|35,00|0,00|0,00|3433,85|0,00|3433,85|0,00|278,73|",
           // E111 lists the presumed credit the run entered, an automatic item as any other
           "E111|MS020001|CREDITO PRESUMIDO DE CARNES|35,00|",
           // E116 pays the FUNDERSUL and the rate difference under obligation 090 and the 2021 revenue
           // codes, whatever the company sets
           "E116|090|253,18|10012022|910||||Recolhimento da contribui\xE7\xE3o destinada ao FUNDERSUL|122021|",
           "E116|090|25,55|10012022|11410||||Diferencial de Aliquota|122021|",
           // K230's QTD_ENC a plain number
           "K230|05122021|05122021|3-202112|P00013|484|", "K230|05122021|06122021|7-202112|P00010|50|",
           // the deboned fore quarter, a registered substitute of the striploin sheet's hind quarter
           "K235|06122021|P00012|20,000|P00011|", "K230|05122021|05122021|7-202112|P00011|200|",
           "K230|28122021||7-202112|P00015|28,5|",
           // 1600 of the card receipts by the fee's type in place of 1601
           "1600|1014|60,00|40,00|"}));
    EXPECT_EQ(
        efdtest::SoEm(de308, de306),
        (L{"0000|016|0|01122021|31122021|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|281000131|5002704|||A|0|",
           // 0220 of every unit of the lines other than the material's, with its bar code
           "0220|CX|18,5||", "0220|PC|1||", "0220|UN|1||",
           // the presumed credit of the two equal lines, and the rate difference by the note's own code
           "C197|MS10000001|CR\xC9"
           "DITO PRESUMIDO||500,00|7,00|35,00|0,00|",
           "C197|MS10990002||P00022|500,00|10,00|25,55|0,00|",
           // C500 with the seven fields after COD_CTA
           "C500|0|1|1006|06|00|U|||2104417|30112021|02122021|4820,00|0,00|4820,00|0,00|0,00|0,00|4820,00|819,40|0,00|0,00||"
           "79,53|366,32|3|08||||||||||||||",
           // E110 sums C197's lines by their codes: the presumed credit and the rate difference (the
           // note's code, of a credit) among the document credits, E111 without the automatic item
           "E110|8863,12|0,00|120,00|0,00|5514,27|60,55|0,00|0,00|0,00|3433,85|0,00|3433,85|0,00|253,18|",
           // the FUNDERSUL under the company's obligation and revenue code; no rate difference to pay
           "E116|007|253,18|10012022|3000||||Recolhimento da contribui\xE7\xE3o destinada ao FUNDERSUL|122021|",
           "K230|05122021|05122021|3-202112|P00013|484,000|",
           "K230|05122021|06122021|7-202112|P00010|50,000|", "K235|06122021|P00012|20,000||",
           "K230|05122021|05122021|7-202112|P00011|200,000|", "K230|28122021||7-202112|P00015|28,500|",
           // the salt requisitioned for the chuck, which has no technical sheet: no consumption of 015's
           "K235|30122021|M7|5,000||",
           // the reprocessing order, which 015 has not
           "K260|108|P00010|26122021|10,000|27122021|10,000|", "K265|P00011|10,000|0|", "K265|M20|2,000|0|",
           "1601|1014||100,00|0,00|0,00|"}));
    // Alike in both: the utility's address cut to 60, the observation's line feed a blank, the
    // chilled beef's stock once under its principal product, one 1400 line of the cattle bought in
    // two units.
    for (const auto* a : {&de306, &de308}) {
        for (const auto& l : linhas(*a, "0150")) {
            if (l[2] == "ENERGISA MATO GROSSO DO SUL - DISTRIBUIDORA DE ENERGIA S.A.") {
                EXPECT_EQ(l[9], "AVENIDA GURY MARQUES, 8000 - BLOCO ADMINISTRATIVO SALA 12 -");
            }
        }
        EXPECT_EQ(linhas(*a, "0460").at(0),
                  (std::vector<std::string>{"0460", "000001", "CREDITO PRESUMIDO NAS SAIDAS INTERNAS PEDIDO 4471"}));
        std::size_t resfriada = 0;
        for (const auto& l : linhas(*a, "K200"))
            resfriada += l[2].find("P00004") != std::string::npos;
        EXPECT_EQ(resfriada, 1u);
        EXPECT_EQ(linhas(*a, "1400")[0], (std::vector<std::string>{"1400", "MS000101", "5003702", "8700,00"}));
    }
}

} // namespace
