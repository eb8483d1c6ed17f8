#include "efd/v002-004/Notas203.h"

#include "efd/engine/Layout.h"

namespace efd203 {

std::string SqlDataDaNota(const std::string& n) {
    return "CASE " + n + ".tipo_documento WHEN 0 THEN greatest(" + n + ".data_saida_entrada, " + n +
           ".data_emissao) ELSE " + n + ".data_emissao END";
}

std::string SqlPerfilDoArquivo() {
    return "coalesce(nullif(trim((SELECT " + efd::Trecho(kTrechoPerfil) +
           " FROM norda_fis.empresa e WHERE e.codigo_empresa = CAST(:codigo_empresa AS integer))), ''), 'B')";
}

std::string SqlNoPeriodo(const std::string& coluna) {
    return coluna + " >= CAST(:data_inicial AS timestamp) AND " + coluna +
           " < CAST(:data_final AS timestamp) + interval '1 day'";
}

std::string SqlNotaNoPeriodo(const std::string& n) {
    return SqlNoPeriodo(SqlDataDaNota(n));
}

std::string SqlCategorias(const std::string& n) {
    return " LEFT JOIN norda_mat.categoria_nota_entrada ce"
           "        ON " + n + ".tipo_documento = 0 AND ce.sequencial_categoria_entrada = " + n +
           ".sequencial_categoria_entrada"
           " LEFT JOIN norda_ven.categoria_pedido cp"
           "        ON " + n + ".tipo_documento = 1 AND cp.sequencial_categoria_pedido = " + n +
           ".sequencial_categoria_pedido";
}

std::string SqlBandeira(const std::string& registro) {
    return "coalesce(ce.efd_registro" + registro + ", cp.efd_registro" + registro + ", 0) = 1";
}

std::string SqlNoLivro(const std::vector<std::string>& registros) {
    std::string s;
    for (const auto& r : registros) s += SqlBandeira(r) + " AND ";
    return "(" + s + "coalesce(ce.livro_fiscal, cp.livro_fiscal, 0) = 1)";
}

std::string SqlUtilizavel(const std::string& n, bool denegadaSoPropria) {
    const std::string situacao = "norda_nfe.situacao_nfe(" + n + ")";
    return "(" + situacao + " NOT IN ('C', 'I') AND (" + situacao + " <> 'G'" +
           (denegadaSoPropria ? " OR " + n + ".emitente <> 0" : std::string()) + "))";
}

std::string SqlModelo() {
    return "coalesce((SELECT trim(md.codigo) FROM norda_fis.modelo_documento_efd md"
           "          WHERE md.id_modelo_documento_efd = coalesce(ce.id_modelo_documento_efd, cp.id_modelo_documento_efd)"
           "            AND trim(md.codigo) IN ('01', '1B', '04', '55')), '55')";
}

std::string SqlRegraModelo(const std::string& n) {
    return "(" + SqlModelo() + " <> '55' OR " + n + ".emitente = 1)";
}

namespace {

// The kind of the material that decides a line's code: its product's material's, else its own material's.
std::string tipoDoMaterialDaLinha(const std::string& i) {
    return "coalesce((SELECT m.tipo_material FROM norda_ven.produto p JOIN norda_mat.material m"
           "            ON m.codigo_material = p.codigo_material WHERE p.codigo_produto = " + i +
           ".codigo_produto), (SELECT m.tipo_material FROM norda_mat.material m WHERE m.codigo_material = " + i +
           ".codigo_material))";
}

} // namespace

std::string SqlCodigoItemSaidaDe(const std::string& i) {
    const std::string material =
        "coalesce((SELECT p.codigo_material FROM norda_ven.produto p WHERE p.codigo_produto = " + i +
        ".codigo_produto), " + i + ".codigo_material)";
    return "CASE " + tipoDoMaterialDaLinha(i) +
           " WHEN 'P' THEN " + i + ".codigo_produto"
           " WHEN 'M' THEN CASE WHEN " + i + ".codigo_produto LIKE 'M%' THEN " + i +
           ".codigo_produto ELSE 'M' || CAST(" + material + " AS varchar) END"
           " WHEN 'S' THEN CASE WHEN " + i + ".codigo_produto LIKE 'M%' THEN " + i +
           ".codigo_produto ELSE 'M' || CAST(" + material + " AS varchar) END"
           " ELSE coalesce((SELECT p.codigo_produto FROM norda_ven.produto p WHERE p.codigo_produto = " + i +
           ".codigo_produto), coalesce(" + i + ".codigo_produto, '') || '-' || CAST(" + i + ".id_item_nota AS varchar)) END";
}

std::string SqlCodigoItemEntradaDe(const std::string& i, const std::string& n) {
    const std::string tipo =
        "(SELECT m.tipo_material FROM norda_mat.material m WHERE m.codigo_material = " + i + ".codigo_material)";
    const std::string doMaterial = "'M' || CAST(" + i + ".codigo_material AS varchar)";
    return "CASE WHEN " + n + ".origem = 'FE' THEN CASE WHEN " + i + ".codigo_produto LIKE 'E%' THEN " + i +
           ".codigo_produto ELSE 'E' || coalesce(" + i + ".codigo_produto, '') END"
           " ELSE CASE " + tipo +
           " WHEN 'M' THEN CASE WHEN " + i + ".codigo_produto LIKE 'M%' THEN " + i + ".codigo_produto ELSE " +
           doMaterial + " END"
           " WHEN 'S' THEN CASE WHEN " + i + ".codigo_produto LIKE 'M%' THEN " + i + ".codigo_produto ELSE " +
           doMaterial + " END"
           // A line of a product's material without its product code is declared under the material.
           " WHEN 'P' THEN coalesce(" + i + ".codigo_produto, " + doMaterial + ")"
           " ELSE CASE WHEN EXISTS (SELECT 1 FROM norda_ven.produto pp WHERE pp.codigo_material = " + i +
           ".codigo_material AND pp.principal = 1) THEN " + doMaterial +
           " ELSE coalesce('M' || " + i + ".codigo_produto, " + doMaterial + ") END END END";
}

// The layout's rule over the line's columns, as `x` (a layout of other codes replaces the fragment).
std::string SqlCodigoItemSaida(const std::string& i) {
    return "(SELECT " + efd::Trecho(kTrechoCodigoItemSaida) + " FROM (SELECT " + i + ".codigo_produto, " + i +
           ".codigo_material, " + i + ".id_item_nota) x)";
}

std::string SqlCodigoItemEntrada(const std::string& i, const std::string& n) {
    return "(SELECT " + efd::Trecho(kTrechoCodigoItemEntrada) + " FROM (SELECT " + i + ".codigo_produto, " + i +
           ".codigo_material, " + i + ".id_item_nota, " + n + ".origem) x)";
}

std::string SqlCodigoItem(const std::string& i, const std::string& n) {
    return "CASE " + n + ".tipo_documento WHEN 0 THEN " + SqlCodigoItemEntrada(i, n) + " ELSE " +
           SqlCodigoItemSaida(i) + " END";
}

} // namespace efd203

#include "efd/engine/Layout.h"

#include <algorithm>
#include <cctype>

namespace efd203 {

namespace {

// Whether the text names the parameter (":nome", not as the start of a longer name), in any case.
bool nomeia(const std::string& texto, const std::string& nome) {
    std::string t = texto, n = ":" + nome;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto p = t.find(n); p != std::string::npos; p = t.find(n, p + 1)) {
        const auto fim = p + n.size();
        if (fim >= t.size() || !(std::isalnum(static_cast<unsigned char>(t[fim])) || t[fim] == '_')) return true;
    }
    return false;
}

} // namespace

void LigaSoOQueOTextoNomeia(efd::Layout& l) {
    for (const auto& fonte : l.fontes()) {
        efd::Registro& r = l.registro(fonte);
        if (r.montada || r.parametros.empty()) continue;
        const std::string texto = l.expande(r.sql);
        std::erase_if(r.parametros, [&](const efd::Parametro& p) { return !nomeia(texto, p.nome); });
    }
}

} // namespace efd203
