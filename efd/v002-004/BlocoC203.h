#pragma once

// Block C of the 2011 file in three builders: C001 and the C100 group (fontesBlocoC); the
// summaries of the consumer notes of model 02 (the C300 and C350 groups), whose steps come before
// C400's; the fiscal printers of C400 and the utility bills of C500.

#include "efd/engine/Layout.h"

namespace efd203 {

void fontesC300C350(efd::Layout& l);
void fontesC400C500(efd::Layout& l);

} // namespace efd203
