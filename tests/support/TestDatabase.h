#pragma once
// Every test binary works on a database of its own, cloned from the template that scripts/db
// loads (orafce and the host schemas), created on first use and dropped when the binary ends.
#include <string>

namespace testsupport {

// libpq connection line of this binary's own database.
std::string conninfo();

// Name of that database.
std::string databaseName();

} // namespace testsupport
