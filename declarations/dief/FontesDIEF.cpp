#include "declarations/dief/FontesDIEF.h"

#include "frame/GrupoEmpresas.h"

namespace dief {

namespace {

const char* kPeriodo = " BETWEEN CAST(:DT_INICIAL AS date) AND CAST(:DT_FINAL AS date)";

// The company group's entry documents (by entry date) or exit documents (by issue date) of the
// period, cancelled and denied ones left out.
std::string documentos(bool entrada, const std::string& data = {}) {
    const std::string coluna = !data.empty() ? data : entrada ? "x.data_saida_entrada" : "x.data_emissao";
    return std::string(" FROM norda_fis.") + (entrada ? "v_nota_entrada_icms" : "v_nota_saida_icms") +
           " x WHERE x.codigo_empresa IN (" + frame::SqlGrupoEmpresas() + ") AND CAST(" + coluna + " AS date)" +
           kPeriodo + " AND COALESCE(x.situacao, ' ') NOT IN ('C', 'G')";
}

// The previous year's balance of every category of expenses or stock, each linked account counted
// once: the opening balance of the establishments in scratch key 55 (0 the head office) and the
// year's movement.
std::string saldosAnoAnterior(bool despesas, const std::string& empresa) {
    const std::string tabela = despesas ? "despesas_contas_dief" : "estoque_contas_dief";
    const std::string codigo = despesas ? "codigo_despesa_dief" : "codigo_estoque_dief";
    const std::string categorias = despesas ? "v_despesas_dief" : "v_estoque_dief";
    const std::string nome = despesas ? "despesa" : "estoque";
    const std::string filtro = despesas ? "cc.grupo_contas = '04' AND cc.tipo_classificacao IN ('D', 'C')"
                                        : "cc.grupo_contas = '01' AND cc.tipo_classificacao = 'A'";
    return "WITH k AS (SELECT numero FROM norda.clausula_in WHERE chave = 55),"
           " contas AS (SELECT DISTINCT l." +
           codigo + " AS categoria, cc.codigo_conta_contabil FROM norda_fis." + tabela +
           " l JOIN norda_fis.parametros_" + (despesas ? "despesas" : "estoque") + "_dief p ON p." + codigo + " = l." +
           codigo +
           " JOIN norda_fis.conta_contabil cc ON cc.codigo_conta_contabil = l.codigo_conta_contabil"
           " WHERE cc.codigo_empresa IN (" +
           frame::SqlGrupoEmpresas(empresa) + ") AND " + filtro +
           " AND EXISTS (SELECT 1 FROM norda_fis.conta_contabil o WHERE o.codigo_empresa = cc.codigo_empresa"
           " AND pkg_conta_contabil.possui_filhos(o.codigo_conta_contabil) = 0)),"
           " saldos AS (SELECT c.categoria,"
           " COALESCE((SELECT SUM(pkg_conta_contabil.saldo_anterior(c.codigo_conta_contabil,"
           " CAST(:INICIO_ANO_ANTERIOR AS timestamp), f.id_filial + 1, NULL, NULL, NULL)) FROM norda_fis.filial f"
           " WHERE f.id_filial IN (SELECT numero FROM k)), 0)"
           " + CASE WHEN EXISTS (SELECT 1 FROM k WHERE numero = 0) THEN pkg_conta_contabil.saldo_anterior("
           "c.codigo_conta_contabil, CAST(:INICIO_ANO_ANTERIOR AS timestamp), 1, NULL, NULL, NULL) ELSE 0 END"
           " AS abertura,"
           " COALESCE((SELECT SUM(s.total_debito - s.total_credito) FROM norda_fis.saldo_conta s"
           " WHERE s.codigo_conta_contabil = c.codigo_conta_contabil AND COALESCE(s.id_filial, 0) IN (SELECT numero"
           " FROM k) AND CAST(s.data AS date) BETWEEN CAST(:INICIO_ANO_ANTERIOR AS date)"
           " AND CAST(date_trunc('month', CAST(:FIM_ANO_ANTERIOR AS date)) + interval '1 month' - interval '1 day'"
           " AS date)), 0) AS movimento FROM contas c)"
           " SELECT v.id, v." +
           nome + " AS desc_" + nome + ", COALESCE(SUM(s.abertura), 0) AS saldo_anterior,"
           " COALESCE(SUM(s.abertura + s.movimento), 0) AS saldo_atual"
           " FROM norda_fis." +
           categorias + " v LEFT JOIN saldos s ON s.categoria = v.id GROUP BY v.id, v." + nome + " ORDER BY v.id";
}

// The rows of a screen grid over the assessment's totals, in their order.
std::string grade(const std::string& linhas) {
    return "SELECT g.ordem, g.discriminacao, g.valor FROM norda_fis.v_apuracao_dief v"
           " CROSS JOIN LATERAL (VALUES " +
           linhas + ") AS g(ordem, discriminacao, valor) WHERE v.id_apuracao_icms = :ID_APURACAO ORDER BY g.ordem";
}

// The phone's digits, without its brackets, hyphens and blanks.
std::string digitos(const std::string& coluna) {
    return "regexp_replace(" + coluna + ", '[()\\- ]', '', 'g')";
}

FontesDIEF monta() {
    FontesDIEF f;
    const std::string parametros =
        "a.tipo_declaracao_dief, a.tipo_tributacao_imposto_dief, a.forma_tributacao_imposto_dief,"
        " a.tipo_contribuinte_dief, a.troca_municipio_dief, a.nome_contador_dief, a.cpf_contador_dief,"
        " a.crc_contador_dief, a.email_contador_dief, a.telefone_contador_dief, a.uf_contador_dief,"
        " a.gera_dados_ano_anterior";

    // The group's most recent generated DIEF, possibly of another period: its parameters are proposed.
    f.Dief = "SELECT a.id_apuracao_icms, " + parametros +
             " FROM norda_fis.apuracao_icms a WHERE a.codigo_empresa IN (" + frame::SqlGrupoEmpresas("EMPRESA_LISTA") +
             ") AND a.tipo = 'P' AND NOT EXISTS (SELECT 1 FROM norda_fis.relacionamento_apuracao_icms r"
             " WHERE r.id_apuracao_icms_parcial = a.id_apuracao_icms) AND a.usuario_geracao_dief IS NOT NULL"
             " ORDER BY a.id_apuracao_icms DESC";

    f.VerificaParametros = "SELECT MAX(a.id_apuracao_icms) AS id_apuracao_icms FROM norda_fis.apuracao_icms a"
                           " WHERE a.tipo_declaracao_dief IS NOT NULL AND a.tipo_tributacao_imposto_dief IS NOT NULL"
                           " AND a.forma_tributacao_imposto_dief IS NOT NULL AND a.tipo_contribuinte_dief IS NOT NULL"
                           " AND a.nome_contador_dief IS NOT NULL";

    f.Contador = "SELECT ce.contador_nome, ce.contador_crc, ce.contador_cpf, ce.contador_fone, ce.contador_email,"
                 " ce.contador_uf FROM norda_fis.configuracao_exercicio ce WHERE ce.codigo_empresa IN (" +
                 frame::SqlGrupoEmpresas("EMPRESA_LISTA") +
                 ") AND NOT EXISTS (SELECT 1 FROM norda_fis.filial f WHERE f.codigo_empresa_filial = ce.codigo_empresa)"
                 " AND EXTRACT(YEAR FROM ce.data_inicio) BETWEEN EXTRACT(YEAR FROM CAST(:DT_INICIAL AS date))"
                 " AND EXTRACT(YEAR FROM CAST(:DT_FINAL AS date)) ORDER BY ce.codigo_empresa, ce.data_inicio LIMIT 1";

    f.Filiais = "SELECT 0 AS codigo_filial, '<Matriz>' AS nome UNION ALL SELECT f.id_filial, e.razao_social"
                " FROM norda_fis.filial f JOIN norda_fis.empresa e ON e.codigo_empresa = f.codigo_empresa_filial"
                " WHERE (f.codigo_empresa = :CODIGO_EMPRESA OR CAST(:CODIGO_EMPRESA AS int) = 0) AND f.ativo = 1"
                " AND f.coligada = 0 ORDER BY 1";

    f.UpdDief = "UPDATE norda_fis.apuracao_icms SET tipo_declaracao_dief = :tipo_declaracao_dief,"
                " tipo_tributacao_imposto_dief = :tipo_tributacao_imposto_dief,"
                " tipo_contribuinte_dief = :tipo_contribuinte_dief,"
                " forma_tributacao_imposto_dief = :forma_tributacao_imposto_dief,"
                " troca_municipio_dief = :troca_municipio_dief, nome_contador_dief = :nome_contador_dief,"
                " cpf_contador_dief = :cpf_contador_dief, crc_contador_dief = :crc_contador_dief,"
                " email_contador_dief = :email_contador_dief, telefone_contador_dief = :telefone_contador_dief,"
                " uf_contador_dief = :uf_contador_dief, gera_dados_ano_anterior = :gera_dados_ano_anterior"
                " WHERE id_apuracao_icms = :id_apuracao_icms";

    f.Despesas = saldosAnoAnterior(true, "EMPRESA_LISTA");
    f.Estoque = saldosAnoAnterior(false, "EMPRESA_LISTA");
    f.Subtipo13 = "SELECT d.saldo_atual AS v_value, SUM(d.saldo_atual) OVER () AS v_total FROM (" +
                  saldosAnoAnterior(true, "CODIGO_EMPRESA") + ") d ORDER BY d.id";
    f.Subtipo14 = "SELECT d.saldo_anterior AS v_value FROM (" + saldosAnoAnterior(false, "CODIGO_EMPRESA") +
                  ") d ORDER BY d.id";
    f.Subtipo15 = "SELECT d.saldo_atual AS v_value FROM (" + saldosAnoAnterior(false, "CODIGO_EMPRESA") +
                  ") d ORDER BY d.id";
    // The stock totals leave out category 3 (goods of others held by the company).
    f.Soma14 = "SELECT COALESCE(SUM(d.saldo_anterior), 0) AS v_total FROM (" +
               saldosAnoAnterior(false, "CODIGO_EMPRESA") + ") d WHERE d.id <> 3";
    f.Soma15 = "SELECT COALESCE(SUM(d.saldo_atual), 0) AS v_total FROM (" + saldosAnoAnterior(false, "CODIGO_EMPRESA") +
               ") d WHERE d.id <> 3";

    f.Subtipo18_B = grade("(1, 'Por Saídas e/ou Prestação', v.valor_imposto_icms_debito),"
                          " (2, 'Outros Débitos - Total', v.outros_debitos_icms),"
                          " (3, '  Saldo Credor Transferido entre Estabelecimento do mesmo Grupo', 0),"
                          " (4, '  Saldo Credores Transferido para outro Estabelecimento', 0), (5, '', 0),"
                          " (6, '  Outros Débitos', v.outros_debitos_icms),"
                          " (7, 'Estornos de Créditos - Total', v.estornos_credito_icms),"
                          " (8, '  Transferência de Crédito Cheque Moradia', 0),"
                          " (9, '  Outros Estornos de Créditos', v.estornos_credito_icms),"
                          " (10, '', v.total_debito_imposto_icms)");
    f.Subtipo19_B = grade("(1, 'Por Entradas e/ou Aquisições', v.valor_imposto_icms_credito),"
                          " (2, 'Estorno de Débitos', v.estornos_debito_icms),"
                          " (3, 'Outros Crédito - Total', v.outros_credito_icms),"
                          " (4, '  Crédito Presumido - Total', 0), (5, '    Incentivo Fiscal', 0),"
                          " (6, '    Outros Créditos Presumidos', 0), (7, '  Crédito do Ativo Imobilizado', 0),"
                          " (8, '  Crédito Cheque Moradia (Cheque)', 0),"
                          " (9, 'Crédito Transferido por Cheque Moradia (NF)', 0),"
                          " (10, '  Crédito Homologado por Antecipação na Saída', 0),"
                          " (11, '  Crédito pelo Recolhimento do ICMS Antecipado Especial', 0), (12, '', 0),"
                          " (13, '  Saldo Credor Recebido por Transf. entre Estabelecimentos do mesmo Grupo', 0),"
                          " (14, '  Saldo Credor Recebido por Transferência de outros Estabelecimentos', 0),"
                          " (15, '  Outros Créditos', v.outros_credito_icms_anexoiii),"
                          " (16, 'Saldo Credor do Periodo Anterior', v.saldo_credor_icms),"
                          " (17, 'TOTAL', v.total_credito_imposto_icms)");
    f.Subtipo20_B = grade("(1, 'Saldo Devedor', v.saldo_devedor_icms), (2, 'Deduções', v.deducao_icms),"
                          " (3, '  Incentivo Fiscal a Projetos Culturais', 0), (4, '', 0),"
                          " (5, '  Outras Deduções', 0), (6, 'Subtotal', v.saldo_devedor_icms - v.deducao_icms),"
                          " (7, 'Lei 6.489/2002', 0), (8, 'ICMS a Recolher', v.imposto_recolher_icms),"
                          " (9, 'Saldo Credor a Transferir', v.saldocr_trans_seguinte_icms)");

    f.AnexoIII = "SELECT x.id_dief_anexo_iii, x.id_apuracao_icms, x.id_dief_outras_obrigacoes, x.valor, x.ressarcimento,"
                 " x.valor_total, a.data_inicial, to_char(a.data_inicial, 'MM/YYYY') AS referencia, o.codigo,"
                 " o.descricao FROM norda_fis.dief_anexo_iii x"
                 " JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = x.id_apuracao_icms"
                 " LEFT JOIN norda_fis.dief_outras_obrigacoes o"
                 " ON o.id_dief_outras_obrigacoes = x.id_dief_outras_obrigacoes"
                 " WHERE x.id_apuracao_icms = :ID_APURACAO_ICMS ORDER BY x.id_dief_anexo_iii";

    // The period's CFOPs whose nature lacks its annex II operation while the participant has ICMS-ST.
    f.ValidaRegistro88A2 =
        "SELECT DISTINCT TRIM(CAST(d.cfop AS text)) AS cfop FROM (SELECT x.cfop, x.cpf_cnpj,"
        " SUM(x.valor_icms_st) OVER (PARTITION BY x.cpf_cnpj) AS st_participante FROM (SELECT x.cfop, x.cpf_cnpj,"
        " x.valor_icms_st" +
        documentos(true, "x.data_emissao") + " UNION ALL SELECT x.cfop, x.cpf_cnpj, x.valor_icms_st" +
        documentos(false) +
        ") x) d LEFT JOIN norda_mat.natureza_operacao n ON n.codigo_natureza_operacao = d.cfop"
        " WHERE n.operacao_st_dief IS NULL AND d.cfop IS NOT NULL AND d.st_participante > 0";

    f.Subtipo10 =
        "SELECT '88' AS c1, '10' AS c2, '1' AS c3, to_char(a.data_inicial, 'MMYYYY') AS mes_ano,"
        " a.tipo_declaracao_dief, '0' AS c6, norda.so_numero(e.inscricao_estadual) AS inscricao_estadual,"
        " norda.so_numero(e.cgc) AS cgc, e.razao_social, e.nome_fantasia,"
        " norda_fis.formata_logradouro(e.endereco, 'T') AS tipo_logradouro,"
        " norda_fis.formata_logradouro(e.endereco, 'L') AS logradouro,"
        " norda_fis.formata_logradouro(e.endereco, 'N') AS numero, NULL AS complemento, e.bairro,"
        " lpad(ci.codigo_gia, 6, '0') AS codigo_municipio, e.uf, replace(e.cep, '-', '') AS cep,"
        " substr(" +
        digitos("e.fone") + ", 1, 2) AS ddd, substr(" + digitos("e.fone") +
        ", 3) AS telefone, e.email,"
        " a.tipo_tributacao_imposto_dief, a.forma_tributacao_imposto_dief, a.tipo_contribuinte_dief,"
        " CAST(:ANEXO_III AS int) AS anexo_iii, '1' AS c26, a.crc_contador_dief, a.uf_contador_dief,"
        " a.nome_contador_dief, substr(" +
        digitos("a.telefone_contador_dief") + ", 1, 2) AS ddd_contador, substr(" +
        digitos("a.telefone_contador_dief") +
        ", 3) AS telefone_contador, a.email_contador_dief,"
        " translate(a.cpf_contador_dief, '-./', '') AS cpf_contador, a.troca_municipio_dief, '1' AS c35,"
        " '1' AS c36"
        " FROM norda_fis.apuracao_icms a JOIN norda_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA"
        " LEFT JOIN norda_fin.cep c ON c.cep = replace(e.cep, '-', '')"
        " LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade"
        " WHERE a.id_apuracao_icms = :ID_APURACAO";

    const char* somas = ", SUM(x.valor_contabil) AS valor_contabil, SUM(x.base_calculo_icms) AS base_calculo_icms,"
                        " SUM(x.valor_icms) AS valor_icms, SUM(x.valor_icms_isentas) AS valor_icms_isentas,"
                        " SUM(x.valor_icms_outras) AS valor_icms_outras";
    f.Subtipo11 = "SELECT '88' AS c1, '11' AS c2, r.cfop, r.valor_contabil, r.base_calculo_icms, r.valor_icms,"
                  " r.valor_icms_isentas, r.valor_icms_outras FROM (SELECT 1 AS parte,"
                  " replace(CAST(x.cfop AS text), '.', '') AS cfop" +
                  std::string(somas) + documentos(true) +
                  " AND x.cfop IS NOT NULL GROUP BY x.cfop UNION ALL SELECT 2, replace(CAST(x.cfop AS text), '.', '')" +
                  somas + documentos(false) + " AND x.cfop IS NOT NULL GROUP BY x.cfop) r ORDER BY r.parte, r.cfop";

    const std::string apuracao = " FROM norda_fis.v_apuracao_dief v WHERE v.id_apuracao_icms = :ID_APURACAO";
    f.Subtipo18 =
        "SELECT '88' AS c1, '18' AS c2, SUM(v.valor_imposto_icms_debito) OVER () AS v1, v.outros_debitos_icms AS v2,"
        " 0 AS v3, 0 AS v4, SUM(v.outros_debitos_icms) OVER () AS v5, SUM(v.estornos_credito_icms) OVER () AS v6,"
        " 0 AS v7, SUM(v.estornos_credito_icms) OVER () AS v8, 0 AS v9,"
        " SUM(v.total_debito_imposto_icms) OVER () AS v10" +
        apuracao;
    f.Subtipo19 = "SELECT '88' AS c1, '19' AS c2, v.valor_imposto_icms_credito AS v1, v.estornos_debito_icms AS v2,"
                  " v.outros_credito_icms_anexoiii AS v3, 0 AS v4, 0 AS v5, 0 AS v6, 0 AS v7, 0 AS v8, 0 AS v9,"
                  " 0 AS v10, 0 AS v11, 0 AS v12, 0 AS v13, 0 AS v14, v.outros_credito_icms_anexoiii AS v15,"
                  " v.saldo_credor_icms AS v16, v.total_credito_imposto_icms AS v17" +
                  apuracao;
    f.Subtipo20 = "SELECT '88' AS c1, '20' AS c2, v.saldo_devedor_icms AS v1, v.deducao_icms AS v2, 0 AS v3, 0 AS v4,"
                  " 0 AS v5, COALESCE(v.saldo_devedor_icms, 0) - COALESCE(v.deducao_icms, 0) AS v6, 0 AS v7,"
                  " v.imposto_recolher_icms AS v8, v.saldocr_trans_seguinte_icms AS v9" +
                  apuracao;
    f.Subtipo21_A3 = "SELECT '88' AS c1, '21' AS c2, to_char(a.data_inicial, 'MMYYYY') AS mes_ano, o.codigo, x.valor,"
                     " COALESCE(x.ressarcimento, 0) AS ressarcimento, x.valor_total FROM norda_fis.dief_anexo_iii x"
                     " JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = x.id_apuracao_icms"
                     " JOIN norda_fis.dief_outras_obrigacoes o"
                     " ON o.id_dief_outras_obrigacoes = x.id_dief_outras_obrigacoes"
                     " WHERE x.id_apuracao_icms = :ID_APURACAO ORDER BY x.id_dief_anexo_iii";

    // Annex II: the operations with tax substitution by nature, operation type, participant, state
    // and CFOP; the CFOP's nature (1 entry within the state, 2 from another one) decides the kind.
    const std::string participante =
        "CASE WHEN x.tipo_entidade = 'F' THEN '   ' || translate(x.cpf_cnpj, '.-', '')"
        " ELSE translate(x.cpf_cnpj, './-', '') END";
    const std::string natureza = "CASE WHEN TRUNC(x.cfop) BETWEEN 1000 AND 1999 OR TRUNC(x.cfop) BETWEEN 5000 AND 5999"
                                 " THEN 'DE' WHEN TRUNC(x.cfop) BETWEEN 2000 AND 2999 OR TRUNC(x.cfop) BETWEEN 6000"
                                 " AND 6999 THEN 'FE' ELSE 'EX' END";
    auto linhas = [&](bool entrada, const char* tipoNatureza, const char* natura, const char* tipo,
                      const std::string& condicaoSt, const std::string& extra, const std::string& municipio) {
        return std::string(" SELECT ") + (entrada ? "1" : "2") + " AS lado, '" + natura + "' AS natureza, '" + tipo +
               "' AS tipo_operacao, n.operacao_st_dief, " + participante +
               " AS participante, upper(x.uf) AS uf, x.valor_contabil, CASE WHEN " + condicaoSt +
               " THEN x.valor_icms_st ELSE 0 END AS icms_st, " + municipio + " AS municipio" +
               " FROM (SELECT x.*, cip.codigo_gia AS codigo_gia_documento" +
               documentos(entrada).substr(0, documentos(entrada).find(" WHERE")) +
               " LEFT JOIN norda_ven.entidade en ON en.codigo_entidade = x.id_entidade"
               " LEFT JOIN norda_fin.cidade cip ON cip.id_cidade = en.id_cidade" +
               documentos(entrada).substr(documentos(entrada).find(" WHERE")) +
               ") x JOIN norda_mat.natureza_operacao n ON n.codigo_natureza_operacao = x.cfop WHERE " + natureza +
               " = '" + tipoNatureza + "' AND n.operacao_st_dief IS NOT NULL" + extra;
    };
    const std::string municipioEmpresa =
        "(SELECT ce.codigo_gia FROM norda_fis.empresa em JOIN norda_fin.cep c ON c.cep = replace(em.cep, '-', '')"
        " JOIN norda_fin.cidade ce ON ce.id_cidade = c.id_cidade WHERE em.codigo_empresa = :CODIGO_EMPRESA_GIA)";
    f.Subtipo23_A2 =
        "SELECT '88' AS c1, '23' AS c2, r.natureza, r.tipo_operacao, r.operacao_st_dief, r.participante, r.uf,"
        " SUM(r.valor_contabil) AS valor_contabil, SUM(r.icms_st) AS valor_icms_st_total, r.municipio FROM (" +
        linhas(true, "DE", "1", "1", "n.operacao_st_dief = '1'", " AND n.operacao_st_dief <> '2'", "'000000'") +
        " UNION ALL" +
        linhas(true, "FE", "1", "2", "n.operacao_st_dief IN ('1', '2', '4')", "", "'000000'") + " UNION ALL" +
        linhas(false, "DE", "2", "1", "n.operacao_st_dief = '1'", "",
               "lpad(CASE WHEN upper(x.uf) IN ('PA', 'EX') THEN COALESCE(x.codigo_gia_documento, '0') ELSE " +
                   municipioEmpresa + " END, 6, '0')") +
        ") r GROUP BY r.lado, r.natureza, r.tipo_operacao, r.operacao_st_dief, r.participante, r.uf, r.municipio"
        " ORDER BY r.lado, r.natureza, r.tipo_operacao, r.operacao_st_dief, r.participante, r.uf, r.municipio";
    return f;
}

} // namespace

const FontesDIEF& Fontes() {
    static const FontesDIEF f = monta();
    return f;
}

} // namespace dief
