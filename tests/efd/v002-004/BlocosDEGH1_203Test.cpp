// Blocks E and H of the 2011 file (COD_VER 004) of two companies: block E sums the month's
// assessments of both, one E210 per state with ICMS-ST, E510 counting each note once and E520 the
// sums of its E530 lines; block H is the inventory of the header company alone.
#include "efd/v002-004/Leiaute203.h"

#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

// The 2011 layout's blocks D, E, G, H and 1 alone (with block 9): what the file writes of them
// whatever the other blocks hold.
const efd::Layout& BlocosDEGH1() {
    static const efd::Layout l = [] {
        efd::Layout d = efd::Layout::derive(efd203::Leiaute203());
        d.leiturasIniciais.clear();
        d.preparacao.clear();
        d.ordemBlocos({"E", "G", "H", "1"});
        return d;
    }();
    return l;
}

// Every line has the field count of the published layout of 2011 (the records of these blocks
// have in 2.0.3 the counts they have in 2.0.4B).
::testing::AssertionResult CamposDe2011(const std::string& arquivo) {
    const auto& tabela = efdtest::CamposPublicados("005");
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.empty()) continue;
        const auto it = tabela.find(l[0]);
        if (it == tabela.end()) return ::testing::AssertionFailure() << l[0] << " is not in the layout";
        if (l.size() != it->second)
            return ::testing::AssertionFailure() << l[0] << " has " << l.size() << " fields, not " << it->second;
    }
    return ::testing::AssertionSuccess();
}

class BlocosDEGH1_203Test : public efdtest::Mes316Test {
protected:
    BlocosDEGH1_203Test()
        : Mes316Test("efd203_blocos_", ", norda_fis.historico_icms, norda_fis.historico_ipi, norda_ven.categoria_pedido,"
                                       " norda_mat.categoria_nota_entrada, norda_mat.familia, norda_pcp.custo_produto,"
                                       " norda_fis.inventario_efd") {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(BlocosDEGH1(), "2011-12-01");
    }

    efdtest::AjustesApuracao aj{database};

    // The assessment of December 2011 of a company, assessed by the run.
    int apura(int empresa, const std::function<void(int)>& antes = {}) {
        const int id = std::stoi(value(efdtest::SqlApuracaoDoMes(empresa, inicio(), fim())));
        if (antes) antes(id);
        value("SELECT demo.apura_mes(" + std::to_string(id) + ", timestamp '2012-01-04 09:00')");
        return id;
    }

    // Companies 1 and 2 of MS, each note of a category that feeds every record of the 2011 file:
    // - company 1: two sales of equal totals with IPI in 5101, a sale with ICMS-ST to SP;
    // - company 2: a sale with IPI in 5101, sales with ICMS-ST to SP and to PR;
    // - the assessments: company 1's other debit and company 2's other credit, an IPI debit of
    //   company 1 and an IPI credit of company 2, and each state's ICMS-ST assessment of each
    //   company (tipo 'S'), company 2's SP one with an entry of its own.
    // Returns company 1's assessment, the header company's.
    int mes() {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE FILIAL LTDA"});
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1), (1, 2)");
        for (const char* dia : {"03", "05"})
            fx.notaSaida({.empresa = 1, .emissao = "2011-12-" + std::string(dia)})
                .item({.quantidade = "10", .valorUnitario = "25.00", .cfop = "5101", .aliquotaIpi = "10"});
        fx.notaSaida({.empresa = 2, .emissao = "2011-12-07"})
            .item({.quantidade = "4", .valorUnitario = "50.00", .cfop = "5101", .aliquotaIpi = "10"});
        const auto comSt = [this](int empresa, const char* uf, const char* dia, const char* valorSt) {
            fx.notaSaida({.empresa = empresa, .uf = uf, .emissao = std::string("2011-12-") + dia})
                .item({.quantidade = "10", .valorUnitario = "30.00", .cfop = "6401", .baseSt = "400.00",
                       .aliquotaSt = "18", .valorSt = valorSt});
        };
        comSt(1, "SP", "10", "30.00");
        comSt(2, "SP", "12", "20.00");
        comSt(2, "PR", "14", "15.00");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1, 'VENDA')");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (1, 'COMPRA')");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 1 WHERE tipo_documento = 1");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 1 WHERE tipo_documento = 0");

        const int a1 = apura(1, [this](int id) {
            aj.item(id, {.id = 901, .codigo = "MS000010", .valor = "40.00"});
            exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (" + std::to_string(id) +
                 ", 1)");
            aj.itemIpi(id, {.id = 1, .tipoHistorico = 'D', .codigoHistorico = "199", .valor = "7.00",
                            .observacao = "Ressarcimento de IPI"});
        });
        const int a2 = apura(2, [this](int id) {
            aj.item(id, {.id = 902, .codigo = "MS020010", .valor = "15.00", .tipoHistorico = 'C'});
            exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (" + std::to_string(id) +
                 ", 2)");
            aj.itemIpi(id, {.id = 2, .tipoHistorico = 'C', .codigoHistorico = "099", .valor = "2.50",
                            .observacao = "Credito extemporaneo"});
        });
        for (int id : {a1, a2}) value("SELECT demo.apuracoes_st(" + std::to_string(id) + ")");
        const std::string st2 = value("SELECT id_apuracao_icms FROM norda_fis.apuracao_icms"
                                      " WHERE tipo = 'S' AND codigo_empresa = 2 AND uf = 'SP'");
        aj.item(std::stoi(st2), {.id = 903, .codigo = "MS100010", .valor = "3.00"});
        return a1;
    }

    // A sum over the assessments of both companies, as money text.
    // An asset of company `empresa` bought from `fornecedor` on `compra` through a note line of its
    // own, with its instalment `parcela` of the month (on its last day).
    void bem(int empresa, long fornecedor, int id, const std::string& codigo, const std::string& compra,
             const std::string& valorIcms, int parcela, const std::string& valorParcela) {
        const long material =
            fx.material({.descricao = "EQUIPAMENTO " + codigo, .unidade = "UN", .ncm = "84186999", .tipoItem = 8});
        const long nota = fx.notaEntrada({.empresa = empresa, .entidade = fornecedor, .emissao = compra})
                              .item({.material = material, .quantidade = "1", .valorUnitario = "1000.00"})
                              .id();
        exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, sequencial_item_entrada,"
             " data_aquisicao, valor_original_ciap) SELECT " + std::to_string(id) + ", " + std::to_string(empresa) +
             ", '" + codigo + "', 'EQUIPAMENTO', id_item_nota, '" + compra + "', " + valorIcms +
             " FROM norda_nfe.item_nota WHERE id_nota_fiscal = " + std::to_string(nota));
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor) VALUES (" + std::to_string(id) + ", " + std::to_string(id) +
             ", '2011-12-31', 'SI', " + std::to_string(parcela) + ", " + valorParcela + ")");
    }
    std::string geraVerificado(int id) {
        const std::string a = Mes316Test::gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_TRUE(CamposDe2011(a));
        return a;
    }
    std::string soma(const std::string& expressao, const std::string& onde) {
        return value("SELECT replace(to_char(coalesce(sum(" + expressao + "), 0), 'FM9999999999990.00'), '.', ',')"
                     "  FROM " + onde);
    }
};

TEST_F(BlocosDEGH1_203Test, BlockESumsTheMonthsAssessmentsOfBothCompanies) {
    const std::string arquivo = geraVerificado(mes());
    const std::string p = "norda_fis.apuracao_icms a WHERE a.tipo = 'P' AND a.codigo_empresa IN (1, 2)";
    // E110: both assessments summed; E111 the entries of both, each with its company's state.
    const Linhas e110 = linhas(arquivo, "E110");
    ASSERT_EQ(e110.size(), 1u);
    EXPECT_EQ(e110[0][1], soma("a.valor_saida", p));
    EXPECT_EQ(e110[0][3], "40,00");
    EXPECT_EQ(e110[0][5], soma("a.valor_entrada", p));
    EXPECT_EQ(e110[0][7], "15,00");
    EXPECT_EQ(e110[0][13], soma("a.saldo_credor_transportar", p));
    EXPECT_EQ(linhas(arquivo, "E111"),
              (Linhas{{"E111", "MS009999", "HISTORICO 901", "40"}, {"E111", "MS029999", "HISTORICO 902", "15"}}));

    // One E210 per state, each the sum of that state's ICMS-ST assessments of both companies; E220
    // the entries of those assessments.
    const Linhas e200 = linhas(arquivo, "E200");
    ASSERT_EQ(e200.size(), 2u);
    EXPECT_EQ(e200[0][1], "PR");
    EXPECT_EQ(e200[1][1], "SP");
    const Linhas e210 = linhas(arquivo, "E210");
    ASSERT_EQ(e210.size(), 2u);
    const std::string s = "norda_fis.apuracao_icms a WHERE a.tipo = 'S' AND a.uf = ";
    EXPECT_EQ(e210[0][7], soma("a.valor_saida", s + "'PR'"));
    EXPECT_EQ(e210[0][7], "15,00");
    EXPECT_EQ(e210[1][7], "50,00");
    EXPECT_EQ(e210[1][7], soma("a.valor_saida", s + "'SP'"));
    EXPECT_EQ(e210[1][8], "3,00");
    EXPECT_EQ(e210[1][12], soma("a.imposto_recolher", s + "'SP'"));
    EXPECT_EQ(linhas(arquivo, "E220"), (Linhas{{"E220", "MS109999", "HISTORICO 903", "3"}}));

    // E510: the two sales of equal totals each count once, with the branch's sale: 275 + 275 + 220.
    EXPECT_EQ(linhas(arquivo, "E510"), (Linhas{{"E510", "5101", "50", "770", "700", "70"}}));
    // E520's other debits and credits are its E530 lines, of both companies.
    EXPECT_EQ(linhas(arquivo, "E530"), (Linhas{{"E530", "0", "7,00", "199", "9", "", "Ressarcimento de IPI"},
                                               {"E530", "1", "2,50", "099", "9", "", "Credito extemporaneo"}}));
    const Linhas e520 = linhas(arquivo, "E520");
    ASSERT_EQ(e520.size(), 1u);
    const std::string ipi = "norda_fis.apuracao_ipi a WHERE a.codigo_empresa IN (1, 2)";
    EXPECT_EQ(e520[0][2], soma("a.valor_saida", ipi));
    EXPECT_EQ(e520[0][3], soma("a.valor_entrada", ipi));
    EXPECT_EQ(e520[0][4], "7,00");
    EXPECT_EQ(e520[0][5], "2,50");
    EXPECT_EQ(e520[0][7], soma("a.imposto_recolher", ipi));
    // Neither obligations nor document adjustments in 2011.
    for (const char* r : {"E116", "E250", "E112", "E113", "E115"}) EXPECT_TRUE(linhas(arquivo, r).empty()) << r;
}

TEST_F(BlocosDEGH1_203Test, WithoutAssessmentsBlockEWritesTheLinesOfZeros) {
    empresaPrincipal();
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (1, 1)");
    // The header's assessment is of the month before.
    const int id = std::stoi(value(efdtest::SqlApuracaoDoMes(1, "2011-11-01", "2011-11-30")));
    const std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "E110")[0],
              (std::vector<std::string>{"E110", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00",
                                        "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_TRUE(linhas(arquivo, "E200").empty());
    EXPECT_EQ(linhas(arquivo, "E520")[0],
              (std::vector<std::string>{"E520", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_TRUE(linhas(arquivo, "E530").empty());
    // Without CIAP movement G001 says so and no G110 follows.
    EXPECT_EQ(linhas(arquivo, "G001")[0][1], "1");
    EXPECT_TRUE(linhas(arquivo, "G110").empty());
    EXPECT_EQ(linhas(arquivo, "1001")[0][1], "1");
}

TEST_F(BlocosDEGH1_203Test, BlockGIsTheCiapOfBothCompanies) {
    const int id = mes();
    const long fornecedor = fx.entidade({.nome = "METALURGICA PANTANAL LTDA"});
    // Company 1's machine bought in the month, at its first instalment; company 2's at its last.
    bem(1, fornecedor, 521, "IMOB-000801", "2011-12-03", "2880.00", 1, "60.00");
    exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia, tipo_movimento,"
         " numero_parcela, valor) VALUES (531, 521, '2012-01-31', 'SI', 2, 60.00)");
    bem(2, fornecedor, 522, "IMOB-000905", "2007-12-12", "1440.00", 48, "30.00");
    const std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "G001")[0][1], "0");
    EXPECT_EQ(linhas(arquivo, "G125"),
              (Linhas{{"G125", "IMOB-000801", "03122011", "IM", "2880,00", "0,00", "0,00", "0,00", "001", "60,00"},
                      {"G125", "IMOB-000905", "01122011", "SI", "1440,00", "0,00", "0,00", "0,00", "048", "30,00"},
                      {"G125", "IMOB-000905", "31122011", "BA", "", "", "", "", "", ""}}));
    // The share of the booked outgoing operations of both companies that was taxed.
    const std::string saidas = "norda_nfe.nota_fiscal n JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
                               " WHERE n.tipo_documento = 1";
    const std::string tributado = "(SELECT sum(i.base_calculo_icms) FROM " + saidas + " AND i.valor_icms > 0)";
    const std::string total = "(SELECT sum(n.valor_total) FROM norda_nfe.nota_fiscal n WHERE n.tipo_documento = 1)";
    const std::string indice = "round(" + tributado + " / " + total + ", 4)";
    const Linhas g110 = linhas(arquivo, "G110");
    ASSERT_EQ(g110.size(), 1u);
    EXPECT_EQ(g110[0][3], "1440,00");
    EXPECT_EQ(g110[0][4], "90,00");
    EXPECT_EQ(g110[0][5], soma(tributado, "(SELECT 1) x"));
    EXPECT_EQ(g110[0][6], soma(total, "(SELECT 1) x"));
    EXPECT_EQ(g110[0][8], soma("round(90 * " + indice + ", 2)", "(SELECT 1) x"));
    // Each movement but the end of appropriation with its note, and the note's asset line.
    const Linhas g130 = linhas(arquivo, "G130");
    ASSERT_EQ(g130.size(), 2u);
    EXPECT_EQ(g130[0][7], "03122011");
    EXPECT_EQ(g130[1][7], "12122007");
    const std::string material = value("SELECT 'M' || codigo_material FROM norda_nfe.item_nota i JOIN norda_fis.bem b"
                                       " ON b.sequencial_item_entrada = i.id_item_nota WHERE b.id_bem = 522");
    EXPECT_EQ(linhas(arquivo, "G140")[1], (std::vector<std::string>{"G140", "1", material}));
}

TEST_F(BlocosDEGH1_203Test, Block1HasTheContingencyFormsOfBothCompaniesEach1710InItsRange) {
    const int id = mes();
    exec("UPDATE norda_ven.categoria_pedido SET efd_registroc100 = 1");
    // Company 1's notes 601 and 602 in contingency (602 cancelled), company 2's 900.
    for (const auto& [empresa, numero] : {std::pair{1, "601"}, std::pair{1, "602"}, std::pair{2, "900"}})
        fx.notaSaida({.empresa = empresa, .serie = "9", .numero = numero, .emissao = "2011-12-20"})
            .item({.quantidade = "1", .valorUnitario = "10.00"});
    exec("UPDATE norda_nfe.nota_fiscal SET tipo_emissao = 2, sequencial_categoria_pedido = 1 WHERE serie = '9'");
    exec("UPDATE norda_nfe.nota_fiscal SET cancelada = 1, codigo_status_sefaz = 101 WHERE documento = '602'");
    exec("INSERT INTO norda_ven.parametros_nfe_contingencia (id_parametros_nfe_contingencia, codigo_empresa, serie,"
         " numero_autorizacao, data_inicio) VALUES (1, 1, '9', '123456', '2011-12-01')");
    const std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "1001")[0][1], "0");
    EXPECT_EQ(linhas(arquivo, "1700"), (Linhas{{"1700", "02", "55", "9", "", "601", "602", "123456"},
                                               {"1700", "02", "55", "9", "", "900", "900", "0"}}));
    EXPECT_EQ(linhas(arquivo, "1710"), (Linhas{{"1710", "602", "602"}}));
}

TEST_F(BlocosDEGH1_203Test, TheInventoryIsTheHeaderCompanysWhateverTheSession) {
    const int id = mes();
    const efdtest::Inventario i = efdtest::MontaInventario(fx, [this](const std::string& s) { exec(s); }, "2011");
    // The session on the branch, whose warehouse keeps beef too (800.25 kg): none of it is the
    // header company's.
    exec("SELECT pkg_norda.set_empresa(2)");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true};
    const std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "H001")[0][1], "0");
    EXPECT_EQ(linhas(arquivo, "H010"),
              (Linhas{{"H010", "M" + std::to_string(i.sal), "KG", "340,000", "1,850000", "629,00", "0", "", "", "246"},
                      {"H010", i.carne, "KG", "1250,500", "35,000000", "43767,50", "0", "", "", "246"}}));
    EXPECT_EQ(linhas(arquivo, "H005")[0], (std::vector<std::string>{"H005", "31122011", "44396,50"}));
}

} // namespace
