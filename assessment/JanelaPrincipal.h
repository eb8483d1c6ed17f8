#pragma once
// The main window of fiskel, created by the plug-in's window export: the assessment list. Defined
// beside the list; a test build of the plug-in links a window of its own instead.
namespace ui {
class Component;
class Form;
} // namespace ui

namespace frame {
ui::Form* CriaJanelaPrincipalFiskel(ui::Component* owner);
}
