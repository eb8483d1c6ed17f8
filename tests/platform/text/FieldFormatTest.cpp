#include "platform/text/FieldFormat.h"

#include <gtest/gtest.h>

namespace {

using text::Decimal;
using text::FieldFormat;
using text::FieldValue;
using text::Rounding;

TEST(FieldFormat, MoneyIsTruncatedToTwoPlacesWithDecimalComma) {
    const struct {
        const char *value, *expected;
    } cases[] = {
        {"0.29", "0,29"},
        {"0.299", "0,29"},
        {"0", "0,00"},
        {"-0.005", "0,00"},
        {"-0.00", "0,00"},
        {"-0.29", "-0,29"},
        {"-12.349", "-12,34"},
        {"1000000000000", "1000000000000,00"},
        {"1234567.8", "1234567,80"},
        {"0.1", "0,10"},
        {"5", "5,00"},
        {"999999999999.999", "999999999999,99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::moneyText(Decimal(c.value)), c.expected) << c.value;
        EXPECT_EQ(FieldFormat::money().format(Decimal(c.value)), c.expected) << c.value;
    }
}

TEST(FieldFormat, QuantitiesWithPlacesTruncatedOrRounded) {
    const struct {
        const char* value;
        int places;
        const char *truncated, *rounded;
    } cases[] = {
        {"1.23456", 3, "1,234", "1,235"},
        {"1.2345", 4, "1,2345", "1,2345"},
        {"0.000005", 5, "0,00000", "0,00001"},
        {"-0.0005", 3, "0,000", "-0,001"},
        {"2", 6, "2,000000", "2,000000"},
        {"17.5", 0, "17", "18"},
        {"-0.4", 0, "0", "0"},
        {"0.29", 3, "0,290", "0,290"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldFormat::decimal(c.places).format(Decimal(c.value)), c.truncated) << c.value;
        EXPECT_EQ(FieldFormat::decimal(c.places, Rounding::HalfAwayFromZero).format(Decimal(c.value)), c.rounded)
            << c.value;
    }
}

// The text of every number at every count of places, both ways, is the exact value brought to those
// places with a comma, carries through nines and the sign of what comes out zero included.
TEST(FieldFormat, DecimalTextIsTheValueAtItsPlaces) {
    const char* const valores[] = {
        "0",      "5",        "-5",      "0.5",       "-0.5",        "0.4999",    "-0.4999",  "0.005",
        "-0.005", "0.995",    "-0.995",  "9.995",     "-9.995",      "99.9999",   "-99.9999", "999",
        "1.25",   "1.35",     "-1.25",   "12.3456789", "0.000001",   "-0.000001", "100.10",   "7.000",
        "19.999", "-19.999",  "0.09",    "123456789012345.678901", "-0.0005", "0.00049", "40.00", "1.5",
    };
    for (const char* v : valores)
        for (int casas = 0; casas <= 6; ++casas)
            for (const auto arredonda : {Rounding::Truncate, Rounding::HalfAwayFromZero}) {
                std::string esperado = text::toPlaces(Decimal(v), casas, arredonda).str();
                if (const auto ponto = esperado.find('.'); ponto != std::string::npos) esperado[ponto] = ',';
                EXPECT_EQ(text::decimalText(Decimal(v), casas, arredonda), esperado)
                    << v << " " << casas << (arredonda == Rounding::Truncate ? " truncated" : " rounded");
            }
    EXPECT_THROW(text::decimalText(Decimal("1"), -1), std::invalid_argument);
}

TEST(FieldFormat, Dates) {
    const auto d = text::makeDateTime(2024, 2, 9, 15, 30);
    EXPECT_EQ(FieldFormat::date().format(d), "09022024");
    EXPECT_EQ(FieldFormat::monthYear().format(d), "022024");
    EXPECT_EQ(FieldFormat::date().format(std::string("31/12/2023")), "31122023");
    EXPECT_EQ(FieldFormat::date().format(std::string("2023-01-05")), "05012023");
    EXPECT_THROW(FieldFormat::date().format(std::string("32/12/2023")), std::invalid_argument);
    EXPECT_THROW(FieldFormat::date().format(Decimal("20231231")), std::invalid_argument);
}

TEST(FieldFormat, CodesTextsAndDigits) {
    const struct {
        FieldFormat format;
        FieldValue value;
        const char* expected;
    } cases[] = {
        {FieldFormat::zeroPadded(3), std::string("20"), "020"},
        {FieldFormat::zeroPadded(7), Decimal("3550308"), "3550308"},
        {FieldFormat::zeroPadded(8), Decimal("1310100"), "01310100"},
        {FieldFormat::zeroPadded(3), Decimal("40.00"), "040"},
        {FieldFormat::zeroPadded(3), std::string("1234"), "1234"}, // too long: kept whole
        {FieldFormat::text(10), std::string("  Rua das Flores, 100"), "Rua das"},
        {FieldFormat::text(5), std::string("Ação Ótima"), "Ação"},
        {FieldFormat::text(60), std::string(" \tNome\r\n "), "Nome"},
        {FieldFormat::text(3), std::string(" "), ""},
        {FieldFormat::text(), std::string("  sem corte  "), "sem corte"},
        {FieldFormat::digits(), std::string("12.345.678/0001-90"), "12345678000190"},
        {FieldFormat::digits(), std::string("110.042.490.114"), "110042490114"},
        {FieldFormat::digits(11), std::string("123.456.789-0"), "01234567890"},
        {FieldFormat::digits(), std::string("ISENTO"), ""},
        {FieldFormat::plain(), Decimal("15"), "15"},
        {FieldFormat::plain(), Decimal("2.50"), "2,5"},
        {FieldFormat::plain(), text::makeDateTime(2024, 3, 1), "01/03/2024"},
        {FieldFormat::plain(), std::string(" x "), " x "},
        {FieldFormat::money(), std::string("12,349"), "12,34"},
        {FieldFormat::money(), std::string("12.349"), "12,34"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format.format(c.value), c.expected);
}

TEST(FieldFormat, NullIsAnEmptyFieldAndMismatchesAreErrors) {
    for (const auto& f :
         {FieldFormat::plain(), FieldFormat::money(), FieldFormat::decimal(3), FieldFormat::date(),
          FieldFormat::monthYear(), FieldFormat::zeroPadded(3), FieldFormat::text(5), FieldFormat::digits(11)})
        EXPECT_EQ(f.format(std::monostate{}), "");
    EXPECT_THROW(FieldFormat::money().format(std::string("abc")), std::invalid_argument);
    EXPECT_THROW(FieldFormat::money().format(text::makeDateTime(2024, 1, 1)), std::invalid_argument);
    EXPECT_THROW(FieldFormat::zeroPadded(3).format(Decimal("4.5")), std::invalid_argument);
    EXPECT_THROW(FieldFormat::zeroPadded(3).format(Decimal("-4")), std::invalid_argument);
}

} // namespace
