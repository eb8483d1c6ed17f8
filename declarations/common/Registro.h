#pragma once

// A record of a fixed-width declaration file: its fields in layout order, each with its format.
// The line is the fields one after the other; a value that does not fit its field stops the file
// with the field's and the record's names, and every line is checked against the record's length.

#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/text/FixedWidth.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace declaracoes {

struct Campo {
    std::string nome; // the query column it is read from, and the name the error gives
    text::FixedFormat formato;
};

// "Valor <valor> não cabe no campo <campo> do registro <registro>."
class ValorNaoCabe : public std::runtime_error {
public:
    ValorNaoCabe(const std::string& valor, const std::string& campo, const std::string& registro);
};

class Registro {
public:
    // `tamanho`: the length every line must have; 0 takes the sum of the fields' widths, and a
    // record with a field of no fixed width checks each field instead of the whole line.
    Registro(std::string nome, std::vector<Campo> campos, int tamanho = 0);

    const std::string& Nome() const { return nome_; }
    const std::vector<Campo>& Campos() const { return campos_; }
    // 0 when the record has a field of no fixed width.
    int Tamanho() const { return tamanho_; }

    // The line of one set of values, one per field in order.
    std::string Linha(const std::vector<text::FieldValue>& valores) const;
    // The line of the query's current row, each field from the column of its name.
    std::string Linha(db::Query& query) const;

private:
    std::string nome_;
    std::vector<Campo> campos_;
    int tamanho_;
};

// A column value as a field reads it: integers and floats as exact numbers, booleans as 1 or 0.
text::FieldValue ValorCampo(const db::Variant& valor);

} // namespace declaracoes
