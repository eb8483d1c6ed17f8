#include "frame/U_Erro.h"

#include "frame/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <exception>

namespace frame {

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(ui::Component* owner) : ui::Form(owner, "F_Erro") {
    SetCaption("Mensagem");
    SetBorderStyle(ui::BorderStyle::None);
    SetColor(ui::clWhite);
    SetClientWidth(479);
    SetClientHeight(208);
    SetPosition(ui::FormPosition::ScreenCenter);

    Image1 = new ui::Image(this, "Image1");
    Image1->SetAlign(ui::Align::Client);
    // A plain white card with a thin frame and a band on the left, behind the message.
    Image1->NewPicture(479, 208, ui::clWhite);
    Image1->FillRect(0, 0, 8, 208, ui::rgb(0x2f, 0x5d, 0x8a));
    Image1->FrameRect(0, 0, 479, 208, ui::rgb(0x9a, 0xa8, 0xb8));
    Image1->SetStretch(true);

    Image2 = new ui::Image(this, "Image2");
    Image2->SetBounds(28, 28, 48, 48);
    Image2->SetStandardIcon(ui::DialogIcon::Warning, 48);

    Memo1 = new ui::Memo(this, "Memo1");
    Memo1->SetBounds(100, 30, 305, 90);
    Memo1->SetReadOnly(true);
    Memo1->SetBorderless(true);
    Memo1->SetColor(ui::clWhite);
    Memo1->SetWordWrap(true);

    SpeedButton1 = new ui::SpeedButton(this, "SpeedButton1", "&OK");
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetBounds(200, 150, 80, 28);
    ui::on(SpeedButton1->OnClick, this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Copiarinformaestcnicas1 = PopupMenu1->Add("Copiarinformaestcnicas1", "Copiar informações técnicas");
    ui::on(Copiarinformaestcnicas1->OnClick, this, &TF_Erro::Copiarinformaestcnicas1Click);
    Fechar1 = PopupMenu1->Add("Fechar1", "Fechar", ui::ShortCut("Enter"));
    ui::on(Fechar1->OnClick, this, &TF_Erro::SpeedButton1Click);
    Memo1->SetPopupMenu(PopupMenu1);
    // The background picture stays behind everything else.
    Image1->lower();
}

void TF_Erro::SpeedButton1Click(ui::Object*) {
    SetModalResult(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click(ui::Object*) {
    std::string texto = "****** Mensagem Exibida ******\r\n";
    for (const auto& linha : Memo1->Lines())
        texto += linha + "\r\n";
    texto += "\r\n****** Mensagem Técnica ******\r\n" + sMensagemTecnica + "\r\n";
    ui::dialogs().SetClipboardText(texto);
}

void TF_Erro::Translate(ui::Object*, const std::exception& e) {
    const std::string mensagem = e.what();
    if (mensagem.find("CTB_ONLINE") != std::string::npos) {
        TrataContabilizacao();
        return;
    }
    sMensagemTecnica = mensagem;
    const auto* erroBanco = dynamic_cast<const db::Error*>(&e);
    if (erroBanco && erroBanco->connectionLost()) {
        if (!erroBanco->technical().empty()) sMensagemTecnica = erroBanco->technical();
        Memo1->SetText(db::MensagemConexaoPerdida);
    } else {
        try {
            db::Query q("Data_Base");
            q.SQL = "select norda.pkg_erro.mensagem_erro(:1) mensagem from dual";
            q.ParamByName("1").AsString(mensagem);
            q.Open();
            Memo1->SetText(q.FieldByName("mensagem").AsString());
        } catch (const db::Error& perdida) {
            if (!perdida.connectionLost()) throw;
            // The error itself stays the technical text; the clerk learns why no message came.
            Memo1->SetText(db::MensagemConexaoPerdida);
        }
    }
    ShowModal();
}

void TF_Erro::TrataContabilizacao() {
    db::Database* base = db::Database::Find("Data_Base");
    base->Execute("BEGIN"
                  "  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
                  "END;");
    struct Limpeza {
        db::Database* base;
        ~Limpeza() noexcept(false) {
            if (F_ProcessarContabilizacaoInconsistencia) {
                F_ProcessarContabilizacaoInconsistencia->Release();
                F_ProcessarContabilizacaoInconsistencia = nullptr;
            }
            // An error of the list is already on its way; the table is emptied all the same.
            if (std::uncaught_exceptions() > 0) {
                try {
                    esvazia();
                } catch (...) {
                }
            } else {
                esvazia();
            }
        }
        void esvazia() {
            base->Execute("BEGIN"
                          "  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                          "  DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;"
                          "END;");
        }
    } limpeza{base};
    F_ProcessarContabilizacaoInconsistencia = ui::application().CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
    F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.Close();
    F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.Open();
    if (F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.RecordCount() > 0)
        F_ProcessarContabilizacaoInconsistencia->ShowModal();
}

} // namespace frame
