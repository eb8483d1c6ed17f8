#pragma once

// The root of the "5" family of windows and its plain and consult windows, with the two conventions
// every base of the family shares: Enter moves to the next field, and a click on a grid's column
// title sorts the grid's query by that column.
//
// How a descendant hooks in: every handler of a base is a virtual member wired to its component's
// event in the base's constructor; a descendant overrides it to take the event over and calls the
// base's handler as one of its own steps. The events themselves are plain members and may be
// replaced at run time.

#include "platform/db/Query.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <string>
#include <string_view>

namespace ui {
class Column;
}

// The SQL comment lines that mark where a query's dynamic selection and ordering begin.
inline constexpr std::string_view MarcadorWhere = "/* Clausula WHERE */";
inline constexpr std::string_view MarcadorOrderBy = "/* Clausula ORDER BY */";

// Where the ordering of this query itself begins: the last order marker that stands outside every
// parenthesis, literal, quoted name and line comment (npos when there is none). A marker inside a
// subquery orders only that subquery.
size_t MarcadorOrderByExterno(std::string_view sql);

// A column name as it goes into the SQL text: in double quotes, any double quote inside doubled.
std::string NomeCampoSQL(std::string_view campo);

// The hourglass while a query reads its rows; the default cursor afterwards, whatever happened.
struct CursorEspera {
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// The ordering of the title-click sort: drops everything from the last line that holds the
// ORDER BY marker outside every subquery on (MarcadorOrderByExterno), adds the WHERE marker line when no line holds it, then the ORDER BY marker
// line and `ordenacao` ("ORDER BY ..."), and opens the query again with the hourglass shown. The
// parameters keep their values; a failure to open reaches the caller with the query closed.
void OrdenaQuery(db::Query& query, const std::string& ordenacao);
// Sorts by one column, ascending.
void OrdenaQueryPorCampo(db::Query& query, std::string_view campo);

// The Enter key of a form's key-press handler: in a data grid the selected column moves one to the
// right (from the last back to the first) and the grid still gets the key; elsewhere the key is
// dropped and the focus moves to the next control, except in a multi-line editor when memos are
// exempt. Other keys pass unchanged.
void TeclaEnter(ui::Form& form, char32_t& key, bool memosIsentos);

// The white tool-bar strip every base of the family lays out the same way: a panel (across the top,
// or filling `parent` when it is a panel of its own), its top strip, the tool bar and the bottom line.
struct BarraFerramentas5 {
    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
};
BarraFerramentas5 MontaBarraFerramentas5(QWidget* parent, bool preenche);

class TF_Global_Form5 : public ui::Form {
public:
    explicit TF_Global_Form5(ui::Component* owner, std::string_view name = {});

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::Panel* Panel_Separator_1;
};

class TF_Single_Form5 : public TF_Global_Form5 {
public:
    explicit TF_Single_Form5(ui::Component* owner, std::string_view name = {});

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    virtual void FormCreate(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);
    virtual void FormDestroy(ui::Object* Sender);
    virtual void FormKeyPress(ui::Object* Sender, char32_t& Key);
    virtual void B_SairClick(ui::Object* Sender);
    virtual void Sair1Click(ui::Object* Sender);
};

class TF_Consult_Form5 : public TF_Single_Form5 {
public:
    explicit TF_Consult_Form5(ui::Component* owner, std::string_view name = {});

    ui::ToolButton* ToolButton1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;
    ui::PrintDialog* PrintDialog1;

    virtual void B_LocalizaClick(ui::Object* Sender);
    // The title-click sort for a column of a grid on a query; a descendant wires it to the grid's
    // title click.
    virtual void CliqueTitulo(ui::Column* Column);
};
