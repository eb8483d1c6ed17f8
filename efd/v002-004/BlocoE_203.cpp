#include "efd/v002-004/BlocosDEGH1_203.h"

#include "efd/engine/Execucao.h"

#include <string>
#include <vector>

namespace efd203 {

namespace {

using F = text::FieldFormat;

// The month of the file is the month of its last day.
const char* const kFimDoMes = "date_trunc('month', CAST(:data_final AS timestamp)) + interval '1 month'";

// A partial assessment `a` of a month is already counted by its month's.
std::string naoParcial(const std::string& a) {
    return "NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r"
           "             WHERE r.id_apuracao_icms_parcial = " + a + ".id_apuracao_icms)";
}

// The month's own assessments of the file's companies of kind `tipo` (P the ICMS, S the ICMS-ST of
// one state), as `a`, partial ones left out. An assessment counts the documents of its company's
// registration group (the companies of one CNPJ and state registration), so of two listed companies
// of one group only the lower code's assessment of the same days (and state) is summed: the other
// counts the same documents again.
std::string apuracoesDoMes(const std::string& tipo, const std::string& alemDisso = {}) {
    return "SELECT a.*, e.uf AS uf_empresa FROM norda_fis.apuracao_icms a"
           " JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa"
           " WHERE a.tipo = '" + tipo + "' AND " + DaEmpresas("a.codigo_empresa") + " AND " + naoParcial("a") +
           " AND NOT EXISTS (SELECT 1 FROM norda_fis.apuracao_icms o"
           "                   JOIN norda_fis.empresa oe ON oe.codigo_empresa = o.codigo_empresa"
           "                  WHERE o.tipo = a.tipo AND o.codigo_empresa < a.codigo_empresa AND " +
           DaEmpresas("o.codigo_empresa") + " AND " + naoParcial("o") +
           "                    AND trim(oe.cgc) = trim(e.cgc) AND trim(oe.inscricao_estadual) = trim(e.inscricao_estadual)"
           "                    AND date_trunc('day', o.data_inicial) = date_trunc('day', a.data_inicial)"
           "                    AND date_trunc('day', o.data_final) = date_trunc('day', a.data_final)"
           "                    AND coalesce(o.uf, '') = coalesce(a.uf, ''))" + alemDisso;
}

// The month's ICMS assessments E110 sums (not before the first day, not after the month's end).
std::string apuracoesIcms() {
    return apuracoesDoMes("P", " AND a.data_inicial >= CAST(:data_inicial AS timestamp)"
                               " AND a.data_final < " + std::string(kFimDoMes));
}

// The adjustment entries of the assessments `a`, with their history's kind and reversal.
const char* const kEntradas =
    "SELECT a.codigo_empresa, a.uf_empresa, i.id_apuracao_icms_item, i.id_historico_icms, i.valor,"
    "       h.tipo AS tipo_historico, coalesce(h.estorno, 0) AS estorno, h.descricao"
    "  FROM a JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms = a.id_apuracao_icms"
    "  LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms";

// The code of an entry `it` of the company's state: its tax (`prefixo` 0 the own ICMS, 1 the
// ICMS-ST) and what it does (other debit, credit reversal, other credit, debit reversal, deduction).
std::string codigoDaEntrada(const std::string& prefixo) {
    return "it.uf_empresa || CASE concat(it.tipo_historico, it.estorno)"
           " WHEN 'D0' THEN '" + prefixo + "09999' WHEN 'C1' THEN '" + prefixo + "19999'"
           " WHEN 'C0' THEN '" + prefixo + "29999' WHEN 'D1' THEN '" + prefixo + "39999'"
           " WHEN 'E0' THEN '" + prefixo + "49999' END";
}

// The entries of those five kinds: the table of adjustment codes has none for any other (a reversed
// deduction, an entry without history), which the assessment's figures leave out too.
const char* const kEntradasCodificadas = "concat(it.tipo_historico, it.estorno) IN ('D0', 'C1', 'C0', 'D1', 'E0')";

// E110: the month's ICMS assessments of the file's companies (not before the first day, not after the
// month's end) summed; without any, the line of zeros.
std::string sqlE110() {
    return "WITH a AS (" + apuracoesIcms() + "), it AS (" + kEntradas + R"()
SELECT 'E110' AS reg,
       coalesce((SELECT sum(a.valor_saida) FROM a), 0) AS vl_tot_debitos,
       0 AS vl_aj_debitos,
       coalesce((SELECT sum(it.valor) FROM it WHERE it.tipo_historico = 'D' AND it.estorno = 0), 0) AS vl_tot_aj_debitos,
       coalesce((SELECT sum(a.estorno_credito) FROM a), 0) AS vl_estornos_cred,
       coalesce((SELECT sum(a.valor_entrada) FROM a), 0) AS vl_tot_creditos,
       0 AS vl_aj_creditos,
       coalesce((SELECT sum(it.valor) FROM it WHERE it.tipo_historico = 'C' AND it.estorno = 0), 0) AS vl_tot_aj_creditos,
       coalesce((SELECT sum(a.estorno_debito) FROM a), 0) AS vl_estornos_deb,
       coalesce((SELECT sum(a.saldo_credor_periodo_anterior) FROM a), 0) AS vl_sld_credor_ant,
       coalesce((SELECT sum(a.saldo_devedor) FROM a), 0) AS vl_sld_apurado,
       coalesce((SELECT sum(a.deducao) FROM a), 0) AS vl_tot_ded,
       coalesce((SELECT sum(a.imposto_recolher) FROM a), 0) AS vl_icms_recolher,
       coalesce((SELECT sum(a.saldo_credor_transportar) FROM a), 0) AS vl_sld_credor_transportar,
       0 AS deb_esp)";
}

// E111: the entries of those assessments, by history, then company and entry.
std::string sqlE111() {
    return "WITH a AS (" + apuracoesIcms() + "), it AS (" + kEntradas + ")"
           " SELECT 'E111' AS reg, " + codigoDaEntrada("0") + " AS cod_aj_apur, trim(it.descricao) AS descr_compl_aj,"
           "        it.valor AS vl_aj_apur"
           "   FROM it WHERE " + kEntradasCodificadas +
           "  ORDER BY it.id_historico_icms, it.codigo_empresa, it.id_apuracao_icms_item";
}

// An obligation line (E116, E250) of each assessment `a` with tax to pay: its obligation code, the
// amount, due date and revenue code its clerk gave; the lines add up to E110's (E210's) tax to pay.
std::string obrigacoes(const std::string& reg) {
    return " SELECT '" + reg + "' AS reg, t.codigo_obrigacao AS cod_or, a.imposto_recolher AS vl_or,"
           "        a.data_vencimento_recolher AS dt_vcto, a.codigo_receita_efd AS cod_rec,"
           "        CAST(NULL AS varchar) AS num_proc, CAST(NULL AS varchar) AS ind_proc, CAST(NULL AS varchar) AS proc,"
           "        CAST(NULL AS varchar) AS txt_compl, a.data_final AS mes_ref"
           "   FROM a LEFT JOIN norda_fis.tabela_obrigacao_icms t ON t.id_tabela_obrigacao_icms = a.id_tabela_obrigacao_icms"
           "  WHERE a.imposto_recolher > 0"
           "  ORDER BY a.codigo_empresa, a.data_inicial, a.id_apuracao_icms";
}

// E116: the obligations of the ICMS assessments E110 sums. E110 has no special debits here.
std::string sqlE116() {
    return "WITH a AS (" + apuracoesIcms() + ")" + obrigacoes("E116");
}

// E200: the states the month's booked notes with ICMS-ST reach: the recipient's, which for an
// incoming note is the company's own.
std::string sqlE200() {
    return "SELECT DISTINCT 'E200' AS reg, CASE n.tipo_documento WHEN 1 THEN n.uf ELSE e.uf END AS uf,"
           "       CAST(:data_inicial AS timestamp) AS dt_ini, CAST(:data_final AS timestamp) AS dt_fin"
           "  FROM norda_nfe.nota_fiscal n"
           "  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa" +
           ComCategoria("n") +
           " WHERE " + DaEmpresas("n.codigo_empresa") + " AND " + NoPeriodo("n") + " AND " + Utilizavel("n") +
           "   AND coalesce(ce.livro_fiscal, cp.livro_fiscal) = 1"
           "   AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal"
           "                  AND i.valor_icms_st > 0)"
           "   AND CASE n.tipo_documento WHEN 1 THEN n.uf ELSE e.uf END IS NOT NULL"
           " ORDER BY 2";
}

// The ICMS-ST assessments of the state :uf of the file's companies for the whole month of the last
// day (one without a state counts for every state), as `a`.
std::string apuracoesST() {
    return apuracoesDoMes("S", " AND date_trunc('day', a.data_inicial) = date_trunc('month', CAST(:data_final AS timestamp))"
                               " AND date_trunc('day', a.data_final) = " + std::string(kFimDoMes) + " - interval '1 day'"
                               " AND (a.uf IS NULL OR a.uf = CAST(:uf AS varchar))");
}

// E210: one line per E200 state: the state's ICMS-ST assessments of every company of the file summed
// with the line of zeros, and the ICMS-ST credited by the month's booked returns from that state (a
// meat plant's returns from producers whose taxes its books leave out credit nothing).
std::string sqlE210() {
    return "WITH a AS (" + apuracoesST() + "), it AS (" + kEntradas + R"(),
dev AS (
SELECT CASE WHEN e.ramo_atividade = 'FRIG' AND n.origem = 'F' AND coalesce(ce.imprime_nota_devolucao, 0) = 0
                 AND coalesce(pp.imprime_imposto_livros, 1) = 0
            THEN 0 ELSE coalesce(t.imposto_creditado, 0) END AS credito
  FROM norda_mat.tributacao_entrada t
  JOIN norda_mat.nota_entrada ne ON ne.sequencial_nota_entrada = t.sequencial_nota_entrada
  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ne.sequencial_nota_entrada
  JOIN norda_mat.categoria_nota_entrada ce ON ce.sequencial_categoria_entrada = n.sequencial_categoria_entrada
  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
  LEFT JOIN norda_pec.parametros pp ON pp.codigo_empresa = n.codigo_empresa
 WHERE n.tipo_documento = 0 AND CAST(:devolucoes_st AS integer) = 1 AND )" + DaEmpresas("n.codigo_empresa") + R"(
   AND ne.data_livro >= CAST(:data_inicial AS timestamp)
   AND ne.data_livro < CAST(:data_final AS timestamp) + interval '1 day'
   AND n.uf = CAST(:uf AS varchar)
   AND norda_nfe.situacao_nfe(n) <> 'C'
   AND ce.livro_fiscal = 1 AND coalesce(ce.isenta_valor_contabil, 0) <> 1
   AND t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 5
   AND t.codigo_natureza_operacao IN (1410, 1411, 1414, 1415, 1660, 1661, 1662, 2410, 2411, 2414, 2415, 2660, 2661, 2662)
   AND (coalesce(t.base_calculo, 0) <> 0 OR n.valor_total = 0)
), d AS (SELECT round(coalesce(sum(dev.credito), 0), 2) AS devolucoes FROM dev)
SELECT 'E210' AS reg, '1' AS ind_mov_st,
       coalesce((SELECT sum(a.saldo_credor_periodo_anterior) FROM a), 0) AS vl_sld_cred_ant_st,
       d.devolucoes AS vl_devol_st,
       0 AS vl_ressarc_st,
       coalesce((SELECT sum(it.valor) FROM it WHERE it.tipo_historico = 'C' AND it.estorno = 0), 0) + d.devolucoes
           AS vl_out_cred_st,
       0 AS vl_aj_creditos_st,
       coalesce((SELECT sum(a.valor_saida) FROM a), 0) AS vl_retencao_st,
       coalesce((SELECT sum(it.valor) FROM it WHERE it.tipo_historico = 'D' AND it.estorno = 0), 0) AS vl_out_deb_st,
       0 AS vl_aj_debitos_st,
       coalesce((SELECT sum(a.saldo_devedor) FROM a), 0) AS vl_sld_dev_ant_st,
       coalesce((SELECT sum(a.deducao) FROM a), 0) AS vl_deducoes_st,
       coalesce((SELECT sum(a.imposto_recolher) FROM a), 0) AS vl_icms_recol_st,
       coalesce((SELECT sum(a.saldo_credor_transportar) FROM a), 0) AS vl_sld_cred_st_transportar,
       0 AS deb_esp_st
  FROM d)";
}

// E220: the entries of the state's ICMS-ST assessments that E210 sums, coded as adjustments of the
// ICMS-ST of the company's state.
std::string sqlE220() {
    return "WITH a AS (" + apuracoesST() + "), it AS (" + kEntradas + ")"
           " SELECT 'E220' AS reg, " + codigoDaEntrada("1") + " AS cod_aj_apur, trim(it.descricao) AS descr_compl_aj,"
           "        it.valor AS vl_aj_apur"
           "   FROM it WHERE " + kEntradasCodificadas +
           "  ORDER BY it.id_historico_icms, it.codigo_empresa, it.id_apuracao_icms_item";
}

// E250: the obligations of the state's ICMS-ST assessments E210 sums.
std::string sqlE250() {
    return "WITH a AS (" + apuracoesST() + ")" + obrigacoes("E250");
}

// E510: the IPI of the month's booked notes of the file's companies per CFOP and IPI situation; each
// note's total counts once in each of its groups, whatever other note has the same total.
std::string sqlE510() {
    return "WITH r AS ("
           " SELECT i.cfop, i.cst_ipi, n.id_nota_fiscal, max(n.valor_total) AS total,"
           "        sum(i.base_calculo_ipi) AS bc, sum(i.valor_ipi) AS ipi"
           "   FROM norda_nfe.nota_fiscal n"
           "   JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" +
           ComCategoria("n") +
           "  WHERE " + DaEmpresas("n.codigo_empresa") + " AND " + NoPeriodo("n") + " AND " + Utilizavel("n") +
           "    AND coalesce(ce.livro_fiscal, cp.livro_fiscal) = 1 AND i.valor_ipi > 0"
           "  GROUP BY n.id_nota_fiscal, i.cfop, i.cst_ipi)"
           " SELECT 'E510' AS reg, to_char(r.cfop, 'FM0000') AS cfop, lpad(trim(r.cst_ipi), 2, '0') AS cst_ipi,"
           "        sum(r.total) AS vl_cont_ipi, sum(r.bc) AS vl_bc_ipi, sum(r.ipi) AS vl_ipi"
           "   FROM r GROUP BY r.cfop, r.cst_ipi ORDER BY 2, 3";
}

// The month's IPI assessments of the file's companies (the whole month of the last day; partials
// are counted by their month's), as `p`, and their adjustment entries and those of their partials,
// as `aj`, each with its side in E520: "0" a debit (other debits, reversed credits), "1" a credit.
std::string ajustesIpi() {
    return R"(WITH p AS (
SELECT p.* FROM norda_fis.apuracao_ipi p
 WHERE )" + DaEmpresas("p.codigo_empresa") + R"(
   AND date_trunc('day', p.data_inicial) = date_trunc('month', CAST(:data_final AS timestamp))
   AND date_trunc('day', p.data_final) = )" + kFimDoMes + R"( - interval '1 day'
   AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r WHERE r.id_apuracao_icms_parcial = p.id_apuracao_ipi)
), aj AS (
SELECT i.id_apuracao_ipi, i.id_apuracao_ipi_item, trunc(i.valor, 2) AS valor,
       coalesce(nullif(trim(i.codigo_ajuste), ''), trim(h.codigo_ajuste)) AS cod_aj,
       coalesce(nullif(trim(i.observacao), ''), trim(h.descricao)) AS descricao,
       CASE WHEN (h.tipo = 'C' AND coalesce(h.estorno, 0) = 0) OR (h.tipo = 'D' AND h.estorno = 1) THEN '1' ELSE '0' END
           AS ind_aj
  FROM norda_fis.apuracao_ipi_item i
  JOIN norda_fis.historico_ipi h ON h.id_historico_ipi = i.id_historico_ipi
 WHERE h.tipo IN ('C', 'D')
   AND (i.id_apuracao_ipi IN (SELECT p.id_apuracao_ipi FROM p)
        OR i.id_apuracao_ipi IN (SELECT r.id_apuracao_icms_parcial FROM norda_fis.relacionamento_apuracao_icms r
                                  WHERE r.id_apuracao_icms_principal IN (SELECT p.id_apuracao_ipi FROM p)))
))";
}

// E520: the IPI assessments summed with the line of zeros; the other debits and credits are the sums
// of the E530 lines, so the two records agree.
std::string sqlE520() {
    return ajustesIpi() + R"(
SELECT 'E520' AS reg,
       coalesce((SELECT sum(p.saldo_credor_periodo_anterior) FROM p), 0) AS vl_sd_ant_ipi,
       coalesce((SELECT sum(p.valor_saida) FROM p), 0) AS vl_deb_ipi,
       coalesce((SELECT sum(p.valor_entrada) FROM p), 0) AS vl_cred_ipi,
       coalesce((SELECT sum(aj.valor) FROM aj WHERE aj.ind_aj = '0'), 0) AS vl_od_ipi,
       coalesce((SELECT sum(aj.valor) FROM aj WHERE aj.ind_aj = '1'), 0) AS vl_oc_ipi,
       coalesce((SELECT sum(p.saldo_credor_transportar) FROM p), 0) AS vl_sc_ipi,
       coalesce((SELECT sum(p.imposto_recolher) FROM p), 0) AS vl_sd_ipi)";
}

// E530: the IPI adjustment entries E520 sums.
std::string sqlE530() {
    return ajustesIpi() + R"(
SELECT 'E530' AS reg, aj.ind_aj, aj.valor AS vl_aj, aj.cod_aj, '9' AS ind_doc, CAST(NULL AS varchar) AS num_doc,
       substr(trim(norda.tira_acento(translate(aj.descricao, E'\r\n\t', ''))), 1, 250) AS descr_aj
  FROM aj
 ORDER BY aj.id_apuracao_ipi, aj.id_apuracao_ipi_item)";
}

std::vector<efd::Parametro> datas() {
    return {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
}

// A record of the month: its parameters the period's days (`soUltimoDia`: the last alone, for the
// sources of the whole month of the last day).
efd::Registro doMes(const std::string& codigo, std::string sql, std::vector<F> formatos,
                    efd::Laco laco = efd::Laco::CadaLinha, bool soUltimoDia = false) {
    efd::Registro r = efd::Registro::de(codigo, "Q_Registro" + codigo, std::move(sql),
                                        efd::Campos::formatados(std::move(formatos)), laco);
    r.parametros = datas();
    if (soUltimoDia) r.parametros.erase(r.parametros.begin());
    return r;
}

std::vector<F> dinheiro(std::vector<F> antes, int n) {
    antes.insert(antes.end(), static_cast<std::size_t>(n), F::money());
    return antes;
}

// The obligation lines' fields.
std::vector<F> obrigacao() {
    const F t = F::text();
    return {t, t, F::money(), F::date(), t, t, t, t, t, F::monthYear()};
}

} // namespace

// Block E of 2011: the month's assessments of every company of the file, summed (each registration
// group's once), since the file covers several companies and no one assessment; each assessment's
// tax to pay is an obligation line of its own (E116, E250), as the guide asks of every balance.
void fontesBlocoE203(efd::Layout& l) {
    const F t = F::text();
    // E110 adds no document adjustments: the file has no C197 or D197 lines.
    l.semPasso("ajustesDosDocumentosE110");

    efd::Registro e110 = doMes("E110", sqlE110(), dinheiro({t}, 14), efd::Laco::LinhaSemTeste);
    e110.filhos = {"Q_RegistroE111", "Q_RegistroE116"};
    l.substitui(e110);
    l.substitui(doMes("E111", sqlE111(), {t, t, t, F::money()}));
    l.substitui(doMes("E116", sqlE116(), obrigacao()));

    efd::Registro e200 = doMes("E200", sqlE200(), {t, F::text(2), F::date(), F::date()});
    e200.filhos = {"Q_RegistroE210", "Q_RegistroE250"};
    l.substitui(e200);
    efd::Registro e210 = doMes("E210", sqlE210(), dinheiro({t, t}, 13), efd::Laco::LinhaSemTeste);
    e210.parametros.push_back({"uf", efd::coluna("Q_RegistroE200", "UF")});
    e210.parametros.push_back({"devolucoes_st", [](efd::Execucao& e) {
                                   return db::Variant(e.layout().temRecurso(kE210SemDevolucoes) ? 0 : 1);
                               }});
    e210.filhos = {"Q_RegistroE220"};
    l.substitui(e210);
    efd::Registro e220 = doMes("E220", sqlE220(), {t, t, t, F::money()}, efd::Laco::CadaLinha, true);
    e220.parametros.push_back({"uf", efd::coluna("Q_RegistroE200", "UF")});
    l.substitui(e220);
    efd::Registro e250 = doMes("E250", sqlE250(), obrigacao(), efd::Laco::CadaLinha, true);
    e250.parametros.push_back({"uf", efd::coluna("Q_RegistroE200", "UF")});
    l.substitui(e250);

    // The IPI assessment of every company of the file, whatever its activity.
    l.substituiCondicao("Q_RegistroE500", [](efd::Execucao&) { return true; });
    l.substitui(doMes("E510", sqlE510(), dinheiro({t, t, t}, 3)));
    efd::Registro e520 = doMes("E520", sqlE520(), dinheiro({t}, 7), efd::Laco::LinhaSemTeste, true);
    e520.filhos = {"Q_RegistroE530"};
    l.substitui(e520);
    l.substitui(doMes("E530", sqlE530(), {t, t, F::money(), t, t, t, t}, efd::Laco::CadaLinha, true));
}

} // namespace efd203
