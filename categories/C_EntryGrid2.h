#pragma once

// The browse lists of entrak's older family: the tool bar and its menu, the user's permissions, the
// filter dialog round trip, the printed listing of the grid, the title-click sort and the refresh
// of one row from the database. The descendant brings the query, the grid and what "Novo",
// "Altera" and "Exclui" open.

#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Column;
class DBGrid;
class TableView;
class BandedTableView;
} // namespace ui

class TF_EntryGrid2 : public ui::Form {
public:
    explicit TF_EntryGrid2(ui::Component* owner, std::string_view name = {});
    std::string ClassName() const override { return "TF_EntryGrid2"; }

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::ToolButton* ToolButton5;
    ui::SpeedButton* B_Filtro;
    ui::SpeedButton* B_Print;
    ui::ToolButton* ToolButton6;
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
    ui::MenuItem* N3;
    ui::MenuItem* Permisses1;

    std::string SQL_INICIAL_Filtro;
    std::string ULTIMO_CRITERIO_Filtro;
    std::string ULTIMO_ORDER_BY_Filtro;
    std::string ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The query the filter rewrites (MainTable unless the descendant says otherwise).
    db::Query* MainTableFiltro = nullptr;
    // The list's query and grid, the descendant's.
    db::Query* MainTable = nullptr;
    ui::DBGrid* Grid = nullptr;
    ui::TableView* cxGridTV = nullptr;
    ui::BandedTableView* cxGridBandTV = nullptr;
    std::string Log_Norda;

    void SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }
    std::string GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    std::string GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // The filter round trip with the dialog hidden and this extra condition (the program's own text).
    void AplicaFiltro(const std::string& Condicao);
    // Reads the current row of MainTable again from the database, keyed by this field; nothing is
    // written.
    void AtualizaValueFields(const std::string& pChaveUnica);
    // The title-click sort; the descendant wires its grid's title click to it.
    void OnCliqueTitulo(ui::Column* Column);

    virtual void FormCreate(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);
    virtual void FormDestroy(ui::Object* Sender);
    virtual void FormKeyPress(ui::Object* Sender, char32_t& Key);
    virtual void B_AlteraClick(ui::Object* Sender);
    virtual void B_ExcluiClick(ui::Object* Sender);
    virtual void B_FiltroClick(ui::Object* Sender);
    virtual void B_PrintClick(ui::Object* Sender);
    virtual void B_SairClick(ui::Object* Sender);

private:
    void Filtra(bool oculto, const std::string* condicao);
};
