#include "frame/GrupoEmpresas.h"

namespace frame {

std::string SqlGrupoEmpresas(std::string_view parametro) {
    const std::string p(parametro);
    return "SELECT grupo.codigo_empresa FROM norda_fis.empresa grupo, norda_fis.empresa base"
           " WHERE base.codigo_empresa = :" +
           p +
           " AND (grupo.codigo_empresa = base.codigo_empresa"
           " OR (TRIM(grupo.cgc) = TRIM(base.cgc) AND TRIM(grupo.inscricao_estadual) = TRIM(base.inscricao_estadual)))";
}

std::string SqlEmpresasDeclarantes(std::string_view parametro) {
    const std::string p(parametro);
    return "SELECT declarante.codigo_empresa FROM norda_fis.empresa declarante"
           " WHERE declarante.codigo_empresa IN (" +
           SqlGrupoEmpresas(parametro) +
           ")"
           " AND (declarante.codigo_empresa = :" +
           p +
           " OR NOT EXISTS (SELECT 1 FROM norda_fis.filial f WHERE f.codigo_empresa_filial = "
           "declarante.codigo_empresa))";
}

std::string SqlEmpresaDeclarante(std::string_view parametro) {
    return "SELECT principal.codigo_empresa FROM norda_fis.empresa principal WHERE principal.codigo_empresa IN (" +
           SqlEmpresasDeclarantes(parametro) +
           ") ORDER BY EXISTS (SELECT 1 FROM norda_fis.filial r WHERE r.codigo_empresa_filial ="
           " principal.codigo_empresa), principal.codigo_empresa LIMIT 1";
}

} // namespace frame
