#include "efd/v015-018/BlocoK_316.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/engine/Execucao.h"
#include "frame/U_RotinasBanco.h"

namespace efd316 {

namespace {

// The item types block K admits for the stock.
const char* const kTiposEstoque = "('00', '01', '02', '03', '04', '05', '06', '10')";

} // namespace

// The stock at the period's end of the warehouses of the company group, per item (the material's
// principal product, else "M" and the material), holder (the warehouse's IND_EST) and participant
// (the warehouse's related entity when the stock is not only the company's own), positive totals
// only.
std::string SqlRegistroK200(const efd::Layout& l) {
    const std::string quantidade = l.temRecurso(kK200QuantidadePelaUnidade)
                                       ? "CASE WHEN upper(trim(coalesce(p.unidade_medida, m.unidade_medida))) = 'KG'"
                                         " THEN s.peso ELSE s.quantidade END"
                                       : std::string("s.peso");
    return "SELECT 'K200' AS reg, CAST(:data_final AS timestamp) AS dt_est, x.cod_item, sum(x.peso) AS qtd,"
           "       CAST(x.ind_est AS varchar) AS ind_est,"
           "       CASE WHEN x.ind_est = 0 THEN ' ' ELSE CAST(x.id_entidade AS varchar) END AS cod_part,"
           "       x.id_entidade, x.codigo_material, x.codigo_unidade_medida, x.tipo_material"
           "  FROM (SELECT coalesce(p.codigo_produto, 'M' || CAST(m.codigo_material AS varchar)) AS cod_item,"
           "               coalesce(a.terceiros, 0) AS ind_est,"
           "               CASE WHEN coalesce(a.terceiros, 0) = 0 THEN 0 ELSE coalesce(a.id_entidade, 0) END"
           "                   AS id_entidade,"
           "               m.codigo_material, trim(coalesce(p.unidade_medida, m.unidade_medida)) AS codigo_unidade_medida,"
           "               CASE WHEN p.codigo_produto IS NULL THEN 'M' ELSE 'P' END AS tipo_material, " + quantidade +
           " AS peso"
           "          FROM norda_mat.estoque es"
           "          JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = es.codigo_almoxarifado"
           "          JOIN norda_mat.material m ON m.codigo_material = es.codigo_material"
           "          JOIN norda_fis.tipo_item_efd t ON t.id_tipo_item_efd = m.id_tipo_item_efd"
           "          LEFT JOIN LATERAL (SELECT min(pp.codigo_produto) AS codigo_produto, min(pp.unidade_medida) AS"
           " unidade_medida"
           "                               FROM norda_ven.produto pp"
           "                              WHERE pp.codigo_material = m.codigo_material AND coalesce(pp.principal, 1) = 1"
           "                                AND coalesce(m.tipo_material, 'P') = 'P'"
           "                             HAVING count(*) > 0) p ON true"
           "          CROSS JOIN LATERAL pkg_saldo_estoque.ppl_saldo_estoque_atual(a.codigo_empresa,"
           "                             a.codigo_almoxarifado, m.codigo_material, CAST(:data_final AS timestamp)) s"
           "         WHERE a.codigo_empresa IN (" +
           SqlEscopo() + ") AND t.codigo IN " + kTiposEstoque +
           ") x"
           " GROUP BY x.cod_item, x.ind_est, x.id_entidade, x.codigo_material, x.codigo_unidade_medida, x.tipo_material"
           " HAVING sum(x.peso) > 0"
           " ORDER BY x.cod_item COLLATE ucs_basic, x.ind_est, x.id_entidade";
}

namespace {

// IND_TP_LEIAUTE: 0 simplified (bloco_k_completo 2), 1 complete (0 or empty), 2 the stock only.
const char* const kRegistroK010 = R"(
SELECT 'K010' AS reg, CASE coalesce(a.bloco_k_completo, 0) WHEN 2 THEN '0' WHEN 0 THEN '1' ELSE '2' END
  FROM norda_fis.apuracao_icms a
 WHERE a.id_apuracao_icms = CAST(:id_apuracao AS numeric)
)";

// ---------------------------------------------------------------------------------------------
// Production and consumption

// The item types block K admits for what is produced, consumed or reclassified.
const char* const kTiposProducao = "('00', '01', '02', '03', '04', '05', '10')";

std::string dia(const std::string& coluna) {
    return "date_trunc('day', " + coluna + ")";
}

std::string entre(const std::string& coluna, const std::string& de, const std::string& ate) {
    return dia(coluna) + " BETWEEN " + dia("CAST(:" + de + " AS timestamp)") + " AND " +
           dia("CAST(:" + ate + " AS timestamp)");
}

std::string noPeriodo(const std::string& coluna) {
    return entre(coluna, "data_inicial", "data_final");
}

// The product's (`p`) type is one block K admits: through its material.
std::string admitido(const std::string& material) {
    return "EXISTS (SELECT 1 FROM norda_mat.material mt JOIN norda_fis.tipo_item_efd te"
           " ON te.id_tipo_item_efd = mt.id_tipo_item_efd WHERE mt.codigo_material = " +
           material + " AND te.codigo IN " + kTiposProducao + ")";
}

// A quantity by the product's unit: the weight for "KG", else the count.
std::string porUnidade(const std::string& p, const std::string& peso, const std::string& unidades) {
    return "CASE WHEN upper(trim(coalesce(" + p + ".unidade_medida, (SELECT mu.unidade_medida FROM norda_mat.material mu"
           " WHERE mu.codigo_material = " + p + ".codigo_material)))) = 'KG' THEN " + peso + " ELSE " + unidades + " END";
}

std::string naoConjunta(const std::string& t) {
    return "coalesce(" + t + ".producao_conjunta, 0) = 0";
}

std::string conjunta(const std::string& t) {
    return t + ".producao_conjunta = 1";
}

// Which production a record reads: own (K230), reprocessing (K260) or joint (K290, K291).
struct Producao {
    const char* especieLote;  // the lots' movement kind
    const char* operacao;     // the operation of the manual entries', carcasses' and leftovers' orders
    bool conjunta;
    bool moveInicio;          // a start outside the period is moved into it
};
const Producao kPropria{"PRD", "P", false, true};
const Producao kReprocesso{"REP", "R", false, false};
const Producao kConjunta{"PRD", "P", true, false};

// The rows of production of the period, one per source row, with the order's line process, cost
// order, order, start and end day, produced quantity and leftover. A leftover is a row of its own
// order that takes off what the deboning left of the product: taken from the order that weighed
// it, it is subtracted once, whichever grouping the records use.
std::string linhasProducao(const Producao& pr, bool todasAsLinhas = false) {
    const std::string conj = pr.conjunta ? conjunta("t") : naoConjunta("t");
    // A processor's line ("B") and a reclassification order ("C") are not own production, unless
    // the layout takes every line.
    const std::string propria = todasAsLinhas ? std::string() : " AND coalesce(ln.tipo_processo, ' ') <> 'B'";
    const std::string semReclassificacao = todasAsLinhas ? std::string() : " AND coalesce(t.operacao, ' ') <> 'C'";
    const std::string ordem = "coalesce((SELECT f.ordem_custo FROM norda_pcp.familia f"
                              " WHERE f.codigo_familia = t.codigo_familia), 1)";
    const std::string datas = dia("t.data_programacao") + " AS dt_ini, " + dia("t.data_encerramento") + " AS dt_fin";
    return
        // produced lots
        "SELECT l.codigo_produto AS cod_item, ln.tipo_processo, " + ordem + " AS ordem_custo, t.id_tabela_pcp, " +
        datas + ", " + porUnidade("p", "l.peso", "l.quantidade") +
        " AS qtde, 0 AS qtde_sobra"
        "  FROM norda_pcp.lote_entrada l"
        "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp"
        "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
        "  JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = l.codigo_almoxarifado"
        "  JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
        " WHERE l.especie_movimento = '" + pr.especieLote + "' AND " + noPeriodo("l.data_producao") +
        "   AND a.codigo_empresa IN " + SqlGrupo() + semReclassificacao +
        "   AND coalesce(p.movimentacao_producao, ' ') <> 'M'" + propria + " AND " + conj +
        " UNION ALL "
        // manual production entries
        "SELECT i.codigo_produto, ln.tipo_processo, " + ordem + ", t.id_tabela_pcp, " + datas + ", " +
        porUnidade("p", "c.quantidade", "c.quantidade2") +
        ", 0"
        "  FROM norda_pcp.item_tabela_pcp i"
        "  JOIN norda_ven.conta_corrente_produto c ON c.id_item_tabela_pcp = i.id_item_tabela_pcp"
        "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"
        "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
        "  JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = c.codigo_almoxarifado"
        "  JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto"
        " WHERE " + noPeriodo("c.data_saldo") + " AND a.codigo_empresa IN " + SqlGrupo() +
        "   AND t.operacao = '" + pr.operacao + "' AND p.movimentacao_producao = 'M'" + propria + " AND " + conj +
        " UNION ALL "
        // carcasses, on the first order of the slaughter day on the cattle purchase's line
        "SELECT e.codigo_produto, ln.tipo_processo,"
        "       coalesce((SELECT f.ordem_custo FROM norda_pcp.grupo_produto g JOIN norda_pcp.familia f"
        "                   ON f.codigo_familia = g.codigo_familia WHERE g.codigo_grupo = p.codigo_grupo), 1),"
        "       t.id_tabela_pcp, " + datas + ", " + porUnidade("p", "cp.peso1 + cp.peso2", "1") +
        ", 0"
        "  FROM norda_pec.carcaca_pesagem cp"
        "  JOIN norda_pec.lote_abate la ON la.id_lote_abate = cp.id_lote_abate"
        "  JOIN norda_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado"
        "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = oc.id_linha_producao"
        "  JOIN norda_pec.especie e ON e.id_especie = cp.id_especie"
        "  JOIN norda_ven.produto p ON p.codigo_produto = e.codigo_produto"
        "  JOIN LATERAL (SELECT t.* FROM norda_pcp.tabela_pcp t"
        "                 WHERE t.id_linha_producao = oc.id_linha_producao AND t.origem = 'M'"
        "                   AND t.operacao = '" + pr.operacao + "' AND " + conj + " AND " +
        dia("t.data_programacao") + " = " + dia("la.data_abate") +
        "                 ORDER BY t.data_programacao, t.id_tabela_pcp LIMIT 1) t ON true"
        " WHERE " + noPeriodo("la.data_abate") +
        "   AND la.data_encerramento IS NOT NULL AND la.usuario_encerramento IS NOT NULL"
        "   AND ln.codigo_empresa IN " + SqlGrupo() + propria +
        " UNION ALL "
        // leftovers of the deboning
        "SELECT d.codigo_produto, ln.tipo_processo, " + ordem + ", t.id_tabela_pcp, " + datas + ", 0, " +
        porUnidade("p", "d.peso", "d.quantidade") +
        "  FROM norda_pec.pesagem_desossa d"
        "  JOIN norda_pcp.lote_entrada l ON l.id_lote_entrada = d.id_lote_entrada"
        "  JOIN norda_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote"
        "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = d.id_tabela_pcp"
        "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
        "  JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = d.codigo_almoxarifado"
        "  JOIN norda_ven.produto p ON p.codigo_produto = d.codigo_produto"
        "  LEFT JOIN norda_pcp.grupo_produto g ON g.codigo_grupo = p.codigo_grupo"
        " WHERE pl.origem = 'P' AND pl.rendimento = 1 AND pl.sobra_producao = 1"
        "   AND coalesce(g.apuracao_rendimento, 'P') = 'P' AND " + noPeriodo("t.data_programacao") +
        (pr.operacao == std::string("R") ? std::string(" AND t.operacao = 'R'") : semReclassificacao) + propria +
        "   AND a.codigo_empresa IN " + SqlGrupo() + " AND " + conj;
}

// The production rows with their days as the records write them: a start outside the period is
// moved into it (own production), an end after it is no end yet, an end before it is its start;
// and the grouping key: the month, the day or the order.
std::string producaoAgrupavel(const Producao& pr, bool datasDaOrdem = false, bool todasAsLinhas = false) {
    const std::string ini = dia("CAST(:data_inicial AS timestamp)"), fim = dia("CAST(:data_final AS timestamp)");
    const std::string dtIni = pr.moveInicio && !datasDaOrdem ? "CASE WHEN r.dt_ini < " + ini + " THEN " + ini +
                                                                   " WHEN r.dt_ini > " + fim + " THEN " + fim +
                                                                   " ELSE r.dt_ini END"
                                                             : std::string("r.dt_ini");
    const std::string dtFimAnterior = datasDaOrdem ? "r.dt_fin" : ini;
    return "SELECT y.*, CASE CAST(:tipo_agrupamento AS integer) WHEN 0 THEN to_char(y.dt_ini, 'YYYYMM')"
           "                 WHEN 1 THEN to_char(y.dt_ini, 'YYYYMMDD') ELSE CAST(y.id_tabela_pcp AS varchar) END"
           "            AS agrupamento"
           "  FROM (SELECT r.cod_item, r.tipo_processo, r.ordem_custo, r.id_tabela_pcp, r.qtde, r.qtde_sobra, " +
           dtIni + " AS dt_ini, CASE WHEN r.dt_fin > " + fim + " THEN NULL WHEN r.dt_fin < " + ini + " THEN " +
           dtFimAnterior + " ELSE r.dt_fin END AS dt_fin"
           "          FROM (" + linhasProducao(pr, todasAsLinhas) + ") r"
           "         WHERE " + admitido("(SELECT pa.codigo_material FROM norda_ven.produto pa"
                                       " WHERE pa.codigo_produto = r.cod_item)") + ") y";
}

// The dates of a grouped row, switched by the grouping: the group's earliest start and latest end
// (A, B, E, F) or the row's own, grouped by them (C, D, G, H, I, J). The consumption window of an
// order still open ends at the period's end; its written end stays empty. The written dates as text,
// or as dates for a record that merges the rows of one document further.
std::string datasEscritas(bool texto = true) {
    auto d = [texto](const std::string& data) { return texto ? "to_char(" + data + ", 'DDMMYYYY')" : data; };
    return "/*CRITERIO-A(R) " + d("min(x.dt_ini)") + " CRITERIO-A(R)*/"
           "/*CRITERIO-C(R) " + d("x.dt_ini") + " CRITERIO-C(R)*/ AS dt_ini_op,"
           " /*CRITERIO-B(R) " + d("max(x.dt_fin)") + " CRITERIO-B(R)*/"
           "/*CRITERIO-D(R) " + d("x.dt_fin") + " CRITERIO-D(R)*/ AS dt_fin_op";
}

std::string datasJanela() {
    return "/*CRITERIO-E(R) min(x.dt_ini) CRITERIO-E(R)*/"
           "/*CRITERIO-G(R) x.dt_ini CRITERIO-G(R)*/ AS dt_inicio,"
           " /*CRITERIO-F(R) max(coalesce(x.dt_fin, date_trunc('day', CAST(:data_final AS timestamp)))) CRITERIO-F(R)*/"
           "/*CRITERIO-H(R) coalesce(x.dt_fin, date_trunc('day', CAST(:data_final AS timestamp))) CRITERIO-H(R)*/"
           " AS dt_final";
}

std::string datasAgrupadas() {
    return datasEscritas() + ", " + datasJanela();
}

const char* const kAgrupaDatas = " /*CRITERIO-I(R) , x.dt_ini CRITERIO-I(R)*/ /*CRITERIO-J(R) , x.dt_fin CRITERIO-J(R)*/";

// What a document writes of its production: what was produced less what was left over, never
// below zero (the layout has no negative quantity).
std::string liquido(const std::string& producao, const std::string& sobra) {
    return "greatest(sum(" + producao + ") - sum(" + sobra + "), 0)";
}

} // namespace

// K230: own production, per item, process, cost order and grouping key, then one line per document
// and item (the record's key): orders of one start day that end on different days, or items made on
// two processes, are one line from the earliest start to the latest end, as a month's group is. A
// leftover as large as the production leaves nothing produced: such a line is written, with 0, only
// for a document still open, whose consumption the layout takes without production.
std::string SqlRegistroK230(const efd::Layout& l) {
    return "SELECT * FROM (SELECT 'K230' AS reg, to_char(min(g.dt_ini_op), 'DDMMYYYY') AS dt_ini_op,"
           "       to_char(max(g.dt_fin_op), 'DDMMYYYY') AS dt_fin_op, g.cod_doc_op, g.cod_item, " +
           liquido("g.qtde", "g.qtde_sobra") + " AS qtd_enc, min(g.tipo_processo) AS tipo_processo,"
           "       sum(g.qtde) AS qtde, sum(g.qtde_sobra) AS qtde_sobra, min(g.agrupamento) AS agrupamento,"
           "       min(g.dt_inicio) AS dt_inicio, max(g.dt_final) AS dt_final, " +
           liquido("g.qtde", "g.qtde_sobra") + " AS qtde_enc"
           "  FROM (SELECT " + datasEscritas(false) + ", x.ordem_custo || '-' || x.agrupamento AS cod_doc_op,"
           "               x.cod_item, x.tipo_processo, sum(x.qtde) AS qtde, sum(x.qtde_sobra) AS qtde_sobra,"
           "               x.agrupamento, " + datasJanela() +
           "          FROM (" + producaoAgrupavel(kPropria, l.temRecurso(kK230DatasDaOrdem), l.temRecurso(kK230TodasAsLinhas)) +
           ") x"
           "         GROUP BY x.cod_item, x.tipo_processo, x.ordem_custo, x.agrupamento" + kAgrupaDatas +
           "        HAVING sum(x.qtde) > 0) g"
           " GROUP BY g.cod_doc_op, g.cod_item"
           " HAVING sum(g.qtde) > sum(g.qtde_sobra) OR max(g.dt_fin_op) IS NULL) k"
           " ORDER BY k.cod_doc_op COLLATE ucs_basic, k.dt_ini_op COLLATE ucs_basic, k.cod_item COLLATE ucs_basic";
}

// K260: reprocessing and repair, per order too. What went out is what the order's deboning weighed
// of the item, else what came back.
std::string SqlRegistroK260(const efd::Layout&) {
    return "SELECT 'K260' AS reg, CAST(k.id_tabela_pcp AS varchar) AS cod_op_os, k.cod_item, k.dt_ini_op AS dt_saida,"
           "       coalesce((SELECT sum(d.peso) FROM norda_pec.pesagem_desossa d"
           "                  WHERE d.id_tabela_pcp = k.id_tabela_pcp AND d.codigo_produto = k.cod_item),"
           "                k.qtde_enc) AS qtd_saida,"
           "       k.dt_fin_op AS dt_ret, k.qtde_enc AS qtd_ret, k.id_tabela_pcp, k.dt_inicio, k.dt_final,"
           "       k.qtde_enc AS qtde_enc"
           "  FROM (SELECT x.id_tabela_pcp, x.cod_item, " + datasAgrupadas() + ", " +
           liquido("x.qtde", "x.qtde_sobra") + " AS qtde_enc"
           "          FROM (" + producaoAgrupavel(kReprocesso) + ") x"
           "         GROUP BY x.cod_item, x.tipo_processo, x.ordem_custo, x.agrupamento, x.id_tabela_pcp" + kAgrupaDatas +
           "        HAVING sum(x.qtde) > 0) k"
           " ORDER BY k.id_tabela_pcp, k.cod_item COLLATE ucs_basic, k.dt_ini_op COLLATE ucs_basic";
}

// K290: the documents of joint production, one line per document code (the record's key), from the
// earliest start to the latest end of its groups, as for K230.
std::string SqlRegistroK290(const efd::Layout&) {
    return "SELECT * FROM (SELECT 'K290' AS reg, to_char(min(g.dt_ini_op), 'DDMMYYYY') AS dt_ini_op,"
           "       to_char(max(g.dt_fin_op), 'DDMMYYYY') AS dt_fin_op, g.cod_doc_op,"
           "       min(g.agrupamento) AS agrupamento, min(g.dt_inicio) AS dt_inicio, max(g.dt_final) AS dt_final"
           "  FROM (SELECT " + datasEscritas(false) + ", x.ordem_custo || '-' || x.agrupamento AS cod_doc_op,"
           "               x.agrupamento, " + datasJanela() +
           "          FROM (" + producaoAgrupavel(kConjunta) + ") x"
           "         GROUP BY x.tipo_processo, x.ordem_custo, x.agrupamento" + kAgrupaDatas +
           "        HAVING sum(x.qtde) > 0) g"
           " GROUP BY g.cod_doc_op) k"
           " ORDER BY k.cod_doc_op COLLATE ucs_basic, k.dt_ini_op COLLATE ucs_basic, k.dt_fin_op COLLATE ucs_basic";
}

// K291: the items of a joint document, the gross quantity written, the net one for the offal.
std::string SqlRegistroK291(const efd::Layout&) {
    return "SELECT 'K291' AS reg, k.cod_item, sum(k.qtde) AS qtd, greatest(sum(k.qtde_enc), 0) AS qtde_enc"
           "  FROM (SELECT x.cod_item, " + datasAgrupadas() +
           ", sum(x.qtde) AS qtde, sum(x.qtde) - sum(x.qtde_sobra) AS qtde_enc"
           "          FROM (" + producaoAgrupavel(kConjunta) + ") x"
           "         WHERE x.ordem_custo || '-' || x.agrupamento = CAST(:cod_doc_op AS varchar)"
           "         GROUP BY x.cod_item, x.tipo_processo, x.ordem_custo, x.agrupamento" + kAgrupaDatas +
           "        HAVING sum(x.qtde) > 0) k"
           " GROUP BY k.cod_item"
           " ORDER BY k.cod_item COLLATE ucs_basic";
}

namespace {

// The latest day of the grouped rows, the window's start when earlier.
std::string saida(const std::string& coluna) {
    return "greatest(max(" + dia(coluna) + "), " + dia("CAST(:data_inicial AS timestamp)") + ")";
}

std::string grupoDoProduto(const std::string& produto) {
    return "(SELECT pg.codigo_grupo FROM norda_ven.produto pg WHERE pg.codigo_produto = " + produto + ")";
}

// A product has a technical sheet when it names one or a sheet's item names it as the product it
// gives the inputs of.
std::string temFicha(const std::string& produto) {
    return "(EXISTS (SELECT 1 FROM norda_pcp.ficha_tecnica_item ft WHERE ft.codigo_produto_ficha = " + produto +
           ") OR EXISTS (SELECT 1 FROM norda_ven.produto pf WHERE pf.codigo_produto = " + produto +
           " AND pf.id_ficha_tecnica IS NOT NULL))";
}

// COD_INS_SUBST of a consumed material (an SQL expression) in the production of :codigo_produto:
// the greatest code of the sheet's components it substitutes, blank when none or the layout names
// none.
std::string substituto(const efd::Layout& l, const std::string& material) {
    if (!l.temRecurso(kConsumoSubstitutoDaFicha)) return "' '";
    return "coalesce((SELECT max(" + SqlCodigoDoComponente(l, "cf.codigo_material") + ")"
           "            FROM (" + SqlComponentesDaFicha("CAST(:codigo_produto AS varchar)") + ") cf"
           "            JOIN norda_pcp.ficha_tecnica_item_sub fs ON fs.id_ficha_tecnica_item = cf.id_ficha_tecnica_item"
           "           WHERE fs.codigo_material = " + material + "), ' ')";
}

// Deboning consumption: the weighings of the window of non-leftover lots. `conjuntas` picks joint
// orders (K292, whose raw materials are those of any joint product of key 92, or of those that have a
// technical sheet with `soComFicha`), else non-joint orders (K235, K265) of the produced item's raw
// materials, other than the item (the layout admits no item consumed by its own production).
std::string desossa(const std::string& reg, bool conjuntas, const std::string& extra, bool rateio,
                    bool soComFicha = false) {
    const std::string materiaPrima =
        conjuntas ? "gm.codigo_grupo IN (SELECT pg.codigo_grupo FROM norda_ven.produto pg"
                    " JOIN norda.clausula_in c ON c.chave = 92 AND c.caracter = pg.codigo_produto" +
                        (soComFicha ? " WHERE " + temFicha("pg.codigo_produto") : std::string()) + ")"
                  : "gm.codigo_grupo = " + grupoDoProduto("CAST(:codigo_produto AS varchar)");
    const std::string qtd = rateio ? "round(CAST(:peso_produzido AS numeric) * sum(d.peso) /"
                                     " nullif(sum(sum(d.peso)) OVER (), 0), 6)"
                                   : "round(sum(d.peso), 6)";
    return "SELECT '" + reg + "' AS reg, " + (reg == "K235" ? "to_char(" + saida("d.data_movimento") + ", 'DDMMYYYY') AS dt_saida, " : std::string()) +
           "d.codigo_produto AS cod_item, " + qtd + " AS qtd"
           "  FROM norda_pec.pesagem_desossa d"
           "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = d.id_tabela_pcp"
           "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
           " WHERE " + entre("d.data_movimento", "data_inicial", "data_final") + " AND " +
           (conjuntas ? conjunta("t") : naoConjunta("t")) + " AND ln.codigo_empresa IN " + SqlGrupo() +
           "   AND NOT EXISTS (SELECT 1 FROM norda_pcp.lote_entrada l JOIN norda_pcp.parametro_lote pl"
           "                     ON pl.id_parametro_lote = l.id_parametro_lote"
           "                    WHERE l.id_lote_entrada = d.id_lote_entrada AND pl.sobra_producao = 1)"
           "   AND EXISTS (SELECT 1 FROM norda_pcp.grupo_materia_prima gm"
           "                WHERE gm.codigo_produto = d.codigo_produto AND " + materiaPrima + ")" +
           (conjuntas ? "" : " AND d.codigo_produto <> CAST(:codigo_produto AS varchar)") + extra +
           " GROUP BY d.codigo_produto";
}

// Carcass consumption: the quarters hung in the window from carcasses, as the species' product.
// Only the quarters of orders on lines of the company group: the others are not this file's.
std::string tendal(const std::string& reg, bool conjuntas, const std::string& extra) {
    return "SELECT '" + reg + "' AS reg, " + (reg == "K235" ? "to_char(" + saida("l.data_producao") + ", 'DDMMYYYY') AS dt_saida, " : std::string()) +
           "e.codigo_produto AS cod_item, sum(l.peso) AS qtd"
           "  FROM norda_pcp.quarteio q"
           "  JOIN norda_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada"
           "  JOIN norda_pec.carcaca_pesagem cp ON cp.id_carcaca_pesagem = q.id_carcaca_pesagem"
           "  JOIN norda_pec.especie e ON e.id_especie = cp.id_especie"
           "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp"
           "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
           " WHERE " + entre("l.data_producao", "data_inicial", "data_final") + " AND " +
           (conjuntas ? conjunta("t") + " AND l.codigo_produto IN (SELECT c.caracter FROM norda.clausula_in c"
                                        " WHERE c.chave = 92)"
                      : naoConjunta("t") + " AND l.codigo_produto = CAST(:codigo_produto AS varchar)") +
           "   AND ln.codigo_empresa IN " + SqlGrupo() + " AND e.codigo_produto IS NOT NULL" + extra +
           " GROUP BY e.codigo_produto";
}

// Offal consumption: the heads slaughtered in the window, per receiving product of a raw material
// of the produced item's group, shared by what the item's production is of the group's. With no
// production of the group there is nothing to share it by: no line. The produced item and its weight
// are the parent row's, or (K292) a column of each item of a joint document. K235's day is the latest
// slaughter, or with kK235MiudosSaidaNoRendimento the latest day of the group's production; K292's
// manual entries are those of any order, or with kK292MiudosManuaisNaoConjuntos of non-joint ones.
std::string miudos(const efd::Layout& lay, const std::string& reg, bool k292,
                   const std::string& produto = "CAST(:codigo_produto AS varchar)",
                   const std::string& peso = "CAST(:peso_produzido AS numeric)") {
    // K292's production, and K235's with kK235SoComFicha, is that of the products with a technical sheet.
    const bool comFicha = k292 || lay.temRecurso(kK235SoComFicha);
    const std::string lotes =
        (k292 ? conjunta("t") : naoConjunta("t")) + (comFicha ? " AND " + temFicha("l.codigo_produto") : std::string());
    const std::string pesagens = comFicha ? " AND " + temFicha("w.codigo_produto") : std::string();
    const std::string manuais =
        k292 && !lay.temRecurso(kK292MiudosManuaisNaoConjuntos) ? std::string("true") : naoConjunta("t");
    const std::string g = grupoDoProduto(produto);
    // The group's production in the window, each row with its weight and day.
    const std::string rendimento =
        "   SELECT l.peso, " + dia("l.data_producao") + " AS dia FROM norda_pcp.lote_entrada l"
        "     JOIN norda_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote"
        "     JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp"
        "     JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = l.codigo_almoxarifado"
        "     JOIN norda_ven.produto p ON p.codigo_produto = l.codigo_produto"
        "     JOIN norda_pcp.grupo_produto gp ON gp.codigo_grupo = p.codigo_grupo"
        "    WHERE p.codigo_grupo = " + g + " AND pl.origem = 'M' AND pl.rendimento = 1"
        "      AND coalesce(gp.apuracao_rendimento, 'P') = 'P'"
        "      AND (l.data_cancelamento IS NULL OR l.data_cancelamento >= l.data_producao)"
        "      AND " + entre("l.data_producao", "data_inicial", "data_final") + " AND a.codigo_empresa IN " + SqlGrupo() +
        "      AND " + lotes +
        "   UNION ALL"
        "   SELECT w.peso, " + dia("w.data_pesagem") + " FROM norda_pcp.pesagem_produto w"
        "     JOIN norda_pcp.parametro_lote pl ON pl.id_parametro_lote = w.id_parametro_lote"
        "     JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = w.id_tabela_pcp"
        "     JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
        "     JOIN norda_ven.produto p ON p.codigo_produto = w.codigo_produto"
        "    WHERE p.codigo_grupo = " + g + " AND pl.rendimento = 1 AND pl.origem = 'M'"
        "      AND " + entre("w.data_pesagem", "data_inicial", "data_final") + " AND ln.codigo_empresa IN " + SqlGrupo() +
        pesagens +
        "   UNION ALL"
        "   SELECT c.quantidade, " + dia("c.data_saldo") + " FROM norda_mat.v_conta_corrente_estoque c"
        "     JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = c.id_tabela_pcp"
        "     JOIN norda_ven.produto p ON p.codigo_produto = c.codigo_produto"
        "    WHERE p.codigo_grupo = " + g + " AND c.operacao = 'E' AND t.origem = 'M' AND " + manuais +
        "      AND " + entre("c.data_saldo", "data_inicial", "data_final") + " AND c.codigo_empresa IN " + SqlGrupo() +
        "   UNION ALL"
        "   SELECT cp.peso1 + cp.peso2, " + dia("la.data_abate") + " FROM norda_pec.carcaca_pesagem cp"
        "     JOIN norda_pec.lote_abate la ON la.id_lote_abate = cp.id_lote_abate"
        "     JOIN norda_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado"
        "     JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = oc.id_linha_producao"
        "     JOIN norda_pec.especie e ON e.id_especie = cp.id_especie"
        "     JOIN norda_ven.produto p ON p.codigo_produto = e.codigo_produto"
        "    WHERE p.codigo_grupo = " + g + " AND " + entre("la.data_abate", "data_inicial", "data_final") +
        "      AND ln.codigo_empresa IN " + SqlGrupo();
    const std::string producaoGrupo = "(SELECT sum(v.peso) FROM (" + rendimento + ") v)";
    const std::string saidaK235 =
        lay.temRecurso(kK235MiudosSaidaNoRendimento)
            ? "greatest((SELECT max(v.dia) FROM (" + rendimento + ") v), " + dia("CAST(:data_inicial AS timestamp)") + ")"
            : saida("la.data_abate");
    return "SELECT * FROM (SELECT '" + reg + "' AS reg, " +
           (reg == "K235" ? "to_char(" + saidaK235 + ", 'DDMMYYYY') AS dt_saida, " : std::string()) +
           "pr.codigo_produto AS cod_item,"
           "       count(*) * " + peso + " / nullif(" + producaoGrupo + ", 0) AS qtd"
           "  FROM norda_pec.carcaca_pesagem cp"
           "  JOIN norda_pec.lote_abate la ON la.id_lote_abate = cp.id_lote_abate"
           "  JOIN norda_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado"
           "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = oc.id_linha_producao"
           "  JOIN norda_pec.especie e ON e.id_especie = cp.id_especie"
           "  JOIN norda_ven.produto pr ON pr.codigo_material = e.codigo_material_recebimento"
           "                           AND coalesce(pr.principal, 1) = 1"
           " WHERE " + entre("la.data_abate", "data_inicial", "data_final") + " AND ln.codigo_empresa IN " + SqlGrupo() +
           "   AND EXISTS (SELECT 1 FROM norda_pcp.grupo_materia_prima gm"
           "                WHERE gm.codigo_produto = pr.codigo_produto AND gm.codigo_grupo = " + g + ")"
           " GROUP BY pr.codigo_produto) m"
           " WHERE m.qtd IS NOT NULL";
}

// Input consumption: the materials requisitioned in the window from the group's warehouses,
// positive totals only.
std::string insumos(const std::string& reg, const std::string& filtro) {
    return "SELECT '" + reg + "' AS reg, " +
           (reg == "K235" ? "to_char(" + saida("r.data_atendimento") + ", 'DDMMYYYY') AS dt_saida, " : std::string()) +
           "'M' || CAST(m.codigo_material AS varchar) AS cod_item, sum(ir.quantidade_retirada) AS qtd"
           ", m.unidade_medida AS codigo_unidade_medida, 'M' AS tipo_material, m.codigo_material"
           "  FROM norda_mat.requisicao r"
           "  JOIN norda_mat.item_requisicao ir ON ir.id_requisicao = r.id_requisicao"
           "  JOIN norda_mat.material m ON m.codigo_material = ir.codigo_material"
           "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = r.id_tabela_pcp"
           "  JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado"
           " WHERE a.codigo_empresa IN " + SqlGrupo() + " AND " + filtro +
           " GROUP BY m.codigo_material, m.unidade_medida"
           " HAVING sum(ir.quantidade_retirada) > 0";
}

// A source's text with the period under other names (:periodo_inicial, :periodo_final), for a
// source that reads a consumption window as :data_inicial and :data_final beside it.
std::string comPeriodoAParte(std::string sql) {
    for (const auto& [de, para] : {std::pair<std::string, std::string>{":data_inicial", ":periodo_inicial"},
                                   {":data_final", ":periodo_final"}})
        for (auto i = sql.find(de); i != std::string::npos; i = sql.find(de, i + para.size()))
            sql.replace(i, de.size(), para);
    return sql;
}

// K292's offal: that of each item of the joint document, as K291 lists them, summed per receiving
// product, so that a product the items share is one line.
std::string miudosDoDocumento(const efd::Layout& l) {
    return "SELECT o.cod_item, sum(o.qtd) AS qtd"
           "  FROM (" + comPeriodoAParte(SqlRegistroK291(l)) + ") it"
           " CROSS JOIN LATERAL (" + miudos(l, "K292", true, "it.cod_item", "it.qtde_enc") + ") o"
           " GROUP BY o.cod_item";
}

// One source of what a production line consumed, its rows in `ordem` (over its own columns);
// the inputs name materials, the others products.
struct Consumo {
    std::string sql;
    std::string ordem;
    bool insumos = false;
};

// The consumption of a parent row from all its sources, one line per key of the record (the layout
// refuses a repeated key: K235 its day and item, K265 and K292 the item): an item that two sources
// consume is summed, in the place where its first source writes it; nothing consumed, no line.
std::string consumido(const std::string& reg, const std::vector<Consumo>& fontes, const std::string& subst = "' '") {
    const bool k235 = reg == "K235";
    const std::string dia = k235 ? "c.dt_saida, " : "";
    std::string linhas;
    for (std::size_t i = 0; i < fontes.size(); ++i) {
        if (i > 0) linhas += " UNION ALL ";
        linhas += std::string("SELECT s.cod_item, ") + (k235 ? "s.dt_saida, " : "") + "s.qtd, " +
                  (fontes[i].insumos ? "s.tipo_material, s.codigo_material, s.codigo_unidade_medida"
                                     : "'P', CAST(NULL AS numeric), CAST(NULL AS varchar)") +
                  ", " + std::to_string(i + 1) + " * 1000000 + row_number() OVER (ORDER BY " + fontes[i].ordem +
                  ") FROM (" + fontes[i].sql + ") s";
    }
    return "SELECT '" + reg + "' AS reg, " + dia + "c.cod_item, sum(c.qtd) AS qtd" +
           (k235 ? ", " + subst + " AS cod_ins_subst" : "") + (reg == "K265" ? ", '0' AS qtd_ret" : "") +
           ", min(c.tipo_material) AS tipo_material, min(c.codigo_material) AS codigo_material,"
           " min(c.codigo_unidade_medida) AS codigo_unidade_medida"
           "  FROM (" + linhas + ") c(cod_item, " + (k235 ? "dt_saida, " : "") +
           "qtd, tipo_material, codigo_material, codigo_unidade_medida, posicao)"
           " GROUP BY " + dia + "c.cod_item"
           " HAVING sum(c.qtd) > 0"
           " ORDER BY min(c.posicao)";
}

// Production by a processor (K250, K300): the items of orders on processing lines of the group closed in
// the period, whose product is entered by hand or whose order is a processor's.
std::string terceiros(bool conjuntas) {
    return "  FROM norda_pcp.item_tabela_pcp i"
           "  JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"
           "  JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
           "  JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto"
           " WHERE ln.tipo_processo = 'B' AND ln.codigo_empresa IN " + SqlGrupo() + " AND " +
           (conjuntas ? conjunta("t") : naoConjunta("t")) + " AND " + noPeriodo("t.data_encerramento") +
           "   AND (p.movimentacao_producao = 'M' OR t.origem = 'B')";
}

} // namespace

namespace {

// A processor's returns: the incoming notes' lines (`ie`) with the processing order (`t`) they
// return on, its production line (`ln`) and the line's material, or its product's (`m`).
const char* const kRetornosDoBeneficiador =
    " FROM norda_pcp.tabela_pcp_ret_beneficiamento rb"
    " JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = rb.id_tabela_pcp"
    " JOIN norda_pcp.linha_producao ln ON ln.id_linha_producao = t.id_linha_producao"
    " JOIN norda_mat.item_entrada ie ON ie.id_nota_fiscal = rb.id_nota_fiscal"
    " JOIN norda_mat.material m ON m.codigo_material = coalesce(ie.codigo_material,"
    " (SELECT pm.codigo_material FROM norda_ven.produto pm WHERE pm.codigo_produto = ie.codigo_produto))";

// The item a processor's return names: the note line's product, else its material's principal
// product, else "M" and the material (the material `m`, the line `ie`).
std::string itemDaLinha(const std::string& ie, const std::string& m) {
    return "coalesce(" + ie + ".codigo_produto, (SELECT min(pp.codigo_produto) FROM norda_ven.produto pp"
           " WHERE pp.codigo_material = " + m + ".codigo_material AND coalesce(pp.principal, 1) = 1),"
           " 'M' || CAST(" + m + ".codigo_material AS varchar))";
}

// 2016: what the processor returned on the orders of processing lines of the group closed in the
// period, per closing day, item, material and order; only items of the produced types (03, 04).
std::string k250DasNotas() {
    const std::string item = itemDaLinha("ie", "m");
    return "SELECT 'K250' AS reg, " + dia("t.data_fechamento") + " AS dt_prod, " + item + " AS cod_item,"
           "       sum(ie.quantidade) AS qtd, " + dia("t.data_fechamento") + " AS data_encerramento, " + item +
           " AS codigo_produto, t.id_tabela_pcp, sum(ie.quantidade) AS quantidade" + kRetornosDoBeneficiador +
           "  JOIN norda_fis.tipo_item_efd te ON te.id_tipo_item_efd = m.id_tipo_item_efd"
           " WHERE ln.tipo_processo = 'B' AND ln.codigo_empresa IN " + SqlGrupo() + " AND " +
           noPeriodo("t.data_fechamento") + " AND te.codigo IN ('03', '04')"
           " GROUP BY " + dia("t.data_fechamento") + ", 3, m.codigo_material, t.id_tabela_pcp"
           " ORDER BY " + dia("t.data_fechamento") + ", " + item + " COLLATE ucs_basic, t.id_tabela_pcp";
}

// 2016: under a K250 line, the raw materials of its item's group (and of the group's family) sent
// to the processor on the line's order by outgoing notes of the period, each at the item's yield,
// per day and product. The lines add up to the K250 quantity: the difference goes once, to the line
// of the latest day with the greatest item.
std::string k255DasNotas(const efd::Layout& l) {
    const std::string produto = "CAST(:codigo_produto AS varchar)";
    const std::string rendimento =
        "(SELECT CASE WHEN coalesce(pr.rendimento_composto, 0) = 0 THEN coalesce(pr.rendimento_padrao, 0)"
        " ELSE pr.rendimento_composto END FROM norda_ven.produto pr WHERE pr.codigo_produto = " + produto + ")";
    return "SELECT 'K255' AS reg, r.dt_cons, r.cod_item,"
           "       r.qtd + CASE WHEN row_number() OVER (ORDER BY r.dt_cons DESC, r.cod_item COLLATE ucs_basic DESC) = 1"
           "                    THEN CAST(:quantidade AS numeric) - sum(r.qtd) OVER () ELSE 0 END AS qtd, " +
           substituto(l, "r.codigo_material") + " AS cod_ins_subst,"
           "       'P' AS tipo_material, r.codigo_material, r.codigo_unidade_medida"
           "  FROM (SELECT " + dia("n.data_saida_entrada") + " AS dt_cons, i.codigo_produto AS cod_item,"
           "               sum(i.quantidade * " + rendimento + " / 100) AS qtd, min(pi.codigo_material) AS codigo_material,"
           "               min(trim(coalesce(pi.unidade_medida, m.unidade_medida))) AS codigo_unidade_medida"
           "          FROM norda_pcp.tabela_pcp_rem_beneficiamento rr"
           "          JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = rr.id_nota_fiscal"
           "          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ns.id_nota_fiscal"
           "          JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "          JOIN norda_ven.produto pi ON pi.codigo_produto = i.codigo_produto"
           "          JOIN norda_mat.material m ON m.codigo_material = pi.codigo_material"
           "          JOIN norda_fis.tipo_item_efd te ON te.id_tipo_item_efd = m.id_tipo_item_efd"
           "         WHERE rr.id_tabela_pcp = CAST(:id_tabela_pcp AS numeric) AND n.codigo_empresa IN " + SqlGrupo() +
           "           AND " + noPeriodo("n.data_saida_entrada") + " AND te.codigo IN " + kTiposEstoque +
           "           AND EXISTS (SELECT 1 FROM norda_pcp.grupo_materia_prima gm"
           "                         JOIN norda_pcp.grupo_produto g ON g.codigo_grupo = gm.codigo_grupo"
           "                         JOIN norda_pcp.familia_materia_prima fm ON fm.codigo_familia = g.codigo_familia"
           "                        WHERE gm.codigo_produto = i.codigo_produto AND fm.codigo_material = pi.codigo_material"
           "                          AND gm.codigo_grupo = " + grupoDoProduto(produto) + ")"
           "         GROUP BY 1, 2) r"
           " ORDER BY r.dt_cons, r.cod_item COLLATE ucs_basic";
}

} // namespace

std::string SqlRegistroK250(const efd::Layout& l) {
    if (l.temRecurso(kK250NotasDeIndustrializacao)) return k250DasNotas();
    return "SELECT 'K250' AS reg, " + dia("t.data_encerramento") + " AS dt_prod, i.codigo_produto AS cod_item,"
           "       sum(i.quantidade_produzida) AS qtd, " + dia("t.data_encerramento") + " AS data_encerramento,"
           "       i.codigo_produto" + terceiros(false) +
           " GROUP BY " + dia("t.data_encerramento") + ", i.codigo_produto"
           " ORDER BY " + dia("t.data_encerramento") + ", i.codigo_produto COLLATE ucs_basic";
}

namespace {

// What the processor's returns of the orders closed on the day consumed (K255 for the item the
// K250 line made, K302 for a joint order): the incoming notes' items of materials not applied
// directly, as product or material.
std::string retornos(const efd::Layout& l, const std::string& reg, bool conjuntas) {
    const bool k255 = reg == "K255";
    return "SELECT '" + reg + "' AS reg, " + (k255 ? dia("CAST(:data_consumo AS timestamp)") + " AS dt_cons, " : std::string()) +
           "r.cod_item, sum(r.quantidade) AS qtd" +
           // The substituted input names a component of record 0210: blank in a layout without it.
           (k255 ? ", " + substituto(l, "r.codigo_material") + " AS cod_ins_subst" : "") +
           ", r.tipo_material, r.codigo_material, r.codigo_unidade_medida"
           "  FROM (SELECT CASE WHEN m.tipo_material = 'P' AND ie.codigo_produto IS NOT NULL THEN ie.codigo_produto"
           "                    ELSE 'M' || CAST(m.codigo_material AS varchar) END AS cod_item,"
           "               CASE WHEN m.tipo_material = 'P' AND ie.codigo_produto IS NOT NULL THEN 'P' ELSE 'M' END"
           "                   AS tipo_material,"
           "               m.codigo_material, m.unidade_medida AS codigo_unidade_medida, ie.quantidade" +
           kRetornosDoBeneficiador +
           "         WHERE rb.tipo_retorno = 'A' AND ln.tipo_processo = 'B' AND ln.codigo_empresa IN " + SqlGrupo() + " AND " +
           (conjuntas ? conjunta("t") : naoConjunta("t")) + " AND coalesce(m.aplicacao_direta, 0) = 0"
           "           AND " + dia("t.data_encerramento") + " = " + dia("CAST(:data_consumo AS timestamp)") +
           "           AND " + admitido("m.codigo_material") +
           (k255 ? "   AND EXISTS (SELECT 1 FROM norda_pcp.item_tabela_pcp i WHERE i.id_tabela_pcp = t.id_tabela_pcp"
                   "                 AND i.codigo_produto = CAST(:codigo_produto AS varchar))"
                 : std::string()) +
           ") r"
           " GROUP BY r.cod_item, r.tipo_material, r.codigo_material, r.codigo_unidade_medida"
           " ORDER BY r.cod_item COLLATE ucs_basic";
}

} // namespace

std::string SqlRegistroK255(const efd::Layout& l) {
    if (l.temRecurso(kK250NotasDeIndustrializacao)) return k255DasNotas(l);
    return retornos(l, "K255", false);
}

// K300: one line per day on which joint orders of a processor closed.
std::string SqlRegistroK300(const efd::Layout&) {
    return "SELECT DISTINCT 'K300' AS reg, " + dia("t.data_encerramento") + " AS dt_prod, " + dia("t.data_encerramento") +
           " AS data_encerramento" + terceiros(true) + " ORDER BY 2";
}

std::string SqlRegistroK301(const efd::Layout&) {
    return "SELECT 'K301' AS reg, i.codigo_produto AS cod_item, sum(i.quantidade_produzida) AS qtd" + terceiros(true) +
           "   AND " + dia("t.data_encerramento") + " = " + dia("CAST(:data_producao AS timestamp)") +
           " GROUP BY i.codigo_produto ORDER BY i.codigo_produto COLLATE ucs_basic";
}

// K220: one item made into another in the period, summed per origin, destination and day (the
// record's key, whichever sources the movements come from): note
// items booked as another product, slaughter lots' price adjustments (material into material),
// shipments from lots of another product, reclassification orders and product transformations.
// Only movements of the company group's warehouses count.
std::string SqlRegistroK220(const efd::Layout& l) {
    const std::string produtos = "'P' AS tipo_material";
    const std::string dataNota = l.temRecurso(kK220NotaPelaEmissao) ? "n.data_emissao" : "n.data_saida_entrada";
    // Reclassification orders and product transformations, where the layout has them.
    const std::string reclassificacoes = !l.temRecurso(kK220OrdensDeReclassificacao) ? std::string() :
           std::string("        UNION ALL"
           "        SELECT ") + dia("t.data_programacao") + ", o.codigo_produto, i.codigo_produto, l.peso,"
           "               po.codigo_material, pd.codigo_material, " + produtos + ", 'OP'"
           "          FROM norda_pcp.ordem_producao o"
           "          JOIN norda_pcp.tabela_pcp t ON t.id_tabela_pcp = o.id_tabela_pcp"
           "          JOIN norda_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"
           "          JOIN norda_pcp.lote_entrada l ON l.id_item_tabela_pcp = i.id_item_tabela_pcp"
           "          JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = l.codigo_almoxarifado"
           "          JOIN norda_ven.produto po ON po.codigo_produto = o.codigo_produto"
           "          JOIN norda_ven.produto pd ON pd.codigo_produto = i.codigo_produto"
           "         WHERE o.operacao = 'C' AND " + noPeriodo("t.data_programacao") +
           "           AND a.codigo_empresa IN " + SqlGrupo() + " AND " + admitido("po.codigo_material");
    const std::string transformacoes = !l.temRecurso(kK220TransformacoesDeProduto) ? std::string() :
           std::string("        UNION ALL"
           "        SELECT ") + dia("tp.data_fechamento") + ", tp.produto_origem, tp.produto_destino, l.peso,"
           "               po.codigo_material, pd.codigo_material, " + produtos + ", 'Transformação Produto'"
           "          FROM norda_pcp.transformacao_produto tp"
           "          JOIN norda_pcp.lote_entrada l ON l.id_transformacao_produto = tp.id_transformacao_produto"
           "          JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = l.codigo_almoxarifado"
           "          JOIN norda_ven.produto po ON po.codigo_produto = tp.produto_origem"
           "          JOIN norda_ven.produto pd ON pd.codigo_produto = tp.produto_destino"
           "         WHERE tp.data_fechamento IS NOT NULL AND " + noPeriodo("tp.data_fechamento") +
           "           AND a.codigo_empresa IN " + SqlGrupo() + " AND " + admitido("po.codigo_material");
    return "SELECT 'K220' AS reg, k.dt_mov, k.cod_item_ori, k.cod_item_dest, sum(k.qtd) AS qtd_ori, sum(k.qtd) AS qtd_dest,"
           "       min(k.codigo_material_ori) AS codigo_material_ori, min(k.codigo_material_dest) AS codigo_material_dest,"
           "       k.tipo_material, min(k.origem_dados) AS origem_dados"
           "  FROM (SELECT " + dia(dataNota) + " AS dt_mov, i.codigo_produto AS cod_item_ori,"
           "               c.codigo_produto AS cod_item_dest, ce.quantidade AS qtd, po.codigo_material AS codigo_material_ori,"
           "               pd.codigo_material AS codigo_material_dest, " + produtos + ", 'NF' AS origem_dados"
           "          FROM norda_mat.item_entrada_composto c"
           "          JOIN norda_mat.item_entrada i ON i.id_item_nota = c.id_item_nota"
           "          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal"
           "          JOIN norda_mat.conta_corrente_estoque ce ON ce.sequencial_estoque = c.sequencial_estoque"
           "          JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = ce.codigo_almoxarifado"
           "          JOIN norda_ven.produto po ON po.codigo_produto = i.codigo_produto"
           "          JOIN norda_ven.produto pd ON pd.codigo_produto = c.codigo_produto"
           "         WHERE " + noPeriodo(dataNota) + " AND a.codigo_empresa IN " + SqlGrupo() +
           "           AND " + admitido("pd.codigo_material") +
           "        UNION ALL"
           "        SELECT s.dt_mov, 'M' || CAST(s.codigo_material AS varchar), 'M' || CAST(en.codigo_material AS varchar),"
           "               en.quantidade, s.codigo_material, en.codigo_material, 'M', 'MP GADO'"
           "          FROM (SELECT ce.id_lote_abate_preco, " + dia("ce.data_saldo") + " AS dt_mov,"
           "                       min(ce.codigo_material) AS codigo_material"
           "                  FROM norda_mat.conta_corrente_estoque ce"
           "                  JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = ce.codigo_almoxarifado"
           "                 WHERE ce.tipo = 'S' AND ce.id_acerto IS NOT NULL AND ce.id_lote_abate_preco IS NOT NULL"
           "                   AND " + noPeriodo("ce.data_saldo") + " AND a.codigo_empresa IN " + SqlGrupo() +
           "                   AND " + admitido("ce.codigo_material") +
           "                 GROUP BY ce.id_lote_abate_preco, " + dia("ce.data_saldo") + ") s"
           "          JOIN (SELECT ce.id_lote_abate_preco, " + dia("ce.data_saldo") + " AS dt_mov, ce.codigo_material,"
           "                       sum(ce.quantidade) AS quantidade"
           "                  FROM norda_mat.conta_corrente_estoque ce"
           "                  JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = ce.codigo_almoxarifado"
           "                 WHERE ce.tipo = 'E' AND ce.id_acerto IS NOT NULL AND ce.id_lote_abate_preco IS NOT NULL"
           "                   AND " + noPeriodo("ce.data_saldo") + " AND a.codigo_empresa IN " + SqlGrupo() +
           "                   AND " + admitido("ce.codigo_material") +
           "                 GROUP BY ce.id_lote_abate_preco, " + dia("ce.data_saldo") + ", ce.codigo_material) en"
           "            ON en.id_lote_abate_preco = s.id_lote_abate_preco AND en.dt_mov = s.dt_mov"
           "        UNION ALL"
           "        SELECT " + dia("cc.data_saldo") + ", l.codigo_produto, cc.codigo_produto, l.peso, po.codigo_material,"
           "               pd.codigo_material, " + produtos + ", 'Expedição'"
           "          FROM norda_ven.item_pedido_lote l"
           "          JOIN norda_ven.item_pedido ip ON ip.id_item_pedido = l.id_item_pedido"
           "          JOIN norda_ven.conta_corrente_produto cc ON cc.sequencial_conta_corrente = ip.seq_conta_corrente_entrada"
           "          JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = cc.codigo_almoxarifado"
           "          JOIN norda_ven.produto po ON po.codigo_produto = l.codigo_produto"
           "          JOIN norda_ven.produto pd ON pd.codigo_produto = cc.codigo_produto"
           "         WHERE " + noPeriodo("cc.data_saldo") + " AND a.codigo_empresa IN " + SqlGrupo() +
           "           AND " + admitido("pd.codigo_material") + reclassificacoes + transformacoes +
           ") k"
           " WHERE k.cod_item_ori <> k.cod_item_dest"
           " GROUP BY k.dt_mov, k.cod_item_ori, k.cod_item_dest, k.tipo_material"
           " ORDER BY k.dt_mov, k.cod_item_ori COLLATE ucs_basic, k.cod_item_dest COLLATE ucs_basic";
}

namespace {

bool geraBlocoK(efd::Execucao& e) {
    return e.Coluna("Q_Registro0000", "GERA_BLOCO_K").toInt() == 1;
}

// The block has content when it is asked for and there is stock.
bool comConteudo(efd::Execucao& e) {
    return geraBlocoK(e) && e.TemLinhas("Q_RegistroK200");
}

// The production records follow the stock only in the complete layout.
bool completo(efd::Execucao& e) {
    return e.Coluna("Q_Registro0000", "BLOCO_K_COMPLETO").toInt() == 0;
}

bool comProducao(efd::Execucao& e) {
    return completo(e) && comConteudo(e);
}

// The grouping of the production documents switches the optional parts of the four grouped
// sources: the group's span for a month, the rows' own dates for a day or an order.
void criterios(db::Query& q, efd::Execucao& e) {
    AtivaCriteriosSQL(q,
                      {"CRITERIO-A", "CRITERIO-B", "CRITERIO-C", "CRITERIO-D", "CRITERIO-E", "CRITERIO-F",
                       "CRITERIO-G", "CRITERIO-H", "CRITERIO-I", "CRITERIO-J"},
                      false);
    if (e.Coluna("Q_Registro0000", "TIPO_DOC_BLOCO_K").toInt() == 0)
        AtivaCriteriosSQL(q, {"CRITERIO-A", "CRITERIO-B", "CRITERIO-E", "CRITERIO-F"}, true);
    else
        AtivaCriteriosSQL(q, {"CRITERIO-C", "CRITERIO-D", "CRITERIO-G", "CRITERIO-H", "CRITERIO-I", "CRITERIO-J"},
                          true);
}

std::vector<efd::Parametro> periodo() {
    return {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}, {"codigo_empresa", efd::empresa()}};
}

std::vector<efd::Parametro> agrupado() {
    auto p = periodo();
    p.push_back({"tipo_agrupamento", efd::coluna("Q_Registro0000", "TIPO_DOC_BLOCO_K")});
    return p;
}

// The consumption window of a parent row, the company, and what else of the row the source reads.
std::vector<efd::Parametro> janela(const std::string& pai, std::vector<efd::Parametro> mais = {}) {
    std::vector<efd::Parametro> p{{"data_inicial", efd::coluna(pai, "DT_INICIO")},
                                  {"data_final", efd::coluna(pai, "DT_FINAL")},
                                  {"codigo_empresa", efd::empresa()}};
    p.insert(p.end(), mais.begin(), mais.end());
    return p;
}

Registro registro(const std::string& codigo, const std::string& fonte, std::string sql, std::vector<F> formatos,
                  std::vector<efd::Parametro> parametros) {
    Registro r = Registro::de(codigo, fonte, std::move(sql), Campos::formatados(std::move(formatos)));
    r.parametros = std::move(parametros);
    return r;
}

const std::vector<F> kCamposK235{F::text(), F::text(), F::text(60), F::decimal(3), F::text()};
const std::vector<F> kCamposK265{F::text(), F::text(60), F::decimal(3), F::text()};
const std::vector<F> kCamposK292{F::text(), F::text(60), F::decimal(3)};

std::string janelaInsumos() {
    return entre("r.data_atendimento", "data_inicial", "data_final");
}

} // namespace

namespace {
const char* const kPorItem = "s.cod_item COLLATE ucs_basic";
} // namespace

// A consumed product's material is the product's; an input's is its own.
std::string SqlRegistroK235(const efd::Layout& l) {
    const std::string porDia = "s.dt_saida COLLATE ucs_basic, s.cod_item COLLATE ucs_basic";
    const std::string comFicha =
        l.temRecurso(kK235SoComFicha) ? " AND " + temFicha("CAST(:codigo_produto AS varchar)") : std::string();
    const std::string material = "coalesce(min(c.codigo_material), (SELECT pc.codigo_material FROM norda_ven.produto pc"
                                 " WHERE pc.codigo_produto = c.cod_item))";
    return consumido("K235",
                     {{desossa("K235", false, comFicha, true), kPorItem},
                      {tendal("K235", false, ""), kPorItem},
                      {miudos(l, "K235", false), porDia},
                      {insumos("K235", naoConjunta("t") + " AND r.codigo_produto = CAST(:codigo_produto AS varchar) AND " +
                                           janelaInsumos() + comFicha),
                       porDia, true}},
                     substituto(l, material));
}

// The deboning reads the document's items as K291 does, with the period beside the window: a joint
// product weighed on the deboning is not consumed.
std::string SqlRegistroK292(const efd::Layout& l) {
    return consumido(
        "K292",
        {{desossa("K292", true,
                  " AND d.codigo_produto NOT IN (SELECT p.cod_item FROM (" + comPeriodoAParte(SqlRegistroK291(l)) +
                      ") p)",
                  false, l.temRecurso(kK292DesossaDeProdutosComFicha)),
          kPorItem},
         {tendal("K292", true, ""), kPorItem},
         {insumos("K292", conjunta("t") + " AND coalesce(" + dia("t.data_encerramento") + ", " +
                              dia("CAST(:data_final AS timestamp)") + ") BETWEEN " +
                              dia("CAST(:data_inicial AS timestamp)") + " AND " + dia("CAST(:data_final AS timestamp)")),
          kPorItem, true},
         {miudosDoDocumento(l), kPorItem}});
}

Registro RegistroK255(const efd::Layout& l) {
    std::vector<efd::Parametro> p{{"codigo_produto", efd::coluna("Q_RegistroK250", "CODIGO_PRODUTO")},
                                  {"codigo_empresa", efd::empresa()}};
    if (l.temRecurso(kK250NotasDeIndustrializacao)) {
        // The remittances of the period on the K250 line's order, shared to its quantity.
        p.push_back({"data_inicial", efd::dataInicial()});
        p.push_back({"data_final", efd::dataFinal()});
        p.push_back({"id_tabela_pcp", efd::coluna("Q_RegistroK250", "ID_TABELA_PCP")});
        p.push_back({"quantidade", efd::coluna("Q_RegistroK250", "QUANTIDADE")});
    } else {
        p.push_back({"data_consumo", efd::coluna("Q_RegistroK250", "DATA_ENCERRAMENTO")});
    }
    return registro("K255", "Q_RegistroK255", SqlRegistroK255(l),
                    {F::text(), F::date(), F::text(60), F::decimal(3), F::text(60)}, std::move(p));
}

void DeclaraBlocoK(Layout& l) {
    Registro rK001 = Registro::de("K001", "Q_RegistroK001",
                                  "SELECT 'K001' AS reg, CASE WHEN CAST(:tem_movimento AS integer) = 1"
                                  " THEN '0' ELSE '1' END AS ind_mov",
                                  Campos::texto(2), Laco::LinhaSemTeste);
    rK001.parametros = {{"tem_movimento", efd::indicador(comConteudo)}};
    l.com(rK001);

    Registro rK010 = Registro::de("K010", "Q_RegistroK010", kRegistroK010, Campos::texto(2), Laco::LinhaSeHouver);
    rK010.parametros = {{"id_apuracao", efd::apuracao()}};
    l.com(rK010);

    Registro rK100 = Registro::de("K100", "Q_RegistroK100",
                                  "SELECT 'K100' AS reg, CAST(:data_inicial AS timestamp) AS dt_ini,"
                                  " CAST(:data_final AS timestamp) AS dt_fin",
                                  Campos::formatados({F::text(), F::date(), F::date()}), Laco::LinhaSemTeste);
    rK100.parametros = {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    l.com(rK100);

    Registro rK200 = Registro::de(
        "K200", "Q_RegistroK200", SqlRegistroK200(l),
        Campos::formatados({F::text(), F::date(), F::text(60), F::decimal(3), F::text(1), F::text(60)}));
    rK200.parametros = {{"codigo_empresa", efd::empresa()}, {"data_final", efd::dataFinal()}};
    l.com(rK200);

    l.com(registro("K220", "Q_RegistroK220", SqlRegistroK220(l),
                   {F::text(), F::date(), F::text(60), F::text(60), F::decimal(3), F::decimal(3)}, periodo()));

    // Own production and its consumption: deboning, carcass, offal, inputs.
    Registro rK230 = registro("K230", "Q_RegistroK230", SqlRegistroK230(l),
                              {F::text(), F::text(), F::text(), F::text(), F::text(60), F::decimal(3)}, agrupado());
    rK230.antesDeAbrir = criterios;
    rK230.filhos = {"Q_RegistroK235"};
    l.com(rK230);
    l.com(registro(
        "K235", "Q_RegistroK235", SqlRegistroK235(l), kCamposK235,
        janela("Q_RegistroK230", {{"codigo_produto", efd::coluna("Q_RegistroK230", "COD_ITEM")},
                                  {"peso_produzido", efd::coluna("Q_RegistroK230", "QTDE_ENC")}})));

    // Production by a processor and what its returns consumed.
    Registro rK250 = registro("K250", "Q_RegistroK250", SqlRegistroK250(l),
                              {F::text(), F::date(), F::text(60), F::decimal(3)}, periodo());
    rK250.filhos = {"Q_RegistroK255"};
    l.com(rK250);
    l.com(RegistroK255(l));

    // Reprocessing and its consumption (deboning, carcass, inputs), each limited to the order.
    Registro rK260 = registro("K260", "Q_RegistroK260", SqlRegistroK260(l),
                              {F::text(), F::text(), F::text(60), F::text(), F::decimal(3), F::text(), F::decimal(3)},
                              agrupado());
    rK260.antesDeAbrir = criterios;
    rK260.filhos = {"Q_RegistroK265"};
    l.com(rK260);
    const std::string daOrdem = " AND t.id_tabela_pcp = CAST(:id_tabela_pcp AS numeric)";
    const std::string porItem = kPorItem;
    l.com(registro(
        "K265", "Q_RegistroK265",
        consumido("K265",
                  {{desossa("K265", false,
                            daOrdem + " AND t.operacao = 'R' AND " + temFicha("CAST(:codigo_produto AS varchar)"), true),
                    porItem},
                   {tendal("K265", false, daOrdem), porItem},
                   {insumos("K265",
                            "r.codigo_produto = CAST(:codigo_produto AS varchar) AND " + janelaInsumos() + daOrdem +
                                " AND " + temFicha("CAST(:codigo_produto AS varchar)")),
                    porItem, true}}),
        kCamposK265,
        janela("Q_RegistroK260", {{"id_tabela_pcp", efd::coluna("Q_RegistroK260", "ID_TABELA_PCP")},
                                  {"codigo_produto", efd::coluna("Q_RegistroK260", "COD_ITEM")},
                                  {"peso_produzido", efd::coluna("Q_RegistroK260", "QTDE_ENC")}})));

    // Joint production: its documents, their items, then what all the joint products consumed
    // (deboning, carcass, inputs) and the offal of the document's items.
    Registro rK290 = registro("K290", "Q_RegistroK290", SqlRegistroK290(l), {F::text(), F::text(), F::text(), F::text()},
                              agrupado());
    rK290.antesDeAbrir = criterios;
    rK290.filhos = {"Q_RegistroK291", "Q_RegistroK292"};
    l.com(rK290);
    auto itensK291 = agrupado();
    itensK291.push_back({"cod_doc_op", efd::coluna("Q_RegistroK290", "COD_DOC_OP")});
    Registro rK291 = registro("K291", "Q_RegistroK291", SqlRegistroK291(l), {F::text(), F::text(60), F::plain()}, itensK291);
    rK291.antesDeAbrir = criterios;
    l.com(rK291);
    Registro rK292 = registro(
        "K292", "Q_RegistroK292", SqlRegistroK292(l), kCamposK292,
        janela("Q_RegistroK290", {{"tipo_agrupamento", efd::coluna("Q_Registro0000", "TIPO_DOC_BLOCO_K")},
                                  {"cod_doc_op", efd::coluna("Q_RegistroK290", "COD_DOC_OP")},
                                  {"periodo_inicial", efd::dataInicial()},
                                  {"periodo_final", efd::dataFinal()}}));
    rK292.antesDeAbrir = criterios;
    l.com(rK292);

    // Joint production by a processor.
    Registro rK300 = registro("K300", "Q_RegistroK300", SqlRegistroK300(l), {F::text(), F::date()}, periodo());
    rK300.filhos = {"Q_RegistroK301", "Q_RegistroK302"};
    l.com(rK300);
    l.com(registro("K301", "Q_RegistroK301", SqlRegistroK301(l), kCamposK292,
                   {{"data_producao", efd::coluna("Q_RegistroK300", "DATA_ENCERRAMENTO")},
                    {"codigo_empresa", efd::empresa()},
                    {"data_inicial", efd::dataInicial()},
                    {"data_final", efd::dataFinal()}}));
    l.com(registro("K302", "Q_RegistroK302", retornos(l, "K302", true), kCamposK292,
                   {{"data_consumo", efd::coluna("Q_RegistroK300", "DATA_ENCERRAMENTO")},
                    {"codigo_empresa", efd::empresa()}}));
}

std::vector<Passo> PassosBlocoK() {
    return {Passo::registro("Q_RegistroK001"),          Passo::registro("Q_RegistroK010", comConteudo),
            Passo::registro("Q_RegistroK100", comConteudo), Passo::registro("Q_RegistroK200", comConteudo),
            Passo::registro("Q_RegistroK220", comProducao), Passo::registro("Q_RegistroK230", comProducao),
            Passo::registro("Q_RegistroK250", comProducao), Passo::registro("Q_RegistroK260", comProducao),
            Passo::registro("Q_RegistroK290", comProducao), Passo::registro("Q_RegistroK300", comProducao)};
}

Passo PrePassoBlocoK() {
    return Passo::trabalho(kPrePassoBlocoK, [](efd::Execucao& e) {
        if (!geraBlocoK(e)) return;
        db::Database& banco = e.Banco();
        auto chave = [&](int k, const db::Variant& caracter, const db::Variant& numero = db::Variant()) {
            efd::IncluiClausulaIN(banco, k, caracter, numero);
        };
        auto item = [&](db::Query& q, const char* coluna = "COD_ITEM") {
            chave(10, q.FieldByName(coluna).AsVariant());
            chave(15, q.FieldByName(coluna).AsVariant());
        };
        // A consumed material or product with its unit.
        auto consumo = [&](db::Query& q) {
            if (q.FieldByName("TIPO_MATERIAL").AsString() == "M") {
                const db::Variant material = q.FieldByName("CODIGO_MATERIAL").AsVariant();
                chave(6, db::Variant(material.toString()), material);
            } else {
                chave(10, q.FieldByName("COD_ITEM").AsVariant());
            }
            chave(11, q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsVariant());
            chave(15, q.FieldByName("COD_ITEM").AsVariant());
        };
        // A line of K235, K265 or K292: a material with its unit, else a product.
        auto consumidos = [&](const char* fonte) {
            e.Percorre(fonte, [&](db::Query& q) {
                if (q.FieldByName("TIPO_MATERIAL").AsString() == "M")
                    consumo(q);
                else
                    item(q);
            });
        };

        e.Percorre("Q_RegistroK200", [&](db::Query& q) {
            const db::Variant entidade = q.FieldByName("ID_ENTIDADE").AsVariant();
            if (entidade.toDouble() > 0) chave(13, db::Variant(), entidade);
            if (q.FieldByName("TIPO_MATERIAL").AsString() == "M")
                chave(6, q.FieldByName("COD_ITEM").AsVariant(), q.FieldByName("CODIGO_MATERIAL").AsVariant());
            else
                chave(10, q.FieldByName("COD_ITEM").AsVariant());
            chave(11, q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsVariant());
        });
        if (!completo(e)) return;

        e.Percorre("Q_RegistroK220", [&](db::Query& q) {
            for (const char* lado : {"ORI", "DEST"}) {
                const std::string s(lado);
                if (q.FieldByName("TIPO_MATERIAL").AsString() == "M") {
                    const db::Variant material = q.FieldByName("CODIGO_MATERIAL_" + s).AsVariant();
                    chave(6, db::Variant(material.toString()), material);
                } else {
                    chave(10, q.FieldByName("COD_ITEM_" + s).AsVariant());
                }
            }
        });
        e.Percorre("Q_RegistroK230", [&](db::Query& q) {
            chave(14, q.FieldByName("COD_DOC_OP").AsVariant());
            item(q);
            consumidos("Q_RegistroK235");
        });
        if (!e.layout().temRecurso(kK250NotasDeIndustrializacao))
            e.Percorre("Q_RegistroK250", [&](db::Query& q) {
                chave(10, q.FieldByName("COD_ITEM").AsVariant());
                e.Percorre("Q_RegistroK255", consumo);
            });
        // Layouts before 2021 have neither the reprocessing nor the joint production.
        if (e.layout().tem("Q_RegistroK260"))
            e.Percorre("Q_RegistroK260", [&](db::Query& q) {
                chave(14, q.FieldByName("COD_OP_OS").AsVariant());
                item(q);
                consumidos("Q_RegistroK265");
            });
        if (!e.layout().tem("Q_RegistroK290")) return;
        // Every joint product is in key 92 before any consumption of joint production is read, so
        // the file and its block 0 see the same list whatever the documents' order.
        e.Percorre("Q_RegistroK290", [&](db::Query& documento) {
            e.Percorre("Q_RegistroK291", [&](db::Query& q) {
                chave(14, documento.FieldByName("COD_DOC_OP").AsVariant());
                item(q);
                chave(92, q.FieldByName("COD_ITEM").AsVariant());
            });
        });
        e.Percorre("Q_RegistroK290", [&](db::Query&) { consumidos("Q_RegistroK292"); });
        e.Percorre("Q_RegistroK300", [&](db::Query&) {
            e.Percorre("Q_RegistroK301", [&](db::Query& q) { chave(10, q.FieldByName("COD_ITEM").AsVariant()); });
            e.Percorre("Q_RegistroK302", consumo);
        });
    });
}

} // namespace efd316
