#include "efd/current/BlocoK_316.h"

#include "efd/current/Bloco0_316.h"
#include "efd/engine/Execucao.h"
#include "frame/GrupoEmpresas.h"

namespace efd316 {

namespace {

using efd::Campos;
using efd::Laco;
using efd::Layout;
using efd::Passo;
using efd::Registro;
using F = text::FieldFormat;

// The item types block K admits for the stock.
const char* const kTiposEstoque = "('00', '01', '02', '03', '04', '05', '06', '10')";

// The stock at the period's end of the warehouses of the company group, per item (the material's
// principal product, else "M" and the material), holder (the warehouse's IND_EST) and participant
// (the warehouse's related entity when the stock is not only the company's own), positive totals
// only.
std::string registroK200() {
    return "SELECT 'K200' AS reg, CAST(:data_final AS timestamp) AS dt_est, x.cod_item, sum(x.peso) AS qtd,"
           "       CAST(x.ind_est AS varchar) AS ind_est,"
           "       CASE WHEN x.ind_est = 0 THEN ' ' ELSE CAST(x.id_entidade AS varchar) END AS cod_part,"
           "       x.id_entidade, x.codigo_material, x.codigo_unidade_medida, x.tipo_material"
           "  FROM (SELECT coalesce(p.codigo_produto, 'M' || CAST(m.codigo_material AS varchar)) AS cod_item,"
           "               coalesce(a.terceiros, 0) AS ind_est,"
           "               CASE WHEN coalesce(a.terceiros, 0) = 0 THEN 0 ELSE coalesce(a.id_entidade, 0) END"
           "                   AS id_entidade,"
           "               m.codigo_material, trim(coalesce(p.unidade_medida, m.unidade_medida)) AS codigo_unidade_medida,"
           "               CASE WHEN p.codigo_produto IS NULL THEN 'M' ELSE 'P' END AS tipo_material, s.peso"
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
           frame::SqlGrupoEmpresas("codigo_empresa") + ") AND t.codigo IN " + kTiposEstoque +
           ") x"
           " GROUP BY x.cod_item, x.ind_est, x.id_entidade, x.codigo_material, x.codigo_unidade_medida, x.tipo_material"
           " HAVING sum(x.peso) > 0"
           " ORDER BY x.cod_item COLLATE ucs_basic, x.ind_est, x.id_entidade";
}

// IND_TP_LEIAUTE: 0 simplified (bloco_k_completo 2), 1 complete (0 or empty), 2 the stock only.
const char* const kRegistroK010 = R"(
SELECT 'K010' AS reg, CASE coalesce(a.bloco_k_completo, 0) WHEN 2 THEN '0' WHEN 0 THEN '1' ELSE '2' END
  FROM norda_fis.apuracao_icms a
 WHERE a.id_apuracao_icms = CAST(:id_apuracao AS numeric)
)";

bool geraBlocoK(efd::Execucao& e) {
    return e.Coluna("Q_Registro0000", "GERA_BLOCO_K").toInt() == 1;
}

// The block has content when it is asked for and there is stock.
bool comConteudo(efd::Execucao& e) {
    return geraBlocoK(e) && e.TemLinhas("Q_RegistroK200");
}

} // namespace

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
        "K200", "Q_RegistroK200", registroK200(),
        Campos::formatados({F::text(), F::date(), F::text(60), F::decimal(3), F::text(1), F::text(60)}));
    rK200.parametros = {{"codigo_empresa", efd::empresa()}, {"data_final", efd::dataFinal()}};
    l.com(rK200);
}

std::vector<Passo> PassosBlocoK() {
    return {Passo::registro("Q_RegistroK001"), Passo::registro("Q_RegistroK010", comConteudo),
            Passo::registro("Q_RegistroK100", comConteudo), Passo::registro("Q_RegistroK200", comConteudo)};
}

Passo PrePassoBlocoK() {
    return Passo::trabalho(kPrePassoBlocoK, [](efd::Execucao& e) {
        if (!geraBlocoK(e)) return;
        db::Database& banco = e.Banco();
        e.Percorre("Q_RegistroK200", [&](db::Query& q) {
            const db::Variant entidade = q.FieldByName("ID_ENTIDADE").AsVariant();
            if (entidade.toDouble() > 0) efd::IncluiClausulaIN(banco, 13, db::Variant(), entidade);
            if (q.FieldByName("TIPO_MATERIAL").AsString() == "M")
                efd::IncluiClausulaIN(banco, 6, q.FieldByName("COD_ITEM").AsVariant(),
                                      q.FieldByName("CODIGO_MATERIAL").AsVariant());
            else
                efd::IncluiClausulaIN(banco, 10, q.FieldByName("COD_ITEM").AsVariant(), db::Variant());
            efd::IncluiClausulaIN(banco, 11, q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsVariant(), db::Variant());
        });
    });
}

} // namespace efd316
