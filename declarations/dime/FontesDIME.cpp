#include "declarations/dime/FontesDIME.h"

#include "frame/GrupoEmpresas.h"

namespace dime {

namespace {

const std::string kPrimeiroDia = "make_date(CAST(:ANO AS integer), CAST(:MES AS integer), 1)";
const std::string kUltimoDia = "(" + kPrimeiroDia + " + interval '1 month' - interval '1 day')::date";

std::string noMes(const std::string& data) {
    return "CAST(" + data + " AS date) BETWEEN " + kPrimeiroDia + " AND " + kUltimoDia;
}

std::string doGrupo(const char* v) {
    return std::string(v) + ".codigo_empresa IN (" + frame::SqlGrupoEmpresas() + ")";
}

// Valid notes: neither cancelled nor denied, and counted in the books' totals.
std::string validas(const char* v) {
    const std::string x(v);
    return "COALESCE(" + x + ".situacao_nfe, ' ') NOT IN ('C', 'G') AND COALESCE(" + x +
           ".isenta_valor_contabil, 0) <> 1";
}

// The company of records 32 and 51: the one the run put under key 1.
const char* kEmpresaDaChave = "(SELECT c.numero FROM norda.clausula_in c WHERE c.chave = 1)";

// An incoming line with its booking: `lancado` is false for a producer's note (origem `fe`) whose
// company's books leave out its taxes, unless the note prints them itself; the state is the rural
// property's, else the note's.
std::string entradasLancadas(const char* origemProdutor, bool comEntrada) {
    return std::string("SELECT v.*, COALESCE(ci.uf, v.uf) AS uf_declarada,"
                       " NOT (COALESCE(v.origem, ' ') = '") +
           origemProdutor +
           "' AND COALESCE(pp.imprime_imposto_livros, 1) = 0"
           " AND COALESCE(v.imprime_nota_devolucao, 0) = 0) AS lancado,"
           " (COALESCE(v.origem, ' ') = '" +
           origemProdutor +
           "' AND COALESCE(pp.imprime_imposto_livros, 1) = 0"
           " AND COALESCE(v.imprime_nota_devolucao, 0) = 0) AS produtor_fora_livros"
           " FROM norda_fis.v_nota_entrada_icms v" +
           (comEntrada ? " JOIN" : " LEFT JOIN") +
           " norda_mat.nota_entrada ne ON ne.sequencial_nota_entrada = v.id_nota_fiscal"
           " LEFT JOIN norda_pec.propriedade_rural pr ON pr.id_propriedade_rural = ne.id_propriedade_rural"
           " LEFT JOIN norda_fin.cep cp ON cp.cep = pr.cep"
           " LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = cp.id_cidade"
           " LEFT JOIN norda_pec.parametros pp ON pp.codigo_empresa = v.codigo_empresa"
           " WHERE " +
           doGrupo("v") + " AND " + validas("v");
}

// The booked base, tax and exempt amount, and the other amounts of record 24's rule.
const char* kBase = "CASE WHEN e.lancado THEN e.base_calculo_icms ELSE 0 END";
const char* kImposto = "CASE WHEN e.lancado THEN round(e.valor_icms, 2) ELSE 0 END";
const char* kIsentas = "CASE WHEN e.lancado THEN e.valor_icms_isentas ELSE 0 END";
const char* kOutras = "CASE WHEN e.valor_icms_outras > 0 THEN e.valor_icms_outras"
                      " WHEN e.produtor_fora_livros THEN e.valor_contabil ELSE 0 END";

// The first four characters of the CFOP as a number ("1102" of 1102.1).
const char* kCfop = "CAST(substr(trim(to_char(x.cfop, 'FM9999999990.99999')), 1, 4) AS integer)";

std::string cfop(const char* v) {
    std::string s = kCfop;
    s.replace(s.find("x.cfop"), 6, std::string(v) + ".cfop");
    return s;
}

// Outgoing lines of record 23 (and of record 24's outputs).
std::string saidasPorCfop() {
    return " FROM norda_fis.v_nota_saida_icms s WHERE " + doGrupo("s") + " AND " + validas("s") +
           " AND TRUNC(s.cfop) NOT IN (1602, 5602) AND " + noMes("s.data_emissao") +
           " AND to_char(s.data_emissao, 'YYYYMM') > '200212'";
}

// Energy and fuel CFOPs of record 49.
const char* kEnergiaCombustivel = "TRUNC(e.cfop) BETWEEN 1250 AND 1257 OR TRUNC(e.cfop) BETWEEN 2250 AND 2257"
                                  " OR TRUNC(e.cfop) IN (3250, 3251, 1651, 1652, 1653, 2651, 2652, 2653)"
                                  " OR TRUNC(e.cfop) BETWEEN 1658 AND 1664 OR TRUNC(e.cfop) BETWEEN 2658 AND 2664";

FontesDIME monta() {
    FontesDIME f;

    f.Tipo20 = "SELECT DISTINCT substr(norda.so_numero(c.contador_cpf), 1, 11) AS cpf_contador,"
               " c.contador_nome AS nome_contador,"
               // The moment of generation, as the file's importer reads it.
               " to_char(norda.agora(), 'YYYYMMDDHH24MISS') AS data_hora_geracao"
               " FROM norda_fis.configuracao_exercicio c"
               " LEFT JOIN norda_fis.filial f ON f.codigo_empresa = c.codigo_empresa"
               " WHERE (f.codigo_empresa_filial = :CODIGO_EMPRESA"
               " OR (f.codigo_empresa IS NULL AND c.codigo_empresa = :CODIGO_EMPRESA))"
               " AND " +
               kPrimeiroDia +
               " BETWEEN date_trunc('month', c.data_inicio)::date"
               " AND (date_trunc('month', c.data_final) + interval '1 month' - interval '1 day')::date"
               " ORDER BY 2, 1, 3";

    f.Tipo21 = "SELECT substr(norda.so_numero(e.inscricao_estadual), 1, 9) AS inscricao_estadual, e.razao_social,"
               " to_char(" +
               kPrimeiroDia +
               ", 'MMYYYY') AS periodo_referencia,"
               " CAST(:TIPO_DECLARACAO AS integer) AS tipo_declaracao,"
               " CAST(:REGIME_APURACAO AS integer) AS regime_apuracao,"
               " CAST(:PORTE_EMPRESA AS integer) AS porte_empresa,"
               " CAST(:APURACAO_CONSOLIDADA AS integer) AS apuracao_consolidada,"
               " CAST(:APURACAO_CENTRALIZADA AS integer) AS apuracao_centralizada,"
               " CAST(:TRANSFERENCIA_CREDITO AS integer) AS transferencia_credito,"
               " CAST(:CREDITOS_PRESUMIDOS AS integer) AS creditos_presumidos,"
               " CAST(:CREDITOS_INCENTIVOS_FISCAIS AS integer) AS creditos_incentivos_fiscais,"
               " CAST(:MOVIMENTO AS integer) AS movimento,"
               " CAST(:SUBSTITUTO_TRIBUTARIO AS integer) AS substituto_tributario,"
               " CAST(:ESCRITA_CONTABIL AS integer) AS escrita_contabil,"
               " abs(CAST(:QUANTIDADE_TRABALHADORES AS integer)) AS quantidade_trabalhadores"
               " FROM norda_fis.empresa e WHERE e.codigo_empresa = (" + frame::SqlEmpresaDeclarante() + ")";

    // One establishment: the companies of the group are summed per CFOP.
    f.Tipo22 = "SELECT " + cfop("e") +
               " AS codigo_natureza_operacao,"
               " sum(e.valor_contabil) AS valor_contabil, sum(" +
               kBase + ") AS base_calculo, sum(" + kImposto +
               ") AS imposto_creditado,"
               " sum(e.valor_icms_isentas) AS isentas, sum(e.valor_icms_outras) AS outras,"
               " sum(COALESCE(e.base_calculo_icms_st, 0)) AS base_calculo_imposto_retido,"
               " sum(COALESCE(e.valor_icms_st, 0)) AS imposto_retido,"
               " sum(COALESCE(e.valor_icms_diferencial, 0)) AS diferenca_aliquota"
               " FROM (" +
               entradasLancadas("FE", false) + ") e" +
               " JOIN norda_mat.estado es ON es.uf = e.uf_declarada"
               " WHERE e.cfop IS NOT NULL AND " +
               noMes("greatest(e.data_saida_entrada, e.data_emissao)") + " GROUP BY 1 ORDER BY 1";

    f.Tipo23 = "SELECT " + cfop("s") +
               " AS cfop,"
               " sum(COALESCE(s.valor_contabil, 0)) AS valor_contabil,"
               " sum(COALESCE(s.base_calculo_icms, 0)) AS base_calculo,"
               " sum(COALESCE(s.valor_icms, 0)) AS imposto_debitado,"
               " sum(COALESCE(s.valor_icms_isentas, 0)) AS isentas,"
               " sum(COALESCE(s.valor_icms_outras, 0)) AS outras,"
               " sum(COALESCE(s.base_calculo_icms_st, 0)) AS base_calculo_imposto_retido,"
               " sum(COALESCE(s.valor_icms_st, 0)) AS imposto_retido, 0 AS reservado" +
               saidasPorCfop() + " GROUP BY 1 ORDER BY 1";

    f.Tipo24 = "SELECT en.*, sa.* FROM"
               " (SELECT sum(e.valor_contabil) AS item_010, sum(" +
               std::string(kBase) + ") AS item_020, sum(" + kImposto + ") AS item_030, sum(" + kIsentas +
               ") AS item_040, sum(" + kOutras +
               ") AS item_050,"
               // The substitution base and tax, and the rate difference, of record 22's columns.
               " sum(COALESCE(e.base_calculo_icms_st, 0)) AS item_053, sum(COALESCE(e.valor_icms_st, 0)) AS item_054,"
               " sum(COALESCE(e.valor_icms_diferencial, 0)) AS item_057 FROM (" +
               entradasLancadas("FE", true) +
               ") e JOIN norda_mat.estado es ON es.uf = e.uf_declarada WHERE " +
               noMes("greatest(e.data_saida_entrada, e.data_emissao)") +
               ") en,"
               " (SELECT sum(s.valor_contabil) AS item_060, sum(s.base_calculo_icms) AS item_070,"
               " sum(s.valor_icms) AS item_080, sum(s.valor_icms_isentas) AS item_090,"
               " sum(s.valor_icms_outras) AS item_100,"
               // The substitution base and tax of record 23's columns.
               " sum(COALESCE(s.base_calculo_icms_st, 0)) AS item_103, sum(COALESCE(s.valor_icms_st, 0)) AS item_104" +
               saidasPorCfop() + ") sa";

    const std::string outrosAjustes =
        "(SELECT sum(i.valor) FROM norda_fis.apuracao_icms_item i"
        " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
        " WHERE i.id_apuracao_icms = :ID_APURACAO_ICMS AND h.tipo = '#' AND COALESCE(h.estorno, 0) = 0)";
    auto ajustes = [&](char tipo) {
        std::string s = outrosAjustes;
        s[s.find('#')] = tipo;
        return s;
    };

    f.Tipo25 = "SELECT a.valor_saida AS item_010, 0 AS item_020, 0 AS item_030, 0 AS item_040,"
               " a.estorno_credito AS item_050, 0 AS item_060, " +
               ajustes('D') +
               " AS item_070, a.total_debito AS item_990"
               " FROM norda_fis.apuracao_icms a WHERE a.id_apuracao_icms = :ID_APURACAO_ICMS AND a.tipo = 'P'";

    f.Tipo26 = "SELECT a.saldo_credor_periodo_anterior AS item_010, a.valor_entrada AS item_020,"
               " 0 AS item_030, 0 AS item_040, 0 AS item_050, 0 AS item_060, 0 AS item_070, 0 AS item_080,"
               " 0 AS item_090, 0 AS item_100, 0 AS item_110, 0 AS item_120, 0 AS item_130, 0 AS item_140,"
               " 0 AS item_150, 0 AS item_160, a.total_credito AS item_990"
               " FROM norda_fis.apuracao_icms a WHERE a.id_apuracao_icms = :ID_APURACAO_ICMS AND a.tipo = 'P'";

    f.Tipo30 = "SELECT a.total_debito AS item_010, a.total_debito AS item_040, p.dcip AS item_075,"
               " a.total_credito AS item_050, a.total_credito + p.dcip AS item_080,"
               " COALESCE(a.total_debito - p.dcip - a.total_credito, 0) AS item_120,"
               " a.imposto_recolher - p.dcip AS item_999,"
               " COALESCE(a.total_credito + p.dcip - a.total_debito, 0) AS item_140,"
               " COALESCE(a.total_credito + p.dcip - a.total_debito, 0) AS item_190,"
               " CASE WHEN COALESCE(a.saldo_credor_transportar, 0) = 0 THEN 0"
               " ELSE a.saldo_credor_transportar + p.dcip END AS item_998"
               " FROM norda_fis.apuracao_icms a, (SELECT COALESCE(CAST(:DCIP AS numeric), 0) AS dcip) p"
               " WHERE a.id_apuracao_icms = :ID_APURACAO_ICMS";

    // The substitution items of the key's company: returns to suppliers, sales, loose items and
    // complementary notes of the booked order categories that list their items.
    auto itens = [](const char* colunas, const char* tipo, const std::string& juncoes) {
        return std::string("SELECT ") + colunas +
               " FROM norda_mat.nota_saida ns"
               " JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ns.id_nota_fiscal"
               " JOIN norda_ven.categoria_pedido cp ON cp.sequencial_categoria_pedido = n.sequencial_categoria_pedido"
               " AND cp.livro_fiscal = 1 AND cp.registro_54 = 1 AND cp.tipo_registro_54 = '" +
               tipo + "'" + juncoes + " WHERE n.codigo_empresa IN " + kEmpresaDaChave +
               " AND ns.situacao NOT IN ('C', 'R') AND " + noMes("n.data_emissao");
    };
    const std::string cliente = " JOIN norda_fin.cliente cl ON cl.codigo_cliente = n.id_entidade";
    const std::string itensSt =
        itens("ind.quantidade * ind.valor_unitario, ind.valor_ipi_nfe,"
              " CASE WHEN ind.aliquota_icms_nfe <> 0 THEN ind.base_calculo_icms ELSE 0 END,"
              " ind.valor_icms_nfe, ind.base_calculo_icms_st",
              "I",
              " JOIN norda_mat.fornecedor fo ON fo.id_entidade = n.id_entidade"
              " JOIN norda_mat.nota_devolucao nd ON nd.sequencial_nota_saida = ns.id_nota_fiscal"
              " JOIN norda_mat.entrada_nota_devolucao ed ON ed.id_nota_devolucao = nd.id_nota_devolucao"
              " JOIN norda_mat.item_nota_devolucao ind ON ind.id_entrada_nota_devolucao = ed.id_entrada_nota_devolucao"
              " JOIN norda_mat.material m ON m.codigo_material = ind.codigo_material") +
        " UNION ALL " +
        itens("pv.valor, i.valor_ipi, CASE WHEN i.aliquota_icms <> 0 THEN pv.valor ELSE 0 END,"
              " i.valor_icms, i.base_calculo_icms_st",
              "I",
              cliente + " JOIN norda_ven.item_saida_produto i ON i.id_nota_fiscal = n.id_nota_fiscal"
                        " JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto"
                        " CROSS JOIN LATERAL (SELECT CASE WHEN i.tipo_unidade_medida = 'U' THEN i.quantidade"
                        " ELSE i.peso END * i.valor_unitario AS valor) pv") +
        " UNION ALL " +
        itens("i.total_item, i.valor_ipi, CASE WHEN i.aliquota_icms <> 0 THEN i.total_item ELSE 0 END,"
              " i.valor_icms, i.base_calculo_icms_st",
              "I", cliente + " JOIN norda_mat.item_nota_servico i ON i.id_nota_fiscal = n.id_nota_fiscal") +
        " UNION ALL " +
        itens("n.valor_total,"
              " CASE WHEN t.codigo_tipo_imposto = 2 AND t.codigo_tipo_tributacao = 1 THEN t.imposto_debitado END,"
              " CASE WHEN t.codigo_tipo_imposto = 1 THEN t.base_calculo END,"
              " CASE WHEN t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1 THEN t.imposto_debitado END,"
              " CASE WHEN t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 4 THEN t.base_calculo END",
              "C", cliente + " LEFT JOIN norda_fis.tributacao_saida t ON t.sequencial_nota_saida = ns.id_nota_fiscal");
    f.Tipo32 = "SELECT it.produtos AS item_010, it.ipi AS item_020, 0 AS item_030, it.base AS item_040,"
               " it.icms AS item_050, it.base_st AS item_060, st.valor_saida AS item_070, st.valor_saida AS item_080,"
               " st.saldo_credor_periodo_anterior AS item_090, 0 AS item_100, 0 AS item_110, " +
               ajustes('C') + " AS item_120, COALESCE(" + ajustes('C') +
               ", 0) + COALESCE(st.saldo_credor_periodo_anterior, 0) AS item_130,"
               " 0 AS item_140, 0 AS item_150, 0 AS item_155, 0 AS item_160,"
               " st.imposto_recolher AS item_999, st.saldo_credor_transportar AS item_998 FROM"
               " (SELECT sum(x.produtos) AS produtos, sum(x.ipi) AS ipi, sum(x.base) AS base, sum(x.icms) AS icms,"
               " sum(x.base_st) AS base_st FROM (" +
               itensSt +
               ") x (produtos, ipi, base, icms, base_st)) it,"
               // The company's one substitution assessment of the month (per state rows add up).
               " (SELECT sum(s.valor_saida) AS valor_saida,"
               " sum(s.saldo_credor_periodo_anterior) AS saldo_credor_periodo_anterior,"
               " sum(s.imposto_recolher) AS imposto_recolher,"
               " sum(s.saldo_credor_transportar) AS saldo_credor_transportar"
               " FROM norda_fis.apuracao_icms_st s"
               " JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = s.id_apuracao_icms"
               " WHERE a.codigo_empresa IN " +
               kEmpresaDaChave +
               " AND a.tipo = 'P' AND a.mes = CAST(:MES AS integer) AND a.ano = CAST(:ANO AS integer)) st";

    f.Tipo49 = "SELECT g.*, sum(g.valor_contabil) OVER () AS total_valor_contabil,"
               " sum(g.valor_base_calculo) OVER () AS total_valor_base_calculo,"
               " sum(g.valor_outras) OVER () AS total_valor_outras,"
               " sum(g.valor_subst_trib_petr_energia) OVER () AS total_valor_st_petr_energia,"
               " sum(g.valor_subst_outros_prod) OVER () AS total_valor_subst_outros_prod FROM"
               " (SELECT e.uf_declarada AS sigla_estado, sum(e.valor_contabil) AS valor_contabil,"
               " sum(round(" +
               std::string(kBase) + ", 2)) AS valor_base_calculo, sum(round(" + kIsentas + ", 2) + round(" + kOutras +
               ", 2)) AS valor_outras,"
               " sum(CASE WHEN " +
               kEnergiaCombustivel +
               " THEN e.valor_icms_st ELSE 0 END) AS valor_subst_trib_petr_energia,"
               " sum(CASE WHEN " +
               kEnergiaCombustivel +
               " THEN 0 ELSE e.valor_icms_st END) AS valor_subst_outros_prod"
               " FROM (" +
               entradasLancadas("F", true) + ") e WHERE " + noMes("e.data_emissao") +
               " GROUP BY e.uf_declarada) g ORDER BY g.sigla_estado";

    f.Tipo50 = "SELECT g.*, sum(g.valor_contabil_nao_contr) OVER () AS total_valor_cont_nao_contr,"
               " sum(g.valor_contabil_contr) OVER () AS total_valor_contabil_contr,"
               " sum(g.base_calculo_nao_contr) OVER () AS total_base_calculo_nao_contr,"
               " sum(g.base_calculo_contr) OVER () AS total_base_calculo_contr,"
               " sum(g.outras) OVER () AS total_outras, sum(g.icmsst) OVER () AS total_icmsst FROM"
               " (SELECT COALESCE(pn.uf, pv.uf, s.uf) AS sigla_estado,"
               " sum(CASE WHEN s.nao_contribuinte THEN s.valor_contabil ELSE 0 END) AS valor_contabil_nao_contr,"
               " sum(CASE WHEN s.nao_contribuinte THEN 0 ELSE s.valor_contabil END) AS valor_contabil_contr,"
               " sum(CASE WHEN s.nao_contribuinte THEN s.base_calculo_icms ELSE 0 END) AS base_calculo_nao_contr,"
               " sum(CASE WHEN s.nao_contribuinte THEN 0 ELSE s.base_calculo_icms END) AS base_calculo_contr,"
               " sum(COALESCE(s.valor_icms_isentas, 0) + COALESCE(s.valor_icms_outras, 0)) AS outras,"
               " sum(s.valor_icms_st) AS icmsst"
               " FROM (SELECT v.*, (v.tipo_entidade IN ('F', 'E') OR v.rg_inscricao LIKE 'I%' ESCAPE '')"
               " AS nao_contribuinte FROM norda_fis.v_nota_saida_icms v WHERE " +
               doGrupo("v") + " AND " + validas("v") + " AND " + noMes("v.data_emissao") +
               ") s"
               " JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = s.id_nota_fiscal"
               " LEFT JOIN norda_coop.propriedade_rural pn ON pn.id_propriedade_rural = ns.id_propriedade_rural"
               " LEFT JOIN LATERAL (SELECT min(pr.uf) AS uf FROM norda_fin.venda_pdv_nota vn"
               " JOIN norda_fin.venda_pdv vp ON vp.id_venda_pdv = vn.id_venda_pdv"
               " JOIN norda_coop.propriedade_rural pr ON pr.id_propriedade_rural = vp.id_propriedade_rural"
               " WHERE vn.id_nota_fiscal = s.id_nota_fiscal) pv ON true"
               " GROUP BY 1) g ORDER BY g.sigla_estado";

    f.Tipo51 = "SELECT t.item_010, 0 AS item_020, t.item_030, t.item_040, 0 AS item_050,"
               " COALESCE(t.item_010, 0) + COALESCE(t.item_030, 0) + COALESCE(t.item_040, 0) AS item_980,"
               " 0 AS item_060, 0 AS item_070, 0 AS item_080, 0 AS item_090, 0 AS item_990 FROM"
               " (SELECT sum(CASE WHEN d.codigo_tipo_imposto = 11 AND d.codigo_tipo_tributacao = 1"
               " THEN d.base_calculo END) AS item_010,"
               " sum(CASE WHEN d.codigo_tipo_imposto = 2 AND d.codigo_tipo_tributacao = 1"
               " THEN d.imposto_creditado END) AS item_030,"
               " sum(CASE WHEN d.codigo_tipo_imposto = 1 AND d.codigo_tipo_tributacao = 5"
               " THEN d.imposto_creditado END) AS item_040 FROM"
               " (SELECT DISTINCT ne.sequencial_nota_entrada, t.codigo_tipo_imposto, t.codigo_tipo_tributacao,"
               " t.base_calculo, t.imposto_creditado"
               " FROM norda_mat.nota_entrada ne"
               " JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ne.sequencial_nota_entrada"
               " JOIN norda_mat.categoria_nota_entrada ca"
               " ON ca.sequencial_categoria_entrada = n.sequencial_categoria_entrada"
               " JOIN norda_mat.tributacao_entrada t ON t.sequencial_nota_entrada = ne.sequencial_nota_entrada"
               " LEFT JOIN norda_pec.propriedade_rural pr ON pr.id_propriedade_rural = ne.id_propriedade_rural"
               " LEFT JOIN norda_fin.cep cp ON cp.cep = pr.cep"
               " LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = cp.id_cidade"
               " JOIN norda_mat.estado es ON es.uf = COALESCE(ci.uf, n.uf)"
               " WHERE n.codigo_empresa IN " +
               std::string(kEmpresaDaChave) + " AND ne.situacao NOT IN ('C', 'R') AND " + noMes("ne.data_livro") +
               " AND ca.livro_fiscal = 1 AND COALESCE(ca.isenta_valor_contabil, 0) <> 1"
               " AND (COALESCE(t.base_calculo, 0) + COALESCE(t.imposto_creditado, 0) <> 0 OR n.valor_total = 0)) d) t";
    return f;
}

} // namespace

const FontesDIME& Fontes() {
    static const FontesDIME f = monta();
    return f;
}

} // namespace dime
