// entrak's main window. The category list is not part of the library yet: the export says so to
// the host instead of opening an empty window.
#include "categories/plugin/EntrakPlugin.h"

#include <stdexcept>

namespace categories {

ui::Form* CriaJanelaPrincipalEntrak(ui::Component*) {
    throw std::runtime_error("A lista de categorias de nota de entrada ainda não está disponível nesta versão.");
}

} // namespace categories
