#pragma once
// The plug-in's one data module: the database component every query names ("Data_Base"), the
// language dispatcher the translated form bases follow, and the grid localiser.
#include "platform/db/Database.h"
#include "platform/i18n/Language.h"
#include "platform/i18n/Localizer.h"
#include "platform/ui/StyleRepository.h"

#include <memory>
#include <string>
#include <vector>

namespace frame {

class TDataModule_Library {
public:
    TDataModule_Library();
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    db::Database Database1{"Data_Base"};
    // The grids' localiser and the language dispatcher the translated form bases follow.
    i18n::Localizer& cxLocalizer = i18n::Localizer::Main();
    i18n::Dispatcher& siLangDispatcher_Main = i18n::Dispatcher::Main();
    // Twenty-three Verdana 8 styles and the two grid style sheets "Windows Standard".
    const ui::StyleRepository Main_StyleRepository = EstilosPrincipais();

    // Creation step: loads the grid translation file beside the host program, when there is one.
    void DataModuleCreate();
    // Runs only for a connection the component opens itself: the product's role, the national-language
    // settings and the session's company ("DEFAULT COMPANY", 1 when missing or not a number).
    void Database1AfterConnect(db::Database& sender);
    // Sets the session's current company.
    void SetEmpresa(double codigo_empresa);

    // The parameter lines the component has until DBSync replaces them; the server, account and
    // passwords come from the connection settings file.
    static std::vector<std::string> ParametrosProjeto();
    // "DEFAULT COMPANY" read as the workstation reads a number (decimal comma), 1 otherwise.
    static double EmpresaPadrao(const std::string& valor);

    static ui::StyleRepository EstilosPrincipais();

    // The folder of the host program's executable (where the grid translation file is looked for).
    static std::string PastaPrograma();
    // Tests point it elsewhere; empty means PastaPrograma().
    static std::string PastaTraducao;

private:
    std::string senhaPapel_;
};

// The instance created at load and freed by LibExit.
extern TDataModule_Library* DataModule_Library;

} // namespace frame
