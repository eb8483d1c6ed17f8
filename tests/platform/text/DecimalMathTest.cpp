#include "platform/text/DecimalMath.h"

#include <gtest/gtest.h>

namespace {

using text::Decimal;

Decimal D(const char* s) {
    return Decimal(s);
}

TEST(DecimalMath, AddSubtractMultiplyExactly) {
    const struct {
        const char *a, *b, *sum, *difference, *product;
    } cases[] = {
        {"0.1", "0.2", "0.3", "-0.1", "0.02"},
        {"0.29", "0", "0.29", "0.29", "0.00"},
        {"1.005", "-1.005", "0.000", "2.010", "-1.010025"},
        {"999999999999.99", "0.01", "1000000000000.00", "999999999999.98", "9999999999.9999"},
        {"-5", "-7.5", "-12.5", "2.5", "37.5"},
        {"1000000000000", "1000000000000", "2000000000000", "0", "1000000000000000000000000"},
        {"12.50", "3", "15.50", "9.50", "37.50"},
        {"-0.005", "0.005", "0.000", "-0.010", "-0.000025"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((D(c.a) + D(c.b)).str(), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ((D(c.a) - D(c.b)).str(), c.difference) << c.a << " - " << c.b;
        EXPECT_EQ((D(c.a) * D(c.b)).str(), c.product) << c.a << " * " << c.b;
    }
}

TEST(DecimalMath, ComparesByValueWhateverTheScale) {
    const struct {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"1.5", "1.50", 0}, {"0", "-0.00", 0}, {"-1", "0", -1},     {"-2", "-10", 1},
        {"10", "9.99", 1},  {"0.001", "0", 1}, {"-0.001", "0", -1}, {"123456789012345678.9", "123456789012345679", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::compare(D(c.a), D(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(text::compare(D(c.b), D(c.a)), -c.expected) << c.b << " vs " << c.a;
        EXPECT_EQ(D(c.a) < D(c.b), c.expected < 0);
        EXPECT_EQ(D(c.a) == D(c.b), c.expected == 0);
    }
}

TEST(DecimalMath, TruncatesTowardZeroAndRoundsHalfAwayFromZero) {
    const struct {
        const char* value;
        int places;
        const char *truncated, *rounded;
    } cases[] = {
        {"0.29", 2, "0.29", "0.29"},      {"0.285", 2, "0.28", "0.29"},
        {"-0.285", 2, "-0.28", "-0.29"},  {"1.2349", 2, "1.23", "1.23"},
        {"1.235", 2, "1.23", "1.24"},     {"2.5", 0, "2", "3"},
        {"-2.5", 0, "-2", "-3"},          {"0.995", 2, "0.99", "1.00"},
        {"9.9999", 3, "9.999", "10.000"}, {"-0.005", 2, "0.00", "-0.01"},
        {"-0.004", 2, "0.00", "0.00"},    {"-0.0001", 0, "0", "0"},
        {"7", 3, "7.000", "7.000"},       {"1000000000000", 2, "1000000000000.00", "1000000000000.00"},
        {"0", 6, "0.000000", "0.000000"}, {"12.3456789", 6, "12.345678", "12.345679"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::truncate(D(c.value), c.places).str(), c.truncated) << c.value << " to " << c.places;
        EXPECT_EQ(text::round(D(c.value), c.places).str(), c.rounded) << c.value << " to " << c.places;
    }
    EXPECT_THROW(text::round(D("1"), -1), std::invalid_argument);
}

TEST(DecimalMath, ScaleAndSign) {
    EXPECT_EQ(text::scaleOf(D("12.50")), 2);
    EXPECT_EQ(text::scaleOf(D("12")), 0);
    EXPECT_EQ((-D("0")).str(), "0");
    EXPECT_EQ((-D("3.10")).str(), "-3.10");
    EXPECT_EQ(text::abs(D("-3.10")).str(), "3.10");
}

// A number's text is kept in one form whatever form it came in: the forms already in it and the
// ones next to them.
TEST(DecimalMath, ReadsANumberIntoOneForm) {
    const std::pair<const char*, const char*> casos[] = {
        {"0", "0"},         {"10", "10"},         {"-12.345", "-12.345"}, {"0.0", "0.0"},   {"-1.50", "-1.50"},
        {"-0", "0"},        {"-0.00", "0.00"},    {"007.50", "7.50"},     {"00", "0"},      {"5.", "5"},
        {".5", "0.5"},      {"-.5", "-0.5"},      {" 12.3 ", "12.3"},     {"+4", "4"},      {"-007", "-7"},
    };
    for (const auto& [texto, forma] : casos) {
        EXPECT_EQ(D(texto).str(), forma) << texto;
        ASSERT_TRUE(text::Decimal::parse(texto)) << texto;
        EXPECT_EQ(text::Decimal::parse(texto)->str(), forma) << texto;
    }
    EXPECT_EQ(text::Decimal::parse("12,5")->str(), "12.5");
    for (const char* texto : {"", "-", ".", "1.2.3", "1e5", "1-", "- 1", "1 2"}) {
        EXPECT_FALSE(text::Decimal::parse(texto)) << texto;
        EXPECT_THROW(D(texto), std::invalid_argument) << texto;
    }
}

} // namespace
