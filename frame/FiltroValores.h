#pragma once

// The values a filter dialog puts into a list's query: each one a bound parameter named with a
// prefix ("FILTRO_", lengthened with "F" until no parameter of the query begins with it) and typed
// as the field it is compared with: a text as text, a number as an exact decimal, a date as a date.

#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/text/PlatformText.h"

#include <stdexcept>
#include <string>
#include <vector>

// A criterion the database cannot use (not a number, a malformed list, an unknown field).
struct ErroCriterioFiltro : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A value for a date field that is no date.
struct ErroDataFiltro : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a field's values compare: text columns as texts, the host's DATE columns (date or date and
// time here) as dates, anything else as a number.
enum class TipoFiltro { Texto, Data, Numero };
TipoFiltro TipoFiltroDe(const db::Field& campo);

// The day a typed date stands for (dd/mm/yyyy; only the day counts), or nothing.
std::optional<text::DateTime> LeDataFiltro(const std::string& valor);

class ValoresFiltro {
public:
    // `reservados`: the names of the query's own parameters.
    explicit ValoresFiltro(const std::vector<std::string>& reservados);

    // The placeholder of a typed value, its parameter bound by the field's kind. Throws
    // ErroDataFiltro (a date that is none) or ErroCriterioFiltro (a number that is none).
    std::string Valor(TipoFiltro tipo, const std::string& texto);
    // The placeholder of a date already read.
    std::string Data(text::DateTime data);

    const std::string& Prefixo() const { return prefixo_; }
    std::vector<db::Param> valores;

private:
    db::Param& novo();
    std::string prefixo_ = "FILTRO_";
};
