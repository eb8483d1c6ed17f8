#include "efd/v002-004/BlocosDEGH1_203.h"

#include "efd/v002-004/Fontes203.h"
#include "efd/v002-004/Notas203.h"
#include "efd/v015-018/Leiaute316.h"

namespace efd203 {

std::string DaEmpresas(const std::string& coluna) {
    return coluna + " IN (" + efd::Trecho(efd316::kEscopoEmpresas) + ")";
}

std::string NoPeriodo(const std::string& n) {
    return SqlNotaNoPeriodo(n);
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
    return SqlCodigoItemSaida(i);
}

// Blocks D, E, G, H and 1 of 2011, each group's sources the layout's own.
void fontesBlocosDEGH1(efd::Layout& l) {
    fontesBlocoD203(l);
    fontesBlocoE203(l);
    fontesBlocosGH203(l);
    fontesBloco1_203(l);
}

} // namespace efd203
