#include "efd/v015-018/Bloco1_316.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/v015-018/Recursos2012.h"
#include "efd/engine/Execucao.h"

namespace efd316 {

namespace {

const char* const kCancelada = "('02', '03', '04', '05')";

// ---------------------------------------------------------------------------------------------
// Exports

} // namespace

// The export invoices of the period (by the bill of lading, or by the clearance when the
// assessment says so) with a container of a finished order billed on a valid note of the group:
// their declaration (k1100DeclaracaoDaInvoice), the nature of the export (k1100NaturezaDaExportacao)
// and their order (k1100OrdemPorData) as the layout's features say.
std::string SqlRegistro1100(const efd::Layout& l) {
    const std::string data = "CASE WHEN coalesce(a.utiliza_data_averbacao_1100, 0) = 1 THEN i.data_averbacao_sd"
                             " ELSE i.data_bl END";
    const bool natureza = l.temRecurso(k1100NaturezaDaExportacao);
    // An invoice of an order without a destination country, or whose notes all left before the
    // period, where the layout leaves them out (k1100NotasDoPeriodo).
    const bool doPeriodo = l.temRecurso(k1100NotasDoPeriodo);
    // NRO_RE and DT_RE are those of a declaration of type 0.
    auto doTipo0 = [natureza](const std::string& valor) {
        return natureza ? "CASE WHEN i.tipo_declaracao_exp = 0 THEN " + valor + " END" : valor;
    };
    const std::string declaracao =
        l.temRecurso(k1100DeclaracaoDaInvoice)
            ? "i.tipo_declaracao_exp AS ind_doc, i.numero_declaracao_exp AS nro_de, i.data_declaracao_exp AS dt_de,"
            : "0 AS ind_doc, CAST(i.id_ordem_venda AS varchar) AS nro_de, i.data_bl AS dt_de,";
    return "SELECT '1100' AS reg, " + declaracao +
           (natureza ? "       CASE WHEN EXISTS (SELECT 1 FROM norda_ven.container c"
                       "                          WHERE c.id_invoice = i.id_invoice AND c.exportacao_indireta = 1)"
                       "            THEN 1 ELSE 0 END AS nat_exp,"
                     : "       0 AS nat_exp,") +
           doTipo0("substr(norda.so_numero(i.numero_re), 1, 12)") + " AS nro_re, " + doTipo0("i.data_bl") +
           " AS dt_re,"
           "       i.numero_bl AS chc_emb, i.data_bl AS dt_chc, i.data_averbacao_sd AS dt_avb, 10 AS tp_chc,"
           "       coalesce(nullif(trim(p.codigo_siscomex), ''), substr(p.codigo_bacen, 1, 3)) AS pais,"
           "       i.id_invoice"
           "  FROM norda_ven.invoice i"
           "  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = CAST(:id_apuracao_icms AS numeric)"
           "  " +
           std::string(doPeriodo ? "" : "LEFT ") +
           "JOIN norda_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda"
           "  " +
           std::string(doPeriodo ? "" : "LEFT ") +
           "JOIN norda_fis.pais p ON p.codigo_pais = ov.codigo_pais"
           " WHERE " +
           SqlNoPeriodo(data) +
           "   AND EXISTS (SELECT 1 FROM norda_ven.container c"
           "                 JOIN norda_ven.ordem_venda o ON o.id_ordem_venda = c.id_ordem_venda AND o.situacao = 'F'"
           "                 JOIN norda_fis.v_nota_saida_icms v ON v.id_nota_fiscal = o.id_nota_fiscal"
           "                WHERE c.id_invoice = i.id_invoice AND v.codigo_empresa IN " +
           SqlGrupo() +
           " AND (v.cod_sit NOT IN " + kCancelada +
           (l.temRecurso(k1100NotaDeQualquerSituacao) ? " OR coalesce(a.considera_nota_cancelada_1100, 0) = 1)" : ")") +
           (doPeriodo ? " AND " + SqlNoPeriodo("v.data_emissao") : std::string()) +
           ")"
           " ORDER BY " +
           (l.temRecurso(k1100OrdemPorData) ? data + ", " : std::string()) + "i.id_invoice";
}

// The items of the notes of the orders in the invoice's containers; cancelled notes only when the
// assessment counts them. By the notes' access keys where k1100OrdemPorData says so.
std::string SqlRegistro1105(const efd::Layout& l) {
    const bool porChave = l.temRecurso(k1100OrdemPorData);
    return std::string(porChave ? "SELECT * FROM (" : "") + R"(
SELECT DISTINCT '1105' AS reg, coalesce(nullif(trim(v.modelo), ''), '55') AS cod_mod,
       substr(trim(v.serie), 1, 3) AS serie, substr(v.documento, 1, 9) AS num_doc, v.chave_acesso AS chv_nfe,
       v.data_emissao AS dt_doc, v.codigo_produto AS cod_item,
       c.id_container, a.id_apuracao_icms, v.id_nota_fiscal, v.unidade_medida
  FROM norda_ven.container c
  JOIN norda_ven.ordem_venda o ON o.id_ordem_venda = c.id_ordem_venda
  JOIN norda_fis.v_nota_saida_icms v ON v.id_nota_fiscal = o.id_nota_fiscal
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = CAST(:id_apuracao_icms AS numeric)
 WHERE c.id_invoice = CAST(:id_invoice AS numeric)
   AND v.codigo_produto IS NOT NULL
   AND (v.cod_sit NOT IN ('02', '03', '04', '05') OR coalesce(a.considera_nota_cancelada_1100, 0) = 1)
)" + std::string(porChave ? ") x ORDER BY x.chv_nfe COLLATE ucs_basic, x.cod_item COLLATE ucs_basic, x.id_container,"
                                     " x.id_nota_fiscal, x.unidade_medida COLLATE ucs_basic"
                                   : " ORDER BY c.id_container, v.id_nota_fiscal, v.codigo_produto");
}

namespace {

// The purchases of the container's product from the indirect supplier, with the same rule on
// cancelled notes.
const char* const kRegistro1110 = R"(
SELECT '1110' AS reg, CAST(c.codigo_fornecedor_ind AS varchar) AS cod_part,
       coalesce(nullif(trim(n.modelo), ''), '55') AS cod_mod, substr(trim(n.serie), 1, 3) AS ser,
       substr(n.documento, 1, 9) AS num_doc, n.data_emissao AS dt_doc, n.chave_acesso AS chv_nfe,
       ' ' AS nr_memo, x.quantidade AS qtd, trim(x.unidade_medida) AS unid
  FROM norda_ven.container_export_indireta x
  JOIN norda_ven.container c ON c.id_container = x.id_container
  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = x.sequencial_nota_entrada
  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = CAST(:ID_APURACAO_ICMS AS numeric)
 WHERE x.id_container = CAST(:ID_CONTAINER AS numeric)
   AND x.codigo_produto = CAST(:CODIGO_PRODUTO AS varchar)
   AND (coalesce(a.considera_nota_cancelada_1100, 0) = 1
        OR NOT EXISTS (SELECT 1 FROM norda_fis.v_nota_entrada_icms v
                        WHERE v.id_nota_fiscal = n.id_nota_fiscal AND v.cod_sit IN ('02', '03', '04', '05')))
 ORDER BY n.data_emissao, n.id_nota_fiscal, x.id_container_export_indireta
)";

// ---------------------------------------------------------------------------------------------
// Card and bank receipts

// 1601's bank credits per agency (of the origins k1601OrigensDaEmpresa says, else the receivables').
std::string creditosBancarios(bool origensDaEmpresa) {
    return " UNION ALL "
           "SELECT '1601', CAST(CAST(norda.so_numero(m.cnpj) AS numeric) AS varchar), CAST(NULL AS varchar),"
           "       sum(m.total), 0, sum(m.total)"
           "  FROM (SELECT ag.cnpj,"
           "               coalesce((SELECT sum(rb.valor_bruto) FROM norda_fin.movimento_bancario_recebimento rb"
           "                          WHERE rb.id_movimento_bancario = mb.id_movimento_bancario), 0)" +
           std::string(origensDaEmpresa ? "             + CASE WHEN mb.origem <> 'R' THEN mb.valor ELSE 0 END" : "") +
           " AS total"
           "          FROM norda_fin.movimento_bancario mb"
           "          JOIN norda_fis.empresa e ON e.codigo_empresa = mb.codigo_empresa AND e.gerar_registro_1601 = 1"
           "          JOIN norda_fin.especie_movimento es"
           "            ON es.id_especie_movimento = mb.id_especie_movimento AND es.tipo = 'C'"
           "          JOIN norda_fis.empresa_historico_bancario_efd h"
           "            ON h.codigo_empresa = mb.codigo_empresa AND h.id_historico_bancario = mb.id_historico_bancario"
           "          JOIN norda_fin.conta_bancaria cb ON cb.id_conta_bancaria = mb.id_conta_bancaria"
           "          JOIN norda_fin.agencia ag ON ag.codigo_agencia = cb.codigo_agencia"
           "         WHERE mb.codigo_empresa IN " +
           SqlGrupo() + " AND " + SqlNoPeriodo("mb.data_movimento") +
           "           AND nullif(norda.so_numero(ag.cnpj), '') IS NOT NULL"
           "           AND " +
           std::string(origensDaEmpresa
                           ? "((mb.origem = 'B' AND e.mov_manuais_1601 = 1) OR (mb.origem = 'R' AND e.mov_receber_1601 = 1)"
                             "             OR (mb.origem = 'O' AND e.mov_contra_partida_1601 = 1)"
                             "             OR (mb.origem = 'C' AND e.mov_extrato_1601 = 1))"
                           : "mb.origem = 'R'") +
           ") m"
           " GROUP BY CAST(norda.so_numero(m.cnpj) AS numeric)"
           " HAVING sum(m.total) > 0";
}


} // namespace

// Card receipts of the point-of-sale notes per operator and intermediary (of the companies that
// switch 1601 on, where k1601SoEmpresasQueGeram says so), and with k1601CreditosBancarios bank
// credits per agency (of the origins k1601OrigensDaEmpresa says). The operator and the intermediary are entity
// codes, the agency its CNPJ as a number (block 0's participant sources 4 and 5 match them).
// TOT_OUTROS is what the whole leaves after TOT_VS and TOT_ISS: nothing.
std::string SqlRegistro1601(const efd::Layout& l) {
    const bool origensDaEmpresa = l.temRecurso(k1601OrigensDaEmpresa);
    const std::string queGeram = l.temRecurso(k1601SoEmpresasQueGeram) ? " AND e.gerar_registro_1601 = 1" : "";
    return "SELECT reg, cod_part, cod_part2, tot_venda, tot_iss, tot_venda_geral - tot_venda - tot_iss AS tot_outros"
           "  FROM ("
           "SELECT '1601' AS reg, CAST(op.codigo_entidade AS varchar) AS cod_part,"
           "       CAST(it.codigo_entidade AS varchar) AS cod_part2,"
           "       sum(r.valor) AS tot_venda, 0 AS tot_iss, sum(r.valor) AS tot_venda_geral"
           "  FROM norda_pdv.cupom cu"
           "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = cu.id_nota_fiscal"
           "  JOIN norda_fis.empresa e ON e.codigo_empresa = n.codigo_empresa" + queGeram +
           "  JOIN norda_pdv.cupom_recebimento r ON r.id_cupom = cu.id_cupom"
           "  JOIN norda_pdv.cartao_tarifa t ON t.id_cartao_tarifa = r.id_cartao_tarifa"
           "  JOIN norda_pdv.cartao_operadora op ON op.id_cartao_operadora = t.id_cartao_operadora"
           "  LEFT JOIN norda_ven.categoria_pedido cp ON cp.sequencial_categoria_pedido = n.sequencial_categoria_pedido"
           "  LEFT JOIN LATERAL (SELECT min(en.codigo_entidade) AS codigo_entidade FROM norda_ven.entidade en"
           "                      WHERE nullif(norda.so_numero(cp.cnpj_intermediador), '') IS NOT NULL"
           "                        AND norda.so_numero(en.cpf_cnpj) = norda.so_numero(cp.cnpj_intermediador)) it"
           "         ON true"
           " WHERE n.codigo_empresa IN " +
           SqlGrupo() + " AND " + SqlNoPeriodo("n.data_emissao") +
           "   AND EXISTS (SELECT 1 FROM pg_temp.efd_nota_saida_mes v"
           "                WHERE v.id_nota_fiscal = n.id_nota_fiscal"
           "                  AND (v.situacao_nfe = 'A' OR (v.situacao_nfe = 'D' AND cu.tipo_emissao_nfce <> 1)))"
           " GROUP BY op.codigo_entidade, it.codigo_entidade" +
           (l.temRecurso(k1601CreditosBancarios) ? creditosBancarios(origensDaEmpresa) : std::string()) +
           ") x"
           " ORDER BY cod_part COLLATE ucs_basic, cod_part2 COLLATE ucs_basic NULLS FIRST";
}


// The card receipts of the company's point-of-sale notes of the period per card operator (its
// entity, as 0150 names it), summed by the type of the fee they were paid under: credit, debit.
// The notes are those 1601 takes: authorised, or denied when issued online. With
// k1600OperadoraDoRecebimento a receipt counts only under its own operator, and the note by its day.
std::string SqlRegistro1600(const efd::Layout& l) {
    const bool doRecebimento = l.temRecurso(k1600OperadoraDoRecebimento);
    return "SELECT * FROM ("
           "SELECT '1600' AS reg, CAST(op.codigo_entidade AS varchar) AS cod_part,"
           "       sum(CASE WHEN t.tipo_tarifa = 'C' THEN r.valor ELSE 0 END) AS tot_credito,"
           "       sum(CASE WHEN t.tipo_tarifa = 'D' THEN r.valor ELSE 0 END) AS tot_debito"
           "  FROM norda_pdv.cupom cu"
           "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = cu.id_nota_fiscal"
           "  JOIN norda_pdv.cupom_recebimento r ON r.id_cupom = cu.id_cupom"
           "  JOIN norda_pdv.cartao_tarifa t ON t.id_cartao_tarifa = r.id_cartao_tarifa"
           "  JOIN norda_pdv.cartao_operadora op ON op.id_cartao_operadora = t.id_cartao_operadora"
           " WHERE n.codigo_empresa IN " +
           SqlGrupo() + " AND " +
           (doRecebimento ? std::string("CAST(n.data_emissao AS date) BETWEEN CAST(:data_inicial AS date)"
                                        " AND CAST(:data_final AS date)"
                                        "   AND r.id_cartao_operadora = t.id_cartao_operadora")
                          : SqlNoPeriodo("n.data_emissao")) +
           "   AND t.tipo_tarifa IN ('C', 'D')"
           "   AND EXISTS (SELECT 1 FROM pg_temp.efd_nota_saida_mes v"
           "                WHERE v.id_nota_fiscal = n.id_nota_fiscal"
           "                  AND (v.situacao_nfe = 'A' OR (v.situacao_nfe = 'D' AND cu.tipo_emissao_nfce <> 1)))"
           " GROUP BY op.codigo_entidade) t"
           " ORDER BY cod_part COLLATE ucs_basic";
}

namespace {

// ---------------------------------------------------------------------------------------------
// Contingency

// The group's C100 notes issued in contingency (forms 2 and 5), incoming by the later of entry and
// issue, outgoing by issue; each run of numbers ends where the database's sequence says.
std::string notasContingencia() {
    return "SELECT DISTINCT v.id_nota_fiscal, v.codigo_empresa, v.tipo_emissao, trim(v.serie) AS serie,"
           "       CAST(v.documento AS numeric) AS numero, v.data_emissao, v.situacao_nfe, v.tipo_documento"
           "  FROM pg_temp.efd_nota_saida_mes v"
           " WHERE v.codigo_empresa IN " +
           SqlGrupo() + " AND v.registro_efd = 'C100' AND v.tipo_emissao IN (2, 5) AND v.documento ~ '^[0-9]+$' AND " +
           SqlNoPeriodo("v.data_emissao") +
           " UNION "
           "SELECT DISTINCT v.id_nota_fiscal, v.codigo_empresa, v.tipo_emissao, trim(v.serie),"
           "       CAST(v.documento AS numeric), v.data_emissao, v.situacao_nfe, v.tipo_documento"
           "  FROM pg_temp.efd_nota_entrada_mes v"
           " WHERE v.codigo_empresa IN " +
           SqlGrupo() + " AND v.registro_efd = 'C100' AND v.tipo_emissao IN (2, 5) AND v.documento ~ '^[0-9]+$' AND " +
           SqlNoPeriodo("greatest(v.data_saida_entrada, v.data_emissao)");
}

} // namespace

std::string SqlRegistro1700(const efd::Layout&) {
    return "SELECT '1700' AS reg, cod_disp, '55' AS cod_mod, ser, ' ' AS sub, min(numero) AS num_doc_ini,"
           "       num_doc_fin, num_aut"
           "  FROM (SELECT CASE c.tipo_emissao WHEN 2 THEN '02' ELSE '01' END AS cod_disp, c.serie AS ser, c.numero,"
           "               norda_nfe.sequencia_contingencia(CAST(:data_inicial AS timestamp),"
           "                   CAST(:data_final AS timestamp), c.numero, c.codigo_empresa, c.serie,"
           "                   p.id_parametros_nfe_contingencia) AS num_doc_fin,"
           "               coalesce(nullif(trim(p.numero_autorizacao), ''), '0') AS num_aut"
           "          FROM (" +
           notasContingencia() +
           ") c"
           "          LEFT JOIN LATERAL (SELECT x.* FROM norda_ven.parametros_nfe_contingencia x"
           "                              WHERE x.codigo_empresa = c.codigo_empresa AND trim(x.serie) = c.serie"
           "                                AND x.data_inicio <= c.data_emissao"
           "                                AND (x.data_fim IS NULL OR x.data_fim >= c.data_emissao)"
           "                              ORDER BY x.data_inicio DESC, x.id_parametros_nfe_contingencia DESC"
           "                              LIMIT 1) p ON true) s"
           " GROUP BY cod_disp, ser, num_doc_fin, num_aut"
           " ORDER BY ser COLLATE ucs_basic, num_doc_ini, cod_disp, num_aut";
}

// The cancelled or denied contingency notes (the incoming ones among them) and the voided NF-e and
// CT-e numbers of the establishment inside the 1700 line's series and range, one line per last
// number. Another series or another establishment numbers its documents apart, so its numbers in
// the range are other documents.
std::string SqlRegistro1710(const efd::Layout& l) {
    return "SELECT '1710' AS reg, min(ini) AS num_doc_ini, fim AS num_doc_fin"
           "  FROM (SELECT c.serie AS ser, c.numero AS ini, c.numero AS fim FROM (" +
           notasContingencia() +
           ") c"
           "         WHERE c.situacao_nfe IN ('C', 'G')"
           "        UNION ALL "
           "        SELECT DISTINCT trim(v.serie), CAST(v.documento AS numeric), CAST(v.documento AS numeric)"
           "          FROM norda_fis.v_nota_entrada_icms v"
           "         WHERE v.codigo_empresa IN " +
           SqlGrupo() +
           "           AND v.registro_efd = 'C100' AND v.tipo_emissao IN (2, 5) AND v.documento ~ '^[0-9]+$'"
           "           AND v.situacao_nfe IN ('C', 'G') AND " +
           SqlNoPeriodo("greatest(v.data_saida_entrada, v.data_emissao)") +
           "        UNION ALL "
           "        SELECT trim(i.serie), i.numero_inicial, i.numero_final FROM norda_mat.inutilizacao_nfe i"
           "         WHERE i.codigo_empresa IN " +
           SqlGrupo() + " AND " + SqlNoPeriodo("i.data_criacao") +
           "        UNION ALL "
           "        SELECT trim(i.serie), i.numero_inicial, i.numero_final FROM " +
           std::string(l.temRecurso(kCteInutilizadoDosMateriais) ? "norda_mat.inutilizacao_cte" : "norda_fis.cte_inutilizacao") +
           " i"
           "         WHERE i.codigo_empresa IN " +
           SqlGrupo() + " AND " + SqlNoPeriodo("i.data_criacao") +
           ") x"
           " WHERE ser = CAST(:SER AS text)"
           "   AND ini >= CAST(:NUM_DOC_INI AS numeric) AND fim <= CAST(:NUM_DOC_FIN AS numeric)"
           " GROUP BY fim"
           " ORDER BY fim";
}

namespace {

// ---------------------------------------------------------------------------------------------
// Value added per municipality

} // namespace

// The values of the DIPAM categories, only when the assessment writes 1400: incoming notes of
// producers (origin FE, and ES with k1400EntradasDeSuprimentos; of a category with a DIPAM
// parameter where k1400EntradasComDipam says so; with k1400CidadeDaPropriedade the rural
// property's city when it has a GIA code, else the supplier's), and outgoing transport notes by
// their start city and cattle freights by their collection city, each city in the company's state
// (the outgoing ones of any sales category when the layout lacks k1400SaidasComDipam). The item is the category's DIPAM code, else the product
// (`codigo_produto` then names it for 0200). With lista_unidade_medida "S" the unit splits the rows
// (block 0's units pre-pass); with "N" it is empty.
std::string SqlRegistro1400(const efd::Layout& l) {
    const std::string unidade =
        "CASE WHEN CAST(:lista_unidade_medida AS varchar) = 'S' THEN trim(v.unidade_medida) END";
    // Without the assessment's switch (k1400SemPedido) each value goes under its product.
    const bool semPedido = l.temRecurso(k1400SemPedido);
    const std::string item =
        semPedido ? "v.codigo_produto" : "coalesce(nullif(trim(d.codigo_ipm), ''), v.codigo_produto)";
    const std::string produto =
        semPedido ? "v.codigo_produto" : "CASE WHEN nullif(trim(d.codigo_ipm), '') IS NULL THEN v.codigo_produto END";
    // The DIPAM parameters of the note's company, joined as `juncao` says.
    auto dipam = [](const std::string& juncao) {
        return "  " + juncao + " norda_fis.parametro_livros pl ON pl.codigo_empresa = v.codigo_empresa  " + juncao +
               " norda_fis.parametro_dipam d ON d.codigo_empresa = pl.codigo_empresa";
    };
    // An outgoing note's sales category: a condition, or only the code it may carry.
    const std::string dipamSaida = dipam(l.temRecurso(k1400SaidasComDipam) ? "JOIN" : "LEFT JOIN") +
                                   " AND d.sequencial_categoria_pedido = v.sequencial_categoria_pedido";
    const std::string origens = l.temRecurso(k1400EntradasDeSuprimentos) ? "('FE', 'ES')" : "('FE')";
    const std::string saidaD100 = " WHERE v.codigo_empresa IN " + SqlGrupo() + " AND " + SqlNoPeriodo("v.data_emissao") +
                                  "   AND v.registro_efd = 'D100' AND v.situacao_nfe NOT IN ('C', 'G')";
    return "SELECT '1400' AS reg, x.cod_item_ipm, lpad(CAST(x.mun AS varchar), 7, '0') AS mun, sum(x.valor) AS valor,"
           "       x.unidade_medida, min(x.codigo_produto) AS codigo_produto"
           "  FROM ("
           // producers' notes: each item line
           "SELECT " +
           item + " AS cod_item_ipm, " + produto +
           " AS codigo_produto, ci.codigo_municipio_ibge AS mun,"
           "       v.total_item AS valor, " +
           unidade +
           " AS unidade_medida"
           "  FROM pg_temp.efd_nota_entrada_mes v" +
           dipam(l.temRecurso(k1400EntradasComDipam) ? "JOIN" : "LEFT JOIN") +
           " AND d.sequencial_categoria_entrada = v.sequencial_categoria_entrada"
           "  LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = v.id_entidade" +
           (l.temRecurso(k1400CidadeDaPropriedade)
                ? "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = v.id_nota_fiscal"
                  "  LEFT JOIN norda_pec.propriedade_rural pr ON pr.id_propriedade_rural = n.id_propriedade_rural"
                  "  LEFT JOIN norda_fin.cep pc ON pc.cep = pr.cep"
                  "  LEFT JOIN norda_fin.cidade cp ON cp.id_cidade = pc.id_cidade"
                  "  JOIN norda_fin.cidade ci ON ci.id_cidade = CASE WHEN nullif(trim(cp.codigo_gia), '') IS NOT NULL"
                  "                                                 THEN cp.id_cidade ELSE en.id_cidade END"
                : "  JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade") +
           " WHERE v.codigo_empresa IN " + SqlGrupo() + " AND " + SqlNoPeriodo("v.data_saida_entrada") +
           "   AND v.origem IN " + origens +
           " AND v.situacao_nfe NOT IN ('C', 'G') AND v.id_item_nota IS NOT NULL"
           "   AND nullif(trim(ci.codigo_gia), '') IS NOT NULL"
           "   AND ci.uf = (SELECT e.uf FROM norda_fis.empresa e WHERE e.codigo_empresa = CAST(:codigo_empresa AS "
           "integer))"
           "   AND NOT EXISTS (SELECT 1 FROM norda_pec.pecuarista pe"
           "                    WHERE pe.id_entidade = v.id_entidade AND pe.tipo_pessoa IN ('A', 'C'))"
           " UNION ALL " +
           // transport documents: the note's total once, at its start city
           (l.temRecurso(k1400SemCte)
                ? std::string()
                : "(SELECT DISTINCT ON (v.id_nota_fiscal) " + item + ", " + produto +
                      ", ci.codigo_municipio_ibge, v.valor_total, " + unidade +
                      "  FROM pg_temp.efd_nota_saida_mes v" + dipamSaida +
                      "  JOIN norda_fin.cidade ci ON ci.id_cidade = v.id_cidade_origem" + saidaD100 +
                      "   AND EXISTS (SELECT 1 FROM norda_fis.cte t WHERE t.sequencial_nota_saida = v.id_nota_fiscal)"
                      "   AND ci.uf = (SELECT e.uf FROM norda_fis.empresa e WHERE e.codigo_empresa = "
                      "CAST(:codigo_empresa AS integer))"
                      " ORDER BY v.id_nota_fiscal, v.id_item_nota)"
                      " UNION ALL ") +
           // cattle freights: the note's total once, at the collection city
           "(SELECT DISTINCT ON (v.id_nota_fiscal) " +
           item + ", " + produto + ", ci.codigo_municipio_ibge, v.valor_total, " + unidade +
           "  FROM pg_temp.efd_nota_saida_mes v" + dipamSaida +
           "  JOIN norda_pec.frete_ctrc f ON f.sequencial_nota_saida_frete = v.id_nota_fiscal"
           "  JOIN norda_fin.cidade ci ON ci.id_cidade = f.id_cidade_coleta" +
           saidaD100 +
           "   AND v.geraregistroitem = 1"
           "   AND ci.uf = (SELECT e.uf FROM norda_fis.empresa e WHERE e.codigo_empresa = CAST(:codigo_empresa AS "
           "integer))"
           " ORDER BY v.id_nota_fiscal, v.id_item_nota)"
           ") x"
           // Without the switch it stays bound, and is not read.
           " WHERE " +
           std::string(semPedido ? "(CAST(:gera_bloco_1400 AS integer) = 1 OR TRUE)"
                                 : "CAST(:gera_bloco_1400 AS integer) = 1") +
           " GROUP BY x.cod_item_ipm, x.mun, x.unidade_medida"
           " ORDER BY x.cod_item_ipm COLLATE ucs_basic, x.mun, x.unidade_medida";
}

namespace {

std::vector<efd::Parametro> periodo() {
    return {{"codigo_empresa", efd::empresa()},
            {"data_inicial", efd::dataInicial()},
            {"data_final", efd::dataFinal()}};
}

// "S" when the source has rows, else "N".
efd::Valor temLinhas(std::string fonte) {
    return [fonte](efd::Execucao& e) { return db::Variant(std::string(e.TemLinhas(fonte) ? "S" : "N")); };
}

bool exportacaoIndireta(efd::Execucao& e) {
    return e.Coluna("Q_Registro1100", "NAT_EXP").toInt() == 1;
}

// The purchase notes of the current 1105 row's container and product. The values are copied as
// they are: a product code is text, and read as a number a code with letters would stop the run.
void Q_Registro1110BeforeOpen(db::Query& q, efd::Execucao& e) {
    q.ParamByName("CODIGO_PRODUTO").AsVariant(e.Coluna("Q_Registro1105", "COD_ITEM"));
    q.ParamByName("ID_CONTAINER").AsVariant(e.Coluna("Q_Registro1105", "ID_CONTAINER"));
    q.ParamByName("ID_APURACAO_ICMS").AsVariant(e.Coluna("Q_Registro1105", "ID_APURACAO_ICMS"));
}

// Set while block 0's units pre-pass reads 1400: the rows are then split by unit.
const char* const kUnidades1400 = "unidades1400";

bool preenchido(const db::Variant& v) {
    return !v.isNull() && !v.toString().empty() && v.toString() != " ";
}

} // namespace

bool Linha1100ComNotas(efd::Execucao& e) {
    if (e.TemLinhas("Q_Registro1105")) return true;
    efd::IncluiClausulaIN(e.Banco(), kChave1100SemNotas, db::Variant(), e.Coluna("Q_Registro1100", "ID_INVOICE"));
    return false;
}

bool TemExportacaoComNotas(efd::Execucao& e) {
    if (!e.layout().tem("Q_Registro1100")) return false;
    bool tem = false;
    e.Percorre("Q_Registro1100", [&](db::Query&) { tem = tem || e.TemLinhas("Q_Registro1105"); });
    return tem;
}

std::string SqlExportacoesSemNotas() {
    return R"(        UNION ALL
        SELECT 'Exportações sem Itens de Notas Fiscais de Exportação (Registro 1105): Registro 1100 não Gerado',
               'Invoice', 'Declaração', 'Conhecimento de Embarque', ' ',
               CAST(i.id_invoice AS varchar), CAST(i.numero_declaracao_exp AS varchar), CAST(i.numero_bl AS varchar),
               CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_ven.invoice i ON i.id_invoice = c.numero
         WHERE c.chave = )" + std::to_string(kChave1100SemNotas) + R"(
)";
}

void DeclaraBloco1(Layout& l) {
    const auto apur = std::vector<efd::Parametro>{{"id_apuracao_icms", efd::apuracao()}};

    // Block 1 always has data: record 1010 is always written.
    Registro r1001 = Registro::de("1001", "Q_Registro1001",
                                  "SELECT '1001' AS reg, CASE WHEN CAST(:tem_movimento AS integer) = 1"
                                  " THEN '0' ELSE '1' END AS ind_mov",
                                  Campos::texto(2), Laco::LinhaSemTeste);
    r1001.parametros = {{"tem_movimento", efd::constante(1)}};
    l.com(r1001);

    l.parametro("Q_Registro1010", "IND_EXP",
                [](efd::Execucao& e) { return db::Variant(std::string(TemExportacaoComNotas(e) ? "S" : "N")); })
        .parametro("Q_Registro1010", "IND_VA", temLinhas("Q_Registro1400"))
        .parametro("Q_Registro1010", "IND_CART", temLinhas("Q_Registro1601"))
        .parametro("Q_Registro1010", "IND_FORM", temLinhas("Q_Registro1700"));

    Registro r1100 = Registro::de("1100", "Q_Registro1100", SqlRegistro1100(l),
                                  Campos::formatados({F::text(), F::plain(), F::text(14), F::date(), F::plain(),
                                                      F::text(12), F::date(), F::text(18), F::date(), F::date(),
                                                      F::zeroPadded(2), F::text(3)}));
    r1100.parametros = periodo();
    r1100.parametros.push_back({"id_apuracao_icms", efd::apuracao()});
    r1100.filhos = {"Q_Registro1105"};
    r1100.linha = Linha1100ComNotas;
    l.com(r1100);

    Registro r1105 = Registro::de("1105", "Q_Registro1105", SqlRegistro1105(l),
                                  Campos::formatados({F::text(), F::text(2), F::text(3), F::text(9), F::text(44),
                                                      F::date(), F::text(60)}));
    r1105.parametros = apur;
    r1105.parametros.push_back({"id_invoice", efd::coluna("Q_Registro1100", "ID_INVOICE")});
    r1105.filhos = {"Q_Registro1110"};
    l.com(r1105);

    Registro r1110 = Registro::de("1110", "Q_Registro1110", kRegistro1110,
                                  Campos::formatados({F::text(), F::text(60), F::text(2), F::text(3), F::text(9),
                                                      F::date(), F::text(44), F::text(20), F::plain(), F::text(6)}));
    r1110.condicao = exportacaoIndireta;
    r1110.antesDeAbrir = Q_Registro1110BeforeOpen;
    l.com(r1110);

    Registro r1400 = Registro::de("1400", "Q_Registro1400", SqlRegistro1400(l),
                                  Campos::formatados({F::text(), F::text(60), F::text(7), F::money()}));
    r1400.parametros = periodo();
    r1400.parametros.push_back({"gera_bloco_1400", efd::coluna("Q_Registro0000", "GERA_BLOCO_1400")});
    r1400.parametros.push_back({"lista_unidade_medida", [](efd::Execucao& e) {
                                    return db::Variant(std::string(e.Numero(kUnidades1400) ? "S" : "N"));
                                }});
    l.com(r1400);

    Registro r1601 = Registro::de(
        "1601", "Q_Registro1601", SqlRegistro1601(l),
        Campos::formatados({F::text(), F::text(60), F::text(60), F::money(), F::money(), F::money()}));
    r1601.parametros = periodo();
    l.com(r1601);

    Registro r1700 = Registro::de("1700", "Q_Registro1700", SqlRegistro1700(l),
                                  Campos::formatados({F::text(), F::text(2), F::text(2), F::text(4), F::text(3),
                                                      F::plain(), F::plain(), F::text(60)}));
    r1700.parametros = periodo();
    r1700.filhos = {"Q_Registro1710"};
    l.com(r1700);

    Registro r1710 =
        Registro::de("1710", "Q_Registro1710", SqlRegistro1710(l), Campos::formatados({F::text(), F::plain(), F::plain()}));
    r1710.parametros = periodo();
    r1710.parametros.push_back({"SER", efd::coluna("Q_Registro1700", "SER")});
    r1710.parametros.push_back({"NUM_DOC_INI", efd::coluna("Q_Registro1700", "NUM_DOC_INI")});
    r1710.parametros.push_back({"NUM_DOC_FIN", efd::coluna("Q_Registro1700", "NUM_DOC_FIN")});
    l.com(r1710);
}

std::vector<Passo> PassosBloco1() {
    return {Passo::registro("Q_Registro1001"), Passo::registro("Q_Registro1010"), Passo::registro("Q_Registro1100"),
            Passo::registro("Q_Registro1400"), Passo::registro("Q_Registro1601"), Passo::registro("Q_Registro1700")};
}

Passo PrePasso1400() {
    return Passo::trabalho(kPrePasso1400, [](efd::Execucao& e) {
        e.Numero(kUnidades1400) = 1;
        e.Percorre("Q_Registro1400", [&](db::Query& q) {
            const db::Variant unidade = q.FieldByName("UNIDADE_MEDIDA").AsVariant();
            if (preenchido(unidade)) efd::IncluiClausulaIN(e.Banco(), 11, unidade, db::Variant());
            // A line without DIPAM code names its product, which 0200 must declare.
            const db::Variant produto = q.FieldByName("CODIGO_PRODUTO").AsVariant();
            if (preenchido(produto)) efd::IncluiClausulaIN(e.Banco(), 10, produto, db::Variant());
        });
        e.Numero(kUnidades1400) = 0;
    });
}

Passo PrePasso1601() {
    return Passo::trabalho(kPrePasso1601, [](efd::Execucao& e) {
        e.Percorre("Q_Registro1601", [&](db::Query& q) {
            for (const char* coluna : {"COD_PART", "COD_PART2"}) {
                const db::Variant v = q.FieldByName(coluna).AsVariant();
                if (!v.isNull() && v.toDouble() > 0) efd::IncluiClausulaIN(e.Banco(), 13, db::Variant(), v);
            }
        });
    });
}

Passo PrePasso1100() {
    return Passo::trabalho(kPrePasso1100, [](efd::Execucao& e) {
        db::Database& banco = e.Banco();
        e.Percorre("Q_Registro1100", [&](db::Query&) {
            e.Percorre("Q_Registro1105", [&](db::Query& q1105) {
                // The exported item may have left in an earlier month: 0200 and 0190 must still declare it.
                efd::IncluiClausulaIN(banco, 10, q1105.FieldByName("COD_ITEM").AsVariant(), db::Variant());
                const db::Variant unidade = q1105.FieldByName("UNIDADE_MEDIDA").AsVariant();
                if (preenchido(unidade)) efd::IncluiClausulaIN(banco, 11, unidade, db::Variant());
                if (!e.layout().tem("Q_Registro1110")) return;
                if (e.layout().temRecurso(k1110PassoSoIndiretas) && !exportacaoIndireta(e)) return;
                e.Percorre("Q_Registro1110", [&](db::Query& q1110) {
                    const db::Variant parte = q1110.FieldByName("COD_PART").AsVariant();
                    if (!parte.isNull() && parte.toDouble() > 0) efd::IncluiClausulaIN(banco, 13, db::Variant(), parte);
                    const db::Variant unid = q1110.FieldByName("UNID").AsVariant();
                    if (preenchido(unid)) efd::IncluiClausulaIN(banco, 11, unid, db::Variant());
                });
            });
        });
    });
}

} // namespace efd316
