#include "efd/v002-004/BlocosDEGH1_203.h"

#include "efd/v002-004/Fontes203.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd203 {

std::string DaEmpresas(const std::string& coluna) {
    return coluna + " IN (" + efd::Trecho(efd316::kEscopoEmpresas) + ")";
}

std::string NoPeriodo(const std::string& n) {
    const std::string data = "CASE " + n + ".tipo_documento WHEN 0 THEN " + n + ".data_saida_entrada ELSE " + n +
                             ".data_emissao END";
    return data + " >= CAST(:data_inicial AS timestamp) AND " + data +
           " < CAST(:data_final AS timestamp) + interval '1 day'";
}

std::string ComCategoria(const std::string& n) {
    return " LEFT JOIN norda_mat.categoria_nota_entrada ce ON " + n + ".tipo_documento = 0"
           " AND ce.sequencial_categoria_entrada = " + n + ".sequencial_categoria_entrada"
           " LEFT JOIN norda_ven.categoria_pedido cp ON " + n + ".tipo_documento = 1"
           " AND cp.sequencial_categoria_pedido = " + n + ".sequencial_categoria_pedido";
}

std::string ComChave(const std::string& registro) {
    const std::string flag = "efd_registro" + registro;
    return "coalesce(ce." + flag + ", cp." + flag + ") = 1 AND coalesce(ce.livro_fiscal, cp.livro_fiscal) = 1";
}

std::string Utilizavel(const std::string& n) {
    return "norda_nfe.situacao_nfe(" + n + ") NOT IN ('C', 'G', 'I')";
}

std::string CodigoItemSaida(const std::string& i) {
    const std::string tipo = "(SELECT m.tipo_material FROM norda_mat.material m WHERE m.codigo_material = coalesce("
                             "(SELECT p.codigo_material FROM norda_ven.produto p WHERE p.codigo_produto = " + i +
                             ".codigo_produto), " + i + ".codigo_material))";
    return "CASE " + tipo + " WHEN 'P' THEN " + i + ".codigo_produto"
           " WHEN 'M' THEN CASE WHEN " + i + ".codigo_produto LIKE 'M%' THEN " + i + ".codigo_produto ELSE 'M' || CAST(" +
           i + ".codigo_material AS varchar) END"
           " WHEN 'S' THEN CASE WHEN " + i + ".codigo_produto LIKE 'M%' THEN " + i + ".codigo_produto ELSE 'M' || CAST(" +
           i + ".codigo_material AS varchar) END"
           " ELSE coalesce((SELECT p.codigo_produto FROM norda_ven.produto p WHERE p.codigo_produto = " + i +
           ".codigo_produto), " + i + ".codigo_produto || '-' || CAST(" + i + ".id_item_nota AS varchar)) END";
}

// Blocks D, E, G, H and 1 of 2011, each group's sources the layout's own.
void fontesBlocosDEGH1(efd::Layout& l) {
    fontesBlocoD203(l);
    fontesBlocoE203(l);
    fontesBlocosGH203(l);
    fontesBloco1_203(l);
}

} // namespace efd203
