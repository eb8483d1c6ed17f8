#pragma once

// The base of every window that prints a report or generates a file: a tool bar whose two working
// buttons run the descendant's generator behind a guard (never twice at once, always with the
// pending edit committed), its translation table, and operations to preview a report and to export
// a query or a report to a spreadsheet or a PDF file.
//
// A descendant supplies its generator as the click handler of B_Imprime and/or B_Visualiza, either
// by overriding B_ImprimeClick / B_VisualizaClick or by assigning the buttons' OnClick in its
// constructor; the guard takes over whatever the buttons hold when the creation step runs.

#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/i18n/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"

#include <string>

class TF_Print_Form5 : public ui::Form {
public:
    explicit TF_Print_Form5(ui::Component* owner, std::string_view name = {});

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_Visualiza;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Exportar;
    ui::SpeedButton* B_Envia;
    ui::ToolButton* ToolButton1;
    ui::SpeedButton* B_Sair;
    ui::PrintDialog* PrintDialog1;

    // The tool bar's texts in Portuguese, Spanish and English.
    static const i18n::Table& siLang_F_Print_Form5();

    virtual void FormCreate(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);
    virtual void B_VisualizaClick(ui::Object* Sender);
    virtual void B_ImprimeClick(ui::Object* Sender);
    virtual void B_SairClick(ui::Object* Sender);
    virtual void FormKeyPress(ui::Object* Sender, char32_t& Key);
    virtual void ToolButton6Click(ui::Object* Sender);
    virtual void B_ConfiguraClick(ui::Object* Sender);

    // Shows the report in a new preview window, modally.
    void Preview(ui::Object* Sender, report::Report& Report);
    // The query's rows into a spreadsheet: the first NumeroTotalColunas fields (0: all).
    void exportar_excel(db::Query& Q_Registro, const std::string& caminho, int NumeroTotalColunas);
    // The query's rows into an .xlsx file, one sheet "Relatório"; offers to open it.
    void exportar_excel2(db::Query& Q_Registro, const std::string& caminho);
    void exportar_pdf(report::Report& ppRelatorio, const std::string& caminho);
    // The export window for the query and the report.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);

    // True while a guarded generator runs.
    bool EmExecucao() const { return BotaoClicado; }

private:
    void guarda(const ui::NotifyEvent& evento, ui::Object* Sender);
    bool confirmaSobrescrita(const std::string& caminho);
    void abrePlanilha(const std::string& caminho);

    bool BotaoClicado = false;
    ui::NotifyEvent EventoVisualizaFilho;
    ui::NotifyEvent EventoImprimeFilho;
};
