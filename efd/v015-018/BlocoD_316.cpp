#include "efd/v015-018/BlocoD_316.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/v015-018/Recursos2012.h"
#include "efd/engine/Execucao.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace efd316 {

namespace {

constexpr auto kArredonda = text::Rounding::HalfAwayFromZero;

// The view rows `a` of the company group's transport documents of the period, denied and voided
// numbers left out unless `denegadas` keeps them: outgoing ones by issue date, incoming ones by the
// later of entry and issue date.
std::string documentosD100(const std::string& a, bool denegadas = false) {
    const std::string data =
        "CASE " + a + ".tipo_documento WHEN 0 THEN greatest(" + a + ".data_saida_entrada, " + a +
        ".data_emissao) ELSE " + a + ".data_emissao END";
    return a + ".codigo_empresa IN (" + SqlEscopo() + ") AND " + a +
           ".registro_efd = 'D100' AND " + (denegadas ? "" : a + ".cod_sit NOT IN ('04', '05') AND ") + data +
           " >= CAST(:data_inicial AS timestamp) AND " + data + " < CAST(:data_final AS timestamp) + interval '1 day'";
}

// The models of the CT-e kind: the CT-e (57) and, where the layout has it, the CT-e OS (67).
std::string modelosCte(const efd::Layout& l) {
    return l.temRecurso(kCteOs) ? "'57', '67'" : "'57'";
}

// The order of the D100 lines, over rows `a` of the note view or of its grouping per document;
// every source read for the month follows it.
std::string ordemD100(const std::string& a) {
    return a + ".documento, " + a + ".data_emissao, " + a + ".serie, " + a + ".id_nota_fiscal";
}

// How a source under D100, read for the month, picks the view rows `v` of its documents: the rows
// of every document D100 writes lines under (not cancelled, its company's postal code names a city)
// of the models the source's gate admits (`modelos`, none: all); over the source's rows `a` (carrying the document's id, number,
// issue date and series) they go in D100's order (`ordem`, before the source's own), grouped per
// document (`agrupa`, before the source's own grouping), each with its document's id (`chave`, the
// last column).
struct DocumentoD100 {
    std::string onde;
    std::string agrupa;
    std::string ordem;
    std::string chave;
};
DocumentoD100 documentoD100(const std::string& v, const std::string& a, const std::vector<std::string>& modelos = {}) {
    // A cancelled document (02, 03) has no lines under it.
    std::string onde = documentosD100(v) + " AND " + v + ".cod_sit NOT IN ('02', '03')" +
                       " AND EXISTS (SELECT 1 FROM norda_fis.empresa e JOIN norda_fin.cep cp ON cp.cep = e.cep"
                       " JOIN norda_fin.cidade ce ON ce.id_cidade = cp.id_cidade WHERE e.codigo_empresa = " +
                       v + ".codigo_empresa)";
    if (!modelos.empty()) {
        onde += " AND trim(" + v + ".modelo) IN (";
        for (std::size_t i = 0; i < modelos.size(); ++i)
            onde += (i ? ", '" : "'") + modelos[i] + "'";
        onde += ")";
    }
    return {onde, a + ".id_nota_fiscal, " + a + ".documento, " + a + ".data_emissao, " + a + ".serie, ",
            ordemD100(a) + ", ", ", " + a + ".id_nota_fiscal"};
}

// The tax situation a row of `a` shows in D190: without its origin digit ("190" is "090"), 040 when blank.
std::string cstD190(const std::string& a) {
    return "lpad(right(coalesce(nullif(trim(" + a + ".cst_icms), ''), '040'), 2), 3, '0')";
}

// The ICMS base a row of `a` (its D190 situation `cst`) gives D190 and D100: exempt and other rows
// (040, 090) carry none, and a document's base is the sum of its D190 lines'.
std::string baseD190(const std::string& cst, const std::string& a) {
    return "CASE WHEN " + cst + " IN ('040', '090') THEN 0 ELSE " + a + ".base_calculo_icms END";
}

// The CT-e numbers voided in the period as rows of D100's documents (kDenegadasInutilizadas): the
// host's list is of one company, so it is asked for each company of the file's scope; its last
// argument, 1, asks for all of that company's numbers (kD100InutilizacoesTodas), and without it the
// list takes its own default, which lists them all too. Outgoing CT-e (57) of COD_SIT 05 with the
// series and number, no document, date or value, written as a cancelled one: blank but for the
// fields that name it (IND_FRT too, as the layout asks of a voided number).
std::string cteInutilizados(const efd::Layout& l) {
    const std::string todas = l.temRecurso(kD100InutilizacoesTodas) ? ", 1" : "";
    // The materials' list is of every company: each company keeps its own rows.
    const std::string lista =
        l.temRecurso(kCteInutilizadoDosMateriais)
            ? "pkg_inutilizacao_cte.ppl_inutilizacao_cte(CAST(:data_inicial AS timestamp),"
              " CAST(:data_final AS timestamp)) i ON i.codigo_empresa = g.codigo_empresa"
            : "LATERAL pkg_cte.ppl_inutilizacao_cte(g.codigo_empresa, CAST(:data_inicial AS timestamp),"
              " CAST(:data_final AS timestamp)" + todas + ") i ON true";
    return "\nUNION ALL\n"
           "SELECT NULL, 1, 0, NULL, '05', '57', i.serie, i.numero, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
           " NULL, NULL, NULL, NULL, TRUE, NULL, NULL, NULL, NULL, NULL, TRUE"
           "\n  FROM norda_fis.empresa g"
           "\n JOIN " + lista +
           "\n WHERE g.codigo_empresa IN (" +
           SqlEscopo() + ")";
}

// A voided number of the rows `a` as the documents' own numbers are written: the host keeps it
// zero-padded.
std::string numeroInutilizado(const std::string& a) {
    return "regexp_replace(" + a + ".documento, '^0+(?=[0-9])', '')";
}

// The models whose documents have D101 lines: the transport note (07) and the CT-e (57).
const std::vector<std::string>& modelosD101() {
    static const std::vector<std::string> m{"07", "57"};
    return m;
}

} // namespace

// D100: one line per transport document of the company group (denied and voided numbers left out
// unless kDenegadasInutilizadas writes them, with the CT-e numbers voided in the period after the
// documents, or under kD100InutilizadasAoFim off among them by number), outgoing ones by issue date,
// incoming ones by the later of entry and issue date; the document's account is its rows' largest. A
// company whose postal code names no city has no documents here: its own city is the origin of its
// outgoing services. Cancelled documents (02, 03, and where they are written denied and voided
// ones) keep their number and key only.
std::string SqlRegistroD100(const efd::Layout& l) {
    const bool denegadas = l.temRecurso(kDenegadasInutilizadas);
    const std::string cte = modelosCte(l);
    const bool doCte = l.temRecurso(kD100MunicipiosDoCte);
    const std::string municipios = l.temRecurso(kD100MunicipiosDasSaidas)
                                       ? "n.cod_mod IN ('57', '63', '67') OR n.tipo_documento = 1"
                                       : "n.cod_mod IN ('57', '63', '67')";
    return R"(
WITH n AS (
SELECT v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, trim(v.modelo) AS cod_mod, v.serie,
       v.documento, v.chave_acesso, v.situacao_nfe, v.data_emissao, v.data_saida_entrada, v.valor_total,
       v.modalidade_frete, v.observacoes, v.id_cidade_origem, v.id_cidade_destino, v.codigo_municipio, v.uf,
       ce.codigo_municipio_ibge AS municipio_empresa,
       v.cod_sit IN )" + std::string(denegadas ? "('02', '03', '04', '05')" : "('02', '03')") + R"( AS cancelada,
       sum(v.valor_desconto) AS vl_desc,
       sum(CASE WHEN v.id_item_nota IS NOT NULL THEN )" + baseD190(cstD190("v"), "v") + R"( END) AS vl_bc_icms,
       sum(v.valor_icms) AS vl_icms,
       sum(v.valor_icms_isentas) AS vl_isentas, max(v.cod_cta_item) AS cod_cta, FALSE AS inutilizada
  FROM pg_temp.efd_nota_item_mes v
  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa
  JOIN norda_fin.cep cp ON cp.cep = e.cep
  JOIN norda_fin.cidade ce ON ce.id_cidade = cp.id_cidade
 WHERE )" + documentosD100("v", denegadas) + R"(
 GROUP BY v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.modelo, v.serie, v.documento,
          v.chave_acesso, v.situacao_nfe, v.data_emissao, v.data_saida_entrada, v.valor_total, v.modalidade_frete,
          v.observacoes, v.id_cidade_origem, v.id_cidade_destino, v.codigo_municipio, v.uf, ce.codigo_municipio_ibge)" +
           (denegadas ? cteInutilizados(l) : std::string()) + R"(
), d AS (
SELECT n.*,
       CASE WHEN n.cod_mod IN ('55', )" + cte + R"() THEN
            CASE WHEN n.tipo_documento = 1 THEN
                      CASE WHEN n.situacao_nfe IN ('C', 'G') AND n.cod_mod NOT IN ()" + cte + R"() THEN NULL
                           ELSE )" + std::string(l.temRecurso(kD100ChaveDoFrete) ? "fr.chave_acesso" : "ct.chave_acesso") + R"( END
                 WHEN n.cod_mod IN ()" + cte + R"() AND n.situacao_nfe NOT IN ('C', 'G') THEN n.chave_acesso
            END
       END AS chv_cte,
       CASE WHEN )" + municipios + R"( THEN
            CASE WHEN n.tipo_documento = 1 THEN )" + (doCte ? "coalesce(ci.codigo_municipio_ibge, n.municipio_empresa)"
                                                             : "n.municipio_empresa") + R"(
                 ELSE co.codigo_municipio_ibge END
       END AS mun_orig,
       CASE WHEN )" + municipios + R"( THEN
            CASE WHEN n.tipo_documento = 1 THEN )" + (doCte ? "coalesce(cf.codigo_municipio_ibge, n.codigo_municipio)"
                                                             : "n.codigo_municipio") + R"(
                 ELSE cd.codigo_municipio_ibge END
       END AS mun_dest
  FROM n
  LEFT JOIN LATERAL (SELECT c.chave_acesso, c.id_cidade_inicio, c.id_cidade_fim FROM norda_fis.cte c
                      WHERE c.sequencial_nota_saida = n.id_nota_fiscal AND n.tipo_documento = 1
                      ORDER BY c.id_cte LIMIT 1) ct ON true
)" + (l.temRecurso(kD100ChaveDoFrete) ? std::string(R"(
  -- the key of the CT-e of the freight bill the note was billed on (the first bill when there are several)
  LEFT JOIN LATERAL (SELECT norda_nfe.chave_acesso_cte(norda.codigo_uf_ibge(e.uf), f.data_emissao, f.codigo_empresa,
                                                       57, f.serie, f.numero_ctrc, f.id_frete_ctrc) AS chave_acesso
                       FROM norda_pec.frete_ctrc f
                       JOIN norda_nfe.nota_fiscal nf ON nf.id_nota_fiscal = n.id_nota_fiscal
                       JOIN norda_fis.empresa e ON e.codigo_empresa = nf.codigo_empresa
                      WHERE f.sequencial_nota_saida_frete = n.id_nota_fiscal AND n.tipo_documento = 1
                      ORDER BY f.id_frete_ctrc LIMIT 1) fr ON true)") : std::string()) + R"(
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
       substr(CASE WHEN d.inutilizada THEN )" + numeroInutilizado("d") + R"( ELSE d.documento END, 1, 9) AS num_doc,
       d.chv_cte,
       CASE WHEN NOT d.cancelada THEN d.data_emissao END AS dt_doc,
       CASE WHEN NOT d.cancelada THEN
            CASE d.tipo_documento WHEN 1 THEN d.data_saida_entrada ELSE greatest(d.data_saida_entrada, d.data_emissao) END
       END AS dt_a_p,
       CASE WHEN NOT d.cancelada AND d.chv_cte IS NOT NULL THEN '0' END AS tp_cte,
       CAST(NULL AS varchar) AS chv_cte_ref,
       CASE WHEN NOT d.cancelada THEN d.valor_total END AS vl_doc,
       CASE WHEN NOT d.cancelada THEN d.vl_desc END AS vl_desc,
       )" + (l.temRecurso(kIndicadoresGravados)
                 ? std::string(R"(CASE WHEN NOT d.cancelada THEN
            (SELECT max(x.identificador_frete) FROM pg_temp.efd_nota_item_mes x WHERE x.id_nota_fiscal = d.id_nota_fiscal)
       END AS ind_frt,)")
                 : std::string(R"(CASE WHEN NOT d.cancelada THEN
            CASE d.modalidade_frete WHEN 0 THEN '1' WHEN 1 THEN '2' WHEN 2 THEN '0'
                 ELSE CAST(d.modalidade_frete AS varchar) END
       END AS ind_frt,)")) + R"(
       CASE WHEN NOT d.cancelada THEN d.valor_total END AS vl_serv,
       CASE WHEN NOT d.cancelada THEN d.vl_bc_icms END AS vl_bc_icms,
       CASE WHEN NOT d.cancelada THEN d.vl_icms END AS vl_icms,
       CASE WHEN NOT d.cancelada THEN CASE d.tipo_documento WHEN 1 THEN d.vl_isentas ELSE 0 END END AS vl_nt,
       CASE WHEN NOT d.cancelada AND nullif(trim(d.observacoes), '') IS NOT NULL
            THEN lpad(right(CAST(d.id_nota_fiscal AS varchar), 6), 6, '0') END AS cod_inf,
       )" + std::string(l.temRecurso(kD100D500Conta) ? "CASE WHEN NOT d.cancelada THEN d.cod_cta END"
                                                      : "CAST(NULL AS varchar)") + R"( AS cod_cta,
       CASE WHEN NOT d.cancelada THEN d.mun_orig END AS cod_mun_orig,
       CASE WHEN NOT d.cancelada THEN d.mun_dest END AS cod_mun_dest,
       d.id_nota_fiscal, d.uf, d.cancelada
  FROM d
 ORDER BY )" + (l.temRecurso(kD100InutilizadasAoFim)
                    ? "d.inutilizada, CASE WHEN d.inutilizada THEN d.serie END, " + ordemD100("d")
                    : "CASE WHEN d.inutilizada THEN " + numeroInutilizado("d") + " ELSE d.documento END, d.data_emissao, "
                      "d.serie, d.id_nota_fiscal") + R"(
)";
}

// D101: the states' shares of an interstate transport to a consumer, one line per document (its rows
// are all of one direction); on an incoming document the sender's share is the other state's.
// Without kD101Entradas the documents the company issued alone have them.
std::string SqlRegistroD101(const efd::Layout& l) {
    const DocumentoD100 doc = documentoD100("v", "r", modelosD101());
    return R"(
WITH r AS (
SELECT v.id_nota_fiscal, v.documento, v.data_emissao, v.serie, v.tipo_documento, v.valor_fcp_uf_destino,
       v.valor_icms_inter_uf_destino, v.valor_icms_inter_uf_rem
  FROM pg_temp.efd_nota_item_mes v
 WHERE )" + doc.onde + R"(
   AND v.situacao_nfe NOT IN ('C', 'G') AND v.uf IS DISTINCT FROM v.uf_empresa
   AND v.valor_icms_inter_uf_destino > 0 AND v.aliquota_interna_uf_destino > 0)" +
           std::string(l.temRecurso(kD101Entradas) ? "" : "\n   AND v.tipo_documento = 1") + R"(
)
SELECT 'D101' AS reg, sum(r.valor_fcp_uf_destino) AS vl_fcp_uf_dest,
       CASE WHEN r.tipo_documento = 0 THEN sum(r.valor_icms_inter_uf_rem)
            ELSE sum(r.valor_icms_inter_uf_destino) END AS vl_icms_uf_dest,
       CASE WHEN r.tipo_documento = 0 THEN sum(r.valor_icms_inter_uf_destino)
            ELSE sum(r.valor_icms_inter_uf_rem) END AS vl_icms_uf_rem)" + doc.chave + R"(
  FROM r
 GROUP BY )" + doc.agrupa + R"(r.tipo_documento
 ORDER BY )" + doc.ordem + R"(2, 3, 4
)";
}

namespace {

// The freight bills behind the outgoing transport documents `onde` picks (over the document's view
// rows `s`) the authority has not cancelled or denied, with the IBGE codes of their collection and
// delivery cities.
std::string fretesDosDocumentos(const std::string& onde) {
    return "  FROM norda_pec.frete_ctrc f"
           "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = f.sequencial_nota_saida_frete"
           "  JOIN pg_temp.efd_nota_item_mes s ON s.id_nota_fiscal = n.id_nota_fiscal AND s.situacao_nfe NOT IN ('C', 'G')"
           "  LEFT JOIN norda_fin.cidade co ON co.id_cidade = f.id_cidade_coleta"
           "  LEFT JOIN norda_fin.cidade ce ON ce.id_cidade = f.id_cidade_entrega"
           " WHERE " + onde + " AND n.tipo_documento = 1";
}

} // namespace

// D110: the service rows of each transport note (07) the company issued, numbered per note.
std::string SqlRegistroD110(const efd::Layout&) {
    const DocumentoD100 doc = documentoD100("v", "v", {"07"});
    return R"(
SELECT 'D110' AS reg,
       row_number() OVER (PARTITION BY v.id_nota_fiscal ORDER BY v.numero_item, v.id_item_nota) AS num_item,
       v.codigo_produto AS cod_item, v.valor_contabil AS vl_serv, '0' AS vl_out)" + doc.chave + R"(
  FROM pg_temp.efd_nota_item_mes v
 WHERE )" + doc.onde + R"( AND v.id_item_nota IS NOT NULL
   AND v.tipo_documento = 1 AND v.situacao_nfe NOT IN ('C', 'G')
 ORDER BY )" + doc.ordem + R"(v.numero_item, v.id_item_nota
)";
}

// D120: the collection and delivery cities and the vehicle of each freight bill of a transport note
// (07); a CT-e has none.
std::string SqlRegistroD120(const efd::Layout&) {
    const DocumentoD100 doc = documentoD100("s", "s", {"07", "57"});
    return "SELECT DISTINCT 'D120' AS reg, co.codigo_municipio_ibge AS cod_mun_orig,"
           "       ce.codigo_municipio_ibge AS cod_mun_dest, substr(trim(f.placa), 1, 7) AS veic_id, f.uf_placa AS uf_id,"
           "       s.documento, s.data_emissao, s.serie" + doc.chave + fretesDosDocumentos(doc.onde) +
           " AND trim(n.modelo) = '07' ORDER BY " + doc.ordem + "2, 3, 4, 5";
}

// D130: the freight bill of a road consignment note (08, 8B) with its values.
std::string SqlRegistroD130(const efd::Layout&) {
    return "SELECT DISTINCT 'D130' AS reg, CAST(NULL AS varchar) AS cod_part_consg,"
           "       CAST(NULL AS varchar) AS cod_part_red, CASE WHEN f.quempaga = 0 THEN '1' ELSE '2' END AS ind_frt_red,"
           "       co.codigo_municipio_ibge AS cod_mun_orig, ce.codigo_municipio_ibge AS cod_mun_dest,"
           "       substr(trim(f.placa), 1, 7) AS veic_id, f.valor_total AS vl_liq_frt, f.valor_sec_cat AS vl_sec_cat,"
           "       f.valor_despacho AS vl_desp, f.valor_pedagio AS vl_pedg, f.valor_outros AS vl_out,"
           "       f.valor_total AS vl_frt, f.uf_placa AS uf_id" +
           fretesDosDocumentos("f.sequencial_nota_saida_frete = CAST(:id_nota_fiscal AS numeric)") +
           " ORDER BY 5, 6, 7, 8";
}

namespace {

// D160: the sender and the addressee of each freight bill, with the cities of their postal codes.
const char* const kD160 = R"(
SELECT DISTINCT 'D160' AS reg, CAST(NULL AS varchar) AS despacho,
       substr(replace(r.cpf_cnpj, ' ', ''), 1, 14) AS cnpj_cpf_rem,
       CASE WHEN r.tipo_entidade = 'J' AND upper(trim(r.rg_inscricao)) <> 'ISENTO'
            THEN substr(norda.so_numero(r.rg_inscricao), 1, 14) END AS ie_rem,
       cr.codigo_municipio_ibge AS cod_mun_ori,
       substr(replace(d.cpf_cnpj, ' ', ''), 1, 14) AS cnpj_cpf_dest,
       CASE WHEN d.tipo_entidade = 'J' AND upper(trim(d.rg_inscricao)) <> 'ISENTO'
            THEN substr(norda.so_numero(d.rg_inscricao), 1, 14) END AS ie_dest,
       cd.codigo_municipio_ibge AS cod_mun_dest
  FROM norda_pec.frete_ctrc f
  JOIN pg_temp.efd_nota_item_mes s ON s.id_nota_fiscal = f.sequencial_nota_saida_frete
                                   AND s.situacao_nfe NOT IN ('C', 'G')
  LEFT JOIN norda_ven.entidade r ON r.codigo_entidade = f.id_entidade_remetente
  LEFT JOIN norda_fin.cep pr ON pr.cep = r.cep
  LEFT JOIN norda_fin.cidade cr ON cr.id_cidade = pr.id_cidade
  LEFT JOIN norda_ven.entidade d ON d.codigo_entidade = f.id_entidade_destinatario
  LEFT JOIN norda_fin.cep pd ON pd.cep = d.cep
  LEFT JOIN norda_fin.cidade cd ON cd.id_cidade = pd.id_cidade
 WHERE f.sequencial_nota_saida_frete = CAST(:id_nota_fiscal AS numeric)
 ORDER BY 3, 6, 4, 7
)";

// D162: the sale notes the document's freight bills carry.
const char* const kD162 = R"(
SELECT DISTINCT 'D162' AS reg, trim(v.modelo) AS cod_mod, substr(trim(v.serie), 1, 4) AS ser, v.documento AS num_doc,
       v.data_emissao AS dt_doc, v.valor_total AS vl_doc, v.total_produtos AS vl_merc,
       trunc(coalesce(v.quantidade_volumes, 0)) AS qtd_vol, v.peso_bruto AS peso_brt, v.peso_liquido AS peso_liq
  FROM norda_pec.frete_ctrc f
  JOIN norda_fis.v_nota_saida_icms v ON v.id_nota_fiscal = f.sequencial_nota_saida
 WHERE f.sequencial_nota_saida_frete = CAST(:id_nota_fiscal AS numeric)
 ORDER BY 5, 2, 3, 4
)";

} // namespace

namespace {

// The models whose documents have D190 lines: the transport notes and the CT-e, and where the
// layout has it the CT-e OS (67).
std::vector<std::string> modelosD190(const efd::Layout& l) {
    std::vector<std::string> m{"07", "08", "8B", "09", "10", "11", "26", "27", "57"};
    if (l.temRecurso(kCteOs)) m.push_back("67");
    return m;
}

} // namespace

// D190: the document's rows per tax situation, CFOP and rate. The situation drops its origin digit
// ("190" is "090"); exempt and other rows (040, 090) carry no base. Every document of the models
// that declare D190.
std::string SqlRegistroD190(const efd::Layout& l) {
    const DocumentoD100 doc = documentoD100("v", "r", modelosD190(l));
    return R"(
WITH r AS (
SELECT v.id_nota_fiscal, v.documento, v.data_emissao, v.serie, v.registro_efd,
       )" + cstD190("v") + R"( AS cst,
       v.cfop, round(v.aliquota_icms, 2) AS aliq, v.valor_contabil, v.base_calculo_icms, v.valor_icms,
       v.valor_reducao_base_calculo
  FROM pg_temp.efd_nota_item_mes v
 WHERE )" + doc.onde + R"(
   AND v.id_item_nota IS NOT NULL
   AND v.cod_sit NOT IN ('02', '03', '04', '05')
)
SELECT 'D190' AS reg, r.cst AS cst_icms, CAST(r.cfop AS varchar) AS cfop, r.aliq AS aliq_icms,
       sum(r.valor_contabil) AS vl_opr,
       sum()" + baseD190("r.cst", "r") + R"() AS vl_bc_icms,
       sum(r.valor_icms) AS vl_icms,
       sum(r.valor_reducao_base_calculo) AS vl_red_bc,
       CAST(NULL AS varchar) AS cod_obs)" + doc.chave + R"(
  FROM r
 GROUP BY )" + doc.agrupa + R"(r.registro_efd, r.cst, r.cfop, r.aliq
 ORDER BY )" + doc.ordem + R"(r.cst, r.cfop, r.aliq
)";
}

// D195: the document's book observations: plain ones, trimmed where the layout trims them
// (kD195TextoAparado), and, where presumed-credit (CAT 66) adjustments have observations of their
// own (kAjustesCat66), those of its adjustments as they stand, apart from the plain ones. Its key column is the document's id it carries anyway.
std::string SqlRegistroD195(const efd::Layout& l) {
    const DocumentoD100 doc = documentoD100("v", "o");
    const bool cat66 = l.temRecurso(kAjustesCat66);
    return R"(
WITH o AS (
    SELECT DISTINCT v.id_nota_fiscal, v.documento, v.data_emissao, v.serie, ol.id_observacao_livro,
           )" + std::string(l.temRecurso(kD195TextoAparado) ? "trim(ol.descricao)" : "ol.descricao") + R"( AS descricao
      FROM pg_temp.efd_nota_item_mes v
      JOIN norda_fis.observacao_livro ol ON ol.id_nota_fiscal = v.id_nota_fiscal
     WHERE )" + doc.onde + R"( AND v.cod_sit NOT IN ('02', '03', '04', '05'))" +
           (cat66 ? R"(
       AND NOT EXISTS (SELECT 1 FROM norda_nfe.nota_fiscal_ajuste a
                        WHERE a.id_observacao_livro = ol.id_observacao_livro AND a.tipo_ajuste = 'PC')
    UNION
    SELECT DISTINCT v.id_nota_fiscal, v.documento, v.data_emissao, v.serie, ol.id_observacao_livro, ol.descricao
      FROM norda_fis.observacao_livro ol
      JOIN norda_nfe.nota_fiscal_ajuste a ON a.id_observacao_livro = ol.id_observacao_livro AND a.tipo_ajuste = 'PC'
      JOIN pg_temp.efd_nota_item_mes v ON v.id_nota_fiscal = ol.id_nota_fiscal
     WHERE )" + doc.onde + R"( AND v.cod_sit NOT IN ('02', '03', '04', '05'))"
                  : std::string()) +
           R"(
)
SELECT 'D195' AS reg, lpad(right(CAST(o.id_observacao_livro AS varchar), 6), 6, '0') AS cod_obs,
       substr(translate(o.descricao, E'\r\n', '  '), 1, 247) AS txt_compl,
       o.id_nota_fiscal, o.id_observacao_livro
  FROM o
 WHERE nullif(trim(o.descricao), '') IS NOT NULL
 ORDER BY )" + doc.ordem + R"(o.id_observacao_livro
)";
}

// D197: under the document's first observation the adjustments of the whole document (the rate
// difference of a purchase with its adjustment code, FUNDERSUL of a sale, each summed per code, item
// and rate, so equal item rows are not one), and, where the layout has
// them (kD197AjustesDaObservacao), under each observation of a CAT 66 adjustment that adjustment's
// sums, none below zero (as C197). Each row ends with 1 on a rate-difference line (`difal`, as C197).
std::string SqlRegistroD197(const efd::Layout& l) {
    return R"(
WITH nota AS (
    SELECT v.*, )" + std::string(l.temRecurso(kAjusteDifalDaNota)
                                     ? "coalesce(nullif(trim(v.cod_ajuste_difal), ''), nullif(trim(c.codigo_ajuste_dif_aliquota), ''))"
                                     : "nullif(trim(c.codigo_ajuste_dif_aliquota), '')") + R"( AS cod_difal,
           e.gerar_registro_d197, e.cons_dif_aliquota_d197, )" DIFAL_PELA_APURACAO R"(,
           coalesce(v.codigo_produto, 'M' || CAST(v.codigo_material AS varchar)) AS cod_item
      FROM pg_temp.efd_nota_item_mes v
      JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa
      LEFT JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = v.sequencial_categoria_entrada
     WHERE v.id_nota_fiscal = CAST(:ID_NOTA_FISCAL AS numeric) AND v.id_item_nota IS NOT NULL
       AND CAST(:PRIMEIRA_OBSERVACAO AS integer) = 1
), ajustes AS (
    SELECT substr(n.cod_difal, 1, 10) AS cod_aj, CAST(NULL AS varchar) AS descr_compl_aj, n.cod_item,
           sum(n.base_calculo_icms_diferencial) AS vl_bc_icms, n.diferencial_aliquota_icms AS aliq_icms,
           sum(CASE WHEN n.cons_dif_aliquota_d197 = 'I' AND NOT n.difal_pela_apuracao THEN n.valor_icms_diferencial
                    ELSE 0 END) AS vl_icms,
           sum(CASE WHEN n.cons_dif_aliquota_d197 = 'O' OR n.difal_pela_apuracao THEN n.valor_icms_diferencial
                    ELSE 0 END) AS vl_outros,
           1 AS difal
      FROM nota n
     WHERE n.tipo_documento = 0 AND n.diferencial_aliquota_icms > 0 AND n.cod_sit NOT IN ('02', '03', '04', '05')
       AND n.gerar_registro_d197 = 1 AND n.cod_difal IS NOT NULL
     GROUP BY substr(n.cod_difal, 1, 10), n.cod_item, n.diferencial_aliquota_icms
    UNION
    SELECT 'MS70000002', NULL, n.cod_item, 0, 0, sum(n.valor_fundersul), 0, 0
      FROM nota n
     WHERE n.tipo_documento = 1 AND n.data_emissao >= TIMESTAMP '2019-03-01' AND n.valor_fundersul > 0
     GROUP BY n.cod_item)" +
           std::string(l.temRecurso(kD197AjustesDaObservacao) ? R"(
    UNION
    SELECT a.cod_ajuste, a.decricao, NULL, greatest(sum(a.base_calculo_icms), 0), sum(a.aliquota_icms),
           greatest(sum(a.valor_icms), 0), greatest(sum(a.outros_valores), 0), 0
      FROM norda_nfe.nota_fiscal_ajuste a
     WHERE a.id_nota_fiscal = CAST(:ID_NOTA_FISCAL AS numeric)
       AND a.id_observacao_livro = CAST(:ID_OBSERVACAO_LIVRO AS numeric) AND a.tipo_ajuste = 'PC'
     GROUP BY a.cod_ajuste, a.decricao)"
                                                               : "") +
           R"(
)
SELECT 'D197' AS reg, a.cod_aj, a.descr_compl_aj, a.cod_item, a.vl_bc_icms, a.aliq_icms, a.vl_icms, a.vl_outros,
       a.difal
  FROM ajustes a
 ORDER BY a.cod_aj, a.cod_item, a.aliq_icms, a.descr_compl_aj
)";
}

// D500: one line per communication bill of the company group (denied and voided numbers left out
// unless kDenegadasInutilizadas writes them); incoming ones by the later of entry and issue date,
// outgoing ones by issue date, those of a profile B company left out. A bill whose rows carry several accounts is still one line (the
// layout allows no two lines of one document): its account is the largest of its rows', as on
// D100. Cancelled bills (02, 03) keep their number and date only.
std::string SqlRegistroD500(const efd::Layout& l) {
    return R"(
WITH d AS (
SELECT v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, trim(v.modelo) AS cod_mod, v.serie,
       v.documento, v.situacao_nfe, v.data_emissao, v.data_saida_entrada, v.valor_total, v.observacoes,
       max(v.cod_cta_item) AS cod_cta, v.cod_sit IN ('02', '03') AS cancelada,
       sum(trunc(coalesce(v.valor_desconto, 0), 2)) AS vl_desc, sum(trunc(coalesce(v.base_calculo_icms, 0), 2)) AS vl_bc_icms,
       sum(trunc(coalesce(v.valor_icms, 0), 2)) AS vl_icms, sum(trunc(coalesce(v.valor_pis, 0), 2)) AS vl_pis,
       sum(trunc(coalesce(v.valor_cofins, 0), 2)) AS vl_cofins
  FROM pg_temp.efd_nota_item_mes v
  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa
 WHERE v.codigo_empresa IN ()" +
           SqlEscopo() + R"()
   AND v.registro_efd = 'D500')" +
           std::string(l.temRecurso(kDenegadasInutilizadas) ? "" : "\n   AND v.cod_sit NOT IN ('04', '05')") + R"(
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       >= CAST(:data_inicial AS timestamp)
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       < CAST(:data_final AS timestamp) + interval '1 day'
   AND (v.tipo_documento = 0 OR coalesce(e.perfil_efd, 'A') <> 'B')
 GROUP BY v.id_nota_fiscal, v.tipo_documento, v.emitente, v.cod_part, v.cod_sit, v.modelo, v.serie, v.documento,
          v.situacao_nfe, v.data_emissao, v.data_saida_entrada, v.valor_total, v.observacoes
)
SELECT 'D500' AS reg,
       CAST(d.tipo_documento AS varchar) AS ind_oper,
       CAST(d.emitente AS varchar) AS ind_emit,
       CASE WHEN NOT d.cancelada THEN d.cod_part END AS cod_part,
       d.cod_mod,
       d.cod_sit,
       substr(norda.retira_espacos(substr(d.serie, 1, 3)), 1, 3) AS ser,
       CAST(NULL AS varchar) AS sub,
       substr(d.documento, 1, 9) AS num_doc,
       d.data_emissao AS dt_doc,
       CASE WHEN NOT d.cancelada THEN d.data_saida_entrada END AS dt_a_p,
       CASE WHEN NOT d.cancelada THEN d.valor_total END AS vl_doc,
       CASE WHEN NOT d.cancelada THEN d.vl_desc END AS vl_desc,
       CASE WHEN NOT d.cancelada THEN d.valor_total END AS vl_serv,
       CASE WHEN NOT d.cancelada THEN '0' END AS vl_serv_nt,
       CASE WHEN NOT d.cancelada THEN '0' END AS vl_terc,
       CASE WHEN NOT d.cancelada THEN '0' END AS vl_da,
       CASE WHEN NOT d.cancelada THEN d.vl_bc_icms END AS vl_bc_icms,
       CASE WHEN NOT d.cancelada THEN d.vl_icms END AS vl_icms,
       CASE WHEN NOT d.cancelada AND nullif(trim(d.observacoes), '') IS NOT NULL
            THEN lpad(right(CAST(d.id_nota_fiscal AS varchar), 6), 6, '0') END AS cod_inf,
       CASE WHEN NOT d.cancelada THEN d.vl_pis END AS vl_pis,
       CASE WHEN NOT d.cancelada THEN d.vl_cofins END AS vl_cofins,
       )" + std::string(l.temRecurso(kD100D500Conta) ? "d.cod_cta" : "CAST(NULL AS varchar) AS cod_cta") + R"(,
       CASE WHEN d.situacao_nfe NOT IN ('C', 'G') THEN '1' END AS tp_assinante,
       d.id_nota_fiscal
  FROM d
 ORDER BY d.data_emissao, d.cod_mod, d.serie, d.documento, d.id_nota_fiscal
)";
}

namespace {

// The rows of a bill the authority has not cancelled or denied.
#define LINHAS_D500 \
    " v.id_nota_fiscal = CAST(:ID_NOTA_FISCAL AS numeric) AND v.id_item_nota IS NOT NULL" \
    " AND v.situacao_nfe NOT IN ('C', 'G')"

// D510: the items of a bill the company issued, numbered.
const char* const kD510 = R"(
SELECT 'D510' AS reg, row_number() OVER (ORDER BY v.numero_item, v.id_item_nota) AS num_item,
       v.codigo_produto AS cod_item, coalesce(cp.codigo, cm.codigo) AS cod_class, trunc(v.quantidade, 3) AS qtd,
       trim(v.unidade_medida) AS unid, round(v.total_item, 2) AS vl_item, coalesce(v.valor_desconto, 0) AS vl_desc,
       v.cst_icms, v.cfop, coalesce(v.base_calculo_icms, 0) AS vl_bc_icms, v.aliquota_icms AS aliq_icms,
       coalesce(v.valor_icms, 0) AS vl_icms, coalesce(v.base_calculo_icms_st, 0) AS vl_bc_icms_uf,
       coalesce(v.valor_icms_st, 0) AS vl_icms_uf, '0' AS ind_rec, CAST(v.id_entidade AS varchar) AS cod_part,
       coalesce(v.valor_pis, 0) AS vl_pis, coalesce(v.valor_cofins, 0) AS vl_cofins, CAST(NULL AS varchar) AS cod_cta
  FROM pg_temp.efd_nota_item_mes v
  JOIN norda_ven.produto p ON p.codigo_produto = v.codigo_produto
  LEFT JOIN norda_mat.material mp ON mp.codigo_material = p.codigo_material
  LEFT JOIN norda_fis.classificacao_item_nfe cp ON cp.id_classificacao_item_nfe = mp.id_classificacao_item_nfe
  LEFT JOIN norda_mat.material mm ON mm.codigo_material = v.codigo_material
  LEFT JOIN norda_fis.classificacao_item_nfe cm ON cm.id_classificacao_item_nfe = mm.id_classificacao_item_nfe
 WHERE)" LINHAS_D500 R"(
   AND v.tipo_documento = 1 AND v.geraregistroitem = 1
 ORDER BY v.numero_item, v.id_item_nota
)";

// D590: the bill's rows per tax situation, CFOP and rate, whatever their accounts.
const char* const kD590 = R"(
SELECT 'D590' AS reg, v.cst_icms, CAST(v.cfop AS varchar) AS cfop, trunc(coalesce(v.aliquota_icms, 0), 2) AS aliq_icms,
       sum(trunc(coalesce(v.valor_contabil, 0), 2)) AS vl_opr, sum(trunc(coalesce(v.base_calculo_icms, 0), 2)) AS vl_bc_icms,
       sum(trunc(coalesce(v.valor_icms, 0), 2)) AS vl_icms,
       sum(trunc(coalesce(v.base_calculo_icms_st, 0), 2)) AS vl_bc_icms_uf,
       sum(trunc(coalesce(v.valor_icms_st, 0), 2)) AS vl_icms_uf,
       sum(trunc(coalesce(v.valor_reducao_base_calculo, 0), 2)) AS vl_red_bc, CAST(NULL AS varchar) AS cod_obs
  FROM pg_temp.efd_nota_item_mes v
 WHERE)" LINHAS_D500 R"(
 GROUP BY v.cst_icms, v.cfop, trunc(coalesce(v.aliquota_icms, 0), 2)
 ORDER BY v.cst_icms, v.cfop, trunc(coalesce(v.aliquota_icms, 0), 2)
)";

#undef LINHAS_D500

constexpr const char* kUltimaNotaD197 = "ultimaNotaD197";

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

// The same, read for the month (`r.sql`: a documentoD100 text) and merged into D100's walk.
Registro doMes(Registro r) {
    r.parametros = {{"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    r.doMes = efd::LeituraDoMes{"Q_RegistroD100", {{"ID_NOTA_FISCAL", efd::coluna("Q_RegistroD100", "ID_NOTA_FISCAL")}}};
    return r;
}

} // namespace

void DeclaraBlocoD(efd::Layout& l) {
    const auto m = F::money();
    const auto d2 = F::decimal(2, kArredonda);
    const auto t2 = F::decimal(2);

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

    Registro d100 = Registro::de("D100", "Q_RegistroD100", SqlRegistroD100(l),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::text(), F::text(),
                                                     F::text(), F::text(), F::text(), F::text(), F::date(), F::date(),
                                                     F::text(), F::text(), m, m, F::text(), m, m, m, m, F::text(),
                                                     F::text(), F::plain(), F::plain()}));
    d100.parametros = {
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    d100.filhos = {"Q_RegistroD101", "Q_RegistroD110", "Q_RegistroD120", "Q_RegistroD130",
                   "Q_RegistroD160", "Q_RegistroD162", "Q_RegistroD190", "Q_RegistroD195"};
    l.com(d100);

    // A CT-e or transport note of another state than the company's (no state is the company's).
    l.com(doMes(filho("D101", SqlRegistroD101(l), Campos::formatados({F::text(), m, m, m}), [](efd::Execucao& e) {
        if (!modeloUmDe(modelosD101())(e)) return false;
        const db::Variant uf = e.Coluna("Q_RegistroD100", "UF");
        const std::string daEmpresa = e.Coluna("Q_Registro0000", "UF").toString();
        return (uf.isNull() ? daEmpresa : uf.toString()) != daEmpresa;
    })));
    const auto d07 = modeloUmDe({"07"});
    const auto d0757 = modeloUmDe({"07", "57"});
    const auto d08 = modeloUmDe({"08", "8B"});
    const auto carga = modeloUmDe({"08", "8B", "09", "10", "11", "26", "27"});
    // A CT-e (57) has no service rows of its own in the file.
    l.com(doMes(filho("D110", SqlRegistroD110(l), Campos::formatados({F::text(), F::plain(), F::text(), m, m}),
                      d07)));
    l.com(doMes(filho("D120", SqlRegistroD120(l),
                      Campos::formatados({F::text(), F::plain(), F::plain(), F::text(), F::text()}), d0757)));
    l.com(filho("D130", SqlRegistroD130(l),
                Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::plain(), F::plain(), F::text(), m, m,
                                    m, m, m, m, F::text()}),
                d08));
    l.com(filho("D160", kD160,
                Campos::formatados({F::text(), F::text(), F::digits(), F::text(14), F::plain(), F::digits(),
                                    F::text(14), F::plain()}),
                carga));
    l.com(filho("D162", kD162,
                Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::date(), m, m, F::plain(), m, m}),
                carga));
    // The models of the layout, read at each document: its source is built from the same feature.
    l.com(doMes(filho("D190", SqlRegistroD190(l),
                      Campos::formatados({F::text(), F::text(), F::text(), d2, d2, d2, d2, d2, F::text()}),
                      [](efd::Execucao& e) { return modeloUmDe(modelosD190(e.layout()))(e); })));
    // The whole document's adjustments go under its first observation only, so they count once;
    // each adjustment's observation takes its own.
    l.com(doMes(filho("D195", SqlRegistroD195(l), Campos::formatados({F::text(), F::text(), F::plain()}))));
    l.filhos("Q_RegistroD195", {"Q_RegistroD197"});
    Registro d197 = Registro::de("D197", "Q_RegistroD197", SqlRegistroD197(l),
                                 Campos::formatados({F::text(), F::text(10), F::text(), F::text(), t2, t2, t2, t2}));
    d197.antesDeAbrir = [](db::Query& q, efd::Execucao& e) {
        const auto nota = static_cast<std::int64_t>(e.Coluna("Q_RegistroD195", "ID_NOTA_FISCAL").toDouble());
        std::int64_t& ultima = e.Numero(kUltimaNotaD197);
        q.ParamByName("ID_NOTA_FISCAL").AsLargeInt(nota);
        // Without the feature the source has no adjustments of the observation's own to bind.
        if (e.layout().temRecurso(kD197AjustesDaObservacao))
            q.ParamByName("ID_OBSERVACAO_LIVRO")
                .AsLargeInt(static_cast<std::int64_t>(e.Coluna("Q_RegistroD195", "ID_OBSERVACAO_LIVRO").toDouble()));
        q.ParamByName("PRIMEIRA_OBSERVACAO").AsInteger(nota != ultima ? 1 : 0);
        ultima = nota;
    };
    l.com(d197);
    // A cancelled document (02, 03) stands alone: the layout admits no line under it.
    for (const std::string& fonte : d100.filhos) {
        efd::Condicao& condicao = l.registro(fonte).condicao;
        condicao = [propria = std::move(condicao)](efd::Execucao& e) {
            return !e.Coluna("Q_RegistroD100", "CANCELADA").toBool() && (!propria || propria(e));
        };
    }

    // The communication bills, each with its items and its totals.
    Registro d500 = Registro::de("D500", "Q_RegistroD500", SqlRegistroD500(l),
                                 Campos::formatados({F::text(), F::text(), F::text(), F::text(), F::text(), F::text(),
                                                     F::text(), F::text(), F::text(), F::date(), F::date(), m, m, m,
                                                     m, m, m, m, m, F::text(), m, m, F::text(),
                                                     F::text()}));
    d500.parametros = {
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    d500.filhos = {"Q_RegistroD510", "Q_RegistroD590"};
    l.com(d500);
    const auto linha500 =
        std::vector<efd::Parametro>{{"ID_NOTA_FISCAL", efd::coluna("Q_RegistroD500", "ID_NOTA_FISCAL")}};
    Registro d510 = Registro::de("D510", "Q_RegistroD510", kD510,
                                 Campos::formatados({F::text(), F::plain(), F::text(), F::text(), F::decimal(3), F::text(),
                                                     d2, t2, F::text(), F::text(), t2, d2, t2, t2, t2, F::text(),
                                                     F::text(), t2, t2, F::text()}));
    d510.parametros = linha500;
    l.com(d510);
    Registro d590 = Registro::de("D590", "Q_RegistroD590", kD590,
                                 Campos::formatados({F::text(), F::text(), F::text(), t2, t2, t2, t2, t2, t2, t2,
                                                     F::text()}));
    d590.parametros = linha500;
    l.com(d590);
}

std::vector<Passo> PassosBlocoD() {
    return {Passo::registro("Q_RegistroD001"), Passo::registro("Q_RegistroD100"), Passo::registro("Q_RegistroD500")};
}

} // namespace efd316
