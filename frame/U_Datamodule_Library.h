#pragma once
// The plug-in's one data module: the database component every query names ("Data_Base"), the
// language dispatcher the translated form bases follow, and the grid localiser.
#include "platform/db/Database.h"

#include <memory>
#include <string>
#include <vector>

namespace frame {

// The grid pack's localiser: texts of the grids' own captions and messages, read from a translation
// file whose sections are languages ("[1046]" ...) of "Name=text" lines.
class TcxLocalizer {
public:
    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    // The sections of the file, in file order.
    const std::vector<std::string>& Languages() const { return languages_; }
    int LanguageIndex() const { return languageIndex_; }
    // Clamped to the languages the file holds.
    void SetLanguageIndex(int index);
    // Loading deactivates the localiser first; an unreadable file raises.
    void LoadFromFile(const std::string& path);
    // The text of the active language, or the fallback when inactive or not translated.
    std::string Translate(const std::string& name, const std::string& fallback) const;

private:
    bool active_ = false;
    int languageIndex_ = 0;
    std::vector<std::string> languages_;
    std::vector<std::vector<std::pair<std::string, std::string>>> texts_;
};

class TDataModule_Library {
public:
    TDataModule_Library();
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    db::Database Database1{"Data_Base"};
    TcxLocalizer cxLocalizer;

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
