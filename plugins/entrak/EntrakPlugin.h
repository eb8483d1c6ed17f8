#pragma once
// The main window of entrak, created by the window export: the category list. A test build of the
// plug-in links a window of its own instead.
namespace ui {
class Component;
class Form;
} // namespace ui

namespace categories {
ui::Form* CriaJanelaPrincipalEntrak(ui::Component* owner);
}
