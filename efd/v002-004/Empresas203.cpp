#include "efd/v002-004/Empresas203.h"

#include "frame/C_PesquisaGlobal5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace efd203 {

const char* const kSqlEmpresasPermitidas = R"(SELECT e.codigo_empresa "Empresa",
       '(' || to_char(e.codigo_empresa, 'FM09') || ') ' || e.razao_social "Razão Social",
       e.uf "UF"
  FROM norda_fis.empresa e
 WHERE e.codigo_empresa IN (SELECT p.codigo_empresa FROM norda.empresas_permitidas p))";

const char* const kSqlEmpresa = R"(SELECT e.codigo_empresa
  FROM norda_fis.empresa e
 WHERE e.codigo_empresa = :codigo_empresa
   AND e.codigo_empresa IN (SELECT p.codigo_empresa FROM norda.empresas_permitidas p))";

namespace {

// The line without the blanks and control characters around it.
std::string_view apara(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// The company code a line names: a whole number, blanks around it allowed; none for any other text
// (a code the database could not compare), which no company can have.
std::optional<int> codigo(std::string_view linha) {
    std::string_view s = apara(linha);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '-' || s.front() == '+') return std::nullopt;
    int v = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (erro != std::errc() || fim != s.data() + s.size()) return std::nullopt;
    return v;
}

[[noreturn]] void recusa(ui::Memo& MemoEmpresa, const std::string& texto) {
    ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
    if (MemoEmpresa.CanFocus()) MemoEmpresa.SetFocus();
    ui::Abort();
}

} // namespace

db::Variant PesquisaEmpresa(frame::TF_PesquisaGlobal5& pesquisa) {
    return pesquisa.Open(kSqlEmpresasPermitidas, 1, 2, 2, frame::pgWordSearch, "");
}

std::vector<int> ConfereEmpresas(ui::Memo& MemoEmpresa, db::Query& Q_Empresa) {
    const std::vector<std::string> linhas = MemoEmpresa.Lines();
    bool algumaEmpresa = false;
    for (const auto& l : linhas)
        algumaEmpresa = algumaEmpresa || !apara(l).empty();
    // Blank lines alone name no company either: the run would write a file of nobody's documents.
    if (!algumaEmpresa) recusa(MemoEmpresa, "É necessário informar a empresa!");

    ExcluiClausulaIN(1);
    std::vector<int> empresas;
    for (const auto& l : linhas) {
        if (apara(l).empty()) continue;
        const std::optional<int> c = codigo(l);
        bool achou = false;
        if (c) {
            Q_Empresa.Close();
            Q_Empresa.ParamByName("codigo_empresa").AsInteger(*c);
            Q_Empresa.Open();
            achou = !Q_Empresa.IsEmpty();
        }
        if (!achou) recusa(MemoEmpresa, "Empresa (" + l + ") não cadastrada!");
        const int empresa = Q_Empresa.FieldByName("codigo_empresa").AsInteger();
        InsereClausulaIN(1, db::Variant(static_cast<double>(empresa)));
        empresas.push_back(empresa);
    }
    Q_Empresa.Close();
    return empresas;
}

} // namespace efd203
