#include "efd/v002-004/NotasC203.h"

#include "efd/v002-004/Notas203.h"

#include "efd/engine/Layout.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd203::notasC {

std::string SqlJuntaCategoria(const std::string& n) {
    return "\n  LEFT JOIN norda_mat.categoria_nota_entrada ce ON " + n + ".tipo_documento = 0"
           " AND ce.sequencial_categoria_entrada = " + n + ".sequencial_categoria_entrada"
           "\n  LEFT JOIN norda_ven.categoria_pedido cp ON " + n + ".tipo_documento = 1"
           " AND cp.sequencial_categoria_pedido = " + n + ".sequencial_categoria_pedido"
           "\n  LEFT JOIN norda_fis.modelo_documento_efd md"
           " ON md.id_modelo_documento_efd = coalesce(ce.id_modelo_documento_efd, cp.id_modelo_documento_efd)";
}

std::string SqlChave(const std::string& registro, bool livro) {
    // Only the category of the note's own kind is joined, so the first of the two is the note's.
    std::string t = "coalesce(ce.efd_registro" + registro + ", cp.efd_registro" + registro + ", 0) = 1";
    if (livro) t += " AND coalesce(ce.livro_fiscal, cp.livro_fiscal, 0) = 1";
    return t;
}

std::string SqlModeloCategoria() {
    return "nullif(trim(md.codigo), '')";
}

std::string SqlModeloNota() {
    return "CASE WHEN trim(md.codigo) IN ('01', '1B', '04', '55') THEN trim(md.codigo) ELSE '55' END";
}

std::string SqlSituacao(const std::string& n, bool oito) {
    const std::string s = "norda_nfe.situacao_nfe(" + n + ")";
    // A number the authority voided is not a document in force: it is written as voided.
    return "CASE WHEN " + s + " = 'C' THEN '02'"
           " WHEN " + s + " = 'G' AND " + n + ".emitente = 0 THEN '04'"
           " WHEN " + s + " = 'I' THEN '05'"
           " WHEN " + n + ".finalidade = 2 THEN '06'" +
           (oito ? " WHEN " + n + ".tipo_documento = 1 AND coalesce(cp.efd_registroc114, 0) = 1 THEN '08'" : std::string()) +
           " ELSE '00' END";
}

std::string SqlNoPeriodo(const std::string& n) {
    const std::string data = "CASE " + n + ".tipo_documento WHEN 0 THEN greatest(" + n + ".data_saida_entrada, " + n +
                             ".data_emissao) ELSE " + n + ".data_emissao END";
    return data + " >= CAST(:data_inicial AS timestamp) AND " + data +
           " < CAST(:data_final AS timestamp) + interval '1 day'";
}

std::string SqlDaEmpresa(const std::string& n) {
    return n + ".codigo_empresa IN (" + efd::Trecho(efd316::kEscopoEmpresas) + ")";
}

std::string SqlJuntaItem(const std::string& i) {
    return "\n  LEFT JOIN norda_ven.produto ip ON ip.codigo_produto = " + i + ".codigo_produto"
           "\n  LEFT JOIN norda_mat.material ipm ON ipm.codigo_material = ip.codigo_material"
           "\n  LEFT JOIN norda_mat.material im ON im.codigo_material = " + i + ".codigo_material";
}

std::string SqlCodigoItem(const std::string& i, const std::string& n) {
    // Block 0's rule, so that 0200 describes every code the block writes.
    return efd203::SqlCodigoItem(i, n);
}

std::string SqlDinheiro(const std::string& valor) {
    return "replace(to_char(trunc(CAST(" + valor + " AS numeric), 2), 'FM9999999999999990.00'), '.', ',')";
}

std::string SqlDinheiroArredondado(const std::string& valor) {
    return "replace(to_char(round(CAST(" + valor + " AS numeric), 2), 'FM9999999999999990.00'), '.', ',')";
}

std::string SqlQuantidade(const std::string& valor) {
    return "replace(to_char(trunc(CAST(" + valor + " AS numeric), 3), 'FM9999999999999990.000'), '.', ',')";
}

std::string SqlSimples(const std::string& valor) {
    return "replace(CAST(trim_scale(CAST(" + valor + " AS numeric)) AS varchar), '.', ',')";
}

std::string SqlData(const std::string& valor) {
    return "to_char(" + valor + ", 'DDMMYYYY')";
}

std::string SqlCst3(const std::string& cst) {
    return "lpad(nullif(trim(" + cst + "), ''), 3, '0')";
}

std::string SqlCst2(const std::string& cst) {
    return "lpad(nullif(trim(" + cst + "), ''), 2, '0')";
}

std::string SqlCfop(const std::string& cfop) {
    return "to_char(" + cfop + ", 'FM0000')";
}

std::string SqlCodigoInformacao(const std::string& id) {
    return "lpad(right(CAST(" + id + " AS varchar), 6), 6, '0')";
}

std::string SqlTextoComplementar(const std::string& n) {
    // A line break is a blank between the words it separated, as in the text's 0450 line.
    return "nullif(trim(substr(trim(regexp_replace(norda.tira_acento(" + n +
           ".observacoes), '\\s+', ' ', 'g')), 1, 247)), '')";
}

std::string SqlTotalItem() {
    return efd::Trecho(kTrechoTotalItem);
}

// The fragments name the line `i` and the sale's category `cp`, as every caller does.
std::string SqlReducaoSaida(const std::string& i, const std::string& n) {
    const std::string taxa = "coalesce(" + i + ".aliquota_reducao, 0) / 100";
    const std::string complemento = efd::Trecho(kTrechoComplementoSaida);
    return "round(CASE WHEN " + complemento + " = 1 AND " + n + ".origem = 'A' THEN " + i +
           ".base_calculo_icms * " + taxa + " WHEN coalesce(" + i + ".valor_unitario_pauta, 0) > 0"
           " AND " + complemento + " = 0 THEN " + i + ".quantidade * " + i + ".valor_unitario_pauta * " + taxa +
           " ELSE " + SqlTotalItem() + " * " + taxa + " END, 2)";
}

std::string SqlBaseReduzidaSaida(const std::string& i, const std::string& n) {
    return "CASE WHEN " + efd::Trecho(kTrechoComplementoSaida) + " <> 0 AND " + n + ".origem = 'A' THEN " + i +
           ".base_calculo_icms - " + SqlReducaoSaida(i, n) + " ELSE " + i + ".base_calculo_icms END";
}

std::string SqlReducaoPelaTaxa(const std::string& i) {
    return "CASE WHEN " + i + ".aliquota_reducao > 0 THEN round(" + SqlTotalItem() + " * " + i +
           ".aliquota_reducao / 100, 2) ELSE 0 END";
}

std::string SqlItemDeVenda(const std::string& i) {
    return "CAST(" + i + ".cfop AS varchar) LIKE '5%' AND " + i + ".total_item > 0";
}

} // namespace efd203::notasC
