// The fixture month of the 2010 layout (COD_VER 003): December 2010 of the head office and its branch
// in one file (scratch key 1 holds both), from the documents through the assessment, whole against
// its golden copy, written both ways, with the field counts of the 2010 layout, block 9 and the
// declared references checked; and, on the file itself, what the month is there to show.
#include "efd/v002-004/Leiaute003.h"
#include "tests/efd/v002-004/MesDoGrupo.h"

#include "tests/efd/support/VerificaTotais.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Linha = std::vector<std::string>;
using Linhas = std::vector<Linha>;

// An amount of the file ("1364,00") as a number.
double Valor(const std::string& campo) {
    std::string s = campo;
    std::replace(s.begin(), s.end(), ',', '.');
    return std::strtod(s.c_str(), nullptr);
}

class Mes003 : public efd203test::MesDoGrupo {
protected:
    Mes003() : MesDoGrupo("efd003_mes_", ", norda_ven.parametros_nfe_contingencia") {}

    void SetUp() override {
        MesDoGrupo::SetUp();
        usaLeiaute(efd003::Leiaute003(), "2010-12-01");
    }

    // What the 2010 file adds to the month of both establishments:
    // - a cut the head office sells by the box (CX of 12.5 kg) on a paper note (model 01, number 7401,
    //   whose lines C170 lists), its material kept by the kilogram (0220);
    // - complementary texts: of a note of the branch's daily series of consumer notes (the summary's
    //   observation, C320), of its note to a named consumer (C390), of the telephone bill (D590) and of
    //   a purchase (C190), each declared in 0460;
    // - texts for the tax authority: of the purchase from Pernambuco, a third party's note (C110), and
    //   of the telephone and electricity bills (COD_INF of D500 and C500), each declared in 0450;
    // - the import booked under a category of imports (C120);
    // - notes issued in contingency: the head office's 601 and 602 (cancelled) of series 9, under an
    //   authorisation, and the branch's 900 (1700, 1710);
    // - the switch of 0460 in every category.
    // The month's sales with IPI in 5101 (two of the head office of 275,00, the branch's of 814,00) are
    // the month of every layout's.
    int mes2010() {
        return mesDoGrupo(
            "2010-12",
            [&] {
                const long comum = std::stol(value("SELECT codigo_entidade FROM norda_ven.entidade"
                                                   " WHERE nome = 'SUPERMERCADOS PANTANAL LTDA'"));
                picanha = fx.produto({.descricao = "PICANHA BOVINA RESFRIADA"});
                exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao,"
                     " id_modelo_documento_efd)"
                     " SELECT 9109, 'VENDA EM NOTA FISCAL MODELO 1', md.id_modelo_documento_efd"
                     "   FROM norda_fis.modelo_documento_efd md WHERE md.codigo = '01'");
                const long caixas = fx.notaSaida({.empresa = 1, .entidade = comum, .modelo = "01", .numero = "7401",
                                                  .emissao = "2010-12-10"})
                                        .item({.produto = picanha, .quantidade = "4", .valorUnitario = "310.00"})
                                        .id();
                exec("UPDATE norda_nfe.item_nota SET unidade_medida = 'CX' WHERE id_nota_fiscal = " +
                     std::to_string(caixas));
                exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 9109 WHERE id_nota_fiscal = " +
                     std::to_string(caixas));
                exec("INSERT INTO norda_mat.conversao_unidade (codigo_material, unidade_medida, fator_conversao)"
                     " SELECT codigo_material, 'CX', 12.5 FROM norda_ven.produto WHERE codigo_produto = '" + picanha +
                     "'");

                textos();
                importacao();
                contingencia("2010-12", comum);
            },
            {"0460"});
    }

    std::string picanha;
};

TEST_F(Mes003, December2010OfTwoCompanies) {
    const int id = mes2010();
    const std::string arquivo = geraVerificado(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v002-004/golden/EFD-003.txt"));
    VerificaRegrasDoMes(arquivo);
    ASSERT_FALSE(linhas(arquivo, "0000").empty());
    EXPECT_EQ(linhas(arquivo, "0000")[0][1], "003");
    EXPECT_EQ(linhas(arquivo, "0000")[0][5], "FRIGORIFICO VALE DO ARARIPE LTDA");

    // The cut sold by the box: its 0200 line, under "P" and its product's code and in its material's
    // unit, is followed by its conversion to the box, a unit other than that one.
    const Linhas todas = efdtest::Linhas(arquivo);
    const auto l0200 = std::find_if(todas.begin(), todas.end(), [&](const Linha& l) {
        return l.size() > 1 && l[0] == "0200" && l[1] == "P" + picanha;
    });
    ASSERT_NE(l0200, todas.end()) << "P" + picanha;
    EXPECT_EQ((*l0200)[5], "KG");
    ASSERT_NE(l0200 + 1, todas.end());
    EXPECT_EQ(*(l0200 + 1), (Linha{"0220", "CX", "12,500000"}));

    // Every item is a sold one ("P") or a bought one ("M"), and the month has both.
    std::map<char, int> porTipo;
    for (const auto& c : declarados(arquivo, "0200")) ++porTipo[c.empty() ? ' ' : c[0]];
    EXPECT_GT(porTipo['P'], 0);
    EXPECT_GT(porTipo['M'], 0);
    EXPECT_EQ(porTipo['P'] + porTipo['M'], static_cast<int>(declarados(arquivo, "0200").size()));

    // Every observation a record names is a text 0460 declares: the summary's (C320), the consumer
    // note's (C390), the purchases' (C190) and the telephone bill's (D590) among them.
    const auto obs = observacoes(arquivo, {{"C190", 11}, {"C320", 8}, {"C390", 8}, {"C590", 10}, {"D590", 10}});
    EXPECT_EQ(obs.naoDeclaradas, std::vector<std::string>{});
    for (const char* r : {"C190", "C320", "C390", "D590"}) EXPECT_GT(obs.nomeadas.at(r), 0) << r;

    // The third party's note with a text for the tax authority has its C110 line, and only a third
    // party's note has one; the bills' texts are declared too.
    bool doPernambucano = false;
    for (const auto& n : notas(arquivo))
        for (const auto& c110 : n.de("C110")) {
            EXPECT_EQ(n.c100[2], "1") << n.c100[7];
            doPernambucano = doPernambucano || c110[2] == "DOCUMENTO EMITIDO NOS TERMOS DO RICMS/PE";
        }
    EXPECT_TRUE(doPernambucano);
    const std::set<std::string> l0450 = declarados(arquivo, "0450");
    int contas = 0;
    for (const auto& d500 : linhas(arquivo, "D500"))
        if (d500[8] == "1234567") {
            ++contas;
            EXPECT_TRUE(l0450.count(d500[19])) << d500[19];
        }
    for (const auto& c500 : linhas(arquivo, "C500"))
        if (c500[9] == "4471203") {
            ++contas;
            EXPECT_TRUE(l0450.count(c500[22])) << c500[22];
        }
    EXPECT_EQ(contas, 2);

    // The import's declaration (C120, with its drawback act).
    EXPECT_FALSE(linhas(arquivo, "C120").empty());

    // The contingency forms, then the cancelled contingency note after the last of them.
    ASSERT_FALSE(linhas(arquivo, "1700").empty());
    ASSERT_FALSE(linhas(arquivo, "1710").empty());
    std::size_t ultimo1700 = 0, primeiro1710 = todas.size();
    for (std::size_t i = 0; i < todas.size(); ++i) {
        if (todas[i].empty()) continue;
        if (todas[i][0] == "1700") ultimo1700 = i;
        if (todas[i][0] == "1710") primeiro1710 = std::min(primeiro1710, i);
    }
    EXPECT_GT(primeiro1710, ultimo1700);
    EXPECT_TRUE(temLinha(arquivo, "1710", 2, "602"));

    // One E510 line per CFOP and CST of IPI; the sales with IPI in 5101, of different totals, each
    // counted once in its line.
    std::set<std::pair<std::string, std::string>> chaves;
    for (const auto& l : linhas(arquivo, "E510"))
        EXPECT_TRUE(chaves.insert({l[1], l[2]}).second) << l[1] << " " << l[2];
    const std::string vendasComIpi = "FROM norda_nfe.nota_fiscal n WHERE n.tipo_documento = 1"
                                     " AND norda_nfe.situacao_nfe(n) NOT IN ('C', 'I')"
                                     " AND n.data_emissao >= DATE '2010-12-01' AND n.data_emissao < DATE '2011-01-01'"
                                     " AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i"
                                     "              WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.cfop = 5101"
                                     "                AND i.valor_ipi > 0)";
    EXPECT_GT(std::stoi(value("SELECT count(DISTINCT n.valor_total) " + vendasComIpi)), 1);
    const double contabil = std::stod(value("SELECT CAST(sum(n.valor_total) AS varchar) " + vendasComIpi));
    bool e5101 = false;
    for (const auto& l : linhas(arquivo, "E510"))
        if (l[1] == "5101" && l[2] == "50") {
            e5101 = true;
            EXPECT_NEAR(Valor(l[3]), contabil, 0.001) << l[3];
        }
    EXPECT_TRUE(e5101);

    // The records of the later layouts are not in the 2010 file.
    for (const char* fora : {"0300", "0305", "0500", "0600", "C114", "G001", "G990", "1400"})
        EXPECT_TRUE(linhas(arquivo, fora).empty()) << fora;
    // The fiscal printer's coupons, which the assessment counts, are in its group (C400 to C490), as the
    // 2010 layout has it: six coupons of 10,20 of ICMS in five reductions.
    EXPECT_EQ(linhas(arquivo, "C400").size(), 1u);
    EXPECT_EQ(linhas(arquivo, "C405").size(), 5u);
    EXPECT_EQ(linhas(arquivo, "C460").size(), 6u);
    double icmsDosCupons = 0;
    for (const auto& l : linhas(arquivo, "C490")) icmsDosCupons += Valor(l[6]);
    EXPECT_NEAR(icmsDosCupons, 61.20, 0.001);
}

} // namespace
