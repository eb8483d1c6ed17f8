// Block K of the 2015 file (COD_VER 009) in the plant's production month of March 2015, assessed and
// closed by the run: the reclassifications (K220) without another group's, the processor's returns
// (K250) with what they consumed (K255) adding up to them, and a month not asking for block K.
#include "efd/v005-009/Leiautes.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Textos = std::vector<std::string>;
constexpr const char* kMes = "2015-03";

class BlocoK009Test : public efdtest::Mes316Test {
protected:
    BlocoK009Test()
        : Mes316Test("efd009k_",
                     ", norda_mat.almoxarifado, norda_pcp.familia, norda_pcp.parametro_lote, norda_pec.especie,"
                     " norda_pec.ordem_compra_gado, norda_pcp.tabela_pcp, norda_pcp.linha_producao,"
                     " norda_pcp.grupo_produto, norda_ven.item_pedido, norda_pcp.ficha_tecnica,"
                     " norda_fis.tabela_obrigacao_icms",
                     {}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        usaLeiaute(efd214::Leiaute214(), std::string(kMes) + "-01");
    }

    static std::string data(const std::string& d) { return d + "032015"; }

    // The plant's production month, with a branch and a company of another group.
    efdtest::Producao mes(efdtest::MesDosBlocos& m) {
        empresaPrincipal();
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        fx.empresa({.codigo = 3, .razaoSocial = "CURTUME OUTRO GRUPO LTDA"});
        m.estoque();
        return m.producao();
    }
    int apurado(int geraBlocoK = 1) {
        const int id = insereApuracao(geraBlocoK);
        efd010test::ApuraEFecha(database, id, kMes);
        return id;
    }
    // The lines of the records whose code starts with `registro`, each as its fields joined by "|".
    static Textos bloco(const std::string& arquivo, const std::string& registro) {
        Textos t;
        for (const auto& campos : efdtest::Linhas(arquivo)) {
            if (campos.empty() || campos[0].rfind(registro, 0) != 0) continue;
            std::string s;
            for (const auto& c : campos) s += c + "|";
            t.push_back(s);
        }
        return t;
    }
    // The production month through the database's block-K package (the orders it reports):
    // - offal order MIU-110: 12 kg of liver by yield from the two head slaughtered on the 5th, trays
    //   requisitioned for it on the 5th; offal order MIU-111: 8 kg of oxtail, its group's yield
    //   assessed on the stock entries of its movement type;
    // - own order OP-101: the striploin's deboning of hind and fore quarters (the fore quarter a
    //   registered substitute of the hind quarter of its sheet), the striploin itself weighed 2 kg on
    //   it and 8 kg left over (a leftover larger than its weighings), vacuum packs requisitioned on the
    //   6th;
    // - own order OP-102: the hind quarters hung from the first carcass (the quarter's sheet names
    //   the carcass).
    // Returns the liver.
    std::string ordens(const efdtest::Producao& p) {
        const std::string figado = fx.produto({.descricao = "FIGADO BOVINO"});
        const long bandeja = fx.material({.descricao = "BANDEJA ISOPOR", .unidade = "PC", .ncm = "39231090", .tipoItem = 2});
        const std::string b = std::to_string(bandeja);
        exec("INSERT INTO norda_pcp.grupo_produto VALUES (5, 'MIUDOS', 1, 'P')");
        exec("UPDATE norda_ven.produto SET codigo_grupo = 5 WHERE codigo_produto = '" + figado + "'");
        exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (5, '" + p.boi + "'), (1, '" + p.contra + "')");
        exec("INSERT INTO norda_pcp.ficha_tecnica VALUES (3, 'FIGADO BOVINO'), (4, 'QUARTO TRASEIRO'), (5, 'RABO BOVINO')");
        exec("UPDATE norda_ven.produto SET id_ficha_tecnica = CASE codigo_produto WHEN '" + figado +
             "' THEN 3 ELSE 4 END WHERE codigo_produto IN ('" + figado + "', '" + p.traseiro + "')");
        exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, codigo_produto_ficha, codigo_produto,"
             " id_ficha_tecnica, codigo_material, quantidade, unidade_medida, tipo) VALUES"
             " (11, '" + figado + "', NULL, 3, " + b + ", 1, 'PC', 'I'),"
             " (12, '" + p.traseiro + "', '" + p.carcaca + "', 4, NULL, 1.05, 'KG', 'I')");
        exec("INSERT INTO norda_pcp.ficha_tecnica_item_sub SELECT 1, codigo_material FROM norda_ven.produto"
             " WHERE codigo_produto = '" + p.dianteiro + "'");
        exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
             " data_encerramento, operacao, origem, producao_conjunta, codigo_familia) VALUES"
             " (110, 1, 2, '2015-03-05 06:00', '2015-03-05 19:00', 'P', 'M', 0, 1)");
        exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, codigo_produto, codigo_almoxarifado,"
             " id_parametro_lote, especie_movimento, data_producao, peso, quantidade) VALUES"
             " (10, 110, '" + figado + "', 1, 1, 'PRD', '2015-03-05 16:00', 12, 24),"
             " (11, 101, '" + p.contra + "', 1, 2, 'SOB', '2015-03-06 15:00', 6, 1)");
        exec("INSERT INTO norda_pec.pesagem_desossa VALUES"
             " (10, 101, NULL, '" + p.contra + "', 1, '2015-03-06 09:00', 2, 1),"
             " (11, 101, 11, '" + p.contra + "', 1, '2015-03-06 15:00', 6, 1)");
        exec("INSERT INTO norda_mat.requisicao (id_requisicao, id_tabela_pcp, codigo_produto, codigo_almoxarifado,"
             " data_atendimento) VALUES (5, 110, '" + figado + "', 1, '2015-03-05 10:00')");
        exec("INSERT INTO norda_mat.item_requisicao VALUES (5, 5, " + b + ", 24)");
        exec("UPDATE norda_mat.requisicao SET data_criacao = data_atendimento - interval '2 hours'");
        // Offal order MIU-111: 8 kg of oxtail, whose group's yield is assessed on its stock entries
        // of movement type 7.
        const std::string rabo = fx.produto({.descricao = "RABO BOVINO"});
        exec("INSERT INTO norda_pcp.grupo_produto VALUES (6, 'MIUDOS POR MOVIMENTO', 1, 'M', 7)");
        exec("UPDATE norda_ven.produto SET codigo_grupo = 6, id_ficha_tecnica = 5 WHERE codigo_produto = '" + rabo + "'");
        exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (6, '" + p.boi + "')");
        exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, codigo_produto_ficha, id_ficha_tecnica,"
             " codigo_material, quantidade, unidade_medida, tipo) VALUES (13, '" + rabo + "', 5, " + b + ", 1, 'PC', 'I')");
        exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
             " data_encerramento, operacao, origem, producao_conjunta, codigo_familia) VALUES"
             " (111, 1, 2, '2015-03-05 06:00', '2015-03-05 19:00', 'P', 'M', 0, 1)");
        exec("INSERT INTO norda_pcp.item_tabela_pcp VALUES (10, 111, '" + rabo + "', 8)");
        exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
             " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade) VALUES"
             " (12, 111, 10, '" + rabo + "', 1, 1, 'PRD', '2015-03-05 16:30', 8, 2)");
        exec("INSERT INTO norda_ven.conta_corrente_produto (sequencial_conta_corrente, codigo_produto, codigo_almoxarifado,"
             " id_item_tabela_pcp, operacao, data_saldo, quantidade, quantidade2, codigo_tipo_movimentacao) VALUES"
             " (5, '" + rabo + "', 1, 10, 'E', '2015-03-05 16:30', 8, 2, 7)");
        exec("INSERT INTO norda_fis.ordem_bloco_k VALUES (110, 'MIU-110', 'M'), (111, 'MIU-111', 'M'), (101, 'OP-101', 'P'),"
             " (102, 'OP-102', 'P')");
        return figado;
    }

    // The lines that start with `inicio` ("K235|05032015|..."), as bloco gives them.
    static Textos comecam(const std::string& arquivo, const std::string& inicio) {
        Textos t;
        for (const auto& l : bloco(arquivo, inicio.substr(0, 4)))
            if (l.rfind(inicio, 0) == 0) t.push_back(l);
        return t;
    }
    static double numero(std::string s) {
        s[s.find(',')] = '.';
        return std::stod(s);
    }
};

// K220 of 2015, five fields: the note's items booked as another product, the slaughter lot's price
// adjustment between materials, the shipment of striploin from chuck; no reclassification order. The
// other group's shipment of the same day is not the file's.
TEST_F(BlocoK009Test, TheReclassificationsWithoutAnotherGroups) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    const efdtest::Producao p = mes(m);
    m.reclassificacao(p);
    m.outroGrupo(p);
    const std::string a = geraVerificado(apurado());
    auto material = [&](const std::string& produto) {
        return "M" + value("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
    };
    EXPECT_EQ(bloco(a, "K220"), (Textos{"K220|" + data("07") + "|" + material(p.boi) + "|" + material(p.carcaca) + "|2,000|",
                                        "K220|" + data("08") + "|" + p.boi + "|" + p.carcaca + "|3,000|",
                                        "K220|" + data("15") + "|" + p.acem + "|" + p.contra + "|8,000|"}));
}

// The processor's returns of the orders closed in the month, per day and item (K250), and under each
// the raw materials sent on its order at the item's yield (K255), on two days: each K250 line's K255
// quantities add up to its own, the difference on one line alone.
TEST_F(BlocoK009Test, TheProcessorsConsumptionAddsUpToItsReturn) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    const efdtest::Producao p = mes(m);
    m.remessas(p);
    const std::string a = geraVerificado(apurado());
    const Textos k25 = bloco(a, "K25");
    ASSERT_FALSE(k25.empty());
    std::map<std::string, double> consumido, produzido;
    std::map<std::string, std::set<std::string>> dias;
    std::string atual;
    for (const auto& l : linhas(a, "K250")) produzido[l.at(1) + " " + l.at(2)] = numero(l.at(3));
    for (const auto& l : efdtest::Linhas(a)) {
        if (l.empty()) continue;
        if (l[0] == "K250") atual = l.at(1) + " " + l.at(2);
        if (l[0] == "K255") {
            consumido[atual] += numero(l.at(3));
            dias[atual].insert(l.at(1));
            EXPECT_GE(numero(l.at(3)), 0.0) << l.at(2);
        }
    }
    ASSERT_FALSE(produzido.empty());
    bool duasDatas = false;
    for (const auto& [chave, qtd] : produzido) {
        SCOPED_TRACE(chave);
        if (!consumido.count(chave)) continue;
        EXPECT_NEAR(consumido[chave], qtd, 0.0005);
        duasDatas = duasDatas || dias[chave].size() > 1;
    }
    EXPECT_TRUE(duasDatas) << "a return consumed on two days";
}

// The plant's month whole, written both ways: the stock of own, third-party and sold-out items, the
// reclassifications, the offal order with its input before the own orders (deboning with a leftover
// larger than its weighings, carcasses, inputs), the processor's returns consumed on two days.
TEST_F(BlocoK009Test, TheProductionMonthWhole) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    const efdtest::Producao p = mes(m);
    m.remessas(p);
    const std::string figado = ordens(p);
    const std::string a = geraVerificado(apurado());
    EXPECT_TRUE(testsupport::MatchesGolden(a, "efd/v005-009/golden/EFD-214-blocoK.txt"));
    // The offal order's item and its input are declared (block 0's pre-pass collects both).
    EXPECT_TRUE(temLinha(a, "0200", 1, figado));
    EXPECT_TRUE(temLinha(a, "0200", 1, "M" + value("SELECT codigo_material FROM norda_mat.material"
                                                    " WHERE nome = 'BANDEJA ISOPOR'")));
    // The offal order first; under each order no K235 names its own item, and no quantity is
    // negative (the striploin's leftover, larger than its weighings, gives no line).
    std::vector<std::string> ordensK230;
    std::string item;
    for (const auto& l : efdtest::Linhas(a)) {
        if (l.empty() || l[0].rfind("K2", 0) != 0) continue;
        if (l[0] == "K230") {
            ordensK230.push_back(l.at(3));
            item = l.at(4);
        }
        if (l[0] == "K235") {
            EXPECT_NE(l.at(2), item) << l.at(1);
        }
        const std::size_t qtd = l[0] == "K230" ? 5 : l[0] == "K220" ? 4 : 3;
        EXPECT_NE(l.at(qtd).rfind('-', 0), 0u) << l[0] << " " << l.at(2);
    }
    EXPECT_EQ(ordensK230, (Textos{"MIU-110", "MIU-111", "OP-101", "OP-102"}));
}

// Another company's rows are not the file's, though they carry the plant's order number: its
// quarters hung from the plant's carcass into an order the package left under OP-102 (the hind
// quarters) stay out of the order's carcass line, as its shipment stays out of K220.
TEST_F(BlocoK009Test, AnotherCompanysQuartersOutOfTheOrder) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    const efdtest::Producao p = mes(m);
    ordens(p);
    m.outroGrupo(p);
    exec("INSERT INTO norda_fis.bloco_k230 VALUES (301, 'OP-102', '" + p.traseiro + "')");
    const std::string a = geraVerificado(apurado());
    EXPECT_EQ(comecam(a, "K235|" + data("05") + "|" + p.carcaca), (Textos{"K235|" + data("05") + "|" + p.carcaca + "|200,000||"}));
    EXPECT_EQ(comecam(a, "K220|" + data("15")), (Textos{"K220|" + data("15") + "|" + p.acem + "|" + p.contra + "|8,000|"}));
}

// A month not asking for block K: no K line, no 0210 and none of the stock's items in 0200.
TEST_F(BlocoK009Test, WithoutBlockKNoneOfItsItems) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    mes(m);
    const std::string a = geraVerificado(apurado(0));
    EXPECT_EQ(bloco(a, "K"), Textos{});
    EXPECT_EQ(linhas(a, "0210").size(), 0u);
    const std::string sal = "M" + value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    EXPECT_FALSE(temLinha(a, "0200", 1, sal));
    // Asked for, the stock's items are declared.
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1");
    EXPECT_TRUE(temLinha(geraVerificado(std::stoi(value("SELECT max(id_apuracao_icms) FROM norda_fis.apuracao_icms"))), "0200",
                         1, sal));
}

} // namespace
