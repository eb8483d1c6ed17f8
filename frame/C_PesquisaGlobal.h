#pragma once
// The oldest lookup dialog, kept for the incoming-invoice forms: the caller puts its own SELECT
// into Query (with a :WordSearch parameter when the clerk may search), sets ResultField and
// WordSearch and calls Open. The chosen row's fields stay readable through GetResults. One shared
// instance, F_PesquisaGlobal.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/ui/Form.h"

#include <string>
#include <vector>

namespace ui {
class Column;
class DBGrid;
class Edit;
class GridView;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class RadioButton;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

// The old dialogs' title sort: the query's text becomes one line with its selection and an
// ordering by the clicked column, ascending, then descending on the next click of the same
// column. Does nothing unless the grid shows a query. A text the server refuses is reported as
// "Erro no filtro!", the old text comes back and the click ends silently.
void OrdenaColunaGrid(ui::GridView& grid, ui::Column& column);

class TF_PesquisaGlobal : public ui::Form {
public:
    explicit TF_PesquisaGlobal(ui::Component* owner);

    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::Edit* Word_Search;
    ui::SpeedButton* B_Pesquisa;
    ui::RadioButton* RadioButton1;
    ui::RadioButton* RadioButton2;
    ui::RadioButton* RadioButton3;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Pesquisar2;

    db::Query Query{"Data_Base"};
    db::DataSource DataSource1{Query};

    // 1-based position of the column whose value Open returns.
    int ResultField = 1;
    // The clerk may search (the SQL then holds :WordSearch).
    bool WordSearch = false;

    // The chosen row's value of column ResultField, Null when the clerk cancels.
    db::Variant Open();
    // Field index (1-based) of the row chosen by the last accepted Open.
    db::Variant GetResults(int index) const;

    virtual void B_OKClick(ui::Object* Sender);
    virtual void B_CancelaClick(ui::Object* Sender);
    virtual void B_PesquisaClick(ui::Object* Sender);
    virtual void DBGrid1DblClick(ui::Object* Sender);
    virtual void DBGrid1TitleClick(ui::Column* Column);
    virtual void Pesquisar1Click(ui::Object* Sender);
    virtual void Pesquisar2Click(ui::Object* Sender);
    virtual void OK1Click(ui::Object* Sender);
    virtual void Cancela1Click(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);

private:
    void ParametroWordSearch();
    std::vector<db::Variant> Results;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace frame
