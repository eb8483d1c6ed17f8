#pragma once
// The main window of fiskel, created by the window export. Linked in from the assessment list's
// unit; a test build of the plug-in links a window of its own instead.
namespace ui {
class Component;
class Form;
} // namespace ui

namespace frame {
ui::Form* CriaJanelaPrincipalFiskel(ui::Component* owner);
}
