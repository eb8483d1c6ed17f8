#pragma once
// The checks every EFD file must pass whatever its content, for the golden tests of every block:
// every line |REG|...| ended by CR LF (no byte-order mark, the last line too); each X990 counts
// the lines of its block from its opener (block 0 from 0000); 9900 lists each record type once,
// in byte order (so 9001 after the 1xxx records and before B001), with its real count and never
// a zero; 9900/9900 counts the 9900 lines (table + 3), 9990 the lines of block 9 (that + 3);
// the 9900 counts sum to the lines of the file, which 9999 carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace efdtest {

::testing::AssertionResult Bloco9Consistente(const std::string& arquivo);

// The fields of each line (REG first), without the separators and the CR LF.
std::vector<std::vector<std::string>> Linhas(const std::string& arquivo);

} // namespace efdtest
