// Block 1 of the layouts of 2016 to 2020 (COD_VER 010 to 014): the empty month, the exports, the
// value added, the card receipts and the contingency forms of each layout, each month in March of
// the layout's year; and what 2020 writes otherwise than its parent.
#include "efd/v010-014/Leiautes.h"
#include "efd/v015-018/Leiaute306.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDoBloco1.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Referencias.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using efd010test::de;
using efd010test::Leiaute;
using Textos = std::vector<std::string>;

// What one layout writes for each of the block's groups.
struct Caso {
    const char* codVer;
    int campos1010;   // 1010's field count, REG included
    bool blocoB;      // the empty block B (B001, B990)
    bool declaracao;  // 1100's IND_DOC, NRO_DE and DT_DE from the invoice's declaration
    bool natureza;    // NAT_EXP 1 for an indirect export, NRO_RE and DT_RE for type 0 alone
    bool r1110;       // 1110 and its pass
    bool propriedade; // 1400 at the rural property's city
    bool operadora;   // 1600 takes a receipt under its own operator alone
};
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.codVer;
}

const Caso kCasos[] = {
    {"010", 10, false, false, false, false, false, true}, {"011", 10, false, true, false, false, false, true},
    {"012", 10, false, true, false, false, false, true},  {"013", 13, true, true, false, false, false, false},
    {"014", 14, true, true, true, true, true, false},
};

class Bloco1010Test : public efdtest::Mes316Test {
protected:
    Bloco1010Test()
        : Mes316Test("efd010b1_",
                     ", norda_ven.invoice, norda_ven.ordem_venda, norda_fin.pdv, norda_mat.categoria_nota_entrada,"
                     " norda_pec.propriedade_rural, norda_fis.parametro_dipam, norda_ven.parametros_nfe_contingencia,"
                     " norda_mat.inutilizacao_nfe") {}

    void usa(const Leiaute& l) { usaLeiaute(l.leiaute(), std::string(l.mes) + "-01"); }
    // A day of March of the layout's year as the file writes it: data("05") is "05032020".
    std::string data(const char* dia) const { return std::string(dia) + "03" + inicio().substr(0, 4); }

    // The lines of one block, each as its fields joined by "|".
    static Textos bloco(const std::string& arquivo, char letra) {
        Textos out;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty() || l[0].size() != 4 || l[0][0] != letra) continue;
            std::string t;
            for (const auto& c : l) t += c + "|";
            out.push_back(t);
        }
        return out;
    }
    // 1010's indicators IND_EXP, IND_VA, IND_CART and IND_FORM, joined.
    static std::string indicadores(const std::string& arquivo) {
        const auto l = linhas(arquivo, "1010").at(0);
        return l.at(1) + l.at(5) + l.at(7) + l.at(8);
    }
};

class Bloco1010CadaLeiaute : public Bloco1010Test, public ::testing::WithParamInterface<Caso> {
protected:
    void SetUp() override {
        Bloco1010Test::SetUp();
        usa(de(GetParam().codVer));
    }
};

// A month with nothing in it: block B only from 2019 on (B001 without data, B990 counting 2), and in
// every layout 1001 with data, 1010 of the layout's field count all "N", 1990 counting 3.
TEST_P(Bloco1010CadaLeiaute, TheEmptyMonth) {
    const Caso& c = GetParam();
    const std::string a = geraVerificado(apuracao());
    EXPECT_EQ(bloco(a, 'B'), (c.blocoB ? Textos{"B001|1|", "B990|2|"} : Textos{}));
    std::string l1010 = "1010|";
    for (int i = 1; i < c.campos1010; ++i) l1010 += "N|";
    EXPECT_EQ(bloco(a, '1'), (Textos{"1001|0|", l1010, "1990|3|"}));
}

// A direct export (invoice 52, simplified declaration, shipped on the 5th) and an indirect one
// (invoice 51, declaration of type 0, shipped on the 12th): 1100 by the shipping date, then the
// invoice; 1105 by the notes' access keys; 1110 and its pass only in 2020, the pass over the indirect
// export's purchases alone, as 1110 writes them, so the supplier and unit the direct export's order
// names are declared in no layout (no record names them); every layout declares the exported items.
TEST_P(Bloco1010CadaLeiaute, TheExports) {
    const Caso& c = GetParam();
    const int id = apuracao();
    efdtest::MesDosBlocos blocos(database, fx, std::string(de(c.codVer).mes));
    blocos.exportacao(true);
    efdtest::MesDoBloco1(database, fx, std::string(de(c.codVer).mes)).exportacaoDireta();
    const std::string a = geraVerificado(id);
    const std::string ano = inicio().substr(0, 4);
    const std::string avb51 = "0204" + ano;
    Textos esperado;
    if (!c.declaracao)
        esperado = {"1100|0|74|" + data("05") + "|0|200305555001|" + data("05") + "|BL-550101|" + data("05") + "|" +
                        data("09") + "|10|160|",
                    "1100|0|71|" + data("12") + "|0|240312345001|" + data("12") + "|BL-778812|" + data("12") + "|" +
                        avb51 + "|10|160|"};
    else if (!c.natureza)
        esperado = {"1100|1|2200305555|" + data("03") + "|0|200305555001|" + data("05") + "|BL-550101|" + data("05") +
                        "|" + data("09") + "|10|160|",
                    "1100|0|2240312345|" + data("08") + "|0|240312345001|" + data("12") + "|BL-778812|" + data("12") +
                        "|" + avb51 + "|10|160|"};
    else
        esperado = {"1100|1|2200305555|" + data("03") + "|0|||BL-550101|" + data("05") + "|" + data("09") + "|10|160|",
                    "1100|0|2240312345|" + data("08") + "|1|240312345001|" + data("12") + "|BL-778812|" + data("12") +
                        "|" + avb51 + "|10|160|"};
    Textos l1100;
    for (const auto& l : bloco(a, '1'))
        if (l.rfind("1100|", 0) == 0) l1100.push_back(l);
    EXPECT_EQ(l1100, esperado);
    // The notes of 1105 in file order, by their issue day in February.
    std::string dias;
    for (const auto& l : linhas(a, "1105")) dias += l.at(5).substr(0, 2) + " ";
    EXPECT_EQ(dias, "15 16 26 27 27 ");
    EXPECT_EQ(linhas(a, "1110").size(), c.r1110 ? 3u : 0u);
    EXPECT_FALSE(temLinha(a, "0150", 2, "FRIGORIFICO PARCEIRO DO PANTANAL LTDA"));
    EXPECT_EQ(temLinha(a, "0150", 2, "COMERCIAL EXPORTADORA PANTANAL LTDA"), c.r1110);
    EXPECT_FALSE(temLinha(a, "0190", 1, "PC"));
    EXPECT_EQ(temLinha(a, "0200", 2, "LINGUA BOVINA CONGELADA"), true);
    EXPECT_EQ(indicadores(a), "SNNN");
}

// A producer's cattle of one product in two units (450 kg, then one head) bought in Dourados and
// raised on a farm of Ponta Porã: one 1400 line of the category's code, the two units summed, at the
// farm's city in 2020 and the producer's before; block 0 declares both units.
TEST_P(Bloco1010CadaLeiaute, TheValueAddedOfAnItemInTwoUnits) {
    const Caso& c = GetParam();
    const int id = apuracao();
    gadoDoProdutor(id, std::string(de(c.codVer).mes) + "-06");
    exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, cep) VALUES (81, 'FAZENDA BOA VISTA',"
         " '79900000')");
    exec("UPDATE norda_nfe.nota_fiscal SET id_propriedade_rural = 81 WHERE origem = 'FE'");
    const std::string a = geraVerificado(id);
    Textos l1400;
    for (const auto& l : bloco(a, '1'))
        if (l.rfind("1400|", 0) == 0) l1400.push_back(l);
    EXPECT_EQ(l1400, Textos{std::string("1400|MS000101|") + (c.propriedade ? "5006606" : "5003702") + "|8700,00|"});
    EXPECT_TRUE(temLinha(a, "0190", 1, "KG"));
    EXPECT_TRUE(temLinha(a, "0190", 1, "UN"));
    EXPECT_EQ(indicadores(a), "NSNN");
}

// Card receipts of NFC-e through the CREDPAG operator, its entity's id as COD_PART: 60,00 and 40,00 on
// the 5th and 25,00 at 23:59 of the 31st, counted in every layout; 30,00 whose receipt names the other
// operator and 10,00 whose receipt names none, counted from 2019 on.
TEST_P(Bloco1010CadaLeiaute, TheCardReceipts) {
    const Caso& c = GetParam();
    const int id = apuracao();
    const std::string mes(de(c.codVer).mes);
    auto nfce = [&](const std::string& emissao) {
        return fx.notaSaida({.modelo = "65", .serie = "2", .emissao = emissao})
            .item({.quantidade = "1", .valorUnitario = "100.00"})
            .id();
    };
    efdtest::MesDoBloco1(database, fx, mes).cartoes(nfce(mes + "-05"));
    const long rede = fx.entidade({.nome = "REDECARTAO MEIOS DE PAGAMENTO LTDA"});
    exec("INSERT INTO norda_pdv.cartao_operadora VALUES (2, 'REDE', " + std::to_string(rede) + ")");
    int cupom = 1;
    for (const auto& [emissao, tarifa, operadora, valor] :
         std::vector<std::tuple<std::string, int, const char*, const char*>>{{mes + "-31 23:59:00", 11, "1", "25.00"},
                                                                             {mes + "-10", 11, "2", "30.00"},
                                                                             {mes + "-11", 12, "NULL", "10.00"}}) {
        ++cupom;
        exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (" + std::to_string(cupom) +
             ", " + std::to_string(nfce(emissao)) + ", " + std::to_string(efdtest::MesDoBloco1::kCaixa) + ")");
        exec("INSERT INTO norda_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, id_cartao_tarifa, valor,"
             " id_cartao_operadora) VALUES (" + std::to_string(cupom * 10) + ", " + std::to_string(cupom) + ", " +
             std::to_string(tarifa) + ", " + valor + ", " + operadora + ")");
    }
    const std::string a = geraVerificado(id);
    const std::string credpag = value("SELECT codigo_entidade FROM norda_pdv.cartao_operadora WHERE id_cartao_operadora = 1");
    Textos l1600;
    for (const auto& l : bloco(a, '1'))
        if (l.rfind("1600|", 0) == 0) l1600.push_back(l);
    EXPECT_EQ(l1600, Textos{"1600|" + credpag + "|" + (c.operadora ? "85,00|40,00|" : "115,00|50,00|")});
    EXPECT_TRUE(temLinha(a, "0150", 1, credpag));
    EXPECT_EQ(indicadores(a), "NNSN");
}

// Contingency: NF-e 1201 to 1204 of series 1 on security forms under an authorisation, 1203 cancelled
// afterwards and 1205 to 1206 voided on the 23rd (1190 to 1191, voided early in the month, lie
// outside the run), and NF-e 3001 of series 3 in FS-DA without one: alike in every layout.
TEST_P(Bloco1010CadaLeiaute, TheContingencyForms) {
    const std::string mes(de(GetParam().codVer).mes);
    const std::string ano = mes.substr(0, 4);
    const int id = apuracao();
    for (const char* numero : {"1201", "1202", "1203", "1204"})
        fx.notaSaida({.numero = numero,
                      .emissao = mes + "-22",
                      .situacao = std::string(numero) == "1203" ? testsupport::Situacao::Cancelada
                                                                : testsupport::Situacao::Autorizada})
            .item();
    fx.notaSaida({.serie = "3", .numero = "3001", .emissao = mes + "-25"}).item();
    exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2 WHERE documento LIKE '120_'");
    exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 5 WHERE documento = '3001'");
    exec("INSERT INTO norda_ven.parametros_nfe_contingencia VALUES (1, 1, '1', '" + ano + "/0045', '" + mes +
         "-01', NULL)");
    exec("INSERT INTO norda_mat.inutilizacao_nfe VALUES (1, 1, '1', 1205, 1206, '" + mes + "-23'), (2, 1, '1', 1190,"
         " 1191, '" + mes + "-02')");
    const std::string a = geraVerificado(id);
    Textos formularios;
    for (const auto& l : bloco(a, '1'))
        if (l.rfind("17", 0) == 0) formularios.push_back(l);
    EXPECT_EQ(formularios, (Textos{"1700|02|55|1||1201|1206|" + ano + "/0045|", "1710|1203|1203|", "1710|1205|1206|",
                                   "1700|01|55|3||3001|3001|0|"}));
    EXPECT_EQ(indicadores(a), "NNNS");
}

INSTANTIATE_TEST_SUITE_P(Leiautes, Bloco1010CadaLeiaute, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                             return std::string("COD_VER_") + i.param.codVer;
                         });

// The exports of 2020 against 3.0.6's: 3.0.6 writes 1100 by invoice id and 1105 by container; both
// 1110 passes read only an indirect export's purchases, so the direct export's supplier and unit,
// which no record names, are declared in neither; the lines of both files are otherwise the same.
TEST_F(Bloco1010Test, The2020ExportsAgainstTheirParent) {
    usa(de("014"));
    const int id = apuracao();
    efdtest::MesDosBlocos(database, fx, "2020-03").exportacao(true);
    efdtest::MesDoBloco1(database, fx, "2020-03").exportacaoDireta();
    const auto [deste, doPai] = geraTambemPor(id, efd306::Leiaute306());
    EXPECT_EQ(efdtest::NaoDeclarados(doPai), Textos{});
    auto dias = [](const std::string& a) {
        std::string d;
        for (const auto& l : linhas(a, "1105")) d += l.at(5).substr(0, 2) + " ";
        return d;
    };
    EXPECT_EQ(dias(deste), "15 16 26 27 27 ");
    EXPECT_EQ(dias(doPai), "26 27 27 16 15 ");
    EXPECT_EQ(linhas(deste, "1100").at(0).at(7), "BL-550101");
    EXPECT_EQ(linhas(doPai, "1100").at(0).at(7), "BL-778812");
    for (const auto* a : {&deste, &doPai}) {
        EXPECT_FALSE(temLinha(*a, "0150", 2, "FRIGORIFICO PARCEIRO DO PANTANAL LTDA"));
        EXPECT_FALSE(temLinha(*a, "0190", 1, "PC"));
        EXPECT_EQ(efdtest::ParticipantesSemUso(efdtest::Linhas(*a)).size(), 0u);
    }
    EXPECT_EQ(linhas(deste, "1110"), linhas(doPai, "1110"));
}

} // namespace
