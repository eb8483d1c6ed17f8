// A layout derived from 3.1.6 with one difference of each kind on a month of invoices: each verb
// changes what it says and nothing else, both reads (per parent and for the month) take it, and the
// parent still writes its file byte for byte.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using efd::Campos;
using efd::Registro;
using testsupport::Situacao;
using Linha = std::vector<std::string>;

class DerivacaoTest : public efdtest::Mes316Test {
protected:
    DerivacaoTest() : Mes316Test("efd_derivacao_") {}

    // A purchase of two items, a sale with a group of CST 040 and a cancelled sale.
    int mes() {
        const int id = apuracao();
        fx.notaEntrada({.emissao = "2024-03-04", .entrada = "2024-03-05"})
            .item({.quantidade = "12.34567", .valorUnitario = "25.10"})
            .item({.quantidade = "4", .valorUnitario = "62.50"});
        fx.notaSaida({.emissao = "2024-03-06"}).item().item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        fx.notaSaida({.emissao = "2024-03-07", .situacao = Situacao::Cancelada}).item();
        return id;
    }
};

TEST_F(DerivacaoTest, EachVerbChangesWhatItSaysAndTheParentStaysAsItWas) {
    const int id = mes();
    const efd::Layout& pai = efd316::Leiaute316();
    const std::string antes = gera(id);

    efd::Layout d = efd::Layout::derive(pai);
    // The version: the layout's code, written by 0000 without 3.1.6's rule for the periods before 2024.
    d.codVer("014").substitui(efd316::Registro0000(efd316::kCodVerDoLeiaute));
    // A field dropped and one inserted after a named field.
    d.semCampo("Q_RegistroC170", "VL_ABAT_NT").campoDepois("Q_RegistroC170", "UNID", "CST_ICMS", text::FieldFormat::text());
    // A record before another among C100's children, with a gate added twice: both hold.
    Registro c180 = Registro::de("C180", "Q_RegistroC180", "SELECT 'C180' AS reg, CAST(:num_doc AS varchar) AS num_doc",
                                 Campos::texto(2), efd::Laco::LinhaSemTeste);
    c180.parametros = {{"num_doc", efd::coluna("Q_RegistroC100", "NUM_DOC")}};
    d.antes("Q_RegistroC190", c180)
        .condicaoAdicional("Q_RegistroC180",
                           [](efd::Execucao& e) { return !e.Coluna("Q_RegistroC100", "CANCELADA").toBool(); })
        .condicaoAdicional("Q_RegistroC180",
                           [](efd::Execucao& e) { return e.Coluna("Q_RegistroC100", "IND_OPER").toString() == "1"; });
    // A record as a step of its own, right after the block's opener.
    d.depois("Q_RegistroC001", Registro::de("C002", "Q_RegistroC002", "SELECT 'C002' AS reg, 'X' AS marca",
                                            Campos::texto(2), efd::Laco::LinhaSemTeste));
    // A gate added to a source read for the month: the purchase's items only; the month's read
    // passes the sale's rows.
    d.condicaoAdicional("Q_RegistroC170",
                        [](efd::Execucao& e) { return e.Coluna("Q_RegistroC100", "IND_OPER").toString() == "0"; });
    // The month's read of C190 without the groups of CST 040: one text, both reads.
    d.sql("Q_RegistroC190", "SELECT * FROM (" + pai.registro("Q_RegistroC190").sql + ") g WHERE g.cst_icms <> '040'");
    // A hook: 0000 bound as a substitute file.
    d.antesDeAbrir("Q_Registro0000",
                   [](db::Query& q, efd::Execucao&) { q.ParamByName("codigo_finalidade").AsInteger(1); });

    const std::string derivado = efdtest::GeraNasDuasLeituras(d, database, parametros(id));
    EXPECT_TRUE(efdtest::Bloco9Consistente(derivado));
    EXPECT_EQ(gera(id), antes) << "the parent's file changed";

    const auto cabecalho = [](const std::string& arquivo) { return linhas(arquivo, "0000").at(0); };
    EXPECT_EQ(pai.codVer(), "018");
    EXPECT_EQ(d.codVer(), "014");
    EXPECT_EQ(cabecalho(antes)[1], "018");
    EXPECT_EQ(cabecalho(derivado)[1], "014");
    EXPECT_EQ(cabecalho(antes)[2], "0");
    EXPECT_EQ(cabecalho(derivado)[2], "1");

    const auto c001 = efdtest::Linhas(derivado);
    const auto abertura = std::find_if(c001.begin(), c001.end(), [](const Linha& l) { return l[0] == "C001"; });
    ASSERT_NE(abertura, c001.end());
    EXPECT_EQ(*(abertura + 1), (Linha{"C002", "X"}));

    const auto notasPai = notas(antes);
    const auto notasDerivado = notas(derivado);
    ASSERT_EQ(notasPai.size(), 3u);
    ASSERT_EQ(notasDerivado.size(), 3u);
    for (std::size_t i = 0; i < notasPai.size(); ++i) {
        const Nota& p = notasPai[i];
        const Nota& n = notasDerivado[i];
        EXPECT_EQ(n.c100, p.c100);
        const bool compra = p.c100[1] == "0";
        const bool cancelada = p.c100[5] == "02";
        // C170: the purchase's only, each without VL_ABAT_NT and with its CST after UNID.
        ASSERT_EQ(n.de("C170").size(), compra ? p.de("C170").size() : 0u) << p.c100[7];
        for (std::size_t k = 0; k < n.de("C170").size(); ++k) {
            Linha esperada = p.de("C170")[k];
            const std::string cst = esperada[9];
            esperada.pop_back();
            esperada.insert(esperada.begin() + 6, cst);
            EXPECT_EQ(n.de("C170")[k], esperada);
        }
        // C180 under the authorised sale only, right before its first C190.
        const bool comC180 = !compra && !cancelada;
        const std::vector<Linha> esperadas = comC180 ? std::vector<Linha>{{"C180", p.c100[7]}} : std::vector<Linha>{};
        ASSERT_EQ(n.de("C180"), esperadas) << p.c100[7];
        if (comC180) {
            const auto c180 = std::find(n.filhos.begin(), n.filhos.end(), Linha{"C180", p.c100[7]});
            ASSERT_NE(c180 + 1, n.filhos.end());
            EXPECT_EQ((*(c180 + 1))[0], "C190");
        }
        // C190 without the group of CST 040.
        std::vector<Linha> c190 = p.de("C190");
        std::erase_if(c190, [](const Linha& l) { return l[1] == "040"; });
        EXPECT_EQ(n.de("C190"), c190);
    }
    // The month has a group of CST 040 for the derived text to leave out.
    EXPECT_EQ(notasPai[1].de("C190").size(), 2u);
}

// A verb naming what the layout has not raises before it changes anything.
TEST(DerivacaoSemBanco, AVerbOnAnUnknownSourceOrStepRaises) {
    efd::Layout d = efd::Layout::derive(efd316::Leiaute316());
    const Registro novo =
        Registro::de("C181", "Q_RegistroC181", "SELECT 'C181' AS reg", Campos::texto(1), efd::Laco::LinhaSemTeste);
    EXPECT_THROW(d.antes("Q_RegistroX999", novo), std::out_of_range);
    EXPECT_FALSE(d.tem("Q_RegistroC181"));
    EXPECT_THROW(d.semCampo("Q_RegistroX999", "REG"), std::out_of_range);
    EXPECT_THROW(d.condicaoAdicional("Q_RegistroX999", {}), std::out_of_range);
    EXPECT_THROW(d.antesDeAbrir("Q_RegistroX999", {}), std::out_of_range);
    EXPECT_THROW(d.depois("passoQueNaoExiste", efd::Passo::trabalho("x", {})), std::out_of_range);
}

// A step put before another: before the step writing a source, before a named working step (in the
// preparation or in a block, where that step is), and never before a step it does not name.
TEST(DerivacaoSemBanco, AStepGoesRightBeforeTheStepThatWritesTheSourceOrHasTheName) {
    efd::Layout d = efd::Layout::derive(efd316::Leiaute316());
    const auto nomes = [](const std::vector<efd::Passo>& passos) {
        std::vector<std::string> n;
        for (const auto& p : passos) n.push_back(p.fonte.empty() ? p.nome : p.fonte);
        return n;
    };
    const auto antesDe = [&](const std::vector<efd::Passo>& passos, const std::string& onde) {
        const auto n = nomes(passos);
        const auto it = std::find(n.begin(), n.end(), onde);
        return it == n.begin() || it == n.end() ? std::string() : *(it - 1);
    };
    const std::vector<std::string> bloco1 = nomes(d.bloco("1").passos);
    const std::vector<std::string> bloco0 = nomes(d.bloco("0").passos);
    const std::size_t preparacao = d.preparacao.size();

    d.antes("Q_Registro1700", efd::Passo::registro("Q_Registro1600"))
        .antes(efd316::kPrePasso1601, efd::Passo::trabalho("chavesAntesDe1601", {}))
        .antes(efd316::kPrePassoBlocoH, efd::Passo::trabalho("antesDoBlocoH", {}));
    EXPECT_EQ(antesDe(d.bloco("1").passos, "Q_Registro1700"), "Q_Registro1600");
    EXPECT_EQ(d.bloco("1").passos.size(), bloco1.size() + 1);
    EXPECT_EQ(antesDe(d.bloco("0").passos, efd316::kPrePasso1601), "chavesAntesDe1601");
    EXPECT_EQ(d.bloco("0").passos.size(), bloco0.size() + 1);
    EXPECT_EQ(antesDe(d.preparacao, efd316::kPrePassoBlocoH), "antesDoBlocoH");
    EXPECT_EQ(d.preparacao.size(), preparacao + 1);
    // The rest keeps its order.
    std::vector<std::string> semNovos = nomes(d.bloco("1").passos);
    std::erase(semNovos, std::string("Q_Registro1600"));
    EXPECT_EQ(semNovos, bloco1);
    EXPECT_THROW(d.antes("passoQueNaoExiste", efd::Passo::trabalho("x", {})), std::out_of_range);
    EXPECT_EQ(d.bloco("1").passos.size(), bloco1.size() + 1);
}

} // namespace
