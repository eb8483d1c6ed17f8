#include "efd/v002-004/Fontes203.h"

#include "efd/v002-004/BlocoC203.h"
#include "efd/v002-004/BlocosDEGH1_203.h"
#include "efd/v002-004/Notas203.h"
#include "efd/engine/Execucao.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "platform/db/Query.h"

#include <string>
#include <vector>

namespace efd203 {

namespace {

using efd::Campos;
using efd::Laco;
using efd::Registro;
using F = text::FieldFormat;

// The companies of the file (scratch key 1), in parentheses.
std::string grupo() {
    return "(" + efd316::SqlEscopo() + ")";
}

// The note `n` is of a company of the file and falls in the period.
std::string notaDoGrupo(const std::string& n) {
    return n + ".codigo_empresa IN " + grupo() + " AND " + SqlNotaNoPeriodo(n);
}

// A text as the file carries it: line breaks and runs of blanks one blank, trimmed. (The host's
// norda.retira_espacos takes every blank out, which would run a name's words together.)
std::string limpo(const std::string& coluna) {
    return "trim(regexp_replace(" + coluna + ", '\\s+', ' ', 'g'))";
}

// A registration or document number without its punctuation.
std::string digitos(const std::string& coluna) {
    return "nullif(norda.so_numero(" + coluna + "), '')";
}

// Binds the run's company, period and scratch-free values a text names, and only those: a name the
// text does not carry is no parameter of its query.
Registro comParametros(Registro r) {
    const std::pair<const char*, efd::Valor> valores[] = {{"codigo_empresa", efd::empresa()},
                                                          {"data_inicial", efd::dataInicial()},
                                                          {"data_final", efd::dataFinal()},
                                                          {"codigo_finalidade", efd::opcao(efd316::kCodigoFinalidade)},
                                                          {"cod_ver", efd::codVer()}};
    for (const auto& [nome, valor] : valores)
        if (r.sql.find(std::string(":") + nome) != std::string::npos) r.parametros.push_back({nome, valor});
    return r;
}

Registro registro(const std::string& codigo, const std::string& fonte, const std::string& sql, Campos campos,
                  Laco laco = Laco::CadaLinha) {
    return comParametros(Registro::de(codigo, fonte, sql, std::move(campos), laco));
}

// ---------------------------------------------------------------------------------------------
// 0000, 0001, 0005: the header company, the first of the window's list (the assessment's).

// No row without the company's postal code or its city: the run then stops, naming the record.
std::string sqlRegistro0000() {
    return R"(
SELECT '0000' AS reg, CAST(:cod_ver AS varchar) AS cod_ver, CAST(:codigo_finalidade AS integer) AS cod_fin,
       CAST(:data_inicial AS timestamp) AS dt_ini, CAST(:data_final AS timestamp) AS dt_fin,
       e.razao_social AS nome,
       CASE WHEN e.tipo_pessoa = 'J' THEN nullif(norda.so_numero(e.cgc), '') END AS cnpj,
       CASE WHEN e.tipo_pessoa = 'F' THEN nullif(norda.so_numero(e.cgc), '') END AS cpf,
       e.uf, nullif(norda.so_numero(e.inscricao_estadual), '') AS ie, ci.codigo_municipio_ibge AS cod_mun,
       e.inscricao_municipal AS im, CAST(NULL AS varchar) AS suframa,
       coalesce(nullif(trim()" + efd::Trecho(kTrechoPerfil) + R"(), ''), 'B') AS ind_perfil, 0 AS ind_ativ,
       1 AS gera_bloco_1400
  FROM norda_fis.empresa e
  JOIN norda_fin.cep c ON c.cep = e.cep
  JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade
 WHERE e.codigo_empresa = CAST(:codigo_empresa AS integer)
)";
}

std::string sqlRegistro0005(const efd::Layout& l) {
    const auto texto = [&](const std::string& coluna) {
        return l.temRecurso(k0005TextosComoGravados) ? coluna : limpo(coluna);
    };
    return "SELECT '0005' AS reg, " + texto("e.nome_fantasia") + " AS fantasia,"
           "       nullif(translate(e.cep, '-.', ''), '') AS cep, " + texto("e.endereco") + " AS \"END\","
           "       e.numero AS num, CAST(NULL AS varchar) AS compl, " + limpo("e.bairro") + " AS bairro, " +
           digitos("e.fone") + " AS fone, " + digitos("e.fax") + " AS fax, e.email"
           "  FROM norda_fis.empresa e"
           " WHERE e.codigo_empresa = CAST(:codigo_empresa AS integer)";
}

// ---------------------------------------------------------------------------------------------
// 0015: the header company's registrations as tax substitute in the states its files' ST notes
// reach, as the company holds them; never those of the notes' recipients.

std::string sqlInscricoes0015() {
    return "SELECT DISTINCT ON (n.uf) n.uf AS uf_st, norda.so_numero(st.inscricao_estadual) AS id_st"
           "  FROM norda_nfe.nota_fiscal n" +
           SqlCategorias("n") +
           "  JOIN norda_fis.empresa e ON e.codigo_empresa = CAST(:codigo_empresa AS integer)"
           "  JOIN norda_fis.substituto_tributario st ON st.codigo_empresa = e.codigo_empresa AND st.uf = n.uf"
           " WHERE " + notaDoGrupo("n") + " AND n.uf <> e.uf AND " + efd::Trecho(kTrechoNotas0015) +
           "   AND EXISTS (SELECT 1 FROM norda_nfe.item_nota i"
           "                WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.aliquota_icms_st > 0)"
           " ORDER BY n.uf, " + SqlDataDaNota("n") + ", n.id_nota_fiscal";
}

const char* const kRegistro0015 = R"(
SELECT '0015' AS reg, t.uf_dest AS uf_st, t.inscricao_estadual_dest AS ie_st
  FROM (SELECT DISTINCT uf_dest, inscricao_estadual_dest FROM norda_nfe.temp_inscricao_estadual_0015) t
 ORDER BY t.uf_dest, t.inscricao_estadual_dest
)";

// ---------------------------------------------------------------------------------------------
// 0100: the fiscal year of the companies the file's establishments belong to (their head companies
// through norda_fis.filial, affiliates apart; without a branch row, the companies themselves) that
// covers the period; the first by company and year, so two runs choose alike.

// With `guardados`, the office's texts as its configuration keeps them and its postal code without
// points and dashes only.
std::string sqlRegistro0100(bool guardados) {
    const auto texto = [guardados](const std::string& coluna) { return guardados ? coluna : limpo(coluna); };
    const std::string cep = std::string("nullif(translate(c.cep_escritorio_contabil, ") +
                            (guardados ? "'.-'" : "'.- '") + ", ''), '')";
    const std::string empresas = "(SELECT f.codigo_empresa FROM norda_fis.filial f"
                                 "  WHERE f.codigo_empresa_filial IN " + grupo() + " AND f.coligada = 0"
                                 " UNION ALL"
                                 " SELECT g.codigo_empresa FROM norda_fis.empresa g"
                                 "  WHERE g.codigo_empresa IN " + grupo() +
                                 "    AND NOT EXISTS (SELECT 1 FROM norda_fis.filial f"
                                 "                     WHERE f.codigo_empresa_filial IN " + grupo() +
                                 "                       AND f.coligada = 0))";
    return "SELECT '0100' AS reg, " + texto("c.contador_nome") + " AS nome, " + digitos("c.contador_cpf") +
           " AS cpf,"
           "       substr(norda.so_numero(c.contador_crc), 1, 15) AS crc, " + digitos("c.cnpj_escritorio_contabil") +
           " AS cnpj,"
           "       " + cep + " AS cep, " +
           texto("c.end_escritorio_contabil") + " AS \"END\", " + texto("c.num_escritorio_contabil") + " AS num, " +
           texto("c.compl_escritorio_contabil") + " AS compl, " + texto("c.bairro_escritorio_contabil") +
           " AS bairro, " + digitos("c.fone_escritorio_contabil") + " AS fone, " +
           digitos("c.fax_escritorio_contabil") + " AS fax, " + texto("c.contador_email") +
           " AS email, ci.codigo_municipio_ibge AS cod_mun"
           "  FROM norda_fis.configuracao_exercicio c"
           "  LEFT JOIN norda_fin.cep ce ON ce.cep = nullif(translate(c.cep_escritorio_contabil, '.- ', ''), '')"
           "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = ce.id_cidade"
           " WHERE c.codigo_empresa IN " + empresas +
           "   AND c.data_inicio <= CAST(:data_inicial AS timestamp)"
           "   AND c.data_final >= date_trunc('day', CAST(:data_final AS timestamp))"
           " ORDER BY c.codigo_empresa, c.exercicio";
}

// ---------------------------------------------------------------------------------------------
// 0150: everyone the file names, one row per participant (the one of its earliest note, by date
// and id, whichever company of the file the note is of), staged with its chosen registration.

// The participant columns after its code, of an entity `en` with its city `ci`; the registration,
// country and state as the source gives them.
std::string colunasParticipante(const std::string& pais, const std::string& ie, const std::string& uf,
                                const std::string& suframa, const std::string& origem) {
    return "substr(trim(en.nome), 1, 100) AS nome, " + pais + " AS cod_pais,"
           " CASE WHEN en.tipo_entidade = 'J' THEN " + digitos("en.cpf_cnpj") + " END AS cnpj,"
           " CASE WHEN en.tipo_entidade = 'F' THEN " + digitos("en.cpf_cnpj") + " END AS cpf, " +
           ie + " AS ie,"
           " CASE WHEN en.tipo_entidade = 'E' THEN NULL"
           "      ELSE lpad(CAST(ci.codigo_municipio_ibge AS varchar), 7, '0') END AS cod_mun, " +
           suframa + " AS suframa, trim(en.endereco) AS \"END\", substr(trim(en.numero), 1, 10) AS num,"
           " en.tipo_entidade AS tipo, " + uf + " AS uf, " + origem + " AS origem, trim(en.bairro) AS bairro,"
           " (SELECT CAST(cl.codigo_cliente AS varchar) FROM norda_fin.cliente cl"
           "   WHERE cl.codigo_cliente = en.codigo_entidade) AS codigo_cliente,"
           " en.codigo_entidade AS id_entidade";
}

// A registration of the note or the entity `coluna` as 0150 writes it: none when exempt, else the
// digits of a legal person's (of the notes only a Brazilian one's).
std::string ieParticipante(const std::string& coluna, const std::string& condicao) {
    return "CASE WHEN upper(trim(" + coluna + ")) = 'ISENTO' THEN NULL WHEN en.tipo_entidade = 'J'" + condicao +
           " THEN " + digitos(coluna) + " END";
}

std::string sqlInscricoes0150(const efd::Layout& l) {
    const std::string pais = "lpad(CAST(coalesce(en.codigo_pais, 1058) AS varchar), 5, '0')";
    const std::string notas =
        "SELECT CAST(en.codigo_entidade AS varchar) AS cod_part, " +
        colunasParticipante(pais, ieParticipante("n.rg_inscricao", " AND " + pais + " = '01058'"),
                            "coalesce(n.uf, en.uf)",
                            "CASE WHEN " + digitos("en.suframa") + " IS NOT NULL THEN lpad(" +
                                digitos("en.suframa") + ", 9, '0') END",
                            "n.origem") +
        ", 1 AS fonte, " + SqlDataDaNota("n") + " AS data, n.id_nota_fiscal"
        "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
        "  JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade"
        "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade"
        " WHERE " + notaDoGrupo("n") + " AND " + SqlNoLivro({"0150"}) + " AND " + SqlUtilizavel("n", false) +
        // Only a note a record writes with its participant: C100, C500, D500, and D100 when it is
        // the stock note D100 takes. C300, C350 and C400 name none (a consumer's document, a
        // summary of the day, a fiscal printer's sale that C100 does not book too), and a
        // participant no record names has no place in the file.
        "   AND (" + SqlBandeira("c100") + " OR " + SqlBandeira("c500") + " OR " + SqlBandeira("d500") + " OR (" +
        SqlBandeira("d100") + " AND " + NotaDeEstoque("n") + "))" +
        "   AND (n.tipo_documento = 0 OR coalesce(cp.efd_registroc400, 0) = 0 OR " + SqlBandeira("c100") + ")";
    // The stock notes of transport (D100) by their book day: the supplier or the customer as registered.
    const std::string estoque =
        "SELECT CAST(en.codigo_entidade AS varchar), " +
        colunasParticipante("'01058'", ieParticipante("en.rg_inscricao", ""), "en.uf", "NULL", "n.origem") +
        ", 2, coalesce(ne.data_livro, n.data_emissao), n.id_nota_fiscal"
        "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
        "  LEFT JOIN norda_mat.nota_entrada ne ON ne.sequencial_nota_entrada = n.id_nota_fiscal"
        "  JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade"
        "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade"
        " WHERE n.codigo_empresa IN " + grupo() + " AND " + SqlNoLivro({"0150", "d100"}) + " AND " +
        SqlUtilizavel("n", false) +
        "   AND ((n.tipo_documento = 0 AND ne.data_livro >= CAST(:data_inicial AS timestamp)"
        "         AND ne.data_livro < CAST(:data_final AS timestamp) + interval '1 day'"
        "         AND EXISTS (SELECT 1 FROM norda_mat.fornecedor fo WHERE fo.id_entidade = n.id_entidade))"
        "     OR (n.tipo_documento = 1 AND n.data_emissao >= CAST(:data_inicial AS timestamp)"
        "         AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'"
        "         AND EXISTS (SELECT 1 FROM norda_mat.nota_saida ns WHERE ns.id_nota_fiscal = n.id_nota_fiscal)"
        "         AND EXISTS (SELECT 1 FROM norda_fin.cliente cl WHERE cl.codigo_cliente = n.id_entidade)))";
    // The suppliers of the CIAP's assets: not written off within the period, with a ledger row of
    // the month before it.
    const std::string bens =
        "SELECT CAST(en.codigo_entidade AS varchar), " +
        colunasParticipante(pais, ieParticipante("en.rg_inscricao", ""), "en.uf", "NULL", "n.origem") +
        ", 3, n.data_emissao, n.id_nota_fiscal"
        "  FROM norda_fis.bem b"
        "  JOIN norda_mat.item_entrada ie ON ie.id_item_nota = b.sequencial_item_entrada"
        "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = ie.id_nota_fiscal"
        "  JOIN norda_ven.entidade en ON en.codigo_entidade = n.id_entidade"
        "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade"
        " WHERE b.codigo_empresa IN " + grupo() +
        "   AND (b.data_baixa IS NULL OR b.data_baixa < CAST(:data_inicial AS timestamp)"
        "        OR b.data_baixa >= CAST(:data_final AS timestamp) + interval '1 day')"
        "   AND EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap cc WHERE cc.id_bem = b.id_bem"
        "                 AND cc.data_referencia >= CAST(:data_inicial AS timestamp) - interval '1 month'"
        "                 AND cc.data_referencia < CAST(:data_inicial AS timestamp))";
    return "SELECT cod_part, nome, cod_pais, cnpj, cpf, ie, cod_mun, suframa, \"END\", num, tipo, uf, origem, bairro,"
           "       codigo_cliente, id_entidade"
           "  FROM (SELECT DISTINCT ON (cod_part) *"
           "          FROM (" + notas + " UNION ALL " + estoque +
           (l.temRecurso(kBloco0SemBens) ? std::string() : " UNION ALL " + bens) + ") p"
           "         ORDER BY cod_part, fonte, data, id_nota_fiscal) p"
           " ORDER BY cod_part COLLATE ucs_basic";
}

const char* const kIncluirInscricao0150 = R"(
INSERT INTO norda_nfe.temp_inscricao_estadual_0150
       (inscricao_estadual_dest, id_entidade_dest, tipo_dest, nome_dest, codigo_pais_dest, cnpj_dest, cpf_dest,
        codigo_municipio_dest, suframa_dest, logradouro_dest, numero_dest, bairro_dest, codigo_cliente)
VALUES (nullif(:inscricao_estadual_dest, ''), :id_entidade_dest, :tipo_dest, :nome_dest, :codigo_pais_dest,
        :cnpj_dest, :cpf_dest, :codigo_municipio_dest, :suframa_dest, substr(:logradouro_dest, 1, 60),
        :numero_dest, substr(:bairro_dest, 1, 60), :codigo_cliente)
)";

const char* const kRegistro0150 = R"(
SELECT '0150' AS reg, t.cod_part, t.nome, t.cod_pais, t.cnpj, t.cpf, t.ie, t.cod_mun, t.suframa, t."END", t.num,
       CAST(NULL AS varchar) AS compl, t.bairro
  FROM (SELECT DISTINCT id_entidade_dest AS cod_part, nome_dest AS nome, codigo_pais_dest AS cod_pais,
               cnpj_dest AS cnpj, cpf_dest AS cpf, inscricao_estadual_dest AS ie, codigo_municipio_dest AS cod_mun,
               suframa_dest AS suframa, logradouro_dest AS "END", numero_dest AS num, bairro_dest AS bairro
          FROM norda_nfe.temp_inscricao_estadual_0150) t
 ORDER BY t.cod_part COLLATE ucs_basic, t.ie
)";

std::string texto(const db::Variant& v) {
    return v.isNull() ? std::string() : v.toString();
}

// Empties the work table and stages each participant with the registration chosen for it.
void preencheInscricoes0150(efd::Execucao& e) {
    db::Query limpa(e.Banco());
    limpa.Name = "Q_DeleteTable0150";
    limpa.SQL.Add("DELETE FROM norda_nfe.temp_inscricao_estadual_0150");
    limpa.ExecSQL();
    db::Query inclui(e.Banco());
    inclui.Name = "Q_Incluir_Inscricao_0150";
    inclui.SQL.SetText(kIncluirInscricao0150);
    e.Percorre("Q_Inscricao_0150", [&](db::Query& q) {
        auto col = [&](const char* nome) { return q.FieldByName(nome).AsVariant(); };
        inclui.ParamByName("inscricao_estadual_dest")
            .AsString(efd316::EscolheInscricao(e, texto(col("tipo")), texto(col("origem")), texto(col("ie")),
                                               texto(col("uf")), col("id_entidade")));
        for (const auto& [param, coluna] :
             {std::pair{"id_entidade_dest", "cod_part"}, std::pair{"tipo_dest", "tipo"}, std::pair{"nome_dest", "nome"},
              std::pair{"codigo_pais_dest", "cod_pais"}, std::pair{"cnpj_dest", "cnpj"}, std::pair{"cpf_dest", "cpf"},
              std::pair{"codigo_municipio_dest", "cod_mun"}, std::pair{"suframa_dest", "suframa"},
              std::pair{"logradouro_dest", "END"}, std::pair{"numero_dest", "num"}, std::pair{"bairro_dest", "bairro"},
              std::pair{"codigo_cliente", "codigo_cliente"}})
            inclui.ParamByName(param).AsVariant(col(coluna));
        inclui.ExecSQL();
    });
}

// ---------------------------------------------------------------------------------------------
// 0190 and 0200: the units and items of the lines the later records write.

// The lines of the notes of the file's companies in the period (`i` the line, `n` its note, `ce`
// and `cp` its category, `p` the line's product), with `condicao`.
std::string linhasDasNotas(const std::string& colunas, const std::string& condicao) {
    return "SELECT " + colunas +
           "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           "  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "  LEFT JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto"
           " WHERE " + notaDoGrupo("n") + " AND " + condicao;
}

// The item lines C170, C321, C370 and C470 write, one direction's: C321's and C370's consumer sales
// within the state, C170's lines under the model rule, the fiscal printers' sales (outgoing only,
// where the layout has them).
std::string linhasDosRegistros(const efd::Layout& l, bool saida, const std::string& extra) {
    std::string s = "(n.tipo_documento = " + std::string(saida ? "1" : "0") + " AND " +
                    SqlUtilizavel("n", false) + " AND ((" + SqlNoLivro({extra, "c100", "c170"}) + " AND " +
                    SqlRegraModelo("n") + ")";
    if (saida) {
        for (const char* consumidor : {"c321", "c370"})
            s += " OR (" + SqlNoLivro({extra, consumidor}) + " AND CAST(i.cfop AS varchar) LIKE '5%' AND i.total_item > 0)";
        if (!l.temRecurso(kItensSemCuponsFiscais)) s += " OR (" + SqlNoLivro({"c400"}) + " AND i.total_item > 0)";
    }
    return s + "))";
}

// The exported goods' lines (record 1100): the invoiced orders of containers whose bill of lading
// falls in the period.
std::string linhasExportadas() {
    return "(n.tipo_documento = 1 AND EXISTS (SELECT 1 FROM norda_ven.ordem_venda ov"
           "   JOIN norda_ven.container co ON co.id_ordem_venda = ov.id_ordem_venda"
           "   JOIN norda_ven.invoice iv ON iv.id_invoice = co.id_invoice"
           "  WHERE ov.id_nota_fiscal = n.id_nota_fiscal AND ov.situacao = 'F'"
           "    AND iv.data_bl >= CAST(:data_inicial AS timestamp)"
           "    AND iv.data_bl < CAST(:data_final AS timestamp) + interval '1 day'))";
}

// The incoming lines of a note taken from an outside file to an exempt recipient of Mato Grosso
// (record 1400).
std::string linhas1400() {
    return "(n.tipo_documento = 0 AND n.origem = 'FE' AND n.uf = 'MT' AND upper(trim(n.rg_inscricao)) = 'ISENTO'"
           " AND " + SqlBandeira("1400") + " AND " + SqlUtilizavel("n", false) + ")";
}

// The transport notes of model 07 without item lines (D110's service) and, where the layout has
// record 1400, the freights collected in Mato Grosso: one item, the transport service.
std::string notasDeTransporte(const efd::Layout& l, const std::string& registro) {
    std::string s = "SELECT n.id_nota_fiscal FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           " WHERE n.codigo_empresa IN " + grupo() + " AND norda_nfe.situacao_nfe(n) <> 'C'"
           "   AND ((" + SqlNoLivro({"d100", "d110", registro}) + " AND trim(n.modelo) = '07'"
           "         AND NOT EXISTS (SELECT 1 FROM norda_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal)"
           "         AND ((n.tipo_documento = 1 AND n.data_emissao >= CAST(:data_inicial AS timestamp)"
           "               AND n.data_emissao < CAST(:data_final AS timestamp) + interval '1 day')"
           "           OR (n.tipo_documento = 0 AND EXISTS (SELECT 1 FROM norda_mat.nota_entrada ne"
           "                WHERE ne.sequencial_nota_entrada = n.id_nota_fiscal"
           "                  AND ne.data_livro >= CAST(:data_inicial AS timestamp)"
           "                  AND ne.data_livro < CAST(:data_final AS timestamp) + interval '1 day'))))";
    if (!l.temRecurso(kItensSem1400))
        s += "     OR (n.tipo_documento = 1 AND " + SqlBandeira(registro) + " AND " + SqlBandeira("1400") +
             "         AND " + SqlNotaNoPeriodo("n") +
             "         AND EXISTS (SELECT 1 FROM norda_pec.frete_ctrc fr JOIN norda_fin.cidade cc"
             "                       ON cc.id_cidade = fr.id_cidade_coleta AND cc.uf = 'MT'"
             "                      WHERE fr.sequencial_nota_saida_frete = n.id_nota_fiscal))";
    return s + ")";
}

// The assets of the file's companies with a CIAP ledger row in the period and not written off in it.
std::string bensDoPeriodo(const std::string& b) {
    return b + ".codigo_empresa IN " + grupo() +
           " AND (" + b + ".data_baixa IS NULL OR " + b + ".data_baixa < CAST(:data_inicial AS timestamp) OR " + b +
           ".data_baixa >= CAST(:data_final AS timestamp) + interval '1 day')"
           " AND EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap cc WHERE cc.id_bem = " + b + ".id_bem"
           "               AND cc.data_referencia >= CAST(:data_inicial AS timestamp)"
           "               AND cc.data_referencia < CAST(:data_final AS timestamp) + interval '1 day')";
}

// The item lines C510, D110 and D510 write over the period, as `r` (id_item_nota, cod_item; D110's
// transport-service line with id 0), by the rules of those records.
std::string linhasC510D110D510() {
    return SqlLinhasC510DoPeriodo() + " UNION ALL " + SqlLinhasD110DoPeriodo() + " UNION ALL " +
           SqlLinhasD510DoPeriodo();
}

std::string sqlRegistro0200(const efd::Layout& l);

std::string sqlRegistro0190(const efd::Layout& l) {
    const std::string unidade = "trim(i.unidade_medida) AS unid";
    const std::string conversoes =
        "SELECT cu.unidade_medida FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
        "  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
        "  LEFT JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto"
        "  JOIN norda_mat.material m ON m.codigo_material = coalesce(p.codigo_material, i.codigo_material)"
        "  JOIN norda_mat.conversao_unidade cu ON cu.codigo_material = m.codigo_material"
        " WHERE " + notaDoGrupo("n") + " AND " + SqlNoLivro({"0220", "0190"}) + " AND " + SqlUtilizavel("n", false) +
        "   AND ((n.tipo_documento = 1 AND i.unidade_medida <> m.unidade_medida AND cu.unidade_medida <> m.unidade_medida)" +
        (l.temRecurso(k0190SemUnidade1105)
             ? std::string()
             : "     OR (n.tipo_documento = 1 AND i.unidade_medida = m.unidade_medida AND cu.unidade_medida = m.unidade_medida"
               "         AND " + SqlBandeira("1105") + ")") +
        "     OR (n.tipo_documento = 0 AND i.unidade_medida <> m.unidade_medida AND cu.unidade_medida <> m.unidade_medida"
        "         AND 'M' || CAST(m.codigo_material AS varchar) IN (SELECT k.caracter FROM norda.clausula_in k"
        "                                                             WHERE k.chave = 10)"
        "         AND i.unidade_medida IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = 11)))";
    const std::string bens = " UNION SELECT trim(m.unidade_medida) FROM norda_fis.bem b"
                             "   JOIN norda_mat.item_entrada ie ON ie.id_item_nota = b.sequencial_item_entrada"
                             "   JOIN norda_mat.material m ON m.codigo_material = ie.codigo_material"
                             "  WHERE " + efd::Trecho(kTrechoBens0200) + " AND " + bensDoPeriodo("b");
    return "SELECT '0190' AS reg, u.unid, coalesce(um.descricao, u.unid) AS descr"
           "  FROM (" +
           linhasDasNotas(unidade, linhasDosRegistros(l, true, "0190")) + " UNION " +
           linhasDasNotas(unidade, linhasDosRegistros(l, false, "0190")) + " UNION " +
           (l.temRecurso(kItensSem1400) ? std::string() : linhasDasNotas(unidade, "(" + linhas1400() + ")") + " UNION ") +
           conversoes +
           " UNION SELECT trim(k.caracter) FROM norda.clausula_in k WHERE k.chave = 11"
           " UNION SELECT 'UN' FROM (" + notasDeTransporte(l, "0190") + ") t"
           // the units C510 and D510 write their lines in
           " UNION SELECT trim(i.unidade_medida) FROM norda_nfe.item_nota i"
           "  WHERE i.id_item_nota IN (SELECT r.id_item_nota FROM " + SqlLinhasC510DoPeriodo() + " r UNION ALL"
           "                           SELECT r.id_item_nota FROM " + SqlLinhasD510DoPeriodo() + " r)" +
           (l.temRecurso(kBloco0SemBens) ? std::string() : bens) +
           // and every unit 0200 declares an item under, whatever source gave it
           " UNION SELECT x.unid_inv FROM (" + sqlRegistro0200(l) + ") x) u"
           "  LEFT JOIN norda_mat.unidade_medida um ON um.unidade_medida = u.unid"
           " WHERE nullif(u.unid, '') IS NOT NULL"
           " ORDER BY u.unid COLLATE ucs_basic";
}

// The item lines 0200 declares: code, product, material, the line's description, unit, NCM and
// rate, the item type of a line without material type, and the source's place in the union (the
// first of a code's rows describes it).
std::string sqlRegistro0200(const efd::Layout& l) {
    const std::string colunasSaida =
        SqlCodigoItemSaida("i") + " AS cod_item, i.codigo_produto, coalesce(p.codigo_material, i.codigo_material)"
        " AS codigo_material, i.descricao, trim(i.unidade_medida) AS unid, i.codigo_ncm, i.aliquota_icms,"
        " CASE WHEN p.codigo_produto IS NOT NULL THEN '04' ELSE '07' END AS tipo_padrao, 1 AS fonte";
    const std::string colunasEntrada =
        SqlCodigoItemEntrada("i", "n") + " AS cod_item, i.codigo_produto, coalesce(p.codigo_material, i.codigo_material),"
        " i.descricao, trim(i.unidade_medida), i.codigo_ncm, i.aliquota_icms,"
        " CASE WHEN n.origem = 'FE' THEN CASE WHEN coalesce(ce.nota_complemento, 0) = 1 THEN " +
        efd::Trecho(kTrechoTipoComplemento0200) + " ELSE '01' END"
        "      ELSE '07' END, 2";
    // A product of the inventory by the code its H010 line gives it.
    const std::string codigoDoProduto = efd::Trecho(kTrechoCodigoProdutoInventario);
    const std::string inventarioProdutos =
        "SELECT " + codigoDoProduto + ", p.codigo_produto, p.codigo_material, NULL, trim(coalesce(p.unidade_medida,"
        " m.unidade_medida)), NULL, m.aliquota_icms_interna, '04', 3"
        "  FROM norda.clausula_in k JOIN norda_ven.produto p ON " + codigoDoProduto + " = k.caracter"
        "  LEFT JOIN norda_mat.material m ON m.codigo_material = p.codigo_material WHERE k.chave = 10";
    const std::string inventarioMateriais =
        "SELECT k.caracter, NULL, m.codigo_material, NULL, trim(m.unidade_medida), NULL, m.aliquota_icms_interna,"
        " '07', 4"
        "  FROM norda.clausula_in k JOIN norda_mat.material m ON 'M' || CAST(m.codigo_material AS varchar) = k.caracter"
        " WHERE k.chave = 10";
    const std::string transporte =
        "SELECT 'SERVICO TRANSPORTE', NULL, NULL, 'SERVICO TRANSPORTE', 'UN', NULL, 0, '09', 5"
        "  FROM (" + notasDeTransporte(l, "0200") + ") t";
    const std::string bens =
        "SELECT CASE WHEN m.tipo_material = 'P' THEN coalesce(ie.codigo_produto, 'M' || CAST(m.codigo_material AS"
        " varchar)) ELSE 'M' || CAST(m.codigo_material AS varchar) END, ie.codigo_produto, m.codigo_material,"
        " ie.descricao, trim(m.unidade_medida), NULL, m.aliquota_icms_interna, '04', 6"
        "  FROM norda_fis.bem b"
        "  JOIN norda_mat.item_entrada ie ON ie.id_item_nota = b.sequencial_item_entrada"
        "  JOIN norda_mat.material m ON m.codigo_material = ie.codigo_material"
        " WHERE " + efd::Trecho(kTrechoBens0200) + " AND " + bensDoPeriodo("b");
    // The lines C510, D110 and D510 write, under the codes those records give them.
    const std::string dosRegistros =
        "SELECT r.cod_item, i.codigo_produto, coalesce(p.codigo_material, i.codigo_material), i.descricao,"
        " trim(i.unidade_medida), i.codigo_ncm, i.aliquota_icms,"
        " CASE WHEN n.tipo_documento = 1 THEN CASE WHEN p.codigo_produto IS NOT NULL THEN '04' ELSE '07' END"
        "      WHEN n.origem = 'FE' THEN CASE WHEN coalesce(ce.nota_complemento, 0) = 1 THEN " +
        efd::Trecho(kTrechoTipoComplemento0200) + " ELSE '01' END ELSE '07' END, 7"
        "  FROM (" + linhasC510D110D510() + ") r"
        "  JOIN norda_nfe.item_nota i ON i.id_item_nota = r.id_item_nota"
        "  JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal" + SqlCategorias("n") +
        "  LEFT JOIN norda_ven.produto p ON p.codigo_produto = i.codigo_produto"
        " UNION ALL"
        " SELECT r.cod_item, NULL, NULL, 'SERVICO TRANSPORTE', 'UN', NULL, 0, '09', 8"
        "  FROM " + SqlLinhasD110DoPeriodo() + " r WHERE r.id_item_nota = 0";
    const std::string ncm = "coalesce(" + digitos("l.codigo_ncm") + ", " + digitos("cp.codigo_ncm") + ", " +
                            digitos("cm.codigo_ncm") + ")";
    // The line's unit, else its material's; or, where the layout says, its material's when it has one.
    const std::string unidade = l.temRecurso(k0200UnidadeDoMaterial)
                                    ? "coalesce(nullif(trim(m.unidade_medida), ''), i.unid)"
                                    : "coalesce(i.unid, m.unidade_medida)";
    return "WITH linhas AS (" +
           linhasDasNotas(colunasSaida, "(" + linhasDosRegistros(l, true, "0200") + " OR (" + linhasExportadas() +
                                            " AND " + SqlUtilizavel("n", false) + "))") +
           " UNION ALL " +
           linhasDasNotas(colunasEntrada,
                          "(" + linhasDosRegistros(l, false, "0200") +
                              (l.temRecurso(kItensSem1400) ? std::string() : " OR (" + linhas1400() + ")") + ")") +
           " UNION ALL " + inventarioProdutos + " UNION ALL " + inventarioMateriais + " UNION ALL " + transporte +
           " UNION ALL " + dosRegistros +
           (l.temRecurso(kBloco0SemBens) ? std::string() : " UNION ALL " + bens) +
           "),"
           // A line's NCM, else its product's, else its material's; a material without any the
           // greatest of its products' classifications.
           " itens AS ("
           "  SELECT l.*, coalesce(" + ncm + ","
           "           (SELECT max(" + digitos("cx.codigo_ncm") + ") FROM norda_ven.produto px"
           "              JOIN norda_mat.classificacao_fiscal cx ON cx.id_classificacao_fiscal = px.id_classificacao_fiscal"
           "             WHERE px.codigo_material = l.codigo_material)) AS ncm,"
           "         coalesce(t.codigo, l.tipo_padrao) AS tipo_item,"
           "         max(l.aliquota_icms) OVER (PARTITION BY l.cod_item) AS aliquota"
           "    FROM linhas l"
           "    LEFT JOIN norda_ven.produto pr ON pr.codigo_produto = l.codigo_produto"
           "    LEFT JOIN norda_mat.material m ON m.codigo_material = l.codigo_material"
           "    LEFT JOIN norda_fis.tipo_item_efd t ON t.id_tipo_item_efd = m.id_tipo_item_efd"
           "    LEFT JOIN norda_mat.classificacao_fiscal cp ON cp.id_classificacao_fiscal = pr.id_classificacao_fiscal"
           "    LEFT JOIN norda_mat.classificacao_fiscal cm ON cm.id_classificacao_fiscal = m.id_classificacao_fiscal"
           "   WHERE l.cod_item IS NOT NULL)"
           " SELECT '0200' AS reg, x.cod_item, x.descr_item, x.cod_barra, CAST(NULL AS varchar) AS cod_ant_item,"
           "        x.unid_inv, x.tipo_item, x.cod_ncm, x.ex_ipi, x.cod_gen, x.cod_lst, x.aliq_icms, x.codigo_material"
           "   FROM (SELECT DISTINCT ON (i.cod_item) i.cod_item,"
           "                " + efd::Trecho(kTrechoDescrItem0200) + " AS descr_item,"
           "                nullif(trim(pr.codigo_barras), '') AS cod_barra, " + unidade + " AS unid_inv,"
           "                i.tipo_item,"
           "                nullif(lpad(substr(i.ncm, 1, 8), 8, '0'), '99999999') AS cod_ncm,"
           "                substr(m.ex_ipi, 1, 3) AS ex_ipi, m.codigo_genero AS cod_gen,"
           "                substr(m.codigo_servico, 1, 4) AS cod_lst, i.aliquota AS aliq_icms, i.codigo_material"
           "           FROM itens i"
           "           LEFT JOIN norda_ven.produto pr ON pr.codigo_produto = i.codigo_produto"
           "           LEFT JOIN norda_mat.material m ON m.codigo_material = i.codigo_material"
           "          ORDER BY i.cod_item, i.fonte, i.codigo_produto NULLS LAST, i.codigo_material NULLS LAST,"
           "                   i.descricao NULLS LAST, i.unid NULLS LAST) x"
           "  ORDER BY x.cod_item COLLATE ucs_basic";
}

// An item without NCM whose type needs one goes to the report's NCM lists: by its material (key 8),
// or, without one, by its description (key 9). The line is written as it is.
void listaSemNcm(db::Query& q, efd::Execucao& e) {
    if (!q.FieldByName("cod_ncm").AsVariant().isNull()) return;
    const std::string tipo = texto(q.FieldByName("tipo_item").AsVariant());
    for (const char* semNcm : {"07", "08", "09", "10", "99"})
        if (tipo == semNcm) return;
    const db::Variant material = q.FieldByName("codigo_material").AsVariant();
    if (!material.isNull())
        efd::IncluiClausulaIN(e.Banco(), 8, db::Variant("I"), material);
    else
        efd::IncluiClausulaIN(e.Banco(), 9, q.FieldByName("descr_item").AsVariant(), db::Variant());
}

// ---------------------------------------------------------------------------------------------
// 0300, 0305, 0500, 0600: the CIAP's assets, written when block G has a movement.

std::string sqlRegistro0300() {
    return "SELECT '0300' AS reg, substr(b.codigo_bem, 1, 15) AS cod_ind_bem,"
           "       CASE WHEN ag.id_bem IS NULL THEN 1 ELSE 2 END AS ident_merc,"
           "       substr(trim(b.descricao), 1, 60) AS descr_item, substr(pr.codigo_bem, 1, 15) AS cod_prnc,"
           "       cc.conta AS cod_cta, 48 AS nr_parc, b.id_bem"
           "  FROM norda_fis.bem b"
           "  LEFT JOIN norda_fis.bem_agregado ag ON ag.id_bem = b.id_bem"
           "  LEFT JOIN norda_fis.bem pr ON pr.id_bem = ag.id_bem_principal"
           "  LEFT JOIN norda_fis.categoria_bem cb ON cb.id_categoria_bem = b.id_categoria_bem"
           "  LEFT JOIN norda_fis.conta_contabil cc ON cc.codigo_conta_contabil = cb.codigo_conta_aquisicao"
           " WHERE b.codigo_empresa IN " + grupo() +
           "   AND EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap c WHERE c.id_bem = b.id_bem"
           "                 AND c.data_referencia >= CAST(:data_inicial AS timestamp)"
           "                 AND c.data_referencia < CAST(:data_final AS timestamp) + interval '1 day')"
           " ORDER BY b.codigo_bem COLLATE ucs_basic, b.id_bem";
}

const char* const kRegistro0305 = R"(
SELECT '0305' AS reg, oc.codigo AS cod_ccus, substr(trim(b.observacao_localizacao), 1, 255) AS func,
       b.vida_util * 12 AS vida_util
  FROM norda_fis.bem b
  JOIN norda_ger.objeto_custo oc ON oc.id_objeto_custo = b.id_objeto_custo
 WHERE b.id_bem = CAST(:id_bem AS numeric)
)";

// The assets of the file's companies with a CIAP row in the period (`b`).
std::string bensComCiap(const std::string& b) {
    return b + ".codigo_empresa IN " + grupo() +
           " AND EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap c WHERE c.id_bem = " + b + ".id_bem"
           "               AND c.data_referencia >= CAST(:data_inicial AS timestamp)"
           "               AND c.data_referencia < CAST(:data_final AS timestamp) + interval '1 day')";
}

// An account without its creation date is dated the period's last day: DT_ALT is obligatory and
// may not pass the file's DT_FIN.
std::string sqlRegistro0500() {
    return "SELECT '0500' AS reg, coalesce(c.data_criacao, CAST(:data_final AS timestamp)) AS dt_alt,"
           "       c.grupo_conta AS cod_nat_cc,"
           "       CASE WHEN pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0 THEN 'A' ELSE 'S' END"
           "         AS ind_cta,"
           "       pkg_conta_contabil.nivel(c.conta) AS nivel, c.conta AS cod_cta,"
           "       substr(" + limpo("norda.sem_acento(c.descricao)") + ", 1, 60) AS nome_cta"
           "  FROM norda_fis.conta_contabil c"
           " WHERE c.codigo_conta_contabil IN (SELECT cb.codigo_conta_aquisicao FROM norda_fis.bem b"
           "                                     JOIN norda_fis.categoria_bem cb"
           "                                       ON cb.id_categoria_bem = b.id_categoria_bem"
           "                                    WHERE " + bensComCiap("b") + ")"
           " ORDER BY c.conta COLLATE ucs_basic, c.codigo_conta_contabil";
}

std::string sqlRegistro0600() {
    return "SELECT '0600' AS reg, coalesce(oc.data_criacao, CAST(:data_final AS timestamp)) AS dt_alt,"
           "       substr(oc.codigo, 1, 60) AS cod_ccus, substr(trim(oc.descricao), 1, 60) AS ccus"
           "  FROM norda_ger.objeto_custo oc"
           " WHERE oc.ativo = 1"
           "   AND oc.id_objeto_custo IN (SELECT b.id_objeto_custo FROM norda_fis.bem b"
           "                                JOIN norda_fis.categoria_bem cb ON cb.id_categoria_bem = b.id_categoria_bem"
           "                               WHERE cb.codigo_conta_aquisicao IS NOT NULL AND " + bensComCiap("b") + ")"
           " ORDER BY oc.codigo COLLATE ucs_basic, oc.id_objeto_custo";
}

// Block G has a movement in the period (its G110 row, which block 0 opened).
bool temCiap(efd::Execucao& e) {
    db::Query& g = e.Fonte("Q_RegistroG110");
    return g.Active() && !g.Eof();
}

// ---------------------------------------------------------------------------------------------
// 0400, 0450

std::string sqlRegistro0400(const efd::Layout& l) {
    const std::string descricao = l.temRecurso(k0400DescricaoComoGravada) ? "no.descricao" : limpo("no.descricao");
    return "SELECT '0400' AS reg, lpad(CAST(trunc(i.cfop) AS varchar), 4, '0') AS cod_nat,"
           "       min(" + descricao + ") AS descr_nat"
           "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           "  JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal"
           "  LEFT JOIN norda_mat.natureza_operacao no ON no.codigo_natureza_operacao = i.cfop"
           " WHERE " + notaDoGrupo("n") + " AND " + SqlNoLivro({"0400", "c100", "c170"}) + " AND " +
           SqlUtilizavel("n", true) + " AND " + SqlRegraModelo("n") +
           " GROUP BY 2 ORDER BY 2";
}

// The code of a note's complementary text (its id's last six digits) and the text, as C110, C500
// and D500 name it: D500 names the text of a bill of either issuer, the company's own sold bills too.
std::string sqlRegistro0450() {
    // A line break is a blank between the words it separated; accents out; 247 characters.
    const std::string texto = "trim(substr(" + limpo("norda.tira_acento(n.observacoes)") + ", 1, 247))";
    // The utility bills and communication services leave out only the cancelled ones.
    const std::string situacao = "norda_nfe.situacao_nfe(n) <> 'C'";
    return "SELECT DISTINCT '0450' AS reg, lpad(right(CAST(n.id_nota_fiscal AS varchar), 6), 6, '0') AS cod_inf, " +
           texto + " AS txt"
           "  FROM norda_nfe.nota_fiscal n" + SqlCategorias("n") +
           " WHERE " + notaDoGrupo("n") + " AND nullif(" + texto + ", '') IS NOT NULL AND " + SqlBandeira("0450") +
           "   AND ((" + SqlNoLivro({"c110"}) + " AND " + SqlUtilizavel("n", true) +
           "         AND (n.emitente = 1 OR (n.tipo_documento = 1 AND " + SqlBandeira("c114") + ")))"
           "     OR (" + SqlNoLivro({"c500"}) + " AND n.valor_total > 0 AND " + situacao + ")"
           "     OR (" + SqlNoLivro({"d500"}) + " AND " + situacao + "))"
           " ORDER BY 2, 3";
}

} // namespace

std::string SqlRegistro0100(const efd::Layout& l) {
    return sqlRegistro0100(l.temRecurso(k0100TextosGuardados));
}

// Block 0 of 2011: the header company's records, the participants, units and items of the file's
// companies, its CIAP assets, operations and texts, each read from the note table by this
// layout's rules. No 0002, 0205, 0220 or 0460, and none of the later layouts' pre-passes, whose keys
// no record of this layout reads.
void fontesBloco0(efd::Layout& l) {
    // 2011 declares an inventory product under its product code.
    l.trecho(kTrechoCodigoProdutoInventario, "p.codigo_produto");
    for (const char* fonte : {"Q_Registro0002", "Q_Registro0205", "Q_Registro0220", "Q_Registro0460"})
        if (l.tem(fonte)) l.sem(fonte);
    for (const char* passo : {efd316::kPrePasso1601, efd316::kPrePasso1100, efd316::kPrePassoC160,
                              efd316::kPrePassoE113, efd316::kPrePassoContas, "limpaChave3"})
        l.semPasso(passo);

    l.substitui(registro("0000", "Q_Registro0000", sqlRegistro0000(),
                         Campos::formatados({F::text(), F::text(), F::plain(), F::date(), F::date(), F::text(100),
                                             F::digits(), F::digits(), F::text(2), F::text(), F::zeroPadded(7),
                                             F::text(), F::text(), F::text(), F::plain()}),
                         Laco::LinhaSemTeste));
    l.substitui(registro("0001", "Q_Registro0001", "SELECT '0001' AS reg, '0' AS ind_mov", Campos::texto(2),
                         Laco::LinhaSemTeste));
    l.substitui(registro("0005", "Q_Registro0005", sqlRegistro0005(l),
                         Campos::formatados({F::text(), F::text(60), F::zeroPadded(8), F::text(60), F::text(10),
                                             F::text(60), F::text(60), F::zeroPadded(10), F::zeroPadded(10),
                                             F::text()}),
                         Laco::LinhaSeHouver));

    l.trecho(kTrechoNotas0015, SqlBandeira("0015"));
    l.substitui(registro("", "Q_inscricao_estadual_0015", sqlInscricoes0015(), Campos::texto(0)));
    l.substitui(registro("0015", "Q_Registro0015", kRegistro0015, Campos::texto(3)));

    l.substitui(registro("0100", "Q_Registro0100", SqlRegistro0100(l),
                         Campos::formatados({F::text(), F::text(100), F::digits(11), F::text(15), F::digits(14),
                                             F::text(8), F::text(60), F::text(10), F::text(60), F::text(60),
                                             F::text(11), F::text(11), F::text(100), F::zeroPadded(7)}),
                         Laco::PrimeiraLinha));

    l.substitui(registro("", "Q_Inscricao_0150", sqlInscricoes0150(l), Campos::texto(0)));
    l.passo(efd::Passo::trabalho("inscricoes0150", preencheInscricoes0150));
    l.semPasso("limpaInscricoes0150");
    l.substitui(registro("0150", "Q_Registro0150", kRegistro0150, Campos::texto(13)));

    l.trecho(kTrechoDescricao0200, "coalesce(pr.descricao, m.nome, i.descricao)");
    l.trecho(kTrechoDescrItem0200,
             "trim(regexp_replace(norda.tira_acento(" + efd::Trecho(kTrechoDescricao0200) + "), '\\s+', ' ', 'g'))");
    l.trecho(kTrechoTipoComplemento0200, "'99'");
    l.trecho(kTrechoBens0200, "TRUE");
    l.substitui(registro("0190", "Q_Registro0190", sqlRegistro0190(l), Campos::texto(3)));
    Registro r0200 = registro("0200", "Q_Registro0200", sqlRegistro0200(l),
                              Campos::formatados({F::text(), F::text(), F::text(250), F::text(250), F::text(),
                                                  F::text(6), F::text(2), F::text(8), F::text(3), F::text(2),
                                                  F::text(4), F::money()}));
    r0200.depoisDaLinha = listaSemNcm;
    l.substitui(r0200);

    Registro r0300 = registro("0300", "Q_Registro0300", sqlRegistro0300(),
                              Campos::formatados({F::text(), F::text(15), F::plain(), F::text(60), F::text(15),
                                                  F::text(60), F::plain()}));
    r0300.condicao = temCiap;
    r0300.filhos = {"Q_Registro0305"};
    l.substitui(r0300);
    Registro r0305 = Registro::de("0305", "Q_Registro0305", kRegistro0305,
                                  Campos::formatados({F::text(), F::text(60), F::text(255), F::plain()}),
                                  Laco::PrimeiraLinha);
    r0305.parametros = {{"id_bem", efd::coluna("Q_Registro0300", "ID_BEM")}};
    l.substitui(r0305);

    l.substitui(registro("0400", "Q_Registro0400", sqlRegistro0400(l),
                         Campos::formatados({F::text(), F::text(4), F::text()})));
    l.substitui(registro("0450", "Q_Registro0450", sqlRegistro0450(), Campos::texto(3)));

    Registro r0500 = registro("0500", "Q_Registro0500", sqlRegistro0500(),
                              Campos::formatados({F::text(), F::date(), F::zeroPadded(2), F::text(1), F::plain(),
                                                  F::text(60), F::text(60)}));
    r0500.condicao = temCiap;
    l.substitui(r0500);
    Registro r0600 = registro("0600", "Q_Registro0600", sqlRegistro0600(),
                              Campos::formatados({F::text(), F::date(), F::text(60), F::text(60)}));
    // Written when any asset's use named a cost centre, not only the last one's.
    r0600.condicao = [](efd::Execucao& e) { return temCiap(e) && e.Contador("0305") > 0; };
    l.substitui(r0600);
}

void ReconstroiBloco0(efd::Layout& l) {
    l.sql("Q_Registro0005", sqlRegistro0005(l));
    l.sql("Q_Inscricao_0150", sqlInscricoes0150(l));
    l.sql("Q_Registro0190", sqlRegistro0190(l));
    l.sql("Q_Registro0200", sqlRegistro0200(l));
    l.sql("Q_Registro0400", sqlRegistro0400(l));
}

} // namespace efd203
