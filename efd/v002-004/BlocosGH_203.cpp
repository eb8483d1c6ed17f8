#include "efd/v002-004/BlocosDEGH1_203.h"

#include "efd/engine/Execucao.h"
#include "efd/v002-004/Notas203.h"
#include "efd/v015-018/Bloco0_316.h"
#include "platform/db/FieldValue.h"
#include "platform/text/FieldFormat.h"

#include <string>
#include <vector>

namespace efd203 {

namespace {

using F = text::FieldFormat;

const char* const kBase = "CAST(:data_base AS timestamp)";

// The day `coluna` lies in the period.
// The assets `b` of the file's companies not written off before the period.
std::string bensDoArquivo(const std::string& b) {
    return DaEmpresas(b + ".codigo_empresa") + " AND (" + b + ".data_baixa IS NULL OR " + b +
           ".data_baixa >= CAST(:data_inicial AS timestamp))";
}

// G110: one row when those assets have CIAP ledger rows in the period: the share of the month's
// booked outgoing operations of the file's companies that was taxed or exported (an export with the
// whole value of its note, once), and the instalments' credit at that share.
std::string sqlG110() {
    return "WITH ciap AS ("
           " SELECT cc.id_conta_corrente_ciap, trunc(cc.valor, 2) AS parcela"
           "   FROM norda_fis.conta_corrente_ciap cc JOIN norda_fis.bem b ON b.id_bem = cc.id_bem"
           "  WHERE " + bensDoArquivo("b") + " AND " + SqlNoPeriodo("cc.data_referencia") + "),"
           " itens AS ("
           " SELECT n.id_nota_fiscal, n.valor_total, lower(coalesce(n.sub_operacao, '')) AS sub_operacao,"
           "        i.base_calculo_icms, i.valor_icms"
           "   FROM norda_nfe.nota_fiscal n JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" +
           ComCategoria("n") +
           "  WHERE n.tipo_documento = 1 AND " + DaEmpresas("n.codigo_empresa") + " AND " + NoPeriodo("n") + " AND " +
           Utilizavel("n") + " AND coalesce(ce.livro_fiscal, cp.livro_fiscal) = 1),"
           " t AS ("
           " SELECT coalesce((SELECT sum(x.base_calculo_icms) FROM itens x WHERE x.valor_icms > 0 AND x.sub_operacao <> 'exp'), 0)"
           "      + coalesce((SELECT sum(y.valor_total) FROM (SELECT DISTINCT x.id_nota_fiscal, x.valor_total FROM itens x"
           "                                                    WHERE x.sub_operacao = 'exp') y), 0) AS vl_trib_exp,"
           "        coalesce((SELECT sum(y.valor_total) FROM (SELECT DISTINCT x.id_nota_fiscal, x.valor_total FROM itens x) y), 0)"
           "            AS vl_total,"
           "        (SELECT sum(c.parcela) FROM ciap c) AS som_parc),"
           " q AS (SELECT t.*, CASE WHEN t.vl_total = 0 THEN 0 ELSE round(t.vl_trib_exp / t.vl_total, 4) END AS ind_per_sai"
           "         FROM t)"
           " SELECT 'G110' AS reg, CAST(:data_inicial AS timestamp) AS dt_ini, CAST(:data_final AS timestamp) AS dt_fin,"
           "        CAST(NULL AS numeric) AS saldo_in_icms, q.som_parc, q.vl_trib_exp, q.vl_total, q.ind_per_sai,"
           "        round(q.som_parc * q.ind_per_sai, 2) AS icms_aprop, 0 AS som_icms_oc"
           "   FROM q WHERE EXISTS (SELECT 1 FROM ciap)";
}

// G125: per asset with a ledger row in the period, its instalment (IM when bought in the period, at
// the purchase date, else SI at the first day), its end of appropriation (BA) when the period's
// instalment is its last, and its exit (OT) when written off in the period; every row carries the
// initial balance (the SI rows' values) and the instalments' sum.
std::string sqlG125() {
    return "WITH r AS ("
           " SELECT b.id_bem, b.codigo_bem, b.data_aquisicao, b.data_baixa, b.valor_original_ciap,"
           "        cc.id_conta_corrente_ciap, cc.data_referencia, cc.numero_parcela, trunc(cc.valor, 2) AS parcela,"
           "        coalesce(cc.numero_parcela, 0) = (SELECT coalesce(max(u.numero_parcela), 0)"
           "                                             FROM norda_fis.conta_corrente_ciap u WHERE u.id_bem = b.id_bem)"
           "            AS ultima"
           "   FROM norda_fis.bem b JOIN norda_fis.conta_corrente_ciap cc ON cc.id_bem = b.id_bem"
           "  WHERE " + bensDoArquivo("b") + " AND " + SqlNoPeriodo("cc.data_referencia") + "),"
           " m AS ("
           " SELECT r.id_bem, r.codigo_bem, 1 AS ordem, r.id_conta_corrente_ciap AS chave,"
           "        CASE WHEN r.data_aquisicao IS NOT NULL AND " + SqlNoPeriodo("r.data_aquisicao") +
           "             THEN 'IM' ELSE 'SI' END AS tipo_mov,"
           "        CASE WHEN r.data_aquisicao IS NOT NULL AND " + SqlNoPeriodo("r.data_aquisicao") +
           "             THEN r.data_aquisicao ELSE CAST(:data_inicial AS timestamp) END AS dt_mov,"
           "        coalesce(r.valor_original_ciap, 0) AS vl_op, r.numero_parcela, r.parcela"
           "   FROM r"
           " UNION ALL"
           " SELECT r.id_bem, r.codigo_bem, 2, r.id_conta_corrente_ciap, 'BA', r.data_referencia, NULL, NULL, NULL"
           "   FROM r WHERE r.ultima"
           " UNION ALL"
           " SELECT DISTINCT r.id_bem, r.codigo_bem, 3, r.id_bem, 'OT', r.data_baixa, CAST(NULL AS numeric),"
           "        CAST(NULL AS numeric), CAST(NULL AS numeric)"
           "   FROM r WHERE r.data_baixa IS NOT NULL AND " + SqlNoPeriodo("r.data_baixa") + ")"
           " SELECT 'G125' AS reg, substr(m.codigo_bem, 1, 15) AS cod_ind_bem, m.dt_mov, m.tipo_mov,"
           "        m.vl_op AS vl_imob_icms_op,"
           "        CASE WHEN m.vl_op IS NOT NULL THEN 0 END AS vl_imob_icms_st,"
           "        CASE WHEN m.vl_op IS NOT NULL THEN 0 END AS vl_imob_icms_frt,"
           "        CASE WHEN m.vl_op IS NOT NULL THEN 0 END AS vl_imob_icms_dif,"
           "        lpad(CAST(m.numero_parcela AS varchar), 3, '0') AS num_parc, m.parcela AS vl_parc_pass,"
           "        m.id_bem,"
           "        sum(CASE WHEN m.tipo_mov = 'SI' THEN m.vl_op ELSE 0 END) OVER () AS saldo_in_icms,"
           "        sum(m.parcela) OVER () AS som_parc"
           "   FROM m"
           "  ORDER BY m.codigo_bem COLLATE ucs_basic, m.numero_parcela, m.ordem, m.dt_mov, m.id_bem, m.chave";
}

// G130: the incoming note of the asset's entry line, for the movements that have one.
const char* const kSqlG130 = R"(SELECT DISTINCT 'G130' AS reg, '1' AS ind_emit, CAST(n.id_entidade AS varchar) AS cod_part,
       coalesce(trim(md.codigo), n.modelo) AS cod_mod, substr(trim(n.serie), 1, 3) AS ser,
       substr(n.documento, 1, 9) AS num_doc, n.chave_acesso AS chv_nfe_cte, n.data_emissao AS dt_doc,
       n.id_nota_fiscal, n.id_nota_fiscal AS sequencial_nota_entrada
  FROM norda_fis.bem b
  JOIN norda_mat.item_entrada i ON i.id_item_nota = b.sequencial_item_entrada
  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
  LEFT JOIN norda_mat.categoria_nota_entrada ce ON ce.sequencial_categoria_entrada = n.sequencial_categoria_entrada
  LEFT JOIN norda_fis.modelo_documento_efd md ON md.id_modelo_documento_efd = ce.id_modelo_documento_efd
 WHERE b.id_bem = CAST(:ID_BEM AS numeric)
   AND CAST(:TIPO_MOV AS varchar) IN ('SI', 'IM', 'IA', 'MC', 'AT', 'PE', 'OT')
 ORDER BY n.id_nota_fiscal)";

// G140: the note's lines that are assets' entry lines: a bought material ("M" and its code) or
// the material's main product.
const char* const kSqlG140 = R"(SELECT 'G140' AS reg, row_number() OVER (ORDER BY i.numero_item, i.id_item_nota) AS num_item,
       CASE WHEN m.tipo_material IN ('M', 'S') THEN 'M' || CAST(i.codigo_material AS varchar)
            ELSE coalesce(p.codigo_produto, i.codigo_produto, 'M' || CAST(i.codigo_material AS varchar)) END AS cod_item
  FROM norda_mat.item_entrada i
  LEFT JOIN norda_mat.material m ON m.codigo_material = i.codigo_material
  LEFT JOIN LATERAL (SELECT x.codigo_produto FROM norda_ven.produto x
                      WHERE x.codigo_material = i.codigo_material AND x.principal = 1
                      ORDER BY x.codigo_produto LIMIT 1) p ON true
 WHERE i.id_nota_fiscal = CAST(:ID_NOTA_FISCAL AS numeric)
   AND EXISTS (SELECT 1 FROM norda_fis.bem b WHERE b.sequencial_item_entrada = i.id_item_nota)
 ORDER BY i.numero_item, i.id_item_nota)";

// The stock of the file's header company (the assessment's, never the session's): the stock rows
// of its warehouses of materials of families printed in the inventory and not of direct use.
std::string estoqueDaEmpresa(const std::string& junta = {}) {
    return " FROM norda_mat.estoque s"
           " JOIN norda_mat.almoxarifado a ON a.codigo_almoxarifado = s.codigo_almoxarifado"
           " JOIN norda_mat.material m ON m.codigo_material = s.codigo_material"
           " JOIN norda_mat.familia f ON f.codigo_familia = m.codigo_familia" +
           junta +
           " WHERE CAST(:ultimo_processamento AS varchar) = 'N'"
           "   AND a.codigo_empresa = CAST(:codigo_empresa AS integer)"
           "   AND f.imprime_inventario = 1 AND coalesce(m.aplicacao_direta, 0) <> 1";
}

// H010: the header company's inventory on the base date, from its stock (products at their cost,
// materials at their average cost, else their market cost) or, when the clerk keeps it, from the
// stored rows of the company, period and base date (two rows identical in every column counted
// once); one line per item, unit and description with a positive quantity, of the items the
// layout's fragment kTrechoSelecaoInventario keeps. Each row carries the inventory's total (of the
// items kept) and date for H005, and what block 0 declares of it.
std::string sqlH010() {
    const std::string quantidade =
        "norda_mat.estoque_atual_almoxarifado(m.codigo_material, a.codigo_almoxarifado, " + std::string(kBase) + ")";
    return R"(WITH l AS (
SELECT )" + efd::Trecho(kTrechoH010CodigoProduto) + R"( AS cod_item, p.descricao, m.unidade_medida AS unid, CAST('P' AS varchar) AS tipo_material,
       m.codigo_material, )" + quantidade + R"( AS qtd,
       round(coalesce(pkg_custo_produto.custo_produto(p.codigo_produto, )" + kBase + R"(, a.codigo_almoxarifado), 0), 6)
           AS vl_unit,
       CAST(NULL AS numeric) AS vl_item
)" + estoqueDaEmpresa(" JOIN norda_ven.produto p ON p.codigo_material = m.codigo_material AND p.principal = 1") +
           R"( AND m.tipo_material = 'P'
UNION ALL
SELECT 'M' || CAST(m.codigo_material AS varchar), m.nome, m.unidade_medida, CAST('M' AS varchar), m.codigo_material,
       )" + quantidade + R"(,
       round(coalesce(nullif(coalesce(norda_mat.custo_medio(m.codigo_material, )" + kBase + R"(, a.codigo_empresa), 0), 0),
                      m.custo_mercado, 0), 6),
       CAST(NULL AS numeric)
)" + estoqueDaEmpresa() + R"( AND )" + efd::Trecho(kTrechoH010Materiais) + R"(
UNION ALL
-- Identical stored rows are one item of the list, counted once.
SELECT DISTINCT i.cod_item, i.descricao, i.unid, CAST(substr(i.cod_item, 1, 1) AS varchar),
       CASE WHEN i.cod_item ~ '^M[0-9]+$' THEN CAST(substr(i.cod_item, 2) AS numeric) END,
       i.qtd, i.vl_unit, i.vl_item
  FROM norda_fis.inventario_efd i
 WHERE CAST(:ultimo_processamento AS varchar) = 'S'
   AND i.empresa = CAST(:empresa AS varchar)
   AND i.data_inicial = date_trunc('day', CAST(:data_inicial AS timestamp))
   AND i.data_final = date_trunc('day', CAST(:data_final AS timestamp))
   AND date_trunc('day', i.data_base) = date_trunc('day', )" + kBase + R"()
), g AS (
SELECT l.cod_item, substr(l.descricao, 1, 200) AS descricao, trim(l.unid) AS unid, min(l.tipo_material) AS tipo_material,
       min(l.codigo_material) AS codigo_material, sum(l.qtd) AS qtd, trunc(max(l.vl_unit), 6) AS vl_unit,
       sum(l.vl_item) AS armazenado
  FROM l
 GROUP BY l.cod_item, substr(l.descricao, 1, 200), trim(l.unid)
HAVING sum(l.qtd) > 0
), v AS (
SELECT g.*, trunc(coalesce(CASE WHEN CAST(:ultimo_processamento AS varchar) = 'S' THEN g.armazenado END,
                           g.qtd * g.vl_unit), 2) AS valor_item
  FROM g
)
SELECT 'H010' AS reg, v.cod_item, v.unid, trunc(v.qtd, 3) AS qtd, v.vl_unit, v.valor_item AS vl_item, 0 AS ind_prop,
       CAST(NULL AS varchar) AS cod_part, CAST(NULL AS varchar) AS txt_compl, '246' AS cod_cta,
       v.valor_item, sum(v.valor_item) OVER () AS valor_total, CAST(:data_final AS timestamp) AS dt_inv,
       v.tipo_material, v.codigo_material, v.descricao
  FROM v
 WHERE )" + efd::Trecho(kTrechoSelecaoInventario) + R"(
 ORDER BY v.cod_item COLLATE ucs_basic, v.unid, v.descricao)";
}

// The inventory's pre-pass: every H010 code (products and materials alike) under key 10 and every
// unit under key 11, where block 0's 0200 and 0190 read them; nothing when block H has no stock.
void inventarioNasChaves(efd::Execucao& e) {
    const db::Variant bloco = e.Opcao(efd316::kGeraBlocoH);
    if (bloco.isNull() || bloco.toInt() != 1) return;
    db::Query& q = e.Abre("Q_RegistroH005_H010");
    if (q.Eof()) return;
    const db::Variant total = q.FieldByName("valor_total").AsVariant();
    if (total.isNull() || !(text::numberOf(db::ToFieldValue(total)) > text::Decimal("0"))) return;
    for (; !q.Eof(); q.Next()) {
        efd::IncluiClausulaIN(e.Banco(), 10, q.FieldByName("cod_item").AsVariant(), db::Variant());
        efd::IncluiClausulaIN(e.Banco(), 11, q.FieldByName("unid").AsVariant(), db::Variant());
    }
}

} // namespace

// Blocks G and H of 2011: the CIAP of the file's companies and the header company's inventory.
void fontesBlocosGH203(efd::Layout& l) {
    const F t = F::text();
    const std::vector<efd::Parametro> periodo = {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    // Block G moves when the file's companies have CIAP rows in the period; G110's line is the
    // block's step's, from these columns and G125's initial balance.
    l.parametro("Q_RegistroG001", "tem_movimento",
                efd::indicador([](efd::Execucao& e) { return e.TemLinhas("Q_RegistroG110"); }));
    efd::Registro g110 = efd::Registro::de("G110", "Q_RegistroG110", sqlG110(), efd::Campos::texto(0));
    g110.parametros = periodo;
    l.substitui(g110);
    efd::Registro g125 = efd::Registro::de(
        "G125", "Q_RegistroG125", sqlG125(),
        efd::Campos::formatados({t, F::text(15), F::date(), F::text(2), F::money(), F::money(), F::money(), F::money(),
                                 F::text(3), F::money()}));
    g125.parametros = periodo;
    g125.filhos = {"Q_RegistroG130"};
    l.substitui(g125);
    efd::Registro g130 = efd::Registro::de(
        "G130", "Q_RegistroG130", kSqlG130,
        efd::Campos::formatados({t, F::text(1), F::text(60), F::text(2), F::text(3), F::text(9), F::text(44), F::date()}));
    g130.parametros = {{"TIPO_MOV", efd::coluna("Q_RegistroG125", "TIPO_MOV")},
                       {"ID_BEM", efd::coluna("Q_RegistroG125", "ID_BEM")}};
    g130.filhos = {"Q_RegistroG140"};
    l.substitui(g130);
    efd::Registro g140 = efd::Registro::de("G140", "Q_RegistroG140", kSqlG140,
                                           efd::Campos::formatados({t, F::plain(), F::text(60)}));
    g140.parametros = {{"ID_NOTA_FISCAL", efd::coluna("Q_RegistroG130", "ID_NOTA_FISCAL")}};
    l.substitui(g140);

    efd::Registro h010 = efd::Registro::de(
        "H010", "Q_RegistroH005_H010", sqlH010(),
        efd::Campos::formatados({t, F::text(60), F::text(6), F::decimal(3), F::decimal(6), F::money(), F::plain(), t,
                                 t, t}));
    h010.parametros = {{"codigo_empresa", efd::empresa()},
                       {"empresa", [](efd::Execucao& e) { return db::Variant(std::to_string(e.Parametros().codigoEmpresa)); }},
                       {"data_inicial", efd::dataInicial()},
                       {"data_final", efd::dataFinal()},
                       {efd316::kDataBase, efd::opcao(efd316::kDataBase)},
                       {efd316::kUltimoProcessamento, efd::opcao(efd316::kUltimoProcessamento)}};
    l.substitui(h010);
    // A stock product under its product code; the materials of kind M under "M" and theirs; every
    // item.
    l.trecho(kTrechoH010CodigoProduto, "p.codigo_produto");
    l.trecho(kTrechoH010Materiais, "m.tipo_material = 'M'");
    l.trecho(kTrechoSelecaoInventario, "TRUE");
    // Block 0 reads the inventory's items and units from keys 10 and 11 (the later layouts' pre-pass
    // fills keys 6 and 13, which this layout neither reads nor clears).
    l.passo(efd::Passo::trabalho(efd316::kPrePassoBlocoH, inventarioNasChaves));
}

} // namespace efd203
