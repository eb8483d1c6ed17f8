#include "tests/support/Golden.h"

#include <gtest/gtest.h>

namespace {

TEST(Golden, NamesTheFirstDifferingLineWithItsInvisibleBytes) {
    EXPECT_EQ(testsupport::FirstDifference("a\r\nb\r\n", "a\r\nb\r\n"), "");
    EXPECT_EQ(testsupport::FirstDifference("a\r\nbc\r\nd\r\n", "a\r\nbx\r\nd\r\n"),
              "line 2 differs\n  expected: bc\\r\\n\n  actual:   bx\\r\\n\n  first differing byte at column 2");
    EXPECT_EQ(testsupport::FirstDifference("a\r\n", "a\n"),
              "line 1 differs\n  expected: a\\r\\n\n  actual:   a\\n\n  first differing byte at column 2");
    EXPECT_EQ(testsupport::FirstDifference("a\r\n", "a\r\n\xE7"),
              "line 2 differs\n  expected: <end of file>\n  actual:   \\xE7");
}

} // namespace
