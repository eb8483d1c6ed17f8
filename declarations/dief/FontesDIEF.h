#pragma once

// The record sources of the DIEF and of its window's grids. Each returns raw values; the records'
// formats are declared with the records.

#include <string>

namespace dief {

// Parameters: CODIGO_EMPRESA and ID_APURACAO (the workbench row), DT_INICIAL and DT_FINAL (its
// period), INICIO_ANO_ANTERIOR and FIM_ANO_ANTERIOR, ANEXO_III, EMPRESA_LISTA (the company chosen
// on the assessment list).
struct FontesDIEF {
    std::string Dief, VerificaParametros, Contador, Filiais, UpdDief;
    std::string Despesas, Estoque, Subtipo18_B, Subtipo19_B, Subtipo20_B, AnexoIII, ValidaRegistro88A2;
    std::string Subtipo10, Subtipo11, Subtipo13, Subtipo14, Subtipo15, Soma14, Soma15;
    std::string Subtipo18, Subtipo19, Subtipo20, Subtipo21_A3, Subtipo23_A2;
};

const FontesDIEF& Fontes();

} // namespace dief
