#include "efd/v002-004/BlocosDEGH1_203.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco0_316.h"

#include <string>
#include <vector>

namespace efd203 {

namespace {

using F = text::FieldFormat;

const char* const kBase = "CAST(:data_base AS timestamp)";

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
// stored rows of the company, period and base date; one line per item, unit and description with a
// positive quantity. Each row carries the inventory's total and date for H005, and what block 0
// declares of it.
std::string sqlH010() {
    const std::string quantidade =
        "norda_mat.estoque_atual_almoxarifado(m.codigo_material, a.codigo_almoxarifado, " + std::string(kBase) + ")";
    return R"(WITH l AS (
SELECT p.codigo_produto AS cod_item, p.descricao, m.unidade_medida AS unid, CAST('P' AS varchar) AS tipo_material,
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
)" + estoqueDaEmpresa() + R"( AND m.tipo_material = 'M'
UNION ALL
SELECT i.cod_item, i.descricao, i.unid, CAST(substr(i.cod_item, 1, 1) AS varchar),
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
 ORDER BY v.cod_item COLLATE ucs_basic, v.unid, v.descricao)";
}

} // namespace

// Blocks G and H of 2011: the CIAP of the file's companies and the header company's inventory.
void fontesBlocosGH203(efd::Layout& l) {
    const F t = F::text();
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
}

} // namespace efd203
