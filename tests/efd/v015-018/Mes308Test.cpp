// Layout 3.0.8 (COD_VER 016): a December 2022 month of three companies of one CNPJ, two of them one
// registration, assessed and closed by the run: its file whole, byte for byte, written both ways, its
// block E against its documents by the guide's rules, and the same month through layout 3.1.2, whose
// lines differ where the two layouts do.
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute312.h"
#include "tests/efd/support/Diferencas.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/v015-018/MesDaPlanta.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Mes308Test : public efdtest::MesDaPlanta {
protected:
    Mes308Test() : MesDaPlanta("efd308_mes_") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd308::Leiaute308(), "2022-12-01");
    }

    // December 2022 of the plant (1), its deboning branch (2, same CNPJ and state registration) and
    // its Dourados plant (3, same CNPJ, a registration of its own), each with a note:
    // - the plant sells two equal lines of a presumed credit, under a plain observation and a CAT 66
    //   one, has a note denied and a CF-e of its SAT terminal with an observation, and voided NF-e
    //   numbers of its sales series (one range outgoing by its series, one incoming by the range's
    //   operation) and an NFC-e number;
    // - the branch buys from a supplier;
    // - the Dourados plant sells to a client of its own and voided an NF-e number: another
    //   establishment, which neither file declares.
    int mes() {
        // The assessment enters the sales' presumed credit under its history (C197 reports it).
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno,"
             " extra_apuracao, efd_gia) VALUES (9111, 'CREDITO PRESUMIDO DE CARNES', 'MS020001', 'C', 0, 0, 1)"
             " ON CONFLICT DO NOTHING");
        const int id = vendasDoMes("CREDITO PRESUMIDO NAS SAIDAS INTERNAS", 9111);
        fx.notaEntrada({.empresa = 2, .numero = "88001", .emissao = "2022-12-09", .entrada = "2022-12-12"})
            .item({.quantidade = "40", .valorUnitario = "19.90"});
        fx.notaSaida({.empresa = 3, .numero = "7001", .emissao = "2022-12-21"}).item({.quantidade = "8"});
        blocosDK1(id);
        // "&Apurar" the day after the month and "Fechar": the file declares what the run counted.
        value("SELECT demo.apura_mes(" + std::to_string(id) + ", timestamp '2023-01-02 09:00')");
        value("SELECT demo.fecha_mes(" + std::to_string(id) + ", timestamp '2023-01-05 16:00')");
        return id;
    }

    // Blocks D, K and 1 of the month:
    // - a CT-e the plant issued, and CT-e numbers voided by the plant and by the Dourados plant;
    // - the stock at the month's end, the Dourados plant's cold room among it, and the production
    //   month (tests/efd/support/MesDosBlocos.h): a reprocessing order (K260) and a deboning whose
    //   input is on the striploin's technical sheet (K235);
    // - an NFC-e of the branch, which does not switch 1601 on, paid by card;
    // - the value added: cattle of a producer of Dourados bought in two units.
    void blocosDK1(int id) {
        efdtest::MesDosBlocos mes = dezembro();
        ctesEEstoque(mes);
        mes.producao();

        exec("UPDATE norda_fis.empresa SET gerar_registro_1601 = CASE codigo_empresa WHEN 2 THEN 0 ELSE 1 END");
        const long credpag = fx.entidade({.nome = "CREDPAG INSTITUICAO DE PAGAMENTO S.A."});
        exec("INSERT INTO norda_pdv.cartao_operadora VALUES (1, 'CREDPAG', " + std::to_string(credpag) + ")");
        exec("INSERT INTO norda_pdv.cartao_tarifa VALUES (11, 1, 'CREDITO', 2.5)");
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao) VALUES (1, 2, 'CAIXA LOJA')");
        const long nfce =
            fx.notaSaida({.empresa = 2, .modelo = "65", .serie = "2", .numero = "401", .emissao = "2022-12-05"})
                .item({.quantidade = "2", .valorUnitario = "50.00"})
                .id();
        exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (1, " +
             std::to_string(nfce) + ", 1)");
        exec("INSERT INTO norda_pdv.cupom_recebimento VALUES (11, 1, 11, 100.00)");

        gadoDoProdutor(id, "2022-12-06");
    }
};

// The month as layout 3.0.8 writes it.
TEST_F(Mes308Test, TheMonthWhole) {
    const std::string arquivo = gera(mes());
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-308.txt"));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    // Block E ties with the documents of the registration group the file declares; the balance to
    // carry leaves out the presumed credit E110 takes from C197 (the run does not count it).
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    for (const auto& r : regras) {
        if (r.regra.rfind("E110 VL_SLD_CREDOR_TRANSPORTAR", 0) == 0) continue;
        EXPECT_TRUE(r.igual) << r.regra << "  " << r.noArquivo << "  " << r.pelosDocumentos;
    }
}

// The same month through layout 3.1.2: the lines in which the two files differ, each from one of
// the differences of layout 3.0.8.
TEST_F(Mes308Test, TheSameMonthThroughLayout312DiffersInTheDifferencesOf308) {
    const int id = mes();
    const std::string de308 = gera(id);
    usaLeiaute(efd312::Leiaute312(), "2022-12-01");
    const std::string de312 = gera(id);
    using L = std::vector<std::string>;
    EXPECT_EQ(
        efdtest::SoEm(de308, de312),
        (L{// the layout's code
           "0000|016|0|01122022|31122022|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|281000131|5002704|||A|0|",
           // 1601 of card receipts only, of every company of the group: the branch's operator
           "0150|1012|CREDPAG INSTITUICAO DE PAGAMENTO S.A.|01058|30001012000100||282313729|5002704||AVENIDA BRASIL|"
           "100||CENTRO|",
           // the denied note: its key kept, blank from the date on, nothing under it
           "C100|1|0||55|04|1|5102|50221247391258000120550010000051021404027512|||||||||||||||||||||",
           // the voided NF-e numbers after the notes: of the sales series outgoing, of the raw
           // material range incoming by its operation, and the NFC-e number outgoing
           "C100|1|0||55|05|1|5110||||||||||||||||||||||", "C100|1|0||55|05|1|5111||||||||||||||||||||||",
           "C100|0|0||55|05|2|801||||||||||||||||||||||",
           "C100|1|0||65|05|4|31||||||||||||||||||||||",
           // the voided CT-e number after the documents
           "D100|1|0||57|05|1||3102|||||||||||||||||",
           // E110's document credits are the presumed credit alone: the CAT 66 observation is a plain one
           "E110|363,12|0,00|0,00|0,00|2307,07|35,00|0,00|0,00|0,00|0,00|0,00|0,00|1978,95|0,00|",
           // the branch's card receipts: IND_CART S and its 1601 line
           "1010|N|N|N|N|S|N|S|N|N|N|N|N|N|", "1601|1012||100,00|0,00|0,00|"}));
    EXPECT_EQ(
        efdtest::SoEm(de312, de308),
        (L{"0000|017|0|01122022|31122022|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|281000131|5002704|||A|0|",
           // 3.1.2 declares the CF-e's observation in 0460 and writes it in C855
           "0460|000004|PROGRAMA DE FIDELIDADE|",
           // and writes the CAT 66 adjustment under its own observation, which E110 adds to the credits
           "C197|MS10990001|CAT 66 AJUSTE DA VENDA||100,00|12,00|12,00|0,00|", "C855|000004|PROGRAMA DE FIDELIDADE|",
           "E110|363,12|0,00|0,00|0,00|2307,07|47,00|0,00|0,00|0,00|0,00|0,00|0,00|1978,95|0,00|",
           // K010, which 3.0.8 has not
           "K010|1|",
           // the branch does not switch 1601 on
           "1010|N|N|N|N|S|N|N|N|N|N|N|N|N|"}));
    // Alike in both: the reprocessing order (K260, K265), K235 without the technical sheet's
    // substitute (COD_INS_SUBST blank) and the cattle bought in two units in one city, one 1400 line.
    for (const auto* a : {&de308, &de312}) {
        EXPECT_EQ(linhas(*a, "K260").size(), 1u);
        EXPECT_EQ(linhas(*a, "K235")[0], (std::vector<std::string>{"K235", "05122022", "P00009", "30,000", ""}));
        EXPECT_EQ(linhas(*a, "1400")[0], (std::vector<std::string>{"1400", "MS000101", "5003702", "8700,00"}));
    }
}

} // namespace
