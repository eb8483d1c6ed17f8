#include "efd/v002-004/BlocosDEGH1_203.h"

#include "efd/engine/Execucao.h"
#include "efd/v002-004/Notas203.h"
#include "efd/v002-004/NotasC203.h"

#include <set>
#include <string>
#include <vector>

namespace efd203 {

namespace {

using F = text::FieldFormat;

// The document `n` the source under D100 or D500 reads: the parent line's note.
const char* const kDoDocumento = "n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)";

} // namespace

std::string NotaDeEstoque(const std::string& n) {
    return "((" + n + ".tipo_documento = 1 AND EXISTS (SELECT 1 FROM norda_mat.nota_saida ns WHERE ns.id_nota_fiscal = " +
           n + ".id_nota_fiscal) AND " + SqlNoPeriodo(n + ".data_emissao") + ")"
           " OR (" + n + ".tipo_documento = 0 AND EXISTS (SELECT 1 FROM norda_mat.nota_entrada ne"
           " WHERE ne.sequencial_nota_entrada = " + n + ".id_nota_fiscal AND " + SqlNoPeriodo("ne.data_livro") + ")))";
}

namespace {

// The transport documents of the file's companies: stock notes `n` whose category feeds D100.
std::string documentosD100() {
    return DaEmpresas("n.codigo_empresa") + " AND " + ComChave("d100") + " AND " + NotaDeEstoque("n");
}

// D100: the transport documents of the file's companies (stock notes whose category feeds D100) and
// the CT-e numbers they voided in the period. A cancelled, denied or voided document keeps its
// number and key only. The model is the category's (08 when it names no transport model); an
// outgoing CT-e's key is that of its freight bill (the first), an outgoing document of another
// model has none; a CT-e the company received carries its own key, as the note stores it.
std::string sqlD100() {
    return R"(WITH n AS (
SELECT n.id_nota_fiscal, n.codigo_empresa, n.tipo_documento, n.emitente, n.id_entidade, n.serie, n.documento,
       n.data_emissao, n.data_saida_entrada, n.valor_total, norda_nfe.situacao_nfe(n) AS situacao, n.chave_acesso,
       coalesce(ce.nota_complemento, cp.nota_complemento, 0) AS complemento, trim(md.codigo) AS modelo,
       e.uf AS uf_empresa
  FROM norda_nfe.nota_fiscal n
  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa)" +
           ComCategoria("n") + R"(
  LEFT JOIN norda_fis.modelo_documento_efd md
         ON md.id_modelo_documento_efd = coalesce(ce.id_modelo_documento_efd, cp.id_modelo_documento_efd)
 WHERE )" + documentosD100() + R"(
), d AS (
SELECT n.*,
       CASE WHEN n.modelo IN ('07', '08', '8B', '09', '10', '11', '26', '27', '57') THEN n.modelo ELSE '08' END AS cod_mod,
       CASE n.situacao WHEN 'C' THEN '02' WHEN 'G' THEN '04' WHEN 'I' THEN '05'
            ELSE CASE WHEN n.complemento = 1 THEN '06' ELSE '00' END END AS cod_sit
  FROM n
), k AS (
SELECT d.*, d.cod_sit IN ('02', '03', '04', '05') AS cancelado,
       CASE WHEN )" + efd::Trecho(kTrechoD100ComChave) + R"( THEN
            (SELECT norda_nfe.chave_acesso_cte(norda.codigo_uf_ibge(d.uf_empresa), f.data_emissao, f.codigo_empresa, 57,
                                               f.serie, f.numero_ctrc, f.id_frete_ctrc)
               FROM norda_pec.frete_ctrc f WHERE f.sequencial_nota_saida_frete = d.id_nota_fiscal
              ORDER BY f.id_frete_ctrc LIMIT 1)
            WHEN d.tipo_documento = 0 AND d.cod_mod = '57' THEN nullif(trim(d.chave_acesso), '')
       END AS chv_cte
  FROM d
)
SELECT 'D100' AS reg, CASE k.tipo_documento WHEN 1 THEN '1' ELSE '0' END AS ind_oper,
       )" + efd::Trecho(kTrechoD100IndEmit) + R"( AS ind_emit,
       CASE WHEN NOT k.cancelado THEN CAST(k.id_entidade AS varchar) END AS cod_part,
       k.cod_mod, k.cod_sit, substr(trim(k.serie), 1, 3) AS ser, CAST(NULL AS varchar) AS sub,
       substr(k.documento, 1, 9) AS num_doc, k.chv_cte,
       CASE WHEN NOT k.cancelado THEN k.data_emissao END AS dt_doc,
       CASE WHEN NOT k.cancelado THEN CASE k.tipo_documento WHEN 1 THEN k.data_saida_entrada
                                       ELSE greatest(k.data_saida_entrada, k.data_emissao) END END AS dt_a_p,
       )" + efd::Trecho(kTrechoD100TpCte) + R"( AS tp_cte,
       CAST(NULL AS varchar) AS chv_cte_ref,
       CASE WHEN NOT k.cancelado THEN k.valor_total END AS vl_doc,
       CASE WHEN NOT k.cancelado THEN (SELECT coalesce(sum(i.valor_desconto), 0) FROM norda_nfe.item_nota i
                                        WHERE i.id_nota_fiscal = k.id_nota_fiscal) END AS vl_desc,
       CASE WHEN NOT k.cancelado THEN '9' END AS ind_frt,
       CASE WHEN NOT k.cancelado THEN k.valor_total END AS vl_serv,
       CASE WHEN NOT k.cancelado THEN CASE k.tipo_documento WHEN 1 THEN norda_fis.base_icms(k.id_nota_fiscal)
                                       ELSE norda_mat.f_base_icms(k.id_nota_fiscal) END END AS vl_bc_icms,
       CASE WHEN NOT k.cancelado THEN CASE k.tipo_documento WHEN 1 THEN norda_fis.valor_icms(k.id_nota_fiscal)
                                       ELSE norda_mat.f_valor_icms(k.id_nota_fiscal) END END AS vl_icms,
       CASE WHEN NOT k.cancelado THEN CASE k.tipo_documento
            WHEN 1 THEN (SELECT coalesce(sum(t.base_calculo), 0) FROM norda_fis.tributacao_saida t
                          WHERE t.sequencial_nota_saida = k.id_nota_fiscal AND t.codigo_tipo_imposto = 1
                            AND t.codigo_tipo_tributacao <> 1)
            ELSE (SELECT coalesce(sum(t.base_calculo), 0) FROM norda_mat.tributacao_entrada t
                   WHERE t.sequencial_nota_entrada = k.id_nota_fiscal AND t.codigo_tipo_imposto = 1
                     AND t.codigo_tipo_tributacao <> 1) END END AS vl_nt,
       CAST(NULL AS varchar) AS cod_inf, CAST(NULL AS varchar) AS cod_cta,
       k.id_nota_fiscal, k.cancelado, 1 AS grupo, k.codigo_empresa, k.data_emissao AS ordem_data
  FROM k
)" + efd::Trecho(kTrechoD100Inutilizados) + R"(
 ORDER BY grupo, codigo_empresa, ordem_data, ser, num_doc, id_nota_fiscal)";
}

// The CT-e numbers the file's companies voided in the period: their number and situation alone.
std::string d100Inutilizados() {
    return R"(UNION ALL
SELECT 'D100', '1', '0', NULL, '57', '05', substr(trim(i.serie), 1, 3), NULL, substr(i.numero, 1, 9),
       NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
       NULL, TRUE, 2, i.codigo_empresa, i.data_criacao
  FROM pkg_inutilizacao_cte.ppl_inutilizacao_cte(CAST(:data_inicial AS timestamp), CAST(:data_final AS timestamp)) i
 WHERE )" + DaEmpresas("i.codigo_empresa");
}

// The transport-service line of a document without lines of its own.
const char* const kServicoTransporte = "'SERVICO TRANSPORTE'";

// The incoming line `i`'s item code: a bought material's or product's own code where it names it,
// else "M" and the material.
std::string codigoItemEntrada(const std::string& i) {
    return "CASE WHEN (m.tipo_material IN ('M', 'S') AND " + i + ".codigo_produto LIKE 'M%') OR m.tipo_material = 'P'"
           " THEN " + i + ".codigo_produto ELSE 'M' || CAST(" + i + ".codigo_material AS varchar) END";
}

// The lines D110 writes for the documents `documentos` (a condition over the note `n`), as `x`
// (numero_item, id_item_nota, cod_item, valor): a document's lines (its service lines when
// outgoing, its bought lines when incoming), or one transport-service line (id 0) for a document
// without them.
std::string linhasD110(const std::string& documentos) {
    return "WITH n AS (SELECT n.* FROM norda_nfe.nota_fiscal n" + ComCategoria("n") + " WHERE " + documentos +
           " AND " + ComChave("d110") + " AND norda_nfe.situacao_nfe(n) <> 'C'),"
           " x AS ("
           " SELECT i.numero_item, i.id_item_nota, " + CodigoItemSaida("i") + " AS cod_item, i.total_item AS valor"
           "   FROM n JOIN norda_mat.item_nota_servico i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "  WHERE n.tipo_documento = 1 AND " + efd::Trecho(kTrechoD110Servico) +
           " UNION ALL"
           " SELECT i.numero_item, i.id_item_nota, " + efd::Trecho(kTrechoD110CodigoEntrada) + ", i.total_item"
           "   FROM n JOIN norda_mat.item_entrada i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "   LEFT JOIN norda_mat.material m ON m.codigo_material = i.codigo_material WHERE n.tipo_documento = 0"
           " UNION ALL"
           " SELECT 1, 0, " + kServicoTransporte + ", n.valor_total FROM n"
           "  WHERE NOT EXISTS (SELECT 1 FROM norda_mat.item_nota_servico i WHERE i.id_nota_fiscal = n.id_nota_fiscal"
           "                       AND n.tipo_documento = 1)"
           "    AND NOT EXISTS (SELECT 1 FROM norda_mat.item_entrada i WHERE i.id_nota_fiscal = n.id_nota_fiscal"
           "                       AND n.tipo_documento = 0))";
}

// D110: the lines of the D100 line's document.
std::string sqlD110() {
    return linhasD110(kDoDocumento) +
           " SELECT 'D110' AS reg, " + efd::Trecho(kTrechoD110NumItem) + " AS num_item, x.cod_item,"
           "        coalesce(x.valor, 0) AS vl_serv, '0' AS vl_outr"
           "   FROM x ORDER BY x.numero_item, x.id_item_nota";
}

// The freight bill `f` of the outgoing document (the first), when its category feeds `registro`.
std::string freteDoDocumento(const std::string& registro, const std::string& junta = {}) {
    return " FROM norda_nfe.nota_fiscal n" + ComCategoria("n") +
           " JOIN LATERAL (SELECT x.* FROM norda_pec.frete_ctrc x WHERE x.sequencial_nota_saida_frete = n.id_nota_fiscal"
           "                ORDER BY x.id_frete_ctrc LIMIT 1) f ON true"
           " LEFT JOIN norda_fin.cidade co ON co.id_cidade = f.id_cidade_coleta"
           " LEFT JOIN norda_fin.cidade cd ON cd.id_cidade = f.id_cidade_entrega" +
           junta + " WHERE " + kDoDocumento + " AND n.tipo_documento = 1 AND " + ComChave(registro) +
           " AND norda_nfe.situacao_nfe(n) <> 'C'";
}

std::string sqlD120() {
    return "SELECT 'D120' AS reg, to_char(co.codigo_municipio_ibge, 'FM0000000') AS cod_mun_orig,"
           "       to_char(cd.codigo_municipio_ibge, 'FM0000000') AS cod_mun_dest,"
           "       substr(trim(f.placa), 1, 7) AS veic_id, f.uf_placa AS uf_id" + freteDoDocumento("d120");
}

std::string sqlD130() {
    return "SELECT 'D130' AS reg, CAST(NULL AS varchar) AS cod_part_consg, CAST(NULL AS varchar) AS cod_part_red,"
           "       CASE WHEN f.quempaga = 0 THEN '1' ELSE '2' END AS ind_frt_red,"
           "       to_char(co.codigo_municipio_ibge, 'FM0000000') AS cod_mun_orig,"
           "       to_char(cd.codigo_municipio_ibge, 'FM0000000') AS cod_mun_dest,"
           "       substr(trim(f.placa), 1, 7) AS veic_id, f.valor_total AS vl_liq_frt, f.valor_sec_cat AS vl_sec_cat,"
           "       f.valor_despacho AS vl_desp, f.valor_pedagio AS vl_pedg, f.valor_outros AS vl_out,"
           "       f.valor_total AS vl_frt, f.uf_placa AS uf_id" + freteDoDocumento("d130");
}

// An entity's registration as D160 writes it: its digits for a legal entity, none for any other or
// for an exempt one.
std::string inscricao(const std::string& e) {
    return "CASE WHEN " + e + ".tipo_entidade = 'J' AND upper(trim(" + e + ".rg_inscricao)) <> 'ISENTO'"
           " THEN nullif(regexp_replace(" + e + ".rg_inscricao, '[^0-9]', '', 'g'), '') END";
}

// The layout's rule `trecho` over the entity `e`'s columns, as `x`.
std::string daEntidade(const char* trecho, const std::string& e) {
    return "(SELECT " + efd::Trecho(trecho) + " FROM (SELECT " + e + ".cpf_cnpj, " + e + ".rg_inscricao, " + e +
           ".tipo_entidade) x)";
}

std::string sqlD160() {
    return "SELECT 'D160' AS reg, CAST(NULL AS varchar) AS despacho,"
           "       " + daEntidade(kTrechoD160CnpjCpf, "er") + " AS cnpj_cpf_rem, " +
           daEntidade(kTrechoD160Inscricao, "er") + " AS ie_rem,"
           "       to_char(" + efd::Trecho(kTrechoD160MunicipioOrigem) + ", 'FM0000000') AS cod_mun_ori,"
           "       " + daEntidade(kTrechoD160CnpjCpf, "ed") + " AS cnpj_cpf_dest, " +
           daEntidade(kTrechoD160Inscricao, "ed") + " AS ie_dest,"
           "       to_char(" + efd::Trecho(kTrechoD160MunicipioDestino) + ", 'FM0000000') AS cod_mun_dest" +
           freteDoDocumento(
               "d160",
               " LEFT JOIN norda_ven.entidade er ON er.codigo_entidade = f.id_entidade_remetente"
               " LEFT JOIN norda_fin.cep pr ON pr.cep = er.cep LEFT JOIN norda_fin.cidade cr ON cr.id_cidade = pr.id_cidade"
               " LEFT JOIN norda_ven.entidade ed ON ed.codigo_entidade = f.id_entidade_destinatario"
               " LEFT JOIN norda_fin.cep pd ON pd.cep = ed.cep LEFT JOIN norda_fin.cidade cdd ON cdd.id_cidade = pd.id_cidade");
}

// D162: the sales note the freight bill carries.
std::string sqlD162() {
    return "SELECT 'D162' AS reg,"
           "       CASE WHEN trim(mc.codigo) IN ('08', '8B', '09', '10', '11', '26', '27') THEN trim(mc.codigo) ELSE '08' END"
           "           AS cod_mod,"
           "       substr(trim(c.serie), 1, 3) AS ser, substr(c.documento, 1, 9) AS num_doc, c.data_emissao AS dt_doc,"
           "       c.valor_total AS vl_doc, c.total_produtos AS vl_merc, " + efd::Trecho(kTrechoD162Volumes) + " AS qtd_vol,"
           "       c.peso_bruto AS peso_brt, c.peso_liquido AS peso_liq" +
           freteDoDocumento(
               "d162",
               " JOIN norda_nfe.nota_fiscal c ON c.id_nota_fiscal = f.sequencial_nota_saida"
               " LEFT JOIN norda_ven.categoria_pedido cc ON cc.sequencial_categoria_pedido = c.sequencial_categoria_pedido"
               " LEFT JOIN norda_fis.modelo_documento_efd mc ON mc.id_modelo_documento_efd = cc.id_modelo_documento_efd");
}

// The ICMS situation of a line as D190 and D590 write it: its last two digits, 040 when it has none.
std::string cst(const std::string& i) {
    return "lpad(right(coalesce(nullif(trim(" + i + ".cst_icms), ''), '40'), 2), 3, '0')";
}

// D190: the document's lines per ICMS situation, CFOP and rate (its service lines when outgoing, its
// bought lines when incoming); a document without lines by its ICMS rows (outgoing) or its totals
// (incoming). The base of an exempt or other line (040, 090) counts 0.
std::string sqlD190() {
    return "WITH n AS (SELECT n.* FROM norda_nfe.nota_fiscal n" + ComCategoria("n") + " WHERE " + kDoDocumento +
           " AND " + ComChave("d100") + " AND " + Utilizavel("n") + "),"
           " l AS ("
           " SELECT " + cst("i") + " AS cst, i.cfop, coalesce(i.aliquota_icms, 0) AS aliquota,"
           "        CASE n.tipo_documento WHEN 1 THEN i.quantidade * i.valor_unitario ELSE i.total_item END AS opr,"
           "        i.base_calculo_icms AS bc, i.valor_icms AS icms,"
           "        CASE n.tipo_documento WHEN 1 THEN i.valor_reducao_base_calculo ELSE 0 END AS red,"
           "        CASE n.tipo_documento WHEN 1 THEN norda_fis.base_icms(n.id_nota_fiscal)"
           "             ELSE norda_mat.f_base_icms(n.id_nota_fiscal) END AS base_da_nota"
           "   FROM n JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "  WHERE (n.tipo_documento = 1 AND i.tableoid = 'norda_mat.item_nota_servico'::regclass)"
           "     OR (n.tipo_documento = 0 AND i.tableoid = 'norda_mat.item_entrada'::regclass)"
           " UNION ALL " + efd::Trecho(kTrechoD190SaidaSemServicos) +
           " UNION ALL"
           " SELECT " + efd::Trecho(kTrechoD190CstEntrada) + ","
           "        (SELECT max(t.codigo_natureza_operacao) FROM norda_mat.tributacao_entrada t"
           "          WHERE t.sequencial_nota_entrada = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1),"
           "        norda_mat.f_aliquota_icms(n.id_nota_fiscal), n.valor_total, norda_mat.f_base_icms(n.id_nota_fiscal),"
           "        norda_mat.f_valor_icms(n.id_nota_fiscal), 0, norda_mat.f_base_icms(n.id_nota_fiscal)"
           "   FROM n WHERE n.tipo_documento = 0"
           "    AND NOT EXISTS (SELECT 1 FROM norda_mat.item_entrada i WHERE i.id_nota_fiscal = n.id_nota_fiscal))"
           " SELECT 'D190' AS reg, coalesce(l.cst, '090') AS cst_icms, to_char(l.cfop, 'FM0000') AS cfop,"
           "        l.aliquota AS aliq_icms, coalesce(sum(l.opr), 0) AS vl_opr,"
           "        coalesce(sum(" + efd::Trecho(kTrechoD190Base) + "), 0) AS vl_bc_icms,"
           "        coalesce(sum(l.icms), 0) AS vl_icms, coalesce(sum(l.red), 0) AS vl_red_bc, CAST(NULL AS varchar) AS cod_obs"
           "   FROM l WHERE l.cfop IS NOT NULL"
           "  GROUP BY coalesce(l.cst, '090'), l.cfop, l.aliquota"
           "  ORDER BY 2, 3, 4";
}

// The lines of an outgoing stock note without service lines: its ICMS rows per CFOP and rate, at
// the note's accounting value of each.
const char* const kD190SaidaSemServicos =
    "SELECT CASE min(t.codigo_tipo_tributacao) WHEN 1 THEN '000' WHEN 2 THEN '040' ELSE '090' END,"
    "       t.codigo_natureza_operacao, coalesce(t.aliquota, 0),"
    "       pkg_nota_saida.valor_contabil_cfop_aliquota(CAST(:data_inicial AS timestamp),"
    "           CAST(:data_final AS timestamp), n.codigo_empresa, t.codigo_natureza_operacao, n.id_nota_fiscal, t.aliquota),"
    "       sum(t.base_calculo) FILTER (WHERE t.codigo_tipo_tributacao = 1),"
    "       sum(t.imposto_debitado) FILTER (WHERE t.codigo_tipo_tributacao = 1), 0, norda_fis.base_icms(n.id_nota_fiscal)"
    "  FROM n JOIN norda_fis.tributacao_saida t ON t.sequencial_nota_saida = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1"
    " WHERE n.tipo_documento = 1"
    "   AND NOT EXISTS (SELECT 1 FROM norda_mat.item_nota_servico i WHERE i.id_nota_fiscal = n.id_nota_fiscal)"
    " GROUP BY n.id_nota_fiscal, n.codigo_empresa, t.codigo_natureza_operacao, t.aliquota";

// The CST of an incoming note without lines: the smallest taxation of its ICMS rows.
const char* const kD190CstEntrada =
    "(SELECT CASE min(t.codigo_tipo_tributacao) WHEN 1 THEN '000' WHEN 2 THEN '040' ELSE '090' END"
    "   FROM norda_mat.tributacao_entrada t WHERE t.sequencial_nota_entrada = n.id_nota_fiscal"
    "    AND t.codigo_tipo_imposto = 1)";

// The communication bills `n` of the file's companies in the period (their category feeds D500):
// incoming ones, and outgoing ones unless the file's profile is B: the header company's as 0000
// writes it (a company without one is B; 2009's file is always B).
std::string contasD500() {
    return DaEmpresas("n.codigo_empresa") + " AND " + ComChave("d500") + " AND " + NoPeriodo("n") +
           " AND (n.tipo_documento = 0 OR " + SqlPerfilDoArquivo() + " <> 'B')";
}

// A bill's text that is more than blanks and line breaks: 0450 declares a text with its line breaks
// made blanks and trimmed, so a text of line breaks alone has no line there and D500 names none.
std::string temTexto(const std::string& coluna) {
    return "nullif(trim(regexp_replace(" + coluna + ", '\\s+', ' ', 'g')), '') IS NOT NULL";
}

// D500: the communication and telecommunication bills of the file's companies (notes whose category
// feeds D500): incoming ones, and outgoing ones unless the header company's profile is B. A
// cancelled bill (and, in the layouts of kD500SemDadosAte05, a denied one) keeps its number and date
// only.
std::string sqlD500() {
    return R"(WITH n AS (
SELECT n.*, norda_nfe.situacao_nfe(n) AS situacao, trim(md.codigo) AS modelo_categoria,
       coalesce(ce.efd_registro0450, cp.efd_registro0450, 0) AS declara_texto
  FROM norda_nfe.nota_fiscal n)" +
           ComCategoria("n") + R"(
  LEFT JOIN norda_fis.modelo_documento_efd md
         ON md.id_modelo_documento_efd = coalesce(ce.id_modelo_documento_efd, cp.id_modelo_documento_efd)
 WHERE )" + contasD500() + R"(
), d AS (
SELECT n.*, CASE n.situacao WHEN 'C' THEN '02'
                 ELSE CASE WHEN n.situacao = 'G' AND n.emitente = 0 THEN '04'
                           WHEN n.finalidade = 2 THEN '06' ELSE '00' END END AS cod_sit
  FROM n
), s AS (
SELECT d.*, d.cod_sit IN ('02', '03')
            OR (CAST(:sem_dados_ate_05 AS integer) = 1 AND d.cod_sit IN ('04', '05')) AS cancelado,
       (SELECT coalesce(sum(i.valor_desconto), 0) FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = d.id_nota_fiscal) AS desconto,
       (SELECT coalesce(sum(i.base_calculo_icms), 0) FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = d.id_nota_fiscal) AS bc,
       (SELECT coalesce(sum(i.valor_icms), 0) FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = d.id_nota_fiscal) AS icms,
       (SELECT coalesce(sum(i.valor_pis), 0) FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = d.id_nota_fiscal) AS pis,
       (SELECT coalesce(sum(i.valor_cofins), 0) FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = d.id_nota_fiscal) AS cofins
  FROM d
)
SELECT 'D500' AS reg, CAST(s.tipo_documento AS varchar) AS ind_oper, CAST(s.emitente AS varchar) AS ind_emit,
       CASE WHEN NOT s.cancelado THEN CAST(s.id_entidade AS varchar) END AS cod_part,
       CASE WHEN s.modelo_categoria IN ('21', '22') THEN s.modelo_categoria ELSE '22' END AS cod_mod, s.cod_sit,
       )" + efd::Trecho(kTrechoD500Serie) + R"( AS ser, CAST(NULL AS varchar) AS sub,
       substr(s.documento, 1, 9) AS num_doc, s.data_emissao AS dt_doc,
       CASE WHEN NOT s.cancelado THEN s.data_saida_entrada END AS dt_a_p,
       CASE WHEN NOT s.cancelado THEN s.valor_total END AS vl_doc,
       CASE WHEN NOT s.cancelado THEN s.desconto END AS vl_desc,
       CASE WHEN NOT s.cancelado THEN s.valor_total END AS vl_serv,
       CASE WHEN NOT s.cancelado THEN 0 END AS vl_serv_nt,
       CASE WHEN NOT s.cancelado THEN 0 END AS vl_terc,
       CASE WHEN NOT s.cancelado THEN 0 END AS vl_da,
       CASE WHEN NOT s.cancelado THEN s.bc END AS vl_bc_icms,
       CASE WHEN NOT s.cancelado THEN s.icms END AS vl_icms,
       CASE WHEN NOT s.cancelado AND CASE WHEN CAST(:texto_fisco AS integer) = 1
                                          THEN )" + temTexto("s.informacoes_adicionais_fisco") + R"(
                                          ELSE s.declara_texto = 1 AND )" + temTexto("s.observacoes") + R"( END
            THEN lpad(right(CAST(s.id_nota_fiscal AS varchar), 6), 6, '0') END AS cod_inf,
       CASE WHEN NOT s.cancelado THEN s.pis END AS vl_pis,
       CASE WHEN NOT s.cancelado THEN s.cofins END AS vl_cofins,
       CAST(NULL AS varchar) AS cod_cta,
       )" + efd::Trecho(kTrechoD500TpAssinante) + R"( AS tp_assinante,
       s.id_nota_fiscal, s.cancelado
  FROM s
 ORDER BY s.codigo_empresa, s.data_emissao, s.serie, s.documento, s.id_nota_fiscal)";
}

// The lines D510 writes of the outgoing bills `contas` (a condition over the note `n` and its
// category): the bill in force, its line `i` with its material `m` and the material's class `ci`.
std::string linhasD510(const std::string& contas) {
    return "  FROM norda_nfe.nota_fiscal n JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" +
           ComCategoria("n") +
           "  LEFT JOIN norda_mat.material m ON m.codigo_material = i.codigo_material"
           "  LEFT JOIN norda_fis.classificacao_item_nfe ci ON ci.id_classificacao_item_nfe = m.id_classificacao_item_nfe"
           " WHERE " + contas + " AND n.tipo_documento = 1 AND " + ComChave("d510") +
           "   AND norda_nfe.situacao_nfe(n) <> 'C' AND " + efd::Trecho(kTrechoD510Linha);
}

// D510: the lines of an outgoing bill, each total as block C takes a single one (the layout's line
// total truncated to the cent).
std::string sqlD510() {
    return "SELECT 'D510' AS reg, row_number() OVER (ORDER BY i.numero_item, i.id_item_nota) AS num_item,"
           "       " + CodigoItemSaida("i") + " AS cod_item, ci.codigo AS cod_class, i.quantidade AS qtd,"
           "       trim(i.unidade_medida) AS unid,"
           "       trunc(" + notasC::SqlTotalItem() + ", 2) AS vl_item, i.valor_desconto AS vl_desc,"
           "       " + cst("i") + " AS cst_icms, to_char(i.cfop, 'FM0000') AS cfop, i.base_calculo_icms AS vl_bc_icms,"
           "       i.aliquota_icms AS aliq_icms, i.valor_icms AS vl_icms, i.base_calculo_icms_st AS vl_bc_icms_st,"
           "       i.valor_icms_st AS vl_icms_st, '0' AS ind_rec, CAST(n.id_entidade AS varchar) AS cod_part,"
           "       i.valor_pis AS vl_pis, i.valor_cofins AS vl_cofins, CAST(NULL AS varchar) AS cod_cta" +
           linhasD510(kDoDocumento) + " ORDER BY i.numero_item, i.id_item_nota";
}

// The code of the bill's complementary text as 0460 declares it (the last six digits of its id), in the
// layouts that point to it (kD590CodigoObservacao, bound when the source opens); else none.
std::string codigoObservacao() {
    return "CASE WHEN CAST(:codigo_observacao AS integer) = 1 AND nullif(trim(n.observacoes), '') IS NOT NULL"
           " THEN lpad(right(CAST(n.id_nota_fiscal AS varchar), 6), 6, '0') END";
}

// D590: the bill's lines per ICMS situation, CFOP and rate; a bill without lines by its ICMS rows.
// The operation is the sum of the layout's line totals truncated to the cent and the reduction is of
// the line total, as block C sums and reduces them.
std::string sqlD590() {
    return "WITH n AS (SELECT n.* FROM norda_nfe.nota_fiscal n" + ComCategoria("n") + " WHERE " + kDoDocumento +
           " AND " + ComChave("d590") + " AND norda_nfe.situacao_nfe(n) <> 'C')"
           " SELECT 'D590' AS reg, " + cst("i") + " AS cst_icms, to_char(i.cfop, 'FM0000') AS cfop,"
           "        coalesce(i.aliquota_icms, 0) AS aliq_icms,"
           "        trunc(sum(" + notasC::SqlTotalItem() + "), 2) AS vl_opr,"
           "        trunc(sum(i.base_calculo_icms), 2) AS vl_bc_icms, trunc(sum(i.valor_icms), 2) AS vl_icms,"
           "        trunc(sum(i.base_calculo_icms_st), 2) AS vl_bc_icms_uf, trunc(sum(i.valor_icms_st), 2) AS vl_icms_uf,"
           "        coalesce(sum(CASE WHEN coalesce(i.aliquota_reducao, 0) > 0"
           "                          THEN round(" + notasC::SqlTotalItem() + " * i.aliquota_reducao / 100, 2) END), 0)"
           "            AS vl_red_bc,"
           "        max(" + codigoObservacao() + ") AS cod_obs"
           "   FROM n JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "  GROUP BY 2, 3, 4"
           " UNION ALL"
           " SELECT 'D590', (SELECT CASE t.codigo_tipo_tributacao WHEN 1 THEN '000' WHEN 2 THEN '040' ELSE '090' END"
           "                   FROM norda_fis.tributacao_saida t WHERE t.sequencial_nota_saida = n.id_nota_fiscal"
           "                    AND t.codigo_tipo_imposto = 1 ORDER BY t.id_tributacao_saida LIMIT 1),"
           "        (SELECT to_char(max(t.codigo_natureza_operacao), 'FM0000') FROM norda_fis.tributacao_saida t"
           "          WHERE t.sequencial_nota_saida = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1),"
           "        norda_fis.aliquota_icms(n.id_nota_fiscal), round(n.valor_total, 2), norda_fis.base_icms(n.id_nota_fiscal),"
           "        norda_fis.valor_icms(n.id_nota_fiscal), 0, 0, 0, " + codigoObservacao() +
           "   FROM n WHERE n.tipo_documento = 1"
           "    AND NOT EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal)"
           " ORDER BY 2, 3, 4";
}

std::vector<efd::Parametro> periodo() {
    return {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
}

// A source under the document line `pai`: bound to its note.
efd::Registro doDocumento(const std::string& codigo, std::string sql, std::vector<F> formatos, const std::string& pai,
                          bool comPeriodo = false) {
    efd::Registro r = efd::Registro::de(codigo, "Q_Registro" + codigo, std::move(sql),
                                        efd::Campos::formatados(std::move(formatos)));
    if (comPeriodo) r.parametros = periodo();
    r.parametros.push_back({"id_nota_fiscal", efd::coluna(pai, "ID_NOTA_FISCAL")});
    return r;
}

// Written under a document line of one of the models, when the document is not cancelled.
efd::Condicao dosModelos(std::set<std::string> modelos) {
    return [modelos = std::move(modelos)](efd::Execucao& e) {
        return !e.Coluna("Q_RegistroD100", "CANCELADO").toBool() &&
               modelos.count(e.Coluna("Q_RegistroD100", "COD_MOD").toString()) > 0;
    };
}

// 1 when the layout of the run has the feature, else 0.
efd::Valor recurso(const char* nome) {
    return [nome](efd::Execucao& e) { return db::Variant(e.layout().temRecurso(nome) ? 1 : 0); };
}

std::vector<F> texto(int n) {
    return std::vector<F>(static_cast<std::size_t>(n), F::text());
}

} // namespace

std::string SqlLinhasD110DoPeriodo() {
    // The documents D100 writes in force, of model 07 (whose D110 lines it writes).
    const std::string documentos =
        "n.id_nota_fiscal IN (SELECT n.id_nota_fiscal FROM norda_nfe.nota_fiscal n" + ComCategoria("n") +
        " LEFT JOIN norda_fis.modelo_documento_efd md"
        " ON md.id_modelo_documento_efd = coalesce(ce.id_modelo_documento_efd, cp.id_modelo_documento_efd)"
        " WHERE " + documentosD100() + " AND trim(md.codigo) = '07' AND " + Utilizavel("n") + ")";
    return "(" + linhasD110(documentos) + " SELECT x.id_item_nota, x.cod_item FROM x)";
}

std::string SqlLinhasD510DoPeriodo() {
    return "(SELECT i.id_item_nota, " + CodigoItemSaida("i") + " AS cod_item" + linhasD510(contasD500()) + ")";
}

// Block D of 2011: the transport documents of the file's companies with the records their models
// carry, and their communication bills; no D195, as in the first half of 2012.
void fontesBlocoD203(efd::Layout& l) {
    const F t = F::text(), m = F::money(), d = F::date(), p = F::plain();

    // The clauses the older layouts state otherwise, with their 2011 texts. An incoming document's
    // issuer is its note's; the key is that of an outgoing CT-e's freight bill, and an outgoing
    // document of another model has a TP_CT-e without one.
    l.trecho(kTrechoD100IndEmit, "CASE k.tipo_documento WHEN 1 THEN '0' ELSE CAST(k.emitente AS varchar) END");
    l.trecho(kTrechoD100ComChave, "d.tipo_documento = 1 AND d.cod_mod = '57' AND d.situacao NOT IN ('C', 'G')");
    l.trecho(kTrechoD100TpCte, "CASE WHEN NOT k.cancelado AND k.tipo_documento = 1"
                               " AND (k.cod_mod <> '57' OR k.chv_cte IS NOT NULL) THEN '0' END");
    l.trecho(kTrechoD100Inutilizados, d100Inutilizados());
    // D110 numbers its lines from 1, writes every service line and codes a bought one by its material's
    // kind; D160 names the parties by their digits and cities.
    l.trecho(kTrechoD110NumItem, "row_number() OVER (ORDER BY x.numero_item, x.id_item_nota)");
    l.trecho(kTrechoD110Servico, "true");
    l.trecho(kTrechoD110CodigoEntrada, codigoItemEntrada("i"));
    l.trecho(kTrechoD160CnpjCpf, "regexp_replace(x.cpf_cnpj, '[^0-9]', '', 'g')");
    l.trecho(kTrechoD160Inscricao, inscricao("x"));
    l.trecho(kTrechoD160MunicipioOrigem, "cr.codigo_municipio_ibge");
    l.trecho(kTrechoD160MunicipioDestino, "cdd.codigo_municipio_ibge");
    l.trecho(kTrechoD162Volumes, "trunc(coalesce(c.quantidade_volumes, 0))");
    l.trecho(kTrechoD190Base, "CASE WHEN l.cst IN ('040', '090') OR l.base_da_nota = 0 THEN 0 ELSE l.bc END");
    l.trecho(kTrechoD190SaidaSemServicos, kD190SaidaSemServicos);
    l.trecho(kTrechoD190CstEntrada, kD190CstEntrada);
    l.trecho(kTrechoD500Serie, "substr(norda.retira_espacos(s.serie), 1, 3)");
    l.trecho(kTrechoD500TpAssinante, "CASE WHEN NOT s.cancelado THEN '1' END");
    l.trecho(kTrechoD510Linha, "true");

    efd::Registro d100 = efd::Registro::de(
        "D100", "Q_RegistroD100", sqlD100(),
        efd::Campos::formatados({t, t, t, t, t, t, F::text(3), t, F::text(9), t, d, d, t, t, m, m, t, m, m, m, m, t, t}));
    d100.parametros = periodo();
    d100.filhos = {"Q_RegistroD110", "Q_RegistroD120", "Q_RegistroD130", "Q_RegistroD160", "Q_RegistroD162",
                   "Q_RegistroD190"};
    l.substitui(d100);
    const std::set<std::string> rodoviarios = {"08", "8B"};
    const std::set<std::string> comCarga = {"08", "8B", "09", "10", "11", "26", "27"};
    const std::set<std::string> analiticos = {"07", "08", "8B", "09", "10", "11", "26", "27", "57"};

    efd::Registro d110 = doDocumento("D110", sqlD110(), {t, p, F::text(60), m, m}, "Q_RegistroD100");
    d110.condicao = dosModelos({"07"});
    l.substitui(d110);
    efd::Registro d120 = doDocumento("D120", sqlD120(), texto(5), "Q_RegistroD100");
    d120.condicao = dosModelos({"07"});
    l.substitui(d120);
    efd::Registro d130 = doDocumento("D130", sqlD130(), {t, t, t, t, t, t, t, m, m, m, m, m, m, t}, "Q_RegistroD100");
    d130.condicao = dosModelos(rodoviarios);
    l.substitui(d130);
    efd::Registro d160 = doDocumento("D160", sqlD160(), texto(8), "Q_RegistroD100");
    d160.condicao = dosModelos(comCarga);
    l.substitui(d160);
    efd::Registro d162 = doDocumento("D162", sqlD162(), {t, t, F::text(3), F::text(9), d, m, m, p, F::decimal(2),
                                                         F::decimal(2)},
                                     "Q_RegistroD100");
    d162.condicao = dosModelos(comCarga);
    l.substitui(d162);
    efd::Registro d190 = doDocumento("D190", sqlD190(), {t, t, t, F::decimal(2), m, m, m, m, t}, "Q_RegistroD100", true);
    d190.condicao = dosModelos(analiticos);
    l.substitui(d190);

    efd::Registro d500 = efd::Registro::de(
        "D500", "Q_RegistroD500", sqlD500(),
        efd::Campos::formatados({t, t, t, t, t, t, t, t, F::text(9), d, d, m, m, m, m, m, m, m, m, t, m, m, t, t}));
    d500.parametros = periodo();
    d500.parametros.push_back({"codigo_empresa", efd::empresa()});
    d500.parametros.push_back({"texto_fisco", recurso(kD500TextoFisco)});
    d500.parametros.push_back({"sem_dados_ate_05", recurso(kD500SemDadosAte05)});
    d500.filhos = {"Q_RegistroD510", "Q_RegistroD590"};
    l.substitui(d500);
    const efd::Condicao emVigor = [](efd::Execucao& e) { return !e.Coluna("Q_RegistroD500", "CANCELADO").toBool(); };
    efd::Registro d510 = doDocumento("D510", sqlD510(),
                                     {t, p, F::text(60), t, F::decimal(3), F::text(6), m, m, t, t, m, m, m, m, m, t, t,
                                      m, m, t},
                                     "Q_RegistroD500");
    d510.condicao = emVigor;
    l.substitui(d510);
    efd::Registro d590 = doDocumento("D590", sqlD590(), {t, t, t, m, m, m, m, m, m, m, t}, "Q_RegistroD500");
    d590.parametros.push_back({"codigo_observacao", recurso(kD590CodigoObservacao)});
    d590.condicao = emVigor;
    l.substitui(d590);
    // D001 moves when either group has a document.
    l.parametro("Q_RegistroD001", "tem_movimento", efd::indicador([](efd::Execucao& e) {
        return e.TemLinhas("Q_RegistroD100") || e.TemLinhas("Q_RegistroD500");
    }));
}

} // namespace efd203
