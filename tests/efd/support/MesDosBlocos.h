#pragma once
// The pieces of a fixture month that the block tests of every layout share, each written for the
// month `mes` ("2024-03") of company 1: the stock at the month's end and the production month of
// block K, the bank credits and the value added of block 1, the CT-e row of a transport note, the
// transport and communication documents of block D, a CIAP asset of block G and the adjustments of a note's observations. Rows go through the test's own session (`banco`), documents through the
// fixture's builders.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/Fixture.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace efdtest {

// What the production month made, by name.
struct Producao {
    std::string contra, traseiro, dianteiro, carcaca, boi, acem, picanha, maminha, charque, carneSol;
    long embalagem = 0;
    long nota = 0;
};

class MesDosBlocos {
public:
    MesDosBlocos(db::Database& banco, testsupport::Fixture& fx, std::string mes)
        : banco_(banco), fx_(fx), mes_(std::move(mes)) {}

    // A day of the month: dia("05 07:00") is "2024-03-05 07:00".
    std::string dia(const std::string& resto) const { return mes_ + "-" + resto; }
    // The month `n` months away ("2024-03", 1: "2024-04").
    std::string outroMes(int n) const {
        int ano = std::stoi(mes_.substr(0, 4)), mes = std::stoi(mes_.substr(5, 2)) - 1 + n;
        ano += mes / 12 - (mes < 0 && mes % 12 ? 1 : 0);
        mes = ((mes % 12) + 12) % 12 + 1;
        return std::to_string(ano) + (mes < 10 ? "-0" : "-") + std::to_string(mes);
    }
    std::string ultimoDia() const { return valor("SELECT to_char(DATE '" + dia("01") + "' + interval '1 month' - interval"
                                                 " '1 day', 'YYYY-MM-DD')"); }

    // The stock at the month's end: chilled beef in the cold room of the plant and of its deboning
    // branch, frozen beef kept by a cold-storage company for us, a tanner's hides we keep for it, salt
    // (a material without product), cleaning supplies (use and consumption, not block K), a
    // material sold out in the month, and another company's stock. Returns the cold-storage company.
    long estoque() {
        auto& fx = fx_;
        const long armazem = fx.entidade({.nome = "FRIGOARMAZEM LOGISTICA LTDA"});
        const long curtume = fx.entidade({.nome = "CURTUME PANTANEIRO LTDA"});
        const std::string resfriada = fx.produto({.descricao = "CARNE BOVINA RESFRIADA"});
        const std::string congelada = fx.produto({.descricao = "CARNE BOVINA CONGELADA"});
        const std::string couro = fx.produto({.descricao = "COURO BOVINO SALGADO", .unidade = "UN", .tipoItem = 5});
        const long sal = fx.material({.descricao = "SAL GROSSO", .unidade = "CX", .ncm = "25010019", .tipoItem = 1});
        const long limpeza = fx.material({.descricao = "DETERGENTE", .unidade = "UN", .ncm = "34022000", .tipoItem = 7});
        const long vendido = fx.material({.descricao = "EMBALAGEM A VACUO", .unidade = "UN", .ncm = "39232190", .tipoItem = 2});
        exec("INSERT INTO norda_mat.almoxarifado VALUES (1, 'CAMARA FRIA 1', 1, 0, NULL), (2, 'CAMARA DESOSSA', 2, NULL, NULL),"
             " (3, 'FRIGOARMAZEM', 1, 1, " + std::to_string(armazem) + "), (4, 'COUROS DE TERCEIROS', 1, 2, " +
             std::to_string(curtume) + "), (5, 'OUTRO GRUPO', 3, 0, NULL)");
        auto material = [&](const std::string& produto) {
            return valor("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
        };
        auto saldo = [&](int almox, const std::string& mat, const std::string& data, const char* qtd) {
            exec("INSERT INTO norda_mat.estoque VALUES (" + std::to_string(almox) + ", " + mat + ") ON CONFLICT DO NOTHING");
            exec("INSERT INTO norda_mat.saldo_almoxarifado VALUES (" + std::to_string(almox) + ", " + mat + ", '" + data +
                 "', " + qtd + ")");
        };
        saldo(1, material(resfriada), dia("10"), "1200.5");
        saldo(1, material(resfriada), outroMes(1) + "-02", "99999");
        saldo(2, material(resfriada), dia("28"), "300.25");
        saldo(3, material(congelada), outroMes(-1) + "-15", "18000");
        saldo(4, material(couro), dia("30"), "140");
        saldo(1, std::to_string(sal), dia("01"), "35");
        saldo(1, std::to_string(limpeza), dia("01"), "20");
        saldo(1, std::to_string(vendido), dia("01"), "500");
        saldo(1, std::to_string(vendido), dia("25"), "0");
        saldo(5, material(resfriada), dia("01"), "777");
        resfriada_ = resfriada;
        congelada_ = congelada;
        couro_ = couro;
        return armazem;
    }

    // The production month of the plant (grouping by month):
    // - order 101 deboned quarters (60 kg hind, 40 kg fore) into 50 kg of striploin, with two heads
    //   slaughtered, vacuum packs requisitioned;
    // - order 102 slaughtered two head (carcasses of 238 and 246 kg) and hung 200 kg of hind
    //   quarters from them;
    // - order 103 is still open: 30 kg of chuck with 1.5 kg left over, salt requisitioned after;
    // - order 104 made rump cap and flank steak jointly from 40 kg of hind quarters (neither has a
    //   technical sheet);
    // - a processor made jerky (order 105, returned on a note with the hind quarters it used) and,
    //   jointly, jerky and sun-dried beef (order 106, closed on one day);
    // - order 108 reprocessed 10 kg of striploin;
    // - a transformation made 5 kg of flank steak into rump cap.
    // Needs the stock's materials (estoque) first.
    Producao producao() {
        auto& fx = fx_;
        Producao p;
        p.contra = fx.produto({.descricao = "CONTRA FILE"});
        p.traseiro = fx.produto({.descricao = "QUARTO TRASEIRO", .tipoItem = 3});
        p.dianteiro = fx.produto({.descricao = "QUARTO DIANTEIRO", .tipoItem = 3});
        p.carcaca = fx.produto({.descricao = "CARCACA BOVINA", .tipoItem = 3});
        p.boi = fx.produto({.descricao = "BOI EM PE", .tipoItem = 1});
        p.acem = fx.produto({.descricao = "ACEM"});
        p.picanha = fx.produto({.descricao = "PICANHA"});
        p.maminha = fx.produto({.descricao = "MAMINHA"});
        p.charque = fx.produto({.descricao = "CHARQUE"});
        p.carneSol = fx.produto({.descricao = "CARNE DE SOL"});
        p.embalagem = fx.material({.descricao = "EMBALAGEM VACUO 5KG", .unidade = "PC", .ncm = "39232190", .tipoItem = 2});
        auto q = [](const std::string& s) { return "'" + s + "'"; };
        auto d = [&](const std::string& resto) { return q(dia(resto)); };
        exec("INSERT INTO norda_mat.unidade_medida (unidade_medida, descricao) VALUES ('PC', 'PECA') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_pcp.familia VALUES (1, 'BOVINOS', 7), (2, 'CARCACAS', 3)");
        exec("INSERT INTO norda_pcp.grupo_produto VALUES (1, 'CORTES', 1, 'P'), (2, 'QUARTOS', 1, 'N'),"
             " (3, 'NOBRES', 1, NULL), (4, 'CARCACAS', 2, 'N')");
        exec("UPDATE norda_ven.produto SET codigo_grupo = CASE WHEN codigo_produto IN (" + q(p.contra) + ", " + q(p.acem) +
             ") THEN 1 WHEN codigo_produto IN (" + q(p.traseiro) + ", " + q(p.dianteiro) + ") THEN 2 WHEN codigo_produto IN (" +
             q(p.picanha) + ", " + q(p.maminha) + ") THEN 3 WHEN codigo_produto = " + q(p.carcaca) + " THEN 4 END");
        exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (1, " + q(p.traseiro) + "), (1, " + q(p.dianteiro) + "), (1, " +
             q(p.boi) + "), (3, " + q(p.traseiro) + ")");
        exec("UPDATE norda_mat.material SET tipo_material = 'P' WHERE codigo_material ="
             " (SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = " + q(p.traseiro) + ")");
        exec("DELETE FROM norda_pcp.tabela_pcp");
        exec("DELETE FROM norda_pcp.linha_producao");
        exec("INSERT INTO norda_pcp.linha_producao (id_linha_producao, descricao, dias_producao, tipo_processo, codigo_empresa)"
             " VALUES (1, 'DESOSSA', 1, 'D', 1), (2, 'ABATE', 1, 'A', 1), (3, 'BENEFICIAMENTO', 5, 'B', 1)");
        exec("INSERT INTO norda_pcp.parametro_lote VALUES (1, 'M', 1, 0), (2, 'P', 1, 1)");
        exec("INSERT INTO norda_pec.especie (id_especie, descricao, codigo_material_recebimento, codigo_produto)"
             " SELECT 3, 'BOVINO', codigo_material, " + q(p.carcaca) + " FROM norda_ven.produto WHERE codigo_produto = " + q(p.boi));
        exec("INSERT INTO norda_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao) VALUES (50, 1, 2)");
        exec("INSERT INTO norda_pec.lote_abate VALUES (1, 50, " + d("05") + ", " + d("05 18:00") + ", 'MARTA')");
        exec("INSERT INTO norda_pec.carcaca_pesagem VALUES (1, 1, 3, 120, 118), (2, 1, 3, 125, 121)");
        exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
             " data_encerramento, operacao, origem, producao_conjunta, codigo_familia) VALUES"
             " (101, 1, 1, " + d("05 07:00") + ", " + d("06 17:00") + ", 'P', 'M', 0, 1),"
             " (102, 1, 2, " + d("05 06:00") + ", " + d("05 20:00") + ", 'P', 'M', NULL, 1),"
             " (103, 1, 1, " + d("28 07:00") + ", NULL, 'P', 'M', 0, 1),"
             " (104, 1, 1, " + d("12 07:00") + ", " + d("13 16:00") + ", 'P', 'M', 1, 1),"
             " (105, 1, 3, " + d("18 07:00") + ", " + d("20 10:00") + ", 'P', 'B', 0, 1),"
             " (106, 1, 3, " + d("19 07:00") + ", " + d("22 11:00") + ", 'P', 'B', 1, 1),"
             " (108, 1, 1, " + d("26 07:00") + ", " + d("27 15:00") + ", 'R', 'M', 0, 1)");
        // The processor's orders are closed on the days of their returns.
        exec("UPDATE norda_pcp.tabela_pcp SET data_fechamento = data_encerramento WHERE id_tabela_pcp IN (105, 106)");
        exec("INSERT INTO norda_pcp.item_tabela_pcp VALUES (1, 101, " + q(p.contra) + ", 50), (2, 102, " + q(p.traseiro) +
             ", 200), (3, 103, " + q(p.acem) + ", 30), (4, 104, " + q(p.picanha) + ", 20), (5, 104, " + q(p.maminha) +
             ", 15), (6, 105, " + q(p.charque) + ", 80), (7, 106, " + q(p.charque) + ", 50), (8, 106, " + q(p.carneSol) +
             ", 30), (9, 108, " + q(p.contra) + ", 10)");
        exec("INSERT INTO norda_pcp.transformacao_produto VALUES (1, " + q(p.maminha) + ", " + q(p.picanha) + ", " +
             d("25 16:00") + ")");
        exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp,"
             " id_transformacao_produto, codigo_produto, codigo_almoxarifado, id_parametro_lote, especie_movimento,"
             " data_producao, peso, quantidade) VALUES"
             " (1, 101, 1, NULL, " + q(p.contra) + ", 1, 1, 'PRD', " + d("06 10:00") + ", 50, 2),"
             " (2, 102, 2, NULL, " + q(p.traseiro) + ", 1, NULL, 'PRD', " + d("05 15:00") + ", 200, 2),"
             " (3, 103, 3, NULL, " + q(p.acem) + ", 1, 1, 'PRD', " + d("28 11:00") + ", 30, 1),"
             " (4, 104, 4, NULL, " + q(p.picanha) + ", 1, 1, 'PRD', " + d("12 14:00") + ", 20, 1),"
             " (5, 104, 5, NULL, " + q(p.maminha) + ", 1, 1, 'PRD', " + d("12 14:00") + ", 15, 1),"
             " (6, 108, 9, NULL, " + q(p.contra) + ", 1, NULL, 'REP', " + d("27 09:00") + ", 10, 1),"
             " (7, 103, 3, NULL, " + q(p.acem) + ", 1, 2, 'SOB', " + d("29 10:00") + ", 1.5, 1),"
             " (8, NULL, NULL, 1, " + q(p.picanha) + ", 1, NULL, 'TRF', " + d("25 16:00") + ", 5, 1)");
        exec("INSERT INTO norda_pcp.quarteio VALUES (1, 1, 2)");
        exec("INSERT INTO norda_pec.pesagem_desossa VALUES"
             " (1, 101, NULL, " + q(p.traseiro) + ", 1, " + d("05 09:00") + ", 60, 1),"
             " (2, 101, NULL, " + q(p.dianteiro) + ", 1, " + d("06 08:00") + ", 40, 1),"
             " (3, 103, 7, " + q(p.acem) + ", 1, " + d("29 10:00") + ", 1.5, 1),"
             " (4, 104, NULL, " + q(p.traseiro) + ", 1, " + d("12 09:00") + ", 40, 1),"
             " (5, 108, NULL, " + q(p.traseiro) + ", 1, " + d("26 09:00") + ", 12, 1)");
        exec("INSERT INTO norda_mat.requisicao VALUES (1, 101, " + q(p.contra) + ", 1, " + d("06 08:00") + "),"
             " (2, 103, " + q(p.acem) + ", 1, " + d("30 08:00") + "), (3, 104, " + q(p.picanha) + ", 1, " + d("12 08:00") +
             "), (4, 108, " + q(p.contra) + ", 1, " + d("26 08:00") + ")");
        const std::string sal = valor("SELECT codigo_material FROM norda_mat.material WHERE nome = 'SAL GROSSO'");
        exec("INSERT INTO norda_mat.item_requisicao VALUES (1, 1, " + std::to_string(p.embalagem) + ", 12), (2, 2, " + sal +
             ", 5), (3, 3, " + std::to_string(p.embalagem) + ", 4), (4, 4, " + std::to_string(p.embalagem) + ", 2)");
        // The technical sheets: the striploin's hind quarter, the jerked beef's fore quarter and salt.
        exec("INSERT INTO norda_pcp.ficha_tecnica VALUES (1, 'CONTRA FILE'), (2, 'CHARQUE') ON CONFLICT DO NOTHING");
        exec("UPDATE norda_ven.produto SET id_ficha_tecnica = CASE codigo_produto WHEN " + q(p.contra) +
             " THEN 1 ELSE 2 END WHERE codigo_produto IN (" + q(p.contra) + ", " + q(p.charque) + ")");
        exec("INSERT INTO norda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, codigo_produto_ficha, codigo_produto,"
             " id_ficha_tecnica, codigo_material, quantidade, unidade_medida, tipo) VALUES"
             " (1, " + q(p.contra) + ", " + q(p.traseiro) + ", 1, NULL, 1.25, 'KG', 'I'),"
             " (2, " + q(p.charque) + ", " + q(p.dianteiro) + ", 2, NULL, 1.4, 'KG', 'I'),"
             " (10, " + q(p.charque) + ", NULL, 2, " + sal + ", 0.08, 'KG', 'I')");
        p.nota = fx.notaEntrada({.empresa = 1, .emissao = dia("20")}).item({.produto = p.traseiro, .quantidade = "100"}).id();
        exec("INSERT INTO norda_pcp.tabela_pcp_ret_beneficiamento VALUES (105, " + std::to_string(p.nota) + ", 'A')");
        // The joint order's return: the fore quarters it used.
        const long conjunta = fx.notaEntrada({.empresa = 1, .emissao = dia("22")})
                                  .item({.produto = p.dianteiro, .quantidade = "60"})
                                  .id();
        exec("INSERT INTO norda_pcp.tabela_pcp_ret_beneficiamento VALUES (106, " + std::to_string(conjunta) + ", 'A')");
        // Reclassified: three head bought booked as carcasses, a slaughter lot's price adjustment of two
        // head, and 8 kg of striploin shipped from lots of chuck.
        const long compra = fx.notaEntrada({.empresa = 1, .emissao = dia("08")}).item({.produto = p.boi, .quantidade = "3"}).id();
        auto material = [&](const std::string& produto) {
            return valor("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = " + q(produto));
        };
        exec("INSERT INTO norda_mat.conta_corrente_estoque VALUES (1, " + material(p.carcaca) + ", 1, 'E', " + d("08") +
             ", 3, NULL, NULL), (2, " + material(p.boi) + ", 1, 'S', " + d("07 10:00") + ", 2, 1, 1),"
             " (3, " + material(p.carcaca) + ", 1, 'E', " + d("07 10:00") + ", 2, 1, 1)");
        exec("INSERT INTO norda_mat.item_entrada_composto SELECT 1, id_item_nota, " + q(p.carcaca) +
             ", 1 FROM norda_mat.item_entrada WHERE id_nota_fiscal = " + std::to_string(compra));
        exec("INSERT INTO norda_ven.conta_corrente_produto (sequencial_conta_corrente, codigo_produto, codigo_almoxarifado,"
             " data_saldo, quantidade, quantidade2) VALUES (1, " + q(p.contra) + ", 1, " + d("15") + ", 8, 1)");
        exec("INSERT INTO norda_ven.item_pedido VALUES (1, 1)");
        exec("INSERT INTO norda_ven.item_pedido_lote VALUES (1, 1, " + q(p.acem) + ", 8)");
        return p;
    }

    // Items weighed on their own production: the reprocessed striploin on its order's deboning, the
    // rump cap on the joint deboning of the rump cap and the flank steak.
    void consumoDaPropriaProducao(const Producao& p) {
        exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (1, '" + p.contra + "'), (3, '" + p.picanha + "')");
        exec("INSERT INTO norda_pec.pesagem_desossa VALUES (8, 108, NULL, '" + p.contra + "', 1, '" + dia("26 10:00") +
             "', 2, 1), (9, 104, NULL, '" + p.picanha + "', 1, '" + dia("12 10:00") + "', 3, 1)");
    }

    // The inventory of the stock (estoque) from the system's values: the chilled beef also in the
    // cold-storage company's store (450 kg), so the item is in an own and in a third party's
    // warehouse; the frozen beef's material sold as a second product too, in boxes; the products
    // valued at their production cost, the salt (a material without product) at its market cost;
    // the cleaning supplies of a family the inventory leaves out, and the material sold out in the
    // month of one it prints.
    void inventario() {
        exec("INSERT INTO norda_mat.familia (codigo_familia, descricao, imprime_inventario)"
             " VALUES (1, 'CARNES', 1), (2, 'INSUMOS', 1), (3, 'USO E CONSUMO', 0)");
        exec("UPDATE norda_mat.material m SET tipo_material = 'P', codigo_familia = 1"
             " WHERE m.codigo_material IN (SELECT p.codigo_material FROM norda_ven.produto p"
             " WHERE p.codigo_produto IN ('" + resfriada_ + "', '" + congelada_ + "', '" + couro_ + "'))");
        exec("UPDATE norda_mat.material SET tipo_material = 'M', codigo_familia = CASE nome WHEN 'DETERGENTE' THEN 3"
             " ELSE 2 END, custo_mercado = CASE nome WHEN 'SAL GROSSO' THEN 46.25 END"
             " WHERE nome IN ('SAL GROSSO', 'DETERGENTE', 'EMBALAGEM A VACUO') AND unidade_medida <> 'KG'");
        exec("INSERT INTO norda_mat.estoque SELECT 3, codigo_material FROM norda_ven.produto WHERE codigo_produto = '" +
             resfriada_ + "'");
        exec("INSERT INTO norda_mat.saldo_almoxarifado SELECT 3, codigo_material, '" + dia("20") +
             "', 450 FROM norda_ven.produto WHERE codigo_produto = '" + resfriada_ + "'");
        exec("INSERT INTO norda_ven.produto (codigo_produto, codigo_material, descricao, descricao_faturamento,"
             " id_classificacao_fiscal, principal, data_criacao) SELECT codigo_produto || 'CX', codigo_material,"
             " 'CARNE BOVINA CONGELADA CAIXA 20KG', 'CARNE BOVINA CONGELADA CAIXA 20KG', id_classificacao_fiscal, 0,"
             " data_criacao FROM norda_ven.produto WHERE codigo_produto = '" + congelada_ + "'");
        exec("INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo) VALUES ('" + resfriada_ + "', '" +
             outroMes(-2) + "-01', 31.4567), ('" + congelada_ + "', '" + outroMes(-2) + "-01', 20.5), ('" + couro_ +
             "', '" + outroMes(-2) + "-01', 45), ('" + resfriada_ + "', '" + outroMes(1) + "-01', 35)");
        // The installation's default account of the inventory lines ("246") is of the plan, so 0500
        // declares what H010 names.
        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)"
             " VALUES (25, '246', 'ESTOQUES', '" + outroMes(-60) + "-02', '01') ON CONFLICT DO NOTHING");
    }

    // A reclassification order on the 10th: chuck made into striploin, in two lots of 4 and 3.5 kg.
    void reclassificacao(const Producao& p) {
        exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
             " data_encerramento, operacao, origem, producao_conjunta, codigo_familia, codigo_produto) VALUES"
             " (201, 1, 1, '" + dia("10 07:00") + "', '" + dia("10 15:00") + "', 'C', 'M', 0, 1, '" + p.acem + "')");
        exec("INSERT INTO norda_pcp.item_tabela_pcp VALUES (21, 201, '" + p.contra + "', 7.5)");
        exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, codigo_produto,"
             " codigo_almoxarifado, id_parametro_lote, especie_movimento, data_producao, peso, quantidade) VALUES"
             " (21, 201, 21, '" + p.contra + "', 1, 1, 'PRD', '" + dia("10 11:00") + "', 4, 1),"
             " (22, 201, 21, '" + p.contra + "', 1, 1, 'PRD', '" + dia("10 13:00") + "', 3.5, 1)");
    }

    // A company of another group (3, with warehouse 5 of the stock) ships striploin from lots of chuck
    // on the plant's day, and hangs 50 kg of hind quarters from the plant's second carcass on a deboning
    // line of its own: neither is the plant's.
    void outroGrupo(const Producao& p) {
        exec("INSERT INTO norda_ven.conta_corrente_produto (sequencial_conta_corrente, codigo_produto, codigo_almoxarifado,"
             " data_saldo, quantidade, quantidade2) VALUES (2, '" + p.contra + "', 5, '" + dia("15") + "', 6, 1)");
        exec("INSERT INTO norda_ven.item_pedido VALUES (2, 2)");
        exec("INSERT INTO norda_ven.item_pedido_lote VALUES (2, 2, '" + p.acem + "', 6)");
        exec("INSERT INTO norda_pcp.linha_producao (id_linha_producao, descricao, dias_producao, tipo_processo, codigo_empresa)"
             " VALUES (4, 'DESOSSA OUTRO GRUPO', 1, 'D', 3)");
        exec("INSERT INTO norda_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao,"
             " data_encerramento, operacao, origem, producao_conjunta, codigo_familia) VALUES"
             " (301, 3, 4, '" + dia("05 06:00") + "', '" + dia("05 20:00") + "', 'P', 'M', 0, 1)");
        exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, codigo_produto, codigo_almoxarifado,"
             " especie_movimento, data_producao, peso, quantidade) VALUES"
             " (41, 301, '" + p.traseiro + "', 5, 'PRD', '" + dia("05 15:00") + "', 50, 1)");
        exec("INSERT INTO norda_pcp.quarteio VALUES (2, 2, 41)");
    }

    // A second movement on the key of each of K220's sources but the reclassification orders (whose
    // two lots are reclassificacao's): one more carcass booked from the cattle bought on the 8th; a second slaughter lot's price adjustment of a head on
    // the 7th; a second shipment of striploin from lots of chuck on the 15th; and a second
    // transformation of flank steak into rump cap on the 25th, of 2 kg.
    void segundosMovimentos(const Producao& p) {
        auto material = [&](const std::string& produto) {
            return valor("SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + produto + "'");
        };
        exec("INSERT INTO norda_mat.conta_corrente_estoque VALUES (4, " + material(p.carcaca) + ", 1, 'E', '" + dia("08") +
             "', 1, NULL, NULL), (5, " + material(p.boi) + ", 1, 'S', '" + dia("07 11:00") + "', 1, 2, 2),"
             " (6, " + material(p.carcaca) + ", 1, 'E', '" + dia("07 11:00") + "', 1, 2, 2)");
        exec("INSERT INTO norda_mat.item_entrada_composto SELECT 2, id_item_nota, '" + p.carcaca +
             "', 4 FROM norda_mat.item_entrada_composto WHERE id_item_entrada_composto = 1");
        exec("INSERT INTO norda_ven.conta_corrente_produto (sequencial_conta_corrente, codigo_produto, codigo_almoxarifado,"
             " data_saldo, quantidade, quantidade2) VALUES (3, '" + p.contra + "', 1, '" + dia("15 14:00") + "', 4, 1)");
        exec("INSERT INTO norda_ven.item_pedido VALUES (3, 3)");
        exec("INSERT INTO norda_ven.item_pedido_lote VALUES (3, 3, '" + p.acem + "', 4)");
        exec("INSERT INTO norda_pcp.transformacao_produto VALUES (2, '" + p.maminha + "', '" + p.picanha + "', '" +
             dia("25 17:00") + "')");
        exec("INSERT INTO norda_pcp.lote_entrada (id_lote_entrada, id_transformacao_produto, codigo_produto,"
             " codigo_almoxarifado, especie_movimento, data_producao, peso, quantidade) VALUES"
             " (9, 2, '" + p.picanha + "', 1, 'TRF', '" + dia("25 17:00") + "', 2, 1)");
    }

    // The head of cattle weighed on the striploin's deboning (25 kg on the 6th), a raw material of its
    // group: the striploin's deboning and offal both name it that day.
    void boiNaDesossa(const Producao& p) {
        exec("INSERT INTO norda_pec.pesagem_desossa VALUES (6, 101, NULL, '" + p.boi + "', 1, '" + dia("06 08:30") +
             "', 25, 1)");
    }

    // The remittances to the processor on order 105 (the jerky): cattle on the 18th, cattle and
    // carcasses on the 19th, the hind quarter's raw materials (of the family of cuts) at its 50% yield.
    void remessas(const Producao& p) {
        exec("UPDATE norda_ven.produto SET rendimento_padrao = 50, rendimento_composto = 0 WHERE codigo_produto = '" +
             p.traseiro + "'");
        exec("INSERT INTO norda_pcp.grupo_materia_prima VALUES (2, '" + p.boi + "'), (2, '" + p.carcaca + "')");
        exec("INSERT INTO norda_pcp.familia_materia_prima SELECT 1, codigo_material FROM norda_ven.produto"
             " WHERE codigo_produto IN ('" + p.boi + "', '" + p.carcaca + "')");
        // Remittances for processing (5901), the tax suspended.
        exec("INSERT INTO norda_mat.natureza_operacao VALUES (5901, 'REMESSA PARA INDUSTRIALIZACAO POR ENCOMENDA', 'S',"
             " NULL) ON CONFLICT DO NOTHING");
        const long beneficiador = fx_.entidade({.nome = "CHARQUEADA PANTANEIRA LTDA"});
        auto remessa = [&](const std::string& produto, const char* quantidade) {
            return testsupport::ItemDados{.produto = produto, .quantidade = quantidade, .cfop = "5901", .cst = "050",
                                          .aliquotaIcms = "0", .baseIcms = "0"};
        };
        const long r1 = fx_.notaSaida({.empresa = 1, .entidade = beneficiador, .emissao = dia("18")})
                            .item(remessa(p.boi, "60"))
                            .id();
        const long r2 = fx_.notaSaida({.empresa = 1, .entidade = beneficiador, .emissao = dia("19")})
                            .item(remessa(p.boi, "50"))
                            .item(remessa(p.carcaca, "20"))
                            .id();
        for (long n : {r1, r2}) {
            exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + std::to_string(n) + ") ON CONFLICT DO NOTHING");
            exec("INSERT INTO norda_pcp.tabela_pcp_rem_beneficiamento VALUES (105, " + std::to_string(n) + ")");
        }
    }

    // An export: an invoice shipped on the 12th (bill of lading BL-778812) to China, cleared on the
    // 2nd of the next month, with a container of the company's own goods and a container bought for
    // export from a trading supplier, each with its finished order billed on a note of the month
    // before. The indirect container (unless `indireta` is false) has two purchases of the product,
    // one in boxes. The notes are company 1's, whatever company the fixture made last. Returns the
    // trading supplier.
    long exportacao(bool indireta = true) {
        auto& fx = fx_;
        const std::string antes = outroMes(-1);
        // The year and month of the notes' access keys.
        const long trading = fx.entidade({.nome = "COMERCIAL EXPORTADORA PANTANAL LTDA"});
        const std::string carne = fx.produto({.descricao = "CARNE BOVINA CONGELADA", .unidade = "KG"});
        const std::string miudo = fx.produto({.descricao = "FIGADO BOVINO CONGELADO", .unidade = "KG"});
        const long propria = fx.notaSaida({.empresa = 1, .uf = "SP", .emissao = antes + "-26"})
                                 .item({.produto = carne, .quantidade = "18000", .valorUnitario = "21.00",
                                        .cfop = "7101"})
                                 .id();
        const long comprada = fx.notaSaida({.empresa = 1, .uf = "SP", .emissao = antes + "-27"})
                                  .item({.produto = carne, .quantidade = "9000", .valorUnitario = "21.00", .cfop = "7501"})
                                  .item({.produto = miudo, .quantidade = "4000", .valorUnitario = "8.00", .cfop = "7501"})
                                  .id();
        // Their keys as the company's NF-e of their month, with their check digits.
        exec("UPDATE norda_nfe.nota_fiscal n SET chave_acesso = demo.chave_acesso(e.uf, n.data_emissao, e.cgc, '55',"
             " n.serie, n.documento) FROM norda_fis.empresa e WHERE e.codigo_empresa = n.codigo_empresa"
             " AND n.id_nota_fiscal IN (" + std::to_string(propria) + ", " + std::to_string(comprada) + ")");
        exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao, codigo_pais) VALUES"
             " (71, " + std::to_string(propria) + ", 'F', 160), (72, " + std::to_string(comprada) + ", 'F', 160),"
             " (73, " + std::to_string(propria) + ", 'A', 160)");
        exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re, numero_declaracao_exp,"
             " data_bl, data_averbacao_sd, numero_bl, tipo_declaracao_exp, data_declaracao_exp, id_ordem_venda) VALUES"
             " (51, 1, '24/0312345-001', '2240312345', '" + dia("12") + "', '" + outroMes(1) + "-02', 'BL-778812', 0, '" +
             dia("08") + "', 71)");
        exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao, exportacao_indireta,"
             " codigo_fornecedor_ind) VALUES (61, 51, 71, 'F', 0, NULL), (62, 51, 72, 'F', " +
             std::string(indireta ? "1" : "0") + ", " + std::to_string(trading) + ")");
        if (indireta) {
            const long compra1 = fx.notaEntrada({.empresa = 1, .entidade = trading, .emissao = antes + "-20"})
                                     .item({.produto = carne, .quantidade = "9000", .cfop = "1501"})
                                     .item({.produto = miudo, .quantidade = "4000", .cfop = "1501"})
                                     .id();
            const long compra2 = fx.notaEntrada({.empresa = 1, .entidade = trading, .emissao = antes + "-22"}).item({.produto = carne}).id();
            exec("INSERT INTO norda_ven.container_export_indireta VALUES"
                 " (1, 62, " + std::to_string(compra1) + ", '" + carne + "', 8500.5, 'KG'),"
                 " (2, 62, " + std::to_string(compra2) + ", '" + carne + "', 25, 'CX'),"
                 " (3, 62, " + std::to_string(compra1) + ", '" + miudo + "', 4000, 'KG')");
        }
        return trading;
    }

    // A bank credit of the month: a manual deposit of 1,250.00 and a settlement of two titles of
    // 300.00 and 199.90 (gross), on an account of the Banco Central do Cerrado agency; a debit and
    // a credit of a history the company does not report leave nothing.
    void banco() {
        exec("UPDATE norda_fis.empresa SET gerar_registro_1601 = 1, mov_manuais_1601 = 1, mov_receber_1601 = 1");
        contaBancaria();
        exec("INSERT INTO norda_fin.movimento_bancario VALUES (1, 1, 1, 1, 1, '" + dia("07") + "', 'B', 1250.00),"
             " (2, 1, 1, 1, 1, '" + dia("18") + "', 'R', 499.90), (3, 1, 1, 2, 1, '" + dia("19") + "', 'B', 35.00),"
             " (4, 1, 1, 1, 2, '" + dia("20") + "', 'B', 900.00), (5, 1, 1, 1, 1, '" + dia("21") + "', 'C', 80.00)");
        exec("INSERT INTO norda_fin.movimento_bancario_recebimento VALUES (1, 2, 'T', 300.00), (2, 2, 'C', 199.90)");
    }
    // Account 1 of the Banco Central do Cerrado agency 0451 (CNPJ 07.237.373/0001-20), the movement
    // species 1 (a deposit, credit) and 2 (a fee, debit), and the bank histories 1 (receipts from
    // clients, which company 1 reports) and 2 (transfers); the movements are the caller's.
    void contaBancaria() {
        exec("INSERT INTO norda_fin.agencia (codigo_agencia, nome, cnpj, endereco, bairro, id_cidade) VALUES"
             " ('0451', 'BANCO CENTRAL DO CERRADO S.A. - AG CAMPO GRANDE', '07.237.373/0001-20', 'RUA 14 DE JULHO 1200',"
             " 'CENTRO', 1)");
        exec("INSERT INTO norda_fin.conta_bancaria VALUES (1, '0451', '12345-6')");
        exec("INSERT INTO norda_fin.especie_movimento VALUES (1, 'DEPOSITO', 'C'), (2, 'TARIFA', 'D')");
        exec("INSERT INTO norda_fin.historico_bancario VALUES (1, 'RECEBIMENTO DE CLIENTES'), (2, 'TRANSFERENCIA ENTRE CONTAS')");
        exec("INSERT INTO norda_fis.empresa_historico_bancario_efd VALUES (1, 1)");
    }

    // Value added: producers' cattle bought in two municipalities of the state, one of them through a
    // rural property, for a category with its DIPAM code and one without (its product then names the
    // line), a producer of type "A" left out, and a transport document started in Dourados.
    // Returns the product of the category without DIPAM code.
    std::string valorAdicionado() {
        auto& fx = fx_;
        exec("UPDATE norda_fin.cidade SET codigo_gia = CAST(id_cidade AS varchar) WHERE uf = 'MS'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_1400 = 1");
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (41, 'COMPRA DE GADO DE PRODUTOR'), (42, 'COMPRA DE COURO DE PRODUTOR')");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (43, 'FRETE')");
        exec("INSERT INTO norda_fis.parametro_dipam VALUES (1, 1, 41, NULL, 'MS000101'), (2, 1, 42, NULL, NULL),"
             " (3, 1, NULL, 43, 'MS000601')");
        const long dourados = fx.entidade({.tipo = 'F', .nome = "JOAO PEDRO DE ALMEIDA"});
        const long fazenda = fx.entidade({.tipo = 'F', .nome = "MARIA APARECIDA RAMOS"});
        const long empresaRural = fx.entidade({.tipo = 'F', .nome = "AGROPECUARIA SERRA AZUL"});
        exec("UPDATE norda_ven.entidade SET id_cidade = 2 WHERE codigo_entidade IN (" + std::to_string(dourados) + ", " +
             std::to_string(empresaRural) + ")");
        exec("INSERT INTO norda_pec.pecuarista VALUES (" + std::to_string(empresaRural) + ", 'A')");
        exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, cep) VALUES (81, 'FAZENDA BOA VISTA',"
             " '79900000')");
        const std::string couro = fx.produto({.descricao = "COURO BOVINO SALGADO", .unidade = "UN"});
        auto compra = [&](long entidade, int categoria, std::vector<testsupport::ItemDados> itens) {
            auto nb = fx.notaEntrada({.entidade = entidade, .emissao = dia("06")});
            for (const auto& i : itens)
                nb.item(i);
            exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE', sequencial_categoria_entrada = " + std::to_string(categoria) +
                 " WHERE id_nota_fiscal = " + std::to_string(nb.id()));
            return nb.id();
        };
        compra(dourados, 41, {{.quantidade = "1", .valorUnitario = "4500.00"}, {.quantidade = "1", .valorUnitario = "3900.50"}});
        const long daFazenda = compra(fazenda, 41, {{.quantidade = "1", .valorUnitario = "5100.00"}});
        exec("UPDATE norda_nfe.nota_fiscal SET id_propriedade_rural = 81 WHERE id_nota_fiscal = " + std::to_string(daFazenda));
        compra(dourados, 42, {{.produto = couro, .quantidade = "12", .valorUnitario = "35.00"}});
        compra(empresaRural, 41, {{.quantidade = "1", .valorUnitario = "9999.00"}});
        const long cte = fx.notaSaida({.modelo = "57", .emissao = dia("09")}).item({.quantidade = "1", .valorUnitario = "850.00"}).id();
        exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 2, sequencial_categoria_pedido = 43 WHERE id_nota_fiscal = " +
             std::to_string(cte));
        exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida, chave_acesso) SELECT 1, id_nota_fiscal,"
             " chave_acesso FROM norda_nfe.nota_fiscal WHERE id_nota_fiscal = " + std::to_string(cte));
        return couro;
    }

    // Adjustments of type `tipo` ("PC" presumed credit, "EE" electric energy) of the note's
    // observations whose text begins with `prefixo`, one per observation.
    void ajustes(int apuracao, long nota, const std::string& tipo, const std::string& prefixo,
                 const std::string& produto = {}) {
        exec("INSERT INTO norda_nfe.nota_fiscal_ajuste (id_apuracao_icms, id_nota_fiscal, id_observacao_livro,"
             " tipo_ajuste, cod_ajuste, decricao, codigo_produto, aliquota_icms, base_calculo_icms, valor_icms,"
             " outros_valores) SELECT " + std::to_string(apuracao) + ", o.id_nota_fiscal, o.id_observacao_livro, '" +
             tipo + "', CASE '" + tipo + "' WHEN 'PC' THEN 'MS10990001' ELSE 'MS40000001' END, o.descricao, " +
             (produto.empty() ? std::string("NULL") : "'" + produto + "'") +
             ", 12, 100, 12, 0 FROM norda_fis.observacao_livro o WHERE o.id_nota_fiscal = " + std::to_string(nota) +
             " AND o.descricao LIKE '" + prefixo + "%'");
    }

    // The CT-e row of a transport note the company issued, starting and ending in the given cities.
    void cte(long nota, const std::string& inicio, const std::string& fim) {
        exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida, chave_acesso, id_cidade_inicio, id_cidade_fim)"
             " SELECT " + std::to_string(nota) + ", n.id_nota_fiscal, n.chave_acesso, " + inicio + ", " + fim +
             " FROM norda_nfe.nota_fiscal n WHERE n.id_nota_fiscal = " + std::to_string(nota));
    }

    // The month's transport and communication documents, of company 1 in Campo Grande, which books a
    // transport document's rate difference as ICMS (D197):
    // - a CT-e issued to a consumer in SP (the destination's share), carried from Dourados to Campinas;
    // - the CT-e number 3102 voided in the month;
    // - a CT-e issued in the state with FUNDERSUL on two equal rows and two observations;
    // - a road consignment note (08) with its freight bill, which carries the sale `carregada`;
    // - a transport note (07) of two services with its freight bill;
    // - a CT-e bought from SP with a rate difference on two equal rows, its category's code a
    //   special debit;
    // - a CT-e bought whose two rows carry two accounts, with an observation of three leading blanks
    //   and 250 characters;
    // - a telephone bill of two accounts.
    void transportes(long carregada) {
        auto& fx = fx_;
        exec("UPDATE norda_fis.empresa SET gerar_registro_d197 = 1, cons_dif_aliquota_d197 = 'I' WHERE codigo_empresa = 1");
        const long consumidor = fx.entidade({.uf = "SP", .tipo = 'F', .nome = "MARIANA COSTA PRADO"});
        const long interestadual =
            fx.notaSaida({.empresa = 1, .entidade = consumidor, .modelo = "57", .numero = "3101", .emissao = dia("05")})
                .item({.quantidade = "1", .valorUnitario = "1500.00", .difalDestino = "60.00", .aliquotaInternaDestino = "18",
                       .servico = true})
                .id();
        cte(interestadual, "2", "7");
        exec("INSERT INTO norda_fis.inutilizacao_cte VALUES (1, '1', '003102', '" + dia("06 10:00") + "')");
        const long fundersul = fx.notaSaida({.empresa = 1, .modelo = "57", .numero = "3103", .emissao = dia("09")})
                                   .item({.quantidade = "1", .valorUnitario = "400.00", .servico = true})
                                   .item({.quantidade = "1", .valorUnitario = "400.00", .servico = true})
                                   .observacao("Recolhimento da contribuição destinada ao FUNDERSUL")
                                   .observacao("CARGA DE GADO EM PE")
                                   .id();
        exec("UPDATE norda_nfe.item_nota SET valor_fundersul = 6.17 WHERE id_nota_fiscal = " + std::to_string(fundersul));
        cte(fundersul, "2", "3");

        const long conhecimento =
            fx.notaSaida({.empresa = 1, .modelo = "08", .serie = "U", .numero = "77", .emissao = dia("07")})
                .item({.quantidade = "1", .valorUnitario = "350.00", .cfop = "5353", .servico = true})
                .id();
        const long remetente = fx.entidade({.tipo = 'F', .nome = "ANTONIO CARLOS RIBEIRO"});
        const long destinatario = fx.entidade({.nome = "FRIGORIFICO TRES LAGOAS LTDA"});
        exec("UPDATE norda_ven.entidade SET cep = '79800000' WHERE codigo_entidade = " + std::to_string(remetente));
        exec("UPDATE norda_ven.entidade SET cep = '79600000' WHERE codigo_entidade = " + std::to_string(destinatario));
        exec("UPDATE norda_nfe.nota_fiscal SET quantidade_volumes = 18, peso_bruto = 8450.5, peso_liquido = 8400"
             " WHERE id_nota_fiscal = " + std::to_string(carregada));
        exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc, id_cidade_coleta,"
             " data_emissao, valor_frete, sequencial_nota_saida, id_entidade_remetente, id_entidade_destinatario,"
             " id_cidade_entrega, placa, uf_placa, quempaga, valor_total, valor_sec_cat, valor_despacho, valor_pedagio,"
             " valor_outros) VALUES (1, " + std::to_string(conhecimento) + ", 77, 2, '" + dia("07") + "', 350, " +
             std::to_string(carregada) + ", " + std::to_string(remetente) + ", " + std::to_string(destinatario) +
             ", 3, 'HRT4J21', 'MS', 0, 350, 5, 10, 12.5, 2.5)");
        const std::string frete = fx.produto({.descricao = "FRETE RODOVIARIO", .unidade = "UN", .ncm = "", .tipoItem = 9});
        const long transporte = fx.notaSaida({.empresa = 1, .modelo = "07", .numero = "950", .emissao = dia("08")})
                                    .item({.produto = frete, .quantidade = "1", .valorUnitario = "300.00",
                                           .cfop = "5353", .servico = true})
                                    .item({.produto = frete, .quantidade = "1", .valorUnitario = "120.00",
                                           .cfop = "5353", .servico = true})
                                    .id();
        exec("INSERT INTO norda_pec.frete_ctrc (id_frete_ctrc, sequencial_nota_saida_frete, numero_ctrc,"
             " id_cidade_coleta, id_cidade_entrega, placa, uf_placa, data_emissao, valor_frete) VALUES (2, " +
             std::to_string(transporte) + ", 950, 4, 1, 'QWE9R87', 'MS', '" + dia("08") + "', 420)");

        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
             " codigo_ajuste_dif_aliquota) VALUES (57, 'FRETE SOBRE COMPRAS', 'MS70000001')");
        const long transportadora = fx.entidade({.uf = "SP", .nome = "TRANSPORTES BANDEIRANTES LTDA"});
        const long difal =
            fx.notaEntrada({.empresa = 1, .entidade = transportadora, .modelo = "57", .numero = "88120", .emissao = dia("10")})
                .item({.quantidade = "1", .valorUnitario = "300.00", .valorDiferencial = "15.00"})
                .item({.quantidade = "1", .valorUnitario = "300.00", .valorDiferencial = "15.00"})
                .observacao("Dif. Aliquota no vr de R$ 30,00")
                .id();
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 57 WHERE id_nota_fiscal = " +
             std::to_string(difal));
        const long contas = fx.notaEntrada({.empresa = 1, .modelo = "57", .numero = "88121", .emissao = dia("12")})
                                .item({.quantidade = "1", .valorUnitario = "200.00"})
                                .item({.quantidade = "1", .valorUnitario = "100.00"})
                                .observacao("   " + std::string(250, 'X'))
                                .id();
        exec("UPDATE norda_nfe.item_nota SET cod_cta_item = CASE numero_item WHEN 1 THEN '3.1.02.001' ELSE '3.1.02.009'"
             " END WHERE id_nota_fiscal = " + std::to_string(contas));
        const long telefone =
            fx.notaEntrada({.empresa = 1, .modelo = "22", .serie = "UN", .numero = "1234567", .emissao = dia("08")})
                .item({.quantidade = "1", .valorUnitario = "250.00", .cfop = "1303"})
                .item({.quantidade = "1", .valorUnitario = "80.00", .cfop = "1303"})
                .id();
        exec("UPDATE norda_nfe.item_nota SET cod_cta_item = CASE numero_item WHEN 1 THEN '3.2.05.001' ELSE '3.2.05.004'"
             " END WHERE id_nota_fiscal = " + std::to_string(telefone));
        // The accounts the lines name are of the company's plan, so 0500 declares them.
        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)"
             " VALUES (21, '3.1.02.001', 'FRETES SOBRE COMPRAS', '" + outroMes(-60) + "-02', '04'),"
             "        (22, '3.1.02.009', 'FRETES SOBRE TRANSFERENCIAS', '" + outroMes(-60) + "-02', '04'),"
             "        (23, '3.2.05.001', 'TELEFONE', '" + outroMes(-60) + "-02', '04'),"
             "        (24, '3.2.05.004', 'TELEFONIA MOVEL', '" + outroMes(-60) + "-02', '04')"
             " ON CONFLICT DO NOTHING");
    }

    // An asset of the CIAP bought from `fornecedor` with its own note, with the month's instalment.
    void bem(long fornecedor, int id, const std::string& codigo, const std::string& compra, const std::string& valorIcms,
             int parcela, const std::string& valorParcela, const std::string& baixa = {}) {
        const long material =
            fx_.material({.descricao = "EQUIPAMENTO " + codigo, .unidade = "UN", .ncm = "84186999", .tipoItem = 8});
        const long nota = fx_.notaEntrada({.empresa = 1, .entidade = fornecedor, .emissao = compra})
                              .item({.material = material, .quantidade = "1", .valorUnitario = "1000.00"})
                              .id();
        exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, sequencial_item_entrada,"
             " data_aquisicao, data_baixa, valor_original_ciap)"
             " SELECT " +
             std::to_string(id) + ", 1, '" + codigo + "', 'EQUIPAMENTO " + codigo + "', id_item_nota, '" + compra +
             "', " + (baixa.empty() ? "NULL" : "'" + baixa + "'") + ", " + valorIcms +
             " FROM norda_nfe.item_nota WHERE id_nota_fiscal = " + std::to_string(nota));
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor) VALUES (" +
             std::to_string(id) + ", " + std::to_string(id) + ", '" + ultimoDia() + "', 'SI', " + std::to_string(parcela) +
             ", " + valorParcela + ")");
    }

    // The assets `bens` (their ids, "601, 602") become machines of the cold rooms: the category of
    // industrial machines with its acquisition account and the deboning's cost object, as block 0's
    // month has them (MesDoBloco0::documentos), each with its use `local` and ten years of life. So
    // each asset's 0300 has its account (0500) and its use (0305, 0600), which the layout asks of a
    // good. The test empties norda_fis.conta_contabil, norda_fis.categoria_bem and norda_ger.objeto_custo.
    void maquinasDaCamara(const std::string& bens, const std::string& local) {
        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta)"
             " VALUES (11, '1.2.03.001', 'MAQUINAS E EQUIPAMENTOS INDUSTRIAIS', '" + outroMes(-60) + "-02', '01')");
        exec("INSERT INTO norda_ger.objeto_custo (id_objeto_custo, codigo, descricao, data_criacao)"
             " VALUES (31, '2.01.004', 'CAMARAS FRIAS - DESOSSA', '" + outroMes(-23) + "-01')");
        exec("INSERT INTO norda_fis.categoria_bem (id_categoria_bem, descricao, codigo_conta_aquisicao)"
             " VALUES (1, 'MAQUINAS INDUSTRIAIS', 11)");
        exec("UPDATE norda_fis.bem SET id_categoria_bem = 1, id_objeto_custo = 31, vida_util = 10,"
             " observacao_localizacao = '" + local + "' WHERE id_bem IN (" + bens + ")");
    }

    // A second asset acquired through the note line of the asset `de`, with the month's instalment.
    void bemDaMesmaLinha(int id, int de, const std::string& codigo, const std::string& valorIcms, int parcela,
                         const std::string& valorParcela) {
        exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, sequencial_item_entrada,"
             " data_aquisicao, valor_original_ciap) SELECT " + std::to_string(id) + ", 1, '" + codigo +
             "', 'EQUIPAMENTO " + codigo + "', sequencial_item_entrada, data_aquisicao, " + valorIcms +
             " FROM norda_fis.bem WHERE id_bem = " + std::to_string(de));
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor) VALUES (" + std::to_string(id) + ", " + std::to_string(id) +
             ", '" + ultimoDia() + "', 'SI', " + std::to_string(parcela) + ", " + valorParcela + ")");
    }

    // Five assets bought from `fornecedor` a year before, with the month's instalment:
    // - BEM-A active, at its 10th of 48 (the next stored);
    // - BEM-B inactive, not written off;
    // - BEM-C active, at its last;
    // - BEM-D active, written off on the 15th, the next instalment stored;
    // - BEM-E inactive, written off on the 10th, the next instalment stored.
    void cincoBens(long fornecedor) {
        const std::string compra = outroMes(-12) + "-10";
        bem(fornecedor, 601, "BEM-A", compra, "480.00", 10, "10.00");
        parcela(611, 601, 11, "10.00", 1);
        bem(fornecedor, 602, "BEM-B", compra, "960.00", 7, "20.00");
        exec("UPDATE norda_fis.conta_corrente_ciap SET ativo = 0 WHERE id_conta_corrente_ciap = 602");
        parcela(612, 602, 8, "20.00", 1);
        bem(fornecedor, 603, "BEM-C", compra, "1440.00", 48, "30.00");
        bem(fornecedor, 604, "BEM-D", compra, "1920.00", 20, "40.00", dia("15"));
        parcela(614, 604, 21, "40.00", 1);
        bem(fornecedor, 605, "BEM-E", compra, "2400.00", 30, "50.00", dia("10"));
        exec("UPDATE norda_fis.conta_corrente_ciap SET ativo = 0 WHERE id_conta_corrente_ciap = 605");
        parcela(615, 605, 31, "50.00", 1, 0);
    }

    // An instalment of the asset `bem` in the ledger, `meses` months after the month's.
    void parcela(int id, int bem, int numero, const std::string& valor, int meses, int ativo = 1) {
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
             " tipo_movimento, numero_parcela, valor, ativo) VALUES (" + std::to_string(id) + ", " +
             std::to_string(bem) + ", DATE '" + ultimoDia() + "' + interval '" + std::to_string(meses) +
             " month', 'SI', " + std::to_string(numero) + ", " + valor + ", " + std::to_string(ativo) + ")");
    }

    // The CIAP cases beside the chamber and the compressor of block 0's month (MesDoBloco0, whose
    // category and cost object they take), each bought from one supplier with the next instalment stored unless said otherwise:
    // - IMOB-000801 bought on the 3rd, at its first instalment of 48 (an acquisition of the month);
    // - IMOB-000802 bought the year before, its month's instalment inactive, not written off;
    // - IMOB-000803 and IMOB-000804 bought through one note line two years before;
    // - IMOB-000805 at its last instalment, the 48th, nothing stored after it.
    void ciap() {
        const long fornecedor = fx_.entidade({.nome = "METALURGICA PANTANAL LTDA"});
        bem(fornecedor, 521, "IMOB-000801", dia("03"), "2880.00", 1, "60.00");
        parcela(531, 521, 2, "60.00", 1);
        bem(fornecedor, 522, "IMOB-000802", outroMes(-12) + "-10", "960.00", 13, "20.00");
        exec("UPDATE norda_fis.conta_corrente_ciap SET ativo = 0 WHERE id_conta_corrente_ciap = 522");
        parcela(532, 522, 14, "20.00", 1);
        bem(fornecedor, 523, "IMOB-000803", outroMes(-24) + "-05", "1200.00", 25, "25.00");
        parcela(533, 523, 26, "25.00", 1);
        bemDaMesmaLinha(524, 523, "IMOB-000804", "600.00", 25, "12.50");
        parcela(534, 524, 26, "12.50", 1);
        bem(fornecedor, 525, "IMOB-000805", outroMes(-47) + "-12", "1440.00", 48, "30.00");
        // Each a machine of the chamber's category and cost object (MesDoBloco0::documentos), so its 0300
        // has the category's account and its use (0305), which the layout asks of a good.
        exec("UPDATE norda_fis.bem SET id_categoria_bem = 1, id_objeto_custo = 31, vida_util = 10,"
             " observacao_localizacao = 'Sala de desossa' WHERE id_bem BETWEEN 521 AND 525");
    }

private:
    void exec(const std::string& sql) { banco_.Execute(sql); }
    std::string valor(const std::string& sql) const {
        db::Query q(banco_);
        q.SQL.SetText(sql);
        q.Open();
        if (q.Eof()) throw std::runtime_error(sql + ": no row");
        return q.Fields(0).AsString();
    }

    db::Database& banco_;
    testsupport::Fixture& fx_;
    std::string mes_;
    // The stock's products (estoque), for the inventory.
    std::string resfriada_, congelada_, couro_;
};

} // namespace efdtest
