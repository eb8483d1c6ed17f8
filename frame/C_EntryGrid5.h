#pragma once

// The browse lists: one main query shown in a grid, buttons to create, change, delete, locate,
// filter, print and leave, enabled from the user's permissions and the rows there are. The filter
// criteria survive from one use of the filter to the next while the list is open. What a button
// does with a row is the descendant's (it opens its edit dialog with MainTable).

#include "frame/C_FiltroGlobal2.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"

#include <memory>

namespace i18n {
class Table;
}

// Empties the destination (closing and reopening it) and appends a copy of every source row,
// field by field in position order.
void CopiaRegistros(db::Query& Origem, db::Query& Destino);

class TF_EntryGrid5 : public ui::Form {
public:
    explicit TF_EntryGrid5(ui::Component* owner, std::string_view name = {});
    std::string ClassName() const override { return "TF_EntryGrid5"; }
    static const i18n::Table& siLang_F_EntryGrid5();

    ui::Panel* Template_Panel1;
    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::ToolButton* Template_Separator1;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::ToolButton* Template_Separator2;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Pesquisa_Principal;
    ui::SpeedButton* B_Filtro;
    ui::SpeedButton* B_Print;
    ui::ToolButton* Template_Separator3;
    ui::SpeedButton* B_Sair;

    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    ui::MenuItem* N1;
    ui::MenuItem* Filtro1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;

    // The list's rows; its SQL and the update texts are the descendant's.
    db::UpdateSql UPD_MainTable;
    db::Query* MainTable;
    db::DataSource DS_MainTable;
    // The criteria of the filter while the list is open; never written anywhere.
    db::UpdateSql Upd_Criterio;
    db::Query Q_Criterio_Filtro2{"Data_Base"};

    // The grid the listing reproduces: the first of the three that is set.
    ui::DBGrid* Grid = nullptr;
    ui::TableView* cxGridTV = nullptr;
    ui::BandedTableView* cxGridBandTV = nullptr;

    virtual void FormCreate(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);
    virtual void FormClose(ui::Object* Sender, ui::CloseAction& Action);
    virtual void FormDestroy(ui::Object* Sender);
    virtual void FormKeyPress(ui::Object* Sender, char32_t& Key);
    virtual void B_SairClick(ui::Object* Sender);
    virtual void B_LocalizaClick(ui::Object* Sender);
    virtual void B_AlteraClick(ui::Object* Sender);
    virtual void B_ExcluiClick(ui::Object* Sender);
    virtual void B_FiltroClick(ui::Object* Sender);
    virtual void B_PrintClick(ui::Object* Sender);
    virtual void Novo1Click(ui::Object* Sender);
    virtual void Altera1Click(ui::Object* Sender);
    virtual void Exclui1Click(ui::Object* Sender);
    virtual void Filtro1Click(ui::Object* Sender);
    virtual void Imprime1Click(ui::Object* Sender);
    virtual void Sair1Click(ui::Object* Sender);
    virtual void MainTableAfterOpen(db::Query& DataSet);
    virtual void MainTableAfterPost(db::Query& DataSet);
    virtual void MainTableAfterDelete(db::Query& DataSet);
    void Ativa_Desativa_Botoes();
    // The title-click sort for a column of a plain grid.
    virtual void CliqueTitulo(ui::Column* Column);
    // The same for a table view: by its focused column, in that column's sort order.
    virtual void CliqueTituloCxGrid(ui::GridView* pGrid, ui::Column* Column);

    bool NoInsert() const { return NO_Insert; }
    bool NoUpdate() const { return NO_Update; }
    bool NoDelete() const { return NO_Delete; }

private:
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    std::unique_ptr<db::Query> mainTable_;
};
