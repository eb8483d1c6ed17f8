#include "declarations/gia/FontesGIA.h"

#include "frame/GrupoEmpresas.h"

namespace gia {

namespace {

// The notes a document source takes: of the company, or of its company group for the 0210 form.
std::string empresas(const char* v, bool grupo) {
    return grupo ? std::string(v) + ".codigo_empresa IN (" + frame::SqlGrupoEmpresas() + ")"
                 : std::string(v) + ".codigo_empresa = :CODIGO_EMPRESA";
}

// Outgoing notes of the period, cancelled and denied ones and those left out of the books excluded.
std::string saidas(const char* v, bool grupo) {
    const std::string s(v);
    return empresas(v, grupo) + " AND CAST(" + s + ".data_emissao AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL" +
           " AND COALESCE(" + s + ".situacao_nfe, ' ') NOT IN ('C', 'G') AND COALESCE(" + s +
           ".isenta_valor_contabil, 0) <> 1";
}

std::string entradas(const char* v, bool grupo) {
    const std::string e(v);
    return empresas(v, grupo) + " AND CAST(" + e +
           ".data_saida_entrada AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL" + " AND COALESCE(" + e +
           ".situacao_nfe, ' ') NOT IN ('C', 'G')";
}

// The CFOPs left out: the three for everybody, or, in the 0210 form, 5927 kept for an SP issuer.
std::string cfopsExcluidos(const char* v, bool porEstado) {
    const std::string x(v);
    if (!porEstado) return "TRUNC(" + x + ".cfop) NOT IN (1602, 5602, 5927)";
    return "(TRUNC(" + x + ".cfop) NOT IN (1602, 5602) AND (" + x + ".uf_empresa = 'SP' OR TRUNC(" + x +
           ".cfop) <> 5927))";
}

// The CFOP as the 14 and 18 sources compare it: four digits, or four digits, a point and a decimal.
std::string textoCfop(const char* v) {
    const std::string x(v);
    return "CASE WHEN " + x + ".cfop = TRUNC(" + x + ".cfop) THEN to_char(" + x + ".cfop, 'FM0000') ELSE to_char(" + x +
           ".cfop, 'FM0000.0') END";
}

// The subitem code of an adjustment code without its decimal point, as five digits.
const char* kSubitem = "lpad(CASE WHEN n.cod = TRUNC(n.cod) THEN to_char(n.cod, 'FM999999999')"
                       " ELSE to_char(TRUNC(n.cod * 100), 'FM999999999') END, 5, '0')";

// Items with a value of the company's assessments of exactly the period.
const char* kItensDoPeriodo = " FROM norda_fis.apuracao_icms_item i"
                              " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
                              " JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms"
                              " WHERE a.codigo_empresa = :CODIGO_EMPRESA AND a.data_inicial = :DATA_INICIAL"
                              " AND a.data_final = :DATA_FINAL AND i.valor > 0";

// The values of an item line that only the 0210 sources read.
std::string itemGia(bool g) {
    return g ? " JOIN norda_nfe.item_nota it ON it.id_item_nota = x.id_item_nota" : "";
}

std::string flagsGia(bool gia) {
    return gia ? " AND h.efd_gia = 1 AND COALESCE(h.dief, 0) = 0" : "";
}

FontesGIA fontes(bool v0210) {
    FontesGIA f;
    const bool g = v0210;

    f.Empresa = "SELECT e.codigo_empresa, e.razao_social, e.uf FROM norda_fis.empresa e"
                " WHERE e.codigo_empresa = :CODIGO_EMPRESA"
                " AND e.codigo_empresa IN (SELECT p.codigo_empresa FROM norda.empresas_permitidas p)";

    f.RegistroMestre =
        "SELECT '01' AS cr_registro_mestre, '01' AS tipodocto, CAST(:DATA_INICIAL AS date) AS datageracao,"
        " to_char(norda.agora(), 'HH24MISS') AS horageracao,"
        // The front end's version is the state program's own field, zeros in a file generated
        // elsewhere; the layout version is the one whose shape the records below have.
        " '0000' AS versaofrontend, '0210' AS versaopref, '0001' AS q05"
        " FROM norda_fis.empresa e WHERE e.codigo_empresa = :CODIGO_EMPRESA";

    // Field 11: the previous balance of the period's assessment rows in the 0210 form, cut to cents.
    const std::string saldoAnterior =
        g ? "(SELECT TRUNC(SUM(a.saldo_credor_periodo_anterior), 2) FROM norda_fis.apuracao_icms a"
            " WHERE a.codigo_empresa = :CODIGO_EMPRESA AND a.data_inicial >= :DATA_INICIAL"
            " AND a.data_final <= :DATA_FINAL)"
          : "0";
    f.CabecalhoDocumentoFiscal =
        "SELECT '05' AS cr_cabecalho,"
        " TRIM(replace(replace(e.inscricao_estadual, '.', ''), '-', '')) AS ie,"
        " regexp_replace(e.cgc, '[.\\-/]', '', 'g') AS cgc, '0000000' AS cnae, '01' AS regtrib,"
        " CAST(:DATA_INICIAL AS date) AS refgia, '000000' AS refinicial, '01' AS tipo, '1' AS movimento,"
        " '0' AS transmitida, " +
        saldoAnterior +
        " AS saldocredperiodoant, 0 AS saldocredperiodoantst,"
        " regexp_replace(e.cgc, '[.\\-/]', '', 'g') AS origemsoftware, '0' AS origempredig, 0 AS icmsfixper,"
        " '00000000000000000000000000000000' AS chaveinterna, '0000' AS constante"
        " FROM norda_fis.empresa e WHERE e.codigo_empresa = :CODIGO_EMPRESA";

    // Record 10. The 0210 form's selection is the one the CAT 66 procedure of the assessment uses.
    {
        const std::string interestadual0210 =
            "((x.cfop > 2000 AND x.cfop < 3000) OR (x.cfop > 6000 AND x.cfop < 7000))";
        const std::string estados = g ? " JOIN norda_mat.estado est ON est.uf = x.uf" + itemGia(g) : "";
        const std::string estadoSaida =
            g ? " AND (NOT " + interestadual0210 + " OR est.codigo_uf_gia NOT IN ('09', '11', '26'))" : "";
        const std::string estadoEntrada = g ? " AND (NOT " + interestadual0210 +
                                                  " OR est.codigo_uf_gia NOT IN ('09', '11', '26')"
                                                  " OR (est.codigo_uf_gia = '26' AND UPPER(x.especie) = 'CTE' AND "
                                                  "to_char(x.cfop, 'FM9999') LIKE '6%'))"
                                            : "";
        const std::string outrasEntrada =
            g ? "it.valor_icms_outras_gia - it.valor_ipi_outras_gia" : "x.valor_icms_outras";
        const std::string substituidoEntrada = g ? "it.valor_icms_st_substituido" : "0";
        const std::string outrosSaida = g ? "x.vlr_ipi_item" : "0";
        const std::string outrosEntrada = g ? "it.valor_ipi_outras_gia" : "0";
        f.CFOP =
            "SELECT '10' AS cr_cfop, c.cfop AS codigo_natureza_operacao, SUM(c.valor_contabil) AS valor_contabil,"
            " SUM(c.base_calculo_icms) AS base_calculo, SUM(c.valor_icms) AS imposto,"
            " SUM(c.valor_icms_isentas) AS isenta, SUM(c.outras) AS outras, 0 AS imposto_retido_st,"
            " SUM(c.valor_icms_st) AS imp_ret_substituto_st, SUM(c.substituido) AS imp_ret_substituido,"
            " SUM(c.outros_impostos) AS outros_impostos, c.cfop AS cfop"
            " FROM (SELECT to_char(TRUNC(x.cfop), 'FM9999') AS cfop, x.valor_contabil, x.base_calculo_icms,"
            " x.valor_icms, x.valor_icms_isentas, x.valor_icms_outras AS outras, x.valor_icms_st, 0 AS substituido, " +
            outrosSaida + " AS outros_impostos FROM norda_fis.v_nota_saida_icms x" + estados + " WHERE " +
            saidas("x", g) + estadoSaida + " AND " + cfopsExcluidos("x", g) +
            " AND x.valor_contabil + x.base_calculo_icms + x.valor_icms + x.valor_icms_isentas + x.valor_icms_outras"
            " + x.valor_icms_st <> 0"
            " UNION ALL SELECT to_char(TRUNC(x.cfop), 'FM9999'), x.valor_contabil, x.base_calculo_icms, x.valor_icms,"
            " x.valor_icms_isentas, " +
            outrasEntrada + ", x.valor_icms_st, " + substituidoEntrada + ", " + outrosEntrada +
            " FROM norda_fis.v_nota_entrada_icms x" + estados + " WHERE " + entradas("x", g) + estadoEntrada + " AND " +
            cfopsExcluidos("x", g) +
            " AND x.valor_contabil + x.base_calculo_icms + x.valor_icms + x.valor_icms_isentas + x.valor_icms_outras "
            "<> 0"
            ") c GROUP BY c.cfop ORDER BY c.cfop";
    }

    {
        const std::string cte26 = g ? " OR (est.codigo_uf_gia = '26' AND UPPER(x.especie) = 'CTE'"
                                      " AND to_char(x.cfop, 'FM9999') LIKE '6%')"
                                    : "";
        const std::string outrasEntrada = g ? "x.valor_icms_outras - it.valor_ipi_outras_gia" : "x.valor_icms_outras";
        // Only the notes of the 10 line's CFOP: a CFOP text equal to the whole part is that number
        // exactly, and the condition on the number reaches the item lines before the view's work.
        const std::string interestadual =
            " AND ((x.cfop > 2000 AND x.cfop < 3000) OR (x.cfop > 6000 AND x.cfop < 7000))"
            " AND x.cfop = CAST(:CFOP AS numeric)";
        f.DetalhesInterestaduais =
            "SELECT '14' AS cr_detalhes_interestaduais, d.codigo_uf_gia AS uf, SUM(d.valor_contabil) AS "
            "valor_contabil_1,"
            " SUM(d.base_calculo_icms) AS base_calculo_1, 0 AS valor_contabil_2, 0 AS base_calculo_2,"
            " SUM(d.valor_icms) AS impostos, SUM(d.outras) AS outras, SUM(d.icms_cobrado_st) AS icms_cobrado_st,"
            " 0 AS petroleo_energia, SUM(d.outros_produtos) AS outros_produtos, d.benef AS benef, d.cfop AS cfop"
            " FROM (SELECT " +
            textoCfop("x") +
            " AS cfop, est.codigo_uf_gia, x.valor_contabil, x.base_calculo_icms, x.valor_icms,"
            " x.valor_icms_outras AS outras, x.valor_icms_st AS icms_cobrado_st, 0 AS outros_produtos, 'BENEF' AS benef"
            " FROM norda_fis.v_nota_saida_icms x JOIN norda_mat.estado est ON est.uf = x.uf WHERE " +
            saidas("x", g) + interestadual +
            " AND est.codigo_uf_gia NOT IN ('09', '11', '26')"
            " UNION ALL SELECT " +
            textoCfop("x") + ", est.codigo_uf_gia, x.valor_contabil, x.base_calculo_icms, x.valor_icms, " +
            outrasEntrada + ", 0, x.valor_icms_st, '0'" +
            " FROM norda_fis.v_nota_entrada_icms x JOIN norda_mat.estado est ON est.uf = x.uf" + itemGia(g) +
            " WHERE " + entradas("x", g) + interestadual + " AND (est.codigo_uf_gia NOT IN ('09', '11', '26')" + cte26 +
            ")) d WHERE d.cfop = :CFOP GROUP BY d.cfop, d.codigo_uf_gia, d.benef ORDER BY d.codigo_uf_gia, d.benef";
    }

    f.CR18 =
        "SELECT '18' AS cr_zfm_alc, n.documento AS nf, n.data AS data, n.valor_total AS valor, n.cnpj_dest,"
        " COALESCE(n.codigo_domicilio_tributario, 0) AS municipio_dest, n.cfop, n.codigo_uf_gia, n.municipio"
        " FROM (SELECT DISTINCT x.id_nota_fiscal, x.documento, CAST(x.data_emissao AS date) AS data,"
        " x.valor_total, regexp_replace(x.cpf_cnpj, '[.\\-/]', '', 'g') AS cnpj_dest,"
        " en.codigo_domicilio_tributario, " +
        textoCfop("x") +
        " AS cfop, est.codigo_uf_gia, UPPER(ci.nome) AS municipio"
        " FROM norda_fis.v_nota_saida_icms x JOIN norda_mat.estado est ON est.uf = x.uf"
        " LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = x.id_entidade"
        " LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade WHERE " +
        saidas("x", g) +
        " AND x.cfop > 6000 AND x.cfop < 7000 AND TRUNC(x.cfop) NOT IN (6107, 6108)"
        " AND x.cfop = CAST(:CFOP AS numeric) AND " +
        textoCfop("x") +
        " = :CFOP AND est.codigo_uf_gia IN ('01', '03', '04', '23', '24') AND est.codigo_uf_gia = :UF"
        " AND en.codigo_domicilio_tributario IN (1, 105, 107, 255, 301, 307, 605, 615, 9841, 9843, 9847, 99998, 99999)"
        " AND x.valor_icms_isentas > 0) n ORDER BY CAST(NULLIF(norda.so_numero(n.documento), '') AS numeric), "
        "n.documento";

    // Record 20: one line per item, or in the 0210 form per code, own/ST flag and texts.
    {
        auto conta = [](const char* tipo) {
            return std::string("(SELECT COUNT(*) FROM norda_fis.ressarcimento r WHERE r.id_apuracao_icms_item = "
                               "i.id_apuracao_icms_item AND r.tipo_tabela = '") +
                   tipo + "')";
        };
        const std::string linhas =
            g ? "SELECT o.codigo_subitem, SUM(o.valor) AS valor, o.propria_ou_st, o.flegal, o.ocorrencia,"
                " SUM(o.n25) AS n25, SUM(o.n26) AS n26, SUM(o.n27) AS n27, SUM(o.n28) AS n28,"
                " MIN(o.id_apuracao_icms_item) AS id_apuracao_icms_item FROM itens o"
                " GROUP BY o.codigo_subitem, o.propria_ou_st, o.flegal, o.ocorrencia"
              : "SELECT * FROM itens";
        const std::string noventaENove = "right(" + std::string(kSubitem) + ", 2) = '99'";
        f.Ocorrencias =
            "WITH itens AS (SELECT " + std::string(kSubitem) +
            " AS codigo_subitem, i.valor, CASE a.tipo WHEN 'P' THEN '0' WHEN 'S' THEN '1' END AS propria_ou_st,"
            " CASE WHEN " +
            noventaENove +
            " THEN TRIM(substr(h.descricao, 1, 100)) END AS flegal,"
            " CASE WHEN " +
            noventaENove +
            " THEN TRIM(substr(h.descricao_fundamentacao_legal, 1, 300)) END AS ocorrencia,"
            " i.id_apuracao_icms_item, " +
            conta("Q25") + " AS n25, " + conta("Q26") + " AS n26, " + conta("Q27") + " AS n27, " + conta("Q28") +
            " AS n28 FROM norda_fis.apuracao_icms_item i"
            " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
            " JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms"
            " CROSS JOIN LATERAL (SELECT CAST(replace(h.codigo_subitem, ',', '.') AS numeric) AS cod) n"
            " WHERE a.codigo_empresa = :CODIGO_EMPRESA AND a.data_inicial = :DATA_INICIAL"
            " AND a.data_final = :DATA_FINAL AND i.valor > 0" +
            flagsGia(g) + "), linhas AS (" + linhas +
            ") SELECT '20' AS cr_ocorrencias, o.codigo_subitem, o.valor, o.propria_ou_st, o.flegal, o.ocorrencia,"
            " CASE WHEN o.codigo_subitem IN ('00218', '00219', '00704', '00705', '00706', '00707', '00729', '00730')"
            " THEN o.n25 ELSE 0 END AS q25, o.n26 AS q26, o.n27 AS q27,"
            " CASE WHEN o.codigo_subitem IN ('00220', '00221', '00740', '00741', '00223', '00744', '00745')"
            " THEN o.n28 ELSE 0 END AS q28, COUNT(*) OVER () AS quantidade_linhas, o.id_apuracao_icms_item"
            " FROM linhas o ORDER BY o.codigo_subitem, o.propria_ou_st";
    }

    {
        const std::string campos =
            "SELECT TRIM(replace(r.tipo_tabela, 'Q', '')) AS tipo_tabela,"
            " CASE WHEN r.tipo_tabela <> 'Q28' THEN CAST(replace(r.ie, '.', '') AS numeric) END AS ie,"
            " r.nota_fiscal, replace(r.codigo_autorizacao, '.', '') AS codigo_autorizacao, r.valor"
            " FROM norda_fis.ressarcimento r";
        f.Ressarcimento =
            g ? campos +
                    " JOIN norda_fis.apuracao_icms_item i ON i.id_apuracao_icms_item = r.id_apuracao_icms_item"
                    " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
                    " JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms"
                    " CROSS JOIN LATERAL (SELECT CAST(replace(h.codigo_subitem, ',', '.') AS numeric) AS cod) n"
                    " WHERE a.codigo_empresa = :CODIGO_EMPRESA AND a.data_inicial = :DATA_INICIAL"
                    " AND a.data_final = :DATA_FINAL AND " +
                    kSubitem + " = :P_CODIGO_SUBITEM AND r.valor > 0" + flagsGia(true) +
                    " ORDER BY r.tipo_tabela, r.ie, r.nota_fiscal, r.codigo_autorizacao"
              : campos + " WHERE r.id_apuracao_icms_item = :id_apuracao_icms_item"
                         " ORDER BY r.tipo_tabela, r.ie, r.nota_fiscal, r.codigo_autorizacao";
    }

    // Record 30 (DIPAM-B): the producers' notes and the freight of transports that started in SP.
    {
        const std::string transporte = "(TRUNC(x.cfop) BETWEEN 5351 AND 5399 OR TRUNC(x.cfop) BETWEEN 6351 AND 6399)";
        const std::string periodoNota = "CAST(x.data_emissao AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL";
        const std::string cidadeNota = " LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = x.id_entidade"
                                       " LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade";
        std::string partes =
            // "11": notes of rural producers
            "SELECT DISTINCT '11' AS cod_dip, ci.codigo_gia AS municipio, ci.nome AS cidade, ci.uf AS uf,"
            " x.id_nota_fiscal, 0 AS numero, x.valor_total FROM norda_fis.v_nota_entrada_icms x" +
            cidadeNota + " WHERE " + entradas("x", g) +
            " AND x.origem = 'FE' AND ci.codigo_gia IS NOT NULL"
            // "23": freight rows linked to their outgoing note
            " UNION SELECT DISTINCT '23', cc.codigo_gia, cc.nome, cc.uf, x.id_nota_fiscal,"
            " CASE WHEN f.numero_ctrc IS NULL THEN CAST(NULLIF(norda.so_numero(x.documento), '') AS numeric) ELSE 0 "
            "END,"
            " x.valor_total FROM norda_pec.frete_ctrc f"
            " JOIN norda_fis.v_nota_saida_icms x ON x.id_nota_fiscal = f.sequencial_nota_saida_frete"
            " JOIN norda_fin.cidade cc ON cc.id_cidade = f.id_cidade_coleta WHERE " +
            empresas("x", g) +
            " AND cc.codigo_gia IS NOT NULL AND x.situacao_nfe IN ('D', 'A')"
            " AND CAST(f.data_emissao AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND " +
            transporte +
            // "23": transport notes of freight rows that no note names
            " UNION SELECT DISTINCT '23', cc.codigo_gia, cc.nome, cc.uf, x.id_nota_fiscal, 0, x.valor_total"
            " FROM norda_fis.v_nota_saida_icms x"
            " JOIN norda_pec.frete_ctrc f ON CAST(f.numero_ctrc AS varchar) = x.documento"
            " AND f.sequencial_nota_saida_frete IS NULL AND (f.valor_frete IS NULL OR f.valor_frete > 0)"
            " LEFT JOIN norda_fin.cidade cc ON cc.id_cidade = f.id_cidade_coleta WHERE " +
            empresas("x", g) + " AND UPPER(x.especie) = 'CTR' AND x.situacao_nfe IN ('D', 'A') AND " + periodoNota +
            " AND " + transporte +
            " AND NOT EXISTS (SELECT 1 FROM norda_pec.frete_ctrc f2 JOIN norda_fin.cidade c2 ON c2.id_cidade = "
            "f2.id_cidade_coleta"
            " WHERE f2.sequencial_nota_saida_frete = x.id_nota_fiscal AND c2.codigo_gia IS NOT NULL"
            " AND CAST(f2.data_emissao AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL"
            " AND x.situacao_nfe IN ('G', 'I', 'F', 'D', 'A'))"
            // "23": electronic transport documents
            " UNION SELECT DISTINCT '23', ci.codigo_gia, ci.nome, ci.uf, x.id_nota_fiscal, 0, x.valor_total"
            " FROM norda_fis.cte t JOIN norda_fis.v_nota_saida_icms x ON x.id_nota_fiscal = t.sequencial_nota_saida" +
            cidadeNota + " WHERE " + empresas("x", g) + " AND x.situacao_nfe IN ('D', 'A') AND " + periodoNota +
            " AND " + transporte;
        if (g) {
            // The producers' notes take the city of the supplier's rural property, and producers of
            // kinds A and C are left out.
            const std::string produtores =
                "SELECT DISTINCT '11' AS cod_dip,"
                " CASE WHEN cp.id_cidade IS NOT NULL THEN cp.codigo_gia ELSE ci.codigo_gia END AS municipio,"
                " CASE WHEN cp.id_cidade IS NOT NULL THEN cp.nome ELSE ci.nome END AS cidade,"
                " CASE WHEN cp.id_cidade IS NOT NULL THEN cp.uf ELSE ci.uf END AS uf,"
                " x.id_nota_fiscal, 0 AS numero, x.valor_total FROM norda_fis.v_nota_entrada_icms x" +
                cidadeNota +
                " JOIN norda_nfe.nota_fiscal nf ON nf.id_nota_fiscal = x.id_nota_fiscal"
                " LEFT JOIN norda_pec.propriedade_rural pr ON pr.id_propriedade_rural = nf.id_propriedade_rural"
                " LEFT JOIN norda_fin.cep pc ON pc.cep = pr.cep LEFT JOIN norda_fin.cidade cp ON cp.id_cidade = "
                "pc.id_cidade"
                " WHERE " +
                entradas("x", g) +
                " AND x.origem = 'FE'"
                " AND (CASE WHEN cp.id_cidade IS NOT NULL THEN cp.codigo_gia ELSE ci.codigo_gia END) IS NOT NULL"
                " AND NOT EXISTS (SELECT 1 FROM norda_pec.pecuarista pe WHERE pe.id_entidade = x.id_entidade"
                " AND pe.tipo_pessoa IN ('A', 'C'))";
            partes = produtores + partes.substr(partes.find(" UNION SELECT DISTINCT '23'"));
            // Other transport notes, each counted once: those of a freight row, a transport bill or
            // an electronic transport document are already in the parts above.
            partes +=
                " UNION SELECT DISTINCT '23',"
                " CASE WHEN x.uf = 'SP' THEN ci.codigo_gia ELSE ce.codigo_gia END,"
                " CASE WHEN x.uf = 'SP' THEN ci.nome ELSE ce.nome END,"
                " CASE WHEN x.uf = 'SP' THEN ci.uf ELSE x.uf_empresa END,"
                " x.id_nota_fiscal, 0, x.valor_total FROM norda_fis.v_nota_saida_icms x" +
                cidadeNota +
                " JOIN norda_fis.empresa em ON em.codigo_empresa = x.codigo_empresa"
                " LEFT JOIN norda_fin.cep pe ON pe.cep = replace(em.cep, '-', '')"
                " LEFT JOIN norda_fin.cidade ce ON ce.id_cidade = pe.id_cidade WHERE " +
                empresas("x", g) + " AND x.situacao_nfe IN ('D', 'A') AND " + periodoNota + " AND " + transporte +
                " AND (x.uf = 'SP' OR x.uf_empresa = 'SP')"
                " AND NOT EXISTS (SELECT 1 FROM norda_pec.frete_ctrc f3"
                " WHERE f3.sequencial_nota_saida_frete = x.id_nota_fiscal"
                " OR (UPPER(x.especie) = 'CTR' AND CAST(f3.numero_ctrc AS varchar) = x.documento))"
                " AND NOT EXISTS (SELECT 1 FROM norda_fis.cte t3 WHERE t3.sequencial_nota_saida = x.id_nota_fiscal)"
                // "25": electric energy
                " UNION SELECT DISTINCT '25', ci.codigo_gia, ci.nome, ci.uf, x.id_nota_fiscal, 0, x.valor_total"
                " FROM norda_fis.v_nota_saida_icms x" +
                cidadeNota + " WHERE " + empresas("x", g) + " AND x.situacao_nfe IN ('D', 'A') AND " + periodoNota +
                " AND (substr(to_char(TRUNC(x.cfop), 'FM9999'), 1, 3) IN ('542', '543', '544', '545', '546',"
                " '641', '642', '643', '644', '645', '646')"
                " OR TRUNC(x.cfop) IN (5153, 6153, 5251, 5299, 6251, 6299, 7251, 7299))";
        }
        // The 0210 form no longer keeps the notes apart by their number.
        f.DipamB = "SELECT '30' AS cr_dipam_b, d.cod_dip, d.municipio, SUM(d.valor_total) AS valor, d.cidade, d.uf"
                   " FROM (" +
                   partes + ") d WHERE d.uf = 'SP' GROUP BY d.cod_dip, d.municipio, d.cidade, d.uf" +
                   (g ? "" : ", d.numero") + " ORDER BY d.cod_dip, d.municipio";
    }

    // Record 31: the export registrations of the period's exports; in the 0210 form the export
    // declarations of the invoices, dated by shipment or by clearance as the assessment says. An
    // invoice without a number comes as a row of its own, with no number, to be listed instead.
    f.CR31 =
        g ? "SELECT '31' AS cr, r.re, COUNT(r.re) OVER () AS quantidade_registro, r.invoice_sem_numero FROM (SELECT"
            " DISTINCT NULLIF(norda.so_numero(iv.numero_declaracao_exp), '') AS re,"
            " CASE WHEN NULLIF(norda.so_numero(iv.numero_declaracao_exp), '') IS NULL THEN iv.id_invoice END"
            " AS invoice_sem_numero FROM norda_ven.invoice iv"
            " WHERE CAST(CASE WHEN (SELECT a.utiliza_data_averbacao_1100 FROM norda_fis.apuracao_icms a"
            " WHERE a.id_apuracao_icms = :id_apuracao_icms) = 1 THEN iv.data_averbacao_sd ELSE iv.data_bl END"
            " AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL"
            " AND EXISTS (SELECT 1 FROM norda_ven.container co"
            " JOIN norda_ven.ordem_venda ov ON ov.id_ordem_venda = co.id_ordem_venda AND ov.situacao = 'F'"
            " JOIN norda_fis.v_nota_saida_icms x ON x.id_nota_fiscal = ov.id_nota_fiscal"
            " WHERE co.id_invoice = iv.id_invoice AND " +
                empresas("x", g) +
                " AND x.cod_sit NOT IN ('02', '03', '04', '05'))) r"
                " ORDER BY CAST(r.re AS numeric) NULLS LAST, r.invoice_sem_numero"
          : "SELECT '31' AS cr, r.re, COUNT(r.re) OVER () AS quantidade_registro, r.invoice_sem_numero FROM (SELECT"
            " DISTINCT n.re, CASE WHEN n.re IS NULL THEN n.id_invoice END AS invoice_sem_numero FROM (SELECT"
            " NULLIF(CASE WHEN norda.so_caracter(n.numero) = '' THEN norda.so_numero(n.numero)"
            " WHEN strpos(n.numero, norda.so_caracter(n.numero)) = 0 THEN ''"
            " ELSE norda.so_numero(substr(n.numero, 1, strpos(n.numero, norda.so_caracter(n.numero)) - 1)) END, '')"
            " AS re, n.id_invoice"
            " FROM (SELECT UPPER(translate(COALESCE(cp.numero_re, co.numero_re, iv.numero_re), '/-.', '')) AS numero,"
            " iv.id_invoice"
            " FROM norda_ven.container_produto cp"
            " JOIN norda_ven.container co ON co.id_container = cp.id_container AND co.situacao NOT IN ('C', 'D')"
            " JOIN norda_ven.invoice iv ON iv.id_invoice = co.id_invoice"
            " JOIN norda_fis.empresa fe ON fe.codigo_empresa = iv.codigo_empresa_faturamento"
            " JOIN norda_ven.ordem_venda ov ON ov.id_ordem_venda = COALESCE(cp.id_ordem_venda, co.id_ordem_venda)"
            " JOIN norda_fin.indice ix ON ix.codigo_indice = ov.codigo_moeda"
            " JOIN norda_fis.v_nota_saida_icms x ON x.id_nota_fiscal = ov.id_nota_fiscal WHERE " +
                empresas("x", g) +
                " AND CAST(x.data_emissao AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL"
                " AND COALESCE(x.situacao_nfe, ' ') NOT IN ('C', 'R')) n) n) r"
                " ORDER BY CAST(r.re AS numeric) NULLS LAST, r.invoice_sem_numero";

    // ---- MS ------------------------------------------------------------------------------------
    f.CabecalhoGia =
        "SELECT TRIM(replace(replace(e.inscricao_estadual, '.', ''), '-', '')) AS contrib_inscestad,"
        " to_char(CAST(:DATA_INICIAL AS date), 'YYYY') AS gia_anoref,"
        " CASE WHEN :Gia_FormaEntrSubstituida = '2' THEN to_char(CAST(:DATA_INICIAL AS date), 'MM') ELSE '00' END"
        " AS gia_mesiref, to_char(CAST(:DATA_FINAL AS date), 'MM') AS gia_mesfref,"
        " CAST(:TipoGia_Codigo AS varchar) AS tipogia_codigo, '00' AS gia_tiponumero,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Gia_TipoGiaSubstituta AS varchar) ELSE '0' END AS "
        "gia_tipogiasubstituta,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Gia_AnoSubstituida AS varchar) END AS gia_anosubstituida,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Gia_MesISubstituida AS varchar) END AS gia_mesisubstituida,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Gia_MesFSubstituida AS varchar) END AS gia_mesfsubstituida,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Gia_TipoGiaSubstituida AS varchar) ELSE '0' END AS "
        "gia_tipogiasubstituida,"
        " CAST(:Gia_FormaEntrSubstituida AS varchar) AS gia_formaentrsubstituida,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Gia_AnoMudanca AS varchar) END AS gia_anomudanca,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Gia_MesMudanca AS varchar) END AS gia_mesmudanca,"
        " CASE WHEN :TipoGia_Codigo = '3' THEN CAST(:Justif_Codigo AS varchar) ELSE '0' END AS justif_codigo"
        " FROM norda_fis.empresa e WHERE e.codigo_empresa = :CODIGO_EMPRESA";

    f.Operacoes =
        "SELECT '01' AS gia_tiponumero, o.cfop AS cfop_codigo, o.aliquota * 100 AS cargatribliquida, o.uf AS uf_sigla,"
        " SUM(o.valor_contabil) AS valorcontabil, SUM(o.base_calculo_icms) AS basecalcintegral,"
        " SUM(o.valor_icms) AS imposto, SUM(o.valor_icms_isentas) AS isentanaotributada,"
        " SUM(o.valor_icms_outras) AS outras, SUM(o.base_calculo_icms_st) AS basecalcsubsttrib,"
        " SUM(o.valor_icms_st) AS impostoretidosubsttrib"
        " FROM (SELECT to_char(TRUNC(x.cfop), 'FM9999') AS cfop, x.uf, COALESCE(x.aliquota_icms, 0) AS aliquota,"
        " x.valor_contabil, x.base_calculo_icms, x.valor_icms, x.valor_icms_isentas, x.valor_icms_outras,"
        " x.base_calculo_icms_st, x.valor_icms_st FROM norda_fis.v_nota_saida_icms x WHERE " +
        saidas("x", g) + " AND " + cfopsExcluidos("x", g) +
        " UNION ALL SELECT to_char(TRUNC(x.cfop), 'FM9999'), x.uf, COALESCE(x.aliquota_icms, 0), x.valor_contabil,"
        " x.base_calculo_icms, x.valor_icms, x.valor_icms_isentas, x.valor_icms_outras, x.base_calculo_icms_st,"
        " x.valor_icms_st FROM norda_fis.v_nota_entrada_icms x WHERE " +
        entradas("x", g) + " AND " + cfopsExcluidos("x", g) +
        ") o GROUP BY o.cfop, o.uf, o.aliquota"
        " HAVING SUM(o.valor_contabil + o.base_calculo_icms + o.valor_icms + o.valor_icms_isentas"
        " + o.valor_icms_outras + o.valor_icms_st) <> 0 ORDER BY o.cfop, o.uf, o.aliquota";

    {
        auto soma = [&](const char* tipo, int estorno) {
            return std::string("(SELECT SUM(i.valor) FROM norda_fis.apuracao_icms_item i"
                               " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
                               " WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.valor > 0 AND h.tipo = '") +
                   tipo + "' AND COALESCE(h.estorno, 0) = " + std::to_string(estorno) + flagsGia(g) + ")";
        };
        const std::string daApuracao =
            " FROM norda_fis.apuracao_icms a WHERE a.codigo_empresa = :CODIGO_EMPRESA"
            " AND a.tipo = 'P' AND a.data_inicial = :DATA_INICIAL AND a.data_final = :DATA_FINAL"
            " AND EXISTS (SELECT 1 FROM norda_fis.apuracao_icms_item i"
            " WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.valor > 0)";
        f.ApuracaoICMS = "SELECT '02' AS gia_tiponumero, a.valor_saida AS saidprestdebimposto, " + soma("D", 0) +
                         " AS outrosdeb, 0 AS estornocredsaidbcecp, " + soma("C", 1) +
                         " AS estornocred, a.total_debito AS totaldeb, a.valor_entrada AS entraquiscredimposto,"
                         " a.saldo_credor_periodo_anterior AS saldocredorexanterior, " +
                         soma("C", 0) + " AS outroscred, " + soma("D", 1) +
                         " AS estornodeb, a.total_credito AS totalcred, a.saldo_devedor AS saldodevedor,"
                         " 0 AS saldocredor, a.deducao AS deducoes, a.imposto_recolher AS impostorecolher,"
                         " a.saldo_credor_transportar AS saldocredortransportar, 0 AS saldocredortransferir" +
                         daApuracao;
        f.ApuracaoIcmsST = "SELECT '03' AS gia_tiponumero, 0 AS basecalcsubstrib, 0 AS icmssubstrib,"
                           " 0 AS saldocredoranterior, 0 AS devolucoes, 0 AS impostorecolher,"
                           " 0 AS saldocredortransportar, 0 AS outroscred, 0 AS basecalcsttransp,"
                           " 0 AS impostodevidotransp" +
                           daApuracao;
        f.ApuracaoDeducoes = "SELECT '52' AS gia_tiponumero, '00' AS debito_codigo, SUM(a.deducao) AS valor,"
                             " '0000000000000000000000000000000000000000' AS num_certificado"
                             " FROM norda_fis.apuracao_icms a WHERE a.codigo_empresa = :CODIGO_EMPRESA"
                             " AND a.tipo = 'P' AND a.data_inicial = :DATA_INICIAL AND a.data_final = :DATA_FINAL";
    }

    f.DiferencialAliquota =
        "SELECT '04' AS gia_tiponumero,"
        " MAX(CASE WHEN x.uf IN ('RS', 'SC', 'PR', 'SP', 'RJ', 'MG') THEN x.aliquota_icms_diferencial END) * 100 AS "
        "aliquotax,"
        " MAX(CASE WHEN x.uf IN ('RS', 'SC', 'PR', 'SP', 'RJ', 'MG') THEN NULL ELSE x.aliquota_icms_diferencial END) * "
        "100"
        " AS aliquotay,"
        " SUM(CASE WHEN x.uf IN ('RS', 'SC', 'PR', 'SP', 'RJ', 'MG') THEN x.base_calculo_icms_diferencial ELSE 0 END)"
        " AS basecalculox,"
        " SUM(CASE WHEN x.uf IN ('RS', 'SC', 'PR', 'SP', 'RJ', 'MG') THEN 0 ELSE x.base_calculo_icms_diferencial END)"
        " AS basecalculoy,"
        " SUM(CASE WHEN x.uf IN ('RS', 'SC', 'PR', 'SP', 'RJ', 'MG') THEN x.valor_icms_diferencial ELSE 0 END)"
        " AS icmsapuradox,"
        " SUM(CASE WHEN x.uf IN ('RS', 'SC', 'PR', 'SP', 'RJ', 'MG') THEN 0 ELSE x.valor_icms_diferencial END)"
        " AS icmsapuradoy FROM norda_fis.v_nota_entrada_icms x WHERE " +
        entradas("x", g) + " AND " + cfopsExcluidos("x", g) +
        " AND (x.base_calculo_icms_diferencial > 0 OR x.valor_icms_diferencial > 0) HAVING COUNT(*) > 0";

    // One line per credit code, so that the lines add up to line 02's other credits.
    f.ApuracaoOutrosCreditos =
        "SELECT '51' AS gia_tiponumero, c.credito_codigo, SUM(c.valor) AS valor FROM (SELECT"
        " to_char(CAST(substr(h.codigo_subitem, 1, 2) AS numeric), 'FM00') AS credito_codigo, i.valor" +
        std::string(kItensDoPeriodo) + " AND a.tipo = 'P' AND h.tipo = 'C' AND COALESCE(h.estorno, 0) = 0" +
        flagsGia(g) + ") c GROUP BY c.credito_codigo ORDER BY c.credito_codigo";

    // ---- MT ------------------------------------------------------------------------------------
    // The general row: the company, its city by its postal code and the fiscal-year settings of its
    // head company (the company whose branch it is, or itself when it is nobody's branch).
    f.GERAL = "SELECT substr(TRIM(replace(replace(e.inscricao_estadual, '.', ''), '-', '')), 1, 10) AS ie,"
              " e.tipo_contribuinte AS tipocont, e.razao_social AS razaosocial,"
              " '(0XX)' || replace(replace(e.fone, '(', ''), ')', '-') AS fone,"
              " e.escrita_contabil_regular AS escrtcontabil, e.data_jucemat AS datajucemat, e.data_sefaz AS datasefaz,"
              " ci.codigo_gia AS municipioorigem,"
              " COALESCE(NULLIF(translate(e.cnae, ' .-', ''), ''), '5154301') AS cnaefiscal,"
              " substr(translate(e.contador_crc, '/-', ''), 1, 11) AS crccontabilista,"
              " CAST(norda.agora() AS date) AS datageracaoarquivo, e.versao_front_end AS versaoprog"
              " FROM norda_fis.empresa e"
              " JOIN norda_fin.cep c ON c.cep = replace(e.cep, '-', '')"
              " JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade"
              " WHERE e.codigo_empresa = :CODIGO_EMPRESA AND EXISTS (SELECT 1 FROM norda_fis.configuracao_exercicio ce"
              " WHERE ce.codigo_empresa = CASE WHEN EXISTS (SELECT 1 FROM norda_fis.filial f"
              " WHERE f.codigo_empresa_filial = e.codigo_empresa)"
              " THEN (SELECT f.codigo_empresa FROM norda_fis.filial f WHERE f.codigo_empresa_filial = e.codigo_empresa"
              " AND COALESCE(f.coligada, 0) = 0) ELSE e.codigo_empresa END)";

    {
        const std::string material = "COALESCE(x.codigo_material, (SELECT p.codigo_material FROM norda_ven.produto p"
                                     " WHERE p.codigo_produto = x.codigo_produto))";
        const std::string classe =
            " JOIN norda_mat.material m ON m.codigo_material = " + material +
            " JOIN norda_fis.classificacao_material_gia cg ON cg.codigo_familia = m.codigo_familia"
            " AND cg.codigo_empresa = :CODIGO_EMPRESA";
        const std::string outrasEntradaFinal = g ? "it.valor_ipi_outras_gia" : "x.valor_ipi_outras";
        std::string colunas;
        for (const char* momento : {"inicial", "final"}) {
            const bool inicial = std::string(momento) == "inicial";
            const std::string quando = inicial ? "k.anterior AND " : "";
            auto soma = [&](const char* tipo, const char* valor) {
                return "COALESCE(SUM(CASE WHEN " + quando + "k.tipo = '" + tipo + "' THEN k." + valor + " END), 0)";
            };
            std::string lista;
            for (const char* tipo : {"PR", "ME", "PA", "PE"})
                lista += soma(tipo, "tributada") + ", " + soma(tipo, "isenta") + ", " +
                         soma(tipo, inicial ? "outras" : "outras_final") + ", ";
            lista += soma("MC", inicial ? "outras" : "outras_final") + ", " +
                     soma("BA", inicial ? "outras" : "outras_final");
            colunas += (colunas.empty() ? "" : ", ") + lista;
        }
        f.ESTOQUE = "SELECT " + colunas +
                    " FROM (SELECT cg.tipo, CAST(x.data_saida_entrada AS date) < :DATA_INICIAL AS anterior,"
                    " x.base_calculo_icms + x.base_calculo_ipi AS tributada,"
                    " x.valor_icms_isentas + x.valor_ipi_isentas AS isenta,"
                    " x.valor_icms_outras + x.valor_ipi_outras AS outras,"
                    " x.valor_icms_outras + " +
                    outrasEntradaFinal + " AS outras_final FROM norda_fis.v_nota_entrada_icms x" + classe + itemGia(g) +
                    " WHERE " + empresas("x", g) +
                    " AND CAST(x.data_saida_entrada AS date) <= :DATA_FINAL"
                    " AND COALESCE(x.situacao_nfe, ' ') NOT IN ('C', 'G')"
                    " UNION ALL SELECT cg.tipo, CAST(x.data_emissao AS date) < :DATA_INICIAL, -x.base_calculo_icms,"
                    " -x.valor_icms_isentas, -x.valor_icms_outras, -x.valor_icms_outras"
                    " FROM norda_fis.v_nota_saida_icms x" +
                    classe + " WHERE " + empresas("x", g) +
                    " AND CAST(x.data_emissao AS date) <= :DATA_FINAL"
                    " AND COALESCE(x.situacao_nfe, ' ') NOT IN ('C', 'G')"
                    " AND COALESCE(x.isenta_valor_contabil, 0) <> 1) k";
    }

    {
        // The 0210 form counts the items of codes that go to the GIA; the DIEF flag is not tested here.
        const std::string flag = g ? " AND h.efd_gia = 1" : "";
        auto soma = [&](const char* tipo) {
            return std::string("(SELECT SUM(i.valor) FROM norda_fis.apuracao_icms_item i"
                               " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
                               " WHERE i.id_apuracao_icms = a.id_apuracao_icms AND i.valor > 0 AND h.tipo = '") +
                   tipo + "' AND COALESCE(h.estorno, 0) = 0" + flag + ")";
        };
        f.APURACAO =
            "SELECT to_char(a.data_inicial, 'MM') AS mesreferencia,"
            " SUM(a.valor_saida) AS valrdebitoimpostosaidas, SUM(a.valor_entrada) AS valrcreditoimpostoentradas,"
            " SUM(" +
            soma("D") + ") AS valroutrosdebitos, SUM(" + soma("C") +
            ") AS valroutroscreditos,"
            " SUM(a.estorno_credito) AS valrestornocreditos, SUM(a.estorno_debito) AS valrestornodebitos,"
            " SUM(a.saldo_credor_periodo_anterior) AS valrsaldocredorperiodoanterior,"
            " SUM(a.saldo_credor_transportar) AS valrsaldocredorfimperiodo,"
            " SUM(a.saldo_devedor) AS valrsaldodevedorfimperiodo"
            " FROM norda_fis.apuracao_icms a WHERE a.codigo_empresa = :CODIGO_EMPRESA"
            " AND a.data_inicial = :DATA_INICIAL AND a.data_final = :DATA_FINAL"
            " GROUP BY to_char(a.data_inicial, 'MM') ORDER BY 1";
    }

    {
        const std::string periodoSaida = empresas("x", g) +
                                         " AND CAST(x.data_emissao AS date) BETWEEN :DATA_INICIAL AND"
                                         " :DATA_FINAL AND COALESCE(x.situacao_nfe, ' ') NOT IN ('C', 'G')";
        f.ENTRADASSAIDAS =
            "SELECT o.cfop AS codgcfop, SUM(o.valor_contabil) AS valrcontabil, SUM(o.base_calculo_icms) AS "
            "valrbasecalculo,"
            " SUM(o.valor_icms) AS valrimposto, SUM(o.valor_icms_isentas) AS valrisentasnaotributadas,"
            " SUM(o.valor_icms_outras) AS valroutras, SUM(o.base_calculo_ipi) AS valripi"
            " FROM (SELECT " +
            textoCfop("x") +
            " AS cfop, x.valor_contabil, x.base_calculo_icms, x.valor_icms, x.valor_icms_isentas,"
            " x.valor_icms_outras, x.base_calculo_ipi FROM norda_fis.v_nota_saida_icms x WHERE " +
            periodoSaida + " UNION ALL SELECT " + textoCfop("x") +
            ", x.valor_contabil, x.base_calculo_icms, x.valor_icms, x.valor_icms_isentas, x.valor_icms_outras,"
            " x.base_calculo_ipi FROM norda_fis.v_nota_entrada_icms x WHERE " +
            entradas("x", g) + ") o WHERE o.cfop <> '0000' GROUP BY o.cfop ORDER BY o.cfop";

        f.AnexoI =
            "SELECT n.municipio AS codgmunicipio, SUM(n.valor_total) AS valrcontabil FROM (SELECT DISTINCT"
            " cc.codigo_gia AS municipio, x.id_nota_fiscal, x.valor_total FROM norda_pec.frete_ctrc fr"
            " JOIN norda_fis.v_nota_saida_icms x ON x.id_nota_fiscal = fr.sequencial_nota_saida_frete"
            " JOIN norda_fin.cidade cc ON cc.id_cidade = fr.id_cidade_coleta"
            " JOIN norda_mat.estado es ON es.uf = cc.uf WHERE " +
            empresas("x", g) +
            " AND x.situacao_nfe = 'A' AND CAST(fr.data_emissao AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL"
            " AND cc.codigo_gia IS NOT NULL AND es.codigo_regiao_uf = 'DE'"
            " UNION SELECT DISTINCT ci.codigo_gia, x.id_nota_fiscal, x.valor_total FROM norda_fis.v_nota_saida_icms x"
            " LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = x.id_entidade"
            " LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade"
            " JOIN norda_mat.estado es ON es.uf = ci.uf WHERE " +
            empresas("x", g) +
            " AND x.situacao_nfe = 'A' AND CAST(x.data_emissao AS date) BETWEEN :DATA_INICIAL AND :DATA_FINAL"
            " AND EXISTS (SELECT 1 FROM norda_fis.cte t WHERE t.sequencial_nota_saida = x.id_nota_fiscal)"
            " AND ci.codigo_gia IS NOT NULL AND es.codigo_regiao_uf = 'DE') n GROUP BY n.municipio ORDER BY "
            "n.municipio";

        f.ANEXOIII_ENTRADA = "SELECT es.codigo_uf_gia AS codgufextendida, SUM(x.valor_contabil) AS valrcontabil,"
                             " SUM(x.base_calculo_icms) AS valrbasecalculo, SUM(x.valor_icms_outras) AS valroutras,"
                             " SUM(x.valor_icms_isentas) AS valrdemaisvalores FROM norda_fis.v_nota_entrada_icms x"
                             " JOIN norda_mat.estado es ON es.uf = x.uf WHERE " +
                             entradas("x", g) +
                             " AND x.cfop > 2000 AND x.cfop < 3000 GROUP BY es.codigo_uf_gia ORDER BY 1";
        const std::string naoContribuinte = "TRUNC(x.cfop) IN (6107, 6108, 6258, 6307, 6357)";
        f.ANEXOIII_SAIDA =
            "SELECT es.codigo_uf_gia AS codgufextendida,"
            " SUM(CASE WHEN " +
            naoContribuinte + " THEN x.valor_contabil ELSE 0 END) AS valrcontabilnaocontribuinte, SUM(CASE WHEN " +
            naoContribuinte +
            " THEN x.base_calculo_icms ELSE 0 END) AS valrbasecalculonaocontribuinte, SUM(CASE WHEN " +
            naoContribuinte + " THEN 0 ELSE x.valor_contabil END) AS valrcontabilcontribuinte, SUM(CASE WHEN " +
            naoContribuinte +
            " THEN 0 ELSE x.base_calculo_icms END) AS valrbasecalculocontribuinte,"
            " SUM(x.valor_icms_outras) AS valroutras, SUM(x.valor_icms_isentas) AS valrdemaisvalores"
            " FROM norda_fis.v_nota_saida_icms x JOIN norda_mat.estado es ON es.uf = x.uf WHERE " +
            saidas("x", g) + " AND x.cfop > 6000 AND x.cfop < 7000 GROUP BY es.codigo_uf_gia ORDER BY 1";
    }

    f.ANEXOVI = "SELECT to_char(a.data_inicial, 'MM') AS mesreferencia, " + std::string(kSubitem) +
                " AS codgespecfoutroscreditos, SUM(i.valor) AS valrespecfoutroscreditos"
                " FROM norda_fis.apuracao_icms_item i"
                " JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
                " JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms"
                " CROSS JOIN LATERAL (SELECT CAST(replace(h.codigo_subitem, ',', '.') AS numeric) AS cod) n"
                " WHERE a.codigo_empresa = :CODIGO_EMPRESA AND a.data_inicial = :DATA_INICIAL"
                " AND a.data_final = :DATA_FINAL AND i.valor > 0 AND h.tipo = 'C' AND COALESCE(h.estorno, 0) = 0" +
                flagsGia(g) + " GROUP BY 1, 2 ORDER BY 1, 2";
    return f;
}

} // namespace

const FontesGIA& FontesNovaGIA() {
    static const FontesGIA f = fontes(false);
    return f;
}

const FontesGIA& FontesNovaGIA0210() {
    static const FontesGIA f = fontes(true);
    return f;
}

} // namespace gia
