// The 2014 layout (COD_VER 008): the fixture month of the 2015 layout in March 2014, with what the
// 2014 file writes otherwise, whole against its golden copy, written both ways, and through the 2015
// layout, whose lines differ where the two layouts do.
#include "tests/efd/v005-009/Mes009Test.h"

#include "tests/efd/support/Diferencas.h"
#include "tests/efd/support/MesDoBloco1.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaTotais.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;

std::string kAbertura(const char* codVer) {
    return std::string("0000|") + codVer +
           "|0|01032014|31032014|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|283746157|5002704|||A|0|";
}

class Mes008 : public efd009test::Mes009Test {
protected:
    Mes008()
        : Mes009Test("efd008_mes_", ", norda_mat.familia, norda_mat.estoque, norda_mat.saldo_almoxarifado,"
                                    " norda_pcp.custo_produto, norda_fis.inventario_efd, norda_ven.invoice,"
                                    " norda_ven.ordem_venda") {}
    void SetUp() override {
        Mes009Test::SetUp();
        usaLeiaute(efd213::Leiaute213(), "2014-03-01");
    }

    // March 2014, of the 2015 month and what the 2014 file shows otherwise: the assessment asks for
    // block K; the stock inventoried on the 20th, with the chilled beef also in the cold-storage
    // company's store and the tanner's hides we keep; a sale with ST inside the state and a debit
    // adjustment of that ST; the substitute's registration stored with its dots; two export invoices of
    // the month, one whose notes all left in February, one with a note of the month.
    int mes2014() {
        return mes("2014-03", [this](int id) {
            const std::string a = std::to_string(id);
            exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1 WHERE id_apuracao_icms = " + a);
            fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
            efdtest::MesDosBlocos blocos(database, fx, "2014-03");
            blocos.estoque();
            blocos.inventario();
            inventario = efd316::OpcoesInventario{.geraBlocoH = true, .dataBase = *text::strToDateTime("2014-03-20")};
            const long pantanal = std::stol(
                value("SELECT codigo_entidade FROM norda_ven.entidade WHERE nome = 'SUPERMERCADOS PANTANAL LTDA'"));
            fx.notaSaida({.empresa = 1, .entidade = pantanal, .emissao = "2014-03-18"})
                .item({.baseSt = "100.00", .aliquotaSt = "17"});
            aj.st(id, {.id = 51, .uf = "MS", .vencimento = "2014-04-10"});
            exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao,"
                 " efd_gia) VALUES (951, 'OUTROS DEBITOS ST', 'D', 0, 0, 1)");
            exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st,"
                 " id_historico_icms, codigo_ajuste, valor) VALUES (951, 51, 951, 'MS100001', 5.00)");
            blocos.exportacao(false);
            efdtest::MesDoBloco1(database, fx, "2014-03").exportacaoDireta();
            // The second's first order shipped in the month instead, on a note without ICMS.
            const long doMes =
                fx.notaSaida({.empresa = 1, .uf = "SP", .emissao = "2014-03-04"})
                    .item({.produto = value("SELECT codigo_produto FROM norda_ven.produto"
                                            " WHERE descricao = 'LINGUA BOVINA CONGELADA'"),
                           .quantidade = "5000", .valorUnitario = "18.00", .cfop = "7101", .aliquotaIcms = "0",
                           .baseIcms = "0"})
                    .id();
            exec("UPDATE norda_ven.ordem_venda SET id_nota_fiscal = " + std::to_string(doMes) +
                 " WHERE id_ordem_venda = 74");
            exec("UPDATE norda_fis.substituto_tributario SET inscricao_estadual ="
                 " regexp_replace(inscricao_estadual, '^(...)(...)(...)(...)$', '\\1.\\2.\\3.\\4')");
        });
    }
};

TEST_F(Mes008, TheMonthWholeAndThroughItsParent) {
    // Both files pass the block-9 check and their COD_VER's published field counts; the 2014 file
    // declares in block 0 every participant, unit, item, information and observation it names.
    const int id = mes2014();
    ASSERT_EQ(value("SELECT inscricao_estadual FROM norda_fis.substituto_tributario"), "135.792.465.469");
    const auto [deste, doPai] = geraTambemPor(id, efd214::Leiaute214());
    EXPECT_EQ(efdtest::NaoDeclarados(deste), Textos{});
    EXPECT_TRUE(testsupport::MatchesGolden(deste, "efd/v005-009/golden/EFD-213.txt"));
    // Each note's C190 lines and its C100's goods add the values its item lines write; block E's
    // amounts have their two decimals.
    EXPECT_EQ(efdtest::FalhasTotais(deste, {"C190.", "C100.VL_MERC"}), std::vector<std::string>{});
    EXPECT_EQ(efdtest::ValoresSemDuasCasas(deste), std::vector<std::string>{});
    EXPECT_EQ(linhas(deste, "0000")[0][1], "008");
    // Block K asked for, yet no K line and no K row in 9900.
    for (const auto& l : efdtest::Linhas(deste)) {
        ASSERT_FALSE(l.empty());
        EXPECT_NE(l[0][0], 'K') << l[0];
        if (l[0] == "9900") {
            EXPECT_NE(l.at(1)[0], 'K') << l[1];
        }
    }
    // 0460 declares each code once; no voided NFC-e number (the 2014 guide voids the NF-e's alone).
    EXPECT_EQ(efd009test::Repetidos(deste, "0460"), Textos{});
    EXPECT_EQ(efd009test::NfceInutilizadas(deste), 0u);
    const auto regras = efdtest::RegrasBlocoE(deste);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    // The lines that differ are the two layouts' differences: COD_VER; the ST debit coded by its
    // state; the inventory dated on the period's last day, every item the
    // company's own, without the value for the income tax. The 2015 file adds the frozen beef's owner,
    // the cold-storage company, in 0150, and the export whose notes all left in February (1100, 1105
    // and the items 0200 declares for it), which the 2014 file leaves out; the export with a note of
    // the month is in both. Block K, asked for, is in neither (it came into force in 2016), nor the
    // tanner and its hides only block K would name.
    // The NFC-e declares its ICMS base and value, as its C190 lines total them (both layouts): the
    // guide leaves only its participant and its ST, IPI, PIS and COFINS amounts empty.
    const std::string nfce = "C100|1|0||65|00|2|1016|50140347391258000120650020000010161080457174|07032014|07032014|"
                             "250,00|0|0,00|0,00|250,00|9|0,00|0,00|0,00|250,00|42,50||||||||";
    Textos c100;
    for (const auto& campos : linhas(deste, "C100")) {
        std::string t;
        for (const auto& c : campos) t += c + "|";
        c100.push_back(t);
    }
    EXPECT_NE(std::find(c100.begin(), c100.end(), nfce), c100.end());
    EXPECT_EQ(
        efdtest::SoEm(deste, doPai),
        (Textos{kAbertura("008"), "E220|MS109999|OUTROS DEBITOS ST|5,00|",
                "H005|31032014|422543,48|01|", "H010|M10|CX|35,000|46,250000|1618,75|0|||246|",
                "H010|M12|UN|500,000|0,000000|0,00|0|||246|", "H010|P00007|KG|1650,500|31,460000|51924,73|0|||246|",
                "H010|P00008|KG|18000,000|20,500000|369000,00|0|||246|"}));
    EXPECT_EQ(efdtest::SoEm(doPai, deste),
              (Textos{kAbertura("009"),
                      "0150|1035|FRIGOARMAZEM LOGISTICA LTDA|01058|30001035000106||282320857|5002704||AVENIDA BRASIL|"
                      "100||CENTRO|",
                      "0200|P00013|CARNE BOVINA CONGELADA|||KG|04|02013000||02|||",
                      "0200|P00014|FIGADO BOVINO CONGELADO|||KG|04|02013000||02|||",
                      "E220|MS100001|OUTROS DEBITOS ST|5,00|", "H005|20032014|422543,48|01|",
                      "H010|M10|CX|35,000|46,250000|1618,75|0|||246|1618,75|",
                      "H010|M12|UN|500,000|0,000000|0,00|0|||246|0,00|",
                      "H010|P00007|KG|1650,500|31,460000|51924,73|0|||246|51924,73|",
                      "H010|P00008|KG|18000,000|20,500000|369000,00|1|1035||246|369000,00|",
                      "1100|0|71|12032014|0|240312345001|12032014|BL-778812|12032014|02042014|10|160|",
                      "1105|55|1|1041|50140247391258000120550010000010411082436921|26022014|P00013|",
                      "1105|55|1|1042|50140247391258000120550010000010421082516116|27022014|P00013|",
                      "1105|55|1|1042|50140247391258000120550010000010421082516116|27022014|P00014|"}));
    // The substitute's registration without its dots.
    EXPECT_EQ(linhas(deste, "0015"), (std::vector<Textos>{{"0015", "SP", "135792465469"}}));
}

} // namespace
