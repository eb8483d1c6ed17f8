#pragma once

// The EFD ICMS/IPI layout 3.1.6 (COD_VER 017 before 2024, 018 from then on): every record the
// exporter writes, the scratch keys its run clears, the guard before block 0 and its blocks in
// file order. The older layouts derive from it.

#include "efd/engine/Layout.h"

namespace efd316 {

// The option of the form a source reads: the purpose of the file (0 original, 1 substitute).
inline constexpr const char* kCodigoFinalidade = "codigo_finalidade";

// The guard's message when the assessment's company has no address to write (no CEP or city).
inline constexpr const char* kSemConfiguracao =
    "Não existe Configuração do Exercício cadastrada para o Ano relativo ao período selecionado! ";

const efd::Layout& Leiaute316();

} // namespace efd316
