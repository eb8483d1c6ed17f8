#pragma once
// The inventory of a fixture month of company 1 (group with company 2): chilled beef in the cold
// room and in a third party's store, salt in the cold room, gloves of a family the inventory leaves
// out; the beef's production cost from January.
#include "tests/support/Fixture.h"

#include <functional>
#include <string>

namespace efdtest {

struct Inventario {
    std::string carne; // the product
    long sal = 0;      // a material without product
    long armazem = 0;  // the entity whose store holds part of the beef
};

Inventario MontaInventario(testsupport::Fixture& fx, const std::function<void(const std::string&)>& exec);

} // namespace efdtest
