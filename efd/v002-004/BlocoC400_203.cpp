#include "efd/v002-004/BlocoC203.h"
#include "efd/v002-004/Notas203.h"
#include "efd/v002-004/NotasC203.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"

#include <string>

namespace efd203 {

using namespace notasC;

namespace {

using efd::Campos;
using efd::Laco;
using efd::Registro;

// The sales of the fiscal printers (categories with C400's switch) of the C405 line's reduction: of
// its printer's series, company and day. With several reductions that day a coupon belongs to the
// one with the lowest COO at or above its number, or to the last one when it is above them all, so
// that no coupon is listed, and summed, under two reductions.
std::string notasDaReducao() {
    return "\n  FROM norda_fis.reducao_z r"
           "\n  JOIN norda_fin.pdv p ON p.id_pdv = r.sequencial_pdv"
           "\n  JOIN norda_nfe.nota_fiscal n ON n.tipo_documento = 1 AND n.serie = p.serie_nota"
           " AND n.codigo_empresa = r.codigo_empresa AND CAST(n.data_emissao AS date) = CAST(r.data AS date)" +
           SqlJuntaCategoria() + "\n WHERE r.id_reducao_z = CAST(:id_reducao_z AS numeric) AND " + SqlChave("c400") +
           " AND NOT EXISTS (SELECT 1 FROM norda_fis.reducao_z o"
           " WHERE o.sequencial_pdv = r.sequencial_pdv AND CAST(o.data AS date) = CAST(r.data AS date)"
           " AND o.id_reducao_z <> r.id_reducao_z"
           " AND ((o.numero_coo < r.numero_coo AND CAST(norda.so_numero(n.documento) AS numeric) <= o.numero_coo)"
           " OR (o.numero_coo > r.numero_coo AND CAST(norda.so_numero(n.documento) AS numeric) > r.numero_coo)))";
}

// C400: the printers with a Z reduction of the period of a company of the file and whose series
// some sale of the fiscal printers bears.
std::string sqlC400() {
    return "SELECT 'C400' AS reg, coalesce(nullif(trim(pm.codigo), ''), '2D') AS cod_mod,"
           " substr(p.modelo_ecf, 1, 20) AS ecf_mod, substr(p.numero_serie, 1, 20) AS ecf_fab,"
           " substr(p.codigo_pdv, 1, 3) AS ecf_cx, p.sequencial_pdv"
           "\n  FROM norda_fin.pdv p"
           "\n  LEFT JOIN norda_fis.modelo_documento_efd pm ON pm.id_modelo_documento_efd = p.id_modelo_documento_efd"
           "\n WHERE EXISTS (SELECT 1 FROM norda_fis.reducao_z r WHERE r.sequencial_pdv = p.id_pdv"
           "                  AND r.codigo_empresa IN (" + efd316::SqlEscopo() + ")"
           "                  AND r.data >= CAST(:data_inicial AS timestamp)"
           "                  AND r.data < CAST(:data_final AS timestamp) + interval '1 day')"
           "   AND EXISTS (SELECT 1 FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "                WHERE n.tipo_documento = 1 AND n.serie = p.serie_nota AND " + SqlChave("c400") + ")"
           "\n ORDER BY p.codigo_pdv, p.id_pdv";
}

std::string sqlC405() {
    return "SELECT 'C405' AS reg, " + SqlData("r.data") + " AS dt_doc, substr(CAST(r.cro AS varchar), 1, 3) AS cro,"
           " substr(CAST(r.crz AS varchar), 1, 6) AS crz, substr(CAST(r.numero_coo AS varchar), 1, 6) AS num_coo_fin, " +
           SqlDinheiro("r.grande_total") + " AS gt_fin, " + SqlDinheiro("r.venda_bruta") + " AS vl_brt, r.id_reducao_z"
           "\n  FROM norda_fis.reducao_z r"
           "\n WHERE r.sequencial_pdv = CAST(:sequencial_pdv AS numeric) AND r.codigo_empresa IN (" + efd316::SqlEscopo() + ")"
           "   AND r.data >= CAST(:data_inicial AS timestamp) AND r.data < CAST(:data_final AS timestamp) + interval '1 day'"
           "\n ORDER BY r.data, r.crz, r.id_reducao_z";
}

// C410: one line per reduction, empty without a line of its notes; the PIS and COFINS of the coupons
// in force, whose lines C470 writes (a cancelled coupon is written without values).
std::string sqlC410() {
    return "SELECT 'C410' AS reg, " + SqlDinheiro("sum(i.valor_pis)") + " AS vl_pis, " +
           SqlDinheiro("sum(i.valor_cofins)") + " AS vl_cofins"
           "\n  FROM (SELECT i.valor_pis, i.valor_cofins" + notasDaReducao().substr(0, notasDaReducao().find("\n WHERE")) +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" +
           notasDaReducao().substr(notasDaReducao().find("\n WHERE")) + " AND " + SqlSituacao() +
           " NOT IN ('02', '03', '04', '05')) i";
}

// C420: the reduction's totalizers; one that carries tax numbers itself by its count of lines.
std::string sqlC420() {
    return "SELECT 'C420' AS reg, substr(d.codigo, 1, 7) AS cod_tot_par, " + SqlDinheiro("d.valor") +
           " AS vlr_acum_tot,"
           " CASE WHEN d.possui_carga_tributaria = 0 THEN NULL ELSE CAST(count(*) OVER (PARTITION BY d.codigo) AS varchar) END"
           " AS nr_tot,"
           " CASE WHEN d.possui_carga_tributaria = 0 THEN NULL"
           "      ELSE CAST(count(*) OVER (PARTITION BY d.codigo) AS varchar) || ' - ' || d.descricao END AS descr_nr_tot"
           "\n  FROM (SELECT t.codigo, t.descricao, t.possui_carga_tributaria, sum(ri.valor_acumulado) AS valor"
           "          FROM norda_fis.reducao_z_item ri"
           "          JOIN norda_fis.tipo_totalizador_ecf t ON t.id_tipo_totalizador_ecf = ri.id_tipo_totalizador_ecf"
           "         WHERE ri.id_reducao_z = CAST(:id_reducao_z AS numeric)"
           "         GROUP BY t.codigo, t.descricao, t.possui_carga_tributaria) d"
           "\n ORDER BY d.codigo, d.descricao, d.possui_carga_tributaria";
}

// C460: the reduction's coupons; a cancelled one without date and values.
std::string sqlC460() {
    const std::string sit = SqlSituacao();
    const auto valor = [&](const std::string& v) { return "CASE WHEN " + sit + " <> '02' THEN " + v + " END"; };
    // A coupon's category without a model is written as the printer's coupon ("2D"), as C400 and
    // C114 write a printer without one: the layout has no coupon without a model.
    return "SELECT 'C460' AS reg, coalesce(" + SqlModeloCategoria() + ", '2D') AS cod_mod, " + sit + " AS cod_sit,"
           " substr(n.documento, 1, 6) AS num_doc, " + valor(SqlData("n.data_emissao")) + " AS dt_doc, " +
           valor(SqlDinheiro("n.valor_total")) + " AS vl_doc, " +
           valor(SqlDinheiro("coalesce((SELECT sum(i.valor_pis) FROM norda_nfe.item_nota i"
                             " WHERE i.id_nota_fiscal = n.id_nota_fiscal), 0)")) + " AS vl_pis, " +
           valor(SqlDinheiro("coalesce((SELECT sum(i.valor_cofins) FROM norda_nfe.item_nota i"
                             " WHERE i.id_nota_fiscal = n.id_nota_fiscal), 0)")) + " AS vl_cofins,"
           " NULL AS cpf_cnpj, NULL AS nom_adq, n.id_nota_fiscal" + notasDaReducao() +
           "\n ORDER BY lpad(n.documento, 20, '0'), n.id_nota_fiscal";
}

std::string sqlC470() {
    return "SELECT 'C470' AS reg, " + SqlCodigoItem() + " AS cod_item, " + SqlQuantidade("i.quantidade") +
           " AS qtd, '000' AS qtd_canc, nullif(trim(i.unidade_medida), '') AS unid, " +
           SqlDinheiroArredondado("i.total_item") + " AS vl_item, " + SqlCst3("i.cst_icms") + " AS cst_icms, " +
           SqlCfop("i.cfop") + " AS cfop, " + SqlDinheiro("i.aliquota_icms") + " AS aliq_icms, " +
           SqlDinheiro("i.valor_pis") + " AS vl_pis, " + SqlDinheiro("i.valor_cofins") + " AS vl_cofins"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + SqlJuntaItem() +
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND " + SqlSituacao() +
           " NOT IN ('02', '03', '04', '05') AND trunc(i.quantidade, 3) > 0"
           "\n ORDER BY i.numero_item, i.id_item_nota";
}

std::string sqlC490() {
    const std::string vlOpr = "round(sum(round(i.total_item + i.valor_frete + i.valor_seguro + i.valor_icms_st"
                              " + i.valor_ipi + i.despesas_acessorias, 2) - i.valor_desconto), 2)";
    return "SELECT 'C490' AS reg, " + SqlCst3("i.cst_icms") + " AS cst_icms, " + SqlCfop("i.cfop") + " AS cfop, " +
           SqlDinheiro("coalesce(i.aliquota_icms, 0)") + " AS aliq_icms, " + SqlDinheiro(vlOpr) + " AS vl_opr, " +
           SqlDinheiro("sum(" + SqlBaseReduzidaSaida() + ")") + " AS vl_bc_icms, " + SqlDinheiro("sum(i.valor_icms)") +
           " AS vl_icms, NULL AS cod_obs" + notasDaReducao().substr(0, notasDaReducao().find("\n WHERE")) +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" +
           notasDaReducao().substr(notasDaReducao().find("\n WHERE")) + " AND " + SqlSituacao() +
           " NOT IN ('02', '03', '04', '05')"
           "\n GROUP BY i.cst_icms, i.cfop, coalesce(i.aliquota_icms, 0)\n ORDER BY 2, 3, 4";
}

// The ECF series check: the period's sales of the fiscal printers whose series no printer has.
std::string sqlValidaC400() {
    return "SELECT ns.sequencial_nota_saida"
           "\n  FROM norda_mat.nota_saida ns"
           "\n  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ns.id_nota_fiscal" + SqlJuntaCategoria() +
           "\n  LEFT JOIN norda_fin.pdv p ON p.serie_nota = n.serie"
           "\n WHERE n.tipo_documento = 1 AND n.codigo_empresa IN (" + efd316::SqlEscopo() + ")"
           "   AND n.data_emissao >= CAST(:data_inicial AS timestamp)"
           "   AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'"
           "   AND " + SqlChave("c400") + " AND p.id_pdv IS NULL"
           "\n ORDER BY ns.sequencial_nota_saida";
}

// The utility bills `n` of the file's companies in the period with a total (their company `e`):
// bought ones, and sold ones unless the file's profile, as 0000 writes it, is B (whatever the
// profile of the bill's own company).
std::string contasC500() {
    return SqlDaEmpresa() + " AND " + SqlNoPeriodo() + " AND " + SqlChave("c500") + " AND n.valor_total > 0"
           "   AND (n.tipo_documento = 0 OR " + SqlPerfilDoArquivo() + " <> 'B')";
}

// The lines `i` of a bill `n` C510 writes: of a bill the company issued.
std::string linhasC510() {
    return "n.tipo_documento = 1 AND " + SqlChave("c510") + efd::Trecho(kTrechoC510Linhas);
}

// C500: the utility bills with a total, bought, then, for a company of profile other than B, sold.
// A cancelled one without its dates and values.
std::string sqlC500() {
    const std::string sit = SqlSituacao();
    const std::string semValores = "d.cod_sit IN ('02', '03')";
    const auto valor = [&](const std::string& v) { return "CASE WHEN NOT " + semValores + " THEN " + v + " END"; };
    const std::string nota =
        "SELECT n.id_nota_fiscal, n.tipo_documento, n.emitente, CAST(n.id_entidade AS varchar) AS cod_part,"
        " CASE WHEN trim(md.codigo) IN ('06', '28') THEN trim(md.codigo) ELSE '06' END AS cod_mod, " + sit +
        " AS cod_sit, n.serie, n.documento, n.data_emissao, greatest(n.data_saida_entrada, n.data_emissao) AS data_e_s,"
        " n.valor_total, s.vl_desc, s.vl_da, s.vl_pis, s.vl_cofins,"
        " CASE WHEN s.tem_itens THEN s.vl_bc_icms WHEN n.tipo_documento = 0 THEN norda_mat.f_base_icms(n.id_nota_fiscal)"
        "      ELSE norda_fis.base_icms(n.id_nota_fiscal) END AS vl_bc_icms,"
        " CASE WHEN s.tem_itens THEN s.vl_icms WHEN n.tipo_documento = 0 THEN norda_mat.f_valor_icms(n.id_nota_fiscal)"
        "      ELSE norda_fis.valor_icms(n.id_nota_fiscal) END AS vl_icms,"
        " " + efd::Trecho(kTrechoC500CodigoInformacao) + " AS cod_inf"
        "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
        "\n  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
        "\n  CROSS JOIN LATERAL (SELECT count(i.id_item_nota) > 0 AS tem_itens, coalesce(sum(i.valor_desconto), 0) AS vl_desc,"
        " coalesce(sum(i.despesas_acessorias), 0) AS vl_da, coalesce(sum(i.valor_pis), 0) AS vl_pis,"
        " coalesce(sum(i.valor_cofins), 0) AS vl_cofins, sum(i.base_calculo_icms) AS vl_bc_icms, sum(i.valor_icms) AS vl_icms"
        " FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal) s"
        "\n WHERE " + contasC500();
    return "SELECT 'C500' AS reg, CAST(d.tipo_documento AS varchar) AS ind_oper, CAST(d.emitente AS varchar) AS ind_emit,"
           " CASE WHEN NOT " + semValores + " THEN d.cod_part END AS cod_part, d.cod_mod, d.cod_sit,"
           " substr(d.serie, 1, 3) AS ser, NULL AS sub, NULL AS cod_cons, substr(d.documento, 1, 9) AS num_doc, " +
           SqlData("d.data_emissao") + " AS dt_doc, " + valor(SqlData("d.data_e_s")) + " AS dt_e_s, " +
           valor(SqlDinheiro("d.valor_total")) + " AS vl_doc, " + valor(SqlDinheiro("d.vl_desc")) + " AS vl_desc, " +
           valor(SqlDinheiro("d.valor_total")) + " AS vl_forn, " + valor("'0,00'") + " AS vl_serv_nt, " + valor("'0,00'") +
           " AS vl_terc, " + valor(SqlDinheiro("d.vl_da")) + " AS vl_da, " + valor(SqlDinheiro("d.vl_bc_icms")) +
           " AS vl_bc_icms, " + valor(SqlDinheiro("d.vl_icms")) + " AS vl_icms, " + valor("'0,00'") + " AS vl_bc_icms_st, " +
           valor("'0,00'") + " AS vl_icms_st, " + valor("d.cod_inf") + " AS cod_inf, " + valor(SqlDinheiro("d.vl_pis")) +
           " AS vl_pis, " + valor(SqlDinheiro("d.vl_cofins")) + " AS vl_cofins, NULL AS tp_ligacao,"
           " NULL AS cod_grupo_tensao, d.id_nota_fiscal"
           "\n  FROM (" + nota + ") d"
           "\n ORDER BY d.tipo_documento, d.data_emissao, d.serie, lpad(d.documento, 20, '0'), d.id_nota_fiscal";
}

// The C500 line's note.
std::string daConta() {
    return "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + SqlJuntaItem() +
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric)";
}

// C510: the lines of a bill the company issued.
std::string sqlC510() {
    return "SELECT 'C510' AS reg, CAST(row_number() OVER (ORDER BY i.numero_item, i.id_item_nota) AS varchar) AS num_item, " +
           SqlCodigoItem() + " AS cod_item,"
           " (SELECT c.codigo FROM norda_fis.classificacao_item_nfe c"
           "   WHERE c.id_classificacao_item_nfe = " + efd::Trecho(kTrechoC510Classificacao) + ")"
           " AS cod_class, " + SqlQuantidade("i.quantidade") + " AS qtd, nullif(trim(i.unidade_medida), '') AS unid, " +
           SqlDinheiro(SqlTotalItem()) + " AS vl_item, " + SqlDinheiro("i.valor_desconto") + " AS vl_desc, " +
           SqlCst3("i.cst_icms") + " AS cst_icms, " + SqlCfop("i.cfop") + " AS cfop, " +
           SqlDinheiro("i.base_calculo_icms") + " AS vl_bc_icms, " + SqlDinheiro("i.aliquota_icms") + " AS aliq_icms, " +
           SqlDinheiro("i.valor_icms") + " AS vl_icms, " + SqlDinheiro("i.base_calculo_icms_st") + " AS vl_bc_icms_st, " +
           SqlDinheiro("i.aliquota_icms_st") + " AS aliq_st, " + SqlDinheiro("i.valor_icms_st") + " AS vl_icms_st,"
           " '0' AS ind_rec, CAST(n.id_entidade AS varchar) AS cod_part, " + SqlDinheiro("i.valor_pis") + " AS vl_pis, " +
           SqlDinheiro("i.valor_cofins") + " AS vl_cofins, NULL AS cod_cta" + daConta() + " AND " + linhasC510() +
           "\n ORDER BY i.numero_item, i.id_item_nota";
}

// C590: the bill's lines per CST, CFOP and rate; a bill without lines, one line from its ICMS rows.
std::string sqlC590() {
    const std::string itens =
        "SELECT 1 AS parte, " + SqlCst3("i.cst_icms") + " AS cst_icms, " + SqlCfop("i.cfop") + " AS cfop, " +
        SqlDinheiro("i.aliquota_icms") + " AS aliq_icms, " + SqlDinheiro("sum(" + SqlTotalItem() + ")") + " AS vl_opr, " +
        SqlDinheiro("sum(i.base_calculo_icms)") + " AS vl_bc_icms, " + SqlDinheiro("sum(i.valor_icms)") + " AS vl_icms, " +
        SqlDinheiro("sum(i.base_calculo_icms_st)") + " AS vl_bc_icms_st, " + SqlDinheiro("sum(i.valor_icms_st)") +
        " AS vl_icms_st, " + SqlDinheiro("sum(" + SqlReducaoPelaTaxa() + ")") + " AS vl_red_icms" + daConta() + " AND " +
        SqlChave("c590") + "\n GROUP BY i.cst_icms, i.cfop, i.aliquota_icms";
    // The tax rows of the bill's entry (incoming) or exit (outgoing).
    const std::string linhas = "(SELECT t.codigo_tipo_tributacao, t.codigo_natureza_operacao, t.id_tributacao_entrada AS id"
                               " FROM norda_mat.tributacao_entrada t WHERE n.tipo_documento = 0"
                               " AND t.sequencial_nota_entrada = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1"
                               " UNION ALL SELECT t.codigo_tipo_tributacao, t.codigo_natureza_operacao, t.id_tributacao_saida"
                               " FROM norda_fis.tributacao_saida t WHERE n.tipo_documento = 1"
                               " AND t.sequencial_nota_saida = n.id_nota_fiscal AND t.codigo_tipo_imposto = 1)";
    const auto funcao = [](const char* entrada, const char* saida) {
        return std::string("CASE n.tipo_documento WHEN 0 THEN norda_mat.") + entrada + "(n.id_nota_fiscal) ELSE norda_fis." +
               saida + "(n.id_nota_fiscal) END";
    };
    const std::string semItens =
        "SELECT 2, (SELECT CASE t.codigo_tipo_tributacao WHEN 1 THEN '000' WHEN 2 THEN '040' WHEN 3 THEN '090' END"
        " FROM " + linhas + " t ORDER BY t.id LIMIT 1), (SELECT " + SqlCfop("max(t.codigo_natureza_operacao)") +
        " FROM " + linhas + " t), replace(to_char(trunc(" + funcao("f_aliquota_icms", "aliquota_icms") +
        ", 2), 'FM99990.00'), '.', ','), " + SqlDinheiro("n.valor_total") + ", " +
        SqlDinheiro(funcao("f_base_icms", "base_icms")) + ", " + SqlDinheiro(funcao("f_valor_icms", "valor_icms")) +
        ", '0', '0', '0'"
        "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
        "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND " + SqlChave("c590") +
        " AND NOT EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal)";
    return "SELECT 'C590' AS reg, d.cst_icms, d.cfop, d.aliq_icms, d.vl_opr, d.vl_bc_icms, d.vl_icms, d.vl_bc_icms_st,"
           " d.vl_icms_st, d.vl_red_icms, " + efd::Trecho(kTrechoCodObsC590) + " AS cod_obs FROM (" + itens + "\nUNION ALL\n" + semItens +
           ") d\n ORDER BY d.parte, d.cst_icms, d.cfop, d.aliq_icms";
}

Registro registro(const std::string& codigo, std::string sql, int campos, std::vector<efd::Parametro> parametros,
                  Laco laco = Laco::CadaLinha) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, std::move(sql), Campos::texto(campos), laco);
    r.parametros = std::move(parametros);
    return r;
}

} // namespace

std::string SqlLinhasC510DoPeriodo() {
    return "(SELECT i.id_item_nota, " + SqlCodigoItem() + " AS cod_item"
           "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + SqlJuntaItem() +
           "\n WHERE " + contasC500() + " AND " + linhasC510() + ")";
}

// The fiscal printers (C400 to C490) and the utility bills (C500 to C590), and the check of the
// printers' series before the blocks.
void fontesC400C500(efd::Layout& l) {
    const std::vector<efd::Parametro> periodo = {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    l.sql("Q_ValidaRegistroC400", sqlValidaC400());

    Registro c400 = registro("C400", sqlC400(), 5, periodo);
    c400.filhos = {"Q_RegistroC405"};
    l.substitui(c400);
    auto pdv = periodo;
    pdv.push_back({"sequencial_pdv", efd::coluna("Q_RegistroC400", "SEQUENCIAL_PDV")});
    Registro c405 = registro("C405", sqlC405(), 7, pdv);
    c405.filhos = {"Q_RegistroC410", "Q_RegistroC420", "Q_RegistroC460", "Q_RegistroC490"};
    l.substitui(c405);
    const std::vector<efd::Parametro> reducao = {{"id_reducao_z", efd::coluna("Q_RegistroC405", "ID_REDUCAO_Z")}};
    l.substitui(registro("C410", sqlC410(), 3, reducao, Laco::LinhaSemTeste));
    l.substitui(registro("C420", sqlC420(), 5, reducao));
    Registro c460 = registro("C460", sqlC460(), 10, reducao);
    c460.filhos = {"Q_RegistroC470"};
    l.substitui(c460);
    // A cancelled coupon has no items.
    Registro c470 = registro("C470", sqlC470(), 11, {{"id_nota_fiscal", efd::coluna("Q_RegistroC460", "ID_NOTA_FISCAL")}});
    c470.condicao = [](efd::Execucao& e) { return e.Coluna("Q_RegistroC460", "COD_SIT").toString() != "02"; };
    l.substitui(c470);
    l.substitui(registro("C490", sqlC490(), 8, reducao));

    // 2011's C500 names the complementary text of a bill whose category declares texts; its C510
    // classifies a line by its product's material, else by its own, and writes every line.
    l.trecho(kTrechoC500CodigoInformacao, "CASE WHEN " + SqlTextoComplementar() + " IS NOT NULL AND " +
                                              SqlChave("0450", false) + " THEN " +
                                              SqlCodigoInformacao("n.id_nota_fiscal") + " END");
    l.trecho(kTrechoC510Classificacao, "coalesce(ipm.id_classificacao_item_nfe, im.id_classificacao_item_nfe)");
    l.trecho(kTrechoC510Linhas, "");
    Registro c500 = registro("C500", sqlC500(), 27, periodo);
    c500.parametros.push_back({"codigo_empresa", efd::empresa()});
    c500.filhos = {"Q_RegistroC510", "Q_RegistroC590"};
    l.substitui(c500);
    const std::vector<efd::Parametro> conta = {{"id_nota_fiscal", efd::coluna("Q_RegistroC500", "ID_NOTA_FISCAL")},
                                               {"codigo_empresa", efd::empresa()}};
    // A cancelled bill has no line under it: the guide writes it up to its date alone.
    const auto viva = [](efd::Execucao& e) {
        const std::string situacao = e.Coluna("Q_RegistroC500", "COD_SIT").toString();
        return situacao != "02" && situacao != "03" && situacao != "04" && situacao != "05";
    };
    Registro c510 = registro("C510", sqlC510(), 21, conta);
    c510.condicao = viva;
    l.substitui(c510);
    l.trecho(kTrechoCodObsC590, "NULL");
    Registro c590 = registro("C590", sqlC590(), 11, conta);
    c590.condicao = viva;
    l.substitui(c590);
}

} // namespace efd203
