#pragma once

// Free routines that talk to the database (on "Data_Base") or to the platform on behalf of every
// window. Each query runs on a temporary query of its own; nothing is cached between calls and no
// routine starts, commits or rolls back a transaction, except the audit log's own block.

#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/report/Picture.h"
#include "platform/text/PlatformText.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Control;
class Form;
class Grid;
} // namespace ui

// The caller-side switch of the audit log; only ever set on.
extern bool LogAuditoriaAtivo;
// Folder prefix (with its trailing '/') of the state-registration library; empty: the library is
// found by its file name through the loader's search order.
extern std::string CaminhoDllInscricao;
// File name of the state-registration library on this platform.
extern const char* const NomeDllInscricao;

// The user's permissions as the database gives them: each flag is true when its value is exactly 1.
struct PermissoesUsuario {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
PermissoesUsuario LePermissoesUsuario();

void GravaLogAuditoria(std::string& Log, const std::string& Acao, const std::string& Form);
std::string RetornaNomeEmpresa(double CodigoEmpresa);
// The session company's logo, or null when there is none or it cannot be read.
std::unique_ptr<report::Picture> RetornaLogotipoEmpresa();
std::string RetornaUsuario();
// Tabela, Campo and CampoChave must be plain (optionally qualified) names; CondicaoExtra is the
// caller's own SQL condition.
db::Variant BuscaValorTabela(const std::string& Tabela, const std::string& Campo, const std::string& CampoChave,
                             const std::string& CondicaoExtra, const db::Variant& ValorChave);
db::Variant BuscaConfiguracao(const std::string& Coluna);
db::Variant RetornaEmpresa();
double ProximoSequencial(const std::string& Sequence);
// Locks (Habilita off) or frees the editing controls inside a form or a container control, the
// containers inside it included: plain and data edits become read-only, the other edits, buttons,
// radio groups, check boxes, date edits, lookup combos and grids get disabled.
void HabilitaComponentes(ui::Form* Container, bool Habilita);
void HabilitaComponentes(ui::Control* Container, bool Habilita);
text::DateTime RetornaDataServidor();
bool ExisteAlteracao(db::Query* Query);
std::string SubstituiTexto(const std::string& Texto, const std::string& Antigo, const std::string& Novo);
std::string JuntaLinhas(const std::string& Texto);
int ValidaInscricaoEstadual(const std::string& Inscricao, const std::string& UF);
void AtivaCriteriosSQL(db::Query& Query, const std::vector<std::string>& Criterios, bool Ativar);
// Exports the grid's shown view to the .xls or .xlsx file the clerk picks.
void ExportaGridExcel(ui::Grid* Grid);
// The spreadsheet to write, or "" when the clerk gave up.
std::string SelecionaArquivoExcel();
std::string LeParametrosSessao();
db::Variant IIf(const db::Variant& Condicao, const db::Variant& SeVerdadeiro, const db::Variant& SeFalso);

// The scratch table of keyed lists.
void ExcluiClausulaIN(int Chave);
void InsereClausulaIN(int Chave, const db::Variant& Dados);
