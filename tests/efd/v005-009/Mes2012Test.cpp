// The layouts of 2012: the fixture month of the 2015 layout in September 2012 through 2.0.9B (COD_VER
// 006) and in March 2012 through 2.0.4B (005), each with what its file writes otherwise, whole against
// its golden copy, written both ways, and through its parent's layout, whose lines differ where the
// two layouts do.
#include "tests/efd/v005-009/Mes009Test.h"

#include "tests/efd/support/Diferencas.h"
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

class Mes2012 : public efd009test::Mes009Test {
protected:
    Mes2012()
        : Mes009Test("efd2012_mes_", ", norda_mat.familia, norda_mat.estoque, norda_mat.saldo_almoxarifado,"
                                     " norda_pcp.custo_produto, norda_fis.inventario_efd") {}

    // What the months of 2012 show beside the 2015 month's: the CIAP assets of block 0's month, two
    // of them bought through one note line; the CT-e's freight bills, whose keys D100 computes; a
    // material bought without NCM (code 123); the return's own rows marked as given back; a sale to a
    // buyer abroad, in China, with the municipality of "abroad"; the notes' payment and freight
    // indicators as the host stored them for the old layouts.
    void de2012(const std::string& m) {
        efdtest::MesDosBlocos blocos(database, fx, m);
        blocos.ciap();
        for (const auto& [numero, ctrc] : {std::pair{"3101", "4101"}, std::pair{"3103", "4103"}})
            exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc,"
                 " data_emissao, codigo_empresa, serie)"
                 " SELECT " + std::string(ctrc) + ", n.id_nota_fiscal, CAST(n.documento AS numeric), n.data_emissao, 1, '1'"
                 "   FROM norda_nfe.nota_fiscal n WHERE n.modelo = '57' AND n.documento = '" + numero + "'");
        exec("INSERT INTO norda_mat.material (codigo_material, nome, unidade_medida, id_tipo_item_efd)"
             " VALUES (123, 'TEMPERO CASEIRO', 'KG', 1)");
        fx.notaEntrada({.empresa = 1, .emissao = m + "-11"}).item({.material = 123, .quantidade = "4", .valorUnitario = "12.50"});
        exec("UPDATE norda_nfe.nota_fiscal SET origem = 'DE' WHERE observacoes = 'DEVOLUCAO DE MERCADORIAS'");
        const long exterior = fx.entidade({.uf = "EX", .tipo = 'E', .nome = "PACIFIC MEAT TRADING CO"});
        exec("INSERT INTO norda_fin.cidade (id_cidade, nome, uf, codigo_municipio_ibge)"
             " SELECT 9999, 'EXTERIOR', 'EX', 9999999 WHERE NOT EXISTS (SELECT 1 FROM norda_fin.cidade WHERE id_cidade = 9999)");
        exec("UPDATE norda_ven.entidade SET codigo_pais = 1600, id_cidade = 9999 WHERE codigo_entidade = " +
             std::to_string(exterior));
        fx.notaSaida({.empresa = 1, .entidade = exterior, .emissao = m + "-20"})
            .item({.quantidade = "100", .valorUnitario = "20.00", .cfop = "7101", .aliquotaIcms = "0", .baseIcms = "0"});
        // The accountant's own e-mail, the one 0100 of these layouts gives.
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, email)"
             " VALUES (902, 'MARTA ELISA CAVALCANTI', 'F', '529.982.247-25', 'marta@horizonte.com.br')");
        exec("UPDATE norda_nfe.nota_fiscal SET ind_pgto = CASE WHEN forma_pagamento = 1 THEN '1' ELSE '0' END,"
             " identificador_frete = CASE modalidade_frete WHEN 0 THEN '1' WHEN 1 THEN '2' WHEN 2 THEN '0' ELSE '9' END");
    }
};

std::string kAbertura(const char* codVer, const char* inicio, const char* fim) {
    return std::string("0000|") + codVer + "|0|" + inicio + "|" + fim +
           "|FRIGORIFICO VALE DO ARARIPE LTDA|47391258000120||MS|283746157|5002704|||A|0|";
}

// The C100 lines of a file without IND_PGTO and IND_FRT.
std::vector<Textos> semIndicadores(const std::vector<Textos>& c100) {
    std::vector<Textos> out = c100;
    for (auto& l : out) {
        l.erase(l.begin() + 16);
        l.erase(l.begin() + 12);
    }
    return out;
}

TEST_F(Mes2012, September2012Through209B) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    const int id = mes("2012-09", [this](int) {
        de2012("2012-09");
        // A product sold by the piece whose note lines are by the kilogram, on a paper note (model
        // 01) without its volumes stored; a coupon of the printer with a text for the tax authority.
        const std::string costela = fx.produto({.descricao = "COSTELA BOVINA CONGELADA"});
        fx.notaSaida({.empresa = 1, .modelo = "01", .numero = "961", .emissao = "2012-09-14"})
            .item({.produto = costela, .quantidade = "30", .valorUnitario = "18.00", .cst = "040",
                   .aliquotaIcms = "0", .baseIcms = "0"});
        exec("UPDATE norda_ven.produto SET unidade_medida = 'PC' WHERE codigo_produto = '" + costela + "'");
        exec("UPDATE norda_nfe.nota_fiscal SET observacoes = 'ENTREGA NO BALCAO' WHERE modelo = '2D' AND documento = '380'");
    });
    const auto [deste, doPai] = geraTambemPor(id, efd211::Leiaute211());
    EXPECT_EQ(efdtest::NaoDeclarados(deste), Textos{});
    EXPECT_TRUE(testsupport::MatchesGolden(deste, "efd/v005-009/golden/EFD-209B.txt"));
    // Each note's C190 lines and its C100's goods add the values its item lines write; block E's
    // amounts have their two decimals.
    EXPECT_EQ(efdtest::FalhasTotais(deste, {"C190.", "C100.VL_MERC"}), std::vector<std::string>{});
    EXPECT_EQ(efdtest::ValoresSemDuasCasas(deste), std::vector<std::string>{});
    EXPECT_EQ(linhas(deste, "0000")[0][1], "006");
    EXPECT_EQ(efd009test::Repetidos(deste, "0460"), Textos{});
    const auto regras = efdtest::RegrasBlocoE(deste);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    // The lines that differ are the two layouts' differences: COD_VER and IND_ATIV 0 (0100 reads
    // alike, as the accountant has an e-mail of her own); the buyer abroad with its municipality; the
    // marker of an item without NCM padded to eight characters; an outgoing note's goods its total when
    // it has no discount; C113 of the return's own rows; the CT-e keys of the freight bills; block 1
    // without movement and without 1010. The parent lists the notes the return gives back instead, and
    // the participant only they name. The items under the product's or material's unit before their
    // lines' (the ribs by the piece, which 0190 declares; the salt by its material's kilogram, bought by
    // the box), the paper note's volumes empty where the parent writes 0.
    const std::string c100 = "C100|1|0|";
    EXPECT_EQ(efdtest::SoEm(deste, doPai),
              (Textos{kAbertura("006", "01092012", "30092012"),
                      "0150|1037|PACIFIC MEAT TRADING CO|01600||||9999999||AVENIDA BRASIL|100||CENTRO|",
                      "0190|PC|PECA|", "0200|M123|TEMPERO CASEIRO|||KG|01|0000I123||||17,00|",
                      "0200|M2|SAL GROSSO|||KG|01|25010019||25||17,00|",
                      "0200|P00001|MIUDOS BOVINOS TEMPERADOS|||KG|04|000000I1||||17,00|",
                      "0200|P00124|COSTELA BOVINA CONGELADA|||PC|04|02013000||02|||",
                      c100 + "1033|55|00|1|1030|50120947391258000120550010000010301081565831|03092012|03092012|275,00|0|"
                             "0,00|0,00|275,00|0|0,00|0,00|0,00|250,00|42,50|0,00|0,00|25,00|4,13|19,00|0,00|0,00|",
                      c100 + "1034|55|00|1|1031|50120947391258000120550010000010311081645026|05092012|05092012|275,00|0|"
                             "0,00|0,00|275,00|0|0,00|0,00|0,00|250,00|42,50|0,00|0,00|25,00|4,13|19,00|0,00|0,00|",
                      c100 + "1007|55|00|1|1011|50120947391258000120550010000010111080061222|12092012|12092012|292,00|0|"
                             "0,00|0,00|292,00|0|0,00|0,00|0,00|250,00|30,00|400,00|42,00|0,00|4,13|19,00|0,00|0,00|",
                      "C160|1038||||||", "C113|1|0|1028|55|1||1026|17092012|",
                      "D100|1|0|1019|57|00|1||3101|50120947391258000120570010000031011000041012|05092012|05092012|0||"
                      "1500,00|0,00|1|1500,00|1500,00|180,00|0,00|||",
                      "D100|1|0|1020|57|00|1||3103|50120947391258000120570010000031031000041033|09092012|09092012|0||"
                      "800,00|0,00|1|800,00|800,00|136,00|0,00|||",
                      "1001|1|"}));
    Textos doPaiEsperado = {"0150|1031|CLIENTE TESTE 1031|01058|30001031000128||282319611|5002704||AVENIDA BRASIL|100||"
                            "CENTRO|",
                            "0150|1037|PACIFIC MEAT TRADING CO|01600||||||AVENIDA BRASIL|100||CENTRO|",
                            "0200|M123|TEMPERO CASEIRO|||KG|01|I123||||17,00|",
                            "0200|M2|SAL GROSSO|||CX|01|25010019||25||17,00|",
                            "0200|P00001|MIUDOS BOVINOS TEMPERADOS|||KG|04|I1||||17,00|",
                            "0200|P00124|COSTELA BOVINA CONGELADA|||KG|04|02013000||02|||", "C160|1038||0||||",
                            "C113|0|1|1031|55|1||1024|20082012|", "C113|1|0|1028|55|1||1025|16092012|", "1001|0|",
                            "1010|N|N|N|N|N|N|N|N|N|"};
    Textos doPaiEscrito;
    for (const auto& l : efdtest::SoEm(doPai, deste))
        if (l.rfind("0000|", 0) != 0 && l.rfind("0100|", 0) != 0 && l.rfind("C100|", 0) != 0 &&
            l.rfind("D100|", 0) != 0)
            doPaiEscrito.push_back(l);
    EXPECT_EQ(doPaiEscrito, doPaiEsperado);
    // Two Z reductions on the 22nd, each with its own coupon; the note that brought two CIAP assets
    // under each of them in G130, with G140 of its asset line.
    std::vector<std::string> reducoes;
    for (const auto& l : linhas(deste, "C405")) reducoes.push_back(l[1]);
    EXPECT_EQ(std::count(reducoes.begin(), reducoes.end(), "22092012"), 2);
    const auto arquivo = efdtest::Linhas(deste);
    int g130DaLinhaDupla = 0;
    for (std::size_t i = 0; i + 1 < arquivo.size(); ++i)
        if (arquivo[i][0] == "G130" && arquivo[i][5] == "1037") {
            ++g130DaLinhaDupla;
            EXPECT_EQ(arquivo[i + 1][0] + "|" + arquivo[i + 1][2], "G140|M9");
        }
    EXPECT_EQ(g130DaLinhaDupla, 2);
}

TEST_F(Mes2012, March2012Through204B) {
    usaLeiaute(efd204B::Leiaute204B(), "2012-03-01");
    // With the stock inventoried on the 20th (H005 without the inventory's reason) and a deduction.
    const int id = mes("2012-03", [this](int id) {
        de2012("2012-03");
        // A deduction the clerk typed, coded by its kind as 2.0.9B codes it.
        aj.item(id, {.id = 904, .codigo = "MS040010", .valor = "3.00", .tipoHistorico = 'E'});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        efdtest::MesDosBlocos blocos(database, fx, "2012-03");
        blocos.estoque();
        blocos.inventario();
        inventario = efd316::OpcoesInventario{.geraBlocoH = true, .dataBase = *text::strToDateTime("2012-03-20")};
    });
    const auto [deste, doPai] = geraTambemPor(id, efd209B::Leiaute209B());
    EXPECT_EQ(efdtest::NaoDeclarados(deste), Textos{});
    EXPECT_TRUE(testsupport::MatchesGolden(deste, "efd/v005-009/golden/EFD-204B.txt"));
    // Each note's C190 lines and its C100's goods add the values its item lines write; block E's
    // amounts have their two decimals.
    EXPECT_EQ(efdtest::FalhasTotais(deste, {"C190.", "C100.VL_MERC"}), std::vector<std::string>{});
    EXPECT_EQ(efdtest::ValoresSemDuasCasas(deste), std::vector<std::string>{});
    EXPECT_EQ(linhas(deste, "0000")[0][1], "005");
    EXPECT_EQ(efd009test::Repetidos(deste, "0460"), Textos{});
    // Block E ties with the documents by every rule of the guide, the deduction among E110's.
    const auto regras = efdtest::RegrasBlocoE(deste);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    // The lines that differ are the two layouts' differences: COD_VER; the buyer abroad without
    // municipality, with its own country; the notes' stored payment and freight indicators (C100 alike
    // otherwise); H005 without the inventory's reason; no D195 ("Informar registros D195 e D197 somente
    // a partir de julho de 2012"), so 0460 declares no transport document's observation (neither
    // declares the NFC-e's, which no C195 names). C113 follows the note's C110 under C100 itself (C114 and C115
    // too, which the month has not). An NF-e the company issued has no C110 (nor C113 under it, nor 0450 of its
    // text) before July 2012. The voided CT-e number fills no field past its number in either.
    Textos fora;
    for (const auto& l : efdtest::SoEm(deste, doPai))
        if (l.rfind("C100|", 0) != 0) fora.push_back(l);
    EXPECT_EQ(fora, (Textos{kAbertura("005", "01032012", "31032012"),
                            "0150|1037|PACIFIC MEAT TRADING CO|01600||||||AVENIDA BRASIL|100||CENTRO|",
                            "H005|31032012|422538,03|"}));
    Textos doPaiFora;
    std::size_t d195DoPai = 0, l0460DoPai = 0;
    for (const auto& l : efdtest::SoEm(doPai, deste)) {
        if (l.rfind("D195|", 0) == 0) ++d195DoPai;
        else if (l.rfind("0460|", 0) == 0) ++l0460DoPai;
        else if (l.rfind("C100|", 0) != 0) doPaiFora.push_back(l);
    }
    EXPECT_EQ(doPaiFora, (Textos{kAbertura("006", "01032012", "31032012"),
                                 "0150|1037|PACIFIC MEAT TRADING CO|01600||||9999999||AVENIDA BRASIL|100||CENTRO|",
                                 "0450|000007|ICMS-ST RECOLHIDO PARA A UF DE DESTINO|",
                                 "0450|000037|DEVOLUCAO DE MERCADORIAS|", "C110|000007|ICMS-ST RECOLHIDO PARA A UF DE DESTINO|",
                                 "C110|000037|DEVOLUCAO DE MERCADORIAS|", "C113|1|0|1028|55|1||1026|17032012|",
                                 "H005|31032012|422538,03|01|"}));
    EXPECT_EQ(d195DoPai, 4u);
    EXPECT_EQ(l0460DoPai, 4u);
    EXPECT_EQ(linhas(deste, "D195").size(), 0u);
    // 0460 declares each code once, and exactly the codes C195 names.
    std::vector<std::string> declarados, nomeados;
    for (const auto& l : linhas(deste, "0460")) declarados.push_back(l[1]);
    for (const auto& l : linhas(deste, "C195"))
        if (std::find(nomeados.begin(), nomeados.end(), l[1]) == nomeados.end()) nomeados.push_back(l[1]);
    std::sort(nomeados.begin(), nomeados.end());
    EXPECT_EQ(declarados, nomeados);
    for (const auto& l : linhas(deste, "D100"))
        if (l[5] == "05") {
            EXPECT_EQ(Textos(l.begin() + 9, l.end()), Textos(l.size() - 9, "")) << "a voided number past NUM_DOC";
        }
    EXPECT_EQ(semIndicadores(linhas(deste, "C100")), semIndicadores(linhas(doPai, "C100")));
    EXPECT_NE(linhas(deste, "C100"), linhas(doPai, "C100"));
    // The sale to the buyer abroad: paid at sight, its freight by the issuer as the old code says (1).
    for (const auto& l : linhas(deste, "C100"))
        if (l[7] == "1041") {
            EXPECT_EQ(l[12], "0");
            EXPECT_EQ(l[16], "1");
        }
    const auto arquivo = efdtest::Linhas(deste);
    for (std::size_t i = 0; i + 1 < arquivo.size(); ++i)
        if (arquivo[i][0] == "C110" && arquivo[i][2] == "DEVOLUCAO DE MERCADORIAS") {
            EXPECT_EQ(arquivo[i + 1], (Textos{"C113", "1", "0", "1028", "55", "1", "", "1026", "17032012"}));
            EXPECT_EQ(arquivo[i + 2][0], "C190");
        }
}

} // namespace
