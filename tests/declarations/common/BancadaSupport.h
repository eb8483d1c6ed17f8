#pragma once
// A generate button of the workbench, run as the clerk runs it: the month opened from the list, the
// path put in and the button clicked inside the workbench's modal loop, with an eye on the windows
// shown modally over it meanwhile.
#include "assessment/Exportadores.h"
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace bancadatest {

// Opens month `id` of `empresa` on the workbench (with `fabrica` as its exporters), lets `clica` fill the
// path and click; `modal` gets the first window shown modally over the workbench (without it such a
// window is a failure), which is closed afterwards if still open. The list stays in `lista`.
void GeraNaBancada(std::unique_ptr<TF_ApuracaoIcmsIPI>& lista, exportacao::Fabrica& fabrica, int empresa, int id,
                   const std::function<void(TF_ApuracaoIcmsIPIDetalhe&)>& clica,
                   const std::function<void(QWidget*)>& modal = {});

} // namespace bancadatest
