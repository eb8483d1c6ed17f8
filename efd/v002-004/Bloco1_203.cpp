#include "efd/v002-004/BlocosDEGH1_203.h"

#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v002-004/Notas203.h"

#include <string>
#include <vector>

namespace efd203 {

namespace {

using F = text::FieldFormat;

// The containers `c` of invoiced orders whose note is a stock note of the file's companies.
std::string containersDoArquivo(const std::string& c) {
    return "SELECT 1 FROM norda_ven.ordem_venda o"
           "  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = o.id_nota_fiscal"
           "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ns.id_nota_fiscal"
           " WHERE o.id_ordem_venda = " + c + ".id_ordem_venda AND o.situacao = 'F' AND " +
           DaEmpresas("n.codigo_empresa");
}

// 1100: the export invoices shipped in the period (bill of lading) with a container of an invoiced
// order of the file's companies; PAIS the destination country's code in the foreign-trade system,
// else the head of its BACEN code. In the layouts of k1100EmpresaDoPedido (bound when the source
// opens) the invoice's sales order is of a company of the file and a container of an invoiced order
// is enough; PAIS the country's own code.
std::string sql1100() {
    return "SELECT '1100' AS reg, 0 AS ind_doc, CAST(i.id_ordem_venda AS varchar) AS nro_de, i.data_bl AS dt_de,"
           "       0 AS nat_exp, substr(norda.so_numero(i.numero_re), 1, 12) AS nro_re, i.data_bl AS dt_re,"
           "       i.numero_bl AS chc_emb, i.data_bl AS dt_chc, i.data_averbacao_sd AS dt_avb, 10 AS tp_chc,"
           "       CASE WHEN CAST(:empresa_do_pedido AS integer) = 1 THEN to_char(p.codigo_pais, 'FM000')"
           "            ELSE coalesce(nullif(trim(p.codigo_siscomex), ''), substr(p.codigo_bacen, 1, 3)) END AS pais,"
           "       i.id_invoice"
           "  FROM norda_ven.invoice i"
           "  LEFT JOIN norda_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda"
           "  LEFT JOIN norda_fis.pais p ON p.codigo_pais = ov.codigo_pais"
           " WHERE " + SqlNoPeriodo("i.data_bl") +
           "   AND CASE WHEN CAST(:empresa_do_pedido AS integer) = 1"
           "            THEN " + DaEmpresas("ov.codigo_empresa") +
           "                 AND EXISTS (SELECT 1 FROM norda_ven.container c"
           "                               JOIN norda_ven.ordem_venda o ON o.id_ordem_venda = c.id_ordem_venda"
           "                              WHERE c.id_invoice = i.id_invoice AND o.situacao = 'F')"
           "            ELSE EXISTS (SELECT 1 FROM norda_ven.container c WHERE c.id_invoice = i.id_invoice AND EXISTS (" +
           containersDoArquivo("c") + ")) END"
           " ORDER BY i.data_bl, i.id_invoice";
}

// 1105: the lines of the booked outgoing notes of those orders, one row per line.
std::string sql1105() {
    return "SELECT '1105' AS reg, coalesce(trim(md.codigo), '55') AS cod_mod, substr(trim(n.serie), 1, 3) AS serie,"
           "       substr(n.documento, 1, 9) AS num_doc, n.chave_acesso AS chv_nfe, n.data_emissao AS dt_doc,"
           "       " + CodigoItemSaida("it") + " AS cod_item"
           "  FROM norda_ven.container c"
           "  JOIN norda_ven.ordem_venda o ON o.id_ordem_venda = c.id_ordem_venda AND o.situacao = 'F'"
           "  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = o.id_nota_fiscal"
           "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ns.id_nota_fiscal"
           "  JOIN norda_nfe.item_nota it ON it.id_nota_fiscal = n.id_nota_fiscal" +
           ComCategoria("n") +
           "  LEFT JOIN norda_fis.modelo_documento_efd md ON md.id_modelo_documento_efd = cp.id_modelo_documento_efd"
           " WHERE c.id_invoice = CAST(:id_invoice AS numeric) AND n.tipo_documento = 1 AND " +
           DaEmpresas("n.codigo_empresa") + " AND " + ComChave("1105") +
           " ORDER BY c.id_container, n.id_nota_fiscal, it.numero_item, it.id_item_nota";
}

// 1400: the values per item and municipality of MT: the booked lines of the producers' notes (origin
// FE) of exempt recipients of MT, by the later of entry and issue dates, and the freight of the
// transport notes collected in MT ("SERVICO TRANSPORTE").
std::string sql1400() {
    const std::string data = "greatest(n.data_saida_entrada, n.data_emissao)";
    return "SELECT '1400' AS reg, x.cod_item_ipm, lpad(CAST(x.mun AS varchar), 7, '0') AS mun,"
           "       trunc(sum(x.valor), 2) AS valor"
           "  FROM (SELECT CASE WHEN it.codigo_produto LIKE 'E%' THEN it.codigo_produto ELSE 'E' || it.codigo_produto END"
           "                   AS cod_item_ipm, ci.codigo_municipio_ibge AS mun, it.total_item AS valor"
           "          FROM norda_nfe.nota_fiscal n"
           "          JOIN norda_nfe.item_nota it ON it.id_nota_fiscal = n.id_nota_fiscal"
           "          LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade"
           "          LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade" +
           ComCategoria("n") +
           "         WHERE n.tipo_documento = 0 AND n.origem = 'FE' AND upper(trim(n.rg_inscricao)) = 'ISENTO'"
           "           AND n.uf = 'MT' AND it.codigo_produto IS NOT NULL AND " +
           DaEmpresas("n.codigo_empresa") + " AND " + ComChave("1400") + " AND " + Utilizavel("n") + " AND " +
           SqlNoPeriodo(data) +
           "        UNION ALL"
           "        SELECT 'SERVICO TRANSPORTE', cc.codigo_municipio_ibge, n.valor_total"
           "          FROM norda_nfe.nota_fiscal n"
           "          JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal"
           "          JOIN norda_pec.frete_ctrc f ON f.sequencial_nota_saida_frete = n.id_nota_fiscal"
           "          JOIN norda_fin.cidade cc ON cc.id_cidade = f.id_cidade_coleta AND cc.uf = 'MT'" +
           ComCategoria("n") +
           "         WHERE n.tipo_documento = 1 AND " + DaEmpresas("n.codigo_empresa") + " AND " + ComChave("1400") +
           "           AND norda_nfe.situacao_nfe(n) <> 'C' AND " + SqlNoPeriodo("n.data_emissao") + ") x"
           " GROUP BY x.cod_item_ipm, x.mun"
           " ORDER BY x.cod_item_ipm COLLATE ucs_basic, x.mun";
}

// The electronic notes of the file's companies issued in the period in contingency (forms 2 and 5)
// that feed C100, each with its contingency parameter (the latest begun by its issue).
std::string notasContingencia() {
    return "SELECT n.id_nota_fiscal, n.codigo_empresa, n.tipo_emissao, trim(n.serie) AS serie,"
           "       CAST(n.documento AS numeric) AS numero, norda_nfe.situacao_nfe(n) AS situacao, n.data_emissao"
           "  FROM norda_nfe.nota_fiscal n" +
           ComCategoria("n") +
           " WHERE " + DaEmpresas("n.codigo_empresa") + " AND n.modelo = '55' AND n.tipo_emissao IN (2, 5)"
           "   AND n.documento ~ '^[0-9]+$' AND " + ComChave("c100") + " AND " + NoPeriodo("n");
}

// 1700: the contingency forms per device, series, last number of the run of numbers and authorisation.
std::string sql1700() {
    return "SELECT '1700' AS reg, s.cod_disp, '55' AS cod_mod, s.ser, CAST(NULL AS varchar) AS sub,"
           "       min(s.numero) AS num_doc_ini, s.num_doc_fin, s.num_aut"
           "  FROM (SELECT CASE c.tipo_emissao WHEN 2 THEN '02' ELSE '01' END AS cod_disp, c.serie AS ser, c.numero,"
           "               norda_nfe.sequencia_contingencia(CAST(:data_inicial AS timestamp), CAST(:data_final AS timestamp),"
           "                   c.numero, c.codigo_empresa, c.serie, p.id_parametros_nfe_contingencia) AS num_doc_fin,"
           "               coalesce(nullif(trim(p.numero_autorizacao), ''), '0') AS num_aut"
           "          FROM (" + notasContingencia() + ") c"
           "          LEFT JOIN LATERAL (SELECT x.id_parametros_nfe_contingencia, x.numero_autorizacao"
           "                               FROM norda_ven.parametros_nfe_contingencia x"
           "                              WHERE x.codigo_empresa = c.codigo_empresa AND trim(x.serie) = c.serie"
           "                                AND x.data_inicio <= c.data_emissao"
           "                                AND (x.data_fim IS NULL OR x.data_fim >= c.data_emissao)"
           "                              ORDER BY x.data_inicio DESC, x.id_parametros_nfe_contingencia DESC"
           "                              LIMIT 1) p ON true) s"
           " GROUP BY s.cod_disp, s.ser, s.num_doc_fin, s.num_aut"
           " ORDER BY s.ser COLLATE ucs_basic, num_doc_ini, s.cod_disp, s.num_aut";
}

// 1710: within the 1700 line's series and range, the cancelled contingency notes and the NF-e and
// CT-e numbers the file's companies voided in the period, one line per last number. The numbers of
// another series are not of the 1700 line's forms, however they fall in its range.
std::string sql1710() {
    return "SELECT '1710' AS reg, min(x.ini) AS num_doc_ini, x.fim AS num_doc_fin"
           "  FROM (SELECT c.serie, c.numero AS ini, c.numero AS fim FROM (" + notasContingencia() +
           ") c WHERE c.situacao = 'C'"
           "        UNION ALL"
           "        SELECT trim(i.serie), i.numero_inicial, i.numero_final FROM norda_mat.inutilizacao_nfe i"
           "         WHERE " + DaEmpresas("i.codigo_empresa") + " AND " + SqlNoPeriodo("i.data_criacao") +
           "        UNION ALL"
           "        SELECT trim(i.serie), i.numero_inicial, i.numero_final FROM norda_mat.inutilizacao_cte i"
           "         WHERE " + DaEmpresas("i.codigo_empresa") + " AND " + SqlNoPeriodo("i.data_criacao") + ") x"
           " WHERE x.serie = CAST(:SER AS varchar)"
           "   AND x.ini >= CAST(:NUM_DOC_INI AS numeric) AND x.fim <= CAST(:NUM_DOC_FIN AS numeric)"
           " GROUP BY x.fim ORDER BY x.fim";
}

std::vector<efd::Parametro> periodo() {
    return {{"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
}

efd::Registro registro(const std::string& codigo, std::string sql, std::vector<F> formatos,
                       std::vector<efd::Parametro> parametros) {
    efd::Registro r = efd::Registro::de(codigo, "Q_Registro" + codigo, std::move(sql),
                                        efd::Campos::formatados(std::move(formatos)));
    r.parametros = std::move(parametros);
    return r;
}

} // namespace

// Block 1 of 2011: exports, values per municipality and contingency forms of the file's companies.
void fontesBloco1_203(efd::Layout& l) {
    const F t = F::text();
    efd::Registro r1100 = registro("1100", sql1100(),
                                   {t, F::plain(), t, F::date(), F::plain(), t, F::date(), t, F::date(), F::date(),
                                    F::plain(), t},
                                   periodo());
    r1100.parametros.push_back({"empresa_do_pedido", [](efd::Execucao& e) {
                                    return db::Variant(e.layout().temRecurso(k1100EmpresaDoPedido) ? 1 : 0);
                                }});
    r1100.filhos = {"Q_Registro1105"};
    r1100.linha = efd316::Linha1100ComNotas;
    l.substitui(r1100);
    l.substitui(registro("1105", sql1105(), {t, t, t, t, t, F::date(), t},
                         {{"id_invoice", efd::coluna("Q_Registro1100", "ID_INVOICE")}}));
    l.substitui(registro("1400", sql1400(), {t, t, t, F::money()}, periodo()));
    efd::Registro r1700 = registro("1700", sql1700(), {t, t, t, t, t, F::plain(), F::plain(), t}, periodo());
    r1700.filhos = {"Q_Registro1710"};
    l.substitui(r1700);
    std::vector<efd::Parametro> faixa = periodo();
    faixa.push_back({"SER", efd::coluna("Q_Registro1700", "SER")});
    faixa.push_back({"NUM_DOC_INI", efd::coluna("Q_Registro1700", "NUM_DOC_INI")});
    faixa.push_back({"NUM_DOC_FIN", efd::coluna("Q_Registro1700", "NUM_DOC_FIN")});
    l.substitui(registro("1710", sql1710(), {t, F::plain(), F::plain()}, faixa));
}

} // namespace efd203
