#include "efd/v015-018/BlocoE_316.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/v015-018/Recursos2012.h"
#include "efd/engine/Execucao.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace efd316 {

namespace {

// What the step before E110 sums of the month's C197 and D197 lines (in cents), by the type their code's
// third character gives: 3 to 5 debits, 0 to 2 credits, 6 deductions, 7 special debits (of the own
// ICMS: the fourth character 0 or 3 to 8).
constexpr const char* kAjDebitosC197 = "e110AjDebitosC197";
constexpr const char* kAjCreditosC197 = "e110AjCreditosC197";
constexpr const char* kDeducoesC197 = "e110DeducoesC197";
constexpr const char* kDebEspC197 = "e110DebEspC197";
// Of those special debits, the notes' FUNDERSUL (C197 under the fund's code, MS70000002), which E116
// pays with the fund's items.
constexpr const char* kFundersulC197 = "e116FundersulC197";
constexpr const char* kCodigoFundersul = "MS70000002";
// Of those special debits, the purchases' rate differences (the lines' `difal` column, code "70"):
// E116 pays them as the file books them, and no rate difference the file does not book.
constexpr const char* kDifalDebEsp = "e116DifalDebEsp";

} // namespace

// The states that report the funds' and the informative items in E115 instead of E111.
#define ESTADOS_E115 "('BA', 'PB', 'AL', 'GO', 'MG', 'TO', 'AC', 'AP', 'AM', 'DF', 'MT', 'PR', 'RJ', 'RS')"

// The assessment's adjustment items with their history's flags (missing counted as 0, a missing
// origin as "M") and the third and fourth characters of the trimmed code, which classify it.
#define ITENS_DA_APURACAO                                                                                          \
    "SELECT i.id_apuracao_icms_item, i.id_historico_icms, i.codigo_ajuste, i.valor, i.observacao, coalesce(i.origem, 'M') AS origem,"   \
    "       coalesce(i.automatico, 0) AS automatico, i.tipo_ajuste, i.data_vencimento, h.tipo AS tipo_historico,"  \
    "       coalesce(h.estorno, 0) AS estorno, coalesce(h.extra_apuracao, 0) AS extra,"                           \
    "       coalesce(h.efd_gia, 0) AS efd_gia, h.descricao AS descricao_historico,"                               \
    "       substr(trim(i.codigo_ajuste), 3, 1) AS c3, substr(trim(i.codigo_ajuste), 4, 1) AS c4"                 \
    "  FROM a JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms = a.id_apuracao_icms"                     \
    "  LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"

// The assessment with its company's state.
#define APURACAO_E_UF                                                                                          \
    "WITH a AS (SELECT a.*, e.uf AS uf_empresa, coalesce(e.gera_ajuste_difal_e110, 0) AS difal_e110,"           \
    "                  coalesce(e.gera_extra_apuracao_difal_e110, 0) AS difal_extra_e110"                       \
    "             FROM norda_fis.apuracao_icms a"                                                               \
    "             JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa"                              \
    "            WHERE a.id_apuracao_icms = :id_apuracao_icms), it AS (" ITENS_DA_APURACAO ")"

// The description of an item: a FEEF item's own observation where the layout describes it so
// (kE111DescricaoDoFeef), else its history's.
static std::string descricaoDoAjuste(const efd::Layout& l) {
    return l.temRecurso(kE111DescricaoDoFeef)
               ? "CASE WHEN it.origem = 'F' THEN trim(it.observacao) ELSE trim(it.descricao_historico) END"
               : "trim(it.descricao_historico)";
}

// The code of an item: its own, or (kE111CodigoPelaUf) the company's state and the fixed code of its
// history's kind and reversal, by the kinds of the published table of adjustment codes (third
// character 0, the own ICMS; fourth 0 other debits, 1 credits' reversals, 2 other credits, 3 debits'
// reversals, 4 deductions).
static std::string codigoDoAjuste(const efd::Layout& l) {
    return l.temRecurso(kE111CodigoPelaUf)
               ? "a.uf_empresa || CASE concat(it.tipo_historico, it.estorno) WHEN 'D0' THEN '009999'"
                 " WHEN 'C1' THEN '019999' WHEN 'C0' THEN '029999' WHEN 'D1' THEN '039999' WHEN 'E0' THEN '049999'"
                 " END"
               : "it.codigo_ajuste";
}

// Where the codes come from the history's kind (kE111CodigoPelaUf), the items of the five kinds the
// assessment counts. A reversed deduction, or an item without history, is in none of its figures:
// the table has no kind for it, and E110, which sums its E111 lines by their codes, would carry
// under any code a value that the assessment's balance and tax to pay leave out.
static std::string dosTiposDaApuracao(const efd::Layout& l) {
    return l.temRecurso(kE111CodigoPelaUf)
               ? "concat(it.tipo_historico, it.estorno) IN ('D0', 'C1', 'C0', 'D1', 'E0')"
               : std::string();
}

// The fund items E111 lists (`it` an item, `a` its assessment with the company's state): in the states
// without E115, the FEEF debits and the FUNDERSUL items, manual or automatic, none reversed. E116 pays
// these and no other fund item of the assessment.
#define FUNDOS_DO_E111                                                                                   \
    "it.origem IN ('F', 'U') AND (it.tipo_historico = 'D' OR it.origem = 'U') AND it.estorno = 0"         \
    " AND coalesce(a.uf_empresa, '') NOT IN " ESTADOS_E115

// E111's last branch and order: the fund items.
static std::string restoDoE111() {
    return R"()
     OR ()" FUNDOS_DO_E111 R"())
 ORDER BY it.codigo_ajuste, it.id_apuracao_icms_item
)";
}

// E111: the adjustment items the file reports, each once even when it fits two branches: manual
// ones; automatic ones of the listed kinds, DIFAL ones that are not extra-assessment and the credit
// reversals of kind EG (kE111AutomaticosPorTipo); the returns the assessment's switches send here (of
// the other kinds where the kinds count); and, in the states without E115, the fund debits (FEEF,
// FUNDERSUL), manual or automatic: E110's DEB_ESP and the E116 lines that pay them are checked against
// E111's special debits. The FUNDEINFRA items are left out where they stand apart (kFundeinfraAParte).
std::string SqlRegistroE111(const efd::Layout& l) {
    // Every item the assessment holds, as the run counts them all, the funds' among them: E110's sums
    // and special debits, and E116's guides of the funds, are those of these lines.
    if (!l.temRecurso(kE111ItensReportados))
        return APURACAO_E_UF R"(
SELECT 'E111' AS reg, )" +
               codigoDoAjuste(l) + R"( AS cod_aj_apur, )" + descricaoDoAjuste(l) + R"( AS descr_compl_aj,
       it.valor AS vl_aj_apur, it.id_apuracao_icms_item
  FROM it, a)" +
               (dosTiposDaApuracao(l).empty() ? std::string() : "\n WHERE " + dosTiposDaApuracao(l)) + R"(
 ORDER BY it.id_historico_icms, it.id_apuracao_icms_item
)";
    const bool porTipo = l.temRecurso(kE111AutomaticosPorTipo);
    const std::string origens = l.temRecurso(kFundeinfraAParte) ? "('F', 'U', 'I')" : "('F', 'U')";
    // Where the company's assessment books the purchases' rate differences itself, E110 takes them
    // from these lines (the documents' lines inform them as other values): its automatic DIFAL credits
    // (gera_ajuste_difal_e110), whatever their history's reporting, and its automatic DIFAL debits paid
    // outside the assessment (gera_extra_apuracao_difal_e110).
    const std::string difalDaApuracao =
        "(it.automatico = 1 AND it.tipo_ajuste = 'DA' AND it.estorno = 0"
        " AND ((a.difal_e110 = 1 AND it.tipo_historico = 'C' AND it.extra = 0)"
        "   OR (a.difal_extra_e110 = 1 AND it.tipo_historico = 'D' AND it.extra = 1)))";
    std::string t = APURACAO_E_UF R"(
SELECT 'E111' AS reg, )" +
                    codigoDoAjuste(l) + R"( AS cod_aj_apur, )" + descricaoDoAjuste(l) + R"( AS descr_compl_aj,
       it.valor AS vl_aj_apur, it.id_apuracao_icms_item
  FROM it, a
 WHERE (it.efd_gia = 1 OR )" + difalDaApuracao + ")" +
                    (dosTiposDaApuracao(l).empty() ? std::string() : " AND " + dosTiposDaApuracao(l)) + R"(
   AND ((it.origem NOT IN )" +
                    origens + R"( AND it.tipo_historico IN ('C', 'D', 'E'))";
    // Every item of those histories, whatever made it (kE111TodosOsItens).
    if (l.temRecurso(kE111TodosOsItens)) return t + restoDoE111();
    t += R"(
         AND ()" + difalDaApuracao + R"(
              OR it.automatico = 0)";
    if (porTipo)
        t += R"(
              OR (it.automatico = 1 AND it.tipo_ajuste IN ('DI', 'EC', 'RE', 'EP'))
              OR (it.automatico = 1 AND it.tipo_ajuste = 'DA' AND it.extra = 0))";
    t += R"(
              OR (it.automatico = 1)" + std::string(porTipo ? " AND coalesce(it.tipo_ajuste, 'CP') NOT IN ('DA', 'EG')" : "") + R"(
                  AND ((it.tipo_historico = 'C' AND it.estorno = 1 AND a.devolucao_saida_e111 = 1
                        AND a.devolucao_saida_credito_e110 = 1)
                    OR (it.tipo_historico = 'D' AND it.estorno = 0 AND a.devolucao_saida_e111 = 1
                        AND coalesce(a.devolucao_saida_credito_e110, 0) = 0)
                    OR (it.tipo_historico = 'C' AND it.estorno = 0 AND a.saida_registro_e111 = 1))))";
    if (porTipo)
        t += R"(
              OR (it.automatico = 1 AND it.tipo_ajuste = 'EG' AND it.tipo_historico = 'C' AND it.estorno = 1))";
    return t + ")" + restoDoE111();
}

// The ICMS of the outgoing documents booked late (COD_SIT 01, 07) of the assessment `a`, a special
// debit of E110 that E116 pays. The documents' lines come from the run's work table where it holds
// them all (the assessment of the run's company within the run's period: the company group holds the
// registration group), else from the item view. The lines' columns read: codigo_empresa,
// id_item_nota, situacao_nfe, tipo_documento, data_emissao, data_saida_entrada, cod_sit, cfop,
// valor_icms, vlr_ipi_item. Only the late lines are read: the figure is theirs.
#define ICMS_EXTEMPORANEO                                                                                    \
    "SELECT d.icms_extemporaneo"                                                                             \
    "  FROM a CROSS JOIN LATERAL pkg_apuracao_icms.impostos_das_linhas("                                     \
    "           CAST(CASE WHEN a.codigo_empresa = CAST(:codigo_empresa AS numeric)"                          \
    "                          AND date_trunc('day', a.data_inicial) >= CAST(:data_inicial AS timestamp)"    \
    "                          AND date_trunc('day', a.data_final) <= CAST(:data_final AS timestamp)"        \
    "                     THEN 'pg_temp.efd_nota_item_mes' ELSE 'norda_fis.v_nota_item_icms' END AS regclass)," \
    "           a.codigo_empresa, a.data_inicial, a.data_final, p_so_tardios => TRUE) d"

// E110: exactly one line. The month's debits and credits of the documents and its balances are the
// assessment's as the run stored them; the adjustments are the E111 lines by the type their code
// carries (third character 0; fourth 0 other debits, 1 credit reversals, 2 other credits, 3 debit
// reversals, 4 deductions, 5 special debits) and the document adjustments of the C197 and D197 lines; the
// special debits also take the ICMS of the outgoing documents booked late (COD_SIT 01, 07). An
// assessment that is missing or not of type "P" gives "0,00" in every field the assessment gives.
std::string SqlRegistroE110(const efd::Layout& l) {
    return std::string(R"(
WITH a AS (
SELECT a.* FROM norda_fis.apuracao_icms a WHERE a.id_apuracao_icms = :id_apuracao_icms AND a.tipo = 'P'
), e111 AS (
SELECT substr(trim(x.cod_aj_apur), 4, 1) AS c4, x.vl_aj_apur AS valor
  FROM ()") + SqlRegistroE111(l) + R"() x
 WHERE substr(trim(x.cod_aj_apur), 3, 1) = '0'
), aj AS (
SELECT coalesce(sum(e.valor) FILTER (WHERE e.c4 = '0'), 0) AS outros_debitos,
       coalesce(sum(e.valor) FILTER (WHERE e.c4 = '1'), 0) AS estornos_credito,
       coalesce(sum(e.valor) FILTER (WHERE e.c4 = '2'), 0) AS outros_creditos,
       coalesce(sum(e.valor) FILTER (WHERE e.c4 = '3'), 0) AS estornos_debito,
       coalesce(sum(e.valor) FILTER (WHERE e.c4 = '4'), 0) AS deducoes,
       coalesce(sum(e.valor) FILTER (WHERE e.c4 = '5'), 0) AS debitos_especiais
  FROM e111 e
), tardio AS ()" ICMS_EXTEMPORANEO R"()
SELECT 'E110' AS reg,
       coalesce((SELECT a.valor_saida FROM a), 0) AS vl_tot_debitos,
       CAST(:aj_debitos_c197 AS numeric) / 100 AS vl_aj_debitos,
       aj.outros_debitos AS vl_tot_aj_debitos,
       aj.estornos_credito AS vl_estornos_cred,
       coalesce((SELECT a.valor_entrada FROM a), 0) AS vl_tot_creditos,
       CAST(:aj_creditos_c197 AS numeric) / 100 AS vl_aj_creditos,
       aj.outros_creditos AS vl_tot_aj_creditos,
       aj.estornos_debito AS vl_estornos_deb,
       coalesce((SELECT a.saldo_credor_periodo_anterior FROM a), 0) AS vl_sld_credor_ant,
       coalesce((SELECT a.saldo_devedor FROM a), 0) AS vl_sld_apurado,
       aj.deducoes + CAST(:deducoes_c197 AS numeric) / 100 AS vl_tot_ded,
       coalesce((SELECT a.imposto_recolher FROM a), 0) AS vl_icms_recolher,
       coalesce((SELECT a.saldo_credor_transportar FROM a), 0) AS vl_sld_credor_transportar,
       aj.debitos_especiais + CAST(:deb_esp_c197 AS numeric) / 100
           + coalesce((SELECT t.icms_extemporaneo FROM tardio t), 0) AS deb_esp
  FROM aj
)";
}

std::string SqlAjustesSemCodigo() {
    return R"(        UNION ALL
        SELECT 'Lançamentos da Apuração sem Código de Ajuste da EFD', 'Lançamento', 'Histórico', 'Valor', ' ',
               CAST(i.id_apuracao_icms_item AS varchar),
               CAST(concat(i.id_historico_icms, ' - ', trim(h.descricao)) AS varchar),
               CAST(replace(to_char(i.valor, 'FM9999999999999990.00'), '.', ',') AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms_item = c.numero
          LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
         WHERE c.chave = )" + std::to_string(kChaveAjustesSemCodigo) + R"(
)";
}

// The item of the E111 line, when its history is reported and it is no FUNDERSUL item.
#define DO_AJUSTE                                                                                       \
    "  JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms_item = x.id_apuracao_icms_item"         \
    "  JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"                     \
    " WHERE x.id_apuracao_icms_item = CAST(:id_apuracao_icms_item AS numeric)"                            \
    "   AND coalesce(i.origem, 'M') <> 'U' AND h.efd_gia = 1"

// E112: the process or collection document of the adjustment.
std::string SqlRegistroE112(const efd::Layout&) {
    return "SELECT 'E112' AS reg, x.documento_arrecadacao AS num_da, x.numero_processo AS num_proc,"
           "       x.origem_processo AS ind_proc, x.descricao AS proc, x.descricao_complementar AS txt_compl"
           "  FROM norda_fis.historico_icms_inf_adicionais x" DO_AJUSTE " ORDER BY x.id_hist_icms_adicionais";
}

// E113: the documents of the adjustment, one line per document item. The participant is the
// issuing entity and the item the material's principal product ("M" and the material's code without
// one); block 0 declares both. Models 63 and 65 have no participant, electronic ones no sub-series,
// 63 no item.
std::string SqlRegistroE113(const efd::Layout&) {
    return R"(
SELECT 'E113' AS reg,
       CASE WHEN coalesce(m.codigo, '') NOT IN ('63', '65') THEN CAST(x.id_entidade_emitente AS varchar) END AS cod_part,
       m.codigo AS cod_mod, trim(x.serie) AS ser,
       CASE WHEN coalesce(m.codigo, '') NOT IN ('55', '57', '63', '65', '67') THEN trim(x.subserie) END AS sub,
       x.numero_documento AS num_doc, x.emissao AS dt_doc,
       CASE WHEN coalesce(m.codigo, '') <> '63' THEN coalesce(p.codigo_produto, 'M' || CAST(di.codigo_material AS varchar)) END
           AS cod_item,
       di.valor_ajuste AS vl_aj_item, x.chave_acesso AS chv_doce,
       CASE WHEN coalesce(m.codigo, '') NOT IN ('63', '65') THEN x.id_entidade_emitente END AS participante,
       CASE WHEN coalesce(m.codigo, '') <> '63' THEN p.codigo_produto END AS produto,
       CASE WHEN coalesce(m.codigo, '') <> '63' AND p.codigo_produto IS NULL THEN di.codigo_material END AS material,
       CASE WHEN coalesce(m.codigo, '') <> '63' THEN mt.unidade_medida END AS unidade
  FROM norda_fis.historico_icms_doc x
  JOIN norda_fis.historico_icms_doc_itens di ON di.id_historico_icms_doc = x.id_historico_icms_doc
  LEFT JOIN norda_fis.modelo_documento_efd m ON m.id_modelo_documento_efd = x.modelo
  LEFT JOIN norda_mat.material mt ON mt.codigo_material = di.codigo_material
  LEFT JOIN LATERAL (SELECT pr.codigo_produto FROM norda_ven.produto pr WHERE pr.codigo_material = di.codigo_material
                      ORDER BY pr.principal DESC, pr.codigo_produto LIMIT 1) p ON true
)" DO_AJUSTE R"(
 ORDER BY x.emissao, x.id_historico_icms_doc, di.id_doc_item
)";
}

// E115: in the listed states, the fund items and, where the FUNDEINFRA items stand apart
// (kFundeinfraAParte), its informative items (history T) reported.
std::string SqlRegistroE115(const efd::Layout& l) {
    const std::string fundeinfra =
        l.temRecurso(kFundeinfraAParte) ? " OR (it.origem = 'I' AND it.tipo_historico = 'T')" : "";
    return APURACAO_E_UF R"(
SELECT 'E115' AS reg, it.codigo_ajuste AS cod_inf_adic, it.valor AS vl_inf_adic, )" + descricaoDoAjuste(l) + R"(
       AS descr_compl_aj
  FROM it, a
 WHERE coalesce(a.uf_empresa, '') IN )" ESTADOS_E115 R"(
   AND it.efd_gia = 1 AND it.estorno = 0
   AND (it.origem IN ('F', 'U'))" + fundeinfra + R"()
 ORDER BY it.codigo_ajuste, it.id_apuracao_icms_item
)";
}

// E116: what is to be paid: the assessment's tax, the FEEF items (due on the 5th of the next
// month), the FUNDERSUL items per due date (of both, those E111 lists) and the purchases' rate
// differences the file's C197 and D197 lines book as special debits (due on the 10th), each with the
// company's obligation and revenue codes or the defaults (kE116CodigosDaEmpresa; else fixed codes, the
// rate differences' revenue 11410). The rate differences are the sum the run counted of the lines
// blocks C and D wrote (:difal_deb_esp, in cents), as E110's DEB_ESP takes them, so E116 pays no rate
// difference the file does not book, and every one it books, whether or not the company asked for the
// rate differences' obligation (gera_registro_e116_difal): E116 must pay VL_ICMS_RECOLHER plus
// DEB_ESP, and a special debit that no line pays is refused. The transport documents' FUNDERSUL (D197,
// as the run counts it: pkg_apuracao_icms.linhas_ajuste_documentos) is paid with the fund's items (due on the 10th, as the
// fund's step dates its item). So is the notes' FUNDERSUL their C197 lines carry (a special debit of
// E110's DEB_ESP), with the fund's items, due on the 10th.
// Whatever of VL_ICMS_RECOLHER plus DEB_ESP those lines leave is paid too, as the guide asks of every
// file: the ICMS of the sales booked late (COD_SIT 01, 07) under the assessment's obligation, and the
// other special debits (the documents' and the assessment's adjustments of that type) as other
// obligations (090), both due with the assessment's tax.
std::string SqlRegistroE116(const efd::Layout& l) {
    // A fund's or the rate differences' obligation (the company's row `t` of the obligation table) and
    // revenue code (the company's column, its default): the company's where the layout reads them
    // (kE116CodigosDaEmpresa), else the fixed ones.
    const bool daEmpresa = l.temRecurso(kE116CodigosDaEmpresa);
    const auto obrigacao = [daEmpresa](const std::string& t) {
        return daEmpresa ? "coalesce(" + t + ".codigo_obrigacao, '090')" : std::string("'090'");
    };
    const auto receita = [daEmpresa](const std::string& coluna, const std::string& padrao, const std::string& fixo) {
        return daEmpresa ? "coalesce(nullif(trim(" + coluna + "), ''), '" + padrao + "')" : "'" + fixo + "'";
    };
    // The funds' items it pays: those E111 lists, of reported histories (kE116FundosReportados), else
    // every one, as E111 then lists them all. E110's DEB_ESP carries the special debits of E111's lines,
    // so an item E111 leaves out is no part of what E116 must pay (VL_ICMS_RECOLHER plus DEB_ESP): not
    // a reversal, not a FEEF item of another kind than a debit, and none in the states of E115, where
    // E115 reports them as information beside the assessment.
    const std::string reportados =
        l.temRecurso(kE116FundosReportados) ? "\n   AND it.efd_gia = 1 AND " FUNDOS_DO_E111 : "";
    // The transport documents' FUNDERSUL, where D197 writes it.
    const bool difalD197 = l.tem("Q_RegistroD197");
    return R"(
WITH a AS (
SELECT a.*, e.uf AS uf_empresa,
       pl.id_tabela_obrigacao_feef, pl.codigo_receita_feef, pl.id_tabela_obrigacao_fundersul,
       pl.codigo_receita_fundersul, pl.id_tabela_obrigacao_difal, pl.codigo_receita_difal
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
  LEFT JOIN norda_fis.parametro_livros pl ON pl.codigo_empresa = a.codigo_empresa
 WHERE a.id_apuracao_icms = :id_apuracao_icms
), it AS ()" ITENS_DA_APURACAO R"(
), dd AS (
SELECT d.tipo, d.vl_icms AS valor
  FROM a CROSS JOIN LATERAL pkg_apuracao_icms.linhas_ajuste_documentos(a.codigo_empresa, a.data_inicial, a.data_final) d
 WHERE d.registro = 'D197' AND d.tipo = 'FUNDERSUL' AND substr(d.cod_aj, 3, 1) = '7' AND substr(d.cod_aj, 4, 1) = '0'
   AND d.vl_icms > 0
), fundersul AS (
SELECT it.valor, it.data_vencimento FROM a, it WHERE it.origem = 'U')" +
           reportados + R"(
UNION ALL
SELECT dd.valor, date_trunc('month', a.data_final) + interval '1 month 9 days' FROM a, dd
 WHERE dd.tipo = 'FUNDERSUL' AND )" +
           (difalD197 ? "TRUE" : "FALSE") + R"(
UNION ALL
SELECT CAST(:fundersul_c197 AS numeric) / 100, date_trunc('month', a.data_final) + interval '1 month 9 days' FROM a
 WHERE CAST(:fundersul_c197 AS numeric) > 0
), difal AS (
SELECT CAST(:difal_deb_esp AS numeric) / 100 AS valor WHERE CAST(:difal_deb_esp AS numeric) > 0
), o AS (
SELECT 1 AS ramo, t.codigo_obrigacao AS cod_or, coalesce(a.imposto_recolher, 0) AS vl_or, a.data_vencimento_recolher AS dt_vcto,
       a.codigo_receita_efd AS cod_rec, CAST(NULL AS varchar) AS txt_compl
  FROM a LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = a.id_tabela_obrigacao_icms
 WHERE )" + std::string(l.temRecurso(kE116Sempre) ? "TRUE" : "a.imposto_recolher > 0") +
           R"(
UNION ALL
SELECT 2, )" +
           obrigacao("t") + R"(, sum(it.valor),
       date_trunc('month', a.data_final) + interval '1 month 4 days', )" +
           receita("a.codigo_receita_feef", "9800", "9800") + R"(,
       'Fundo Estadual de Equilíbrio Fiscal de Mato Grosso - FEEF/MT'
  FROM a JOIN it ON it.origem = 'F')" +
           reportados + R"(
  LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = a.id_tabela_obrigacao_feef
 GROUP BY t.codigo_obrigacao, a.data_final, a.codigo_receita_feef
UNION ALL
SELECT 3, )" +
           obrigacao("t") + R"(, sum(f.valor), f.data_vencimento,
       )" + receita("a.codigo_receita_fundersul", "910", "910") +
           R"(, 'Recolhimento da contribuição destinada ao FUNDERSUL'
  FROM a CROSS JOIN fundersul f
  LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = a.id_tabela_obrigacao_fundersul
 GROUP BY t.codigo_obrigacao, f.data_vencimento, a.codigo_receita_fundersul
UNION ALL
SELECT 4, )" +
           obrigacao("t") + R"(, sum(d.valor),
       date_trunc('month', a.data_final) + interval '1 month 9 days', )" +
           receita("a.codigo_receita_difal", "1141", "11410") + R"(,
       'Diferencial de Aliquota'
  FROM a CROSS JOIN difal d
  LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = a.id_tabela_obrigacao_difal
 GROUP BY t.codigo_obrigacao, a.data_final, a.codigo_receita_difal
), resto AS (
-- What E110 gives to pay (VL_ICMS_RECOLHER plus DEB_ESP, as E110 writes them) and no line above pays,
-- and of it the ICMS of the documents booked late.
SELECT round((SELECT x.vl_icms_recolher + x.deb_esp FROM ()" + SqlRegistroE110(l) + R"() x)
             - coalesce((SELECT sum(o.vl_or) FROM o), 0), 2) AS valor,
       coalesce((SELECT t.icms_extemporaneo FROM ()" ICMS_EXTEMPORANEO R"() t), 0) AS tardio
), p AS (
SELECT * FROM o
UNION ALL
-- The late documents' ICMS: the own ICMS of the month they belong to, under the assessment's obligation
-- (ICMS to pay, 000, without one).
SELECT 5, coalesce(t.codigo_obrigacao, '000'), least(r.tardio, r.valor),
       coalesce(a.data_vencimento_recolher, date_trunc('month', a.data_final) + interval '1 month 9 days'),
       a.codigo_receita_efd, 'ICMS de documentos extemporâneos'
  FROM a CROSS JOIN resto r
  LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = a.id_tabela_obrigacao_icms
 WHERE least(r.tardio, r.valor) > 0
UNION ALL
-- The other special debits (the adjustments of that type of the documents and of the assessment): other
-- obligations of the ICMS (090).
SELECT 6, '090', r.valor - greatest(least(r.tardio, r.valor), 0),
       coalesce(a.data_vencimento_recolher, date_trunc('month', a.data_final) + interval '1 month 9 days'),
       a.codigo_receita_efd, 'Débitos especiais'
  FROM a CROSS JOIN resto r
 WHERE r.valor - greatest(least(r.tardio, r.valor), 0) > 0
)
SELECT 'E116' AS reg, p.cod_or, p.vl_or, p.dt_vcto, p.cod_rec, CAST(NULL AS varchar) AS num_proc,
       CAST(NULL AS varchar) AS ind_proc, CAST(NULL AS varchar) AS proc, p.txt_compl,
       (SELECT a.data_final FROM a) AS mes_ref
  FROM p
 ORDER BY p.ramo, p.dt_vcto NULLS LAST, p.cod_rec
)";
}

// E200: one line per state of the substitution assessment, and one for each state block 0 declared a
// substitute registration for (record 0015's work table) that has none: the layout asks for an
// E200 of every such state, with an E210 of no movement.
std::string SqlRegistroE200(const efd::Layout&) {
    return R"(
SELECT 'E200' AS reg, st.uf, a.data_inicial AS dt_ini, a.data_final AS dt_fin, st.id_apuracao_icms_st
  FROM norda_fis.apuracao_icms_st st
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = st.id_apuracao_icms
 WHERE st.id_apuracao_icms = :id_apuracao_icms
UNION ALL
SELECT DISTINCT 'E200', CAST(t.uf_dest AS char(2)), a.data_inicial, a.data_final, CAST(NULL AS numeric)
  FROM norda_fis.apuracao_icms a, norda_nfe.temp_inscricao_estadual_0015 t
 WHERE a.id_apuracao_icms = :id_apuracao_icms
   AND NOT EXISTS (SELECT 1 FROM norda_fis.apuracao_icms_st st
                    WHERE st.id_apuracao_icms = a.id_apuracao_icms AND st.uf = t.uf_dest)
 ORDER BY 2, 5
)";
}

// The items of one state's substitution assessment, of one history kind, that are no reversal.
#define ITENS_ST(tipo)                                                                                   \
    "(SELECT coalesce(sum(i.valor), 0) FROM norda_fis.apuracao_icms_st_item i"                            \
    "   JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"                     \
    "  WHERE i.id_apuracao_icms_st = st.id_apuracao_icms_st AND h.tipo = '" tipo "'"                       \
    "    AND coalesce(h.estorno, 0) = 0)"

// E210: the state's assessment, or, for a state of 0015 without one, a line of no movement. Its special
// debit is the extra-assessment ST where the layout has it (kE210DebitoEspecialST), else "0,00".
std::string SqlRegistroE210(const efd::Layout& l) {
    const std::string debitoEspecial =
        l.temRecurso(kE210DebitoEspecialST) ? "coalesce(st.valor_icms_extra_apuracao_st, 0)" : "0";
    return "SELECT 'E210' AS reg, '1' AS ind_mov_st,"
           "       coalesce(st.saldo_credor_periodo_anterior, 0) AS vl_sld_cred_ant_st,"
           "       coalesce(st.valor_devolucao_icms_st, 0) AS vl_devol_st,"
           "       coalesce(st.valor_entrada, 0) AS vl_ressarc_st,"
           "       " ITENS_ST("C") " + coalesce(st.estorno_debito, 0) AS vl_out_cred_st, 0 AS vl_aj_creditos_st,"
           "       coalesce(st.valor_saida, 0) AS vl_retencao_st,"
           "       " ITENS_ST("D") " + coalesce(st.estorno_credito, 0) AS vl_out_deb_st, 0 AS vl_aj_debitos_st,"
           "       coalesce(st.saldo_devedor, 0) AS vl_sld_dev_ant_st, coalesce(st.deducao, 0) AS vl_deducoes_st,"
           "       coalesce(st.imposto_recolher, 0) AS vl_icms_recol_st,"
           "       coalesce(st.saldo_credor_transportar, 0) AS vl_sld_cred_st_transportar,"
           "       " + debitoEspecial + " AS deb_esp_st, st.id_apuracao_icms_st"
           "  FROM norda_fis.apuracao_icms_st st"
           " WHERE st.id_apuracao_icms_st = CAST(:id_apuracao_icms_st AS numeric)"
           " UNION ALL"
           " SELECT 'E210', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CAST(NULL AS numeric)"
           "  WHERE CAST(:id_apuracao_icms_st AS numeric) IS NULL";
}

#undef ITENS_ST

std::string SqlRegistroE220(const efd::Layout& l) {
    // Where the layout codes the adjustments by the state (kE220CodigoPelaUf): the state's row and
    // the fixed code of the history's kind and reversal.
    const bool pelaUf = l.temRecurso(kE220CodigoPelaUf);
    const std::string uf =
        l.temRecurso(kE220UfDaEmpresa)
            ? "(SELECT e.uf FROM norda_fis.apuracao_icms a JOIN norda_fis.empresa e"
              " ON e.codigo_empresa = a.codigo_empresa WHERE a.id_apuracao_icms = st.id_apuracao_icms)"
            : "st.uf";
    const std::string codigo = pelaUf ? uf + R"( || CASE concat(h.tipo, coalesce(h.estorno, 0))
                          WHEN 'D0' THEN '109999' WHEN 'C1' THEN '119999' WHEN 'C0' THEN '129999'
                          WHEN 'D1' THEN '139999' WHEN 'E0' THEN '149999' END)"
                                      : "i.codigo_ajuste";
    // As E111 of those layouts: only the items of the five kinds the state's assessment counts. A
    // reversed deduction, or an item without history, is in none of E210's figures and the table of
    // codes has no kind for it; any line of it would break E210's sums of its E220 lines.
    const std::string dosTipos =
        pelaUf ? "\n   AND concat(h.tipo, coalesce(h.estorno, 0)) IN ('D0', 'C1', 'C0', 'D1', 'E0')" : "";
    return R"(
SELECT 'E220' AS reg, )" +
           codigo + R"( AS cod_aj_apur, trim(h.descricao) AS descr_compl_aj, i.valor AS vl_aj_apur
  FROM norda_fis.apuracao_icms_st_item i
  LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms)" +
           (pelaUf ? R"(
  JOIN norda_fis.apuracao_icms_st st ON st.id_apuracao_icms_st = i.id_apuracao_icms_st)"
                   : "") +
           R"(
 WHERE i.id_apuracao_icms_st = CAST(:id_apuracao_icms_st AS numeric))" +
           dosTipos + R"(
 ORDER BY i.id_historico_icms, i.id_apuracao_icms_st_item
)";
}

namespace {

// What a state row `st` of the substitution assessment has to pay: its tax to pay and, where E210's
// special debit is its extra-assessment ST (kE210DebitoEspecialST), that amount too.
std::string aRecolherST(const efd::Layout& l, const std::string& st) {
    const std::string imposto = "coalesce(" + st + ".imposto_recolher, 0)";
    return l.temRecurso(kE210DebitoEspecialST) ? imposto + " + coalesce(" + st + ".valor_icms_extra_apuracao_st, 0)"
                                               : imposto;
}

} // namespace

// E250: the state's obligations. A month split into partial assessments assesses every day itself
// (E210); each partial's guide of the state stands as a line of its own, with its payment data, and
// the month's guide pays the rest, so the lines add up to the month's amount to pay and special debit
// and nothing is due twice. A month without partials has its one guide.
std::string SqlRegistroE250(const efd::Layout& l) {
    return R"(
WITH m AS (
SELECT st.*, a.data_final, )" +
           aRecolherST(l, "st") + R"( AS a_recolher
  FROM norda_fis.apuracao_icms_st st
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = st.id_apuracao_icms
 WHERE st.id_apuracao_icms_st = CAST(:id_apuracao_icms_st AS numeric)
), p AS (
SELECT ps.id_tabela_obrigacao_icms, )" +
           aRecolherST(l, "ps") + R"( AS vl_or,
       ps.data_vencimento_recolher, ps.codigo_receita_efd, pa.data_inicial, ps.id_apuracao_icms_st
  FROM m
  JOIN norda_fis.relacionamento_apuracao_icms r ON r.id_apuracao_icms_principal = m.id_apuracao_icms
  JOIN norda_fis.apuracao_icms pa ON pa.id_apuracao_icms = r.id_apuracao_icms_parcial
  JOIN norda_fis.apuracao_icms_st ps ON ps.id_apuracao_icms = pa.id_apuracao_icms AND ps.uf = m.uf
 WHERE )" + aRecolherST(l, "ps") +
           R"( > 0
), g AS (
SELECT 1 AS ramo, p.data_inicial, p.id_apuracao_icms_st, p.id_tabela_obrigacao_icms, p.vl_or,
       p.data_vencimento_recolher, p.codigo_receita_efd
  FROM p
UNION ALL
SELECT 2, m.data_final, m.id_apuracao_icms_st, m.id_tabela_obrigacao_icms,
       m.a_recolher - coalesce((SELECT sum(p.vl_or) FROM p), 0),
       m.data_vencimento_recolher, m.codigo_receita_efd
  FROM m
 WHERE NOT EXISTS (SELECT 1 FROM p)
    OR m.a_recolher - coalesce((SELECT sum(p.vl_or) FROM p), 0) > 0
)
SELECT 'E250' AS reg, t.codigo_obrigacao AS cod_or, g.vl_or, g.data_vencimento_recolher AS dt_vcto,
       g.codigo_receita_efd AS cod_rec, CAST(NULL AS varchar) AS num_proc, CAST(NULL AS varchar) AS ind_proc,
       CAST(NULL AS varchar) AS proc, CAST(NULL AS varchar) AS txt_compl, (SELECT m.data_final FROM m) AS mes_ref
  FROM g
  LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = )" +
           (l.temRecurso(kE250ObrigacaoDaApuracao) ? "(SELECT a.id_tabela_obrigacao_icms FROM norda_fis.apuracao_icms a"
                                                     " JOIN m ON a.id_apuracao_icms = m.id_apuracao_icms)"
                                                   : "g.id_tabela_obrigacao_icms") +
           R"(
 ORDER BY g.ramo, g.data_inicial, g.id_apuracao_icms_st
)";
}

// E300: the states of the assessment's DIFAL rows, or the company's own state when it has none, and the
// states block 0 declared a substitute registration for (record 0015's work table).
std::string SqlRegistroE300(const efd::Layout& l) {
    std::string sql = R"(
SELECT 'E300' AS reg, d.uf, a.data_inicial AS dt_ini, a.data_final AS dt_fin, a.id_apuracao_icms
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.apuracao_difal d ON d.id_apuracao_icms = a.id_apuracao_icms
 WHERE a.id_apuracao_icms = :id_apuracao_icms
UNION
SELECT 'E300', e.uf, a.data_inicial, a.data_final, a.id_apuracao_icms
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
 WHERE a.id_apuracao_icms = :id_apuracao_icms
   AND NOT EXISTS (SELECT 1 FROM norda_fis.apuracao_difal d WHERE d.id_apuracao_icms = a.id_apuracao_icms))";
    if (l.temRecurso(kE300EstadosDo0015))
        sql += R"(
UNION
SELECT 'E300', t.uf_dest, a.data_inicial, a.data_final, a.id_apuracao_icms
  FROM norda_fis.apuracao_icms a, norda_nfe.temp_inscricao_estadual_0015 t
 WHERE a.id_apuracao_icms = :id_apuracao_icms
   AND NOT EXISTS (SELECT 1 FROM norda_fis.apuracao_difal d
                    WHERE d.id_apuracao_icms = a.id_apuracao_icms AND d.uf = t.uf_dest))";
    return sql + "\n ORDER BY 2\n";
}

// The items of one DIFAL row, of one history kind, that are no reversal.
#define ITENS_DIFAL(tipo)                                                                                \
    "(SELECT coalesce(sum(i.valor), 0) FROM norda_fis.apuracao_difal_item i"                             \
    "   JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"                     \
    "  WHERE i.id_apuracao_difal = d.id_apuracao_difal AND h.tipo = '" tipo "'"                            \
    "    AND coalesce(h.estorno, 0) = 0)"

// A sum over one origin's rows of the state (D DIFAL, F poverty fund).
#define DE(origem, valor) "coalesce(sum(" valor ") FILTER (WHERE d.origem = '" origem "'), 0)"

// E310: the state's DIFAL and poverty-fund rows summed; the credits of each kind are its entries and
// the returns of its rows (the run counts both); a balance of credits is a credit to carry, never a
// negative amount to pay. The exits are summed over every row of the state. A state without rows
// gets the zero line: nothing moved.
std::string SqlRegistroE310(const efd::Layout& l) {
    const std::string linhas = "WITH d AS (SELECT d.*, " ITENS_DIFAL("D") " AS debitos, " ITENS_DIFAL("C") " AS creditos"
                               "             FROM norda_fis.apuracao_difal d"
                               "            WHERE d.id_apuracao_icms = :id_apuracao_icms AND d.uf = CAST(:uf AS varchar))";
    // The 2016 record: one balance of the rate difference and the poverty fund together, so each
    // amount sums the state's rows whatever their origin. The returns stay with their own kind's
    // credits (a row's returns are of its origin), as the run takes them off each row's balance.
    if (!l.temRecurso(kE310FcpApartado))
        return linhas +
               " SELECT 'E310' AS reg, '1' AS ind_mov_difal,"
               "        coalesce(sum(d.saldo_credor_periodo_anterior), 0) AS vl_sld_cred_ant_difal,"
               "        coalesce(sum(d.valor_saida_difal), 0) AS vl_tot_debitos_difal,"
               "        coalesce(sum(d.debitos + coalesce(d.estorno_credito, 0)), 0) AS vl_out_deb_difal,"
               "        coalesce(sum(d.valor_saida_fcp), 0) AS vl_tot_deb_fcp,"
               "        coalesce(sum(d.valor_entrada_difal), 0)"
               "        + " DE("D", "d.valor_devolucao_difal") " AS vl_tot_creditos_difal,"
               "        coalesce(sum(d.valor_entrada_fcp), 0)"
               "        + " DE("F", "d.valor_devolucao_difal") " AS vl_tot_cred_fcp,"
               "        coalesce(sum(d.creditos + coalesce(d.estorno_debito, 0)), 0) AS vl_out_cred_difal,"
               "        coalesce(sum(d.saldo_devedor), 0) AS vl_sld_dev_ant_difal,"
               "        coalesce(sum(d.deducao), 0) AS vl_deducoes_difal,"
               "        coalesce(sum(greatest(d.imposto_recolher, 0)), 0) AS vl_recol,"
               "        coalesce(sum(d.saldo_credor_transportar), 0) AS vl_sld_cred_transportar,"
               "        0 AS deb_esp_difal, d.uf"
               "   FROM d GROUP BY d.uf"
               " UNION ALL"
               " SELECT 'E310', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CAST(:uf AS varchar)"
               "  WHERE NOT EXISTS (SELECT 1 FROM d)";
    return linhas +
           " SELECT 'E310' AS reg, '1' AS ind_mov_fcp_difal,"
           "        " DE("D", "d.saldo_credor_periodo_anterior") " AS vl_sld_cred_ant_difal,"
           "        coalesce(sum(d.valor_saida_difal), 0) AS vl_tot_debitos_difal,"
           "        " DE("D", "d.debitos + coalesce(d.estorno_credito, 0)") " AS vl_out_deb_difal,"
           "        " DE("D", "coalesce(d.valor_entrada_difal, 0) + coalesce(d.valor_devolucao_difal, 0)") " AS vl_tot_creditos_difal,"
           "        " DE("D", "d.creditos + coalesce(d.estorno_debito, 0)") " AS vl_out_cred_difal,"
           "        " DE("D", "d.saldo_devedor") " AS vl_sld_dev_ant_difal,"
           "        " DE("D", "d.deducao") " AS vl_deducoes_difal,"
           "        " DE("D", "greatest(d.imposto_recolher, 0)") " AS vl_recol_difal,"
           "        " DE("D", "d.saldo_credor_transportar") " AS vl_sld_cred_transportar_difal,"
           "        0 AS deb_esp_difal,"
           "        " DE("F", "d.saldo_credor_periodo_anterior") " AS vl_sld_cred_ant_fcp,"
           "        coalesce(sum(d.valor_saida_fcp), 0) AS vl_tot_deb_fcp,"
           "        " DE("F", "d.debitos + coalesce(d.estorno_credito, 0)") " AS vl_out_deb_fcp,"
           "        " DE("F", "coalesce(d.valor_entrada_fcp, 0) + coalesce(d.valor_devolucao_difal, 0)") " AS vl_tot_cred_fcp,"
           "        " DE("F", "d.creditos + coalesce(d.estorno_debito, 0)") " AS vl_out_cred_fcp,"
           "        " DE("F", "d.saldo_devedor") " AS vl_sld_dev_ant_fcp,"
           "        " DE("F", "d.deducao") " AS vl_deducoes_fcp,"
           "        " DE("F", "greatest(d.imposto_recolher, 0)") " AS vl_recol_fcp,"
           "        " DE("F", "d.saldo_credor_transportar") " AS vl_sld_cred_transportar_fcp,"
           "        0 AS deb_esp_fcp, d.uf"
           "   FROM d GROUP BY d.uf"
           " UNION ALL"
           " SELECT 'E310', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CAST(:uf AS varchar)"
           "  WHERE NOT EXISTS (SELECT 1 FROM d)";
}

#undef DE
#undef ITENS_DIFAL

// E311: the state's DIFAL items per code and description (kE311PorCodigo), or each item apart.
std::string SqlRegistroE311(const efd::Layout& l) {
    if (!l.temRecurso(kE311PorCodigo))
        return R"(
SELECT 'E311' AS reg, i.codigo_ajuste AS cod_aj_apur, trim(h.descricao) AS descr_compl_aj,
       trunc(i.valor, 2) AS vl_aj_apur
  FROM norda_fis.apuracao_difal d
  JOIN norda_fis.apuracao_difal_item i ON i.id_apuracao_difal = d.id_apuracao_difal
  LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
 WHERE d.id_apuracao_icms = :id_apuracao_icms AND d.uf = CAST(:uf AS varchar)
 ORDER BY d.origem, i.id_apuracao_difal_item
)";
    return R"(
SELECT 'E311' AS reg, i.codigo_ajuste AS cod_aj_apur, trim(h.descricao) AS descr_compl_aj,
       sum(trunc(i.valor, 2)) AS vl_aj_apur
  FROM norda_fis.apuracao_difal d
  JOIN norda_fis.apuracao_difal_item i ON i.id_apuracao_difal = d.id_apuracao_difal
  LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms
 WHERE d.id_apuracao_icms = :id_apuracao_icms AND d.uf = CAST(:uf AS varchar)
 GROUP BY i.codigo_ajuste, trim(h.descricao)
 ORDER BY 2, 3
)";
}

// E316: what the state's rows leave to pay. A month split into partial assessments assesses every
// day itself (E310); each partial's guide of the state (of its DIFAL or its poverty-fund row) stands
// as a line of its own, and the month's guides pay the rest, per due date and revenue code, so the
// lines add up to the month's amounts to pay and nothing is due twice.
std::string SqlRegistroE316(const efd::Layout&) {
    return R"(
WITH m AS (
SELECT d.origem, greatest(trunc(coalesce(d.imposto_recolher, 0), 2), 0) AS vl, d.data_vencimento_recolher,
       d.codigo_receita_efd
  FROM norda_fis.apuracao_difal d
 WHERE d.id_apuracao_icms = :id_apuracao_icms AND d.uf = CAST(:uf AS varchar)
), p AS (
SELECT pd.origem, trunc(pd.imposto_recolher, 2) AS vl, pd.data_vencimento_recolher, pd.codigo_receita_efd,
       pa.data_inicial, pd.id_apuracao_difal
  FROM norda_fis.relacionamento_apuracao_icms r
  JOIN norda_fis.apuracao_icms pa ON pa.id_apuracao_icms = r.id_apuracao_icms_parcial
  JOIN norda_fis.apuracao_difal pd ON pd.id_apuracao_icms = pa.id_apuracao_icms
 WHERE r.id_apuracao_icms_principal = :id_apuracao_icms AND pd.uf = CAST(:uf AS varchar)
   AND trunc(coalesce(pd.imposto_recolher, 0), 2) > 0
), resto AS (
SELECT m.vl - coalesce((SELECT sum(p.vl) FROM p WHERE p.origem = m.origem), 0) AS vl, m.data_vencimento_recolher,
       m.codigo_receita_efd
  FROM m
), g AS (
SELECT 1 AS ramo, p.data_inicial, p.id_apuracao_difal, p.vl, p.data_vencimento_recolher, p.codigo_receita_efd
  FROM p
UNION ALL
SELECT 2, NULL, NULL, sum(r.vl), r.data_vencimento_recolher, r.codigo_receita_efd
  FROM resto r
 WHERE r.vl > 0
 GROUP BY r.data_vencimento_recolher, r.codigo_receita_efd
)
SELECT 'E316' AS reg, '003' AS cod_or, g.vl AS vl_or, g.data_vencimento_recolher AS dt_vcto, g.codigo_receita_efd AS cod_rec,
       CAST(NULL AS varchar) AS num_proc, CAST(NULL AS varchar) AS ind_proc, CAST(NULL AS varchar) AS proc,
       CAST(NULL AS varchar) AS txt_compl,
       (SELECT a.data_final FROM norda_fis.apuracao_icms a WHERE a.id_apuracao_icms = :id_apuracao_icms) AS mes_ref
  FROM g
 ORDER BY g.ramo, g.data_inicial, g.id_apuracao_difal, 4, 5
)";
}

std::string SqlRegistroE500(const efd::Layout&) {
    return R"(
SELECT 'E500' AS reg, '0' AS ind_apur, CAST(:data_inicial AS timestamp) AS dt_ini,
       CAST(:data_final AS timestamp) AS dt_fin
)";
}

// E510: the IPI of the company group's notes per CFOP and IPI situation, each note's total counted
// once in its group.
std::string SqlRegistroE510(const efd::Layout&) {
    return R"(
WITH r AS (
SELECT v.id_nota_fiscal, v.cfop, v.cst_ipi, max(trunc(v.valor_total, 2)) AS total,
       sum(trunc(coalesce(v.base_calculo_ipi, 0), 2)) AS bc, sum(trunc(v.vlr_ipi_item, 2)) AS ipi
  FROM pg_temp.efd_nota_item_mes v
 WHERE v.codigo_empresa IN ()" +
           SqlEscopo() + R"()
   AND v.registro_efd = 'C100' AND v.vlr_ipi_item > 0 AND v.aliquota_ipi > 0 AND v.situacao_nfe NOT IN ('C', 'G')
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       >= CAST(:data_inicial AS timestamp)
   AND CASE v.tipo_documento WHEN 0 THEN greatest(v.data_saida_entrada, v.data_emissao) ELSE v.data_emissao END
       < CAST(:data_final AS timestamp) + interval '1 day'
 GROUP BY v.id_nota_fiscal, v.cfop, v.cst_ipi
)
SELECT 'E510' AS reg, CAST(r.cfop AS varchar) AS cfop, r.cst_ipi, sum(r.total) AS vl_cont_ipi, sum(r.bc) AS vl_bc_ipi,
       sum(r.ipi) AS vl_ipi
  FROM r
 GROUP BY r.cfop, r.cst_ipi
 ORDER BY r.cfop, r.cst_ipi
)";
}

// The IPI adjustment items of the assessment and of its partial assessments (their results are the
// month's), each with the side it takes in E520: "0" a debit (other debits, reversed credits), "1" a
// credit (other credits, reversed debits). E530 lists them and E520 adds them up, so the two agree as
// the layout checks; deductions are neither.
#define AJUSTES_IPI                                                                                       \
    "SELECT i.id_apuracao_ipi, i.id_apuracao_ipi_item, trunc(i.valor, 2) AS valor, i.codigo_ajuste,"     \
    "       i.observacao, h.codigo_ajuste AS codigo_historico,"                                            \
    "       CASE WHEN (h.tipo = 'C') = (coalesce(h.estorno, 0) = 0) THEN '1' ELSE '0' END AS ind_aj"       \
    "  FROM norda_fis.apuracao_ipi_item i"                                                                 \
    "  JOIN norda_fis.historico_ipi h ON h.id_historico_ipi = i.id_historico_ipi"                          \
    " WHERE (i.id_apuracao_ipi = :id_apuracao_icms"                                                        \
    "        OR i.id_apuracao_ipi IN (SELECT r.id_apuracao_icms_parcial"                                   \
    "                                   FROM norda_fis.relacionamento_apuracao_icms r"                     \
    "                                  WHERE r.id_apuracao_icms_principal = :id_apuracao_icms))"           \
    "   AND h.tipo IN ('C', 'D') AND (coalesce(h.estorno, 0) = 0 OR h.estorno = 1)"

// E520: exactly one line, the IPI assessment's values added to a row of zeros; other debits and
// credits are the sums of the E530 lines.
std::string SqlRegistroE520(const efd::Layout&) {
    return "WITH a AS (" AJUSTES_IPI ")"
           " SELECT 'E520' AS reg, sum(sd_ant), sum(deb), sum(cred), sum(od), sum(oc), sum(sc), sum(sd)"
           "  FROM (SELECT 0 AS sd_ant, 0 AS deb, 0 AS cred, 0 AS od, 0 AS oc, 0 AS sc, 0 AS sd"
           "        UNION ALL"
           "        SELECT coalesce(p.saldo_credor_periodo_anterior, 0), coalesce(p.valor_saida, 0),"
           "               coalesce(p.valor_entrada, 0),"
           "               coalesce((SELECT sum(a.valor) FROM a WHERE a.ind_aj = '0'), 0),"
           "               coalesce((SELECT sum(a.valor) FROM a WHERE a.ind_aj = '1'), 0),"
           "               coalesce(p.saldo_credor_transportar, 0), coalesce(p.imposto_recolher, 0)"
           "          FROM norda_fis.apuracao_ipi p WHERE p.id_apuracao_ipi = :id_apuracao_icms) v";
}

// E530: the IPI adjustment items of the assessment and of its partial assessments.
std::string SqlRegistroE530(const efd::Layout&) {
    return "WITH a AS (" AJUSTES_IPI ")" R"(
SELECT 'E530' AS reg, a.ind_aj, a.valor AS vl_aj,
       coalesce(nullif(trim(a.codigo_ajuste), ''), nullif(trim(a.codigo_historico), '')) AS cod_aj, '9' AS ind_doc,
       CAST(NULL AS varchar) AS num_doc,
       substr(trim(norda.tira_acento(translate(a.observacao, E'\r\n\t', ''))), 1, 250) AS descr_aj
  FROM a
 ORDER BY a.id_apuracao_ipi, a.id_apuracao_ipi_item
)";
}

#undef AJUSTES_IPI
#undef ICMS_EXTEMPORANEO
#undef DO_AJUSTE
#undef FUNDOS_DO_E111
#undef APURACAO_E_UF
#undef ITENS_DA_APURACAO
#undef ESTADOS_E115

namespace {

std::vector<F> dinheiro(int n) {
    return std::vector<F>(static_cast<std::size_t>(n), F::money());
}

std::vector<F> junta(std::initializer_list<std::vector<F>> partes) {
    std::vector<F> out;
    for (const auto& p : partes)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Registro deApuracao(const std::string& codigo, const std::string& sql, std::vector<F> formatos,
                    Laco laco = Laco::CadaLinha) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, sql, Campos::formatados(std::move(formatos)), laco);
    r.parametros = {{"id_apuracao_icms", efd::apuracao()}};
    return r;
}

Registro comPai(const std::string& codigo, const std::string& sql, std::vector<F> formatos,
                const std::string& pai, const std::string& coluna) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, sql, Campos::formatados(std::move(formatos)));
    r.parametros = {{coluna, efd::coluna(pai, coluna)}};
    return r;
}

// The obligation lines E116, E250 and E316 share their shape.
std::vector<F> obrigacao(F valor) {
    return {F::text(), F::text(), valor, F::date(), F::text(), F::text(), F::text(), F::text(), F::text(),
            F::monthYear()};
}

bool industrial(efd::Execucao& e) {
    return e.Coluna("Q_Registro0000", "IND_ATIV").toInt() == 0;
}

} // namespace

// Block 0 declares the participants and items of the documents the E113 lines will name, and the
// units of those items.
Passo PrePassoE113() {
    return Passo::trabalho(kPrePassoE113, [](efd::Execucao& e) {
        e.Percorre("Q_RegistroE111", [&](db::Query&) {
            e.Percorre("Q_RegistroE113", [&](db::Query& q) {
                const db::Variant participante = q.FieldByName("PARTICIPANTE").AsVariant();
                if (!participante.isNull() && participante.toDouble() > 0) efd::IncluiClausulaIN(e.Banco(), 13, db::Variant(), participante);
                const db::Variant produto = q.FieldByName("PRODUTO").AsVariant();
                const db::Variant material = q.FieldByName("MATERIAL").AsVariant();
                if (!produto.isNull())
                    efd::IncluiClausulaIN(e.Banco(), 10, produto, db::Variant());
                else if (!material.isNull())
                    efd::IncluiClausulaIN(e.Banco(), 6, db::Variant(), material);
                const db::Variant unidade = q.FieldByName("UNIDADE").AsVariant();
                if (!unidade.isNull()) efd::IncluiClausulaIN(e.Banco(), 11, unidade, db::Variant());
            });
        });
    });
}

void DeclaraBlocoE(efd::Layout& l) {
    // Every amount of the block is written with its two decimals ("42,00", not "42"), as the
    // validator reads them.
    const auto m = F::money();
    const auto t = F::text();
    const auto datas =
        std::vector<efd::Parametro>{{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};

    l.com(Registro::de("E001", "Q_RegistroE001", "SELECT 'E001' AS reg, '0' AS ind_mov", Campos::texto(2),
                       Laco::LinhaSemTeste));

    // The ICMS assessment.
    Registro e100 = Registro::de("E100", "Q_RegistroE100",
                                 "SELECT 'E100' AS reg, CAST(:data_inicial AS timestamp) AS dt_ini,"
                                 " CAST(:data_final AS timestamp) AS dt_fin",
                                 Campos::formatados({t, F::date(), F::date()}));
    e100.parametros = datas;
    e100.filhos = {"Q_RegistroE110"};
    l.com(e100);
    Registro e110 = deApuracao("E110", SqlRegistroE110(l), junta({{t}, dinheiro(14)}), Laco::LinhaSemTeste);
    e110.parametros.push_back({"codigo_empresa", efd::empresa()});
    e110.parametros.push_back({"data_inicial", efd::dataInicial()});
    e110.parametros.push_back({"data_final", efd::dataFinal()});
    for (const auto& [nome, soma] : {std::pair{"aj_debitos_c197", kAjDebitosC197}, {"aj_creditos_c197", kAjCreditosC197},
                                     {"deducoes_c197", kDeducoesC197}, {"deb_esp_c197", kDebEspC197}})
        e110.parametros.push_back(
            {nome, [soma = std::string(soma)](efd::Execucao& e) { return db::Variant(e.Numero(soma)); }});
    e110.filhos = {"Q_RegistroE111", "Q_RegistroE115", "Q_RegistroE116"};
    l.com(e110);
    // Each adjustment's process and documents go under its own E111 line, where the layout reads them.
    Registro e111 = deApuracao("E111", SqlRegistroE111(l), {t, t, t, m});
    e111.filhos = {"Q_RegistroE112", "Q_RegistroE113"};
    l.com(e111);
    l.com(comPai("E112", SqlRegistroE112(l), {t, t, t, t, t, t}, "Q_RegistroE111", "ID_APURACAO_ICMS_ITEM"));
    l.com(comPai("E113", SqlRegistroE113(l), {t, t, t, t, t, t, F::date(), t, m, t}, "Q_RegistroE111", "ID_APURACAO_ICMS_ITEM"));
    l.com(deApuracao("E115", SqlRegistroE115(l), {t, t, m, t}));
    Registro e116 = deApuracao("E116", SqlRegistroE116(l), obrigacao(m));
    e116.parametros.push_back(
        {"fundersul_c197", [](efd::Execucao& e) { return db::Variant(e.Numero(kFundersulC197)); }});
    e116.parametros.push_back({"difal_deb_esp", [](efd::Execucao& e) { return db::Variant(e.Numero(kDifalDebEsp)); }});
    // E110's own figures, of which E116 pays whatever its other lines leave.
    e116.parametros.insert(e116.parametros.end(), e110.parametros.begin() + 1, e110.parametros.end());
    l.com(e116);

    // The substitution assessment per state.
    Registro e200 = deApuracao("E200", SqlRegistroE200(l), {t, F::text(2), F::date(), F::date()});
    e200.filhos = {"Q_RegistroE210", "Q_RegistroE250"};
    l.com(e200);
    Registro e210 = comPai("E210", SqlRegistroE210(l), junta({{t, t}, dinheiro(13)}), "Q_RegistroE200", "ID_APURACAO_ICMS_ST");
    e210.filhos = {"Q_RegistroE220"};
    l.com(e210);
    l.com(comPai("E220", SqlRegistroE220(l), {t, t, t, m}, "Q_RegistroE210", "ID_APURACAO_ICMS_ST"));
    l.com(comPai("E250", SqlRegistroE250(l), obrigacao(m), "Q_RegistroE200", "ID_APURACAO_ICMS_ST"));

    // DIFAL and the poverty fund per state.
    Registro e300 = deApuracao("E300", SqlRegistroE300(l), {t, F::text(2), F::date(), F::date()});
    e300.filhos = {"Q_RegistroE310"};
    l.com(e300);
    // E310's amounts, its special debits too: the rate difference's and the fund's ten each, or twelve
    // of the two together.
    Registro e310 = deApuracao("E310", SqlRegistroE310(l),
                               junta({{t, t}, dinheiro(l.temRecurso(kE310FcpApartado) ? 20 : 12)}));
    e310.parametros.push_back({"uf", efd::coluna("Q_RegistroE300", "UF")});
    e310.filhos = {"Q_RegistroE311", "Q_RegistroE316"};
    l.com(e310);
    for (auto [codigo, sql, formatos] : {std::tuple{"E311", SqlRegistroE311(l), std::vector<F>{t, t, t, m}},
                                         std::tuple{"E316", SqlRegistroE316(l), obrigacao(m)}}) {
        Registro r = deApuracao(codigo, sql, formatos);
        r.parametros.push_back({"uf", efd::coluna("Q_RegistroE310", "UF")});
        l.com(r);
    }

    // The IPI assessment of an industrial establishment.
    Registro e500 = Registro::de("E500", "Q_RegistroE500", SqlRegistroE500(l), Campos::formatados({t, t, F::date(), F::date()}));
    e500.parametros = datas;
    e500.condicao = industrial;
    e500.filhos = {"Q_RegistroE510", "Q_RegistroE520"};
    l.com(e500);
    Registro e510 = Registro::de("E510", "Q_RegistroE510", SqlRegistroE510(l), Campos::formatados({t, t, t, m, m, m}));
    e510.parametros = {
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    l.com(e510);
    Registro e520 = deApuracao("E520", SqlRegistroE520(l), junta({{t}, dinheiro(7)}), Laco::LinhaSemTeste);
    e520.filhos = {"Q_RegistroE530"};
    l.com(e520);
    l.com(deApuracao("E530", SqlRegistroE530(l), {t, t, m, t, t, t, t}));
}

// A document adjustment line (C197, D197) added to E110's sums by the type its code carries.
static void somaAjuste(efd::Execucao& e, db::Query& q) {
    const std::string cod = q.FieldByName("COD_AJ").AsString();
    if (cod.size() < 4 || std::string("0345678").find(cod[3]) == std::string::npos) return;
    const auto centavos = static_cast<std::int64_t>(std::llround(q.FieldByName("VL_ICMS").AsFloat() * 100));
    const char tipo = cod[2];
    if (tipo >= '3' && tipo <= '5') e.Numero(kAjDebitosC197) += centavos;
    if (tipo >= '0' && tipo <= '2') e.Numero(kAjCreditosC197) += centavos;
    if (tipo == '6') e.Numero(kDeducoesC197) += centavos;
    if (tipo == '7') e.Numero(kDebEspC197) += centavos;
    if (tipo == '7' && cod[3] == '0' && q.FieldByName("DIFAL").AsInteger() == 1) e.Numero(kDifalDebEsp) += centavos;
}

// A source's reading for the month, opened apart from the run's own walk of it.
static void abreDoMes(efd::Execucao& e, const efd::Registro& r, db::Query& q) {
    q.SQL.SetText(e.layout().expande(r.sql));
    for (const auto& p : r.parametros)
        q.ParamByName(p.nome).AsVariant(p.valor(e));
    q.Open();
}

// The month's C197 and D197 lines, as blocks C and D wrote them (the C197 and D195 readings for the
// month, in either way the run reads; each document's own adjustments under its first D195 line, as
// block D puts them), summed by the type of their code for E110.
static Passo AjustesDosDocumentos() {
    return Passo::trabalho("ajustesDosDocumentosE110", [](efd::Execucao& e) {
        for (const char* soma : {kAjDebitosC197, kAjCreditosC197, kDeducoesC197, kDebEspC197, kFundersulC197, kDifalDebEsp})
            e.Numero(soma) = 0;
        if (e.layout().tem("Q_RegistroC197") && e.layout().registro("Q_RegistroC197").doMes) {
            db::Query q(e.Banco());
            abreDoMes(e, e.layout().registro("Q_RegistroC197"), q);
            for (; !q.Eof(); q.Next()) {
                somaAjuste(e, q);
                if (q.FieldByName("COD_AJ").AsString() == kCodigoFundersul)
                    e.Numero(kFundersulC197) += static_cast<std::int64_t>(std::llround(q.FieldByName("VL_ICMS").AsFloat() * 100));
            }
        }
        if (e.layout().tem("Q_RegistroD195") && e.layout().registro("Q_RegistroD195").doMes &&
            e.layout().tem("Q_RegistroD197")) {
            db::Query d195(e.Banco());
            abreDoMes(e, e.layout().registro("Q_RegistroD195"), d195);
            db::Query d197(e.Banco());
            d197.SQL.SetText(e.layout().expande(e.layout().registro("Q_RegistroD197").sql));
            double ultima = -1;
            for (; !d195.Eof(); d195.Next()) {
                const double nota = d195.FieldByName("ID_NOTA_FISCAL").AsFloat();
                d197.Close();
                d197.ParamByName("ID_NOTA_FISCAL").AsLargeInt(static_cast<std::int64_t>(nota));
                if (e.layout().temRecurso(kD197AjustesDaObservacao))
                    d197.ParamByName("ID_OBSERVACAO_LIVRO")
                        .AsLargeInt(static_cast<std::int64_t>(d195.FieldByName("ID_OBSERVACAO_LIVRO").AsFloat()));
                d197.ParamByName("PRIMEIRA_OBSERVACAO").AsInteger(nota != ultima ? 1 : 0);
                ultima = nota;
                d197.Open();
                for (; !d197.Eof(); d197.Next()) somaAjuste(e, d197);
            }
        }
    });
}

Passo PassoAjustesSemCodigo() {
    return Passo::trabalho("ajustesSemCodigo", [](efd::Execucao& e) {
        e.LimpaChave(kChaveAjustesSemCodigo);
        // Where E111 codes an item by the company's state and its history's kind, every line has one.
        if (e.layout().temRecurso(kE111CodigoPelaUf) || !e.layout().tem("Q_RegistroE111")) return;
        const efd::Registro& r = e.layout().registro("Q_RegistroE111");
        db::Query q(e.Banco());
        q.SQL.SetText("SELECT x.id_apuracao_icms_item FROM (" + e.layout().expande(r.sql) +
                      ") x WHERE nullif(trim(x.cod_aj_apur), '') IS NULL ORDER BY x.id_apuracao_icms_item");
        for (const auto& p : r.parametros)
            q.ParamByName(p.nome).AsVariant(p.valor(e));
        q.Open();
        for (; !q.Eof(); q.Next())
            efd::IncluiClausulaIN(e.Banco(), kChaveAjustesSemCodigo, db::Variant(),
                                  q.FieldByName("ID_APURACAO_ICMS_ITEM").AsVariant());
    });
}

std::vector<Passo> PassosBlocoE() {
    return {AjustesDosDocumentos(), Passo::registro("Q_RegistroE001"), Passo::registro("Q_RegistroE100"), Passo::registro("Q_RegistroE200"),
            Passo::registro("Q_RegistroE300"), Passo::registro("Q_RegistroE500")};
}

} // namespace efd316
