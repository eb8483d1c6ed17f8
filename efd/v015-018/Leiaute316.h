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

// The layout's named features (efd::Layout::recurso) its builders and hooks read; a layout derived
// from it switches off the ones it lacks.
// C190's VL_RED_BC adds an incoming note's exempted base at its exemption rate to the reduction.
inline constexpr const char* kC190ReducaoDesonerada = "C190.reducao_desonerada";
// Under an observation of a presumed-credit (CAT 66) adjustment, D197 writes that adjustment's sums.
inline constexpr const char* kD197AjustesDaObservacao = "D197.ajustes_da_observacao";

const efd::Layout& Leiaute316();

} // namespace efd316
