// The fixture month of the 2009 layout (COD_VER 002): December 2009 of the head office and its branch
// in one file (scratch key 1 holds both), from the documents through the assessment, whole against
// its golden copy, written both ways, with the field counts of the 2009 layout, block 9 and the
// declared references checked; and, on the file itself, what the month is there to show.
#include "efd/v002-004/Leiaute202.h"
#include "tests/efd/v002-004/MesDoGrupo.h"

#include "tests/efd/support/VerificaTotais.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Linha = std::vector<std::string>;

class Mes002 : public efd203test::MesDoGrupo {
protected:
    Mes002() : MesDoGrupo("efd002_mes_", ", norda_ven.parametros_nfe_contingencia") {}

    void SetUp() override {
        MesDoGrupo::SetUp();
        usaLeiaute(efd202::Leiaute202(), "2009-12-01");
    }

    // What the 2009 file adds to the month of both establishments:
    // - the head office's sale to São Paulo under substitution on a paper note (model 01, number
    //   7301) of two lines, under a category that writes the last entry under substitution (C176):
    //   the purchase of the beef under substitution on the 10th (number 6120);
    // - the import booked under a category of imports (C120);
    // - a sale of two samples priced at half a cent each (number 7302), summed in one C190;
    // - a cancelled telephone bill (D500), beside the month's cancelled electricity bill (C500);
    // - the texts of the older layouts' months (complementary texts of a summary's note, of a
    //   consumer note and of the telephone bill; texts for the tax authority) and the switch of 0460
    //   in every category;
    // - notes issued in contingency, which the 2009 file has no record of.
    int mes2009() {
        return mesDoGrupo(
            "2009-12",
            [&] {
                const auto entidade = [&](const std::string& nome) {
                    return std::stol(
                        value("SELECT codigo_entidade FROM norda_ven.entidade WHERE nome = '" + nome + "'"));
                };
                exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao,"
                     " id_modelo_documento_efd, efd_registroc176)"
                     " SELECT 9109, 'VENDA COM SUBSTITUICAO TRIBUTARIA', md.id_modelo_documento_efd, 1"
                     "   FROM norda_fis.modelo_documento_efd md WHERE md.codigo = '01'");
                // The beef bought under substitution on the 10th, the sale's last entry of its goods.
                const long atacadista = fx.entidade({.nome = "DISTRIBUIDORA DE CARNES CAMPO GRANDE LTDA"});
                fx.notaEntrada({.empresa = 1, .entidade = atacadista, .modelo = "01", .numero = "6120",
                                .emissao = "2009-12-10", .entrada = "2009-12-10"})
                    .item({.quantidade = "40", .valorUnitario = "19.00", .baseSt = "912.00", .aliquotaSt = "17"});
                const long st = fx.notaSaida({.empresa = 1, .entidade = entidade("ATACADO PAULISTA DE CARNES LTDA"),
                                              .modelo = "01", .numero = "7301", .emissao = "2009-12-17"})
                                    .item({.quantidade = "30", .valorUnitario = "20.00", .cfop = "6401", .cst = "010",
                                           .baseSt = "800.00", .aliquotaSt = "18"})
                                    .item({.quantidade = "10", .valorUnitario = "22.00", .cfop = "6401", .cst = "010",
                                           .baseSt = "300.00", .aliquotaSt = "18"})
                                    .id();
                exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 9109 WHERE id_nota_fiscal = " +
                     std::to_string(st));
                const long comum = entidade("SUPERMERCADOS PANTANAL LTDA");
                // Each sample's line total as the host keeps it, half a cent, untaxed.
                const long amostras = fx.notaSaida({.empresa = 1, .entidade = comum, .numero = "7302",
                                                    .emissao = "2009-12-11"})
                                          .item({.quantidade = "1", .valorUnitario = "0.005"})
                                          .item({.quantidade = "1", .valorUnitario = "0.005"})
                                          .id();
                exec("UPDATE norda_nfe.item_nota SET total_item = 0.005, base_calculo_icms = 0, valor_icms = 0,"
                     " valor_pis = 0, valor_cofins = 0 WHERE id_nota_fiscal = " + std::to_string(amostras));
                exec("UPDATE norda_nfe.nota_fiscal SET valor_total = 0.01, total_produtos = 0.01"
                     " WHERE id_nota_fiscal = " + std::to_string(amostras));
                const long operadora = std::stol(value("SELECT id_entidade FROM norda_nfe.nota_fiscal"
                                                       " WHERE modelo = '22' AND documento = '1234567'"));
                fx.notaEntrada({.empresa = 1, .entidade = operadora, .modelo = "22", .serie = "UN",
                                .numero = "1234568", .emissao = "2009-12-18",
                                .situacao = testsupport::Situacao::Cancelada})
                    .item({.quantidade = "1", .valorUnitario = "95.00", .cfop = "1303"});
                textos();
                importacao();
                contingencia("2009-12", comum);
            },
            {"0460"});
    }
};

TEST_F(Mes002, December2009OfTwoCompanies) {
    const int id = mes2009();
    const std::string arquivo = geraVerificado(id);
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v002-004/golden/EFD-002.txt"));
    VerificaRegrasDoMes(arquivo);
    ASSERT_FALSE(linhas(arquivo, "0000").empty());
    EXPECT_EQ(linhas(arquivo, "0000")[0][1], "002");
    EXPECT_EQ(linhas(arquivo, "0000")[0][5], "FRIGORIFICO VALE DO ARARIPE LTDA");
    EXPECT_EQ(linhas(arquivo, "0000")[0][13], "B");

    // The sale under substitution: its last entry (C176) after its lines and their complements,
    // before its analytic lines.
    bool c176 = false;
    for (const auto& n : notas(arquivo)) {
        const auto& f = n.filhos;
        const auto ultimoItem = std::find_if(f.rbegin(), f.rend(), [](const Linha& l) {
            return l[0] == "C170" || l[0] == "C172";
        });
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f[i][0] != "C176") continue;
            if (n.c100[7] == "7301") c176 = true;
            ASSERT_NE(ultimoItem, f.rend()) << n.c100[7];
            EXPECT_GT(i, static_cast<std::size_t>(f.rend() - ultimoItem - 1)) << n.c100[7];
            EXPECT_TRUE(i + 1 == f.size() || f[i + 1][0] == "C190") << n.c100[7];
        }
    }
    EXPECT_TRUE(c176);

    // The import's declaration, of five fields.
    bool c120 = false;
    for (const auto& n : notas(arquivo))
        if (n.c100[7] == "953")
            for (const auto& l : n.de("C120")) {
                c120 = true;
                EXPECT_EQ(l.size(), 5u);
            }
    EXPECT_TRUE(c120);

    // Analytic lines of eleven fields; the samples' two half cents are one cent.
    ASSERT_FALSE(linhas(arquivo, "C190").empty());
    for (const auto& l : linhas(arquivo, "C190")) EXPECT_EQ(l.size(), 11u);
    bool amostras = false;
    for (const auto& n : notas(arquivo))
        if (n.c100[7] == "7302") {
            ASSERT_EQ(n.de("C190").size(), 1u);
            EXPECT_EQ(n.de("C190")[0][4], "0,01");
            amostras = true;
        }
    EXPECT_TRUE(amostras);

    // The cancelled bills: the electricity bill of 25 fields, the telephone bill of 23.
    bool c500 = false, d500 = false;
    for (const auto& l : linhas(arquivo, "C500"))
        if (l[5] == "02") {
            c500 = true;
            EXPECT_EQ(l.size(), 25u);
        }
    for (const auto& l : linhas(arquivo, "D500"))
        if (l[5] == "02") {
            d500 = true;
            EXPECT_EQ(l.size(), 23u);
        }
    EXPECT_TRUE(c500);
    EXPECT_TRUE(d500);

    // Every observation a record names is a text 0460 declares, the summary's (C320) among them; the
    // 2009 file has no observation in C190 and leaves C390's empty.
    const auto obs = observacoes(arquivo, {{"C320", 8}, {"C390", 8}, {"C590", 10}, {"D590", 10}});
    EXPECT_EQ(obs.naoDeclaradas, std::vector<std::string>{});
    EXPECT_GT(obs.nomeadas.at("C320"), 0);
    EXPECT_EQ(obs.nomeadas.at("C390"), 0);

    // No contingency forms in the 2009 file.
    EXPECT_TRUE(linhas(arquivo, "1700").empty());
    EXPECT_TRUE(linhas(arquivo, "1710").empty());
}

} // namespace
