#include "efd/v002-004/BlocoC203.h"
#include "efd/v002-004/NotasC203.h"

#include "efd/engine/Execucao.h"

#include <string>

namespace efd203 {

using namespace notasC;

namespace {

using efd::Campos;
using efd::Laco;
using efd::Registro;

// The sales of the companies of key 1 issued in the period, with their category and the sums of
// their lines (`s`).
std::string vendasDoPeriodo() {
    return "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  CROSS JOIN LATERAL (SELECT sum(i.valor_desconto) AS vl_desc, sum(i.valor_pis) AS vl_pis,"
           " sum(i.valor_cofins) AS vl_cofins FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal) s"
           "\n WHERE n.tipo_documento = 1 AND " + SqlDaEmpresa() +
           " AND n.data_emissao >= CAST(:data_inicial AS timestamp)"
           " AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'";
}

// A document number compared as the number it is (numbers of different lengths in order).
std::string numero(const std::string& documento) {
    return "lpad(" + documento + ", 20, '0')";
}

// The notes of the C300 line: of its series and day, numbered within its range (the summary's
// documents; a number of another series or day is another summary's).
std::string daFaixa() {
    return " AND n.serie IS NOT DISTINCT FROM CAST(:serie AS varchar)"
           " AND CAST(n.data_emissao AS date) = CAST(CAST(:data_documento AS timestamp) AS date)"
           " AND " + numero("n.documento") + " BETWEEN " + numero("CAST(:doc_inicial AS varchar)") + " AND " +
           numero("CAST(:doc_final AS varchar)");
}

// C300: the consumer notes of model 02 in force, per series and day, with a line of goods sold.
std::string sqlC300() {
    return "SELECT 'C300' AS reg, '02' AS cod_mod, d.serie AS ser, NULL AS sub, d.doc_inicial AS num_doc_ini,"
           " d.doc_final AS num_doc_fin, " + SqlData("d.dia") + " AS dt_doc, " + SqlDinheiro("d.vl_doc") +
           " AS vl_doc, " + SqlDinheiro("d.vl_pis") + " AS vl_pis, " + SqlDinheiro("d.vl_cofins") +
           " AS vl_cofins, NULL AS cod_cta, d.serie, d.dia AS data_documento, d.doc_inicial, d.doc_final"
           "\n  FROM (SELECT n.serie, CAST(CAST(n.data_emissao AS date) AS timestamp) AS dia,"
           " (array_agg(n.documento ORDER BY " + numero("n.documento") + "))[1] AS doc_inicial,"
           " (array_agg(n.documento ORDER BY " + numero("n.documento") + " DESC))[1] AS doc_final,"
           " sum(n.valor_total) AS vl_doc, coalesce(sum(s.vl_pis), 0) AS vl_pis, coalesce(sum(s.vl_cofins), 0) AS vl_cofins" +
           vendasDoPeriodo() +
           " AND norda_nfe.situacao_nfe(n) <> 'C' AND " + SqlChave("c300") +
           " AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND " +
           SqlItemDeVenda() + ")"
           "\n GROUP BY n.serie, CAST(n.data_emissao AS date)) d"
           "\n ORDER BY d.dia, d.serie";
}

// C310: the cancelled notes of the C300 line's series and day numbered within its range.
std::string sqlC310() {
    return "SELECT 'C310' AS reg, n.documento AS num_doc_canc" + vendasDoPeriodo() +
           " AND norda_nfe.situacao_nfe(n) = 'C' AND " + SqlChave("c310") + daFaixa() + "\n ORDER BY " +
           numero("n.documento") + ", n.id_nota_fiscal";
}

// The lines of goods sold of the C300 line's notes in force, of `registro`'s switch.
std::string itensDaFaixa(const std::string& registro) {
    return "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + SqlJuntaItem() +
           "\n WHERE n.tipo_documento = 1 AND " + SqlDaEmpresa() +
           " AND n.data_emissao >= CAST(:data_inicial AS timestamp)"
           " AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'"
           " AND norda_nfe.situacao_nfe(n) <> 'C' AND " + SqlChave(registro) + " AND " + SqlItemDeVenda() + daFaixa();
}

// C320: those lines per CST, CFOP and rate.
std::string sqlC320() {
    return "SELECT 'C320' AS reg, " + SqlCst3("i.cst_icms") + " AS cst_icms, " + SqlCfop("i.cfop") + " AS cfop, " +
           SqlDinheiro("coalesce(i.aliquota_icms, 0)") + " AS aliq_icms, " + SqlDinheiro("sum(" + SqlTotalItem() + ")") +
           " AS vl_opr, " + SqlDinheiro("sum(i.base_calculo_icms)") + " AS vl_bc_icms, " +
           SqlDinheiro("sum(i.valor_icms)") + " AS vl_icms, " + SqlDinheiro("sum(" + SqlReducaoPelaTaxa() + ")") +
           " AS vl_red_icms, " + efd::Trecho(kTrechoC320Observacao) + " AS cod_obs" + itensDaFaixa("c320") +
           "\n GROUP BY i.cst_icms, i.cfop, coalesce(i.aliquota_icms, 0)\n ORDER BY 2, 3, 4";
}

// C321: the lines of the C320 line's CST, CFOP and rate per item and unit.
std::string sqlC321() {
    return "SELECT 'C321' AS reg, " + SqlCodigoItem() + " AS cod_item, " + SqlQuantidade("sum(i.quantidade)") +
           " AS qtd, nullif(trim(i.unidade_medida), '') AS unid, " + SqlDinheiro("sum(" + SqlTotalItem() + ")") +
           " AS vl_item, " + SqlDinheiro("sum(i.valor_desconto)") + " AS vl_desc, " +
           SqlDinheiro("sum(i.base_calculo_icms)") + " AS vl_bc_icms, " + SqlDinheiro("sum(i.valor_icms)") +
           " AS vl_icms, " + SqlDinheiro("sum(i.valor_pis)") + " AS vl_pis, " + SqlDinheiro("sum(i.valor_cofins)") +
           " AS vl_cofins" + itensDaFaixa("c321") +
           " AND " + SqlCfop("i.cfop") + " = CAST(:cfop AS varchar)"
           " AND " + SqlCst3("i.cst_icms") + " IS NOT DISTINCT FROM CAST(:cst_icms AS varchar)"
           " AND " + SqlDinheiro("coalesce(i.aliquota_icms, 0)") + " = CAST(:aliq_icms AS varchar)"
           "\n GROUP BY 2, nullif(trim(i.unidade_medida), '')\n ORDER BY 2, 4";
}

// C350: each consumer note of model 02 in force with a line of goods sold.
std::string sqlC350() {
    return "SELECT 'C350' AS reg, substr(n.serie, 1, 3) AS ser, NULL AS sub_ser, n.documento AS num_doc, " +
           SqlData("n.data_emissao") + " AS dt_doc, nullif(translate(n.cpf_cnpj, '.-/', ''), '') AS cnpj_cpf, " +
           SqlDinheiro("n.valor_total") + " AS vl_merc, " + SqlDinheiro("n.valor_total") + " AS vl_doc, " +
           SqlDinheiro("coalesce(s.vl_desc, 0)") + " AS vl_desc, " + SqlDinheiro("coalesce(s.vl_pis, 0)") +
           " AS vl_pis, " + SqlDinheiro("coalesce(s.vl_cofins, 0)") + " AS vl_cofins, NULL AS cod_cta, n.id_nota_fiscal" +
           vendasDoPeriodo() +
           " AND norda_nfe.situacao_nfe(n) <> 'C' AND " + SqlChave("c350") +
           " AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND " +
           SqlItemDeVenda() + ")"
           "\n ORDER BY n.data_emissao, n.serie, " + numero("n.documento") + ", n.id_nota_fiscal";
}

// The goods sold of the C350 line's note in force.
std::string itensDaNota(const std::string& registro) {
    return "\n  FROM norda_nfe.nota_fiscal n" + SqlJuntaCategoria() +
           "\n  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal" + SqlJuntaItem() +
           "\n WHERE n.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND norda_nfe.situacao_nfe(n) <> 'C' AND " +
           SqlChave(registro) + " AND " + SqlItemDeVenda();
}

std::string sqlC370() {
    return "SELECT 'C370' AS reg, CAST(row_number() OVER (ORDER BY i.numero_item, i.id_item_nota) AS varchar) AS num_item, " +
           SqlCodigoItem() + " AS cod_item, " + SqlQuantidade("i.quantidade") +
           " AS qtd, nullif(trim(i.unidade_medida), '') AS unid, " + SqlDinheiro(SqlTotalItem()) +
           " AS vl_item, " + SqlDinheiro("i.valor_desconto") + " AS vl_desc" + itensDaNota("c370") +
           "\n ORDER BY i.numero_item, i.id_item_nota";
}

std::string sqlC390() {
    return "SELECT 'C390' AS reg, " + SqlCst3("i.cst_icms") + " AS cst_icms, " + SqlCfop("i.cfop") + " AS cfop, " +
           SqlDinheiro("coalesce(i.aliquota_icms, 0)") + " AS aliq_icms, " + SqlDinheiro("sum(" + SqlTotalItem() + ")") +
           " AS vl_opr, " + SqlDinheiro("sum(" + SqlBaseReduzidaSaida() + ")") + " AS vl_bc_icms, " +
           SqlDinheiro("sum(i.valor_icms)") + " AS vl_icms, " +
           SqlDinheiro("sum(" + efd::Trecho(kTrechoReducaoC390) + ")") + " AS vl_red_bc, " +
           efd::Trecho(kTrechoC390Observacao) + " AS cod_obs" + itensDaNota("c390") +
           "\n GROUP BY i.cst_icms, i.cfop, coalesce(i.aliquota_icms, 0)\n ORDER BY 2, 3, 4";
}

std::vector<efd::Parametro> periodo() {
    return {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
}

Registro registro(const std::string& codigo, std::string sql, int campos, std::vector<efd::Parametro> parametros) {
    Registro r = Registro::de(codigo, "Q_Registro" + codigo, std::move(sql), Campos::texto(campos), Laco::CadaLinha);
    r.parametros = std::move(parametros);
    return r;
}

} // namespace

// The consumer notes of model 02: the daily summaries per series (C300 with its cancelled numbers,
// its totals per tax situation and their items) and each note (C350 with its items and totals),
// written before the fiscal printers.
void fontesC300C350(efd::Layout& l) {
    // 2011's totals name no observation.
    l.trecho(kTrechoC320Observacao, "NULL");
    l.trecho(kTrechoC390Observacao, "NULL");
    auto faixa = periodo();
    for (const char* c : {"serie", "data_documento", "doc_inicial", "doc_final"})
        faixa.push_back({c, efd::coluna("Q_RegistroC300", c)});
    Registro c300 = registro("C300", sqlC300(), 11, periodo());
    c300.filhos = {"Q_RegistroC310", "Q_RegistroC320"};
    l.antes("Q_RegistroC400", c300);
    l.com(registro("C310", sqlC310(), 2, faixa));
    Registro c320 = registro("C320", sqlC320(), 9, faixa);
    c320.filhos = {"Q_RegistroC321"};
    l.com(c320);
    auto grupo = faixa;
    for (const char* c : {"cfop", "cst_icms", "aliq_icms"}) grupo.push_back({c, efd::coluna("Q_RegistroC320", c)});
    l.com(registro("C321", sqlC321(), 10, grupo));

    Registro c350 = registro("C350", sqlC350(), 12, periodo());
    c350.filhos = {"Q_RegistroC370", "Q_RegistroC390"};
    l.antes("Q_RegistroC400", c350);
    const std::vector<efd::Parametro> nota = {{"id_nota_fiscal", efd::coluna("Q_RegistroC350", "ID_NOTA_FISCAL")}};
    l.com(registro("C370", sqlC370(), 7, nota));
    l.trecho(kTrechoReducaoC390, SqlReducaoSaida());
    l.com(registro("C390", sqlC390(), 9, nota));
}

} // namespace efd203
