#pragma once
// The application-wide error handler and its message window: the user sees the message the
// database gives for an error, and can copy the technical text. Errors of the online accounting
// posting list their inconsistencies instead.
#include "platform/ui/Form.h"

#include <exception>
#include <string>

namespace ui {
class Image;
class Memo;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

namespace frame {

class TF_Erro : public ui::Form {
public:
    explicit TF_Erro(ui::Component* owner);

    ui::Image* Image1;
    ui::Image* Image2;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;

    // Installed by DBSync as the application's exception handler.
    void Translate(ui::Object* sender, const std::exception& e);
    void SpeedButton1Click(ui::Object* sender);
    void Copiarinformaestcnicas1Click(ui::Object* sender);

    const std::string& MensagemTecnica() const { return sMensagemTecnica; }

private:
    void TrataContabilizacao();
    std::string sMensagemTecnica;
};

extern TF_Erro* F_Erro;

} // namespace frame
