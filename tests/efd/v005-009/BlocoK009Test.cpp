// The plant's production month of March 2015 (COD_VER 009), assessed and closed by the run, asking
// for block K: block K came into force in 2016 ("O bloco K entrará em vigor na EFD a partir de 2016",
// guide 2.0.16), so the 2015 file has neither block K nor 0210, and block 0 declares nothing on
// block K's account, whatever the assessment asks.
#include "efd/v005-009/Leiautes.h"
#include "tests/efd/support/DuasLeituras.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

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

};

// The plant's month whole, asking for block K: the stock of own, third-party and sold-out items, the
// reclassifications, the offal and own orders, the processor's returns. No K line and no 0210; the
// offal order's item and its input, which only block K names, are not declared; the file is the one
// the month writes without asking.
TEST_F(BlocoK009Test, TheProductionMonthWholeWithoutBlockK) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    const efdtest::Producao p = mes(m);
    m.remessas(p);
    m.reclassificacao(p);
    const std::string figado = ordens(p);
    const int id = apurado();
    const std::string a = geraVerificado(id);
    EXPECT_TRUE(testsupport::MatchesGolden(a, "efd/v005-009/golden/EFD-214-blocoK.txt"));
    EXPECT_EQ(bloco(a, "K"), Textos{});
    EXPECT_EQ(linhas(a, "0210").size(), 0u);
    EXPECT_FALSE(temLinha(a, "0200", 1, figado));
    EXPECT_FALSE(temLinha(a, "0200", 1, "M" + value("SELECT codigo_material FROM norda_mat.material"
                                                     " WHERE nome = 'BANDEJA ISOPOR'")));
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 0 WHERE id_apuracao_icms = " + std::to_string(id));
    EXPECT_EQ(efdtest::PrimeiraDiferenca(geraVerificado(id), a), "");
}

// A month not asking for block K: no K line, no 0210 and none of the stock's items in 0200; asked
// for, the same.
TEST_F(BlocoK009Test, WithoutBlockKNoneOfItsItems) {
    efdtest::MesDosBlocos m(database, fx, kMes);
    mes(m);
    const std::string sal = "M" + value("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
    const int id = apurado(0);
    for (int pedido : {0, 1}) {
        SCOPED_TRACE(pedido);
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = " + std::to_string(pedido) +
             " WHERE id_apuracao_icms = " + std::to_string(id));
        const std::string a = geraVerificado(id);
        EXPECT_EQ(bloco(a, "K"), Textos{});
        EXPECT_EQ(linhas(a, "0210").size(), 0u);
        EXPECT_FALSE(temLinha(a, "0200", 1, sal));
    }
}

} // namespace
