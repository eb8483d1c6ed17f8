#include "frame/U_RelatorioExportar.h"

#include "frame/C_Print_Form5.h"
#include "platform/ui/Application.h"

TF_RelatorioExportar::TF_RelatorioExportar(ui::Component* owner) : TF_Consult_Form5(owner, "F_RelatorioExportar") {
    SetCaption("Exportar");
    SetBounds(0, 0, 420, 150);
    B_Localiza->SetCaption("&Salvar");
    B_Localiza->SetHint("Salvar");
    b_detalhe->Hide();
    b_imprime->Hide();

    cxComboFormaExportar = new ui::ComboBox(this, "cxComboFormaExportar");
    cxComboFormaExportar->SetStyle(ui::ComboStyle::DropDownList);
    cxComboFormaExportar->SetItems({"Excel", "PDF"});
    cxComboFormaExportar->SetBounds(8, 48, 120, 21);
    Label1 = new ui::Label(this, "Label1", "Caminho");
    Label1->SetBounds(8, 76, 60, 13);
    caminho = new ui::Edit(this, "caminho");
    caminho->SetBounds(8, 92, 370, 21);
    b_arquivo = new ui::SpeedButton(this, "b_arquivo", "...");
    b_arquivo->SetBounds(382, 91, 23, 23);
    SaveDialog1 = new ui::SaveDialog(this, "SaveDialog1");
    SaveDialog1->DefaultExt = "xlsx";

    ui::on(b_arquivo->OnClick, this, &TF_RelatorioExportar::b_arquivoClick);
}

void TF_RelatorioExportar::FormCreate(ui::Object* Sender) {
    TF_Consult_Form5::FormCreate(Sender);
    F_Print_Form5 = ui::CreateForm<TF_Print_Form5>(&ui::application());
    F_Print_Form5->Hide();
}

void TF_RelatorioExportar::FormShow(ui::Object* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->SetItemIndex(0);
}

void TF_RelatorioExportar::FormDestroy(ui::Object* Sender) {
    if (F_Print_Form5) F_Print_Form5->Free();
    F_Print_Form5 = nullptr;
    TF_Consult_Form5::FormDestroy(Sender);
}

void TF_RelatorioExportar::b_arquivoClick(ui::Object*) {
    if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(ui::Object* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->Text().empty()) {
        ui::dialogs().MessageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!",
                                 ui::MsgDlgType::Information, ui::mbOK);
        caminho->SetFocus();
        return;
    }
    if (cxComboFormaExportar->Text() == "PDF") {
        if (ppRelatorio) F_Print_Form5->exportar_pdf(*ppRelatorio, caminho->Text() + ".pdf");
    } else if (cxComboFormaExportar->Text() == "Excel") {
        if (Q_Registro) F_Print_Form5->exportar_excel2(*Q_Registro, caminho->Text());
    }
}
