// entrak's main window: the list of the categories of incoming invoices.
#include "categories/U_Categoria_Nota_Entrada.h"
#include "plugins/entrak/EntrakPlugin.h"
#include "platform/ui/Application.h"

namespace categories {

ui::Form* CriaJanelaPrincipalEntrak(ui::Component* owner) {
    return ui::CreateForm<TF_Categoria_Nota_Entrada>(owner);
}

} // namespace categories
