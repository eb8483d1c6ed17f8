// fiskel's main window until the assessment list takes its place.
#include "frame/plugin/FiskelPlugin.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace frame {

namespace {
class TF_ApuracaoIcmsIPI : public ui::Form {
public:
    explicit TF_ApuracaoIcmsIPI(ui::Component* owner) : ui::Form(owner, "F_ApuracaoIcmsIPI") {
        SetCaption("Apuração ICMS e IPI");
        SetBounds(0, 0, 640, 400);
        SetPosition(ui::FormPosition::ScreenCenter);
        auto* aviso = new ui::Label(this, "lblAviso", "A lista de apurações ainda não faz parte deste módulo.");
        aviso->SetBounds(24, 24, 560, 24);
    }
};
} // namespace

ui::Form* CriaJanelaPrincipalFiskel(ui::Component* owner) { return ui::CreateForm<TF_ApuracaoIcmsIPI>(owner); }

} // namespace frame
