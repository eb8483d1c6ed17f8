#pragma once

// The companies one statutory file covers, as SQL the record sources place inside an IN (...):
// the EFD, GIA 0210, Sintegra, DIME, DMA, DIEF and PGVAT sources all take their documents from
// these, so the rule lives in one place.

#include <string>
#include <string_view>

namespace frame {

// The company group of the company bound to `:parametro`: every company whose trimmed CNPJ and
// trimmed state registration equal that company's, the company itself always included (a company
// without a registration is a group of its own).
std::string SqlGrupoEmpresas(std::string_view parametro = "CODIGO_EMPRESA");

// The declaring companies: the company bound to `:parametro` and every company of its group that
// no establishment row names as a branch.
std::string SqlEmpresasDeclarantes(std::string_view parametro = "CODIGO_EMPRESA");

// The one row that declares for the group (its companies share CNPJ and registration, so they are
// one establishment): the first declaring company that no row names as a branch, else the company
// bound to `:parametro`.
std::string SqlEmpresaDeclarante(std::string_view parametro = "CODIGO_EMPRESA");

} // namespace frame
