#include "efd/v002-004/BlocoC203.h"
#include "efd/v002-004/Fontes203.h"
#include "efd/v002-004/NotasC203.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Leiaute316.h"

#include <algorithm>
#include <string>
#include <vector>

namespace efd203 {

using namespace notasC;

namespace {

using efd::Campos;
using efd::Laco;
using efd::Registro;

std::string colunaC100(efd::Execucao& e, const char* coluna) {
    const db::Variant v = e.Coluna("Q_RegistroC100", coluna);
    return v.isNull() ? std::string() : v.toString();
}

// The note's lines under C100 follow its model, and a cancelled, denied or voided note stands
// alone: the layout admits no line under it.
efd::Condicao modeloUmDe(std::vector<std::string> modelos) {
    return [modelos = std::move(modelos)](efd::Execucao& e) {
        const std::string sit = colunaC100(e, "COD_SIT");
        if (sit == "02" || sit == "03" || sit == "04" || sit == "05") return false;
        return std::find(modelos.begin(), modelos.end(), colunaC100(e, "COD_MOD")) != modelos.end();
    };
}

// A record under each C100 line, read for its note.
Registro daNota(const std::string& codigo, std::string sql, int campos, Laco laco, efd::Condicao condicao) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, std::move(sql), Campos::texto(campos), laco);
    r.parametros = {{"id_nota_fiscal", efd::coluna("Q_RegistroC100", "ID_NOTA_FISCAL")}};
    r.condicao = std::move(condicao);
    return r;
}

// The note of a C100 line with its category.
std::string daNotaC100() {
    return "  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)";
}

// The note has its C110 line (a note has one at most): a text, not cancelled, its category with
// C110's switch, of the notes the layout gives the line (kTrechoC110Emissor).
std::string comC110() {
    return " AND " + efd::Trecho(kTrechoC110Texto) + " IS NOT NULL AND " + SqlSituacao() + " NOT IN ('02', '03') AND " +
           SqlChave("c110") + efd::Trecho(kTrechoC110Emissor);
}

// 2011's C110: the complementary text of a note issued by the participant or, a sale, of a category
// with C114's switch.
const char* const kEmissorC110 = " AND ((n.tipo_documento = 0 AND n.emitente = 1)"
                                 "      OR (n.tipo_documento = 1"
                                 "          AND (n.emitente = 1 OR coalesce(cp.efd_registroc114, 0) = 1)))";

// 2011's rural producer's purchase: a line of CST 0 in CFOP 2101 of a note taken from the
// producer's file (origin FE), when the company does not print that tax in its books.
const char* const kSemImpostoDoProdutor = "(n.tipo_documento = 0 AND n.origem = 'FE'"
                                          " AND ltrim(coalesce(i.cst_icms, 'x'), '0') = '' AND i.cfop = 2101"
                                          " AND coalesce(pp.imprime_imposto_livros, 1) = 0)";

// A line `i` of a note `n` with item lines (C170) that C170 leaves out for its quantity truncated to
// nothing, when the note has other lines C170 writes: C190 and C100 leave it out too, so that they
// add the values the item lines write. A note left with no item line keeps its lines.
std::string itemCortadoC170(const std::string& i) {
    return "(" + i + ".quantidade > 0 AND trunc(" + i + ".quantidade, 3) = 0 AND NOT (n.emitente = 0 AND " +
           SqlModeloNota() + " = '55') AND EXISTS (SELECT 1 FROM norda_nfe.item_nota x WHERE x.id_nota_fiscal = " +
           i + ".id_nota_fiscal AND trunc(x.quantidade, 3) > 0))";
}

// C100: the incoming notes, the outgoing ones, then the NF-e numbers voided in the period. A
// cancelled, denied or voided note is written up to its number; one of situation 08 up to its
// date, without access key; any other whole. The note's amounts are its lines' sums; a line C170
// leaves out for its quantity (itemCortadoC170) is no part of them, and its value is taken off the
// note's total and products. VL_IPI is the IPI its lines carry, the sum of its C190 lines' VL_IPI,
// when they carry any; else the IPI of its stock-side tax rows (empty without them).
std::string sqlC100() {
    const std::string nota = R"(
SELECT CASE n.tipo_documento WHEN 0 THEN 1 ELSE 2 END AS parte, n.id_nota_fiscal, n.tipo_documento, n.emitente,
       CAST(n.id_entidade AS varchar) AS cod_part, )" + SqlModeloNota() + R"( AS cod_mod, )" +
                             efd::Trecho(kTrechoC100Situacao) + R"( AS cod_sit,
       substr()" + efd::Trecho(kTrechoSerieC100) + R"(, 1, 3) AS ser, substr(n.documento, 1, 9) AS num_doc, n.serie, n.documento,
       n.chave_acesso, n.data_emissao, greatest(n.data_saida_entrada, n.data_emissao) AS data_e_s,
       n.valor_total - coalesce(c.vl_opr, 0) AS valor_total, n.total_produtos - coalesce(c.total_item, 0) AS total_produtos,
       n.origem, n.forma_pagamento, n.modalidade_frete,
       coalesce(s.vl_desc, 0) AS vl_desc, coalesce(s.vl_frt, 0) AS vl_frt, coalesce(s.vl_out_da, 0) AS vl_out_da,
       CASE WHEN norda_nfe.situacao_nfe(n) = 'C' OR coalesce(s.sem_imposto, FALSE)
            THEN 0 ELSE coalesce(s.vl_bc_icms, 0) END AS vl_bc_icms,
       CASE WHEN norda_nfe.situacao_nfe(n) = 'C' OR coalesce(s.sem_imposto, FALSE)
            THEN 0 ELSE coalesce(s.vl_icms, 0) END AS vl_icms,
       coalesce(s.vl_bc_icms_st, 0) AS vl_bc_icms_st, coalesce(s.vl_icms_st, 0) AS vl_icms_st,
       CASE WHEN coalesce(s.vl_ipi, 0) <> 0 THEN s.vl_ipi ELSE
       CASE n.tipo_documento
            WHEN 0 THEN (SELECT sum(t.imposto_creditado) FROM norda_mat.tributacao_entrada t
                          WHERE t.sequencial_nota_entrada = n.id_nota_fiscal AND t.codigo_tipo_imposto = 2)
            ELSE (SELECT sum(t.imposto_debitado) FROM norda_mat.nota_saida ns
                    JOIN norda_fis.tributacao_saida t ON t.sequencial_nota_saida = ns.sequencial_nota_saida
                   WHERE ns.id_nota_fiscal = n.id_nota_fiscal AND t.codigo_tipo_imposto = 2) END END AS vl_ipi,
       coalesce(s.vl_pis, 0) AS vl_pis, coalesce(s.vl_cofins, 0) AS vl_cofins, s.total_item
  FROM norda_nfe.nota_fiscal n)" + SqlJuntaCategoria() + R"(
  LEFT JOIN norda_pec.parametros pp ON pp.codigo_empresa = n.codigo_empresa
  LEFT JOIN LATERAL (
       SELECT sum(i.valor_desconto) AS vl_desc, sum(i.valor_frete) AS vl_frt, sum(i.despesas_acessorias) AS vl_out_da,
              sum(i.base_calculo_icms) AS vl_bc_icms, sum(i.valor_icms) AS vl_icms,
              sum(i.base_calculo_icms_st) AS vl_bc_icms_st, sum(i.valor_icms_st) AS vl_icms_st,
              sum(i.valor_pis) AS vl_pis, sum(i.valor_cofins) AS vl_cofins, sum(i.total_item) AS total_item,
              sum(i.valor_ipi) AS vl_ipi,
              bool_or()" + efd::Trecho(kTrechoSemImpostoDoProdutor) + R"() AS sem_imposto
         FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND NOT )" + itemCortadoC170("i") + R"() s ON TRUE
  LEFT JOIN LATERAL (
       SELECT )" + efd::Trecho(kTrechoVlOprC190) + R"( AS vl_opr, sum(i.total_item) AS total_item
         FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND )" + itemCortadoC170("i") + R"() c ON TRUE
 WHERE )" + SqlDaEmpresa() + " AND " + SqlNoPeriodo() + " AND " + SqlChave("c100");
    const std::string curta = "d.cod_sit IN ('02', '03', '04', '05')";
    // A note of situation 08 (special regime, a sale billed on a coupon) keeps its key, dates and
    // values as a note in force: its C190 lines carry them, and C100's totals are their sums.
    const std::string semValores = curta;
    const auto valor = [&](const std::string& texto) { return "CASE WHEN NOT " + semValores + " THEN " + texto + " END"; };
    return R"(
SELECT 'C100' AS reg, CAST(d.tipo_documento AS varchar) AS ind_oper, CAST(d.emitente AS varchar) AS ind_emit,
       CASE WHEN NOT )" + curta + R"( THEN d.cod_part END AS cod_part, d.cod_mod, d.cod_sit, d.ser, d.num_doc,
       CASE WHEN NOT )" + semValores + R"( AND d.emitente = 0 AND d.cod_mod = '55' THEN d.chave_acesso END AS chv_nfe,
       CASE WHEN NOT )" + curta + " THEN " + SqlData("d.data_emissao") + R"( END AS dt_doc,
       )" + valor(SqlData("d.data_e_s")) + R"( AS dt_e_s,
       )" + valor(SqlDinheiro("d.valor_total")) + R"( AS vl_doc,
       )" + valor("CASE d.forma_pagamento WHEN 0 THEN '0' WHEN 1 THEN '1' WHEN 2 THEN '9' END") + R"( AS ind_pgto,
       )" + valor(SqlDinheiro("d.vl_desc")) + R"( AS vl_desc,
       )" + valor("'0,00'") + R"( AS vl_abat_nt,
       )" + valor("CASE WHEN d.emitente = 0 AND d.cod_mod = '55' THEN '0,00'"
                  " WHEN d.tipo_documento = 0 AND d.origem IN ('FE', 'ES') AND coalesce(d.total_item, 0) <> d.valor_total"
                  " THEN " + SqlDinheiro("d.total_produtos") + " ELSE " + SqlDinheiro("d.valor_total") + " END") +
           R"( AS vl_merc,
       )" + valor("CASE d.modalidade_frete WHEN 0 THEN '1' WHEN 2 THEN '2' ELSE '9' END") + R"( AS ind_frt,
       )" + valor(SqlDinheiro("d.vl_frt")) + R"( AS vl_frt,
       )" + valor("'0,00'") + R"( AS vl_seg,
       )" + valor(SqlDinheiro("d.vl_out_da")) + R"( AS vl_out_da,
       )" + valor(SqlDinheiro("d.vl_bc_icms")) + R"( AS vl_bc_icms,
       )" + valor(SqlDinheiro("d.vl_icms")) + R"( AS vl_icms,
       )" + valor(SqlDinheiro("d.vl_bc_icms_st")) + R"( AS vl_bc_icms_st,
       )" + valor(SqlDinheiro("d.vl_icms_st")) + R"( AS vl_icms_st,
       )" + valor(SqlDinheiro("d.vl_ipi")) + R"( AS vl_ipi,
       )" + valor(SqlDinheiro("d.vl_pis")) + R"( AS vl_pis,
       )" + valor(SqlDinheiro("d.vl_cofins")) + R"( AS vl_cofins,
       )" + valor("'0,00'") + R"( AS vl_pis_st,
       )" + valor("'0,00'") + R"( AS vl_cofins_st,
       d.id_nota_fiscal
  FROM ()" + nota + efd::Trecho(kTrechoC100Inutilizadas) + R"() d
 ORDER BY d.parte, d.data_emissao, d.serie, d.documento, d.id_nota_fiscal
)";
}

// 2011's C100 part of the NF-e numbers voided in the period, after the notes' parts.
std::string inutilizadasC100() {
    return R"(
UNION ALL
SELECT 3, NULL, 1, 0, NULL, '55', '05', i.serie, substr(i.numero, 1, 9), i.serie, i.numero, NULL, NULL, NULL,
       NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
  FROM pkg_inutilizacao_nfe.ppl_inutilizacao_nfe(CAST(:data_inicial AS timestamp), CAST(:data_final AS timestamp)) i
 WHERE i.codigo_empresa IN ()" + efd::Trecho(efd316::kEscopoEmpresas) + ")";
}

std::string sqlC110() {
    return "SELECT 'C110' AS reg, " + SqlCodigoInformacao("n.id_nota_fiscal") + " AS cod_inf, " +
           efd::Trecho(kTrechoC110Texto) + " AS txt_compl, n.id_nota_fiscal\n" + daNotaC100() + comC110();
}

// C113: the note itself, when it gives back goods (an incoming note of origin DS, an outgoing one
// of origin DE), bound to its C110 line.
std::string sqlC113() {
    return "SELECT 'C113' AS reg, CAST(n.tipo_documento AS varchar) AS ind_oper, CAST(n.emitente AS varchar) AS ind_emit,"
           " CAST(n.id_entidade AS varchar) AS cod_part, coalesce(" + SqlModeloCategoria() + ", '55') AS cod_mod,"
           " n.serie AS ser, CAST(NULL AS varchar) AS sub, substr(n.documento, 1, 9) AS num_doc, " +
           SqlData("n.data_emissao") + " AS dt_doc\n" + daNotaC100() + comC110() +
           " AND ((n.tipo_documento = 0 AND n.origem = " + efd::Trecho(kTrechoOrigemDevolucaoC113) +
           ") OR (n.tipo_documento = 1 AND n.origem = 'DE'))"
           " AND " + SqlChave("c113");
}

// C114: the coupons of the note's exit at a fiscal printer; a printer without a model is written
// as the printer C400 declares ("2D"): the layout admits only coupon models here. A child of C110,
// as C113 and C115 are: a note without its C110 line has none.
std::string sqlC114() {
    return "SELECT 'C114' AS reg, coalesce(nullif(trim(pm.codigo), ''), '2D') AS cod_mod,"
           " substr(trim(p.numero_serie), 1, 20) AS ecf_fab, substr(trim(p.codigo_pdv), 1, 3) AS ecf_cx,"
           " substr(trim(ns.numero_cupom), 1, 6) AS num_doc, " + SqlData("ns.data_cupom") + " AS dt_doc"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal"
           "\n  JOIN norda_fin.pdv p ON p.id_pdv = ns.sequencial_pdv"
           "\n  LEFT JOIN norda_fis.modelo_documento_efd pm ON pm.id_modelo_documento_efd = p.id_modelo_documento_efd"
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 1" + comC110() +
           " AND " + SqlChave("c114") + "\n ORDER BY ns.sequencial_nota_saida";
}

// C115: the pick-up place, the note's own company, and the delivery place of the sale's order.
std::string sqlC115() {
    return R"(SELECT 'C115' AS reg, '0' AS ind_carga,
       CASE WHEN e.tipo_pessoa = 'J' THEN translate(e.cgc, '.-/', '') END AS cnpj_col,
       translate(e.inscricao_estadual, '.-/', '') AS ie,
       CASE WHEN e.tipo_pessoa = 'F' THEN translate(e.cgc, '.-/', '') END AS cpf_col,
       to_char(ce2.codigo_municipio_ibge, 'FM0000000') AS cod_mun_col,
       CASE WHEN en.tipo_entidade = 'J' THEN norda.so_numero(n.cpf_cnpj) END AS cnpj_entg,
       CASE WHEN en.tipo_entidade IS DISTINCT FROM 'E' THEN norda.so_numero(n.rg_inscricao) END AS ie_entg,
       CASE WHEN en.tipo_entidade = 'F' THEN norda.so_numero(n.cpf_cnpj) END AS cpf_entg,
       to_char(cg.codigo_municipio_ibge, 'FM0000000') AS cod_mun_entg
  FROM norda_nfe.nota_fiscal n)" + SqlJuntaCategoria() + R"(
  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal
  JOIN norda_ven.pedido pe ON pe.id_pedido = ns.id_pedido
  JOIN norda_fin.cidade cg ON cg.id_cidade = pe.id_cidade_entrega
  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
  LEFT JOIN norda_fin.cep ep ON ep.cep = e.cep
  LEFT JOIN norda_fin.cidade ce2 ON ce2.id_cidade = ep.id_cidade
  LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade
 WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 1)" + comC110() + " AND " +
           SqlChave("c115") + "\n ORDER BY ns.sequencial_nota_saida";
}

// C120: the import declarations of an incoming note's lines with PIS or COFINS.
std::string sqlC120() {
    return "SELECT 'C120' AS reg, CAST(n.cod_doc_imp AS varchar) AS cod_doc_imp,"
           " n.numero_declaracao_importacao AS num_doc_imp, " + SqlDinheiro("sum(i.valor_pis)") +
           " AS pis_imp, " + SqlDinheiro("sum(i.valor_cofins)") + " AS cofins_imp, n.num_acdraw"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 0"
           "   AND coalesce(ce.efd_registroc120, 0) = 1 AND coalesce(ce.importacao, 0) = 1"
           "   AND (i.valor_pis > 0 OR i.valor_cofins > 0)"
           "\n GROUP BY n.num_acdraw, n.cod_doc_imp, n.numero_declaracao_importacao"
           "\n ORDER BY 2, 3, 6";
}

// C130: the ISSQN, IRRF and social security of the note's exit, one row per exit; the first is
// written, in the exits' order.
std::string sqlC130() {
    const auto soma = [](const char* tipo, const char* coluna) {
        return SqlDinheiro(std::string("coalesce(sum(CASE WHEN t.codigo_tipo_imposto = ") + tipo + " THEN t." + coluna +
                           " END), 0)");
    };
    return "SELECT 'C130' AS reg, " + SqlDinheiro("n.valor_total") + " AS vl_serv_nt, " + soma("11", "base_calculo") +
           " AS vl_bc_issqn, " + soma("11", "imposto_debitado") + " AS vl_issqn, " + soma("5", "base_calculo") +
           " AS vl_bc_irrf, " + soma("5", "imposto_debitado") + " AS vl_irrf, " + soma("6", "base_calculo") +
           " AS vl_bc_prev, " + soma("6", "imposto_debitado") + " AS vl_prev"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal"
           "\n  JOIN norda_fis.tributacao_saida t ON t.sequencial_nota_saida = ns.sequencial_nota_saida"
           " AND t.codigo_tipo_imposto IN (11, 5, 6)"
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 1 AND " +
           SqlChave("c130") + "\n GROUP BY ns.sequencial_nota_saida, n.valor_total\n ORDER BY ns.sequencial_nota_saida";
}

// C140: the note's titles, receivable of a sale, payable of a purchase; the first by due date
// and number is written.
std::string sqlC140() {
    const std::string colunas =
        "'C140' AS reg, CAST(n.emitente AS varchar) AS ind_emit,"
        " CASE et.codigo_especie WHEN 'DUP' THEN '00' WHEN 'CHQ' THEN '01' ELSE '99' END AS ind_tit,"
        " et.descricao AS desc_tit, CAST(t.numero_titulo AS varchar) AS num_tit, '1' AS qtd_parc, " +
        SqlDinheiro("t.valor") + " AS vl_tit";
    return "SELECT d.* FROM (SELECT " + colunas + ", t.id_titulo_receber AS chave, 'R' AS tipo, t.data_vencimento"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_fin.relacionamento_titulo_receber r ON r.id_nota_fiscal = n.id_nota_fiscal"
           "\n  JOIN norda_fin.titulo_receber t ON t.id_titulo_receber = r.id_titulo_receber"
           "\n  LEFT JOIN norda_fin.especie_titulo et ON et.sequencial_especie_titulo = t.sequencial_especie_titulo"
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 1 AND " +
           SqlChave("c140") +
           "\nUNION"
           "\nSELECT " + colunas + ", t.id_titulo_pagar, 'P', t.data_vencimento"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_mat.vencimentos_nota v ON v.id_nota_fiscal = n.id_nota_fiscal"
           "\n  JOIN norda_fin.titulo_pagar t ON t.id_titulo_pagar = v.id_titulo_pagar"
           "\n  LEFT JOIN norda_fin.especie_titulo et ON et.sequencial_especie_titulo = t.sequencial_especie_titulo"
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 0 AND " +
           SqlChave("c140") + ") d\n ORDER BY d.data_vencimento, d.chave";
}

// C141: the instalment of C140's title: its number among the titles of the note's exits (a
// receivable) or of the entries that hold it (a payable) by due date; a payable title no entry
// holds is instalment 1.
std::string sqlC141() {
    const std::string linha = "SELECT DISTINCT 'C141' AS reg, CAST(x.num_parc AS varchar) AS num_parc, " +
                              SqlData("x.data_vencimento") + " AS dt_vcto, " + SqlDinheiro("x.valor") +
                              " AS vl_parc, x.data_vencimento, x.chave";
    return "SELECT d.reg, d.num_parc, d.dt_vcto, d.vl_parc FROM (" + linha + R"(
  FROM (SELECT t.id_titulo_receber AS chave, t.data_vencimento, t.valor,
               row_number() OVER (ORDER BY t.data_vencimento, t.id_titulo_receber) AS num_parc
          FROM norda_fin.titulo_receber t
         WHERE t.id_titulo_receber IN (
               SELECT r2.id_titulo_receber FROM norda_fin.relacionamento_titulo_receber r2
                WHERE r2.id_nota_fiscal IN (SELECT r.id_nota_fiscal FROM norda_fin.relacionamento_titulo_receber r
                                             WHERE r.id_titulo_receber = CAST(:chave_receber AS numeric)))) x
 WHERE x.chave = CAST(:chave_receber AS numeric)
UNION
)" + linha + R"(
  FROM (SELECT t.id_titulo_pagar AS chave, t.data_vencimento, t.valor,
               row_number() OVER (ORDER BY t.data_vencimento, t.id_titulo_pagar) AS num_parc
          FROM norda_fin.titulo_pagar t
         WHERE t.id_titulo_pagar IN (
               SELECT v2.id_titulo_pagar FROM norda_mat.vencimentos_nota v2
                WHERE v2.id_nota_fiscal IN (SELECT v.id_nota_fiscal FROM norda_mat.vencimentos_nota v
                                             WHERE v.id_titulo_pagar = CAST(:chave_pagar AS numeric)))
        UNION ALL
        SELECT t.id_titulo_pagar, t.data_vencimento, t.valor, 1
          FROM norda_fin.titulo_pagar t
         WHERE t.id_titulo_pagar = CAST(:chave_pagar AS numeric)
           AND NOT EXISTS (SELECT 1 FROM norda_mat.vencimentos_nota v WHERE v.id_titulo_pagar = t.id_titulo_pagar)) x
 WHERE x.chave = CAST(:chave_pagar AS numeric)) d
 WHERE EXISTS (SELECT 1 FROM norda_nfe.nota_fiscal n)" + SqlJuntaCategoria() + R"(
                WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND )" + SqlChave("c141") + R"()
 ORDER BY d.data_vencimento, d.num_parc)";
}

// C160: the volumes of a sale; a carrier's own document as recipient declares no participant.
std::string sqlC160() {
    return "SELECT 'C160' AS reg,"
           " CASE WHEN coalesce(translate(n.cpf_cnpj, '.-/', ''), '') = coalesce(translate(e.cgc, '.-/', ''), '')"
           "      THEN NULL ELSE CAST(n.id_entidade AS varchar) END AS cod_part,"
           " n.placa_veiculo AS veic_id, " + SqlSimples("n.quantidade_volumes") + " AS qtd_vol, " +
           SqlDinheiro("n.peso_bruto") + " AS peso_brt, " + SqlDinheiro("n.peso_liquido") +
           " AS peso_liq, n.uf_placa AS uf_id,"
           " CASE WHEN coalesce(translate(n.cpf_cnpj, '.-/', ''), '') = coalesce(translate(e.cgc, '.-/', ''), '')"
           "      THEN 0 ELSE coalesce(n.id_entidade, 0) END AS codigo_participante"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  LEFT JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa AND e.ramo_atividade = 'TRAN'"
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND n.tipo_documento = 1 AND " +
           SqlChave("c160");
}

// 2011's C170 leaves out an incoming line whose material has products but none main.
const char* const kLinhasC170 = " AND NOT (n.tipo_documento = 0 AND im.codigo_material IS NOT NULL"
                                "          AND EXISTS (SELECT 1 FROM norda_ven.produto pp"
                                "                       WHERE pp.codigo_material = im.codigo_material)"
                                "          AND NOT EXISTS (SELECT 1 FROM norda_ven.produto pp"
                                "                           WHERE pp.codigo_material = im.codigo_material"
                                "                             AND pp.principal = 1))";

// C170: the note's lines with a quantity, numbered over those written, of the layout's lines
// (kTrechoC170Linhas).
std::string sqlC170() {
    const auto d4 = [](const std::string& v) {
        return "replace(to_char(trunc(CAST(" + v + " AS numeric), 4), 'FM9999999999999990.0000'), '.', ',')";
    };
    return "SELECT 'C170' AS reg, CAST(row_number() OVER (ORDER BY i.numero_item, i.id_item_nota) AS varchar) AS num_item, " +
           SqlCodigoItem() + " AS cod_item, " + efd::Trecho(kTrechoDescrComplC170) + " AS descr_compl,"
           " replace(to_char(trunc(i.quantidade, 3), 'FM9999999999999990.00000'), '.', ',') AS qtd,"
           " nullif(trim(i.unidade_medida), '') AS unid, " + SqlDinheiro("i.total_item") + " AS vl_item, " +
           SqlDinheiro("i.valor_desconto") + " AS vl_desc, '1' AS ind_mov, " + SqlCst3("i.cst_icms") + " AS cst_icms, " +
           SqlCfop("i.cfop") + " AS cfop, " + SqlCfop("i.cfop") + " AS cod_nat, " + SqlDinheiro("i.base_calculo_icms") +
           " AS vl_bc_icms, " + SqlDinheiro("i.aliquota_icms") + " AS aliq_icms, " + SqlDinheiro("i.valor_icms") +
           " AS vl_icms, " + SqlDinheiro("i.base_calculo_icms_st") + " AS vl_bc_icms_st, " +
           SqlDinheiro("i.aliquota_icms_st") + " AS aliq_st, " + SqlDinheiro("i.valor_icms_st") +
           " AS vl_icms_st, '0' AS ind_apur, " + SqlCst2("i.cst_ipi") + " AS cst_ipi, NULL AS cod_enq, " +
           SqlDinheiro("i.base_calculo_ipi") + " AS vl_bc_ipi, " + SqlDinheiro("i.aliquota_ipi") + " AS aliq_ipi, " +
           SqlDinheiro("i.valor_ipi") + " AS vl_ipi, " + SqlCst2("i.cst_pis") + " AS cst_pis, NULL AS vl_bc_pis, " +
           SqlDinheiro("i.aliquota_pis") + " AS aliq_pis, '0' AS quant_bc_pis, " + d4("i.aliquota_pis") +
           " AS aliq_pis_quant, " + SqlDinheiro("i.valor_pis") + " AS vl_pis, " + SqlCst2("i.cst_cofins") +
           " AS cst_cofins, NULL AS vl_bc_cofins, " + SqlDinheiro("i.aliquota_cofins") +
           " AS aliq_cofins, '0' AS quant_bc_cofins, " + d4("i.aliquota_cofins") + " AS aliq_cofins_quant, " +
           SqlDinheiro("i.valor_cofins") + " AS vl_cofins, NULL AS cod_cta, i.id_item_nota"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + SqlJuntaItem() +
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND " + SqlChave("c170") + " AND " +
           SqlSituacao() + " NOT IN ('02', '03', '04', '05')"
           " AND NOT (n.emitente = 0 AND " + SqlModeloNota() + " = '55') AND trunc(i.quantidade, 3) > 0" +
           efd::Trecho(kTrechoC170Linhas) + "\n ORDER BY i.numero_item, i.id_item_nota";
}

// C172: a sale's line carries no ISSQN.
std::string sqlC172() {
    return "SELECT 'C172' AS reg, '0,00' AS vl_bc_issqn, '0,00' AS aliq_issqn, '0,00' AS vl_issqn"
           "\n  FROM norda_nfe.item_nota i"
           "\n  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal" + SqlJuntaCategoria() +
           "\n WHERE i.id_item_nota = CAST(:id_item_nota AS numeric) AND n.tipo_documento = 1 AND " + SqlChave("c172");
}

} // namespace

std::string SqlValorOperacaoC190(bool linhasArredondadas) {
    const std::string valor =
        "i.total_item + i.valor_frete + i.valor_seguro + i.valor_icms_st + i.valor_ipi + i.despesas_acessorias";
    if (!linhasArredondadas) return "sum(" + valor + " - i.valor_desconto)";
    return "sum(round(" + valor + ", 2) - round(i.valor_desconto, 2))";
}

namespace {

// 2011's C190 sums the ST of a purchase's lines with an ST base.
const char* const kIcmsStEntradaC190 = "CASE WHEN i.base_calculo_icms_st <> 0 THEN i.valor_icms_st ELSE 0 END";

// C190: the note's lines per CST, CFOP and rate (a purchase, a sale), or, a purchase without lines
// (a bill of energy or communication), one line from its ICMS rows.
std::string sqlC190() {
    // A producer's purchase whose taxes the company's books leave out.
    const std::string semImposto = efd::Trecho(kTrechoSemImpostoDoProdutor);
    const std::string daNota = "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
                               "\n  LEFT JOIN norda_pec.parametros pp ON pp.codigo_empresa = n.codigo_empresa";
    const std::string onde = "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND " + SqlChave("c190") +
                             " AND " + SqlSituacao() + " NOT IN ('02', '03', '04', '05')";
    const std::string entrada =
        "SELECT 1 AS parte, CASE WHEN bool_and(" + semImposto + ") THEN '000' ELSE " + SqlCst3("i.cst_icms") +
        " END AS cst_icms, " + SqlCfop("i.cfop") + " AS cfop,"
        " CASE WHEN bool_and(" + semImposto + ") THEN '0,00' ELSE " + SqlDinheiro("coalesce(i.aliquota_icms, 0)") +
        " END AS aliq_icms, " + SqlDinheiro(efd::Trecho(kTrechoVlOprC190)) + " AS vl_opr,"
        " CASE WHEN bool_and(" + semImposto + ") THEN '0,00' ELSE " + SqlDinheiro("sum(i.base_calculo_icms)") +
        " END AS vl_bc_icms,"
        " CASE WHEN bool_and(" + semImposto + ") THEN '0,00' ELSE " + SqlDinheiro("sum(i.valor_icms)") +
        " END AS vl_icms, " + SqlDinheiro("sum(i.base_calculo_icms_st)") + " AS vl_bc_icms_st, " +
        SqlDinheiro("sum(" + efd::Trecho(kTrechoC190IcmsStEntrada) + ")") + " AS vl_icms_st, " +
        SqlDinheiro("sum(" + SqlReducaoPelaTaxa() + ")") + " AS vl_red_bc, " + SqlDinheiro("sum(i.valor_ipi)") +
        " AS vl_ipi" + daNota + "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + onde +
        " AND n.tipo_documento = 0 AND NOT " + itemCortadoC170("i") + "\n GROUP BY i.cst_icms, i.cfop, coalesce(i.aliquota_icms, 0)";
    const std::string semItens =
        "SELECT 2, '000', (SELECT " + SqlCfop("t.codigo_natureza_operacao") + " FROM norda_mat.tributacao_entrada t"
        " WHERE t.sequencial_nota_entrada = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1"
        " ORDER BY t.id_tributacao_entrada LIMIT 1), " +
        SqlDinheiro("coalesce((SELECT max(t.aliquota) FROM norda_mat.tributacao_entrada t"
                    " WHERE t.sequencial_nota_entrada = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1), 0)") +
        ", " + SqlDinheiro("n.valor_total") + ", " + SqlDinheiro("norda_mat.f_base_icms(n.id_nota_fiscal)") + ", " +
        SqlDinheiro("norda_mat.f_valor_icms(n.id_nota_fiscal)") + ", '0,00', '0,00', '0,00', '0,00'" + daNota + onde +
        " AND n.tipo_documento = 0"
        " AND NOT EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal)";
    const std::string saida =
        "SELECT 3, " + SqlCst3("i.cst_icms") + ", " + SqlCfop("i.cfop") + ", " +
        SqlDinheiro("coalesce(i.aliquota_icms, 0)") + ", " + SqlDinheiro(efd::Trecho(kTrechoVlOprC190)) + ", " +
        SqlDinheiro("sum(" + SqlBaseReduzidaSaida() + ")") + ", " + SqlDinheiro("sum(i.valor_icms)") + ", " +
        SqlDinheiro("sum(i.base_calculo_icms_st)") + ", " + SqlDinheiro("sum(i.valor_icms_st)") + ", " +
        SqlDinheiro("sum(" + SqlReducaoSaida() + ")") + ", " + SqlDinheiro("sum(i.valor_ipi)") + daNota +
        "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + onde +
        " AND n.tipo_documento = 1 AND NOT " + itemCortadoC170("i") + "\n GROUP BY i.cst_icms, i.cfop, coalesce(i.aliquota_icms, 0)";
    return "SELECT 'C190' AS reg, d.cst_icms, d.cfop, d.aliq_icms, d.vl_opr, d.vl_bc_icms, d.vl_icms, d.vl_bc_icms_st,"
           " d.vl_icms_st, d.vl_red_bc, d.vl_ipi, " + efd::Trecho(kTrechoC190Observacao) + " AS cod_obs FROM (" +
           entrada + "\nUNION ALL\n" + semItens + "\nUNION ALL\n" + saida +
           ") d\n ORDER BY d.parte, d.cst_icms, d.cfop, d.aliq_icms";
}

} // namespace

namespace {

void declaraC100(efd::Layout& l) {
    const auto todos = std::vector<std::string>{"01", "1B", "04", "55"};
    // The clauses of 2011's notes an older layout states otherwise.
    l.trecho(kTrechoSerieC100, "norda.retira_espacos(n.serie)");
    l.trecho(kTrechoC100Situacao, SqlSituacao("n", true));
    l.trecho(kTrechoC100Inutilizadas, inutilizadasC100());
    l.trecho(kTrechoSemImpostoDoProdutor, kSemImpostoDoProdutor);
    l.trecho(kTrechoC110Texto, SqlTextoComplementar());
    l.trecho(kTrechoC110Emissor, kEmissorC110);
    l.trecho(kTrechoOrigemDevolucaoC113, "'DS'");
    l.trecho(kTrechoDescricaoC170, "CASE n.tipo_documento WHEN 1 THEN coalesce(ip.descricao, i.descricao)"
                                   " ELSE coalesce(im.nome, i.descricao) END");
    l.trecho(kTrechoDescrComplC170, "nullif(trim(norda.tira_acento(translate(" + efd::Trecho(kTrechoDescricaoC170) +
                                        ", E'\\r\\n\\t', ''))), '')");
    l.trecho(kTrechoC170Linhas, kLinhasC170);
    l.trecho(kTrechoVlOprC190, SqlValorOperacaoC190(true));
    l.trecho(kTrechoC190IcmsStEntrada, kIcmsStEntradaC190);
    l.trecho(kTrechoC190Observacao, "NULL");

    Registro c100 = Registro::de("C100", "Q_RegistroC100", sqlC100(), Campos::texto(29));
    c100.parametros = {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    c100.filhos = {"Q_RegistroC110", "Q_RegistroC113", "Q_RegistroC114", "Q_RegistroC115", "Q_RegistroC120",
                   "Q_RegistroC130", "Q_RegistroC140", "Q_RegistroC160", "Q_RegistroC170", "Q_RegistroC190"};
    l.substitui(c100);
    l.substitui(daNota("C110", sqlC110(), 3, Laco::CadaLinha, modeloUmDe(todos)));
    l.substitui(daNota("C113", sqlC113(), 9, Laco::CadaLinha, modeloUmDe(todos)));
    l.substitui(daNota("C114", sqlC114(), 6, Laco::CadaLinha, modeloUmDe(todos)));
    l.substitui(daNota("C115", sqlC115(), 10, Laco::CadaLinha, modeloUmDe(todos)));
    l.substitui(daNota("C120", sqlC120(), 6, Laco::CadaLinha, modeloUmDe({"01"})));
    // The first row of each of these, in its source's order.
    l.substitui(daNota("C130", sqlC130(), 8, Laco::PrimeiraLinha, modeloUmDe(todos)));
    Registro c140 = daNota("C140", sqlC140(), 7, Laco::PrimeiraLinha, modeloUmDe({"01"}));
    c140.filhos = {"Q_RegistroC141"};
    l.substitui(c140);
    // The instalment of the title C140 wrote, bound to its key by its kind.
    Registro c141 = daNota("C141", sqlC141(), 4, Laco::CadaLinha, {});
    const auto chave = [](const char* tipo) {
        return efd::Valor([tipo](efd::Execucao& e) {
            return e.Coluna("Q_RegistroC140", "TIPO").toString() == tipo ? e.Coluna("Q_RegistroC140", "CHAVE")
                                                                          : db::Variant();
        });
    };
    c141.parametros.push_back({"chave_receber", chave("R")});
    c141.parametros.push_back({"chave_pagar", chave("P")});
    l.substitui(c141);
    l.substitui(daNota("C160", sqlC160(), 7, Laco::PrimeiraLinha, modeloUmDe({"01", "04"})));
    Registro c170 = daNota("C170", sqlC170(), 37, Laco::CadaLinha, [todos = modeloUmDe({"01", "1B", "04", "55"})](efd::Execucao& e) {
        return todos(e) && (colunaC100(e, "COD_MOD") != "55" || colunaC100(e, "IND_EMIT") == "1");
    });
    c170.filhos = {"Q_RegistroC172"};
    l.substitui(c170);
    Registro c172 = daNota("C172", sqlC172(), 4, Laco::PrimeiraLinha, modeloUmDe({"01"}));
    c172.parametros = {{"id_item_nota", efd::coluna("Q_RegistroC170", "ID_ITEM_NOTA")}};
    l.substitui(c172);
    l.substitui(daNota("C190", sqlC190(), 12, Laco::CadaLinha, modeloUmDe(todos)));
}

} // namespace

// Block C of 2011: the documents of the companies of key 1, from the raw notes.
void fontesBlocoC(efd::Layout& l) {
    // The records the 2011 layout has not: the book observations with their adjustments (and the
    // check of their codes), the CF-e a note stands for, the interstate shares and the poverty fund.
    for (const char* fonte : {"Q_RegistroC101", "Q_RegistroC116", "Q_RegistroC191", "Q_RegistroC197", "Q_RegistroC195",
                              "Q_ValidaRegistroC197"})
        if (l.tem(fonte)) l.sem(fonte);
    l.semPasso("Q_ValidaRegistroC197");
    declaraC100(l);
    fontesC300C350(l);
    fontesC400C500(l);
    // The block moves when any of its five groups has a document, and each group is written when
    // it has rows, whether or not the month has a C100 note.
    l.parametro("Q_RegistroC001", "tem_movimento", efd::indicador([](efd::Execucao& e) {
        for (const char* fonte : {"Q_RegistroC100", "Q_RegistroC300", "Q_RegistroC350", "Q_RegistroC400", "Q_RegistroC500"})
            if (e.layout().tem(fonte) && e.TemLinhas(fonte)) return true;
        return false;
    }));
}

} // namespace efd203
