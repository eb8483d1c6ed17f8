#include "efd/current/BlocoD_316.h"

#include "efd/engine/Execucao.h"
#include "frame/GrupoEmpresas.h"

#include <algorithm>
#include <string>

namespace efd316 {

namespace {

using efd::Campos;
using efd::Laco;
using efd::Passo;
using efd::Registro;
using F = text::FieldFormat;
constexpr auto kArredonda = text::Rounding::HalfAwayFromZero;

// D100: one line per transport document of the company group (denied and voided numbers left
// out), outgoing ones by issue date, incoming ones by the later of entry and issue date. A company
// whose postal code names no city has no documents here: its own city is the origin of its
// outgoing services. Cancelled documents (02, 03) keep their number and key only.
std::string registroD100() {
    return R"(
WITH n AS (
SELECT v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, trim(v.modelo) AS cod_mod, v.serie,
       v.documento, v.chave_acesso, v.situacao_nfe, v.data_emissao, v.data_saida_entrada, v.valor_total,
       v.modalidade_frete, v.observacoes, v.id_cidade_origem, v.id_cidade_destino, v.codigo_municipio, v.uf,
       ce.codigo_municipio_ibge AS municipio_empresa,
       v.cod_sit IN ('02', '03') AS cancelada,
       sum(v.valor_desconto) AS vl_desc, sum(v.base_calculo_icms) AS vl_bc_icms, sum(v.valor_icms) AS vl_icms,
       sum(v.valor_icms_isentas) AS vl_isentas, max(v.cod_cta_item) AS cod_cta
  FROM norda_fis.v_nota_item_icms v
  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa
  JOIN norda_fin.cep cp ON cp.cep = e.cep
  JOIN norda_fin.cidade ce ON ce.id_cidade = cp.id_cidade
 WHERE v.codigo_empresa IN ()" +
           frame::SqlGrupoEmpresas("codigo_empresa") + R"()
   AND v.registro_efd = 'D100'
   AND v.cod_sit NOT IN ('04', '05')
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       >= CAST(:data_inicial AS timestamp)
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       < CAST(:data_final AS timestamp) + interval '1 day'
 GROUP BY v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.modelo, v.serie, v.documento,
          v.chave_acesso, v.situacao_nfe, v.data_emissao, v.data_saida_entrada, v.valor_total, v.modalidade_frete,
          v.observacoes, v.id_cidade_origem, v.id_cidade_destino, v.codigo_municipio, v.uf, ce.codigo_municipio_ibge
), d AS (
SELECT n.*,
       CASE WHEN n.cod_mod IN ('55', '57', '67') THEN
            CASE WHEN n.tipo_documento = 1 THEN
                      CASE WHEN n.situacao_nfe IN ('C', 'G') AND n.cod_mod NOT IN ('57', '67') THEN NULL
                           ELSE ct.chave_acesso END
                 WHEN n.cod_mod IN ('57', '67') AND n.situacao_nfe NOT IN ('C', 'G') THEN n.chave_acesso
            END
       END AS chv_cte,
       CASE WHEN n.cod_mod IN ('57', '63', '67') OR n.tipo_documento = 1 THEN
            CASE WHEN n.tipo_documento = 1 THEN coalesce(ci.codigo_municipio_ibge, n.municipio_empresa)
                 ELSE co.codigo_municipio_ibge END
       END AS mun_orig,
       CASE WHEN n.cod_mod IN ('57', '63', '67') OR n.tipo_documento = 1 THEN
            CASE WHEN n.tipo_documento = 1 THEN coalesce(cf.codigo_municipio_ibge, n.codigo_municipio)
                 ELSE cd.codigo_municipio_ibge END
       END AS mun_dest
  FROM n
  LEFT JOIN LATERAL (SELECT c.chave_acesso, c.id_cidade_inicio, c.id_cidade_fim FROM norda_fis.cte c
                      WHERE c.sequencial_nota_saida = n.id_nota_fiscal AND n.tipo_documento = 1
                      ORDER BY c.id_cte LIMIT 1) ct ON true
  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = ct.id_cidade_inicio
  LEFT JOIN norda_fin.cidade cf ON cf.id_cidade = ct.id_cidade_fim
  LEFT JOIN norda_fin.cidade co ON co.id_cidade = n.id_cidade_origem
  LEFT JOIN norda_fin.cidade cd ON cd.id_cidade = n.id_cidade_destino
)
SELECT 'D100' AS reg,
       CASE d.tipo_documento WHEN 1 THEN '1' ELSE '0' END AS ind_oper,
       CASE WHEN d.tipo_documento = 1 THEN '0' ELSE CAST(coalesce(d.emitente, 1) AS varchar) END AS ind_emit,
       CASE WHEN NOT d.cancelada THEN d.cod_part END AS cod_part,
       d.cod_mod,
       d.cod_sit,
       substr(trim(d.serie), 1, 3) AS ser,
       CAST(NULL AS varchar) AS sub,
       substr(d.documento, 1, 9) AS num_doc,
       d.chv_cte,
       CASE WHEN NOT d.cancelada THEN d.data_emissao END AS dt_doc,
       CASE WHEN NOT d.cancelada THEN
            CASE d.tipo_documento WHEN 1 THEN d.data_saida_entrada ELSE greatest(d.data_saida_entrada, d.data_emissao) END
       END AS dt_a_p,
       CASE WHEN NOT d.cancelada AND d.chv_cte IS NOT NULL THEN '0' END AS tp_cte,
       CAST(NULL AS varchar) AS chv_cte_ref,
       CASE WHEN NOT d.cancelada THEN d.valor_total END AS vl_doc,
       CASE WHEN NOT d.cancelada THEN d.vl_desc END AS vl_desc,
       CASE WHEN NOT d.cancelada THEN
            CASE d.modalidade_frete WHEN 0 THEN '1' WHEN 1 THEN '2' WHEN 2 THEN '0'
                 ELSE CAST(d.modalidade_frete AS varchar) END
       END AS ind_frt,
       CASE WHEN NOT d.cancelada THEN d.valor_total END AS vl_serv,
       CASE WHEN NOT d.cancelada THEN d.vl_bc_icms END AS vl_bc_icms,
       CASE WHEN NOT d.cancelada THEN d.vl_icms END AS vl_icms,
       CASE WHEN NOT d.cancelada THEN CASE d.tipo_documento WHEN 1 THEN d.vl_isentas ELSE 0 END END AS vl_nt,
       CASE WHEN NOT d.cancelada AND nullif(trim(d.observacoes), '') IS NOT NULL
            THEN lpad(right(CAST(d.id_nota_fiscal AS varchar), 6), 6, '0') END AS cod_inf,
       CASE WHEN NOT d.cancelada THEN d.cod_cta END AS cod_cta,
       CASE WHEN NOT d.cancelada THEN d.mun_orig END AS cod_mun_orig,
       CASE WHEN NOT d.cancelada THEN d.mun_dest END AS cod_mun_dest,
       d.id_nota_fiscal, d.uf
  FROM d
 ORDER BY d.documento, d.data_emissao, d.serie, d.id_nota_fiscal
)";
}

// D101: the states' shares of an interstate transport to a consumer: one line per distinct
// combination of the three amounts; on an incoming document the sender's share is the other state's.
const char* const kD101 = R"(
SELECT DISTINCT 'D101' AS reg, t.vl_fcp_uf_dest,
       CASE WHEN t.tipo_documento = 0 THEN t.rem ELSE t.dest END AS vl_icms_uf_dest,
       CASE WHEN t.tipo_documento = 0 THEN t.dest ELSE t.rem END AS vl_icms_uf_rem
  FROM (SELECT v.tipo_documento, sum(v.valor_fcp_uf_destino) AS vl_fcp_uf_dest,
               sum(v.valor_icms_inter_uf_destino) AS dest, sum(v.valor_icms_inter_uf_rem) AS rem
          FROM norda_fis.v_nota_item_icms v
         WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)
           AND v.situacao_nfe NOT IN ('C', 'G') AND v.uf IS DISTINCT FROM v.uf_empresa
           AND v.valor_icms_inter_uf_destino > 0 AND v.aliquota_interna_uf_destino > 0
         GROUP BY v.tipo_documento) t
 ORDER BY 2, 3, 4
)";

// D190: the document's rows per tax situation, CFOP and rate. The situation drops its origin digit
// ("190" is "090"); exempt and other rows (040, 090) carry no base.
const char* const kD190 = R"(
WITH r AS (
SELECT v.registro_efd, lpad(right(coalesce(nullif(trim(v.cst_icms), ''), '040'), 2), 3, '0') AS cst,
       v.cfop, round(v.aliquota_icms, 2) AS aliq, v.valor_contabil, v.base_calculo_icms, v.valor_icms,
       v.valor_reducao_base_calculo
  FROM norda_fis.v_nota_item_icms v
 WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)
   AND v.id_item_nota IS NOT NULL
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
)
SELECT 'D190' AS reg, r.cst AS cst_icms, CAST(r.cfop AS varchar) AS cfop, r.aliq AS aliq_icms,
       sum(r.valor_contabil) AS vl_opr,
       sum(CASE WHEN r.cst IN ('040', '090') THEN 0 ELSE r.base_calculo_icms END) AS vl_bc_icms,
       sum(r.valor_icms) AS vl_icms,
       sum(r.valor_reducao_base_calculo) AS vl_red_bc,
       CAST(NULL AS varchar) AS cod_obs
  FROM r
 GROUP BY r.registro_efd, r.cst, r.cfop, r.aliq
 ORDER BY r.cst, r.cfop, r.aliq
)";

std::string modelo(efd::Execucao& e) {
    const db::Variant v = e.Coluna("Q_RegistroD100", "COD_MOD");
    return v.isNull() ? std::string() : v.toString();
}

efd::Condicao modeloUmDe(std::vector<std::string> modelos) {
    return [modelos = std::move(modelos)](efd::Execucao& e) {
        return std::find(modelos.begin(), modelos.end(), modelo(e)) != modelos.end();
    };
}

// A record written under each transport document, bound to it.
Registro filho(const std::string& codigo, const std::string& sql, Campos campos, efd::Condicao condicao = {}) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, sql, std::move(campos));
    r.parametros = {{"id_nota_fiscal", efd::coluna("Q_RegistroD100", "ID_NOTA_FISCAL")}};
    r.condicao = std::move(condicao);
    return r;
}

} // namespace

void DeclaraBlocoD(efd::Layout& l) {
    const auto m = F::money();
    const auto d2 = F::decimal(2, kArredonda);

    Registro d001 = Registro::de("D001", "Q_RegistroD001",
                                 "SELECT 'D001' AS reg,"
                                 " CASE WHEN CAST(:tem_movimento AS integer) = 1 THEN '0' ELSE '1' END AS ind_mov",
                                 Campos::texto(2), Laco::LinhaSemTeste);
    d001.parametros = {{"tem_movimento", efd::indicador([](efd::Execucao& e) {
                            for (const char* fonte : {"Q_RegistroD100", "Q_RegistroD500"})
                                if (e.layout().tem(fonte) && e.TemLinhas(fonte)) return true;
                            return false;
                        })}};
    l.com(d001);

    Registro d100 = Registro::de("D100", "Q_RegistroD100", registroD100(),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::text(), F::text(),
                                                     F::text(), F::text(), F::text(), F::text(), F::date(), F::date(),
                                                     F::text(), F::text(), m, m, F::text(), m, m, m, m, F::text(),
                                                     F::text(), F::plain(), F::plain()}));
    d100.parametros = {
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    d100.filhos = {"Q_RegistroD101", "Q_RegistroD190"};
    l.com(d100);

    // A CT-e or transport note of another state than the company's (no state is the company's).
    l.com(filho("D101", kD101, Campos::formatados({F::text(), m, m, m}), [](efd::Execucao& e) {
        if (!modeloUmDe({"07", "57"})(e)) return false;
        const db::Variant uf = e.Coluna("Q_RegistroD100", "UF");
        const std::string daEmpresa = e.Coluna("Q_Registro0000", "UF").toString();
        return (uf.isNull() ? daEmpresa : uf.toString()) != daEmpresa;
    }));
    l.com(filho("D190", kD190, Campos::formatados({F::text(), F::text(), F::text(), d2, d2, d2, d2, d2, F::text()}),
                modeloUmDe({"07", "08", "8B", "09", "10", "11", "26", "27", "57", "67"})));
}

std::vector<Passo> PassosBlocoD() {
    return {Passo::registro("Q_RegistroD001"), Passo::registro("Q_RegistroD100")};
}

} // namespace efd316
