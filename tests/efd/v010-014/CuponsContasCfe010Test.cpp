// Block C of the layouts of 2016 to 2020 (COD_VER 010 to 014) beside the notes: the fiscal printers'
// coupons under their Z reductions (C400 to C490), the utility bills (C500 to C590), the CF-e of a
// profile A company one by one (C800, C850) and of profiles B and C per equipment and day (C860,
// C890), and the opener C001, which any of the five groups gives documents. Each case runs through
// the five layouts.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/RegrasBlocoE.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using efd010test::de;
using efd010test::Leiaute;
using efd010test::leiautes;
using testsupport::Situacao;
using Linhas = std::vector<std::vector<std::string>>;
using Textos = std::vector<std::string>;

class CuponsContasCfe010Test : public efdtest::Mes316Test {
protected:
    CuponsContasCfe010Test()
        : Mes316Test("efd010_cupons_", ", norda_fin.pdv, norda_fis.tipo_totalizador_ecf, norda_fis.tabela_obrigacao_icms") {}

    // The layout's March, its documents emptied, and the assessment of the company (profile A).
    int mesDe(const Leiaute& l) {
        usaLeiaute(l.leiaute(), std::string(l.mes) + "-01");
        exec("TRUNCATE norda_fis.empresa, norda_nfe.nota_fiscal, norda_fin.pdv, norda_fis.tipo_totalizador_ecf CASCADE");
        exec("SELECT setval('norda_nfe.sq_nota_fiscal', 1, false)");
        return apuracao();
    }
    std::string dia(const char* d) const { return inicio().substr(0, 8) + d; }
    // DDMMYYYY of that day.
    std::string data(const char* d) const { return std::string(d) + inicio().substr(5, 2) + inicio().substr(0, 4); }

    // A fiscal printer of series ECF1 without a document model, and a SAT equipment.
    void terminais() {
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv, sat_numero_serie_equipamento) VALUES"
             " (1, 1, 'CAIXA 1', 'ECF1', NULL, 'ECF-IF MP-4000 TH FI', 'BE091010100011200456', '001', NULL),"
             " (2, 1, 'CAIXA SAT', NULL, 26, NULL, NULL, '002', '900001234')");
    }
    // Z reductions of the printer on the 15th, one per COO.
    void reducoes(const std::vector<int>& coos) {
        int id = 0;
        for (int coo : coos) {
            ++id;
            exec("INSERT INTO norda_fis.reducao_z (id_reducao_z, codigo_empresa, sequencial_pdv, data, cro, crz,"
                 " numero_coo, grande_total, venda_bruta) VALUES (" + std::to_string(id) + ", 1, 1, '" + dia("15") +
                 "', 1, " + std::to_string(30 + id) + ", " + std::to_string(coo) + ", 150000.00, 60.00)");
        }
    }
    void cupom(const char* numero, Situacao situacao = Situacao::Autorizada) {
        fx.notaSaida({.modelo = "2D", .serie = "ECF1", .numero = numero, .emissao = dia("15"), .situacao = situacao})
            .item({.quantidade = "2", .valorUnitario = "30.00"});
    }
    // A CF-e of the SAT equipment.
    long cfe(const char* numero, const char* d, Situacao situacao = Situacao::Autorizada) {
        const long id = fx.notaSaida({.modelo = "59", .numero = numero, .emissao = dia(d), .situacao = situacao})
                            .item({.quantidade = "3", .valorUnitario = "12.00"})
                            .id();
        exec("INSERT INTO norda_pdv.cupom (id_cupom, id_nota_fiscal, sequencial_pdv) VALUES (" + std::to_string(id) +
             ", " + std::to_string(id) + ", 2)");
        return id;
    }
    // An electricity bill bought, and a cancelled one.
    void contasDeEnergia() {
        const long conta = fx.notaEntrada({.modelo = "06", .serie = "U", .numero = "4471203", .emissao = dia("04"),
                                           .entrada = dia("06")})
                               .item({.quantidade = "1", .valorUnitario = "380.00", .cfop = "1252"})
                               .id();
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_ligacao = 3, cod_grupo_tensao = '8' WHERE id_nota_fiscal = " +
             std::to_string(conta));
        fx.notaEntrada({.modelo = "06", .serie = "U", .numero = "4471204", .emissao = dia("20"),
                        .situacao = Situacao::Cancelada})
            .item({.quantidade = "1", .valorUnitario = "120.00", .cfop = "1252"});
    }
    std::string gera(int id) {
        const std::string a = Mes316Test::gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a));
        EXPECT_EQ(efdtest::NaoDeclarados(a), Textos{});
        return a;
    }
};

// Three Z reductions of a printer in one day (COO 100, 200 and 300): each coupon falls under one, the
// first taking those up to 100, the second those above 100 up to 200, the last those above 200, the
// one above every COO among them; a printer without a model is "2D", as C114 names it.
TEST_F(CuponsContasCfe010Test, ThreeReductionsOfADayListEachCouponOnce) {
    for (const Leiaute& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        const int id = mesDe(l);
        terminais();
        reducoes({100, 200, 300});
        for (const char* numero : {"50", "150", "250", "350"}) cupom(numero);
        cupom("160", Situacao::Cancelada);
        const std::string a = gera(id);
        EXPECT_EQ(linhas(a, "C400"),
                  (Linhas{{"C400", "2D", "ECF-IF MP-4000 TH FI", "BE091010100011200456", "001"}}));
        Linhas porReducao;
        std::vector<int> totais;
        for (const auto& linha : efdtest::Linhas(a)) {
            if (linha.empty()) continue;
            if (linha[0] == "C405") porReducao.push_back({linha[4]});
            if (linha[0] == "C460") porReducao.back().push_back(linha[3]);
            if (linha[0] == "C490") porReducao.back().push_back(linha[4]);
        }
        // COO, the coupons, the C490 total of the live ones.
        EXPECT_EQ(porReducao, (Linhas{{"100", "50", "60,00"}, {"200", "150", "160", "60,00"},
                                      {"300", "250", "350", "120,00"}}));
        // The cancelled coupon keeps its number alone and has no items.
        for (const auto& c460 : linhas(a, "C460"))
            if (c460[3] == "160") {
                EXPECT_EQ(c460, (Textos{"C460", "2D", "02", "160", "", "", "", "", "", ""}));
            }
        EXPECT_EQ(linhas(a, "C470").size(), 4u);
        EXPECT_EQ(linhas(a, "C410").size(), 3u);
    }
}

// Which terminal a coupon is of: a coupon of a series no terminal has is written in no record and
// listed for the report (key 12); one of the printer's series on a day it has no Z reduction is
// neither; one the printer issued itself (its exit names it) is written under its reduction
// whatever its series, and listed too when no terminal has that series.
TEST_F(CuponsContasCfe010Test, TheTerminalOfEachCoupon) {
    for (const Leiaute& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        const int id = mesDe(l);
        terminais();
        reducoes({100});
        cupom("50");
        const long semTerminal = fx.notaSaida({.modelo = "2D", .serie = "XX9", .numero = "60", .emissao = dia("15")})
                                     .item()
                                     .id();
        fx.notaSaida({.modelo = "2D", .serie = "ECF1", .numero = "70", .emissao = dia("16")}).item();
        const long doTerminal = fx.notaSaida({.modelo = "2D", .serie = "YY1", .numero = "80", .emissao = dia("15")})
                                    .item()
                                    .id();
        exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, sequencial_pdv) VALUES (" + std::to_string(doTerminal) +
             ", 1)");
        const std::string a = gera(id);
        Textos cupons;
        for (const auto& c460 : linhas(a, "C460")) cupons.push_back(c460[3]);
        EXPECT_EQ(cupons, (Textos{"50", "80"}));
        EXPECT_EQ(value("SELECT string_agg(CAST(numero AS varchar), ' ' ORDER BY numero) FROM norda.clausula_in"
                        " WHERE chave = 12"),
                  std::to_string(semTerminal) + " " + std::to_string(doTerminal));
    }
}

// The bills: COD_PART, DT_E_S, the values and the connection and voltage group (TP_LIGACAO,
// COD_GRUPO_TENSAO, though stored) of a cancelled one are empty, and nothing is written
// under it (the layout admits no line under a cancelled document); 3.0.3 writes C500's 33 fields, the layouts before it the 27 up to
// COD_GRUPO_TENSAO. The company's own bills list their items in C510, numbered per bill, and C510
// and C590 are read once for the month.
TEST_F(CuponsContasCfe010Test, TheUtilityBillsOfEachLayout) {
    for (const Leiaute& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        const int id = mesDe(l);
        contasDeEnergia();
        fx.notaSaida({.modelo = "06", .serie = "U", .numero = "10", .emissao = dia("05")})
            .item({.cfop = "5101"})
            .item({.cfop = "5101", .cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        // The cancelled bill keeps its connection and voltage group stored, which its line leaves out.
        exec("UPDATE norda_nfe.nota_fiscal SET tipo_ligacao = 3, cod_grupo_tensao = '8' WHERE documento = '4471204'");
        const std::string a = gera(id);
        const Linhas c500 = linhas(a, "C500");
        ASSERT_EQ(c500.size(), 3u);
        const std::size_t campos = std::string(l.codVer) == "014" ? 33 : 27;
        for (const auto& c : c500) EXPECT_EQ(c.size(), campos);
        const auto& comprada = c500[0];
        EXPECT_EQ(comprada[5], "00");
        EXPECT_EQ(Textos(comprada.begin() + 9, comprada.begin() + 27),
                  (Textos{"4471203", data("04"), data("06"), "380,00", "0,00", "380,00", "0,00", "0,00", "0,00",
                          "380,00", "64,60", "0,00", "0,00", "", "6,27", "28,88", "3", "08"}));
        const auto& cancelada = c500[2];
        EXPECT_EQ(cancelada[5], "02");
        EXPECT_EQ(cancelada[3], "");
        EXPECT_EQ(cancelada[10], data("20"));
        EXPECT_EQ(Textos(cancelada.begin() + 11, cancelada.end()), Textos(cancelada.size() - 11, ""));
        std::vector<std::string> numeros;
        for (const auto& c510 : linhas(a, "C510")) numeros.push_back(c510[1]);
        EXPECT_EQ(numeros, (Textos{"1", "2"}));
        // The bill bought and the two tax situations of the company's own.
        EXPECT_EQ(linhas(a, "C590").size(), 3u);
        verificaLidasDoMes(id, {{"Q_RegistroC510", 1}, {"Q_RegistroC590", 1}});
    }
}

// Profile A: one C800 per CF-e. One the authority annulled keeps its model, situation, number,
// equipment and key and leaves every other field empty: 2.0.19 on by the annulled rule, 2.0.18,
// without it, by its situation 02, which fills the identifying fields alone (no "0" in VL_PIS_ST
// and VL_COFINS_ST, as the layout asks of a cancelled CF-e). Profiles B and C: no C800, one
// C860 per model, equipment and day, its first and last number compared as numbers (999 before
// 1000), and C890 the day's totals.
TEST_F(CuponsContasCfe010Test, TheCfeOfEachProfile) {
    for (const Leiaute& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        for (const char* perfil : {"A", "B", "C"}) {
            SCOPED_TRACE(perfil);
            const int id = mesDe(l);
            exec(std::string("UPDATE norda_fis.empresa SET perfil_efd = '") + perfil + "'");
            terminais();
            if (std::string(perfil) == "A") {
                cfe("101", "18");
                const long anulado = cfe("102", "19", Situacao::Cancelada);
                const std::string chave = value("SELECT chave_acesso FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " +
                                                std::to_string(anulado));
                const std::string a = gera(id);
                EXPECT_TRUE(linhas(a, "C860").empty());
                const Linhas c800 = linhas(a, "C800");
                ASSERT_EQ(c800.size(), 2u);
                EXPECT_EQ(Textos(c800[0].begin(), c800[0].begin() + 8),
                          (Textos{"C800", "59", "00", "101", data("18"), "36,00", "0,59", "2,74"}));
                EXPECT_EQ(c800[1], (Textos{"C800", "59", "02", "102", "", "", "", "", "", "900001234", chave, "", "",
                                           "", "", "", ""}));
                EXPECT_EQ(linhas(a, "C850").size(), 1u);
                continue;
            }
            cfe("1000", "18");
            cfe("999", "18");
            const std::string a = gera(id);
            EXPECT_TRUE(linhas(a, "C800").empty());
            EXPECT_EQ(linhas(a, "C860"), (Linhas{{"C860", "59", "900001234", data("18"), "999", "1000"}}));
            EXPECT_EQ(linhas(a, "C890"), (Linhas{{"C890", "000", "5101", "17,00", "72,00", "72,00", "12,24", ""}}));
        }
    }
}

// C001 says the block has documents when any of its five groups has one, and otherwise that it has
// none, closed by C990 at 2 lines.
TEST_F(CuponsContasCfe010Test, AnyGroupGivesTheBlockItsDocuments) {
    struct Caso {
        const char* nome;
        std::function<void()> documento;
        const char* indMov;
    };
    const std::vector<Caso> casos = {
        {"none", [] {}, "1"},
        {"coupon", [&] {
             reducoes({100});
             cupom("50");
         }, "0"},
        {"utility bill", [&] { contasDeEnergia(); }, "0"},
        {"CF-e, profile A", [&] { cfe("101", "18"); }, "0"},
        {"CF-e, profile B", [&] {
             exec("UPDATE norda_fis.empresa SET perfil_efd = 'B'");
             cfe("101", "18");
         }, "0"},
        {"note", [&] { fx.notaSaida({.emissao = dia("05")}).item(); }, "0"},
    };
    for (const Leiaute& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            const int id = mesDe(l);
            terminais();
            caso.documento();
            const std::string a = gera(id);
            EXPECT_EQ(linhas(a, "C001")[0][1], caso.indMov);
            if (*caso.indMov == '1') {
                EXPECT_EQ(linhas(a, "C990")[0][1], "2");
            }
        }
    }
}

// A month of coupons, bills and CF-e assessed and closed by the run: block E ties with the C490,
// C590 and C850 lines of each layout's file.
TEST_F(CuponsContasCfe010Test, AMonthOfCouponsBillsAndCfeTiesBlockE) {
    for (const Leiaute& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        const int id = mesDe(l);
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER') ON CONFLICT DO NOTHING");
        terminais();
        reducoes({100, 200, 300});
        for (const char* numero : {"50", "150", "250", "350"}) cupom(numero);
        contasDeEnergia();
        cfe("101", "18");
        cfe("102", "19", Situacao::Cancelada);
        const std::string a = std::to_string(id);
        const std::string vencimento = dia("10");
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
             " data_vencimento_recolher = DATE '" + vencimento + "' + 31 WHERE id_apuracao_icms = " + a);
        value("SELECT demo.apura_mes(" + a + ", timestamp '" + vencimento + " 09:00' + interval '25 days')");
        value("SELECT demo.fecha_mes(" + a + ", timestamp '" + vencimento + " 16:00' + interval '26 days')");
        const std::string arquivo = gera(id);
        ASSERT_FALSE(linhas(arquivo, "C490").empty());
        ASSERT_FALSE(linhas(arquivo, "C590").empty());
        ASSERT_FALSE(linhas(arquivo, "C850").empty());
        EXPECT_NE(linhas(arquivo, "E110")[0][1], "0,00");
        const auto regras = efdtest::RegrasBlocoE(arquivo);
        EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    }
}

} // namespace
