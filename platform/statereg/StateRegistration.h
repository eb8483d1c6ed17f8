#pragma once

// Check digits of the state tax registrations (inscrição estadual) of the 27 federal units, as
// each state's tax authority publishes them.

#include <string_view>

namespace statereg {

// Whether `registration` is a well-formed registration of state `uf` ("SP", "mg", ...).
// The separators '.', '-', '/' and blanks are ignored wherever they stand; any other character
// (letters, "ISENTO" included) makes it invalid, except the leading 'P' of a São Paulo rural
// producer. An unknown state is invalid.
bool isValid(std::string_view registration, std::string_view uf);

} // namespace statereg
