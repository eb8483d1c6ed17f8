#include "frame/U_Datamodule_Library.h"

#include "frame/ConexaoConfig.h"
#include "platform/db/Query.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace frame {

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library() {
    const ConexaoConfig config = LeConexaoConfig();
    senhaPapel_ = config.senhaPapel;
    Database1.Params = ParametrosProjeto();
    Database1.AfterConnect = [this](db::Database& sender) { Database1AfterConnect(sender); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() = default;

ui::StyleRepository TDataModule_Library::EstilosPrincipais() {
    ui::StyleRepository r{"Main_StyleRepository", {}, {}};
    for (int i = 1; i <= 23; ++i)
        r.styles.push_back({"cxStyle" + std::to_string(i), ui::Font{"Verdana", 8}, ui::clDefault});
    r.styleSheets = {{"Default", "Windows Standard", false}, {"Default2", "Windows Standard", true}};
    return r;
}

std::vector<std::string> TDataModule_Library::ParametrosProjeto() {
    const ConexaoConfig c = LeConexaoConfig();
    return {
        "SERVER NAME=" + c.servidor,
        "NET PROTOCOL=TNS",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",
        "ENABLE BCD=FALSE",
        "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=6144",
        "BLOB SIZE=8192",
        "USER NAME=" + c.usuario,
        "PASSWORD=" + c.senha,
        "DEFAULT COMPANY=1",
    };
}

std::string TDataModule_Library::PastaPrograma() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string TDataModule_Library::PastaTraducao;

void TDataModule_Library::DataModuleCreate() {
    const std::filesystem::path file =
        std::filesystem::path(PastaTraducao.empty() ? PastaPrograma() : PastaTraducao) / "traducaodevexpress.ini";
    if (!std::filesystem::exists(file)) {
        cxLocalizer.SetActive(false);
        return;
    }
    cxLocalizer.LoadFromFile(file.string());
    cxLocalizer.SetLanguageIndex(1);
    cxLocalizer.SetActive(true);
}

double TDataModule_Library::EmpresaPadrao(const std::string& valor) {
    // The workstation's number text: blanks around it, an optional sign, digits, one decimal comma.
    std::size_t b = valor.find_first_not_of(' ');
    std::size_t e = valor.find_last_not_of(' ');
    if (b == std::string::npos) return 1;
    std::string t = valor.substr(b, e - b + 1);
    bool digits = false, comma = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (std::isdigit(static_cast<unsigned char>(ch)))
            digits = true;
        else if (ch == ',' && !comma)
            comma = true, t[i] = '.';
        else if (!((ch == '-' || ch == '+') && i == 0))
            return 1;
    }
    return digits ? std::strtod(t.c_str(), nullptr) : 1;
}

void TDataModule_Library::Database1AfterConnect(db::Database& sender) {
    db::Query q(sender);
    // The role's password is checked by the server as a bound value; it never stands in SQL text.
    q.SQL = "SELECT norda.confere_senha_papel('NORDA_USER', :senha)";
    q.ParamByName("senha").AsString(senhaPapel_);
    q.ExecSQL();
    q.SQL = "SET ROLE NORDA_USER";
    q.ExecSQL();
    // Rows that ended sessions left in the session-private tables go.
    q.SQL = "SELECT norda.inicia_sessao()";
    q.ExecSQL();
    q.SQL = "BEGIN NORDA.SET_NLS_PARAMETERS; END;";
    q.ExecSQL();
    q.SQL = "BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); END;";
    q.ParamByName("empresa").AsFloat(EmpresaPadrao(sender.ParamValue("DEFAULT COMPANY")));
    q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query q(Database1);
    q.SQL = "BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); END;";
    q.ParamByName("empresa").AsFloat(codigo_empresa);
    q.ExecSQL();
}

} // namespace frame
