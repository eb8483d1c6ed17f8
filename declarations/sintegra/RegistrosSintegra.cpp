#include "declarations/sintegra/RegistrosSintegra.h"

#include "frame/GrupoEmpresas.h"

namespace sintegra {

namespace {

using declaracoes::Campo;
using declaracoes::Registro;
using text::FixedFormat;

Campo A(const char* nome, int largura) {
    return {nome, FixedFormat::text(largura)};
}
Campo N(const char* nome, int largura) {
    return {nome, FixedFormat::number(largura)};
}
Campo V(const char* nome, int largura, int casas) {
    return {nome, FixedFormat::scaled(largura, casas)};
}
Campo Z(const char* nome, int largura) {
    return {nome, FixedFormat::signedPoint(largura)};
}
Campo D(const char* nome) {
    return {nome, FixedFormat::date()};
}
Campo Zeros(const char* nome, int largura) {
    return {nome, FixedFormat::zeroLeft(largura)};
}

Registro registro(const char* nome, std::vector<Campo> campos) {
    return Registro(nome, std::move(campos), kTamanhoLinha);
}

// ---- shared selections ------------------------------------------------------------------------

std::string grupo(const char* alias = "v") {
    return std::string(alias) + ".codigo_empresa IN (" + frame::SqlGrupoEmpresas("codigo_empresa") + ")";
}

// The first company of the group that is not a branch.
std::string declarante(const char* alias) {
    return std::string(alias) +
           ".codigo_empresa = (SELECT d.codigo_empresa FROM norda_fis.empresa d WHERE " + grupo("d") +
           " AND NOT EXISTS (SELECT 1 FROM norda_fis.filial f WHERE f.codigo_empresa_filial = d.codigo_empresa)"
           " ORDER BY d.codigo_empresa LIMIT 1)";
}

const std::string kUf = " AND (COALESCE(CAST(:uf AS text), '') = '' OR v.uf = CAST(:uf AS text))";
const std::string kRestringe = " AND (CAST(:registro_88_grf AS integer) = 0 OR v.registro_88_grf = 1)";
const std::string kSuprime = " AND CAST(:registro_88_grf AS integer) = 1";
const std::string kNaoCancelada = " AND COALESCE(v.situacao_nfe, ' ') NOT IN ('C', 'G')";

// The rows of the notes' item lines. The views give a note typed without lines one row of no
// line, which declares no operation: it has no CFOP, and the state's validator refuses the
// file whose record carries none.
const std::string kComItens = " AND v.id_item_nota IS NOT NULL";

// Outgoing rows of the period (issue date) and incoming rows (entry date), movement flag and state
// filter applied; `semItens` keeps the row of a note without lines, for record 54's list.
std::string saidas(const std::string& juncoes = {}, bool semItens = false) {
    return " FROM norda_fis.v_nota_saida_icms v" + juncoes + " WHERE " + grupo() +
           " AND CAST(v.data_emissao AS date) BETWEEN :data_inicial AND :data_final"
           " AND CAST(:saida AS text) = 'S'" +
           kUf + (semItens ? "" : kComItens);
}
std::string entradas(const std::string& juncoes = {}, bool semItens = false) {
    return " FROM norda_fis.v_nota_entrada_icms v" + juncoes + " WHERE " + grupo() +
           " AND CAST(v.data_saida_entrada AS date) BETWEEN :data_inicial AND :data_final"
           " AND CAST(:entrada AS text) = 'S'" +
           kUf + (semItens ? "" : kComItens);
}

// The note's columns the records share, with the date of its direction.
std::string nota(const char* data) {
    return std::string("v.id_nota_fiscal, v.uf, v.cpf_cnpj, v.tipo_entidade, v.rg_inscricao, CAST(v.") + data +
           " AS date) AS data, v.especie, v.serie, v.documento, v.modelo, TRUNC(v.cfop) AS cfop, v.situacao_nfe";
}
const std::string kNotaSaida = nota("data_emissao");
const std::string kNotaEntrada = nota("data_saida_entrada");
const std::string kColunasNota = "id_nota_fiscal, uf, cpf_cnpj, tipo_entidade, rg_inscricao, data, especie, serie, "
                                 "documento, modelo, cfop, situacao_nfe";

// The participant rules over the columns of nota().
const std::string kCnpj = "norda_fis.sintegra_cnpj(m.uf, m.cpf_cnpj)";
const std::string kIe = "norda_fis.sintegra_ie(m.uf, m.tipo_entidade, m.rg_inscricao)";
const std::string kModelo = "norda_fis.sintegra_modelo(m.especie)";
const std::string kSerie = "norda_fis.sintegra_serie(m.serie)";
const std::string kNumero = "norda_fis.sintegra_numero(m.documento)";
const std::string kSituacao = "CASE WHEN m.situacao_nfe IN ('C', 'G') THEN 'S' ELSE 'N' END";

// The company that issued or received the row's note.
const std::string kEmpresa = " JOIN norda_fis.empresa ve ON ve.codigo_empresa = v.codigo_empresa";

const std::string kNumeroItem = "ROW_NUMBER() OVER (PARTITION BY v.id_nota_fiscal ORDER BY v.numero_item, v.id_item_nota)";

} // namespace

// ---- 10 and 11 ---------------------------------------------------------------------------------

const FonteRegistro& Registro10() {
    static const FonteRegistro r{
        "SELECT '10' AS CAMPO01, REPLACE(REPLACE(REPLACE(e.cgc, '.', ''), '/', ''), '-', '') AS CAMPO02,"
        "       NULLIF(SUBSTR(REPLACE(REPLACE(TRIM(e.inscricao_estadual), '.', ''), '-', ''), 1, 14), '') AS CAMPO03,"
        "       e.razao_social AS CAMPO04, ci.nome AS CAMPO05, e.uf AS CAMPO06,"
        "       REPLACE(REPLACE(REPLACE(REPLACE(COALESCE(NULLIF(e.fax, ''), '0'), '(', ''), ')', ''), '-', ''), ' ', '')"
        "         AS CAMPO07,"
        "       CAST(:data_inicial AS date) AS CAMPO08, CAST(:data_final AS date) AS CAMPO09, '3' AS CAMPO10,"
        "       CAST(:ident_natureza AS integer) AS CAMPO11, CAST(:FINALIDADE AS integer) AS CAMPO12"
        "  FROM norda_fis.empresa e"
        "  LEFT JOIN norda_fin.cep cp ON cp.cep = e.cep"
        "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = cp.id_cidade"
        " WHERE " +
            declarante("e"),
        registro("10", {A("CAMPO01", 2), A("CAMPO02", 14), A("CAMPO03", 14), A("CAMPO04", 35), A("CAMPO05", 30),
                        A("CAMPO06", 2), {"CAMPO07", FixedFormat::zeroRight(10)}, D("CAMPO08"), D("CAMPO09"),
                        A("CAMPO10", 1), A("CAMPO11", 1), A("CAMPO12", 1)})};
    return r;
}

const FonteRegistro& Registro11() {
    static const FonteRegistro r{
        "SELECT '11' AS CAMPO01, COALESCE(e.endereco, '') || ' ' || COALESCE(e.numero, '') AS CAMPO02,"
        "       '00000' AS CAMPO03, COALESCE(NULLIF(e.identificacao_empresa, ''), 'S/N') AS CAMPO04,"
        "       e.bairro AS CAMPO05, REPLACE(e.cep, '-', '') AS CAMPO06,"
        "       COALESCE(NULLIF(e.diretor, ''), 'X') AS CAMPO07,"
        "       REPLACE(REPLACE(REPLACE(REPLACE(e.fone, '-', ''), ' ', ''), '(', ''), ')', '') AS CAMPO08"
        "  FROM norda_fis.empresa e WHERE " +
            declarante("e"),
        registro("11", {A("CAMPO01", 2), A("CAMPO02", 34), A("CAMPO03", 5), A("CAMPO04", 22), A("CAMPO05", 15),
                        A("CAMPO06", 8), A("CAMPO07", 28), Zeros("CAMPO08", 12)})};
    return r;
}

// ---- 50, 51, 53 --------------------------------------------------------------------------------

const FonteRegistro& Registro50() {
    const std::string valores = ", COALESCE(v.aliquota_icms, 0) AS aliquota, v.valor_contabil, v.base_calculo_icms,"
                                " v.valor_icms, v.valor_icms_isentas, v.valor_icms_outras";
    static const FonteRegistro r{
        "SELECT '50' AS CAMPO01, COALESCE(" + kCnpj + ", '00000000000000') AS CAMPO02," +
            " TRIM(norda.retira_espacos_enter(" + kIe + ")) AS CAMPO03, m.data AS CAMPO04, m.uf AS CAMPO05, " +
            kModelo + " AS CAMPO06, " + kSerie + " AS CAMPO07, " + kNumero +
            " AS CAMPO08, m.cfop AS CAMPO09, 'P' AS CAMPO10,"
            " ABS(SUM(COALESCE(m.valor_contabil, 0))) AS CAMPO11, SUM(COALESCE(m.base_calculo_icms, 0)) AS CAMPO12,"
            " SUM(COALESCE(m.valor_icms, 0)) AS CAMPO13, SUM(COALESCE(m.valor_icms_isentas, 0)) AS CAMPO14,"
            " SUM(COALESCE(m.valor_icms_outras, 0)) AS CAMPO15, m.aliquota AS CAMPO16, " +
            kSituacao +
            " AS CAMPO17"
            "  FROM (SELECT " +
            kNotaSaida + valores + saidas() + " AND v.registro_50 = 1 UNION ALL SELECT " + kNotaEntrada + valores +
            entradas() + " AND v.registro_50 = 1" + kRestringe + ") m GROUP BY " + kColunasNota +
            ", aliquota ORDER BY m.data, CAMPO07, CAMPO08, m.cfop, m.aliquota",
        registro("50", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 14), D("CAMPO04"), A("CAMPO05", 2),
                        A("CAMPO06", 2), A("CAMPO07", 3), N("CAMPO08", 6), N("CAMPO09", 4), A("CAMPO10", 1),
                        Z("CAMPO11", 13), Z("CAMPO12", 13), Z("CAMPO13", 13), Z("CAMPO14", 13), Z("CAMPO15", 13),
                        V("CAMPO16", 4, 2), A("CAMPO17", 1)})};
    return r;
}

const FonteRegistro& Registro51() {
    const std::string valores = ", v.valor_contabil, v.vlr_ipi_item, v.valor_ipi_isentas, v.valor_ipi_outras";
    static const FonteRegistro r{
        "SELECT '51' AS CAMPO01, " + kCnpj + " AS CAMPO02, TRIM(norda.retira_espacos_enter(" + kIe +
            ")) AS CAMPO03, m.data AS CAMPO04, m.uf AS CAMPO05, " + kSerie + " AS CAMPO06, " + kNumero +
            " AS CAMPO07, m.cfop AS CAMPO08,"
            " ABS(SUM(COALESCE(m.valor_contabil, 0))) AS CAMPO09, SUM(COALESCE(m.vlr_ipi_item, 0)) AS CAMPO10,"
            " SUM(COALESCE(m.valor_ipi_isentas, 0)) AS CAMPO11, SUM(COALESCE(m.valor_ipi_outras, 0)) AS CAMPO12,"
            " NULL AS CAMPO13, " +
            kSituacao + " AS CAMPO14 FROM (SELECT " + kNotaSaida + valores + saidas() +
            " AND COALESCE(v.isenta_valor_contabil, 0) <> 1 AND v.registro_51 = 1 AND v.incide_ipi = 1"
            " UNION ALL SELECT " +
            kNotaEntrada + valores + entradas() + " AND v.registro_51 = 1 AND v.incide_ipi = 1" + kRestringe +
            ") m GROUP BY " + kColunasNota + " ORDER BY m.data, m.cfop, CAMPO07",
        registro("51", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 14), D("CAMPO04"), A("CAMPO05", 2),
                        A("CAMPO06", 3), N("CAMPO07", 6), N("CAMPO08", 4), Z("CAMPO09", 13), Z("CAMPO10", 13),
                        Z("CAMPO11", 13), Z("CAMPO12", 13), A("CAMPO13", 20), A("CAMPO14", 1)})};
    return r;
}

const FonteRegistro& Registro53() {
    const std::string valores = ", v.base_calculo_icms_st, v.valor_icms_st";
    const std::string filtro = " AND v.registro_53 = 1 AND v.base_calculo_icms_st > 0" + kSuprime;
    static const FonteRegistro r{
        "SELECT '53' AS CAMPO01, " + kCnpj + " AS CAMPO02, " + kIe + " AS CAMPO03, m.data AS CAMPO04, m.uf AS CAMPO05, " +
            kModelo + " AS CAMPO06, " + kSerie + " AS CAMPO07, " + kNumero +
            " AS CAMPO08, m.cfop AS CAMPO09, 'P' AS CAMPO10,"
            " SUM(COALESCE(m.base_calculo_icms_st, 0)) AS CAMPO11, SUM(COALESCE(m.valor_icms_st, 0)) AS CAMPO12,"
            " '0000000000000' AS CAMPO13, " +
            kSituacao + " AS CAMPO14, NULL AS CAMPO15 FROM (SELECT " + kNotaSaida + valores + saidas() + filtro +
            " UNION ALL SELECT " + kNotaEntrada + valores + entradas() + filtro + ") m GROUP BY " + kColunasNota +
            " ORDER BY m.data, CAMPO08",
        registro("53", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 14), D("CAMPO04"), A("CAMPO05", 2),
                        A("CAMPO06", 2), A("CAMPO07", 3), N("CAMPO08", 6), N("CAMPO09", 4), A("CAMPO10", 1),
                        {"CAMPO11", FixedFormat::cents(13, 11)}, {"CAMPO12", FixedFormat::cents(13, 11)},
                        A("CAMPO13", 13), A("CAMPO14", 1), A("CAMPO15", 30)})};
    return r;
}

// ---- 54 ----------------------------------------------------------------------------------------

const FonteRegistro& Registro54() {
    // Every part gives: the note's columns, origin, item number, product, quantity, value, discount,
    // ICMS base, ST base, IPI, rate, CST.
    const std::string item = ", " + kNumeroItem +
                             " AS item, v.codigo_produto AS produto, v.quantidade, v.total_item,"
                             " COALESCE(v.valor_desconto, 0) AS desconto, COALESCE(v.base_calculo_icms, 0) AS base,"
                             " COALESCE(v.base_calculo_icms_st, 0) AS base_st, COALESCE(v.vlr_ipi_item, 0) AS ipi,"
                             " COALESCE(v.aliquota_icms, 0) AS aliquota, v.cst_icms,"
                             " v.id_item_nota IS NULL AS sem_itens";
    // One row per note and CFOP over the rows of the types whose amount is above 0.
    auto soma = [](const std::string& colunas, const std::string& origem, const std::string& de, int numero,
                   const char* valor, const char* tipos) {
        return "SELECT " + colunas + ", '" + origem + "' AS origem, " + std::to_string(numero) +
               " AS item, NULL AS produto, 0 AS quantidade, 0 AS total_item, SUM(v." + valor +
               ") AS desconto, 0 AS base, 0 AS base_st, 0 AS ipi, 0 AS aliquota, NULL AS cst_icms,"
               " false AS sem_itens" + de +
               " AND v.registro_54 = 1" + kNaoCancelada + " AND v.tipo_registro_54 IN (" + tipos + ") AND v." + valor +
               " > 0 GROUP BY " + colunas;
    };
    const std::string colunasSaida = "v.id_nota_fiscal, v.uf, v.cpf_cnpj, v.tipo_entidade, v.rg_inscricao,"
                                     " CAST(v.data_emissao AS date), v.especie, v.serie, v.documento, v.modelo,"
                                     " TRUNC(v.cfop), v.situacao_nfe";
    const std::string colunasEntrada = "v.id_nota_fiscal, v.uf, v.cpf_cnpj, v.tipo_entidade, v.rg_inscricao,"
                                       " CAST(v.data_saida_entrada AS date), v.especie, v.serie, v.documento,"
                                       " v.modelo, TRUNC(v.cfop), v.situacao_nfe";
    const std::string filtro = " AND v.registro_54 = 1" + kNaoCancelada;
    static const FonteRegistro r{
        "SELECT '54' AS CAMPO01, " + kCnpj + " AS CAMPO02, " + kModelo + " AS CAMPO03, " + kSerie + " AS CAMPO04, " +
            kNumero +
            " AS CAMPO05, m.cfop AS CAMPO06,"
            " CASE WHEN m.item > 990 THEN '   ' ELSE LPAD(COALESCE(NULLIF(m.cst_icms, ''), '000'), 3, '0') END"
            "   AS CAMPO07,"
            " m.item AS CAMPO08, m.produto AS CAMPO09, m.quantidade AS CAMPO10, m.total_item AS CAMPO11,"
            " m.desconto AS CAMPO12, m.base AS CAMPO13, m.base_st AS CAMPO14, m.ipi AS CAMPO15,"
            " m.aliquota AS CAMPO16, m.origem AS ORIGEM, m.sem_itens AS SEM_ITENS FROM ("
            // 1. outgoing items
            "SELECT " +
            kNotaSaida + ", 'SAÍDA' AS origem" + item + saidas({}, true) + filtro +
            " AND v.tipo_registro_54 = 'I'"
            // 2. outgoing accessory expenses
            " UNION ALL " +
            soma(colunasSaida, "SAÍDA", saidas(), 999, "despesas_acessorias", "'I'") +
            // 3. outgoing complements
            " UNION ALL SELECT " + kNotaSaida +
            ", 'SAÍDA' AS origem, 997 AS item, NULL AS produto, v.quantidade, v.total_item, 0 AS desconto,"
            " COALESCE(v.base_calculo_icms, 0) AS base, 0 AS base_st, 0 AS ipi, COALESCE(v.aliquota_icms, 0),"
            " v.cst_icms, false AS sem_itens" +
            saidas() + filtro +
            " AND v.tipo_registro_54 = 'C'"
            // 4. incoming items
            " UNION ALL SELECT " +
            kNotaEntrada + ", 'ENTRADA' AS origem" + item + entradas({}, true) + filtro +
            " AND v.tipo_registro_54 IN ('I', 'E', 'L', 'A')" + kRestringe +
            // 5. incoming freight, 6. incoming accessory expenses
            " UNION ALL " + soma(colunasEntrada, "ENTRADA", entradas() + kRestringe, 991, "valor_frete", "'I', 'E', 'A'") +
            " UNION ALL " + soma(colunasEntrada, "ENTRADA", entradas() + kRestringe, 999, "despesas_acessorias", "'I'") +
            ") m ORDER BY CAMPO04, CAMPO05, m.item, m.cfop, m.produto",
        registro("54", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 2), A("CAMPO04", 3), N("CAMPO05", 6),
                        N("CAMPO06", 4), A("CAMPO07", 3), N("CAMPO08", 3), A("CAMPO09", 14), V("CAMPO10", 11, 3),
                        V("CAMPO11", 12, 2), V("CAMPO12", 12, 2), V("CAMPO13", 12, 2), V("CAMPO14", 12, 2),
                        V("CAMPO15", 12, 2), V("CAMPO16", 4, 2)})};
    return r;
}

// ---- 61 ----------------------------------------------------------------------------------------

const FonteRegistro& Registro61() {
    static const FonteRegistro r{
        "SELECT '61' AS CAMPO01, NULL AS CAMPO02, NULL AS CAMPO03, CAST(v.data_emissao AS date) AS CAMPO04,"
        " '02' AS CAMPO05, REPLACE(v.serie, '-', ' ') AS CAMPO06, NULL AS CAMPO07,"
        " MIN(norda_fis.sintegra_numero(v.documento)) AS CAMPO08, MAX(norda_fis.sintegra_numero(v.documento)) AS CAMPO09,"
        " SUM(COALESCE(v.valor_contabil, 0)) AS CAMPO10, SUM(COALESCE(v.base_calculo_icms, 0)) AS CAMPO11,"
        " SUM(COALESCE(v.valor_icms, 0)) AS CAMPO12, SUM(COALESCE(v.valor_icms_isentas, 0)) AS CAMPO13,"
        " SUM(COALESCE(v.valor_icms_outras, 0)) AS CAMPO14, COALESCE(v.aliquota_icms, 0) AS CAMPO15, ' ' AS CAMPO16" +
            saidas() + " AND v.operacao_categoria IN ('B', 'V') AND v.registro_61 = 1" + kSuprime +
            " GROUP BY CAST(v.data_emissao AS date), v.serie, COALESCE(v.aliquota_icms, 0)"
            " ORDER BY CAMPO04, v.serie, CAMPO15",
        registro("61", {A("CAMPO01", 2), A("CAMPO02", 14), A("CAMPO03", 14), D("CAMPO04"), A("CAMPO05", 2),
                        A("CAMPO06", 3), A("CAMPO07", 2), N("CAMPO08", 6), N("CAMPO09", 6), Z("CAMPO10", 13),
                        Z("CAMPO11", 13), Z("CAMPO12", 12), Z("CAMPO13", 13), Z("CAMPO14", 13), V("CAMPO15", 4, 2),
                        A("CAMPO16", 1)})};
    return r;
}

// ---- 70, 71 ------------------------------------------------------------------------------------

const FonteRegistro& Registro70() {
    const std::string valores = ", v.valor_contabil, v.base_calculo_icms, v.valor_icms, v.valor_icms_isentas,"
                                " v.valor_icms_outras";
    static const FonteRegistro r{
        "SELECT '70' AS CAMPO01, " + kCnpj + " AS CAMPO02, " + kIe +
            " AS CAMPO03, m.data AS CAMPO04, m.uf AS CAMPO05, m.modelo AS CAMPO06,"
            " norda_fis.sintegra_letra_serie(REPLACE(m.serie, 'D', '')) AS CAMPO07,"
            " norda_fis.sintegra_subserie(REPLACE(m.serie, 'D', '')) AS CAMPO08, " +
            kNumero +
            " AS CAMPO09, m.cfop AS CAMPO10,"
            " SUM(COALESCE(m.valor_contabil, 0)) AS CAMPO11, SUM(COALESCE(m.base_calculo_icms, 0)) AS CAMPO12,"
            " SUM(COALESCE(m.valor_icms, 0)) AS CAMPO13, SUM(COALESCE(m.valor_icms_isentas, 0)) AS CAMPO14,"
            " SUM(COALESCE(m.valor_icms_outras, 0)) AS CAMPO15, m.frete AS CAMPO16, " +
            kSituacao + " AS CAMPO17 FROM (SELECT " + kNotaSaida + ", '2' AS frete" + valores + saidas() +
            " AND COALESCE(v.isenta_valor_contabil, 0) <> 1 AND v.registro_70 = 1" + kSuprime +
            " UNION ALL SELECT " + kNotaEntrada + ", '1' AS frete" + valores + entradas() + " AND v.registro_70 = 1" +
            kSuprime + ") m GROUP BY " + kColunasNota +
            ", frete"
            // voided CT-e numbers, whatever the filters
            " UNION ALL SELECT '70', '00000000000000', NULL, CAST(i.data_criacao AS date), NULL, '08',"
            " norda_fis.sintegra_letra_serie(i.serie), norda_fis.sintegra_subserie(i.serie),"
            " CAST(NULLIF(norda.so_numero(SUBSTR(i.numero, 1, 6)), '') AS numeric), 0, 0, 0, 0, 0, 0, '0', '4'"
            " FROM pkg_cte.ppl_inutilizacao_cte(:codigo_empresa, :data_inicial, :data_final, 1) i"
            " ORDER BY 4, 7, 8, 9, 16",
        registro("70", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 14), D("CAMPO04"), A("CAMPO05", 2),
                        N("CAMPO06", 2), A("CAMPO07", 1), A("CAMPO08", 2), N("CAMPO09", 6), N("CAMPO10", 4),
                        Z("CAMPO11", 13), Z("CAMPO12", 14), Z("CAMPO13", 14), Z("CAMPO14", 14), Z("CAMPO15", 14),
                        A("CAMPO16", 1), A("CAMPO17", 1)})};
    return r;
}

const FonteRegistro& Registro71() {
    const std::string kLivro = " LEFT JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = v.id_nota_fiscal";
    // The transport document and the note it covers are the same row; the book's exit row names it.
    static const FonteRegistro r{
        "SELECT '71' AS CAMPO01, " + kCnpj + " AS CAMPO02, norda_fis.sintegra_ie(m.uf, m.tipo_entidade,"
            " norda.so_numero(m.rg_inscricao)) AS CAMPO03, m.data AS CAMPO04, m.uf AS CAMPO05, m.modelo AS CAMPO06,"
            " norda_fis.sintegra_letra_serie(m.serie_doc) AS CAMPO07, norda_fis.sintegra_subserie(m.serie_doc)"
            " AS CAMPO08, CAST(NULLIF(norda.so_numero(SUBSTR(m.documento, 1, 6)), '') AS numeric) AS CAMPO09,"
            " m.uf AS CAMPO10, COALESCE(" +
            kCnpj +
            ", '00000000000000') AS CAMPO11,"
            " CASE WHEN m.uf = 'EX' OR COALESCE(m.tipo_entidade, 'F') = 'F' THEN 'ISENTO'"
            "      ELSE norda_fis.sintegra_ie(m.uf, m.tipo_entidade, m.rg_inscricao) END"
            "   AS CAMPO12,"
            " m.data AS CAMPO13, m.modelo_nota AS CAMPO14,"
            " COALESCE(NULLIF(SUBSTR(REPLACE(REPLACE(m.serie, '-', ' '), 'U', ' '), 1, 3), ''), ' ') AS CAMPO15,"
            " COALESCE(" +
            kNumero +
            ", 0) AS CAMPO16, m.valor AS CAMPO17, NULL AS CAMPO18, 'SAIDA' AS TIPO_MOV,"
            " m.sequencial_nota AS SEQUENCIAL_NOTA FROM ("
            // with a CT-e
            "SELECT " +
            kNotaSaida +
            ", v.serie AS serie_doc, COALESCE(NULLIF(v.modelo, ''), '1') AS modelo_nota, ns.sequencial_nota_saida AS"
            " sequencial_nota, CASE WHEN v.situacao_nfe IN ('C', 'G') THEN 0"
            " ELSE COALESCE(MAX(v.valor_total), SUM(v.valor_contabil)) END AS valor" +
            saidas(kLivro) +
            " AND v.registro_70 = 1 AND v.registro_71 = 1" + kSuprime +
            " AND EXISTS (SELECT 1 FROM norda_fis.cte c WHERE c.sequencial_nota_saida = v.id_nota_fiscal)"
            " GROUP BY v.id_nota_fiscal, v.uf, v.cpf_cnpj, v.tipo_entidade, v.rg_inscricao,"
            " CAST(v.data_emissao AS date), v.especie, v.serie, v.documento, v.modelo, TRUNC(v.cfop), v.situacao_nfe,"
            " ns.sequencial_nota_saida"
            // without one
            " UNION ALL SELECT " +
            kNotaSaida +
            ", REPLACE(v.serie, 'D', ''), v.modelo, ns.sequencial_nota_saida,"
            " CASE WHEN v.situacao_nfe IN ('C', 'G') THEN 0 ELSE SUM(COALESCE(v.valor_contabil, 0)) END" +
            saidas(kLivro) + " AND v.registro_70 = 1 AND v.registro_71 = 1" + kSuprime +
            " AND NOT EXISTS (SELECT 1 FROM norda_fis.cte c WHERE c.sequencial_nota_saida = v.id_nota_fiscal)"
            " GROUP BY v.id_nota_fiscal, v.uf, v.cpf_cnpj, v.tipo_entidade, v.rg_inscricao,"
            " CAST(v.data_emissao AS date), v.especie, v.serie, v.documento, v.modelo, TRUNC(v.cfop), v.situacao_nfe,"
            " ns.sequencial_nota_saida) m ORDER BY m.data, CAMPO09",
        registro("71", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 14), D("CAMPO04"), A("CAMPO05", 2),
                        N("CAMPO06", 2), A("CAMPO07", 1), A("CAMPO08", 2), N("CAMPO09", 6), A("CAMPO10", 2),
                        N("CAMPO11", 14), A("CAMPO12", 14), D("CAMPO13"), N("CAMPO14", 2), A("CAMPO15", 3),
                        N("CAMPO16", 6), {"CAMPO17", FixedFormat::cents(14, 12)}, A("CAMPO18", 12)})};
    return r;
}

// ---- 74, 75 ------------------------------------------------------------------------------------

namespace {

// The products with stock above 0 at the base date in a company of the group.
std::string estoque(const std::string& juncoes = {}) {
    return " FROM norda_fis.empresa emp"
    " JOIN norda_ven.parametros par ON par.codigo_empresa = emp.codigo_empresa"
    " CROSS JOIN norda_mat.material mat"
    " JOIN norda_ven.produto p ON p.codigo_material = mat.codigo_material"
    " CROSS JOIN LATERAL (SELECT norda_mat.estoque_atual(mat.codigo_material, :data_base, emp.codigo_empresa)"
    "                       AS quantidade) est" +
           juncoes + " WHERE emp.codigo_empresa IN (" + frame::SqlGrupoEmpresas("codigo_empresa") +
           ") AND est.quantidade > 0";
}

} // namespace

const FonteRegistro& Registro74() {
    static const FonteRegistro r{
        "SELECT '74' AS CAMPO01, CAST(:data_base AS date) AS CAMPO02, p.codigo_produto AS CAMPO03,"
        " est.quantidade AS CAMPO04, est.quantidade * pkg_ajuste_preco_item.preco_calculado_data("
        "par.tabela_preco_estoque, p.sequencial_produto, :data_base) AS CAMPO05, '1' AS CAMPO06,"
        " '00000000000000' AS CAMPO07, NULL AS CAMPO08, NULL AS CAMPO09, NULL AS CAMPO10" +
            estoque(),
        registro("74", {A("CAMPO01", 2), D("CAMPO02"), A("CAMPO03", 14), V("CAMPO04", 13, 3), V("CAMPO05", 13, 2),
                        A("CAMPO06", 1), A("CAMPO07", 14), A("CAMPO08", 14), A("CAMPO09", 2), A("CAMPO10", 45)})};
    return r;
}

// A note typed without lines has no product to list.
const FonteRegistro& Registro75() {
    const std::string comum = ", v.codigo_ncm AS ncm, v.unidade_medida AS unidade, COALESCE(v.aliquota_ipi, 0) AS"
                              " aliquota_ipi, COALESCE(v.aliquota_icms, 0) AS aliquota_icms,"
                              " COALESCE(ROUND(100 * v.valor_reducao_base_calculo /"
                              " NULLIF(v.valor_reducao_base_calculo + v.base_calculo_icms, 0), 2), 0) AS reducao";
    const std::string codigo = "COALESCE(v.codigo_produto, 'M' || v.codigo_material)";
    // The items and the inventory only while "Tipo 54, 75" is ticked; the 77 lines (which the GRF
    // mode leaves out, here given in its restricting sense) always.
    const std::string opcao = " AND CAST(:tipo_54_75 AS text) = 'S'";
    const std::string semGrf = " AND CAST(:registro_88_grf AS integer) = 0";
    static const FonteRegistro r{
        "SELECT '75' AS CAMPO01, CAST(:data_inicial AS date) AS CAMPO02, CAST(:data_final AS date) AS CAMPO03,"
        " m.codigo AS CAMPO04, MAX(m.ncm) AS CAMPO05, MAX(m.descricao) AS CAMPO06, MAX(m.descricao) AS CAMPO06_1,"
        " MAX(m.unidade) AS CAMPO07, MAX(m.aliquota_ipi) AS CAMPO08, MAX(m.aliquota_icms) AS CAMPO09,"
        " MAX(m.reducao) AS CAMPO10, SUM(m.base_st) AS CAMPO11 FROM ("
        // 1. outgoing items
        "SELECT " +
            codigo +
            " AS codigo, CASE WHEN pr.codigo_produto IS NULL AND mt.codigo_material IS NOT NULL THEN mt.nome"
            " ELSE COALESCE(NULLIF(pr.descricao_faturamento, ''), v.descricao) END AS descricao" +
            comum + ", 0 AS base_st" +
            saidas(" LEFT JOIN norda_ven.produto pr ON pr.codigo_produto = v.codigo_produto"
                   " LEFT JOIN norda_mat.material mt ON mt.codigo_material = v.codigo_material") +
            kNaoCancelada + opcao + " AND v.registro_75 = 1 AND v.tipo_registro_75 = 'I' AND v.id_item_nota IS NOT NULL"
            // 2. incoming items
            " UNION ALL SELECT " +
            codigo + " AS codigo, v.descricao" + comum + ", COALESCE(v.base_calculo_icms_st, 0)" + entradas() +
            kNaoCancelada + opcao + " AND v.registro_75 = 1 AND v.tipo_registro_75 IN ('I', 'L', 'E', 'A')" +
            " AND v.id_item_nota IS NOT NULL" + kRestringe +
            // 3. the inventory's products
            " UNION ALL SELECT p.codigo_produto, p.descricao, cf.codigo_ncm, mat.unidade_medida, 0, 0, 0, 0" +
            estoque(" LEFT JOIN norda_mat.classificacao_fiscal cf ON cf.id_classificacao_fiscal ="
                    " COALESCE(p.id_classificacao_fiscal, mat.id_classificacao_fiscal)") +
            " AND CAST(:registro_74 AS text) = 'S'" + opcao +
            // 4. the products of the 77 lines, which the layout lists here whatever the options
            " UNION ALL SELECT v.codigo_produto, v.descricao" + comum + ", 0" + saidas() +
            " AND v.registro_77 = 1 AND v.codigo_produto IS NOT NULL" + semGrf + " UNION ALL SELECT v.codigo_produto,"
            " v.descricao" + comum + ", 0" + entradas() + " AND v.registro_77 = 1 AND v.codigo_produto IS NOT NULL" +
            semGrf + ") m GROUP BY m.codigo ORDER BY CAST(NULLIF(norda.so_numero(m.codigo), '') AS numeric), m.codigo",
        registro("75", {A("CAMPO01", 2), D("CAMPO02"), D("CAMPO03"), A("CAMPO04", 14), A("CAMPO05", 8),
                        A("CAMPO06", 53), A("CAMPO07", 6), V("CAMPO08", 5, 2), V("CAMPO09", 4, 2), V("CAMPO10", 5, 2),
                        V("CAMPO11", 13, 2)})};
    return r;
}

// ---- 76, 77 ------------------------------------------------------------------------------------

const FonteRegistro& Registro76() {
    const std::string valores = ", v.tipo_registro_76 AS tipo, COALESCE(v.aliquota_icms, 0) AS aliquota,"
                                " v.valor_contabil, v.base_calculo_icms, v.valor_icms, v.valor_icms_isentas,"
                                " v.valor_icms_outras";
    const std::string filtro = " AND v.registro_76 = 1" + kSuprime;
    static const FonteRegistro r{
        "SELECT '76' AS CAMPO01, " + kCnpj + " AS CAMPO02, " + kIe +
            " AS CAMPO03, CASE WHEN m.tipo = 1 THEN '22' ELSE '21' END AS CAMPO04,"
            " norda_fis.sintegra_letra_serie(" +
            kSerie + ") AS CAMPO05, norda_fis.sintegra_subserie(" + kSerie + ") AS CAMPO06, " + kNumero +
            " AS CAMPO07, m.cfop AS CAMPO08, '1' AS CAMPO09, m.data AS CAMPO10, m.uf AS CAMPO11,"
            " SUM(COALESCE(m.valor_contabil, 0)) AS CAMPO12, SUM(COALESCE(m.base_calculo_icms, 0)) AS CAMPO13,"
            " SUM(COALESCE(m.valor_icms, 0)) AS CAMPO14, SUM(COALESCE(m.valor_icms_isentas, 0)) AS CAMPO15,"
            " SUM(COALESCE(m.valor_icms_outras, 0)) AS CAMPO16, TRUNC(m.aliquota) AS CAMPO17, " +
            kSituacao + " AS CAMPO18 FROM (SELECT " + kNotaSaida + valores + saidas() +
            " AND COALESCE(v.isenta_valor_contabil, 0) <> 1" + filtro + " UNION ALL SELECT " + kNotaEntrada +
            valores + entradas() + filtro + ") m GROUP BY " + kColunasNota +
            ", tipo, aliquota ORDER BY CAMPO01, m.data, CAMPO07",
        registro("76", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 14), A("CAMPO04", 2), A("CAMPO05", 2),
                        A("CAMPO06", 2), N("CAMPO07", 10), N("CAMPO08", 4), A("CAMPO09", 1), D("CAMPO10"),
                        A("CAMPO11", 2), V("CAMPO12", 13, 2), V("CAMPO13", 13, 2), V("CAMPO14", 12, 2),
                        V("CAMPO15", 12, 2), V("CAMPO16", 12, 2), N("CAMPO17", 2), A("CAMPO18", 1)})};
    return r;
}

const FonteRegistro& Registro77() {
    const std::string item = ", v.tipo_registro_77 AS tipo, ROW_NUMBER() OVER (PARTITION BY v.id_nota_fiscal ORDER BY"
                             " v.codigo_produto, v.id_item_nota) AS item, v.codigo_produto AS produto,"
                             " COALESCE(v.quantidade, 0) AS quantidade, v.total_item,"
                             " COALESCE(v.valor_desconto, 0) AS desconto, COALESCE(v.base_calculo_icms, 0) AS base,"
                             " COALESCE(v.aliquota_icms, 0) AS aliquota";
    const std::string filtro = " AND v.registro_77 = 1" + kSuprime;
    static const FonteRegistro r{
        "SELECT '77' AS CAMPO01, " + kCnpj + " AS CAMPO02, CASE WHEN m.tipo = 1 THEN '22' ELSE '21' END AS CAMPO03,"
            " norda_fis.sintegra_letra_serie(" +
            kSerie + ") AS CAMPO04, norda_fis.sintegra_subserie(" + kSerie + ") AS CAMPO05, " + kNumero +
            " AS CAMPO06, m.cfop AS CAMPO07, '1' AS CAMPO08, m.item AS CAMPO09, m.produto AS CAMPO10,"
            " m.quantidade AS CAMPO11, m.total_item AS CAMPO12, m.desconto AS CAMPO13, m.base AS CAMPO14,"
            " TRUNC(m.aliquota) AS CAMPO15, '00000000000000' AS CAMPO16, '0000000000' AS CAMPO17 FROM (SELECT " +
            kNotaSaida + item + saidas() + filtro + " UNION ALL SELECT " + kNotaSaida +
            ", v.tipo_registro_77, 997, NULL, COALESCE(v.quantidade, 0), v.total_item, 0,"
            " COALESCE(v.base_calculo_icms, 0), COALESCE(v.aliquota_icms, 0)" +
            saidas() + filtro + " AND v.nota_complemento = 1 UNION ALL SELECT " + kNotaEntrada + item + entradas() +
            filtro + ") m ORDER BY CAMPO02, CAMPO04, CAMPO05, CAMPO06, m.item",
        registro("77", {A("CAMPO01", 2), N("CAMPO02", 14), A("CAMPO03", 2), A("CAMPO04", 2), A("CAMPO05", 2),
                        N("CAMPO06", 10), N("CAMPO07", 4), A("CAMPO08", 1), N("CAMPO09", 3), A("CAMPO10", 11),
                        V("CAMPO11", 13, 3), V("CAMPO12", 12, 2), V("CAMPO13", 12, 2), V("CAMPO14", 12, 2),
                        N("CAMPO15", 2), A("CAMPO16", 14), A("CAMPO17", 10)})};
    return r;
}

// ---- 85, 86 ------------------------------------------------------------------------------------

namespace {

// The outgoing rows whose note's order lies in a container of an export invoice.
const std::string kExportacao = " JOIN norda_ven.ordem_venda ov ON ov.id_nota_fiscal = v.id_nota_fiscal"
                                " JOIN norda_ven.container ct ON ct.id_ordem_venda = ov.id_ordem_venda"
                                " JOIN norda_ven.invoice inv ON inv.id_invoice = ct.id_invoice"
                                " LEFT JOIN norda_fis.pais pa ON pa.codigo_pais = ov.codigo_pais";

std::string digitos(const char* coluna, int quantos) {
    return "CAST(COALESCE(NULLIF(SUBSTR(norda.so_numero(" + std::string(coluna) + "), 1, " +
           std::to_string(quantos) + "), ''), '0') AS numeric)";
}

std::string saidasExportacao() {
    return " FROM norda_fis.v_nota_saida_icms v" + kEmpresa + kExportacao + " WHERE " + grupo() +
           " AND CAST(v.data_emissao AS date) BETWEEN :data_inicial AND :data_final"
           " AND CAST(:saida AS text) = 'S'" +
           kUf + kSuprime;
}

} // namespace

const FonteRegistro& Registro85() {
    static const FonteRegistro r{
        "SELECT DISTINCT '85' AS CAMPO01, " + digitos("COALESCE(inv.numero_sd, inv.numero_declaracao_exp)", 11) +
            " AS CAMPO02, CAST(inv.data_sd AS date) AS CAMPO03, '1' AS CAMPO04, " +
            digitos("COALESCE(ct.numero_re, inv.numero_re)", 12) +
            " AS CAMPO05, CAST(inv.data_aprovacao_documento AS date) AS CAMPO06, inv.numero_bl AS CAMPO07,"
            " CAST(inv.data_bl AS date) AS CAMPO08, '99' AS CAMPO09,"
            " CAST(SUBSTR(COALESCE(pa.codigo_bacen, '0'), 1, 4) AS numeric) AS CAMPO10, '00000000' AS CAMPO11,"
            " CAST(inv.data_averbacao_sd AS date) AS CAMPO12, norda_fis.sintegra_numero(v.documento) AS CAMPO13,"
            " CAST(v.data_emissao AS date) AS CAMPO14, v.modelo AS CAMPO15, norda_fis.sintegra_serie(v.serie)"
            " AS CAMPO16, NULL AS CAMPO17" +
            saidasExportacao() + " AND v.registro_85 = 1 ORDER BY CAMPO01, CAMPO03, CAMPO02, CAMPO14",
        registro("85", {A("CAMPO01", 2), N("CAMPO02", 11), D("CAMPO03"), A("CAMPO04", 1), N("CAMPO05", 12),
                        D("CAMPO06"), A("CAMPO07", 16), D("CAMPO08"), A("CAMPO09", 2), N("CAMPO10", 4),
                        A("CAMPO11", 8), D("CAMPO12"), N("CAMPO13", 6), D("CAMPO14"), N("CAMPO15", 2),
                        A("CAMPO16", 3), A("CAMPO17", 19)})};
    return r;
}

const FonteRegistro& Registro86() {
    static const FonteRegistro r{
        "SELECT '86' AS CAMPO01, " + digitos("COALESCE(ct.numero_re, inv.numero_re)", 12) +
            " AS CAMPO02, CAST(inv.data_aprovacao_documento AS date) AS CAMPO03,"
            " norda_fis.sintegra_cnpj(v.uf_empresa, ve.cgc) AS CAMPO04,"
            " norda_fis.sintegra_ie(v.uf_empresa, ve.tipo_pessoa, ve.inscricao_estadual) AS CAMPO05,"
            " v.uf_empresa AS CAMPO06, COALESCE(norda_fis.sintegra_numero(v.documento), 0) AS CAMPO07,"
            " CAST(v.data_emissao AS date) AS CAMPO08, v.modelo AS CAMPO09, norda_fis.sintegra_serie(v.serie)"
            " AS CAMPO10, v.codigo_produto AS CAMPO11, COALESCE(v.quantidade, 0) AS CAMPO12,"
            " COALESCE(v.valor_unitario, 0) AS CAMPO13, COALESCE(v.total_item, 0) AS CAMPO14, '1' AS CAMPO15,"
            " NULL AS CAMPO16" +
            saidasExportacao() +
            " AND v.registro_86 = 1 AND LPAD(CAST(COALESCE(norda_fis.sintegra_numero(v.documento), 0) AS text), 6,"
            " '0') IN (SELECT ci.caracter FROM norda.clausula_in ci WHERE ci.chave = 3)"
            " ORDER BY CAMPO01, CAMPO03, CAMPO02, CAMPO08, CAMPO07",
        registro("86", {A("CAMPO01", 2), N("CAMPO02", 12), D("CAMPO03"), N("CAMPO04", 14), A("CAMPO05", 14),
                        A("CAMPO06", 2), N("CAMPO07", 6), D("CAMPO08"), N("CAMPO09", 2), A("CAMPO10", 3),
                        A("CAMPO11", 14), V("CAMPO12", 11, 3), V("CAMPO13", 12, 3), V("CAMPO14", 12, 2),
                        A("CAMPO15", 1), A("CAMPO16", 5)})};
    return r;
}

// ---- 88 of MS ----------------------------------------------------------------------------------

namespace {

// A cattle purchase's producer note: of the purchase order and of the incoming note's rural property.
const std::string kProdutor =
    " JOIN norda_nfe.nota_fiscal nf ON nf.id_nota_fiscal = v.id_nota_fiscal"
    " LEFT JOIN norda_pec.ordem_compra_gado oc ON oc.id_nota_fiscal = v.id_nota_fiscal"
    " LEFT JOIN norda_pec.nota_fiscal_produtor nfp ON nfp.id_ordem_compra_gado = oc.id_ordem_compra_gado"
    " AND nfp.id_propriedade_rural = nf.id_propriedade_rural"
    " LEFT JOIN norda_pec.propriedade_rural pr ON pr.id_propriedade_rural = nfp.id_propriedade_rural";

} // namespace

const FonteRegistro& Registro8801() {
    static const FonteRegistro r{
        "SELECT '88' AS CAMPO01, '01' AS CAMPO02, CAST(v.data_saida_entrada AS date) AS CAMPO03, 'E' AS CAMPO04,"
        " COALESCE(NULLIF(v.descricao, ''), ' ') AS CAMPO05, COALESCE(TRUNC(v.cfop), 0) AS CAMPO06,"
        " v.uf AS CAMPO07, v.unidade_medida AS CAMPO08, COALESCE(v.quantidade, 0) AS CAMPO09,"
        " COALESCE(v.valor_contabil, 0) AS CAMPO10, COALESCE(v.base_calculo_icms, 0) AS CAMPO11,"
        " COALESCE(v.valor_icms, 0) AS CAMPO12, COALESCE(v.aliquota_icms, 0) AS CAMPO13" +
            entradas() + " AND v.registro_88 = 1 AND v.tipo_registro_88 IN ('I', 'L', 'E', 'A')" + kSuprime +
            " ORDER BY CAMPO04, CAMPO05, CAMPO08, CAMPO06, CAMPO09",
        registro("88-01", {A("CAMPO01", 2), A("CAMPO02", 2), {"CAMPO03", FixedFormat::yearMonth()}, A("CAMPO04", 1),
                           A("CAMPO05", 49), N("CAMPO06", 4), A("CAMPO07", 2), A("CAMPO08", 6), V("CAMPO09", 11, 3),
                           V("CAMPO10", 13, 2), V("CAMPO11", 13, 2), V("CAMPO12", 13, 2), V("CAMPO13", 4, 2)})};
    return r;
}

const FonteRegistro& Registro8802() {
    static const FonteRegistro r{
        "SELECT '88' AS CAMPO01, '02' AS CAMPO02, CAST(v.data_emissao AS date) AS CAMPO03, 'S' AS CAMPO04,"
        " COALESCE(NULLIF(v.descricao, ''), ' ') AS CAMPO05, TRUNC(v.cfop) AS CAMPO06,"
        " v.unidade_medida AS CAMPO07, COALESCE(v.quantidade, 0) AS CAMPO08, 'S' AS CAMPO09,"
        " COALESCE(v.valor_contabil, 0) AS CAMPO10, v.base_calculo_icms AS CAMPO11, v.valor_icms AS CAMPO12,"
        " v.aliquota_icms AS CAMPO13" +
            saidas() + " AND v.registro_88 = 1 AND v.tipo_registro_88 IN ('C', 'R', 'I')" + kSuprime +
            " ORDER BY CAMPO04, CAMPO05, CAMPO08, CAMPO06, CAMPO09",
        registro("88-02", {A("CAMPO01", 2), A("CAMPO02", 2), {"CAMPO03", FixedFormat::yearMonth()}, A("CAMPO04", 1),
                           A("CAMPO05", 50), N("CAMPO06", 4), A("CAMPO07", 6), V("CAMPO08", 11, 3), A("CAMPO09", 1),
                           V("CAMPO10", 13, 2), V("CAMPO11", 13, 2), V("CAMPO12", 13, 2), V("CAMPO13", 4, 2)})};
    return r;
}

const FonteRegistro& Registro88ST() {
    static const FonteRegistro r{
        "SELECT DISTINCT '88' AS CAMPO01, 'ST' AS CAMPO02, norda_fis.sintegra_numero(v.documento) AS CAMPO03,"
        " CAST(v.data_saida_entrada AS date) AS CAMPO04,"
        " CAST(NULLIF(norda.so_numero(SUBSTR(COALESCE(NULLIF(nfp.numero_nota_fiscal_produtor, ''), v.documento), 1,"
        " 7)), '') AS numeric) AS CAMPO05,"
        " CASE WHEN v.uf = 'EX' THEN '000000000'"
        "      ELSE SUBSTR(COALESCE(NULLIF(pr.inscricao_produtor, ''), v.cpf_cnpj), 1, 9) END AS CAMPO06,"
        " COALESCE(SUBSTR(LPAD(v.codigo_produto, 5, '0'), 1, 5), '0000 ') AS CAMPO07,"
        " COALESCE(NULLIF(v.descricao, ''), ' ') AS CAMPO08, TRUNC(COALESCE(v.quantidade, 0)) AS CAMPO09,"
        " v.total_item AS CAMPO10, COALESCE(SUBSTR(v.unidade_medida, 1, 2), 'CB') AS CAMPO11,"
        " v.quantidade AS CAMPO12, '0000000' AS CAMPO13, '000000000' AS CAMPO14,"
        " COALESCE(v.valor_icms, 0) AS CAMPO15, COALESCE(v.valor_icms, 0) AS CAMPO16" +
            entradas(kProdutor) + " AND v.registro_88st = 1" + kSuprime +
            " AND v.origem IN ('F', 'E')"
            " AND EXISTS (SELECT 1 FROM norda_pec.ordem_compra_gado oc"
            "               JOIN norda_pec.recebimento_gado rg ON rg.id_ordem_compra_gado = oc.id_ordem_compra_gado"
            "               JOIN norda_pec.pesagem_gado pg ON pg.id_recebimento_gado = rg.id_recebimento_gado"
            "              WHERE oc.id_nota_fiscal = v.id_nota_fiscal)"
            // the producer's note of the same order and property
            " AND nfp.id_nota_fiscal_produtor IS NOT NULL"
            " ORDER BY CAMPO04, CAMPO05, CAMPO08, CAMPO06, CAMPO09",
        registro("88ST", {A("CAMPO01", 2), A("CAMPO02", 2), N("CAMPO03", 6), D("CAMPO04"), N("CAMPO05", 7),
                          A("CAMPO06", 9), A("CAMPO07", 5), A("CAMPO08", 25), N("CAMPO09", 8), V("CAMPO10", 9, 2),
                          A("CAMPO11", 2), V("CAMPO12", 10, 3), A("CAMPO13", 7), A("CAMPO14", 9), V("CAMPO15", 9, 2),
                          V("CAMPO16", 8, 2)})};
    return r;
}

namespace {



FonteRegistro semMovimento(const char* tipo, const char* texto) {
    return {"SELECT '88' AS CAMPO01, '" + std::string(tipo) +
                "' AS CAMPO02, REPLACE(REPLACE(REPLACE(e.cgc, '.', ''), '/', ''), '-', '') AS CAMPO03,"
                " CAST(CAST(NULLIF(SUBSTR(REPLACE(REPLACE(TRIM(e.inscricao_estadual), '.', ''), '-', ''), 1, 12), '')"
                " AS numeric) AS text) AS CAMPO04, '" +
                texto + "' AS CAMPO05, NULL AS CAMPO06 FROM norda_fis.empresa e WHERE " + declarante("e"),
            registro(tipo, {A("CAMPO01", 2), A("CAMPO02", 3), A("CAMPO03", 14), A("CAMPO04", 14), A("CAMPO05", 34),
                            A("CAMPO06", 59)})};
}

} // namespace

const FonteRegistro& Registro88SME() {
    static const FonteRegistro r = semMovimento("SME", "Sem movimento de entradas");
    return r;
}

const FonteRegistro& Registro88SMS() {
    static const FonteRegistro r = semMovimento("SMS", "Sem movimento de saidas");
    return r;
}

const std::string& SondaEntradas() {
    static const std::string s = "SELECT 1 FROM norda_fis.v_nota_entrada_icms v WHERE " + grupo() +
                                 " AND CAST(v.data_saida_entrada AS date) BETWEEN :data_inicial AND :data_final"
                                 " AND CAST(:entrada AS text) = 'S'" + kComItens + " LIMIT 1";
    return s;
}

const std::string& SondaSaidas() {
    static const std::string s = "SELECT 1 FROM norda_nfe.nota_fiscal v WHERE v.tipo_documento = 1 AND " + grupo() +
                                 " AND CAST(v.data_emissao AS date) BETWEEN :data_inicial AND :data_final"
                                 " AND CAST(:saida AS text) = 'S' LIMIT 1";
    return s;
}

const FonteRegistro& Registro88EC() {
    static const FonteRegistro r{
        "SELECT DISTINCT '88' AS CAMPO01, 'EC' AS CAMPO02, ce.contador_nome AS CAMPO03,"
        " CAST(COALESCE(NULLIF(norda.so_numero(en.cpf_cnpj), ''), '0') AS numeric) AS CAMPO04,"
        " ce.contador_crc AS CAMPO05, CAST(COALESCE(NULLIF(norda.so_numero(en.telefone), ''), '0') AS numeric)"
        " AS CAMPO06, COALESCE(NULLIF(en.e_mail, ''), ' ') AS CAMPO07, '1' AS CAMPO08"
        "  FROM norda_fis.configuracao_exercicio ce"
        "  LEFT JOIN norda_ven.entidade en ON en.nome = ce.contador_nome"
        " WHERE ce.codigo_empresa IN (SELECT f.codigo_empresa FROM norda_fis.filial f"
        "                              WHERE f.codigo_empresa_filial = :codigo_empresa)"
        "   AND CAST(:data_final AS date) BETWEEN CAST(ce.data_inicio AS date) AND CAST(ce.data_final AS date)",
        registro("88EC", {A("CAMPO01", 2), A("CAMPO02", 2), A("CAMPO03", 39), N("CAMPO04", 11), A("CAMPO05", 10),
                          N("CAMPO06", 11), A("CAMPO07", 50), A("CAMPO08", 1)})};
    return r;
}

const declaracoes::Registro& Registro88SF() {
    static const Registro r = registro("88SF", {A("TIPO", 2), A("SUBTIPO", 2), A("sintegra_sf_nome", 35),
                                                A("sintegra_sf_cnpj", 14), A("sintegra_sf_cpf_tecnico", 11),
                                                A("sintegra_sf_fone", 11), A("sintegra_sf_email", 50), A("FIM", 1)});
    return r;
}

// ---- 88 of the GRF mode ------------------------------------------------------------------------

namespace {

// The incoming rows of GRF-flagged notes of SP companies of the group in the period.
std::string entradasGRF(const std::string& juncoes = {}) {
    return " FROM norda_fis.v_nota_entrada_icms v" + kEmpresa + juncoes + " WHERE " + grupo() +
           " AND v.registro_88_grf = 1 AND v.uf_empresa = 'SP'"
           " AND CAST(v.data_saida_entrada AS date) BETWEEN :data_inicial AND :data_final" +
           kComItens;
}

const std::string kSerieGRF = "COALESCE(NULLIF(norda.so_numero(v.serie), ''), '1')";

} // namespace

const FonteRegistro& Registro88C() {
    static const FonteRegistro r{
        "SELECT '88' AS TIPO, 'C' AS SUBTIPO, norda.so_numero(v.cpf_cnpj) AS CNPJ_CPF, v.modelo AS MODELO, " +
            kSerieGRF +
            " AS SERIE, norda_fis.sintegra_numero(v.documento) AS NUMERO,"
            " LPAD(CAST(COALESCE(TRUNC(v.cfop), 0) AS text), 4, '0') AS CFOP, " +
            kNumeroItem +
            " AS NUMERO_ITEM, v.codigo_produto AS CODIGO_PRODUTO, v.quantidade AS QUANTIDADE,"
            " CASE WHEN CAST(v.cfop AS text) LIKE '1%' THEN 0 ELSE COALESCE(v.base_calculo_icms_st, 0) END"
            "   AS BC_ST_ORIGEM,"
            " CASE WHEN CAST(v.cfop AS text) LIKE '1%' THEN 0 ELSE COALESCE(v.valor_icms_st, 0) END AS ICMS_ST,"
            " 0 AS ICMS_ST_COMPLEMENTAR, 0 AS BC_RETENCAO, 0 AS PARCELA_IMPOSTO_RETIDO, NULL AS BRANCOS" +
            entradasGRF() + kNaoCancelada + " ORDER BY CNPJ_CPF, SERIE, NUMERO, CFOP, NUMERO_ITEM",
        registro("88C", {A("TIPO", 2), A("SUBTIPO", 1), A("CNPJ_CPF", 14), N("MODELO", 2), A("SERIE", 3),
                         N("NUMERO", 6), A("CFOP", 4), N("NUMERO_ITEM", 3), A("CODIGO_PRODUTO", 14),
                         V("QUANTIDADE", 11, 3), V("BC_ST_ORIGEM", 12, 2), V("ICMS_ST", 12, 2),
                         V("ICMS_ST_COMPLEMENTAR", 12, 2), V("BC_RETENCAO", 12, 2), V("PARCELA_IMPOSTO_RETIDO", 12, 2),
                         A("BRANCOS", 6)})};
    return r;
}

const FonteRegistro& Registro88D() {
    static const FonteRegistro r{
        "SELECT '88' AS TIPO, 'D' AS SUBTIPO, COALESCE(NULLIF(norda.so_numero(v.cpf_cnpj), ''), ' ') AS CNPJ_CPF,"
        " norda.so_numero(v.rg_inscricao) AS IE, v.uf AS UF, v.modelo AS MODELO, " +
            kSerieGRF +
            " AS SERIE, norda_fis.sintegra_numero(v.documento) AS NUMERO, 'P' AS EMITENTE,"
            " CAST(v.data_saida_entrada AS date) AS DATA_EMISSAO, CAST(v.data_saida_entrada AS date) AS DATA_ENTRADA,"
            " COALESCE(NULLIF(norda.so_numero(v.cpf_cnpj), ''), ' ') AS CNPJ_CPF_ENTRADA, v.uf AS UF_ENTRADA,"
            " norda.so_numero(v.rg_inscricao) AS IE_ENTRADA, norda.so_numero(ve.cgc) AS CNPJ_CPF_REC,"
            " v.uf_empresa AS UF_REC, norda.so_numero(ve.inscricao_estadual) AS IE_REC, NULL AS BRANCOS" +
            entradasGRF() + kNaoCancelada + " ORDER BY CNPJ_CPF, IE, UF, MODELO, SERIE, NUMERO, EMITENTE, DATA_EMISSAO",
        registro("88D", {A("TIPO", 2), A("SUBTIPO", 1), A("CNPJ_CPF", 14), A("IE", 14), A("UF", 2), N("MODELO", 2),
                         A("SERIE", 3), N("NUMERO", 6), A("EMITENTE", 1), D("DATA_EMISSAO"), D("DATA_ENTRADA"),
                         A("CNPJ_CPF_ENTRADA", 14), A("UF_ENTRADA", 2), A("IE_ENTRADA", 14), A("CNPJ_CPF_REC", 14),
                         A("UF_REC", 2), A("IE_REC", 14), A("BRANCOS", 5)})};
    return r;
}

const FonteRegistro& Registro88E() {
    static const FonteRegistro r{
        "SELECT DISTINCT '88' AS TIPO, 'E' AS SUBTIPO, norda.so_numero(ve.cgc) AS CNPJ_CPF,"
        " norda.so_numero(ve.inscricao_estadual) AS IE, COALESCE(v.codigo_produto, ' ') AS CODIGO_PRODUTO,"
        " COALESCE(g.codigo_produto_grf, ' ') AS CODIGO_PRODUTO_SEFAZ, NULL AS BRANCOS" +
            entradasGRF(" LEFT JOIN norda_fis.produto_sefaz_grf g ON g.codigo_material = v.codigo_material") +
            kNaoCancelada + " ORDER BY CNPJ_CPF, IE, CODIGO_PRODUTO",
        registro("88E", {A("TIPO", 2), A("SUBTIPO", 1), A("CNPJ_CPF", 14), A("IE", 14), A("CODIGO_PRODUTO", 14),
                         A("CODIGO_PRODUTO_SEFAZ", 14), A("BRANCOS", 67)})};
    return r;
}

const FonteRegistro& Registro88T() {
    // The plate: the note's own, when given and not the carrier's; else the carrier's.
    const std::string propria = "(NULLIF(REPLACE(n.placa_veiculo, ' ', ''), '') IS NOT NULL AND"
                                " REPLACE(n.placa_veiculo, ' ', '') IS DISTINCT FROM REPLACE(t.placa_veiculo, ' ', ''))";
    const std::string usaPlaca = "COALESCE(mo.utiliza_placa, 0) = 1";
    static const FonteRegistro r{
        "SELECT '88' AS TIPO, 'T' AS SUBTIPO, norda.so_numero(fe.cpf_cnpj) AS CNPJ_CPF,"
        " CAST(ne.data_livro AS date) AS DATA_RECEBIMENTO, COALESCE(fe.uf, ' ') AS UF,"
        " CASE WHEN UPPER(n.especie) = 'NFE' THEN '55' ELSE '01' END AS MODELO,"
        " COALESCE(NULLIF(norda.so_numero(n.serie), ''), '1') AS SERIE,"
        " norda_fis.sintegra_numero(n.documento) AS NUMERO, 'P' AS EMITENTE,"
        " CASE WHEN ne.tipo_frete = 'C' THEN '1' ELSE '2' END AS CIF_FOB,"
        " COALESCE(LPAD(norda.so_numero(t.cgc), 14, '0'), '0000000000000 ') AS CNPJCPF_FRETE,"
        " COALESCE(t.uf, ' ') AS UF_FRETE, COALESCE(NULLIF(norda.so_numero(t.inscricao_estadual), ''), ' ')"
        " AS IE_FRETE, COALESCE(mo.codigo_modalidade_transporte, 1) AS MODAL,"
        " CASE WHEN NOT " +
            usaPlaca + " THEN NULL WHEN " + propria +
            " THEN REPLACE(n.placa_veiculo, ' ', '')"
            " ELSE REPLACE(t.placa_veiculo, ' ', '') END AS PLACA_1,"
            " CASE WHEN NOT " +
            usaPlaca + " THEN NULL WHEN " + propria +
            " THEN n.uf_placa ELSE t.uf_placa END AS UF_1,"
            " NULL AS PLACA_2, NULL AS UF_2, NULL AS PLACA_3, NULL AS UF_3, NULL AS BRANCOS"
            "  FROM norda_mat.nota_entrada ne"
            "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ne.sequencial_nota_entrada"
            "  JOIN norda_mat.categoria_nota_entrada cat"
            "    ON cat.sequencial_categoria_entrada = n.sequencial_categoria_entrada"
            "  JOIN norda_fis.empresa emp ON emp.codigo_empresa = n.codigo_empresa"
            "  JOIN norda_mat.fornecedor fo ON fo.id_entidade = n.id_entidade"
            "  JOIN norda_ven.entidade fe ON fe.codigo_entidade = fo.id_entidade"
            "  LEFT JOIN norda_ven.transportadora t ON t.id_transportadora = ne.id_transportadora"
            "  LEFT JOIN norda_mat.modalidade_transporte mo"
            "    ON mo.id_modalidade_transporte = COALESCE(ne.id_modalidade_transporte, 1)"
            " WHERE cat.registro_88_grf = 1 AND cat.livro_fiscal = 1 AND " +
            grupo("n") +
            " AND emp.uf = 'SP' AND ne.situacao NOT IN ('C', 'R')"
            " AND CAST(ne.data_livro AS date) BETWEEN :data_inicial AND :data_final"
            " ORDER BY CNPJ_CPF, UF, MODELO, SERIE, NUMERO, EMITENTE",
        registro("88T", {A("TIPO", 2), A("SUBTIPO", 1), A("CNPJ_CPF", 14), D("DATA_RECEBIMENTO"), A("UF", 2),
                         A("MODELO", 2), A("SERIE", 3), N("NUMERO", 6), A("EMITENTE", 1), A("CIF_FOB", 1),
                         A("CNPJCPF_FRETE", 14), A("UF_FRETE", 2), A("IE_FRETE", 14), N("MODAL", 1), A("PLACA_1", 7),
                         A("UF_1", 2), A("PLACA_2", 7), A("UF_2", 2), A("PLACA_3", 7), A("UF_3", 2),
                         A("BRANCOS", 28)})};
    return r;
}

const FonteRegistro& Registro88M() {
    // With no GRF row at all the declarant's CNPJ keeps the line whole.
    static const FonteRegistro r{
        "SELECT '88' AS TIPO, 'M' AS SUBTIPO, x.cnpj AS CNPJ_CPF, 'Sem Movimento de Entradas/Saidas' AS MENSAGEM,"
        " NULL AS BRANCOS FROM (SELECT 1 AS ordem, norda.so_numero(ve.cgc) AS cnpj" +
            entradasGRF() +
            " GROUP BY ve.cgc UNION ALL SELECT 2, norda.so_numero(e.cgc) FROM norda_fis.empresa e WHERE " +
            declarante("e") + ") x ORDER BY x.ordem, x.cnpj LIMIT 1",
        registro("88M", {A("TIPO", 2), A("SUBTIPO", 1), A("CNPJ_CPF", 14), A("MENSAGEM", 34), A("BRANCOS", 75)})};
    return r;
}

// ---- 90 ----------------------------------------------------------------------------------------

const std::string& SqlTotais() {
    static const std::string s =
        "SELECT REPLACE(REPLACE(REPLACE(e.cgc, '.', ''), '-', ''), '/', '') AS CGC,"
        " REPLACE(REPLACE(REPLACE(e.inscricao_estadual, '.', ''), '-', ''), '/', '') AS INSCRICAO_ESTADUAL"
        "  FROM norda_fis.empresa e WHERE " +
        declarante("e");
    return s;
}

namespace {

// A totals line: type, CNPJ and registration, the pairs of a type and its count, and a closing
// field right-aligned in `fim` characters.
Registro totais(int pares, int fim) {
    std::vector<Campo> c{A("TIPO", 2), A("CGC", 14), A("INSCRICAO_ESTADUAL", 14)};
    for (int i = 0; i < pares; ++i) {
        c.push_back(A("PAR", 2));
        c.push_back(N("TOTAL", 8));
    }
    c.push_back({"FIM", FixedFormat::textRight(fim)});
    return registro("90", std::move(c));
}

} // namespace

const declaracoes::Registro& Registro90Primeiro() {
    static const Registro r = totais(9, 6);
    return r;
}

// Its last pair is "99" and the grand total.
const declaracoes::Registro& Registro90Segundo() {
    static const Registro r = totais(7, 26);
    return r;
}

const std::string& SqlTemCategoriaGRF() {
    static const std::string s = "SELECT 1 FROM norda_mat.categoria_nota_entrada WHERE registro_88_grf = 1 LIMIT 1";
    return s;
}

} // namespace sintegra
