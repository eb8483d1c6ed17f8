#include "efd/v002-004/Leiaute202.h"

namespace efd202 {

void fontesBlocoC(efd::Layout&) {}

} // namespace efd202
