#pragma once
// Drives the category editor as the clerk opens it from its list.
#include "categories/U_Categoria_Nota_Entrada.h"
#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QApplication>

#include <functional>

namespace categoriatest {

// Opens the editor (new, or on the list's current row) and runs the steps in it; it closes
// without saving afterwards.
inline void noEditor(TF_Categoria_Nota_Entrada& lista, bool nova,
                     const std::function<void(TF_Categoria_Nota_Entrada_Detalhe&)>& passos) {
    uitest::whenModal([&lista, passos] {
        TF_Categoria_Nota_Entrada_Detalhe& d = *lista.F_Categoria_Nota_Entrada_Detalhe;
        // The same editor shown again is not always made active by the offscreen platform.
        if (!d.isActiveWindow()) {
            QApplication::setActiveWindow(&d);
            uitest::processEvents();
        }
        passos(d);
        d.Cancela();
        d.Close();
    });
    if (nova)
        lista.B_Novo->Click();
    else
        lista.B_Altera->Click();
}

} // namespace categoriatest
