#pragma once
// Byte-exact comparison of a generated file with its golden copy under tests/. A difference is
// reported as the first line that differs (1-based), both versions shown with their invisible
// bytes escaped, so a wrong blank or a missing CR is seen at once.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The golden file at `relativePath` below the source tree's tests/ folder. With the environment
// variable FISKEL_UPDATE_GOLDEN=1 the file is written from `actual` instead (and the test fails,
// so an update is never silent).
::testing::AssertionResult MatchesGolden(const std::string& actual, const std::string& relativePath);

// The first differing line of two byte strings, or an empty text when they are equal.
std::string FirstDifference(const std::string& expected, const std::string& actual);

} // namespace testsupport
