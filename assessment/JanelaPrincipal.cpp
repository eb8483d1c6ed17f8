#include "assessment/JanelaPrincipal.h"

#include "assessment/U_ApuracaoIcmsIPI.h"
#include "platform/ui/Application.h"

// A file of its own: a test build of the plug-in that links its own window in place of this one
// leaves this file out of the link, whichever linker resolves the archive.
namespace frame {

ui::Form* CriaJanelaPrincipalFiskel(ui::Component* owner) {
    F_ApuracaoIcmsIPI = ui::CreateForm<TF_ApuracaoIcmsIPI>(owner);
    return F_ApuracaoIcmsIPI;
}

} // namespace frame
