// The platform texts and the exact decimal the database layer hands out.
#include "platform/text/PlatformText.h"

#include <gtest/gtest.h>

namespace {

using text::Decimal;
using text::makeDateTime;

TEST(PlatformText, DatesAsTheWorkstationWritesThem) {
    EXPECT_EQ(text::dateToStr(makeDateTime(2024, 1, 5, 10, 0)), "05/01/2024");
    EXPECT_EQ(text::dateTimeToStr(makeDateTime(2024, 1, 5)), "05/01/2024");
    EXPECT_EQ(text::dateTimeToStr(makeDateTime(2024, 1, 5, 0, 0, 1)), "05/01/2024 00:00:01");
    EXPECT_EQ(text::timeToStr(makeDateTime(2024, 1, 5, 7, 8, 9)), "07:08:09");
    struct Case {
        const char* in;
        std::optional<text::DateTime> out;
    } cases[] = {
        {"31/12/2023", makeDateTime(2023, 12, 31)},
        {" 1/2/2024 13:45 ", makeDateTime(2024, 2, 1, 13, 45)},
        {"2024-02-29 23:59:58.5", makeDateTime(2024, 2, 29, 23, 59, 58, 500000)},
        {"29/02/2023", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"15/01/2024 25:00", std::nullopt},
        {"ontem", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::strToDateTime(c.in), c.out) << c.in;
}

TEST(PlatformText, DecimalsKeepTheirDigits) {
    struct Case {
        const char* in;
        const char* canonical; // nullptr: refused
        const char* platform;
    } cases[] = {
        {"12345678901234.56", "12345678901234.56", "12345678901234,56"},
        {"0.29", "0.29", "0,29"},
        {"-000.50", "-0.50", "-0,5"},
        {"12,50", "12.50", "12,5"},
        {"+7", "7", "7"},
        {"-0.00", "0.00", "0"},
        {"1.2.3", nullptr, nullptr},
        {"1e5", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto d = Decimal::parse(c.in);
        if (!c.canonical) {
            EXPECT_FALSE(d) << c.in;
            continue;
        }
        ASSERT_TRUE(d) << c.in;
        EXPECT_EQ(d->str(), c.canonical);
        EXPECT_EQ(text::decimalToStr(*d), c.platform);
    }
    EXPECT_THROW(Decimal("12,5"), std::invalid_argument); // the strict form reads the server's text only
    EXPECT_EQ(Decimal("1.50"), Decimal("1.5"));
    EXPECT_EQ(Decimal::fromDouble(0.29).str(), "0.29");
    EXPECT_EQ(Decimal::fromDouble(1e-7).str(), "0.0000001");
    EXPECT_EQ(Decimal::fromInt(INT64_MIN).str(), "-9223372036854775808");
}

TEST(PlatformText, DecimalsRoundHalfToEvenIntoIntegers) {
    struct Case {
        const char* in;
        std::optional<std::int64_t> out;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.51", 3}, {"-2.6", -3}, {"9223372036854775808", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(Decimal(c.in).toInt64(), c.out) << c.in;
}

TEST(PlatformText, FloatsAsFloatToStr) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {
        {0, "0"},           {12.5, "12,5"},   {-0.1, "-0,1"}, {1e15, "1E15"}, {123456789012345.0, "123456789012345"},
        {0.0001, "0,0001"}, {0.00001, "1E-5"}};
    for (const auto& c : cases)
        EXPECT_EQ(text::floatToStr(c.in), c.out) << c.in;
}

} // namespace
