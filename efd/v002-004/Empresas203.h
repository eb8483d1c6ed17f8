#pragma once

// The companies of an EFD file of 2011 (code "004"), which may hold several: the company lookup of
// its window and the check of the window's company list that puts the companies into scratch key 1
// before the run, where every source of documents, assets and movements finds them.

#include "platform/db/Variant.h"

#include <vector>

namespace db {
class Query;
}
namespace frame {
class TF_PesquisaGlobal5;
}
namespace ui {
class Memo;
}

namespace efd203 {

// The companies the session's user may see, as the lookup lists them: code, "(code) name", state.
extern const char* const kSqlEmpresasPermitidas;
// `Q_Empresa`: the company of :codigo_empresa when the session's user may see it.
extern const char* const kSqlEmpresa;

// The company lookup (the window's button and F3 in its list), searching the end of the name by
// default; the chosen company's code, Null when the clerk cancels.
db::Variant PesquisaEmpresa(frame::TF_PesquisaGlobal5& pesquisa);

// The company check of a run: clears key 1 and adds to it, line by line, the company each line names
// (a blank line is skipped), through `Q_Empresa` (a query on kSqlEmpresa). A list without a company
// (empty, or blank lines alone), or a line that names no company the user may see (a code not
// found, or a text that is no whole number), is refused with its message, the focus goes to the list
// and the run ends in the silent abort; the companies stored before the refused line stay in key 1.
// Returns the companies in the order of their lines (the first is the file's header company).
std::vector<int> ConfereEmpresas(ui::Memo& MemoEmpresa, db::Query& Q_Empresa);

} // namespace efd203
