#pragma once
// The lookup dialog of the 5 family: the caller's SELECT becomes an inline view the clerk narrows by
// one column with an operator and a case option, sorts by a click on a column title, and picks one
// row from. One shared instance, F_PesquisaGlobal5, lives from the load step to LibExit.
//
// What the search shares with the older dialog and the multi-select one lives here too: the search
// line under the WHERE marker, with the search word always bound as a parameter.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/ui/Form.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Column;
class ComboBox;
class DBGrid;
class Edit;
class MenuItem;
class Panel;
class PopupMenu;
class RadioButton;
class SpeedButton;
class ToolBar;
class ToolButton;
} // namespace ui

namespace frame {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// How the column and the search text are compared.
enum class CaixaPesquisa { Maiusculas, Minusculas, Identico };

// The parameter the search word travels in.
inline constexpr std::string_view ParametroPesquisa = "PesquisaGlobal";

// The condition for an operator word, with the value it binds: LIKE patterns for "Contendo",
// "Iniciado" and "Finalizado", the operator itself for "=", "<", "<=", ">", ">=" and "<>". The value
// is trimmed and goes to the server as a parameter, never inside the text.
struct TPredicado {
    std::string Condicao; // "LIKE :PesquisaGlobal "
    std::string Valor;    // "%texto%"
};
TPredicado Predicado(std::string_view operador, std::string_view valor);

// Replaces the search line under the last WHERE marker (everything up to the last ORDER BY
// marker) by one that compares the field with the text by the operator and the case option, and
// binds the text. The query is left closed.
void AplicaPesquisa(db::Query& query, std::string_view campo, std::string_view operador, std::string_view texto,
                    CaixaPesquisa caixa);

// True for a field the dialogs hide from the clerk (a row address the caller selects to find the
// row again).
bool EhRowid(std::string_view campo);

class TF_PesquisaGlobal5 : public ui::Form {
public:
    explicit TF_PesquisaGlobal5(ui::Component* owner);

    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::ToolButton* ToolButton1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    db::Query Query{"Data_Base"};
    db::DataSource DataSource1{Query};

    // The chosen row's value of column ResultField (1-based), Null when the clerk cancels.
    // DefaultField counts among all the query's fields, a ROWID included; DefaultOperator is the
    // operator's 1-based position in ComboBox2.
    db::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                     const std::string& OrderField);

    virtual void B_OKClick(ui::Object* Sender);
    virtual void B_CancelaClick(ui::Object* Sender);
    virtual void B_LocalizaClick(ui::Object* Sender);
    virtual void DBGrid1DblClick(ui::Object* Sender);
    virtual void DBGrid1TitleClick(ui::Column* Column);
    virtual void Pesquisar1Click(ui::Object* Sender);
    virtual void OK1Click(ui::Object* Sender);
    virtual void Cancela1Click(ui::Object* Sender);
    virtual void Localizar1Click(ui::Object* Sender);
    virtual void Word_SearchChange(ui::Object* Sender);
    virtual void Word_SearchKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void QueryAfterOpen(db::Query& DataSet);
    virtual void FormShow(ui::Object* Sender);
    // Present on the form but wired to nothing.
    void B_SairClick(ui::Object* Sender);
    void B_SairClick2(ui::Object* Sender);
    void DBGrid3D1DblClick(ui::Object* Sender);

    CaixaPesquisa Caixa() const;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

// The lines of a lookup's inline view around the caller's SELECT.
std::vector<std::string> TextoPesquisa(const std::string& sql, const std::string& orderField);

} // namespace frame
