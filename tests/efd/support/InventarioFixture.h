#pragma once
// The inventory of a fixture month of company 1 (group with company 2), March of the year `ano`:
// chilled beef in the cold room and in a third party's store, salt in the cold room, gloves of a
// family the inventory leaves out; the beef's production cost from January.
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "tests/support/Fixture.h"

#include <functional>
#include <string>

namespace efdtest {

struct Inventario {
    std::string carne; // the product
    long sal = 0;      // a material without product
    long armazem = 0;  // the entity whose store holds part of the beef
};

Inventario MontaInventario(testsupport::Fixture& fx, const std::function<void(const std::string&)>& exec,
                           const std::string& ano = "2024");

// The inventory panel of an exporter window after block H was switched on: with block K in force on
// the base date the stored rows cannot be edited (no H010 editing, no add button, the grid read
// only), else they can; loading stays possible and the panel shows either way.
void VerificaTravaBlocoK(TF_ExportacaoEFD& f, bool travado);

} // namespace efdtest
