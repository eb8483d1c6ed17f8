#pragma once
// The multi-select lookup on a table view: one value, or in multi-select mode the values of every
// row the clerk marked, with an optional filter on the rows' activity. One shared instance,
// F_PesquisaGlobal5Report, lives with the application object.
#include "frame/C_PesquisaGlobal5.h"
#include "platform/db/UpdateSql.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {
struct CellStyle;
class CheckBox;
class Grid;
class GridView;
class TableView;
} // namespace ui

namespace frame {

struct TParametrosPesquisa {
    std::string Sql;
    // 1-based, among the data columns (the mark column not counted).
    int ResultField = 1;
    // 1-based, in the search field list.
    int DefaultField = 2;
    int DefaultOperator = 3;
    // The column that holds 1 for an active row; found by name when the SQL mentions ATIVO.
    std::string nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    // The SQL's first column is SEL, 0 or 1, the clerk's mark.
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public ui::Form {
public:
    explicit TF_PesquisaGlobal5Report(ui::Component* owner);

    TParametrosPesquisa parametrosPesquisa;

    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::ToolButton* ToolButton1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;
    ui::Panel* Panel1;
    ui::Panel* Panel3;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::Panel* Panel4;
    ui::Panel* Panel5;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::Panel* pnlAtivo;
    ui::CheckBox* chkAtivos;
    ui::CheckBox* chkInativos;
    ui::Panel* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::Grid* cxGrid1;
    ui::TableView* cxGrid1DBTableView1;
    ui::Column* grdColunSelecionado;
    std::vector<ui::Column*> cxGrid1DBTableView1Column; // Column2 to Column10
    ui::Column* grdAtivo;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    db::Query Query{"Data_Base"};
    db::UpdateSql UPD_Query;
    db::DataSource DataSource1{Query};

    // The chosen values as text, or nothing when the clerk cancels or the SQL fails.
    std::optional<std::vector<std::string>> Open();

    virtual void B_OKClick(ui::Object* Sender);
    virtual void B_CancelaClick(ui::Object* Sender);
    virtual void B_LocalizaClick(ui::Object* Sender);
    virtual void Localizar1Click(ui::Object* Sender);
    virtual void Pesquisar1Click(ui::Object* Sender);
    virtual void OK1Click(ui::Object* Sender);
    virtual void Cancela1Click(ui::Object* Sender);
    virtual void Word_SearchChange(ui::Object* Sender);
    virtual void Word_SearchKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    virtual void chkAtivosClick(ui::Object* Sender);
    virtual void chkInativosClick(ui::Object* Sender);
    virtual void cxGrid1DBTableView1DblClick(ui::Object* Sender);
    virtual void cxGrid1DBTableView1CustomDrawCell(ui::GridView& Sender, int Row, ui::Column& Column,
                                                   ui::CellStyle& Style);
    virtual void b_SelecionarTodosClick(ui::Object* Sender);
    virtual void b_DesmarcarTodosClick(ui::Object* Sender);
    virtual void b_InverterSelecaoClick(ui::Object* Sender);
    virtual void FormCreate(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);
    virtual void FormCloseQuery(ui::Object* Sender, bool& CanClose);

    CaixaPesquisa Caixa() const;
    // Column i of the grid: 0 the mark, 1 to 9 Column2 to Column10.
    ui::Column* ColunaGrade(int i) const;

private:
    void ResetaParametros();
    void MontaQuery();
    enum class Marca { Todos, Nenhum, Inverte };
    void Marcar(Marca marca);
    bool ajustandoSituacao_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace frame
