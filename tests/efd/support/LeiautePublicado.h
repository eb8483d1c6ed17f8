#pragma once
// The field count (REG included) the published layout of a COD_VER gives each record, for every
// EFD file a test writes: each line must have the count its record has in the layout of the
// COD_VER its 0000 line carries. A table per COD_VER, taken from the published layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

namespace efdtest {

// The published field counts of COD_VER `codVer`; empty for a COD_VER without a table yet.
const std::map<std::string, std::size_t>& CamposPublicados(const std::string& codVer);

// Every line has the field count of its record in the layout of the file's COD_VER; a record the
// layout has not, a file without 0000 or a COD_VER without a table fail.
::testing::AssertionResult CamposDoLeiaute(const std::string& arquivo);

} // namespace efdtest
