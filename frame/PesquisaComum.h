#pragma once
// What the lookup dialogs build alike: the form, the tool bar with OK and Cancela, the search
// combos, the case options, the grid and the two menus. Each dialog passes what sets it apart
// (sizes, captions, the operator order) and keeps its own members and handlers.
#include "frame/C_PesquisaGlobal5.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace frame {

// The operator lists: the older dialog offers "Contendo" first, the others "Iniciado".
std::vector<std::string> OperadoresContendoPrimeiro();
std::vector<std::string> OperadoresIniciadoPrimeiro();

// Caption, position, font and size shared by every lookup form.
void PreparaFormPesquisa(ui::Form& form, db::Query& query, int largura, int altura);

struct BarraPesquisa {
    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
};
// The white tool bar on top with flat OK and Cancela buttons; further buttons go after them.
BarraPesquisa CriaBarraPesquisa(ui::Form& form);

struct Retangulo {
    int x, y, w, h;
};

// The field list and the operator list, both pick-only.
ui::ComboBox* CriaComboCampo(QWidget* parent, Retangulo r);
ui::ComboBox* CriaComboOperador(QWidget* parent, const std::vector<std::string>& operadores, Retangulo r);

struct RadiosCaixa {
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
};
// The three case options, upper case chosen.
RadiosCaixa CriaRadiosCaixa(QWidget* parent, Retangulo maiuscula, Retangulo minuscula, Retangulo identico);
CaixaPesquisa CaixaEscolhida(const ui::RadioButton* minuscula, const ui::RadioButton* identico);

// The read-only grid that fills the rest of the form.
ui::DBGrid* CriaGradePesquisa(ui::Form& form, db::DataSource& fonte);

struct MenusPesquisa {
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1; // null when the dialog has no separator
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;
};
// The form's menu (search by F3, OK, Cancela) and the search box's menu with its one item.
MenusPesquisa CriaMenusPesquisa(ui::Form& form, std::string_view textoPesquisar, bool comSeparador,
                                std::string_view nomeLocalizar, std::string_view textoLocalizar);

// The lines of an inline view around a caller's SELECT, with the search markers after it.
std::vector<std::string> VisaoPesquisa(std::string_view abertura, const std::string& sql, std::string_view fecho);

// The same, straight into a dialog's members of the usual names.
template <class Dialogo> void MontaBarraPesquisa(Dialogo& d) {
    const BarraPesquisa b = CriaBarraPesquisa(d);
    d.Panel_ToolBar = b.Panel_ToolBar;
    d.ToolBar1 = b.ToolBar1;
    d.B_OK = b.B_OK;
    d.B_Cancela = b.B_Cancela;
}

template <class Dialogo>
void MontaRadiosCaixa(Dialogo& d, QWidget* parent, Retangulo maiuscula, Retangulo minuscula, Retangulo identico) {
    const RadiosCaixa r = CriaRadiosCaixa(parent, maiuscula, minuscula, identico);
    d.RadioMaiuscula = r.RadioMaiuscula;
    d.RadioMinuscula = r.RadioMinuscula;
    d.RadioIdentico = r.RadioIdentico;
}

// For the dialogs with a separator and a "Localizar1" item in the search box's menu.
template <class Dialogo>
void MontaMenusPesquisa(Dialogo& d, std::string_view textoPesquisar, std::string_view textoLocalizar) {
    const MenusPesquisa m = CriaMenusPesquisa(d, textoPesquisar, true, "Localizar1", textoLocalizar);
    d.PopupMenu1 = m.PopupMenu1;
    d.Pesquisar1 = m.Pesquisar1;
    d.N1 = m.N1;
    d.OK1 = m.OK1;
    d.Cancela1 = m.Cancela1;
    d.PopupMenu2 = m.PopupMenu2;
    d.Localizar1 = m.Localizar1;
}

// Closes the lookup's query however the modal run ends, so the next caller starts closed.
class FechaAoSair {
public:
    explicit FechaAoSair(db::Query& q) : q_(q) {}
    ~FechaAoSair() { q_.Close(); }
    FechaAoSair(const FechaAoSair&) = delete;
    FechaAoSair& operator=(const FechaAoSair&) = delete;

private:
    db::Query& q_;
};

// Enter in the search box or the grid runs the button.
void ClicaNoEnter(int key, ui::SpeedButton* botao);

} // namespace frame
