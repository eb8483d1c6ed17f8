// Block D of the layouts of 2016 to 2020 (COD_VER 010 to 014): one month of transport and
// communication documents in March of each year, assessed and closed by the run, through the year's
// layout. D100 goes by its numbers with the voided CT-e number among them; a document is one line
// whatever its items' accounts (the largest from 2018, blank before); the cities are the CT-e's in
// 2020, the company's and the note's in 2018 and 2019, none before; D197 (2020 alone) sums equal
// item rows and writes a document's adjustments once, under its first observation.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using efd010test::de;
using efd010test::Leiaute;
using Linhas = std::vector<std::vector<std::string>>;
using Textos = std::vector<std::string>;

class BlocoD010Test : public efdtest::Mes316Test {
protected:
    BlocoD010Test()
        : Mes316Test("efd010bd_",
                     ", norda_fis.tabela_obrigacao_icms, norda_mat.categoria_nota_entrada, norda_fis.inutilizacao_cte,"
                     " norda_pec.frete_ctrc, norda_fis.cte",
                     {"norda_fis.sq_observacao_livro"}) {}

    void usa(const Leiaute& l) { usaLeiaute(l.leiaute(), std::string(l.mes) + "-01"); }
    std::string dia(const char* d) const { return inicio().substr(0, 8) + d; }

    // The month of the transport and communication documents (MesDosBlocos::transportes), the sale
    // the road consignment note carries among them, assessed and closed by the run.
    int mes() {
        empresaPrincipal();
        const int id = insereApuracao();
        const long carregada = fx.notaSaida({.emissao = dia("07")}).item().id();
        efdtest::MesDosBlocos(database, fx, inicio().substr(0, 7)).transportes(carregada);
        const std::string a = std::to_string(id);
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER'), (3, '003', 'DIFAL'),"
             " (9, '090', 'OUTRAS OBRIGACOES')");
        const std::string vencimento = dia("10");
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
             " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
        value("SELECT demo.apura_mes(" + a + ", timestamp '" + vencimento + " 09:00' + interval '25 days')");
        exec("UPDATE norda_fis.apuracao_difal SET id_tabela_obrigacao_icms = 3, codigo_receita_efd = '100102',"
             " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
        value("SELECT demo.fecha_mes(" + a + ", timestamp '" + vencimento + " 16:00' + interval '26 days')");
        return id;
    }

    // The records under each transport document, by number, as REG or, for D197, its code.
    static std::map<std::string, Textos> abaixo(const std::string& arquivo) {
        std::map<std::string, Textos> out;
        for (const auto& [numero, d] : documentos(arquivo))
            for (const auto& l : d.filhos) out[numero].push_back(l[0] == "D197" ? l[1] : l[0]);
        return out;
    }
};

struct Caso {
    const char* codVer;
    std::size_t camposD100;
    Textos cidades3101;      // COD_MUN_ORIG and COD_MUN_DEST of the interstate CT-e (25 fields)
    const char* conta88121;  // the account of the CT-e of two accounts
    const char* conta500;    // the account of the telephone bill
    std::map<std::string, Textos> abaixo; // the lines under the CT-es of the adjustments
    // The length of the long observation's D195 text: trimmed before the cut in 2016 and 2017 (247),
    // its three leading blanks counted from 2018 (244).
    std::size_t textoLongo;
    bool d101DaCompra; // a CT-e bought has its states' shares
};
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.codVer;
}

class BlocoD010CadaLeiaute : public BlocoD010Test, public ::testing::WithParamInterface<Caso> {};

TEST_P(BlocoD010CadaLeiaute, TheMonthsTransportAndCommunicationDocuments) {
    const Caso& c = GetParam();
    usa(de(c.codVer));
    const int id = mes();
    const std::string arquivo = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), Textos{});

    const Linhas d100 = linhas(arquivo, "D100");
    Textos numeros;
    for (const auto& l : d100) {
        numeros.push_back(l.at(8));
        EXPECT_EQ(l.size(), c.camposD100) << l.at(8);
    }
    // By number, the voided one among them, each document once whatever its accounts.
    EXPECT_EQ(numeros, (Textos{"3101", "3102", "3103", "77", "88120", "88121", "950"}));
    const auto ds = documentos(arquivo);
    // The voided number: its model, situation, series and number alone.
    Textos inutilizada{"D100", "1", "0", "", "57", "05", "1", "", "3102"};
    inutilizada.resize(c.camposD100);
    EXPECT_EQ(ds.at("3102").d100, inutilizada);
    EXPECT_TRUE(ds.at("3102").filhos.empty());
    if (c.camposD100 == 25) {
        EXPECT_EQ((Textos{ds.at("3101").d100.at(23), ds.at("3101").d100.at(24)}), c.cidades3101);
    }
    EXPECT_EQ(ds.at("88121").d100.at(22), c.conta88121);
    EXPECT_EQ(ds.at("88121").d100.at(14), "300,00");
    EXPECT_EQ(ds.at("3101").de("D101"), (Linhas{{"D101", "0,00", "60,00", "0,00"}}));

    // The road consignment note with its freight bill, the sale it carries and its total; the
    // transport note with its services and its trip.
    EXPECT_EQ(abaixo(arquivo).at("77"), (Textos{"D130", "D160", "D162", "D190"}));
    EXPECT_EQ(ds.at("77").de("D130").at(0),
              (Textos{"D130", "", "", "1", "5003702", "5008305", "HRT4J21", "350,00", "5,00", "10,00", "12,50", "2,50",
                      "350,00", "MS"}));
    EXPECT_EQ(ds.at("950").de("D110").size(), 2u);
    EXPECT_EQ(ds.at("950").de("D120"), (Linhas{{"D120", "5006606", "5002704", "QWE9R87", "MS"}}));

    for (const char* numero : {"3103", "88120"}) EXPECT_EQ(abaixo(arquivo).at(numero), c.abaixo.at(numero)) << numero;
    if (leiaute().tem("Q_RegistroD197")) {
        // The two equal rows of the rate difference and of FUNDERSUL, each summed.
        EXPECT_EQ(ds.at("88120").de("D197").at(0), (Textos{"D197", "MS70000001", "", ds.at("88120").de("D197")[0][3],
                                                           "600,00", "10,00", "30,00", "0,00"}));
        EXPECT_EQ(ds.at("3103").de("D197").at(0),
                  (Textos{"D197", "MS70000002", "", ds.at("3103").de("D197")[0][3], "0,00", "0,00", "12,34", "0,00"}));
    }
    EXPECT_EQ(ds.at("88121").de("D195").at(0).at(2), std::string(c.textoLongo, 'X'));

    // One line per telephone bill, over both its accounts.
    const Linhas d500 = linhas(arquivo, "D500");
    ASSERT_EQ(d500.size(), 1u);
    EXPECT_EQ(d500[0].at(11), "330,00");
    EXPECT_EQ(d500[0].at(22), c.conta500);
    const Linhas d590 = linhas(arquivo, "D590");
    ASSERT_EQ(d590.size(), 1u);
    EXPECT_EQ(d590[0].at(4), "330,00");

    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
}

// The sources of block D read for the month (gera compares them with the reads per document), each
// opened once for D100's walk.
TEST_P(BlocoD010CadaLeiaute, EachSourceReadForTheMonthIsOpenedOncePerWalk) {
    usa(de(GetParam().codVer));
    verificaLidasDoMes(mes(), {{"Q_RegistroD110", 1}, {"Q_RegistroD120", 1}, {"Q_RegistroD190", 1},
                               {"Q_RegistroD195", 1}});
}

// D101 of a CT-e bought between states: from 2017 on beside the issued one's, in 2016 the issued
// one's alone.
TEST_P(BlocoD010CadaLeiaute, TheStatesSharesOfTheDocumentsBought) {
    const Caso& c = GetParam();
    usa(de(c.codVer));
    empresaPrincipal();
    const int id = insereApuracao();
    fx.notaSaida({.uf = "SP", .modelo = "57", .numero = "3101", .emissao = dia("05")})
        .item({.quantidade = "1", .valorUnitario = "1500.00", .difalDestino = "60.00", .aliquotaInternaDestino = "18",
               .servico = true});
    const long comprado = fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "88120", .emissao = dia("10")})
                              .item({.quantidade = "1", .valorUnitario = "300.00"})
                              .id();
    exec("UPDATE norda_nfe.item_nota SET valor_icms_inter_uf_destino = 9.00, aliquota_interna_uf_destino = 17,"
         " valor_icms_inter_uf_rem = 6.00 WHERE id_nota_fiscal = " + std::to_string(comprado));
    const std::string arquivo = gera(id);
    const auto ds = documentos(arquivo);
    EXPECT_EQ(ds.at("3101").de("D101"), (Linhas{{"D101", "0,00", "60,00", "0,00"}}));
    const Linhas compra = c.d101DaCompra ? Linhas{{"D101", "0,00", "6,00", "9,00"}} : Linhas{};
    EXPECT_EQ(ds.at("88120").de("D101"), compra);
}

const std::map<std::string, Textos> kSemD197 = {{"3103", {"D190", "D195", "D195"}}, {"88120", {"D190", "D195"}}};

INSTANTIATE_TEST_SUITE_P(
    Leiautes, BlocoD010CadaLeiaute,
    ::testing::Values(
        Caso{"010", 23, {}, "", "", kSemD197, 247, false},
        Caso{"011", 23, {}, "", "", kSemD197, 247, true},
        // From 2018 the cities: the company's (Campo Grande) and the consumer's (São Paulo).
        Caso{"012", 25, {"5002704", "3550308"}, "3.1.02.009", "3.2.05.004", kSemD197, 244, true},
        Caso{"013", 25, {"5002704", "3550308"}, "3.1.02.009", "3.2.05.004", kSemD197, 244, true},
        // 2020: the CT-e's own (Dourados to Campinas); the adjustments once, under the first observation.
        Caso{"014", 25, {"5003702", "3509502"}, "3.1.02.009", "3.2.05.004",
             {{"3103", {"D190", "D195", "MS70000002", "D195"}}, {"88120", {"D190", "D195", "MS70000001"}}}, 244, true}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string("COD_VER_") + i.param.codVer; });

} // namespace
