#pragma once
// A window as the system's windows are built on the layer: a tool bar of speed buttons, data-aware
// editors over a query's current row, a banded grid over the same query with footer summaries, and
// a pop-up menu with shortcuts. Used by the tests and by the program that takes its picture.
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"

#include <string>

namespace uitest {

// The rows of the sample: a code, a text with accents, a date, an amount (numeric(15,2)) and a flag.
std::string sampleSql();

class TF_ExemploGrade : public ui::Form {
public:
    explicit TF_ExemploGrade(ui::Component* owner);

    ui::Panel* Panel_ToolBar;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::GroupBox* gbDados;
    ui::Label* lblDescricao;
    ui::DBEdit* edtDescricao;
    ui::Label* lblData;
    ui::DBDateEdit* dtpData;
    ui::DBCheckBox* chkAtivo;
    ui::RadioGroup* rgTipo;
    ui::Grid* cxGrid1;
    ui::BandedTableView* cxGrid1DBBandedTableView1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Sair1;

    db::Query Q_Lancamentos{"Data_Base"};
    db::UpdateSql UPD_Lancamentos;
    db::DataSource DS_Lancamentos;

    virtual void FormShow(ui::Object* sender);
    virtual void B_SairClick(ui::Object* sender);
    virtual void Sair1Click(ui::Object* sender);
};

} // namespace uitest
