#pragma once

// The records of the Sintegra file (ICMS Agreement 57/95): each one the SQL of its query, which
// returns the raw values under CAMPO01, CAMPO02 ... (the GRF lines under their own names), and the
// kit record that formats them into a line of 126 characters.

#include "declarations/common/Registro.h"

#include <string>

namespace sintegra {

inline constexpr int kTamanhoLinha = 126;

struct FonteRegistro {
    std::string sql;
    declaracoes::Registro registro;
};

// Records 10 to 86. Parameters by name: codigo_empresa, data_inicial, data_final, saida, entrada, uf,
// registro_88_grf, and where a record needs them ident_natureza, FINALIDADE, data_base, registro_74.
const FonteRegistro& Registro10();
const FonteRegistro& Registro11();
const FonteRegistro& Registro50();
const FonteRegistro& Registro51();
const FonteRegistro& Registro53();
// Also ORIGEM ("SAÍDA", "ENTRADA") for the inconsistency list.
const FonteRegistro& Registro54();
const FonteRegistro& Registro61();
const FonteRegistro& Registro70();
// Also TIPO_MOV and SEQUENCIAL_NOTA for the inconsistency list.
const FonteRegistro& Registro71();
const FonteRegistro& Registro74();
// Also CAMPO06_1, the description as the query cuts it.
const FonteRegistro& Registro75();
const FonteRegistro& Registro76();
const FonteRegistro& Registro77();
const FonteRegistro& Registro85();
const FonteRegistro& Registro86();

// Record 88 of a company in MS.
const FonteRegistro& Registro8801();
const FonteRegistro& Registro8802();
const FonteRegistro& Registro88ST();
// The declarant row's "Sem movimento" lines; `tipo` SME or SMS, `sql` with the probe of `Sonda…`.
const FonteRegistro& Registro88SME();
const FonteRegistro& Registro88SMS();
const std::string& SondaEntradas();
const std::string& SondaSaidas();
const FonteRegistro& Registro88EC();
// Fields from the five software-house settings; no SQL.
const declaracoes::Registro& Registro88SF();

// Record 88 of the GRF mode.
const FonteRegistro& Registro88C();
const FonteRegistro& Registro88D();
const FonteRegistro& Registro88E();
const FonteRegistro& Registro88T();
const FonteRegistro& Registro88M();

// The two totals lines: SQL of the declarant row, and the records of the lines (values in order).
const std::string& SqlTotais();
const declaracoes::Registro& Registro90Primeiro();
const declaracoes::Registro& Registro90Segundo();

// Whether any incoming-note category is flagged for GRF.
const std::string& SqlTemCategoriaGRF();

} // namespace sintegra
