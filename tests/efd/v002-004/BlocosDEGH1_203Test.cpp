// Blocks D, E, G, H and 1 of the 2011 file (COD_VER 004) of two companies: block E sums the month's
// assessments of both, one E210 per state with ICMS-ST, E510 counting each note once and E520 the
// sums of its E530 lines; block H is the inventory of the header company alone; block D writes each
// document in the form its situation gives and the records its model carries; block G the CIAP and
// block 1 the contingency forms of both companies.
#include "efd/v002-004/Leiaute203.h"

#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/RegrasBlocoE.h"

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
        d.ordemBlocos({"D", "E", "G", "H", "1"});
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
    // - the assessments: company 1's other debit and company 2's other credit and deduction (and a
    //   reversed deduction), an IPI debit of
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
            aj.item(id, {.id = 904, .codigo = "MS040010", .valor = "5.00", .tipoHistorico = 'E'});
            // A reversed deduction: no kind of the table of codes, in no figure of the assessment.
            aj.item(id, {.id = 905, .codigo = "MS040010", .valor = "2.00", .tipoHistorico = 'E', .estorno = 1});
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
    long value_long(const std::string& sql) { return std::stol(value(sql)); }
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
              (Linhas{{"E111", "MS009999", "HISTORICO 901", "40,00"},
                      {"E111", "MS029999", "HISTORICO 902", "15,00"},
                      {"E111", "MS049999", "HISTORICO 904", "5,00"}}));
    EXPECT_EQ(e110[0][11], soma("a.deducao", p));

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
    EXPECT_EQ(linhas(arquivo, "E220"), (Linhas{{"E220", "MS109999", "HISTORICO 903", "3,00"}}));

    // E510: the two sales of equal totals each count once, with the branch's sale: 275 + 275 + 220.
    EXPECT_EQ(linhas(arquivo, "E510"), (Linhas{{"E510", "5101", "50", "770,00", "700,00", "70,00"}}));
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
    // Each assessment's tax to pay is an obligation line of its own, E116 under E110 and E250 under
    // its state's E210, so that the lines add up to the tax to pay of the record above them; no
    // document adjustments in 2011.
    EXPECT_EQ(std::to_string(linhas(arquivo, "E116").size()), value("SELECT count(*) FROM " + p + " AND a.imposto_recolher > 0"));
    EXPECT_EQ(std::to_string(linhas(arquivo, "E250").size()),
              value("SELECT count(*) FROM norda_fis.apuracao_icms a WHERE a.tipo = 'S' AND a.imposto_recolher > 0"));
    for (const auto& r : efdtest::RegrasBlocoE(arquivo))
        if (r.regra.rfind("E116", 0) == 0 || r.regra.rfind("E250", 0) == 0) {
            EXPECT_TRUE(r.igual) << r.regra << ": " << r.noArquivo << " " << r.pelosDocumentos;
        }
    for (const char* r : {"E112", "E113", "E115"}) EXPECT_TRUE(linhas(arquivo, r).empty()) << r;
}

// Two listed companies of one registration (one establishment): each one's assessment counts the
// documents of both, so block E takes one of them, the lower code's, and its tax to pay once.
TEST_F(BlocosDEGH1_203Test, OneRegistrationGroupIsCountedOnce) {
    const int a1 = mes();
    exec("UPDATE norda_fis.empresa e SET cgc = p.cgc, inscricao_estadual = p.inscricao_estadual"
         "  FROM norda_fis.empresa p WHERE p.codigo_empresa = 1 AND e.codigo_empresa = 2");
    const std::string a2 = value("SELECT id_apuracao_icms FROM norda_fis.apuracao_icms WHERE tipo = 'P' AND codigo_empresa = 2");
    for (const std::string& id : {std::to_string(a1), a2})
        value("SELECT demo.apura_mes(" + id + ", timestamp '2012-01-04 09:00')");
    const std::string um = "norda_fis.apuracao_icms a WHERE a.id_apuracao_icms = " + std::to_string(a1);
    ASSERT_EQ(soma("a.valor_saida", um), soma("a.valor_saida", "norda_fis.apuracao_icms a WHERE a.id_apuracao_icms = " + a2));
    const std::string arquivo = geraVerificado(a1);
    const Linhas e110 = linhas(arquivo, "E110");
    ASSERT_EQ(e110.size(), 1u);
    EXPECT_EQ(e110[0][1], soma("a.valor_saida", um));
    EXPECT_EQ(e110[0][5], soma("a.valor_entrada", um));
    EXPECT_EQ(e110[0][12], soma("a.imposto_recolher", um));
    EXPECT_EQ(linhas(arquivo, "E111"), (Linhas{{"E111", "MS009999", "HISTORICO 901", "40,00"}}));
    for (const auto& r : efdtest::RegrasBlocoE(arquivo))
        if (r.regra.rfind("E116", 0) == 0) {
            EXPECT_TRUE(r.igual) << r.regra << ": " << r.noArquivo << " " << r.pelosDocumentos;
        }
}

// The ICMS-ST the month's booked returns from SP credit: company 1's return counts; the meat plant's
// (company 2) return from a producer whose taxes its books leave out credits nothing.
TEST_F(BlocosDEGH1_203Test, E210CreditsTheReturnsOfItsState) {
    const int id = mes();
    exec("INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao)"
         " VALUES (2411, 'DEVOLUCAO DE VENDA COM ST', 'E') ON CONFLICT DO NOTHING");
    exec("UPDATE norda_fis.empresa SET ramo_atividade = 'FRIG' WHERE codigo_empresa = 2");
    exec("INSERT INTO norda_pec.parametros (codigo_empresa, imprime_imposto_livros) VALUES (2, 0)");
    for (const auto& [empresa, credito] : {std::pair{1, "18.00"}, std::pair{2, "7.00"}}) {
        const long nota = fx.notaEntrada({.empresa = empresa, .uf = "SP", .emissao = "2011-12-18"})
                              .item({.quantidade = "1", .valorUnitario = "100.00"})
                              .id();
        const std::string n = std::to_string(nota);
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 1, origem = 'F' WHERE id_nota_fiscal = " + n);
        exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro) VALUES (" + n + ", '2011-12-19')");
        exec("INSERT INTO norda_mat.tributacao_entrada (sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,"
             " codigo_natureza_operacao, base_calculo, imposto_creditado) VALUES (" + n + ", 1, 5, 2411, 100, " + credito + ")");
    }
    const Linhas e210 = linhas(geraVerificado(id), "E210");
    ASSERT_EQ(e210.size(), 2u);
    EXPECT_EQ(e210[1][3], "18,00");
    EXPECT_EQ(e210[1][5], "18,00");
    EXPECT_EQ(e210[0][3], "0,00");
}

// An export invoice of the branch shipped in the month: 1100 with the destination country, 1105 the
// lines of its order's note.
TEST_F(BlocosDEGH1_203Test, Block1HasTheExportsOfTheCompaniesOfTheFile) {
    const int id = mes();
    exec("UPDATE norda_ven.categoria_pedido SET efd_registro1105 = 1");
    const std::string nota = value("SELECT id_nota_fiscal FROM norda_nfe.nota_fiscal WHERE codigo_empresa = 2"
                                   " AND data_emissao = '2011-12-07'");
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + nota + ")");
    exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao, codigo_pais) VALUES (70, " + nota +
         ", 'F', 249)");
    exec("INSERT INTO norda_ven.invoice (id_invoice, numero_re, data_bl, data_averbacao_sd, numero_bl, id_ordem_venda)"
         " VALUES (5, '11/1234567-001', '2011-12-20', '2011-12-22', 'BL-2011-77', 70)");
    exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda) VALUES (9, 5, 70)");
    const std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "1100"), (Linhas{{"1100", "0", "70", "20122011", "0", "111234567001", "20122011",
                                                "BL-2011-77", "20122011", "22122011", "10", "249"}}));
    const std::string produto = value("SELECT codigo_produto FROM norda_nfe.item_nota WHERE id_nota_fiscal = " + nota);
    const Linhas l1105 = linhas(arquivo, "1105");
    ASSERT_EQ(l1105.size(), 1u);
    EXPECT_EQ(l1105[0][6], produto);
    EXPECT_EQ(l1105[0][5], "07122011");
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
    EXPECT_EQ(linhas(arquivo, "D001")[0][1], "1");
}

// The transport documents and bills of both companies, each of a category that feeds its records:
// company 1's CT-e with its freight bill and a cancelled one, its road bill of model 08 carrying a
// sale with its freight bill, its telephone service sold; company 2's CT-e bought and telephone bill.
struct Transportes {
    long cte = 0, cancelado = 0, rodoviario = 0, comprado = 0, conta = 0, vendida = 0;
};

TEST_F(BlocosDEGH1_203Test, BlockDFollowsTheSituationAndTheModelOfEachDocument) {
    const int id = mes();
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registrod100, efd_registrod130, efd_registrod160, efd_registrod162, efd_registrod190, efd_registrod500,"
         " efd_registrod510, efd_registrod590) VALUES"
         " (2, 'CT-E', 25, 1, 0, 0, 0, 1, 0, 0, 0), (3, 'CONHECIMENTO RODOVIARIO', 9, 1, 1, 1, 1, 1, 0, 0, 0),"
         " (4, 'TELEFONIA', 19, 0, 0, 0, 0, 0, 1, 1, 1)");
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_modelo_documento_efd,"
         " efd_registrod100, efd_registrod110, efd_registrod120, efd_registrod190) VALUES (5, 'FRETE', 8, 1, 1, 1, 1)");
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, id_modelo_documento_efd,"
         " efd_registrod100, efd_registrod110, efd_registrod190, efd_registrod500, efd_registrod590) VALUES"
         " (2, 'FRETE SOBRE COMPRAS', 25, 1, 1, 1, 0, 0), (3, 'CONTA TELEFONICA', 19, 0, 0, 0, 1, 1)");
    Transportes t;
    const auto servico = [](const char* valor, const char* cfop) {
        return testsupport::ItemDados{.quantidade = "1", .valorUnitario = valor, .cfop = cfop, .servico = true};
    };
    t.cte = fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3101", .emissao = "2011-12-05"})
                .item(servico("1500.00", "5353")).id();
    t.cancelado = fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3102", .emissao = "2011-12-06"})
                      .item(servico("800.00", "5353")).id();
    exec("UPDATE norda_nfe.nota_fiscal SET cancelada = 1, codigo_status_sefaz = 101 WHERE id_nota_fiscal = " +
         std::to_string(t.cancelado));
    t.rodoviario = fx.notaSaida({.empresa = 1, .modelo = "08", .serie = "U", .numero = "77", .emissao = "2011-12-07"})
                       .item(servico("350.00", "5353")).id();
    // A bill of model 07 of two service lines, with its freight bill's cities and plate.
    const long transporte = fx.notaSaida({.empresa = 1, .modelo = "07", .numero = "950", .emissao = "2011-12-08"})
                                .item(servico("300.00", "5353"))
                                .item(servico("120.00", "5353"))
                                .id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 5 WHERE id_nota_fiscal = " +
         std::to_string(transporte));
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + std::to_string(transporte) + ")");
    exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, id_cidade_coleta,"
         " id_cidade_entrega, placa, uf_placa, data_emissao, valor_frete) VALUES (2, " + std::to_string(transporte) +
         ", 950, 4, 1, 'QWE9R87', 'MS', '2011-12-08', 420)");
    const long carregada = value_long("SELECT min(id_nota_fiscal) FROM norda_nfe.nota_fiscal WHERE tipo_documento = 1");
    t.comprado = fx.notaEntrada({.empresa = 2, .modelo = "57", .numero = "88120", .emissao = "2011-12-10",
                                 .entrada = "2011-12-12"})
                     .item({.quantidade = "1", .valorUnitario = "300.00"}).id();
    t.conta = fx.notaEntrada({.empresa = 2, .modelo = "22", .numero = "5501", .emissao = "2011-12-15"})
                  .item({.quantidade = "1", .valorUnitario = "180.00"}).id();
    t.vendida = fx.notaSaida({.empresa = 1, .modelo = "22", .numero = "61", .emissao = "2011-12-16"})
                    .item({.quantidade = "2", .valorUnitario = "45.00", .cfop = "5303"}).id();
    const auto ids = [](std::initializer_list<long> v) {
        std::string s;
        for (long x : v) s += (s.empty() ? "" : ", ") + std::to_string(x);
        return s;
    };
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 2 WHERE id_nota_fiscal IN (" +
         ids({t.cte, t.cancelado}) + ")");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = CASE id_nota_fiscal WHEN " +
         std::to_string(t.rodoviario) + " THEN 3 ELSE 4 END WHERE id_nota_fiscal IN (" + ids({t.rodoviario, t.vendida}) + ")");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = CASE id_nota_fiscal WHEN " +
         std::to_string(t.comprado) + " THEN 2 ELSE 3 END WHERE id_nota_fiscal IN (" + ids({t.comprado, t.conta}) + ")");
    // The stock notes of the transport documents, with their ICMS rows.
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) SELECT unnest(ARRAY[" + ids({t.cte, t.cancelado, t.rodoviario}) +
         "]) ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro) VALUES (" + std::to_string(t.comprado) +
         ", '2011-12-12')");
    exec("INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, codigo_tipo_tributacao,"
         " codigo_natureza_operacao, aliquota, base_calculo, imposto_debitado)"
         " SELECT i.id_nota_fiscal, 1, 1, i.cfop, i.aliquota_icms, sum(i.base_calculo_icms), sum(i.valor_icms)"
         "   FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal IN (" + ids({t.cte, t.cancelado, t.rodoviario}) + ")"
         "  GROUP BY i.id_nota_fiscal, i.cfop, i.aliquota_icms");
    exec("INSERT INTO norda_mat.tributacao_entrada (sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao,"
         " codigo_natureza_operacao, aliquota, base_calculo, imposto_creditado)"
         " SELECT i.id_nota_fiscal, 1, 1, i.cfop, i.aliquota_icms, sum(i.base_calculo_icms), sum(i.valor_icms)"
         "   FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = " + std::to_string(t.comprado) +
         "  GROUP BY i.id_nota_fiscal, i.cfop, i.aliquota_icms");
    // The CT-e's freight bill; the road bill's, which carries company 1's first sale.
    exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, data_emissao,"
         " codigo_empresa, serie) VALUES (4101, " + std::to_string(t.cte) + ", 3101, '2011-12-05', 1, '1')");
    const long remetente = fx.entidade({.tipo = 'F', .nome = "ANTONIO CARLOS RIBEIRO"});
    exec("UPDATE norda_nfe.nota_fiscal SET quantidade_volumes = 18.7, peso_bruto = 8450.5, peso_liquido = 8400"
         " WHERE id_nota_fiscal = " + std::to_string(carregada));
    exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, id_cidade_coleta,"
         " data_emissao, sequencial_nota_saida, id_entidade_remetente, id_cidade_entrega, placa, uf_placa, quempaga,"
         " valor_total, valor_sec_cat, valor_despacho, valor_pedagio, valor_outros) VALUES (1, " +
         std::to_string(t.rodoviario) + ", 77, 2, '2011-12-07', " + std::to_string(carregada) + ", " +
         std::to_string(remetente) + ", 3, 'HRT4J21', 'MS', 0, 350, 5, 10, 12.5, 2.5)");
    // The CT-e bought carries its own key; the bought bill's category declares texts, and its text is
    // line breaks alone.
    exec("UPDATE norda_nfe.nota_fiscal SET chave_acesso = '50111203456789000123570010000881201000881205' WHERE id_nota_fiscal = " +
         std::to_string(t.comprado));
    exec("UPDATE norda_mat.categoria_nota_entrada SET efd_registro0450 = 1 WHERE sequencial_categoria_entrada = 3");
    exec("UPDATE norda_nfe.nota_fiscal SET observacoes = E'\\r\\n\\r\\n', informacoes_adicionais_fisco = E'\\r\\n'"
         " WHERE id_nota_fiscal = " + std::to_string(t.conta));

    const std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "D001")[0][1], "0");
    const auto docs = documentos(arquivo);
    ASSERT_EQ(docs.size(), 5u);
    // Model 07: its service lines and its freight's cities and vehicle.
    const auto& rodoviario07 = docs.at("950");
    ASSERT_EQ(rodoviario07.de("D110").size(), 2u);
    EXPECT_EQ(rodoviario07.de("D110")[1][1], "2");
    EXPECT_EQ(rodoviario07.de("D110")[1][3], "120,00");
    EXPECT_EQ(rodoviario07.de("D120"), (Linhas{{"D120", "5006606", "5002704", "QWE9R87", "MS"}}));
    EXPECT_TRUE(rodoviario07.de("D130").empty());
    // The CT-e: its freight bill's key, its ICMS, its analytic line.
    const auto& cte = docs.at("3101");
    EXPECT_EQ(cte.d100[9].size(), 44u);
    EXPECT_EQ(cte.d100[12], "0");
    EXPECT_EQ(cte.d100[14], "1500,00");
    EXPECT_EQ(cte.de("D190").size(), 1u);
    EXPECT_TRUE(cte.de("D110").empty());
    // The cancelled CT-e: its number and situation, nothing under it.
    EXPECT_EQ(docs.at("3102").d100,
              (std::vector<std::string>{"D100", "1", "0", "", "57", "02", "1", "", "3102", "", "", "", "", "", "", "",
                                        "", "", "", "", "", "", ""}));
    EXPECT_TRUE(docs.at("3102").filhos.empty());
    // The road bill of model 08: no key, TP_CT-e 0; its freight (D130), its sender and recipient
    // (D160) and the carried note (D162).
    const auto& rodoviario = docs.at("77");
    EXPECT_EQ(rodoviario.d100[4], "08");
    EXPECT_EQ(rodoviario.d100[9], "");
    EXPECT_EQ(rodoviario.d100[12], "0");
    EXPECT_EQ(rodoviario.de("D130"),
              (Linhas{{"D130", "", "", "1", "5003702", "5008305", "HRT4J21", "350,00", "5,00", "10,00", "12,50", "2,50",
                       "350,00", "MS"}}));
    ASSERT_EQ(rodoviario.de("D160").size(), 1u);
    // A person sends: no registration.
    EXPECT_EQ(rodoviario.de("D160")[0][3], "");
    ASSERT_EQ(rodoviario.de("D162").size(), 1u);
    EXPECT_EQ(rodoviario.de("D162")[0][7], "18");
    EXPECT_EQ(rodoviario.de("D162")[0][8], "8450,50");
    // Company 2's CT-e bought: issued by the carrier, booked on the 12th.
    const auto& comprado = docs.at("88120");
    EXPECT_EQ(comprado.d100[1], "0");
    EXPECT_EQ(comprado.d100[2], "1");
    EXPECT_EQ(comprado.d100[11], "12122011");
    EXPECT_EQ(comprado.d100[9], "50111203456789000123570010000881201000881205");
    EXPECT_EQ(comprado.de("D190").size(), 1u);
    // The bills: company 2's bought one with its analytic line, company 1's sold one with its line.
    const Linhas d500 = linhas(arquivo, "D500");
    ASSERT_EQ(d500.size(), 2u);
    EXPECT_EQ(d500[0][8], "61");
    EXPECT_EQ(d500[0][1], "1");
    EXPECT_EQ(d500[1][8], "5501");
    // A text of line breaks alone is no text: 0450 declares none, and D500 names none.
    EXPECT_EQ(d500[1][19], "");
    EXPECT_EQ(d500[1][23], "1");
    EXPECT_EQ(linhas(arquivo, "D510").size(), 1u);
    EXPECT_EQ(linhas(arquivo, "D590").size(), 2u);
    EXPECT_TRUE(linhas(arquivo, "D195").empty());

    // With the header company of profile B, or of none (0000 writes B), the bills it sold are left out.
    for (const char* perfil : {"'B'", "NULL", "' '"}) {
        SCOPED_TRACE(perfil);
        exec(std::string("UPDATE norda_fis.empresa SET perfil_efd = ") + perfil + " WHERE codigo_empresa = 1");
        const std::string deB = geraVerificado(id);
        const Linhas d500B = linhas(deB, "D500");
        ASSERT_EQ(d500B.size(), 1u);
        EXPECT_EQ(d500B[0][8], "5501");
    }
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

TEST_F(BlocosDEGH1_203Test, Block1HasTheContingencyFormsOfBothCompaniesEach1710InItsSeriesAndRange) {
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
    // Number 601 of series 1 voided in the month: within the range of series 9's forms, not of them.
    exec("INSERT INTO norda_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial,"
         " numero_final, data_criacao) VALUES (1, 1, '1', 601, 601, '2011-12-15')");
    const std::string arquivo = geraVerificado(id);
    EXPECT_EQ(linhas(arquivo, "1001")[0][1], "0");
    EXPECT_EQ(linhas(arquivo, "1700"), (Linhas{{"1700", "02", "55", "9", "", "601", "602", "123456"},
                                               {"1700", "02", "55", "9", "", "900", "900", "0"}}));
    EXPECT_EQ(linhas(arquivo, "1710"), (Linhas{{"1710", "602", "602"}}));
}

// The clerk's stored list with one item twice, row for row the same: H010 has the item once, and
// H005 its value once.
TEST_F(BlocosDEGH1_203Test, TwoIdenticalStoredRowsAreOneItem) {
    const int id = mes();
    for (int k : {1, 2})
        exec("INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base,"
             " cod_item, descricao, unid, qtd, vl_unit, vl_item) VALUES (" + std::to_string(k) +
             ", '1', '2011-12-01', '2011-12-31', '2011-12-31', 'M77', 'SAL GROSSO', 'KG', 10, 2, 20)");
    inventario = efd316::OpcoesInventario{.geraBlocoH = true,
                                          .dataBase = *text::strToDateTime("2011-12-31"),
                                          .editaItens = true,
                                          .inclusao = 1};
    const std::string arquivo = geraVerificado(id);
    ASSERT_EQ(linhas(arquivo, "H005").size(), 1u);
    EXPECT_EQ(linhas(arquivo, "H010"),
              (Linhas{{"H010", "M77", "KG", "10,000", "2,000000", "20,00", "0", "", "", "246"}}));
    EXPECT_EQ(linhas(arquivo, "H005")[0], (std::vector<std::string>{"H005", "31122011", "20,00"}));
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
