// Block C of the layouts of 2016 to 2020 (COD_VER 010 to 014): what each layout's C100 writes
// differently from the next newer one's.
#include "efd/v010-014/Leiautes.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/efd/support/MesDaFamiliaC100.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using efd010test::de;
using efd010test::Leiaute;
using efd010test::leiautes;

class BlocoC010Test : public efdtest::Mes316Test {
protected:
    BlocoC010Test()
        : Mes316Test("efd010bc_", ", norda_fin.titulo_pagar, norda_pec.ordem_compra_gado", {"norda_fis.sq_observacao_livro"}) {}

    // The layout in use over a month of its own: the documents of the month before and what hangs
    // on them go.
    void usa(const Leiaute& l) {
        usaLeiaute(l.leiaute(), std::string(l.mes) + "-01");
        exec("TRUNCATE norda_nfe.nota_fiscal, norda_fin.titulo_pagar, norda_pec.ordem_compra_gado CASCADE");
    }
    std::string dia(const Leiaute& l, const char* d) const { return std::string(l.mes) + "-" + d; }

    // The C100 lines of the file by their number.
    static std::map<std::string, std::vector<std::string>> notas(const std::string& arquivo) {
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& l : linhas(arquivo, "C100")) out[l.at(7)] = l;
        return out;
    }
    // The lines under each C100 line by the note's number.
    static std::map<std::string, efdtest::LinhasSob> sob(const std::string& arquivo) {
        std::map<std::string, efdtest::LinhasSob> out;
        for (const auto& n : Mes316Test::notas(arquivo)) out[n.c100.at(7)] = n;
        return out;
    }
    std::string deNota(const char* coluna, long nota) {
        return value(std::string("SELECT ") + coluna + " FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " +
                     std::to_string(nota));
    }
    // The file's checks: block 9, the published field counts (gera) and block 0's declarations.
    std::string geraVerificado() {
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
        return a;
    }
};

using Linhas = std::vector<std::vector<std::string>>;

// IND_FRT of a note of each freight mode: every layout writes the mode as it is (0 the sender's, 1
// the addressee's, 2 a third party's: the NF-e's own code, which the published table of every year
// from 2012 on shares), entries and exits alike.
TEST_F(BlocoC010Test, TheFreightIndicatorOfEachLayout) {
    struct Caso {
        const char* codVer;
        const char* entradas; // the IND_FRT of the entries of mode 0, 1 and 2
        const char* saidas;   // and of the exits
    };
    const std::vector<Caso> casos = {
        {"010", "012", "012"}, {"011", "012", "012"}, {"012", "012", "012"},
        {"013", "012", "012"}, {"014", "012", "012"},
    };
    empresaPrincipal();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        usa(l);
        for (int modo = 0; modo < 3; ++modo) {
            const std::string m = std::to_string(modo);
            const long e = fx.notaEntrada({.numero = "10" + m, .emissao = dia(l, "04")}).item({}).id();
            const long s = fx.notaSaida({.numero = "20" + m, .emissao = dia(l, "05")}).item({}).id();
            exec("UPDATE norda_nfe.nota_fiscal SET modalidade_frete = " + m + " WHERE id_nota_fiscal IN (" +
                 std::to_string(e) + ", " + std::to_string(s) + ")");
        }
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        const auto n = notas(a);
        std::string entradas, saidas;
        for (const char* m : {"0", "1", "2"}) {
            entradas += n.at(std::string("10") + m).at(16);
            saidas += n.at(std::string("20") + m).at(16);
        }
        EXPECT_EQ(entradas, c.entradas);
        EXPECT_EQ(saidas, c.saidas);
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
}

// A note of situation 08 (special regime) has its C190 lines as any note in force, and C100's
// totals are their sums: every layout writes it with its dates and values, as a note of situation
// 00 of the same goods (2.0.18 to 2.0.21 left it blank from DT_E_S to VL_COFINS_ST, against its C190).
TEST_F(BlocoC010Test, ASpecialRegimeNoteKeepsItsValues) {
    empresaPrincipal();
    for (const char* codVer : {"010", "011", "012", "013", "014"}) {
        SCOPED_TRACE(codVer);
        const Leiaute& l = de(codVer);
        usa(l);
        const long s = fx.notaSaida({.numero = "301", .emissao = dia(l, "06")}).item({}).id();
        fx.notaSaida({.numero = "302", .emissao = dia(l, "06")}).item({});
        exec("UPDATE norda_nfe.nota_fiscal SET regime_especial_norma_especifica = 1 WHERE id_nota_fiscal = " +
             std::to_string(s));
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        const auto n = notas(a);
        const auto& especial = n.at("301");
        const auto& comum = n.at("302");
        ASSERT_EQ(especial.at(5), "08");
        ASSERT_EQ(comum.at(5), "00");
        // COD_PART and DT_DOC as any note's.
        EXPECT_FALSE(especial.at(3).empty());
        EXPECT_EQ(especial.at(9), comum.at(9));
        // DT_E_S (field 11) to VL_COFINS_ST (field 29).
        for (std::size_t campo = 10; campo <= 28; ++campo) {
            SCOPED_TRACE(campo);
            EXPECT_EQ(especial.at(campo), comum.at(campo));
        }
        EXPECT_EQ(comum.at(10), comum.at(9));
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
}

// C197 of a purchase with a rate difference of two equal items, its category with an adjustment
// code, and of a sale with FUNDERSUL, in March 2019 whatever the layout: 3.0.3 sums the two items
// and counts the value as the company does (ICMS here), and has the FUNDERSUL line; 3.0.1 the same,
// the value always as other values; 2.0.21 and 2.0.19 one line per item, the value as ICMS, and no
// FUNDERSUL. Each note's lines once, after its first observation; a purchase whose category has no
// code has none.
TEST_F(BlocoC010Test, TheAdjustmentsOfANoteInEachLayout) {
    struct Caso {
        const char* codVer;
        std::vector<std::string> compra; // COD_AJ, VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_OUTROS of each line
        bool fundersul;
    };
    const std::vector<std::string> somada = {"MS70000001", "500,00", "10,00", "24,00", "0,00"};
    const std::vector<std::string> item = {"MS70000001", "250,00", "10,00", "12,00", "0,00"};
    const std::vector<Caso> casos = {
        {"014", somada, true},
        {"013", {"MS70000001", "500,00", "10,00", "0,00", "24,00"}, true},
        {"012", {item[0], item[1], item[2], item[3], item[4], item[0], item[1], item[2], item[3], item[4]}, false},
        {"011", {item[0], item[1], item[2], item[3], item[4], item[0], item[1], item[2], item[3], item[4]}, false},
    };
    empresaPrincipal();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        usaLeiaute(de(c.codVer).leiaute(), "2019-03-01");
        exec("DELETE FROM norda_nfe.nota_fiscal");
        efdtest::MesDaFamiliaC100(database, fx, "2019-03").ajustes();
        const std::string a = gera(insereApuracao());
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
        // Each note's C195 and C197 lines in file order, the C197 ones by their fields.
        std::map<std::string, std::vector<std::string>> sob;
        std::string nota;
        for (const auto& l : efdtest::Linhas(a)) {
            if (l.empty()) continue;
            if (l[0] == "C100") nota = l.at(7);
            if (l[0] == "C195") sob[nota].push_back("C195");
            if (l[0] == "C197")
                for (std::size_t campo : {1, 4, 5, 6, 7}) sob[nota].push_back(l.at(campo));
        }
        std::vector<std::string> compra = {"C195"};
        compra.insert(compra.end(), c.compra.begin(), c.compra.end());
        compra.push_back("C195");
        EXPECT_EQ(sob["401"], compra);
        EXPECT_EQ(sob["402"], std::vector<std::string>{"C195"});
        std::vector<std::string> saida = {"C195"};
        if (c.fundersul)
            for (const char* f : {"MS70000002", "0,00", "0,00", "3,21", "0,00"}) saida.push_back(f);
        EXPECT_EQ(sob["403"], saida);
    }
}

// C170 of each layout: 38 fields from 3.0.1 on, 37 before (no VL_ABAT_NT); the item's IND_MOV and
// account from 2.0.21 on, IND_MOV 1 and no account in 2.0.19 and 2.0.18. C191 from 3.0.1 on, one
// line under the C190 group whose rows carry the poverty fund. A consumer note (65) has no C170
// line in any layout, also one received, whose items the view marks as reported; nor an item whose
// quantity truncates to nothing at the three decimals C170 writes.
TEST_F(BlocoC010Test, TheItemsAndThePovertyFundOfEachLayout) {
    struct Caso {
        const char* codVer;
        std::size_t campos;
        bool movimentoEConta;
        bool c191;
    };
    const std::vector<Caso> casos = {
        {"010", 37, false, false}, {"011", 37, false, false}, {"012", 37, true, false},
        {"013", 38, true, true},   {"014", 38, true, true},
    };
    empresaPrincipal();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codVer);
        const Leiaute& l = de(c.codVer);
        usa(l);
        const long compra = fx.notaEntrada({.numero = "501", .emissao = dia(l, "04")}).item({}).item({}).id();
        exec("UPDATE norda_nfe.item_nota SET ind_mov = 0, cod_cta_item = '1.1.04.001' WHERE numero_item = 1"
             " AND id_nota_fiscal = " + std::to_string(compra));
        fx.notaSaida({.numero = "502", .emissao = dia(l, "05")})
            .item({.valorFcp = "2.50"})
            .item({.cst = "040", .aliquotaIcms = "0", .baseIcms = "0"});
        fx.notaEntrada({.modelo = "65", .numero = "503", .emissao = dia(l, "06")}).item({});
        fx.notaEntrada({.numero = "504", .emissao = dia(l, "07")})
            .item({.quantidade = "0.0004"})
            .item({.quantidade = "2.5", .valorUnitario = "40.00"});
        const auto n = sob(geraVerificado());
        const auto c170 = n.at("501").de("C170");
        ASSERT_EQ(c170.size(), 2u);
        for (const auto& item : c170) EXPECT_EQ(item.size(), c.campos);
        EXPECT_EQ(c170[0].at(8), c.movimentoEConta ? "0" : "1");
        EXPECT_EQ(c170[0].at(36), c.movimentoEConta ? "1.1.04.001" : "");
        EXPECT_EQ(c170[1].at(8), "1");
        EXPECT_EQ(c170[1].at(36), "");
        EXPECT_TRUE(n.at("503").de("C170").empty());
        // An item of 0.0004 truncates to nothing at three decimals: no line, and the next item is 1.
        const auto truncada = n.at("504").de("C170");
        ASSERT_EQ(truncada.size(), 1u);
        EXPECT_EQ(truncada[0].at(1), "1");
        EXPECT_EQ(truncada[0].at(4), "2,50000");
        EXPECT_EQ(n.at("503").de("C190").size(), 1u);
        // The sale's groups in file order, each C191 line after its group.
        std::vector<std::string> venda;
        for (const auto& f : n.at("502").filhos)
            if (f[0] == "C190") venda.push_back("C190|" + f.at(1));
            else if (f[0] == "C191") venda.push_back("C191|" + f.at(1) + "|" + f.at(2) + "|" + f.at(3));
        std::vector<std::string> esperado = {"C190|000"};
        if (c.c191) esperado.push_back("C191|2,50|0,00|0,00");
        esperado.push_back("C190|040");
        EXPECT_EQ(venda, esperado);
    }
}

// C101 of an interstate sale to a consumer and of a consumer's interstate return
// (MesDaFamiliaC100::partilhas), each with the two states' shares, in every layout: the return's
// turned round (the company's state, its destination, takes the share the sale gave it as
// VL_ICMS_UF_DEST, and the consumer's state as VL_ICMS_UF_REM), as the guide's example of a return
// writes it.
TEST_F(BlocoC010Test, TheInterstateSharesOfEachLayout) {
    empresaPrincipal();
    for (const auto& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        usa(l);
        efdtest::MesDaFamiliaC100(database, fx, l.mes).partilhas();
        const auto n = sob(geraVerificado());
        EXPECT_EQ(n.at("601").de("C101"), (Linhas{{"C101", "1,00", "15,00", "5,00"}}));
        EXPECT_EQ(n.at("602").de("C101"), (Linhas{{"C101", "2,00", "5,00", "20,00"}}));
        // A note that declares its shares declares its poverty fund there, not in C191.
        EXPECT_TRUE(n.at("601").de("C191").empty());
        EXPECT_TRUE(n.at("602").de("C191").empty());
    }
}

// C113 of each layout. A return that refers to a purchase of an earlier month and to a sale of the
// month names both in every layout (2.0.18 in nine fields, without CHV_DOCE), and the purchase's
// supplier, with no other line in the file, is declared in 0150. A cattle settlement's price
// complement refers to the settlement's purchase and to its producers' notes: a paper one (04) and
// one of model 7, whose rural property has no CNPJ, named by the note's participant as every
// producer's; 3.0.3 leaves out model 7, 3.0.1 to 2.0.19 list it, 2.0.18 lists only notes given back.
TEST_F(BlocoC010Test, TheDocumentsANoteRefersToInEachLayout) {
    empresaPrincipal();
    for (const auto& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        const std::string codVer = l.codVer;
        usa(l);
        const std::string mesAnterior = std::to_string(std::stoi(std::string(l.mes).substr(0, 4))) + "-02-10";
        const long antiga = fx.notaEntrada({.numero = "701", .emissao = mesAnterior}).item({}).id();
        const long vendida = fx.notaSaida({.numero = "702", .emissao = dia(l, "02")}).item({}).id();
        const long devolucao =
            fx.notaSaida({.numero = "703", .emissao = dia(l, "05"), .finalidade = 4, .observacoes = "DEVOLUCOES"})
                .item({.quantidade = "1"})
                .id();
        exec("INSERT INTO norda_nfe.nota_fiscal_devolucao VALUES (" + std::to_string(devolucao) + ", " +
             std::to_string(antiga) + "), (" + std::to_string(devolucao) + ", " + std::to_string(vendida) + ")");
        const long compra = fx.notaEntrada({.numero = "704", .emissao = dia(l, "03")}).item({}).id();
        const long complemento = fx.notaEntrada({.numero = "705", .emissao = dia(l, "06"), .finalidade = 2,
                                                 .observacoes = "COMPLEMENTO DE PRECO DO ACERTO 1"})
                                     .item({.quantidade = "1"})
                                     .id();
        acertoDeGado(compra, complemento,
                     {{.numero = "4711", .modelo = 4, .emissao = dia(l, "01")},
                      {.numero = "99", .modelo = 7, .emissao = dia(l, "01")}});
        const std::string arquivo = geraVerificado();
        const auto n = sob(arquivo);
        const auto ddmm = [&](const char* d) { return std::string(d) + std::string(l.mes).substr(5, 2) + std::string(l.mes).substr(0, 4); };
        const auto doc = [&](long nota, const std::string& data) {
            std::vector<std::string> d = {"C113", deNota("tipo_documento", nota), deNota("emitente", nota),
                                          deNota("id_entidade", nota), "55", "1", "", deNota("documento", nota), data};
            if (codVer != "010") d.push_back(deNota("chave_acesso", nota));
            return d;
        };
        const std::string dataAntiga = "10" + std::string("02") + std::string(l.mes).substr(0, 4);
        EXPECT_EQ(n.at("703").de("C113"), (Linhas{doc(antiga, dataAntiga), doc(vendida, ddmm("02"))}));
        const std::string produtor = deNota("id_entidade", complemento);
        Linhas acerto;
        if (codVer != "010") {
            acerto.push_back({"C113", "1", "1", produtor, "04", "1", "", "4711", ddmm("01"), ""});
            if (codVer != "014") acerto.push_back({"C113", "1", "1", produtor, "07", "1", "", "99", ddmm("01"), ""});
            acerto.push_back(doc(compra, ddmm("03")));
        }
        EXPECT_EQ(n.at("705").de("C113"), acerto);
        bool declarado = false;
        for (const auto& p : linhas(arquivo, "0150")) declarado = declarado || p.at(1) == deNota("id_entidade", antiga);
        EXPECT_TRUE(declarado);
    }
}

// C110 and C195 of each layout: a note's text with a line break is one C110 line, the break a blank
// (a field holds no control character, whatever the layout). C195 has its three fields in every
// layout and its observations in one order: the rate difference, FUNDERSUL, the others, each by its
// id. 2.0.19 and 2.0.18 trim the text before they cut it to 247 characters, the later layouts cut
// it as stored, so three leading blanks cost it three characters.
TEST_F(BlocoC010Test, TheTextsOfANoteInEachLayout) {
    empresaPrincipal();
    const std::string longo(250, 'A');
    for (const auto& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        const std::string codVer = l.codVer;
        usa(l);
        fx.notaEntrada({.numero = "801", .emissao = dia(l, "04"), .observacoes = "PRIMEIRA LINHA\r\nSEGUNDA LINHA"})
            .item({})
            .observacao("   " + longo)
            .observacao("Recolhimento da contribuição destinada ao FUNDERSUL")
            .observacao("Dif. Aliquota no vr de 8,00\r\nconforme nota");
        const std::string arquivo = geraVerificado();
        const auto n = sob(arquivo);
        EXPECT_EQ(n.at("801").de("C110").size(), 1u);
        EXPECT_EQ(n.at("801").de("C110").at(0).at(2), "PRIMEIRA LINHA  SEGUNDA LINHA");
        const auto c195 = n.at("801").de("C195");
        ASSERT_EQ(c195.size(), 3u);
        for (const auto& o : c195) EXPECT_EQ(o.size(), 3u);
        EXPECT_EQ(c195[0].at(2), "Dif. Aliquota no vr de 8,00  conforme nota");
        // The file's code page is Latin-1.
        EXPECT_EQ(c195[1].at(2), "Recolhimento da contribui\xE7\xE3o destinada ao FUNDERSUL");
        EXPECT_EQ(c195[2].at(2), std::string(codVer == "010" || codVer == "011" ? 247 : 244, 'A'));
    }
}

// C140 and C141 of a model 01 purchase whose first title a supplier's advance refers to, due before
// the note, and a second one: from 2.0.19 on the advance's title is its due date's own value, due no
// earlier than the note; 2.0.18 has no advance apart and writes the title's value and due date.
TEST_F(BlocoC010Test, TheTitlesOfAPurchaseInEachLayout) {
    empresaPrincipal();
    exec("INSERT INTO norda_fin.especie_titulo VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING");
    for (const auto& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        const bool apartado = std::string(l.codVer) != "010";
        usa(l);
        const long compra = fx.notaEntrada({.modelo = "01", .numero = "901", .emissao = dia(l, "11")}).item({}).id();
        const std::string n = std::to_string(compra);
        exec("INSERT INTO norda_fin.titulo_pagar VALUES (7001, 601, 801, '" + dia(l, "25") + "', 100.00),"
             " (7002, 602, 801, '" + dia(l, "01") + "', 60.00)");
        exec("INSERT INTO norda_fin.adiantamento_fornecedor VALUES (1, 7002)");
        exec("INSERT INTO norda_mat.vencimentos_nota VALUES (1, " + n + ", 7001, '" + dia(l, "25") + "', 100.00),"
             " (2, " + n + ", 7002, '" + dia(l, "01") + "', 30.00)");
        const auto s = sob(geraVerificado());
        const std::string ano = std::string(l.mes).substr(0, 4), mes = std::string(l.mes).substr(5, 2);
        EXPECT_EQ(s.at("901").de("C140"),
                  (Linhas{{"C140", "1", "00", "DUPLICATA", "602", "1", apartado ? "30,00" : "60,00"}}));
        EXPECT_EQ(s.at("901").de("C141"),
                  (Linhas{{"C141", "1", (apartado ? "11" : "01") + mes + ano, apartado ? "30,00" : "60,00"}}));
    }
}

// The same in every layout: a cancelled model 01 sale (02) and one cancelled out of time (03) stand
// alone, whatever tax rows, titles and volumes they carry; an import declaration and its drawback
// act are one C120 line; a terminal without a model is a fiscal printer's coupon ("2D").
TEST_F(BlocoC010Test, WhatEveryLayoutWritesAlike) {
    empresaPrincipal();
    exec("INSERT INTO norda_fin.especie_titulo VALUES (801, 'DUP', 'DUPLICATA') ON CONFLICT DO NOTHING");
    for (const auto& l : leiautes()) {
        SCOPED_TRACE(l.codVer);
        usa(l);
        exec("DELETE FROM norda_fin.titulo_receber");
        exec("DELETE FROM norda_fin.pdv");
        for (const char* numero : {"951", "952"}) {
            const long venda = fx.notaSaida({.modelo = "01", .numero = numero, .emissao = dia(l, "13"),
                                             .situacao = testsupport::Situacao::Cancelada, .observacoes = "CANCELADA"})
                                   .item({})
                                   .observacao("OBSERVACAO DA VENDA CANCELADA")
                                   .id();
            const std::string v = std::to_string(venda), t = std::string(numero) + "0";
            if (std::string(numero) == "952")
                exec("UPDATE norda_nfe.nota_fiscal SET escrituracao_extemporanea = 1 WHERE id_nota_fiscal = " + v);
            exec("UPDATE norda_nfe.nota_fiscal SET placa_veiculo = 'HRT4J21', uf_placa = 'MS', quantidade_volumes = 4"
                 " WHERE id_nota_fiscal = " + v);
            exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + v + ")");
            exec("INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto, base_calculo,"
                 " imposto_debitado) VALUES (" + v + ", 11, 200, 10)");
            exec("INSERT INTO norda_fin.titulo_receber VALUES (" + t + ", " + t + ", 801, '" + dia(l, "28") +
                 "', 62.50)");
            exec("INSERT INTO norda_fin.relacionamento_titulo_receber VALUES (" + t + ", " + v + ")");
        }
        const long importacao = fx.notaEntrada({.modelo = "01", .numero = "953", .emissao = dia(l, "09")})
                                    .item({.quantidade = "3", .valorUnitario = "10.00"})
                                    .item({.quantidade = "2", .valorUnitario = "10.00"})
                                    .id();
        exec("UPDATE norda_nfe.nota_fiscal SET importacao = 1, cod_doc_imp = 0, num_acdraw = '20160001',"
             " numero_declaracao_importacao = '1603456789' WHERE id_nota_fiscal = " + std::to_string(importacao));
        exec("INSERT INTO norda_fin.pdv (id_pdv, codigo_empresa, descricao, serie_nota, id_modelo_documento_efd,"
             " modelo_ecf, numero_serie, codigo_pdv) VALUES (1, 1, 'CAIXA 1', 'ECF1', NULL, 'ECF-IF MP-4000 TH FI',"
             " 'BE091010100011200456', '001')");
        const long digitada =
            fx.notaSaida({.numero = "954", .emissao = dia(l, "21"), .observacoes = "VENDA DO CUPOM 4120"}).item({}).id();
        exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal, sequencial_pdv, numero_cupom, data_cupom, digitada)"
             " VALUES (" + std::to_string(digitada) + ", 1, '4120', '" + dia(l, "20") + "', 1)");
        const auto n = sob(geraVerificado());
        EXPECT_EQ(n.at("951").filhos, Linhas{});
        EXPECT_EQ(n.at("952").filhos, Linhas{});
        // The host keeps one drawback act per note: one line, the items' PIS and COFINS summed.
        EXPECT_EQ(n.at("953").de("C120"), (Linhas{{"C120", "0", "1603456789", "0,83", "3,80", "20160001"}}));
        const std::string dataCupom = "20" + std::string(l.mes).substr(5, 2) + std::string(l.mes).substr(0, 4);
        EXPECT_EQ(n.at("954").de("C114"), (Linhas{{"C114", "2D", "BE091010100011200456", "001", "4120", dataCupom}}));
    }
}

} // namespace
