#include "efd/v002-004/Fontes203.h"

namespace efd203 {

// Block C of 2011: the parent's sources until this layout's own replace them.
void fontesBlocoC(efd::Layout& l) {
    (void)l; // filled as the layout's sources are written
}

} // namespace efd203
