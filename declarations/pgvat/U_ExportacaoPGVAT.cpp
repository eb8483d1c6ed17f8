#include "declarations/pgvat/U_ExportacaoPGVAT.h"

#include "frame/GrupoEmpresas.h"
#include "frame/InscricaoParticipante.h"
#include "frame/U_Preview.h"
#include "frame/U_RotinasBanco.h"
#include "frame/U_RotinasTexto.h"
#include "platform/db/Database.h"
#include "platform/db/FieldValue.h"
#include "platform/text/FieldFormat.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>
#include <vector>

TF_ExportacaoPGVAT* F_ExportacaoPGVAT = nullptr;

namespace {

using text::FieldFormat;

// One column of a record: its format, and whether a Null stands for the single blank the layout
// writes for a field left empty on purpose (the COD_SIT rules of 5200 and 5400).
struct Coluna {
    FieldFormat formato;
    bool nuloEmBranco = false;
};

Coluna texto() {
    return {FieldFormat::plain()};
}
Coluna valor() {
    return {FieldFormat::money()};
}
Coluna data() {
    return {FieldFormat::date()};
}
// Quantities arrive truncated to three decimals and are written with two.
Coluna quantidade() {
    return {FieldFormat::decimal(2, text::Rounding::HalfAwayFromZero)};
}
Coluna branco(Coluna c) {
    c.nuloEmBranco = true;
    return c;
}
std::vector<Coluna> textos(int n) {
    return std::vector<Coluna>(static_cast<std::size_t>(n), texto());
}

const std::vector<Coluna> k0000 = {texto(), texto(), texto(), texto(), {FieldFormat::monthYear()},
                                   texto(), texto(), texto()};
const std::vector<Coluna> k5200 = {texto(),         texto(),         branco(data()),  {FieldFormat::zeroPadded(2)},
                                   texto(),         texto(),         branco(texto()), branco(data()),
                                   branco(valor()), branco(valor()), branco(valor()), texto()};
const std::vector<Coluna> k5220 = {texto(), {FieldFormat::zeroPadded(4)}, texto(), quantidade(), valor(), valor(),
                                   valor()};
const std::vector<Coluna> k5400 = {texto(),         branco(data()),  {FieldFormat::zeroPadded(2)},
                                   texto(),         texto(),         branco(texto()),
                                   branco(data()),  branco(valor()), branco(valor()),
                                   branco(valor()), texto()};
const std::vector<Coluna> k5440 = {texto(), {FieldFormat::zeroPadded(4)}, texto(), quantidade(), valor(), valor(),
                                   valor(), valor()};
const std::vector<Coluna> k5800 = {texto(), valor(), texto()};

// The current row of a record source as the line writer reads it: each value formatted as its
// column declares, with what could break the line turned into blanks.
class LinhaPGVAT : public FonteLinha {
public:
    LinhaPGVAT(db::Query& q, const std::vector<Coluna>& colunas) : q_(q), colunas_(colunas) {}
    std::string TextoColuna(int i) const override {
        const auto v = db::ToFieldValue(q_.Fields(i).AsVariant());
        const Coluna& c = colunas_.at(static_cast<std::size_t>(i));
        if (c.nuloEmBranco && std::holds_alternative<std::monostate>(v)) return " ";
        try {
            return LimpaValor(c.formato.format(v));
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(q_.Name + ", " + q_.Fields(i).FieldName() + ": " + e.what());
        }
    }

private:
    db::Query& q_;
    const std::vector<Coluna>& colunas_;
};

class LinhaMontada : public FonteLinha {
public:
    explicit LinhaMontada(const std::vector<std::string>& campos) : campos_(campos) {}
    std::string TextoColuna(int i) const override { return LimpaValor(campos_.at(static_cast<std::size_t>(i))); }

private:
    const std::vector<std::string>& campos_;
};

std::string grupo() {
    return "(" + frame::SqlGrupoEmpresas("codigo_empresa") + ")";
}
std::string noPeriodo(const std::string& coluna) {
    return coluna + " >= CAST(:data_inicial AS timestamp) AND " + coluna +
           " < CAST(:data_final AS timestamp) + interval '1 day'";
}

// The documents of the file: entries by their entry date, exits by their issue date.
const char* const kModelos = "('C100', 'C500', 'D100', 'D500')";
std::string entradas(const char* v = "v") {
    return std::string(v) + ".codigo_empresa IN " + grupo() + " AND " + noPeriodo(std::string(v) + ".data_saida_entrada") +
           " AND " + v + ".registro_efd IN " + kModelos;
}
std::string saidas(const char* v = "v", const char* modelos = kModelos) {
    return std::string(v) + ".codigo_empresa IN " + grupo() + " AND " + noPeriodo(std::string(v) + ".data_emissao") +
           " AND " + v + ".registro_efd IN " + modelos;
}
const char* const kCancelada = "('02', '03', '04', '05')";

// An item's code: a material's "M" prefix becomes "99"; an entry line without product is its material.
const char* const kCodigoItem = "CASE WHEN v.codigo_produto LIKE 'M%' THEN '99' || substr(v.codigo_produto, 2)"
                                "     WHEN v.codigo_produto IS NULL THEN '99' || CAST(v.codigo_material AS varchar)"
                                "     ELSE v.codigo_produto END";

// Export lines and assets keep their product code as stored.
const char* const kCodigoBem = "coalesce(v.codigo_produto, '99' || CAST(v.codigo_material AS varchar))";

const char* const kRegistro0000 = R"(
SELECT '0000', 'PRODCRED', '01', lpad(CAST(:codigo_finalidade AS varchar), 2, '0'), a.data_inicial,
       substr(e.razao_social, 1, 100),
       CASE WHEN e.tipo_pessoa = 'J' THEN translate(e.cgc, './-', '') ELSE ' ' END,
       coalesce(translate(e.inscricao_estadual, './-', ''), ' ')
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
  JOIN norda_fin.cep c ON c.cep = e.cep
  JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade
 WHERE a.id_apuracao_icms = CAST(:id_apuracao_icms AS numeric)
)";

// The assets of the company on the CIAP in the period and not written off in it: their entry
// notes name participants and items too.
// `juncao` joins what the source reads to the asset `b`.
std::string bensDoPeriodo(const std::string& juncao) {
    return "  FROM norda_fis.bem b" + juncao + " WHERE b.codigo_empresa IN " +
           grupo() +
           "   AND NOT (coalesce(b.data_baixa, CAST(:data_final AS timestamp) + interval '1 day') >="
           "              CAST(:data_inicial AS timestamp)"
           "        AND coalesce(b.data_baixa, CAST(:data_final AS timestamp) + interval '1 day') <"
           "              CAST(:data_final AS timestamp) + interval '1 day')"
           "   AND EXISTS (SELECT 1 FROM norda_fis.conta_corrente_ciap cc JOIN norda_fis.bem cb ON cb.id_bem = cc.id_bem"
           "                WHERE cc.id_bem = b.id_bem AND cb.codigo_empresa = CAST(:codigo_empresa AS integer)"
           "                  AND " +
           noPeriodo("cc.data_referencia") + ")";
}

// The participants of the month's documents and of the assets' entries, one row per code: the
// one of its earliest document. `vazio` is what an empty column holds (the assets' rows have
// empty texts where the documents' have a blank).
std::string inscricao0150() {
    auto fonte = [](const std::string& origem, int ordem, const char* data, const std::string& vazio) {
        return "SELECT CAST(en.codigo_entidade AS varchar) AS cod_part, en.codigo_entidade AS id_entidade,"
               "       substr(trim(en.nome), 1, 100) AS nome,"
               "       lpad(CAST(coalesce(en.codigo_pais, 1058) AS varchar), 5, '0') AS cod_pais,"
               "       CASE WHEN en.tipo_entidade = 'J' THEN translate(v.cpf_cnpj, './-', '') ELSE " +
               vazio +
               " END AS cnpj,"
               "       CASE WHEN en.tipo_entidade = 'F' THEN translate(v.cpf_cnpj, './-', '') ELSE " +
               vazio +
               " END AS cpf,"
               "       CASE WHEN upper(trim(v.rg_inscricao)) = 'ISENTO' THEN " +
               vazio + "            WHEN en.tipo_entidade = 'J' THEN coalesce(translate(v.rg_inscricao, './-', ''), " +
               vazio + ")            ELSE " + vazio +
               " END AS ie,"
               "       CASE WHEN en.tipo_entidade = 'E' THEN " +
               vazio +
               "            ELSE lpad(CAST(ci.codigo_municipio_ibge AS varchar), 7, '0') END AS cod_mun, " +
               vazio + " AS suframa, trim(en.endereco) AS \"END\", substr(trim(en.numero), 1, 10) AS num," +
               "       en.tipo_entidade AS tipo, " + vazio +
               " AS compl, coalesce(v.uf, en.uf) AS uf, v.origem,"
               "       trim(en.bairro) AS bairro,"
               "       (SELECT CAST(cl.codigo_cliente AS varchar) FROM norda_fin.cliente cl"
               "         WHERE cl.codigo_cliente = en.codigo_entidade) AS codigo_cliente,"
               "       en.cep AS cep_dest, en.telefone AS fone, " +
               std::to_string(ordem) + " AS fonte, v." + data + " AS data, v.id_nota_fiscal" + origem;
    };
    const std::string participante = "  JOIN norda_ven.entidade en ON en.codigo_entidade = v.id_entidade"
                                     "  LEFT JOIN norda_fin.cidade ci ON ci.id_cidade = en.id_cidade";
    const std::string documentos = "  FROM norda_fis.v_nota_item_icms v" + participante + " WHERE ";
    // The asset's entry note, as `v`.
    const std::string bens = bensDoPeriodo("  JOIN norda_mat.item_entrada bi ON bi.id_item_nota = b.sequencial_item_entrada"
                                           "  JOIN norda_nfe.nota_fiscal v ON v.id_nota_fiscal = bi.id_nota_fiscal" +
                                           participante);
    return "SELECT cod_part, id_entidade, nome, cod_pais, cnpj, cpf, ie, cod_mun, suframa, \"END\", num, tipo, compl,"
           "       uf, origem, bairro, codigo_cliente, cep_dest, fone"
           "  FROM (SELECT DISTINCT ON (cod_part) *"
           "          FROM (" +
           fonte(documentos + "v.tipo_documento = 0 AND " + entradas() + " AND v.cod_sit <> '02'", 1,
                 "data_saida_entrada", "' '") +
           " UNION ALL " +
           fonte(documentos + "v.tipo_documento = 1 AND " + saidas() + " AND v.cod_sit NOT IN " + kCancelada, 2,
                 "data_emissao", "' '") +
           " UNION ALL " + fonte(bens, 3, "data_saida_entrada", "''") +
           "               ) p"
           "         ORDER BY cod_part, fonte, data, id_nota_fiscal) u"
           " ORDER BY cod_part COLLATE ucs_basic";
}

const char* const kLimpa0150 = "DELETE FROM norda_nfe.temp_inscricao_estadual_0150";

const char* const kIncluir0150 = R"(
INSERT INTO norda_nfe.temp_inscricao_estadual_0150
       (inscricao_estadual_dest, tipo_dest, id_entidade_dest, nome_dest, codigo_pais_dest, cnpj_dest, cpf_dest,
        codigo_municipio_dest, suframa_dest, logradouro_dest, numero_dest, bairro_dest, codigo_cliente, uf_dest,
        cep, fone)
VALUES (:inscricao_estadual_dest, :tipo_dest, :id_entidade_dest, :nome_dest, :codigo_pais_dest, :cnpj_dest,
        :cpf_dest, :codigo_municipio_dest, :suframa_dest, :logradouro_dest, :numero_dest, :bairro_dest,
        :codigo_cliente, :uf_dest, :cep, :fone)
)";

// A participant abroad ("EX") has no document, registration, address or phone in the file.
const char* const kRegistro0150 = R"(
SELECT '0150', id_entidade_dest, nome_dest, codigo_pais_dest,
       CASE WHEN uf_dest = 'EX' THEN ' ' WHEN tipo_dest = 'J' THEN cnpj_dest ELSE cpf_dest END,
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE inscricao_estadual_dest END,
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE uf_dest END,
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE cep END,
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE logradouro_dest END,
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE numero_dest END,
       ' ',
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE bairro_dest END,
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE codigo_municipio_dest END,
       CASE WHEN uf_dest = 'EX' THEN ' ' ELSE fone END
  FROM norda_nfe.temp_inscricao_estadual_0150
 ORDER BY id_entidade_dest COLLATE ucs_basic
)";

// The items of the month's documents, export shipments and assets, one row per item code: the first line
// that names it.
std::string registro0300() {
    auto linhas = [](const std::string& origem, int ordem, const char* codigo = kCodigoItem) {
        return std::string("SELECT ") + codigo +
               " AS cod_item, v.cfop,"
               "       coalesce(nullif(trim(v.codigo_ncm), ''), fp.codigo_ncm, fm.codigo_ncm) AS ncm,"
               "       coalesce(te.codigo, CASE WHEN v.codigo_produto IS NULL THEN '07' ELSE '04' END) AS tipo_item,"
               "       coalesce(p.descricao, m.nome, v.descricao) AS descricao, m.codigo_material,"
               "       coalesce(v.unidade_medida, m.unidade_medida) AS unidade, " +
               std::to_string(ordem) +
               " AS fonte, v.id_item_nota" +
               origem.substr(0, origem.find(" WHERE ")) +
               "  LEFT JOIN norda_ven.produto p ON p.codigo_produto = v.codigo_produto"
               "  LEFT JOIN norda_mat.material m ON m.codigo_material = coalesce(v.codigo_material, p.codigo_material)"
               "  LEFT JOIN norda_mat.classificacao_fiscal fp ON fp.id_classificacao_fiscal = p.id_classificacao_fiscal"
               "  LEFT JOIN norda_mat.classificacao_fiscal fm ON fm.id_classificacao_fiscal = m.id_classificacao_fiscal"
               "  LEFT JOIN norda_fis.tipo_item_efd te ON te.id_tipo_item_efd = m.id_tipo_item_efd" +
               origem.substr(origem.find(" WHERE "));
    };
    const std::string documentos = "  FROM norda_fis.v_nota_item_icms v WHERE v.id_item_nota IS NOT NULL AND ";
    // The lines of the month's exit notes billed for an invoiced order shipped in a container of an
    // export invoice of the month (by its bill of lading).
    const std::string exportacoes = "  FROM norda_ven.invoice inv"
                                    "  JOIN norda_ven.container ct ON ct.id_invoice = inv.id_invoice"
                                    "  JOIN norda_ven.ordem_venda ov ON ov.id_ordem_venda = ct.id_ordem_venda"
                                    "   AND ov.situacao = 'F'"
                                    "  JOIN norda_mat.nota_saida ns ON ns.id_nota_fiscal = ov.id_nota_fiscal"
                                    "  JOIN norda_fis.v_nota_saida_icms v ON v.id_nota_fiscal = ns.id_nota_fiscal"
                                    " WHERE v.id_item_nota IS NOT NULL AND " +
                                    noPeriodo("inv.data_bl") + " AND v.codigo_empresa IN " + grupo() + " AND " +
                                    noPeriodo("v.data_emissao") + " AND v.cod_sit NOT IN " + kCancelada;
    // The asset's own line, as `v`.
    const std::string linhasBens =
        bensDoPeriodo("  JOIN norda_mat.item_entrada v ON v.id_item_nota = b.sequencial_item_entrada");
    const std::string servico = "cfop IN (2356, 1356, 3356, 1306, 2306)";
    return "SELECT '0300', cod_item,"
           "       CASE WHEN " +
           servico +
           " THEN ''"
           "            ELSE substr(replace(replace("
           "                   CASE WHEN ncm IS NULL AND tipo_item NOT IN ('07', '08', '09', '10', '99')"
           "                        THEN coalesce('I' || CAST(codigo_material AS varchar), norda.tira_acento(descricao))"
           "                        ELSE lpad(norda.so_numero(ncm), 8, '0') END, '.', ''), ' ', ''), 1, 8) END,"
           "       CASE WHEN cfop IN (2356, 1356, 3356) THEN 'SERVIÇO DE TRANSPORTE'"
           "            WHEN cfop IN (1306, 2306) THEN 'SERVIÇO DE COMUNICAÇÃO'"
           "            ELSE substr(trim(translate(norda.tira_acento(descricao), E'\\r\\n\\t', '')), 1, 250) END,"
           "       CASE WHEN " +
           servico +
           " THEN '' ELSE substr(replace(unidade, ' ', ''), 1, 6) END"
           "  FROM (SELECT DISTINCT ON (cod_item) *"
           "          FROM (" +
           linhas(documentos + "v.tipo_documento = 0 AND " + entradas() + " AND v.cod_sit <> '02'", 1) +
           " UNION ALL " +
           linhas(documentos + "v.tipo_documento = 1 AND " + saidas("v", "('C100', 'C400', 'C500', 'D100', 'D500')") +
                      " AND v.cod_sit NOT IN " + kCancelada,
                  2) +
           " UNION ALL " + linhas(exportacoes, 3, kCodigoBem) + " UNION ALL " + linhas(linhasBens, 4, kCodigoBem) +
           "               ) l"
           "         ORDER BY cod_item, fonte, id_item_nota) i"
           " ORDER BY cod_item COLLATE ucs_basic";
}

// One line per document, its amounts summed over its lines. `entrada`: the entries of 5200
// (with the indicator column and the CT-e's key), else the exits of 5400.
std::string documentos(bool entrada) {
    const std::string anulada = "v.cod_sit IN ('02', '03', '04', '05')";
    const std::string semValores = "v.cod_sit IN ('02', '03', '04', '05', '08')";
    const std::string data = "CASE WHEN v.tipo_documento = 1 THEN v.data_emissao"
                             "     ELSE greatest(v.data_saida_entrada, v.data_emissao) END";
    const std::string tipos = entrada ? "('31', '32')" : "('31')";
    return std::string("SELECT '") + (entrada ? "5200', '0'," : "5400',") +
           "       CASE WHEN " + anulada + " THEN NULL ELSE v.data_emissao END,"
           "       v.codigo_chave,"
           "       lpad(substr(replace(coalesce(v.serie, ''), ' ', ''), 1, 3), 3, ' '),"
           "       substr(v.documento, 1, 9),"
           "       CASE WHEN " + anulada + " THEN NULL ELSE v.cod_part END,"
           "       CASE WHEN " + semValores + " THEN NULL ELSE " + data + " END,"
           "       CASE WHEN " + semValores + " THEN NULL ELSE v.valor_total END,"
           "       CASE WHEN " + semValores + " THEN NULL ELSE sum(coalesce(v.base_calculo_icms, 0)) END,"
           "       CASE WHEN " + semValores + " THEN NULL ELSE sum(coalesce(v.valor_icms, 0)) END,"
           "       CASE WHEN v.codigo_chave IN " + tipos +
           "             AND (CAST(:data_inicial AS timestamp) >= '2012-04-01' OR v.emitente = 0)"
           "            THEN v.chave_acesso ELSE '' END,"
           "       v.id_nota_fiscal"
           "  FROM norda_fis.v_nota_item_icms v"
           " WHERE v.tipo_documento = " + (entrada ? "0 AND " + entradas() : "1 AND " + saidas()) +
           "   AND v.cod_sit <> '02'"
           " GROUP BY v.id_nota_fiscal, v.cod_sit, v.data_emissao, v.data_saida_entrada, v.tipo_documento,"
           "          v.codigo_chave, v.serie, v.documento, v.cod_part, v.valor_total, v.emitente, v.chave_acesso"
           " ORDER BY " + data + ", v.documento, v.id_nota_fiscal";
}

const char* const kSemQuantidade = "(1306, 1356, 1604, 2306, 2356, 3356)";

std::string registro5220() {
    return std::string("SELECT '5220', v.cfop, CASE WHEN v.cfop = 1604 THEN NULL ELSE ") + kCodigoItem +
           " END,"
           "       CASE WHEN v.cfop IN " + kSemQuantidade + " THEN NULL ELSE trunc(v.quantidade, 3) END,"
           "       v.total_item, v.base_calculo_icms, CASE WHEN v.cfop = 1604 THEN 0 ELSE v.aliquota_icms END"
           "  FROM norda_fis.v_nota_entrada_icms v"
           " WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND v.id_item_nota IS NOT NULL"
           "   AND v.cod_sit NOT IN " + kCancelada + " AND v.quantidade > 0"
           " ORDER BY v.numero_item, v.id_item_nota";
}

std::string registro5440() {
    return std::string("SELECT '5440', v.cfop, ") + kCodigoItem +
           ", trunc(v.quantidade, 3), v.total_item + coalesce(v.valor_frete, 0), v.base_calculo_icms,"
           "       v.aliquota_icms, v.valor_icms"
           "  FROM norda_fis.v_nota_saida_icms v"
           " WHERE v.id_nota_fiscal = CAST(:id_nota_fiscal AS numeric) AND v.id_item_nota IS NOT NULL"
           "   AND v.cod_sit NOT IN " + kCancelada + " AND v.quantidade > 0"
           " ORDER BY v.numero_item, v.id_item_nota";
}

std::string registro5800() {
    return "SELECT '5800', i.valor, h.descricao_fundamentacao_legal"
           "  FROM norda_fis.apuracao_icms_item i"
           "  JOIN norda_fis.apuracao_icms a ON a.id_apuracao_icms = i.id_apuracao_icms"
           "  JOIN norda_fis.historico_icms h ON h.id_historico_icms = i.id_historico_icms"
           " WHERE i.id_apuracao_icms = CAST(:id_apuracao AS numeric) AND h.tipo = 'C'"
           "   AND a.codigo_empresa IN (" + frame::SqlGrupoEmpresas("CODIGO_EMPRESA") + ")"
           " ORDER BY i.id_apuracao_icms_item";
}

const char* const kRegistro9900 = R"(
SELECT '9900', caracter, CAST(trunc(numero) AS bigint)
  FROM norda.clausula_in
 WHERE chave = 2 AND numero > 0
 ORDER BY caracter COLLATE ucs_basic
)";

// The four lists of the report, with their titles and captions; equal rows are counted.
std::string inscricao() {
    return R"(
SELECT relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf,
       codigo, nome, rg_inscricao, uf, count(*) AS contador
  FROM (SELECT 'Inconsistências Inscrição Estadual' AS relatorio,
               'Código' AS coluna_codigo, 'Nome' AS coluna_nome, 'Inscrição' AS coluna_detalhe, 'UF' AS coluna_uf,
               CAST(e.codigo_entidade AS varchar) AS codigo, e.nome, e.rg_inscricao, e.uf
          FROM norda.clausula_in c
          JOIN norda_ven.entidade e ON e.id_entidade = c.numero
         WHERE c.chave = 7
        UNION ALL
        SELECT 'Inconsistências NCM', 'Código', 'Nome', ' ', ' ',
               CAST(m.codigo_material AS varchar), m.nome, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_mat.material m ON m.codigo_material = c.numero
         WHERE c.chave = 8
        UNION ALL
        SELECT 'Inconsistências NCM', 'Código', 'Nome', ' ', ' ',
               CAST(i.codigo_material AS varchar), i.descricao, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda_nfe.nota_fiscal n
          JOIN norda_nfe.item_nota i ON i.id_nota_fiscal = n.id_nota_fiscal
          JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
         WHERE n.codigo_empresa IN ()" +
           frame::SqlGrupoEmpresas("codigo_empresa") + R"()
           AND n.tipo_documento = 0 AND c.gera_registro_0200 = 1
           AND greatest(n.data_saida_entrada, n.data_emissao) >= CAST(:data_inicial AS timestamp)
           AND greatest(n.data_saida_entrada, n.data_emissao) < CAST(:data_final AS timestamp) + interval '1 day'
           AND nullif(trim(i.codigo_ncm), '') IS NULL
           AND i.descricao IN (SELECT k.caracter FROM norda.clausula_in k WHERE k.chave = 9)
           -- Tested once first: with no description listed the month's incoming items are not walked.
           AND EXISTS (SELECT 1 FROM norda.clausula_in k WHERE k.chave = 9)
        UNION ALL
        SELECT 'Notas de Saída do Tipo ECF com Série não Parametrizada no Cadastro de Equipamento ECF',
               'Número Nota Saída', 'Serie Nota ', ' ', ' ',
               n.documento, n.serie, CAST(NULL AS varchar), CAST(NULL AS varchar)
          FROM norda.clausula_in c
          JOIN norda_nfe.nota_fiscal n ON n.id_nota_fiscal = c.numero
         WHERE c.chave = 12) l
 GROUP BY relatorio, coluna_codigo, coluna_nome, coluna_detalhe, coluna_uf, codigo, nome, rg_inscricao, uf
 ORDER BY relatorio, codigo, nome, rg_inscricao, uf
)";
}

std::string textoDe(const db::Variant& v) {
    return v.isNull() ? std::string() : v.toString();
}

} // namespace

TF_ExportacaoPGVAT::TF_ExportacaoPGVAT(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao,
                                       text::DateTime dataInicial, text::DateTime dataFinal,
                                       const std::string& caminhoArquivo)
    : TF_Print_Form5(AOwner, "F_ExportacaoPGVAT"), v_CodigoEmpresa(CodigoEmpresa), v_idApuracaoIcms(IdApuracao),
      v_DataInicial(dataInicial), v_DataFinal(dataFinal), v_caminhoArquivo(TiraBrancos(caminhoArquivo)) {
    SetCaption("PGVAT Versão 1.0.0.2");
    B_Imprime->SetCaption("&Gerar Arquivo");
    B_Imprime->SetHint("Gerar arquivo");
    B_Visualiza->SetVisible(false);
    ToolBar1->SetButtonWidth(96);

    cxRadioGroup1 = new ui::RadioGroup(this, "cxRadioGroup1", "Finalidade do Arquivo");
    cxRadioGroup1->SetItems({"Remessa do Arquivo Original", "Remessa do Arquivo Substituto"});
    cxRadioGroup1->SetItemIndex(0);
    cxRadioGroup1->SetBounds(8, 40, 300, 70);
    SetWidth(330);
    SetHeight(160);

    const struct {
        db::Query& q;
        const char* nome;
        std::string sql;
    } fontes[] = {{Q_Registro0000, "Q_Registro0000", kRegistro0000},
                  {Q_Inscricao_0150, "Q_Inscricao_0150", inscricao0150()},
                  {Q_Registro0150, "Q_Registro0150", kRegistro0150},
                  {Q_Registro0300, "Q_Registro0300", registro0300()},
                  {Q_Registro5200, "Q_Registro5200", documentos(true)},
                  {Q_Registro5220, "Q_Registro5220", registro5220()},
                  {Q_Registro5400, "Q_Registro5400", documentos(false)},
                  {Q_Registro5440, "Q_Registro5440", registro5440()},
                  {Q_Registro5800, "Q_Registro5800", registro5800()},
                  {Q_Registro9900, "Q_Registro9900", kRegistro9900},
                  {Q_Inscricao, "Q_Inscricao", inscricao()}};
    for (const auto& f : fontes) {
        f.q.Name = f.nome;
        f.q.SQL.SetText(f.sql);
    }
    frame::MontaRelatorioInscricao(RB_Inscricao, linhasInscricao_);
}

void TF_ExportacaoPGVAT::IncluirClausulaIN(int chave, const std::string& caracter, double numero) {
    frame::IncluiClausulaIN(*db::Database::Find("Data_Base"), chave, db::Variant(caracter), db::Variant(numero));
}

void TF_ExportacaoPGVAT::periodo(db::Query& q) {
    q.Close();
    q.ParamByName("codigo_empresa").AsInteger(v_CodigoEmpresa);
    q.ParamByName("data_inicial").AsDateTime(v_DataInicial);
    q.ParamByName("data_final").AsDateTime(v_DataFinal);
    q.Open();
}

void TF_ExportacaoPGVAT::grava(db::Query& q, TextFile& arquivo, double& contador) {
    const std::vector<Coluna>* colunas = nullptr;
    std::vector<Coluna> simples;
    if (&q == &Q_Registro0000)
        colunas = &k0000;
    else if (&q == &Q_Registro5200)
        colunas = &k5200;
    else if (&q == &Q_Registro5220)
        colunas = &k5220;
    else if (&q == &Q_Registro5400)
        colunas = &k5400;
    else if (&q == &Q_Registro5440)
        colunas = &k5440;
    else if (&q == &Q_Registro5800)
        colunas = &k5800;
    else {
        // The other sources are text throughout; the document id after the fields is not written.
        simples = textos(q.FieldCount());
        colunas = &simples;
    }
    GravaLinhaArquivo(LinhaPGVAT(q, *colunas), static_cast<int>(colunas->size()), "|", arquivo, 0);
    ++contador;
    ++linhasBloco_;
    ++linhasArquivo_;
}

void TF_ExportacaoPGVAT::gravaMontada(const std::vector<std::string>& campos, TextFile& arquivo) {
    GravaLinhaArquivo(LinhaMontada(campos), static_cast<int>(campos.size()), "|", arquivo, 0);
    ++linhasArquivo_;
}

void TF_ExportacaoPGVAT::B_ImprimeClick(ui::Object* Sender) {
    TF_Print_Form5::B_ImprimeClick(Sender);
    try {
        geraArquivo();
        resultado_ = frame::ResultadoExportacao::Gerado;
        mostraInconsistencias();
        ui::dialogs().MessageDlg("Processamento Concluído!", ui::MsgDlgType::Information, ui::mbOK);
    } catch (...) {
        if (resultado_ != frame::ResultadoExportacao::Gerado) resultado_ = frame::ResultadoExportacao::Falhou;
        ui::dialogs().MessageDlg("Erro ao tentar gerar o arquivo!", ui::MsgDlgType::Information, ui::mbOK);
        throw;
    }
}

void TF_ExportacaoPGVAT::geraArquivo() {
    v_Registro0000 = v_Registro0001 = v_Registro0150 = v_Registro0300 = v_Registro5001 = v_Registro5200 =
        v_Registro5220 = v_Registro5400 = v_Registro5440 = v_Registro5800 = v_Registro9001 = v_Registro9900 = 0;
    linhasBloco_ = linhasArquivo_ = 0;
    db::Database& banco = *db::Database::Find("Data_Base");

    // The file takes the path's place only when it is whole; a failed run leaves the earlier one.
    TextFile arquivo;
    arquivo.Rewrite(v_caminhoArquivo);

    // Keys 8, 9 and 12 are other exporters' lists: cleared so the report shows this run's findings.
    for (int chave : {2, 7, 8, 9, 12})
        ExcluiClausulaIN(chave);

    // ---- block 0
    Q_Registro0000.Close();
    Q_Registro0000.ParamByName("id_apuracao_icms").AsInteger(v_idApuracaoIcms);
    Q_Registro0000.ParamByName("codigo_finalidade").AsInteger(cxRadioGroup1->ItemIndex() + 1);
    Q_Registro0000.Open();
    if (Q_Registro0000.Eof())
        throw std::runtime_error("Empresa sem CEP/cidade cadastrados! O registro 0000 não pode ser gerado.");
    grava(Q_Registro0000, arquivo, v_Registro0000);
    Q_Registro0000.Close();
    IncluirClausulaIN(2, "0000", v_Registro0000);

    gravaMontada({"0001", "0"}, arquivo);
    ++v_Registro0001;
    ++linhasBloco_;
    IncluirClausulaIN(2, "0001", v_Registro0001);

    {
        db::Query limpa(banco);
        limpa.SQL.SetText(kLimpa0150);
        limpa.ExecSQL();
    }
    v_inscricao_estadual.clear();
    db::Query inclui(banco);
    inclui.Name = "Q_Incluir_Inscricao_0150";
    inclui.SQL.SetText(kIncluir0150);
    periodo(Q_Inscricao_0150);
    for (; !Q_Inscricao_0150.Eof(); Q_Inscricao_0150.Next()) {
        auto col = [&](const char* nome) { return Q_Inscricao_0150.FieldByName(nome).AsVariant(); };
        v_inscricao_estadual = frame::EscolheInscricao(banco, textoDe(col("tipo")), textoDe(col("origem")),
                                                       textoDe(col("ie")), textoDe(col("uf")), col("id_entidade"));
        inclui.ParamByName("inscricao_estadual_dest").AsString(v_inscricao_estadual);
        const struct {
            const char* parametro;
            const char* coluna;
        } copias[] = {{"tipo_dest", "tipo"},          {"id_entidade_dest", "cod_part"},
                      {"nome_dest", "nome"},          {"codigo_pais_dest", "cod_pais"},
                      {"cnpj_dest", "cnpj"},          {"cpf_dest", "cpf"},
                      {"codigo_municipio_dest", "cod_mun"}, {"suframa_dest", "suframa"},
                      {"logradouro_dest", "END"},     {"numero_dest", "num"},
                      {"bairro_dest", "bairro"},      {"codigo_cliente", "codigo_cliente"},
                      {"uf_dest", "uf"},              {"cep", "cep_dest"},
                      {"fone", "fone"}};
        for (const auto& c : copias)
            inclui.ParamByName(c.parametro).AsVariant(col(c.coluna));
        inclui.ExecSQL();
    }
    Q_Inscricao_0150.Close();

    Q_Registro0150.Close();
    Q_Registro0150.Open();
    for (; !Q_Registro0150.Eof(); Q_Registro0150.Next())
        grava(Q_Registro0150, arquivo, v_Registro0150);
    Q_Registro0150.Close();
    IncluirClausulaIN(2, "0150", v_Registro0150);

    periodo(Q_Registro0300);
    for (; !Q_Registro0300.Eof(); Q_Registro0300.Next())
        grava(Q_Registro0300, arquivo, v_Registro0300);
    Q_Registro0300.Close();
    IncluirClausulaIN(2, "0300", v_Registro0300);

    gravaMontada({"0990", std::to_string(linhasBloco_ + 1)}, arquivo);
    IncluirClausulaIN(2, "0990", 1);

    // ---- block 5
    periodo(Q_Registro5200);
    periodo(Q_Registro5400);
    const bool temDocumentos = !Q_Registro5200.Eof() || !Q_Registro5400.Eof();
    gravaMontada({"5001", temDocumentos ? "0" : "1"}, arquivo);
    ++v_Registro5001;
    linhasBloco_ = 1;
    IncluirClausulaIN(2, "5001", v_Registro5001);

    for (; !Q_Registro5200.Eof(); Q_Registro5200.Next()) {
        grava(Q_Registro5200, arquivo, v_Registro5200);
        Q_Registro5220.Close();
        Q_Registro5220.ParamByName("id_nota_fiscal").AsVariant(Q_Registro5200.FieldByName("ID_NOTA_FISCAL").AsVariant());
        Q_Registro5220.Open();
        for (; !Q_Registro5220.Eof(); Q_Registro5220.Next())
            grava(Q_Registro5220, arquivo, v_Registro5220);
        Q_Registro5220.Close();
    }
    Q_Registro5200.Close();
    IncluirClausulaIN(2, "5200", v_Registro5200);
    IncluirClausulaIN(2, "5220", v_Registro5220);

    for (; !Q_Registro5400.Eof(); Q_Registro5400.Next()) {
        grava(Q_Registro5400, arquivo, v_Registro5400);
        Q_Registro5440.Close();
        Q_Registro5440.ParamByName("id_nota_fiscal").AsVariant(Q_Registro5400.FieldByName("ID_NOTA_FISCAL").AsVariant());
        Q_Registro5440.Open();
        for (; !Q_Registro5440.Eof(); Q_Registro5440.Next())
            grava(Q_Registro5440, arquivo, v_Registro5440);
        Q_Registro5440.Close();
    }
    Q_Registro5400.Close();
    IncluirClausulaIN(2, "5400", v_Registro5400);
    IncluirClausulaIN(2, "5440", v_Registro5440);

    Q_Registro5800.Close();
    Q_Registro5800.ParamByName("CODIGO_EMPRESA").AsInteger(v_CodigoEmpresa);
    Q_Registro5800.ParamByName("ID_APURACAO").AsInteger(v_idApuracaoIcms);
    Q_Registro5800.Open();
    for (; !Q_Registro5800.Eof(); Q_Registro5800.Next())
        grava(Q_Registro5800, arquivo, v_Registro5800);
    Q_Registro5800.Close();
    IncluirClausulaIN(2, "5800", v_Registro5800);

    gravaMontada({"5990", std::to_string(linhasBloco_ + 1)}, arquivo);
    IncluirClausulaIN(2, "5990", 1);

    // ---- block 9: 9990 counts 9001, the 9900 lines and itself.
    gravaMontada({"9001", "0"}, arquivo);
    ++v_Registro9001;
    linhasBloco_ = 1;
    IncluirClausulaIN(2, "9001", v_Registro9001);

    Q_Registro9900.Close();
    Q_Registro9900.Open();
    for (; !Q_Registro9900.Eof(); Q_Registro9900.Next())
        grava(Q_Registro9900, arquivo, v_Registro9900);
    Q_Registro9900.Close();
    const int linhas9900 = static_cast<int>(v_Registro9900);
    gravaMontada({"9900", "9900", std::to_string(linhas9900 + 3)}, arquivo);
    gravaMontada({"9900", "9990", "1"}, arquivo);
    gravaMontada({"9900", "9999", "1"}, arquivo);
    linhasBloco_ += 3;
    gravaMontada({"9990", std::to_string(linhasBloco_ + 1)}, arquivo);
    gravaMontada({"9999", std::to_string(linhasArquivo_ + 1)}, arquivo);

    arquivo.CloseFile();
}

void TF_ExportacaoPGVAT::mostraInconsistencias() {
    periodo(Q_Inscricao);
    const bool tem = !Q_Inscricao.Eof();
    if (tem && ui::dialogs().MessageDlg("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?",
                                        ui::MsgDlgType::Information, ui::mbYesNo) == ui::mrYes) {
        F_Preview = new TF_Preview(this);
        try {
            F_Preview->Execute(RB_Inscricao);
        } catch (...) {
            F_Preview->Release();
            F_Preview = nullptr;
            throw;
        }
        F_Preview->Release();
        F_Preview = nullptr;
    }
    Q_Inscricao.Close();
}
