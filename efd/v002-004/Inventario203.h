#pragma once

// The inventory panel of the windows of 2011 and before (codes "004" and "003"): the 2012 panel, whose
// load takes the items of the layout's own H010 source for the window's header company (the first
// company of its list, never the session's), keeps each base date of the period apart, and turns
// the grid's add and delete buttons off when the inclusion option changes after a load.

#include "efd/v015-018/EditorInventario.h"

namespace db {
class Query;
}
namespace ui {
class DateEdit;
class Memo;
} // namespace ui

namespace efd203 {

// The panel of the 2011 window: product codes and "M" + material code.
efd316::DesenhoInventario DesenhoInventario203();
// The panel of the code-"003" window: 2011's with "P" + product code and "M" + material code, and
// the code column's lookups by them.
efd316::DesenhoInventario DesenhoInventario003();

// What a load of such a window takes: the header company, as the company check of a run finds it
// (the first company of the list, which the check confirms with its refusals), and the period of
// the two date boxes (a box left empty keeps the panel's `atual` date).
efd316::EditorInventario::Periodo PeriodoDoCabecalho(ui::Memo& MemoEmpresa, db::Query& Q_Empresa,
                                                     const ui::DateEdit& inicial, const ui::DateEdit& final_,
                                                     const efd316::EditorInventario::Periodo& atual);

} // namespace efd203
