#include "efd/current/BlocoC_316.h"

#include "efd/engine/Execucao.h"
#include "frame/GrupoEmpresas.h"

#include <string>

namespace efd316 {

namespace {

using efd::Campos;
using efd::Laco;
using efd::Passo;
using efd::Registro;
using F = text::FieldFormat;
constexpr auto kArredonda = text::Rounding::HalfAwayFromZero;

// The company group's documents of the period: incoming ones by entry date, outgoing ones by issue.
std::string documentosDoPeriodo(const std::string& grupoEfd) {
    return "v.codigo_empresa IN (" + frame::SqlGrupoEmpresas("codigo_empresa") +
           ")"
           " AND v.registro_efd = '" +
           grupoEfd +
           "'"
           " AND CASE v.tipo_documento WHEN 0 THEN v.data_saida_entrada ELSE v.data_emissao END"
           "     >= CAST(:data_inicial AS timestamp)"
           " AND CASE v.tipo_documento WHEN 0 THEN v.data_saida_entrada ELSE v.data_emissao END"
           "     < CAST(:data_final AS timestamp) + interval '1 day'";
}

// C100: one line per note (denied and voided numbers left out). Cancelled notes (02, 03) keep
// their fields up to the access key; model 65 leaves out the participant and the ST, IPI, PIS and
// COFINS amounts. An incoming note with a row of CST 090 under a special regime with exempted ICMS
// declares the sum of its rows' accounting values as its total, once for the whole note.
std::string registroC100() {
    return R"(
WITH n AS (
SELECT v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.serie, v.documento,
       v.chave_acesso, v.data_emissao, v.data_saida_entrada, v.valor_total, v.total_produtos, v.origem,
       v.forma_pagamento, v.modalidade_frete, v.uf, v.id_entidade,
       CASE WHEN trim(v.modelo) IN ('01', '1B', '04', '55', '65') THEN trim(v.modelo) ELSE '55' END AS cod_mod,
       v.cod_sit IN ('02', '03') AS cancelada,
       max(coalesce(v.geraregistroitem, 0)) AS geraregistroitem,
       bool_or(v.tipo_documento = 0 AND v.cst_icms = '090' AND v.possui_regime_especial = 1
               AND v.valor_desoneracao_icms > 0) AS regime_especial,
       sum(v.valor_contabil) AS valor_contabil, sum(v.total_item) AS total_item,
       sum(v.valor_desconto) AS vl_desc, sum(v.valor_frete) AS vl_frt, sum(v.despesas_acessorias) AS vl_out_da,
       sum(v.base_calculo_icms) AS vl_bc_icms, sum(v.valor_icms) AS vl_icms,
       sum(v.base_calculo_icms_st) AS vl_bc_icms_st, sum(v.valor_icms_st) AS vl_icms_st,
       sum(v.vlr_ipi_item) AS vl_ipi, sum(round(v.valor_pis, 2)) AS vl_pis, sum(round(v.valor_cofins, 2)) AS vl_cofins,
       sum(v.valor_combate_pobreza_total) AS total_fundo_combate_pobreza
  FROM norda_fis.v_nota_item_icms v
 WHERE )" + documentosDoPeriodo("C100") +
           R"(
   AND v.cod_sit NOT IN ('04', '05')
 GROUP BY v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.modelo, v.serie, v.documento,
          v.chave_acesso, v.data_emissao, v.data_saida_entrada, v.valor_total, v.total_produtos, v.origem,
          v.forma_pagamento, v.modalidade_frete, v.uf, v.id_entidade
)
SELECT 'C100' AS reg,
       CAST(n.tipo_documento AS varchar) AS ind_oper,
       CAST(n.emitente AS varchar) AS ind_emit,
       CASE WHEN n.cancelada OR n.cod_mod = '65' THEN NULL ELSE n.cod_part END AS cod_part,
       n.cod_mod,
       n.cod_sit,
       substr(norda.retira_espacos(n.serie), 1, 3) AS ser,
       substr(n.documento, 1, 9) AS num_doc,
       CASE WHEN n.cod_mod IN ('55', '65')
                 AND (CAST(:data_inicial AS timestamp) >= TIMESTAMP '2012-04-01' OR n.emitente = 0)
            THEN n.chave_acesso END AS chv_nfe,
       CASE WHEN NOT n.cancelada THEN n.data_emissao END AS dt_doc,
       CASE WHEN NOT n.cancelada THEN
            CASE n.tipo_documento WHEN 0 THEN greatest(n.data_saida_entrada, n.data_emissao) ELSE n.data_emissao END
       END AS dt_e_s,
       CASE WHEN NOT n.cancelada THEN CASE WHEN n.regime_especial THEN n.valor_contabil ELSE n.valor_total END
       END AS vl_doc,
       CASE WHEN NOT n.cancelada THEN CAST(n.forma_pagamento AS varchar) END AS ind_pgto,
       CASE WHEN NOT n.cancelada THEN n.vl_desc END AS vl_desc,
       CASE WHEN NOT n.cancelada THEN '0' END AS vl_abat_nt,
       CASE WHEN NOT n.cancelada THEN
            CASE WHEN n.tipo_documento = 1 THEN n.total_item
                 WHEN n.origem IN ('FE', 'ES', 'DS') AND n.total_item <> n.valor_total THEN n.total_produtos
                 ELSE n.valor_total END
       END AS vl_merc,
       CASE WHEN NOT n.cancelada THEN
            CASE WHEN n.tipo_documento = 1 AND n.cod_mod = '65' THEN '9' ELSE CAST(n.modalidade_frete AS varchar) END
       END AS ind_frt,
       CASE WHEN NOT n.cancelada THEN n.vl_frt END AS vl_frt,
       CASE WHEN NOT n.cancelada THEN '0' END AS vl_seg,
       CASE WHEN NOT n.cancelada THEN n.vl_out_da END AS vl_out_da,
       CASE WHEN NOT n.cancelada THEN n.vl_bc_icms END AS vl_bc_icms,
       CASE WHEN NOT n.cancelada THEN n.vl_icms END AS vl_icms,
       CASE WHEN NOT n.cancelada AND n.cod_mod <> '65' THEN n.vl_bc_icms_st END AS vl_bc_icms_st,
       CASE WHEN NOT n.cancelada AND n.cod_mod <> '65' THEN
            CASE WHEN n.vl_bc_icms_st = 0 THEN 0 ELSE n.vl_icms_st END
       END AS vl_icms_st,
       CASE WHEN NOT n.cancelada AND n.cod_mod <> '65' THEN n.vl_ipi END AS vl_ipi,
       CASE WHEN NOT n.cancelada AND n.cod_mod <> '65' THEN n.vl_pis END AS vl_pis,
       CASE WHEN NOT n.cancelada AND n.cod_mod <> '65' THEN n.vl_cofins END AS vl_cofins,
       CASE WHEN NOT n.cancelada AND n.cod_mod <> '65' THEN '0' END AS vl_pis_st,
       CASE WHEN NOT n.cancelada AND n.cod_mod <> '65' THEN '0' END AS vl_cofins_st,
       n.valor_total, n.total_item, n.id_nota_fiscal, n.id_entidade, n.uf,
       CASE WHEN NOT n.cancelada THEN n.data_emissao END AS data_documento,
       n.geraregistroitem, n.total_fundo_combate_pobreza, n.cancelada AS cancelada
  FROM n
 ORDER BY n.data_emissao, n.cod_mod, n.serie, n.documento, n.id_nota_fiscal
)";
}

// C170: the note's items with a quantity, numbered over the items written.
const char* const kC170 = R"(
SELECT 'C170' AS reg,
       row_number() OVER (ORDER BY v.numero_item, v.id_item_nota) AS num_item,
       coalesce(v.codigo_produto, 'M' || CAST(coalesce(v.codigo_material, p.codigo_material) AS varchar)) AS cod_item,
       trim(norda.tira_acento(translate(coalesce(p.descricao, m.nome, v.descricao), E'\r\n\t', ''))) AS descr_compl,
       trunc(v.quantidade, 3) AS qtd,
       trim(v.unidade_medida) AS unid,
       CASE v.tipo_documento WHEN 1 THEN v.total_item + v.valor_frete ELSE v.total_item END AS vl_item,
       v.valor_desconto AS vl_desc,
       CAST(coalesce(v.ind_mov, 1) AS varchar) AS ind_mov,
       v.cst_icms,
       v.cfop,
       v.cfop AS cod_nat,
       v.base_calculo_icms AS vl_bc_icms,
       v.aliquota_icms AS aliq_icms,
       v.valor_icms AS vl_icms,
       v.base_calculo_icms_st AS vl_bc_icms_st,
       v.aliquota_icms_st AS aliq_st,
       CASE WHEN v.base_calculo_icms_st = 0 THEN 0 ELSE v.valor_icms_st END AS vl_icms_st,
       '0' AS ind_apur,
       v.cst_ipi,
       CAST(NULL AS varchar) AS cod_enq,
       v.base_calculo_ipi AS vl_bc_ipi,
       v.aliquota_ipi AS aliq_ipi,
       v.vlr_ipi_item AS vl_ipi,
       v.cst_pis,
       CAST(NULL AS numeric) AS vl_bc_pis,
       v.aliquota_pis AS aliq_pis,
       CAST(NULL AS numeric) AS quant_bc_pis,
       CAST(NULL AS numeric) AS aliq_pis_quant,
       v.valor_pis AS vl_pis,
       v.cst_cofins,
       CAST(NULL AS numeric) AS vl_bc_cofins,
       v.aliquota_cofins AS aliq_cofins,
       CAST(NULL AS numeric) AS quant_bc_cofins,
       CAST(NULL AS numeric) AS aliq_cofins_quant,
       v.valor_cofins AS vl_cofins,
       v.cod_cta_item AS cod_cta,
       '0,00' AS vl_abat_nt,
       v.quantidade, v.id_item_nota
  FROM norda_fis.v_nota_item_icms v
  LEFT JOIN norda_ven.produto p ON p.codigo_produto = v.codigo_produto
  LEFT JOIN norda_mat.material m ON m.codigo_material = coalesce(v.codigo_material, p.codigo_material)
 WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)
   AND v.id_item_nota IS NOT NULL AND v.geraregistroitem = 1 AND v.quantidade > 0
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
 ORDER BY v.numero_item, v.id_item_nota
)";

// C190: the note's rows summed per tax situation, CFOP and rate.
const char* const kC190 = R"(
SELECT 'C190' AS reg,
       v.cst_icms,
       v.cfop,
       coalesce(v.aliquota_icms, 0) AS aliq_icms,
       sum(v.valor_contabil) AS vl_opr,
       sum(v.base_calculo_icms) AS vl_bc_icms,
       sum(v.valor_icms) AS vl_icms,
       sum(v.base_calculo_icms_st) AS vl_bc_icms_st,
       sum(CASE WHEN v.base_calculo_icms_st <> 0 THEN v.valor_icms_st ELSE 0 END) AS vl_icms_st,
       sum(v.valor_reducao_base_calculo)
         + CASE WHEN min(v.tipo_documento) = 0
                THEN coalesce(sum(v.base_calculo_desoneracao_icms * v.aliquota_desoneracao_icms / 100), 0)
                ELSE 0 END AS vl_red_bc,
       sum(CASE WHEN coalesce(v.aliquota_ipi, 0) <> 0 THEN v.vlr_ipi_item ELSE 0 END) AS vl_ipi,
       CAST(NULL AS varchar) AS cod_obs
  FROM norda_fis.v_nota_item_icms v
 WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)
   AND v.id_item_nota IS NOT NULL
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
 GROUP BY v.cst_icms, v.cfop, coalesce(v.aliquota_icms, 0)
 ORDER BY v.cst_icms, v.cfop, coalesce(v.aliquota_icms, 0)
)";

std::string modelo(efd::Execucao& e) {
    const db::Variant v = e.Coluna("Q_RegistroC100", "COD_MOD");
    return v.isNull() ? std::string() : v.toString();
}

bool umDe(const std::string& m, std::initializer_list<const char*> modelos) {
    for (const char* x : modelos)
        if (m == x) return true;
    return false;
}

} // namespace

void DeclaraBlocoC(efd::Layout& l) {
    const auto periodo = std::vector<efd::Parametro>{
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    const auto nota = std::vector<efd::Parametro>{{"id_nota_fiscal", efd::coluna("Q_RegistroC100", "ID_NOTA_FISCAL")}};
    const auto d2 = F::decimal(2, kArredonda);

    Registro c001 = Registro::de("C001", "Q_RegistroC001",
                                 "SELECT 'C001' AS reg,"
                                 " CASE WHEN CAST(:tem_movimento AS integer) = 1 THEN '0' ELSE '1' END AS ind_mov",
                                 Campos::texto(2), Laco::LinhaSemTeste);
    c001.parametros = {{"tem_movimento", efd::indicador([](efd::Execucao& e) { return e.TemLinhas("Q_RegistroC100"); })}};
    l.com(c001);

    const auto m = F::money();
    Registro c100 = Registro::de("C100", "Q_RegistroC100", registroC100(),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::text(), F::text(),
                                                     F::text(), F::text(), F::text(), F::date(), F::date(), m,
                                                     F::text(), m, F::text(), m, F::text(), m, F::text(), m, m, m, m,
                                                     m, m, m, m, F::text(), F::text()}));
    c100.parametros = periodo;
    c100.filhos = {"Q_RegistroC170", "Q_RegistroC190"};
    l.com(c100);

    Registro c170 = Registro::de(
        "C170", "Q_RegistroC170", kC170,
        Campos::formatados({F::text(), F::plain(), F::text(),    F::text(), F::decimal(5), F::text(), m,  d2,
                            F::text(), F::text(),  F::plain(),   F::plain(), d2,           d2,        d2, d2,
                            d2,        d2,         F::text(),    F::text(), F::text(),     d2,        d2, d2,
                            F::text(), d2,         F::decimal(4, kArredonda), F::plain(), F::plain(), d2,
                            F::text(), d2,         F::decimal(4, kArredonda), F::plain(), F::plain(), d2,
                            F::text(), F::text()}));
    c170.parametros = nota;
    c170.condicao = [](efd::Execucao& e) {
        return umDe(modelo(e), {"01", "1B", "04", "55"}) &&
               e.Coluna("Q_RegistroC100", "GERAREGISTROITEM").toInt() == 1;
    };
    l.com(c170);

    Registro c190 = Registro::de("C190", "Q_RegistroC190", kC190,
                                 Campos::formatados({F::text(), F::text(), F::plain(), d2, d2, m, m, m, m, d2, m,
                                                     F::text()}));
    c190.parametros = nota;
    c190.condicao = [](efd::Execucao& e) { return umDe(modelo(e), {"01", "1B", "04", "55", "65"}); };
    l.com(c190);
}

std::vector<Passo> PassosBlocoC() {
    return {Passo::registro("Q_RegistroC001"), Passo::registro("Q_RegistroC100")};
}

} // namespace efd316
