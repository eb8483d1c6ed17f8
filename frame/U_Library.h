#pragma once
// The plug-in's outer shell, shared by the plug-ins that link the frame: the load step, the host
// handshake (DBSync), the opening of the main window and LibExit. The exported C functions of each
// plug-in call these.
#include <functional>
#include <string>

namespace ui {
class Component;
class Form;
} // namespace ui

namespace frame {

// Creates the plug-in's main window, owned by the application object, its creation step run.
using MainFormFactory = std::function<ui::Form*(ui::Component* owner)>;

// The library's start block: the shared dialogs, the error form and the data module, in this order,
// then the short date format. Runs once per load.
void IniciaBiblioteca();

// The host's open connection becomes Data_Base's; the session parameter rows become its parameter
// lines and the LANGUAGE parameter the interface language.
void DBSync(void* handle);

// What becomes of a modeless main window the clerk closes: it hides and lives until the library is
// unloaded, or it is freed.
enum class AoFechar { Esconde, Libera };

// Creates the main window; modal: checks the clocks, shows it modally and frees it; modeless: shows it
// and returns. Returns the window when it lives on.
ui::Form* AbreJanelaPrincipal(bool modal, const MainFormFactory& factory, AoFechar aoFechar = AoFechar::Esconde);

// Frees the shared dialogs, the error form and the data module; the multi-select lookup stays
// until the application object goes.
void LibExit();

// The number of the LANGUAGE parameter: its integer value, or 1 when missing or not an integer.
int IdiomaDoParametro(const std::string& valor);

} // namespace frame
