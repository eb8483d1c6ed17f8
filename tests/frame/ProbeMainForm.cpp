// The main window of the test build of libfiskel.so: it shows what the plug-in took over from the
// host (parameter lines, language) and offers buttons whose handlers fail in the ways the error
// handling knows.
#include "assessment/JanelaPrincipal.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/db/Query.h"
#include "platform/i18n/Language.h"
#include "platform/soap/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace frame {

namespace {
class TF_Probe : public ui::Form {
public:
    explicit TF_Probe(ui::Component* owner) : ui::Form(owner, "F_ApuracaoIcmsIPI") {
        SetCaption("Apuração ICMS e IPI");
        SetBounds(0, 0, 400, 300);
        auto* params = new ui::Memo(this, "memParams");
        params->SetBounds(8, 8, 380, 150);
        params->SetLines(DataModule_Library->Database1.Params);
        auto* idioma = new ui::Label(this, "lblIdioma", std::to_string(i18n::Dispatcher::Main().ActiveLanguage()));
        idioma->SetBounds(8, 170, 100, 20);
        auto* falha = new ui::SpeedButton(this, "btnFalha", "Falha");
        falha->SetBounds(8, 200, 80, 26);
        falha->OnClick = [](ui::Object*) {
            db::Query q("Data_Base");
            q.SQL = "SELECT * FROM norda.tabela_que_nao_existe";
            q.Open();
        };
        auto* aborta = new ui::SpeedButton(this, "btnAborta", "Aborta");
        aborta->SetBounds(96, 200, 80, 26);
        aborta->OnClick = [](ui::Object*) { ui::Abort(); };
        auto* ctb = new ui::SpeedButton(this, "btnCtb", "Contabiliza");
        ctb->SetBounds(184, 200, 80, 26);
        ctb->OnClick = [](ui::Object*) { throw std::runtime_error("ORA-20001: CTB_ONLINE: lançamento sem conta"); };
        const auto& unidades = soap::Registries::Global().InitialisedUnits();
        const bool ctf = std::find(unidades.begin(), unidades.end(), "U_WSIntegracaoCTF") != unidades.end();
        new ui::Label(this, "lblContratos", std::to_string(unidades.size()) + (ctf ? " CTF" : ""));
        // Keys the form's handler saw; "e" fails.
        auto* teclas = new ui::Label(this, "lblTeclas", "0");
        teclas->SetBounds(120, 170, 40, 20);
        // A statement prepared once and run again.
        auto* consulta = new ui::SpeedButton(this, "btnConsulta", "Consulta");
        consulta->SetBounds(272, 200, 80, 26);
        auto* resultado = new ui::Label(this, "lblConsulta", "");
        resultado->SetBounds(272, 230, 80, 20);
        consulta->OnClick = [resultado](ui::Object*) {
            db::Query q("Data_Base");
            q.SQL = "SELECT count(*) AS consulta_fiskel FROM norda.norda_session";
            q.Open();
            resultado->SetCaption(q.Fields(0).AsString() + " ok");
        };
        KeyPreview = true;
        OnKeyPress = [teclas](ui::Object*, char32_t& key) {
            if (key == U'e') throw std::runtime_error("fiskel: tecla com erro");
            teclas->SetCaption(std::to_string(std::stoi(teclas->Caption()) + 1));
        };
    }
};
} // namespace

ui::Form* CriaJanelaPrincipalFiskel(ui::Component* owner) {
    return ui::CreateForm<TF_Probe>(owner);
}

} // namespace frame
