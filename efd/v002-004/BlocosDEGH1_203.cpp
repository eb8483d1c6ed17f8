#include "efd/v002-004/Fontes203.h"

namespace efd203 {

// Block D,\ E,\ G,\ H\ and\ 1 of 2011: the parent's sources until this layout's own replace them.
void fontesBlocosDEGH1(efd::Layout& l) {
    (void)l; // filled as the layout's sources are written
}

} // namespace efd203
