#include "assessment/U_ApuracaoICMSInserirInfoAdicional.h"

#include "assessment/U_ApuracaoICMSInserirCadHistorico.h"
#include "platform/text/Strings.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>

namespace {

} // namespace

TF_ApuracaoICMSInserirInfoAdicional::TF_ApuracaoICMSInserirInfoAdicional(ui::Component* owner)
    : TF_DetailGrid5(owner, "F_ApuracaoICMSInserirInfoAdicional"),
      editor_(dynamic_cast<TF_ApuracaoICMSInserirCadHistorico*>(owner)) {
    if (!editor_) throw std::logic_error("the additional information is edited from its entry's editor");
    SetCaption("Detalhes Informações Adicionais");
    SetBounds(0, 0, 560, 330);
    db::DataSource* ds = &editor_->DS_Adicional;
    ui::NewLabel(this, "lblDocArrecadacao", "Documento Arrecadação", 8, 44);
    DBEDocArrecadacao = new ui::DBEdit(this, "DBEDocArrecadacao", ds, "DOCUMENTO_ARRECADACAO");
    DBEDocArrecadacao->SetBounds(8, 60, 200, 21);
    ui::NewLabel(this, "lblNumeroProcesso", "Número Processo", 216, 44);
    DBENumeroProcesso = new ui::DBEdit(this, "DBENumeroProcesso", ds, "NUMERO_PROCESSO");
    DBENumeroProcesso->SetBounds(216, 60, 180, 21);
    ui::NewLabel(this, "lblOrigem", "Origem Processo", 404, 44);
    RxDBCOrigem = new ui::DBComboBox(this, "RxDBCOrigem", ds, "ORIGEM_PROCESSO");
    RxDBCOrigem->SetBounds(404, 60, 140, 21);
    RxDBCOrigem->SetStyle(ui::ComboStyle::DropDownList);
    for (const char* item : {"0 - Sefaz", "1 - Justiça Federal", "2 - Justiça Estadual", "9 - Outros"})
        RxDBCOrigem->AddItem(item);
    RxDBCOrigem->SetValues({"0", "1", "2", "9"});
    ui::NewLabel(this, "lblDescricao", "Descrição", 8, 88);
    DBMDesc = new ui::DBMemo(this, "DBMDesc", ds, "DESCRICAO");
    DBMDesc->SetHint("Descrição resumida do processo que embasou o lançamento");
    DBMDesc->SetBounds(8, 104, 536, 90);
    ui::NewLabel(this, "lblComplementar", "Descrição Complementar", 8, 200);
    DBMComplementar = new ui::DBMemo(this, "DBMComplementar", ds, "DESCRICAO_COMPLEMENTAR");
    DBMComplementar->SetBounds(8, 216, 536, 90);
}

void TF_ApuracaoICMSInserirInfoAdicional::B_GravaClick(ui::Object* Sender) {
    ExecutaOnExit();
    db::Query& info = *MainTable;
    // 1.
    if (text::Trim(info.FieldByName("DOCUMENTO_ARRECADACAO").AsString()).empty() &&
        text::Trim(info.FieldByName("NUMERO_PROCESSO").AsString()).empty()) {
        ui::dialogs().MessageDlg(
            "É obrigatório preencher o Documento Arrecadação ou o Número do Processo. Por Favor, Verifique!",
            ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
    // 2.
    if (!text::Trim(info.FieldByName("NUMERO_PROCESSO").AsString()).empty() &&
        text::Trim(info.FieldByName("DESCRICAO").AsString()).empty()) {
        ui::dialogs().MessageDlg("É obrigatório informar uma descrição!", ui::MsgDlgType::Warning, ui::mbOK);
        if (DBMDesc->CanFocus()) DBMDesc->SetFocus();
        ui::Abort();
    }
    // 3. and 4.
    editor_->GravaEntrada();
    TF_DetailGrid5::B_GravaClick(Sender);
}
