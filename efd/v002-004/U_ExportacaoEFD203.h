#pragma once

// The EFD ICMS/IPI exporter of layout 2.0.3 (code "004", 2011): one file for a list of companies.
// The workbench creates the window as its own and starts it with the assessment's company, period and
// path, which it then keeps: the companies of the list may grow through the lookup, the period and
// the path stay as passed. Shown without them, the clerk gives all three. The run is the 2012
// window's over the 2011 layout, after the window's own checks of the period, the companies (which
// go into scratch key 1) and the path; its header company (0000, 0005, the inventory) is the list's
// first.

#include "efd/v005-009/U_ExportacaoEFD209B.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

#include <string>

// The inconsistency report's four lists of the 2011 file (Q_Inscricao): the participants with an
// invalid registration, the materials and items without NCM, the ECF notes of a series without a
// printer; over the companies of key 1 and the period.
std::string SqlInconsistenciasEFD203();

// The period guards' warnings.
inline constexpr const char* kPeriodoAte2010 =
    "Período não permitido nesta versão. Para datas até 31/12/2010 utilizar a versão anterior";
inline constexpr const char* kPeriodoApos2011 =
    "Período não permitido nesta versão. Para datas maiores de 31/12/2011 utilizar a versão anterior (2.0.3)";
inline constexpr const char* kSemArquivo = "Por favor especifique o arquivo antes de continuar.";

class TF_ExportacaoEFD203 : public TF_ExportacaoEFD209B {
public:
    explicit TF_ExportacaoEFD203(ui::Component* AOwner);

    ui::Label* Label1;
    ui::Memo* MemoEmpresa;
    ui::SpeedButton* b_empresa;
    ui::Label* Label2;
    ui::DateEdit* Edit_Data_Inicial;
    ui::Label* Label3;
    ui::DateEdit* Edit_Data_Final;
    ui::Label* Label6;
    ui::Edit* Edit1;
    ui::SpeedButton* SpeedButton2;
    ui::SaveDialog* SaveDialog1;
    // The base date of the inventory panel, as this window names it.
    ui::DateEdit* cxDateEdit1;

    db::Query Q_Empresa;

    // The workbench's start: the company as the list's first line, the period, the path; the
    // parameters locked; shown modally until the clerk closes it.
    void GerenciarExportacaoEFD(int CodigoEmpresa, text::DateTime dataInicial, text::DateTime dataFinal,
                                const std::string& caminhoArquivo);

    void FormShow(ui::Object* Sender) override;
    void b_empresaClick(ui::Object* Sender);
    void SpeedButton2Click(ui::Object* Sender);
    void MemoEmpresaKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    void Edit1KeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    // Block H's base date is the period's last day of the box: when block H is checked, and on
    // leaving the box while the base date is open.
    void CheckBox2Click(ui::Object* Sender);
    void Edit_Data_FinalExit(ui::Object* Sender);

protected:
    // The window of an older layout derived from this one (`leiaute` outlives it), its caption, form
    // name and inventory panel.
    TF_ExportacaoEFD203(ui::Component* AOwner, const efd::Layout& leiaute, const std::string& caption,
                        const std::string& formName, const efd316::DesenhoInventario& desenho);

    void ConferePedido() override;
    // The layout's period guards (warning, OK; the run ends before any file).
    virtual void ConferePeriodo(text::DateTime inicio, text::DateTime fim);

private:
    void HabilitaParametros(bool Habilita);

    // Started from the workbench: the period and the path are the assessment's.
    bool travado_ = false;
};

// The window the workbench opened last for code "004" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD203* F_ExportacaoEFD203;
