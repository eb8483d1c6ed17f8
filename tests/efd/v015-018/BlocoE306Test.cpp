// Block E of layout 3.0.6 (COD_VER 015), with C170 and the voided CT-e numbers of D100, on small
// months of December 2021, each written through 3.0.6 and through its parent 3.0.8: E116's fixed codes
// and the rate differences by the category's code, E111's items of any kind, C170 truncated where 3.0.8
// rounds, the voided CT-e numbers; and a month assessed and closed by the run whose block E (E110 and
// E111, E116, E520 and E530 with an IPI adjustment) ties with its documents by the guide's rules;
// the sales' presumed credit under the assessment's switches, and the CAT 66 adjustments of a month
// of each year from 2021 to 2024, through the run.
#include "efd/v015-018/Leiaute306.h"
#include "efd/v015-018/Leiaute308.h"
#include "efd/v015-018/Leiaute312.h"
#include "efd/v015-018/Leiaute316.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::vector<std::string>>;

class BlocoE306Test : public efdtest::Mes316Test {
public:
    BlocoE306Test()
        : Mes316Test("efd306_blocoe_",
                     ", norda_fis.historico_icms, norda_fis.historico_ipi, norda_fis.tabela_obrigacao_icms,"
                     " norda_mat.categoria_nota_entrada",
                     {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd306::Leiaute306(), "2021-12-01");
    }

    using Mes316Test::exec;
    using Mes316Test::fx;
    using Mes316Test::geraTambemPor;
    using Mes316Test::insereApuracao;
    using Mes316Test::value;

    efdtest::AjustesApuracao aj{database};

    // Company 1 of Mato Grosso do Sul, which books its purchases' rate differences as ICMS in C197,
    // and its assessment of December 2021.
    int apuracaoDoMes() {
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA", .cnpj = "47391258000120"});
        exec("UPDATE norda_fis.empresa SET gerar_registro_c197 = 1, cons_dif_aliquota_c197 = 'I'");
        const int id = insereApuracao();
        exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1");
        return id;
    }

    // A purchase from Sao Paulo (of goods, or a CT-e: model 57) with a rate difference of 25,55 of the
    // category 502, the note's own adjustment code `daNota` and the category's `daCategoria` (empty: none).
    void compraComDiferencial(const std::string& daNota, const std::string& daCategoria,
                              const std::string& modelo = "55") {
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " codigo_ajuste_dif_aliquota) VALUES (502, 'USO E CONSUMO', " +
             (daCategoria.empty() ? std::string("NULL") : "'" + daCategoria + "'") + ")");
        const long nota = fx.notaEntrada({.uf = "SP", .modelo = modelo, .emissao = "2021-12-08"})
                              .observacao("MATERIAL DE USO E CONSUMO")
                              .item({.quantidade = "1", .valorUnitario = "500.00", .valorDiferencial = "25.55",
                                     .codAjusteDifal = daNota})
                              .id();
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 502 WHERE id_nota_fiscal = " +
             std::to_string(nota));
    }

    // A FEEF item of 35,40 and a FUNDERSUL item of 12,34 due on 10 January.
    void fundos(int id) {
        aj.item(id, {.id = 1, .codigo = "MS050001", .valor = "35.40", .origem = "F"});
        aj.item(id, {.id = 2, .codigo = "MS050002", .valor = "12.34", .origem = "U"});
        exec("UPDATE norda_fis.apuracao_icms_item SET data_vencimento = '2022-01-10' WHERE id_apuracao_icms_item = 2");
    }

    // The obligation and revenue codes the company sets for FEEF, FUNDERSUL and the rate differences.
    void codigosDaEmpresa() {
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (7, '006', 'FEEF'), (8, '007', 'FUNDERSUL'),"
             " (9, '008', 'DIFAL')");
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, id_tabela_obrigacao_feef, codigo_receita_feef,"
             " id_tabela_obrigacao_fundersul, codigo_receita_fundersul, id_tabela_obrigacao_difal,"
             " codigo_receita_difal) VALUES (1, 7, '2917', 8, '3000', 9, '1147')");
    }

    // The rows of the rules on E116 (what its lines add up to).
    static std::vector<efdtest::RegraBlocoE> regrasE116(const std::string& arquivo) {
        std::vector<efdtest::RegraBlocoE> out;
        for (const auto& r : efdtest::RegrasBlocoE(arquivo))
            if (r.regra.rfind("E116", 0) == 0) out.push_back(r);
        return out;
    }
};

const std::string kFeef = "Fundo Estadual de Equil\xED" "brio Fiscal de Mato Grosso - FEEF/MT";
const std::string kFundersul = "Recolhimento da contribui\xE7\xE3" "o destinada ao FUNDERSUL";
const std::string kDifal = "Diferencial de Aliquota";

std::vector<std::string> e116(const std::string& cod, const std::string& valor, const std::string& vencimento,
                              const std::string& receita, const std::string& texto) {
    return {"E116", cod, valor, vencimento, receita, "", "", "", texto, "122021"};
}

// The rate difference of 25,55 paid under 090: by 3.0.6's fixed revenue code, and by 3.0.8's default.
const std::vector<std::string> kDifal306 = e116("090", "25,55", "10012022", "11410", kDifal);
const std::vector<std::string> kDifal308 = e116("090", "25,55", "10012022", "1141", kDifal);

struct CasoE116 {
    const char* nome;
    std::function<int(BlocoE306Test&)> prepara;
    Linhas de306; // the E116 lines of 3.0.6
    Linhas de308; // of 3.0.8
};

void PrintTo(const CasoE116& c, std::ostream* os) { *os << c.nome; }

class E116Test : public BlocoE306Test, public ::testing::WithParamInterface<CasoE116> {};

// The month's funds and a purchase whose category's code is a special debit's, the company's own
// codes set or not.
std::function<int(BlocoE306Test&)> fundosECompra(bool codigosDaEmpresa) {
    return [codigosDaEmpresa](BlocoE306Test& t) {
        const int id = t.apuracaoDoMes();
        if (codigosDaEmpresa) t.codigosDaEmpresa();
        t.fundos(id);
        t.compraComDiferencial("", "MS70000001");
        return id;
    };
}

// The month of one purchase with a rate difference (BlocoE306Test::compraComDiferencial); for a CT-e
// (model 57) the company writes D197 of the rate differences as ICMS.
std::function<int(BlocoE306Test&)> compra(const std::string& daNota, const std::string& daCategoria,
                                          const std::string& modelo = "55") {
    return [daNota, daCategoria, modelo](BlocoE306Test& t) {
        const int id = t.apuracaoDoMes();
        if (modelo == "57")
            t.exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'I'");
        t.compraComDiferencial(daNota, daCategoria, modelo);
        return id;
    };
}

const CasoE116 kCasosE116[] = {
    // 3.0.6 pays the funds and the rate differences under 090 and its fixed revenue codes, whatever the
    // company sets; 3.0.8 under the company's codes.
    {"TheCompanysCodesAreNotRead", fundosECompra(true),
     {e116("090", "35,40", "05012022", "9800", kFeef), e116("090", "12,34", "10012022", "910", kFundersul), kDifal306},
     {e116("006", "35,40", "05012022", "2917", kFeef), e116("007", "12,34", "10012022", "3000", kFundersul),
      e116("008", "25,55", "10012022", "1147", kDifal)}},

    // Without codes of the company's own the two layouts differ in the rate differences' revenue
    // code alone: 11410 in 3.0.6, 3.0.8's default 1141.
    {"WithoutTheCompanysCodes", fundosECompra(false),
     {e116("090", "35,40", "05012022", "9800", kFeef), e116("090", "12,34", "10012022", "910", kFundersul), kDifal306},
     {e116("090", "35,40", "05012022", "9800", kFeef), e116("090", "12,34", "10012022", "910", kFundersul), kDifal308}},

    // A purchase whose special-debit code is the note's own, its category having none: 3.0.6 reads the
    // category's code alone, so neither C197 nor E116 has its rate difference.
    {"TheNotesOwnCodeIsNotRead", compra("MS70000001", ""), {}, {kDifal308}},

    // The note's code is a credit's, its category's a special debit's: 3.0.6 pays the rate difference
    // by the category's code, 3.0.8 takes the note's and pays nothing.
    {"TheCategorysCodeOverTheNotes", compra("MS10990002", "MS70000001"), {kDifal306}, {}},

    // The same two for a CT-e bought (its D197 line, as the run counts it): 3.0.6 pays by the
    // category's code alone.
    {"ATransportDocumentsOwnCodeIsNotRead", compra("MS70000001", "", "57"), {}, {kDifal308}},
    {"ATransportDocumentsCategorysCodeOverItsOwn", compra("MS10990002", "MS70000001", "57"), {kDifal306}, {}},
};

// The E116 lines of the month through 3.0.6 and 3.0.8; in both files they add up to E110's amount to
// pay and special debits (the funds' E111 lines and the C197 lines of the rate differences).
TEST_P(E116Test, TheObligationsOf306AgainstThoseOf308) {
    const CasoE116& c = GetParam();
    const int id = c.prepara(*this);
    const auto [de306, de308] = geraTambemPor(id, efd308::Leiaute308());
    EXPECT_EQ(linhas(de306, "0000").at(0).at(1), "015");
    EXPECT_EQ(linhas(de306, "E116"), c.de306);
    EXPECT_EQ(linhas(de308, "E116"), c.de308);
    for (const std::string* arquivo : {&de306, &de308}) {
        const auto regras = regrasE116(*arquivo);
        ASSERT_EQ(regras.size(), 1u);
        EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, E116Test, ::testing::ValuesIn(kCasosE116),
                         [](const ::testing::TestParamInfo<CasoE116>& i) { return std::string(i.param.nome); });

// E111 lists every item of a credit, debit or deduction history that is no fund's, the automatic
// ones as the manual ones and of any kind, reversals too; 3.0.8 only the manual ones and the returns
// the assessment's switches send it. E110 sums the lines of each file by their code.
TEST_F(BlocoE306Test, E111ListsTheAutomaticItemsOfAnyKind) {
    const int id = apuracaoDoMes();
    aj.item(id, {.id = 1, .codigo = "MS000001", .valor = "10.00"});
    aj.item(id, {.id = 2, .codigo = "MS000002", .valor = "20.00", .automatico = 1, .tipoAjuste = "DI"});
    aj.item(id, {.id = 3, .codigo = "MS020003", .valor = "5.00", .tipoHistorico = 'C', .automatico = 1});
    aj.item(id, {.id = 4, .codigo = "MS010004", .valor = "4.00", .tipoHistorico = 'C', .automatico = 1,
                 .tipoAjuste = "EG", .estorno = 1});
    aj.item(id, {.id = 5, .codigo = "MS040005", .valor = "3.00", .tipoHistorico = 'E', .automatico = 1});
    aj.item(id, {.id = 6, .codigo = "MS000006", .valor = "6.00", .efdGia = 0});
    const auto [de306, de308] = geraTambemPor(id, efd308::Leiaute308());
    EXPECT_EQ(linhas(de306, "E111"), (Linhas{{"E111", "MS000001", "HISTORICO 1", "10,00"},
                                             {"E111", "MS000002", "HISTORICO 2", "20,00"},
                                             {"E111", "MS010004", "HISTORICO 4", "4,00"},
                                             {"E111", "MS020003", "HISTORICO 3", "5,00"},
                                             {"E111", "MS040005", "HISTORICO 5", "3,00"}}));
    EXPECT_EQ(linhas(de308, "E111"), (Linhas{{"E111", "MS000001", "HISTORICO 1", "10,00"}}));
    // VL_TOT_AJ_DEBITOS, VL_ESTORNOS_CRED, VL_TOT_AJ_CREDITOS and VL_TOT_DED.
    const auto somas = [](const std::string& arquivo) {
        const auto e = linhas(arquivo, "E110").at(0);
        return std::vector<std::string>{e[3], e[4], e[7], e[11]};
    };
    EXPECT_EQ(somas(de306), (std::vector<std::string>{"30,00", "4,00", "5,00", "3,00"}));
    EXPECT_EQ(somas(de308), (std::vector<std::string>{"10,00", "0,00", "0,00", "0,00"}));
}

// One C170 line of a purchase. The host keeps the line's amounts and ICMS and IPI rates with two
// decimals and the PIS and COFINS rates with four, as the layout writes them, so 3.0.6's truncation
// and 3.0.8's rounding write the same line: no stored value is cut (the amounts are exact decimals,
// never binary fractions: 16,99 is no truncated 17,00). The formats themselves differ at a further
// decimal (Leiaute306Test).
TEST_F(BlocoE306Test, OneC170LineWrittenAlikeFromItsStoredValues) {
    const int id = apuracaoDoMes();
    const long nota =
        fx.notaEntrada({.emissao = "2021-12-10"}).item({.quantidade = "3", .valorUnitario = "33.37"}).id();
    exec("UPDATE norda_nfe.item_nota SET valor_desconto = 1.01, base_calculo_icms = 99.10, aliquota_icms = 17.00,"
         " valor_icms = 16.85, cst_ipi = '50', base_calculo_ipi = 100.11, aliquota_ipi = 2.99, valor_ipi = 2.99,"
         " aliquota_pis = 1.6555, valor_pis = 1.66, aliquota_cofins = 7.6001, valor_cofins = 7.61"
         " WHERE id_nota_fiscal = " + std::to_string(nota));
    const auto [de306, de308] = geraTambemPor(id, efd308::Leiaute308());
    const auto c170 = linhas(de306, "C170");
    ASSERT_EQ(c170.size(), 1u);
    EXPECT_EQ(c170, linhas(de308, "C170"));
    const auto& l = c170[0];
    EXPECT_EQ((std::vector<std::string>{l[6], l[7], l[12], l[13], l[14], l[21], l[22], l[23], l[26], l[29], l[32], l[35]}),
              (std::vector<std::string>{"100,11", "1,01", "99,10", "17,00", "16,85", "100,11", "2,99", "2,99", "1,6555",
                                        "1,66", "7,6001", "7,61"}));
}

// The CT-e numbers voided in the month: 3.0.6 asks the host's list without its fourth argument and
// writes the same lines as 3.0.8 for the company, after its documents, with nothing under them; a
// second company of the same CNPJ under another state registration is another establishment, whose
// numbers neither file writes.
TEST_F(BlocoE306Test, TheVoidedCteNumbersWithoutTheFourthArgument) {
    const int id = apuracaoDoMes();
    fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - FILIAL", .cnpj = "47391258000120"});
    fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3101", .emissao = "2021-12-09"})
        .item({.quantidade = "1", .valorUnitario = "900.00", .servico = true});
    exec("INSERT INTO norda_fis.inutilizacao_cte (codigo_empresa, serie, numero, data_criacao) VALUES"
         " (1, '1', '000900', '2021-12-03 10:00'), (1, '1', '000901', '2021-12-03 10:00'),"
         " (1, '2', '000017', '2021-12-20 08:00'), (1, '1', '000950', '2022-01-02 08:00'),"
         " (2, '1', '000300', '2021-12-05 09:00')");
    ASSERT_EQ(value("SELECT count(*) FROM pkg_cte.ppl_inutilizacao_cte(1, '2021-12-01', '2021-12-31')"),
              value("SELECT count(*) FROM pkg_cte.ppl_inutilizacao_cte(1, '2021-12-01', '2021-12-31', 1)"));
    const auto [de306, de308] = geraTambemPor(id, efd308::Leiaute308());
    const auto inutilizada = [](const std::string& serie, const std::string& numero) {
        return std::vector<std::string>{"D100", "1", "0", "", "57", "05", serie, "", numero, "", "", "", "", "",
                                        "", "", "", "", "", "", "", "", "", "", ""};
    };
    const auto d306 = linhas(de306, "D100");
    ASSERT_EQ(d306.size(), 4u);
    EXPECT_EQ(d306[0][8], "3101");
    EXPECT_EQ((Linhas{d306[1], d306[2], d306[3]}),
              (Linhas{inutilizada("1", "900"), inutilizada("1", "901"), inutilizada("2", "17")}));
    EXPECT_EQ(linhas(de308, "D100"), d306);
    // Nothing is written under a voided number.
    const auto docs = documentos(de306);
    for (const char* numero : {"900", "901", "17"}) EXPECT_TRUE(docs.at(numero).filhos.empty()) << numero;
}

// A month of 2021 assessed and closed by the run: sales (one with IPI, one with the presumed credit the
// run enters automatically), a purchase with a rate difference by its category's code, the clerk's
// ICMS debit and credit, the FUNDERSUL the run charges and the clerk's IPI credit and debit. The file of
// 3.0.6 ties with its documents by every rule of the guide: E110 with its E111 lines (the automatic
// presumed credit among them, which 3.0.8 lists only when the assessment sends the sales' credits to
// E111) and its C197 lines, E116 with E110, E520 with E510 and with the E530 lines of the IPI items,
// which 3.0.6 keeps as 3.0.8 writes them.
TEST_F(BlocoE306Test, TheAssessedMonthTiesWithItsDocuments) {
    const int id = apuracaoDoMes();
    const std::string a = std::to_string(id);
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno,"
         " extra_apuracao, efd_gia) VALUES (10, 'OUTROS DEBITOS', 'MS000010', 'D', 0, 0, 1),"
         " (11, 'CREDITO PRESUMIDO DE CARNES', 'MS020001', 'C', 0, 0, 1),"
         " (23, 'OUTROS CREDITOS - FRETE', 'MS020003', 'C', 0, 0, 1),"
         " (31, 'FUNDERSUL', 'MS050002', 'D', 0, 1, 1)");
    exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, codigo_ajuste, tipo, estorno) VALUES"
         " (41, 'CREDITO PRESUMIDO DO IPI', '099', 'C', 0), (42, 'DEBITO DO IPI', '199', 'D', 0)");
    exec("DELETE FROM norda_fis.parametro_livros_cfop_fundersul");
    exec("DELETE FROM norda_fis.parametro_livros");
    exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa, aliquota_fundersul, id_historico_fundersul)"
         " VALUES (1, 0.5, 31)");
    exec("INSERT INTO norda_fis.parametro_livros_cfop_fundersul VALUES (1, 5101)");

    fx.notaSaida({.emissao = "2021-12-06"}).observacao("VENDA INTERNA").item({.quantidade = "40", .valorUnitario = "30.00"});
    const long comCredito = fx.notaSaida({.emissao = "2021-12-07"})
                                .observacao("CREDITO PRESUMIDO NAS SAIDAS INTERNAS")
                                .item({.quantidade = "20", .valorUnitario = "50.00"})
                                .id();
    exec("UPDATE norda_ven.item_saida_produto SET id_historico_cred_presumido = 11, aliquota_credito_presumido = 7,"
         " base_credito_presumido = base_calculo_icms, valor_credito_presumido = round(base_calculo_icms * 0.07, 2)"
         " WHERE id_nota_fiscal = " + std::to_string(comCredito));
    fx.notaSaida({.uf = "SP", .emissao = "2021-12-14"})
        .item({.quantidade = "10", .valorUnitario = "80.00", .aliquotaIpi = "5"});
    fx.notaEntrada({.emissao = "2021-12-03"}).item({.quantidade = "30", .valorUnitario = "20.00"});
    compraComDiferencial("", "MS70000001");

    // The sales' credit is entered and, its note having no code of its own, listed by E111.
    exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = 1, saida_credito_registro_e110 = 1,"
         " saida_registro_e111 = 1, id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
         " data_vencimento_recolher = '2022-01-10' WHERE id_apuracao_icms = " + a);
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
         " codigo_ajuste, valor, origem, automatico) VALUES (501, " + a + ", 10, 'MS000010', 40.00, 'M', 0),"
         " (502, " + a + ", 23, 'MS020003', 15.00, 'M', 0)");
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa, data_inicial, data_final, ano, mes)"
         " VALUES (" + a + ", 1, DATE '2021-12-01', DATE '2021-12-31', 2021, 12)");
    exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor,"
         " observacao) VALUES (1, " + a + ", 41, 7.50, 'CREDITO PRESUMIDO'), (2, " + a + ", 42, 2.00, 'ESTORNO')");
    value("SELECT demo.apura_mes(" + a + ", timestamp '2022-01-03 09:00')");
    value("SELECT demo.fecha_mes(" + a + ", timestamp '2022-01-05 16:00')");

    const auto [de306, de308] = geraTambemPor(id, efd308::Leiaute308());
    const auto regras = efdtest::RegrasBlocoE(de306);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    std::set<std::string> e111;
    for (const auto& l : linhas(de306, "E111")) e111.insert(l[1] + " " + l[2]);
    EXPECT_EQ(e111, (std::set<std::string>{"MS000010 OUTROS DEBITOS", "MS020001 CREDITO PRESUMIDO DE CARNES",
                                           "MS020003 OUTROS CREDITOS - FRETE", "MS050002 FUNDERSUL"}));
    EXPECT_EQ(linhas(de306, "C197").size(), 1u);
    EXPECT_FALSE(linhas(de306, "E116").empty());
    const Linhas e530{{"E530", "1", "7,50", "099", "9", "", "CREDITO PRESUMIDO"}, {"E530", "0", "2,00", "199", "9", "", "ESTORNO"}};
    EXPECT_EQ(linhas(de306, "E530"), e530);
    EXPECT_EQ(linhas(de308, "E530"), e530);
    EXPECT_EQ(linhas(de306, "E520"), linhas(de308, "E520"));
    EXPECT_EQ(linhas(de306, "E520").at(0).at(4), "2,00");
    EXPECT_EQ(linhas(de306, "E520").at(0).at(5), "7,50");
}

} // namespace

namespace {

// The presumed credit of the sales under the assessment's three switches: the run enters it as an
// automatic credit item when asked to ("Outros Créditos" of E110), E111 lists that item when the
// switch of E111 says so (3.0.6 lists every item), and C197 carries the credit per note when the
// assessment writes C197 and the note's line has its document adjustment code (from 3.0.8 on).
struct CasoCredito {
    const char* nome;
    int c197, e110, e111;
    bool codigoDaNota;
    // The switches report the credit the run entered exactly once (and none it did not), so the files
    // of 3.0.8 and of the later layouts tie with the assessment too; 3.0.6's always do.
    bool umaVez;
    // Where they do not, the message that stops the run of 3.0.8 and of the later layouts before any
    // file is written (item, note).
    std::string (*parada)(const std::string&, const std::string&) = nullptr;
};
void PrintTo(const CasoCredito& c, std::ostream* os) { *os << c.nome; }
class CreditoPresumidoTest : public BlocoE306Test, public ::testing::WithParamInterface<CasoCredito> {};

const CasoCredito kCasosCredito[] = {
    {"EnteredAndWrittenByC197", 1, 1, 0, true, true},
    {"EnteredAndListedByE111", 0, 1, 1, true, true},
    {"EnteredAndListedByE111NoteWithoutCode", 1, 1, 1, false, true},
    {"NeitherEnteredNorWritten", 0, 0, 0, true, true},
    {"NotEnteredNoteWithoutCode", 1, 0, 0, false, true},
    // Reported twice, not at all, or without the item: only 3.0.6, whose E111 lists every item and
    // whose C197 has no presumed credit, ties.
    {"EnteredAndReportedTwice", 1, 1, 1, true, false, efd316::MensagemCreditoPresumidoDuasVezes},
    {"EnteredNoteWithoutCodeE111Off", 1, 1, 0, false, false, efd316::MensagemCreditoPresumidoNaoInformado},
    {"EnteredWithoutC197AndE111", 0, 1, 0, true, false, efd316::MensagemCreditoPresumidoNaoInformado},
    {"WrittenByC197NotEntered", 1, 0, 0, true, false, efd316::MensagemCreditoPresumidoNaoLancado},
};

// A month of 2021 with a sale carrying the presumed credit, assessed and closed by the run, written
// through 3.0.6, 3.0.8 and 3.1.6 (whose builders 3.0.8 shares): block E ties with the documents
// where the case says, the credit under E111 or C197 as the switches send it.
TEST_P(CreditoPresumidoTest, BlockETiesWhereTheSwitchesReportTheCreditOnce) {
    const auto& c = GetParam();
    const int id = apuracaoDoMes();
    const std::string a = std::to_string(id);
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, codigo_subitem, tipo, estorno,"
         " extra_apuracao, efd_gia) VALUES (11, 'CREDITO PRESUMIDO DE CARNES', 'MS020001', 'C', 0, 0, 1)");
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
    fx.notaSaida({.emissao = "2021-12-06"}).observacao("VENDA INTERNA").item({.quantidade = "40", .valorUnitario = "30.00"});
    const long comCredito = fx.notaSaida({.emissao = "2021-12-07"})
                                .observacao("CREDITO PRESUMIDO NAS SAIDAS INTERNAS")
                                .item({.quantidade = "20", .valorUnitario = "50.00"})
                                .id();
    exec("UPDATE norda_ven.item_saida_produto SET id_historico_cred_presumido = 11, aliquota_credito_presumido = 7,"
         " base_credito_presumido = base_calculo_icms, valor_credito_presumido = round(base_calculo_icms * 0.07, 2)" +
         std::string(c.codigoDaNota ? ", cod_ajuste_credito_presumido = 'MS10000001'" : "") +
         " WHERE id_nota_fiscal = " + std::to_string(comCredito));
    exec("UPDATE norda_fis.apuracao_icms SET gera_registro_c197 = " + std::to_string(c.c197) +
         ", saida_credito_registro_e110 = " + std::to_string(c.e110) + ", saida_registro_e111 = " +
         std::to_string(c.e111) + ", id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
         " data_vencimento_recolher = '2022-01-10' WHERE id_apuracao_icms = " + a);
    value("SELECT demo.apura_mes(" + a + ", timestamp '2022-01-03 09:00')");
    value("SELECT demo.fecha_mes(" + a + ", timestamp '2022-01-05 16:00')");
    ASSERT_EQ(value("SELECT count(*) FROM norda_fis.apuracao_icms_item WHERE id_historico_icms = 11"), c.e110 ? "1" : "0");

    if (!c.umaVez) {
        // 3.0.6 writes and ties; the later layouts stop before any file, naming the switches.
        const std::string de306 = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(de306));
        EXPECT_EQ(linhas(de306, "E111").size(), static_cast<std::size_t>(c.e110));
        const auto regras = efdtest::RegrasBlocoE(de306);
        EXPECT_TRUE(efdtest::TodasIguais(regras)) << "3.0.6\n" << efdtest::TabelaRegras(regras);
        const std::string nota = value("SELECT documento FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " +
                                       std::to_string(comCredito));
        for (const efd::Layout* l : {&efd308::Leiaute308(), &efd316::Leiaute316()}) {
            SCOPED_TRACE(l->nome);
            const auto p = parametros(id);
            std::filesystem::remove(p.caminho);
            std::string erro = "(the run went through)";
            try {
                efd::Execucao(*l, database, p).Executa();
            } catch (const std::runtime_error& e) {
                erro = e.what();
            }
            EXPECT_EQ(erro, c.parada("1", nota));
            EXPECT_FALSE(std::filesystem::exists(p.caminho));
        }
        return;
    }
    const auto [de306, de308] = geraTambemPor(id, efd308::Leiaute308());
    usaLeiaute(efd316::Leiaute316(), inicio());
    const std::string de316 = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(de316));
    const auto listado = [](const std::string& arquivo) {
        int n = 0;
        for (const auto& l : linhas(arquivo, "E111")) n += l[1] == "MS020001";
        return n;
    };
    const auto porNota = [](const std::string& arquivo) {
        int n = 0;
        for (const auto& l : linhas(arquivo, "C197")) n += l[1] == "MS10000001";
        return n;
    };
    EXPECT_EQ(listado(de306), c.e110);
    EXPECT_EQ(porNota(de306), 0);
    for (const auto& [nome, arquivo] : {std::pair{"3.0.6", &de306}, {"3.0.8", &de308}, {"3.1.6", &de316}}) {
        if (arquivo != &de306) {
            EXPECT_EQ(listado(*arquivo), c.e110 * c.e111) << nome;
            EXPECT_EQ(porNota(*arquivo), c.c197 && c.codigoDaNota ? 1 : 0) << nome;
        }
        const auto regras = efdtest::RegrasBlocoE(*arquivo);
        EXPECT_TRUE(efdtest::TodasIguais(regras)) << nome << "\n" << efdtest::TabelaRegras(regras);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, CreditoPresumidoTest, ::testing::ValuesIn(kCasosCredito),
                         [](const ::testing::TestParamInfo<CasoCredito>& i) { return std::string(i.param.nome); });

} // namespace

namespace {

// The CAT 66 adjustments of a sale (a credit) and of a CT-e bought (a debit): the run counts them in
// the assessment of a month whose layout writes them under C195 and D195 (3.1.2 on), and only there,
// so each month's block E ties with its documents.
struct CasoCat66 {
    const char* nome;
    const efd::Layout& (*leiaute)();
    const char* mes; // its first day
    bool escreveCat66; // the layout's C197 and D197 carry the adjustments
};
void PrintTo(const CasoCat66& c, std::ostream* os) { *os << c.nome; }
class Cat66Test : public BlocoE306Test, public ::testing::WithParamInterface<CasoCat66> {};

const CasoCat66 kCasosCat66[] = {
    {"Of2021", efd306::Leiaute306, "2021-12-01", false},
    {"Of2022", efd308::Leiaute308, "2022-12-01", false},
    {"Of2023", efd312::Leiaute312, "2023-12-01", true},
    {"Of2024", efd316::Leiaute316, "2024-03-01", true},
};

TEST_P(Cat66Test, TheRunCountsTheAdjustmentsTheMonthsFileWrites) {
    const auto& c = GetParam();
    usaLeiaute(c.leiaute(), c.mes);
    const std::string m = std::string(c.mes).substr(0, 8);
    const int id = apuracaoDoMes();
    const std::string a = std::to_string(id);
    exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
    exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
         " data_vencimento_recolher = data_final + interval '10 days' WHERE id_apuracao_icms = " + a);
    fx.notaSaida({.emissao = m + "06"}).observacao("VENDA INTERNA").item({.quantidade = "40", .valorUnitario = "30.00"});
    const long venda = fx.notaSaida({.emissao = m + "07"}).observacao("CAT 66 DA VENDA")
                           .item({.quantidade = "20", .valorUnitario = "50.00"}).id();
    const long frete = fx.notaEntrada({.uf = "SP", .modelo = "57", .numero = "88121", .emissao = m + "09"})
                           .item({.quantidade = "1", .valorUnitario = "420.00"})
                           .observacao("CAT 66 DO FRETE")
                           .id();
    exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro, tipo_ajuste,"
         " cod_ajuste, decricao, aliquota_icms, base_calculo_icms, valor_icms, outros_valores)"
         " SELECT " + a + ", o.id_nota_fiscal, o.id_observacao_livro, 'PC', x.c, 'CAT 66', 17, x.b, x.v, 0"
         " FROM norda_fis.observacao_livro o JOIN (VALUES ('CAT 66 DA VENDA', 'MS10000002', 100, 17),"
         " ('CAT 66 DO FRETE', 'MS40000002', 50, 8.5)) x(d, c, b, v) ON x.d = o.descricao"
         " WHERE o.id_nota_fiscal IN (" + std::to_string(venda) + ", " + std::to_string(frete) + ")");
    value("SELECT demo.apura_mes(" + a + ", timestamp '" + m + "28 09:00')");
    value("SELECT demo.fecha_mes(" + a + ", timestamp '" + m + "28 16:00')");
    const std::string arquivo = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    const auto regras = efdtest::RegrasBlocoE(arquivo);
    EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    EXPECT_EQ(linhas(arquivo, "C197").size() + linhas(arquivo, "D197").size(), c.escreveCat66 ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Casos, Cat66Test, ::testing::ValuesIn(kCasosCat66),
                         [](const ::testing::TestParamInfo<CasoCat66>& i) { return std::string(i.param.nome); });

} // namespace

namespace {

// The company's two switches of the rate differences in E110: with gera_ajuste_difal_e110 its
// assessment's automatic DIFAL credits are in E111 (whatever their history's reporting), with
// gera_extra_apuracao_difal_e110 its automatic DIFAL debits paid outside the assessment; with either
// the purchase's C197 line informs the rate difference as other values, so E110 takes it from E111
// once and not from the note too. Without them, the line carries it as ICMS (a special debit) and
// E111 lists those items as the layout's branches say (3.0.6 every reported item).
struct CasoDifal {
    const char* nome;
    int ajuste, extra; // the company's gera_ajuste_difal_e110, gera_extra_apuracao_difal_e110
    const char* icms; // VL_ICMS and VL_OUTROS of the purchase's C197 line
    const char* outros;
    std::vector<std::string> de306, de308, de316; // the E111 codes of each layout
};
void PrintTo(const CasoDifal& c, std::ostream* os) { *os << c.nome; }
class DifalE110Test : public BlocoE306Test, public ::testing::WithParamInterface<CasoDifal> {};

const CasoDifal kCasosDifal[] = {
    {"NeitherSwitch", 0, 0, "25,55", "0,00", {"MS050009"}, {}, {}},
    {"DifalAdjustmentsInE110", 1, 0, "0,00", "25,55", {"MS020005", "MS050009"}, {"MS020005"}, {"MS020005"}},
    {"ExtraAssessmentDifalInE110", 0, 1, "0,00", "25,55", {"MS050009"}, {"MS050009"}, {"MS050009"}},
};

TEST_P(DifalE110Test, TheSwitchesSendTheRateDifferenceToE110Once) {
    const auto& c = GetParam();
    const int id = apuracaoDoMes();
    exec("UPDATE norda_fis.empresa SET gera_ajuste_difal_e110 = " + std::to_string(c.ajuste) +
         ", gera_extra_apuracao_difal_e110 = " + std::to_string(c.extra));
    compraComDiferencial("", "MS70000001");
    aj.item(id, {.id = 61, .codigo = "MS020005", .valor = "25.55", .tipoHistorico = 'C', .automatico = 1,
                 .tipoAjuste = "DA", .efdGia = 0});
    aj.item(id, {.id = 62, .codigo = "MS050009", .valor = "25.55", .automatico = 1, .tipoAjuste = "DA", .extra = 1});
    const auto [de306, de308] = geraTambemPor(id, efd308::Leiaute308());
    usaLeiaute(efd316::Leiaute316(), inicio());
    const std::string de316 = gera(id);
    for (const auto& [nome, arquivo, e111] : {std::tuple{"3.0.6", &de306, &c.de306}, {"3.0.8", &de308, &c.de308},
                                              {"3.1.6", &de316, &c.de316}}) {
        std::vector<std::string> codigos, difal;
        for (const auto& l : linhas(*arquivo, "E111")) codigos.push_back(l[1]);
        for (const auto& l : linhas(*arquivo, "C197"))
            if (l[1] == "MS70000001") difal.push_back(l[6] + "|" + l[7]);
        EXPECT_EQ(codigos, *e111) << nome;
        EXPECT_EQ(difal, (std::vector<std::string>{std::string(c.icms) + "|" + c.outros})) << nome;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, DifalE110Test, ::testing::ValuesIn(kCasosDifal),
                         [](const ::testing::TestParamInfo<CasoDifal>& i) { return std::string(i.param.nome); });

} // namespace
