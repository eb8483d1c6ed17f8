#pragma once

// The EFD ICMS/IPI exporter of layout 2.0.2 (COD_VER "002", the files of 2009): the 2010 window over
// the 2009 layout, without its period guard and without its inconsistency report. Its block-H group
// selects the inventory's items instead of editing a stored list: a load lists the items the run
// would write, each ticked or not as the clerk chooses, and with the selection box checked the file
// carries only the ticked ones. The ticks live in the window's rows alone, never in the database.

#include "efd/v002-004/U_ExportacaoEFD.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <string>

class TF_ExportacaoEFD202 : public efd003::TF_ExportacaoEFD {
public:
    explicit TF_ExportacaoEFD202(ui::Component* AOwner);

    // The block-H group's selection: the panel's base-date label, its inclusion label and load button
    // re-placed, the selection box (the panel's editor box, re-captioned), how a load ticks the items,
    // and the grid of the items with its three buttons.
    ui::Label* Label4;
    ui::RadioGroup* cxRadioGroup2;
    ui::Grid* cxGrid1;
    ui::TableView* cxGrid1DBTableView1;
    ui::Panel* Panel6;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;

    // The items of the run's H005/H010 source, each with its tick (seleciona, 1 or 0).
    db::Query Q_RegistroH005_H010;
    db::UpdateSql Upd_RegistroH005_H010;
    db::DataSource DS_RegistroH005_H010{Q_RegistroH005_H010};

    void FormShow(ui::Object* Sender) override;
    void CheckBox2Click(ui::Object* Sender);
    void CheckBox1Click(ui::Object* Sender);
    void SpeedButton1Click(ui::Object* Sender);
    void b_SelecionarTodosClick(ui::Object* Sender);
    void b_DesmarcarTodosClick(ui::Object* Sender);
    void b_InverterSelecaoClick(ui::Object* Sender);

protected:
    // No period guard.
    void ConferePeriodo(text::DateTime, text::DateTime) override {}
    // With the selection box checked, the run keeps the ticked rows of the loaded list alone (none
    // when nothing is loaded); else every item.
    void OpcoesDoInventario(efd::ParametrosExecucao& p) override;

private:
    enum class Marca { Todos, Nenhum, Inverte };
    // Every row of the loaded list, whatever its code.
    void marca(Marca m);
    // `linha` at each row of the loaded list, the grid still, then back at the row that was current.
    void percorreLista(const std::function<void()>& linha);
};

// The window the workbench opened last for code "002" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD202* F_ExportacaoEFD202;
