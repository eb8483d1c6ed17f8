#include "frame/U_Library.h"

#include "frame/C_PesquisaGlobal.h"
#include "frame/C_PesquisaGlobal2.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/C_PesquisaGlobal5Report.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Erro.h"
#include "frame/U_RotinasBanco.h"
#include "platform/i18n/Language.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace frame {

namespace {
bool iniciada = false;
// The data module lives from the start block to LibExit.
std::unique_ptr<TDataModule_Library> dataModule;

// The workstation's wall clock, in the same terms as the server's date and time.
text::DateTime agoraLocal() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    return text::makeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec, static_cast<int>(micros));
}
} // namespace

void IniciaBiblioteca() {
    if (iniciada) return;
    // A step that fails (an unreadable connection settings file) is tried again by the next export,
    // which then reports it to the host; what was already made is not made twice.
    auto& app = ui::application();
    if (!F_PesquisaGlobal) F_PesquisaGlobal = app.CreateForm<TF_PesquisaGlobal>();
    if (!F_PesquisaGlobal2) F_PesquisaGlobal2 = app.CreateForm<TF_PesquisaGlobal2>();
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = app.CreateForm<TF_PesquisaGlobal5>();
    // The multi-select lookup is not freed by LibExit: it goes with the application object.
    if (!F_PesquisaGlobal5Report) F_PesquisaGlobal5Report = app.CreateForm<TF_PesquisaGlobal5Report>();
    if (!F_Erro) F_Erro = app.CreateForm<TF_Erro>();
    dataModule = std::make_unique<TDataModule_Library>();
    DataModule_Library = dataModule.get();
    iniciada = true;
    // The short date format is "dd/mm/yyyy": the platform's date texts (platform/text) are written
    // and read that way.
}

int IdiomaDoParametro(const std::string& valor) {
    // The platform's integer text: blanks before it, an optional sign, digits and nothing after.
    std::size_t i = valor.find_first_not_of(' ');
    if (i == std::string::npos) return 1;
    std::size_t j = i;
    if (valor[j] == '-' || valor[j] == '+') ++j;
    if (j == valor.size()) return 1;
    for (std::size_t k = j; k < valor.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(valor[k]))) return 1;
    if (valor.size() - j > 9) return 1;
    return std::atoi(valor.c_str() + i);
}

void DBSync(void* handle) {
    IniciaBiblioteca();
    if (!DataModule_Library) throw std::logic_error("DBSync depois de LibExit: a biblioteca já foi finalizada");
    auto* conn = static_cast<PGconn*>(handle);
    ui::application().OnException = [](ui::Object* sender, const std::exception& e) { F_Erro->Translate(sender, e); };
    db::Database& base = DataModule_Library->Database1;
    base.CloseDataSets();
    base.Close();
    base.Adopt(conn);
    const std::string linhas = LeParametrosSessao();
    base.Close();
    std::vector<std::string> params;
    std::istringstream in(linhas);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        params.push_back(line);
    }
    base.Params = std::move(params);
    base.Adopt(conn);
    i18n::Dispatcher::Main().SetActiveLanguage(IdiomaDoParametro(base.ParamValue("LANGUAGE")));
}

ui::Form* AbreJanelaPrincipal(bool modal, const MainFormFactory& factory, AoFechar aoFechar) {
    IniciaBiblioteca();
    if (!DataModule_Library) throw std::logic_error("janela pedida depois de LibExit: a biblioteca já foi finalizada");
    ui::Form* form = factory(&ui::application());
    if (!modal) {
        if (aoFechar == AoFechar::Libera) {
            // After the window's own close step: what it would only hide goes.
            form->OnClose = [proprio = std::move(form->OnClose)](ui::Object* sender, ui::CloseAction& action) {
                if (proprio) proprio(sender, action);
                if (action == ui::CloseAction::Hide) action = ui::CloseAction::Free;
            };
        }
        form->Show();
        return form;
    }
    struct Libera {
        ui::Form* f;
        ~Libera() { f->Free(); }
    } libera{form};
    const text::DateTime servidor = RetornaDataServidor();
    const text::DateTime estacao = agoraLocal();
    // 0.125 day (3 hours) either way passes; a single microsecond more does not.
    const auto limite = std::chrono::hours(3);
    if (servidor - limite > estacao || servidor + limite < estacao) {
        ui::dialogs().MessageDlg("Data/hora do servidor é muito diferente do computador local.",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        return nullptr;
    }
    form->ShowModal();
    return nullptr;
}

namespace {
// Clears the global reference, then frees the form.
template <class F> void libera(F*& global) {
    if (!global) return;
    F* f = global;
    global = nullptr;
    f->Free();
}
} // namespace

void LibExit() {
    libera(F_PesquisaGlobal);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal5);
    libera(F_Erro);
    DataModule_Library = nullptr;
    dataModule.reset();
}

} // namespace frame
