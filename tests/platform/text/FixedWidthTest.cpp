#include "platform/text/FixedWidth.h"

#include <gtest/gtest.h>

namespace {

using text::Decimal;
using text::FieldValue;
using text::FixedFormat;

constexpr const char* kOverflow = "<overflow>";
constexpr const char* kInvalid = "<invalid>";

struct Case {
    const char* name;
    FixedFormat format;
    FieldValue value;
    const char* expected; // kOverflow, kInvalid or the text
};

FieldValue num(const char* s) {
    return Decimal(s);
}

std::string run(const Case& c) {
    try {
        return c.format.format(c.value);
    } catch (const text::FieldOverflow& e) {
        return std::string(kOverflow) + e.value();
    } catch (const std::invalid_argument&) {
        return kInvalid;
    }
}

void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const std::string got = run(c);
        if (std::string_view(c.expected).starts_with(kOverflow)) {
            EXPECT_TRUE(got.starts_with(kOverflow)) << c.name << ": " << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
        const bool widthKept = c.format.fixed() && got != kInvalid && !got.starts_with(kOverflow);
        if (widthKept && !(c.format.kind() == FixedFormat::Kind::GiaAmount && got.starts_with('-'))) {
            EXPECT_EQ(text::characterCount(got), static_cast<std::size_t>(c.format.width())) << c.name;
        }
    }
}

TEST(FixedWidth, GiaAmountCountAndDates) {
    const auto gia = FixedFormat::giaAmount();
    check({
        {"1234.56", gia, num("1234.56"), "000000000123456"},
        {"-12.5 keeps its sign in front of 15 digits", gia, num("-12.5"), "-000000000001250"},
        {"rounded to cents", gia, num("0.005"), "000000000000001"},
        {"negative rounded to zero has no sign", gia, num("-0.004"), "000000000000000"},
        {"largest", gia, num("999999999999.99"), "099999999999999"},
        {"10^12", gia, num("1000000000000"), kOverflow},
        {"-10^12", gia, num("-1000000000000"), kOverflow},
        {"Null is fifteen zeros", gia, {}, "000000000000000"},
        {"a number held as text", gia, std::string("12,5"), "000000000001250"},
        {"a text that is no number", gia, std::string("abc"), kInvalid},
        {"count 7", FixedFormat::count(), num("7"), "0007"},
        {"count 10000", FixedFormat::count(), num("10000"), "10000"},
        {"count Null", FixedFormat::count(), {}, "0000"},
        {"count negative", FixedFormat::count(), num("-1"), kInvalid},
        {"count with decimals", FixedFormat::count(), num("1.5"), kInvalid},
        {"date", FixedFormat::date(), text::makeDateTime(2024, 3, 1, 13, 5), "20240301"},
        {"date Null", FixedFormat::date(), {}, "00000000"},
        {"date held as text", FixedFormat::date(), std::string("31/12/2023"), "20231231"},
        {"month", FixedFormat::yearMonth(), text::makeDateTime(2024, 3, 1), "202403"},
        {"month Null", FixedFormat::yearMonth(), {}, "000000"},
    });
}

TEST(FixedWidth, SintegraNumbersScaledAndSignedAmounts) {
    const auto z13 = FixedFormat::signedPoint(13);
    const auto v132 = FixedFormat::scaled(13, 2);
    const auto n6 = FixedFormat::number(6);
    check({
        {"Z(13) 123.45", z13, num("123.45"), "0000000012345"},
        {"Z(13) -123.45: the sign just before the first digit", z13, num("-123.45"), "0000000-12345"},
        {"Z(13) -0.5: no integer digit is printed", z13, num("-0.5"), "0000000000-50"},
        {"Z(13) 0.05", z13, num("0.05"), "0000000000005"},
        {"Z(13) rounds", z13, num("1.005"), "0000000000101"},
        {"Z(13) ten integer digits and the sign place", z13, num("9999999999.99"), "0999999999999"},
        {"Z(13) largest negative", z13, num("-9999999999.99"), "-999999999999"},
        {"Z(13) 10^10", z13, num("10000000000"), kOverflow},
        {"Z(13) -10^10", z13, num("-10000000000"), kOverflow},
        {"Z(13) Null", z13, {}, "0000000000000"},
        {"Z(12) -1", FixedFormat::signedPoint(12), num("-1"), "00000000-100"},
        {"V(13,2) 123.45", v132, num("123.45"), "0000000012345"},
        {"V(13,2) negative takes the first place", v132, num("-123.45"), "-000000012345"},
        {"V(13,2) Null", v132, {}, "0000000000000"},
        {"V(13,2) too big", v132, num("100000000000"), kOverflow},
        {"V(13,2) negative too big for 12 places", v132, num("-10000000000"), kOverflow},
        {"V(11,3) quantity", FixedFormat::scaled(11, 3), num("2.5"), "00000002500"},
        {"N(6)", n6, num("42"), "000042"},
        {"N(6) code text", n6, std::string("0012"), "000012"},
        {"N(6) negative", n6, num("-42"), "-00042"},
        {"N(6) too long", n6, num("1234567"), kOverflow},
        {"N(6) Null", n6, {}, "000000"},
        {"N(6) not whole", n6, num("1.5"), kInvalid},
    });
}

TEST(FixedWidth, UnsignedCentsRefuseNegativesAndOverflow) {
    const auto a17 = FixedFormat::cents(17, 15);
    const auto a12 = FixedFormat::cents(12, 10);
    const auto a11 = FixedFormat::cents(11, 9);
    check({
        {"A17", a17, num("1234.56"), "00000000000123456"},
        {"A17 rounds to cents", a17, num("0.125"), "00000000000000013"},
        {"A17 largest", a17, num("999999999999999.99"), "99999999999999999"},
        {"A17 10^15", a17, num("1000000000000000"), kOverflow},
        {"A17 negative", a17, num("-1"), kOverflow},
        {"A17 Null", a17, {}, "00000000000000000"},
        {"A12", a12, num("10.5"), "000000001050"},
        {"A12 10^10", a12, num("10000000000"), kOverflow},
        {"A12 negative", a12, num("-0.01"), kOverflow},
        {"A12 Null", a12, {}, "000000000000"},
        {"A11", a11, num("999999999.99"), "99999999999"},
        {"A11 10^9", a11, num("1000000000"), kOverflow},
        {"A11 negative", a11, num("-3"), kOverflow},
        {"A11 Null", a11, {}, "00000000000"},
    });
}

TEST(FixedWidth, DiefSignedCents) {
    const auto a14 = FixedFormat::signedCents(14);
    check({
        {"10.5", a14, num("10.5"), "00000000001050"},
        {"1234.5", a14, num("1234.5"), "00000000123450"},
        {"-5 keeps the sign inside", a14, num("-5"), "0000000000-500"},
        {"-0.5 keeps its integer zero", a14, num("-0.5"), "0000000000-050"},
        {"rounded", a14, num("0.015"), "00000000000002"},
        {"twelve integer digits", a14, num("999999999999.99"), "99999999999999"},
        {"10^12 no longer cut", a14, num("1000000000000"), kOverflow},
        {"negative of twelve digits", a14, num("-100000000000"), kOverflow},
        {"Null", a14, {}, "00000000000000"},
    });
}

TEST(FixedWidth, TextsAreCutAndFilled) {
    check({
        {"A(5)", FixedFormat::text(5), std::string("abc"), "abc  "},
        {"A(5) cut", FixedFormat::text(5), std::string("abcdefg"), "abcde"},
        {"A(5) counts characters", FixedFormat::text(5), std::string("ação"), "ação "},
        {"A(5) cut between characters", FixedFormat::text(3), std::string("coração"), "cor"},
        {"A(5) Null", FixedFormat::text(5), {}, "     "},
        {"A(5) number", FixedFormat::text(5), num("12.5"), "12,5 "},
        {"L(5)", FixedFormat::textRight(5), std::string("abc"), "  abc"},
        {"L(5) cut to the first", FixedFormat::textRight(5), std::string("abcdefg"), "abcde"},
        {"L(5) Null", FixedFormat::textRight(5), {}, "     "},
        {"Z(5) left", FixedFormat::zeroLeft(5), std::string("12"), "00012"},
        {"Z(5) left cut", FixedFormat::zeroLeft(5), std::string("1234567"), "12345"},
        {"Z(5) left Null", FixedFormat::zeroLeft(5), {}, "00000"},
        {"Z(6) right", FixedFormat::zeroRight(6), std::string("5101"), "510100"},
        {"Z(6) right Null", FixedFormat::zeroRight(6), {}, "000000"},
        {"as stored", FixedFormat::variable(), std::string("12345678000190"), "12345678000190"},
        {"as stored Null", FixedFormat::variable(), {}, ""},
    });
}

TEST(FixedWidth, ListPatterns) {
    check({
        {"0##", FixedFormat::pattern("0##"), num("7"), "007"},
        {"0#", FixedFormat::pattern("0#"), num("7"), "07"},
        {"0###", FixedFormat::pattern("0###"), num("7"), "0007"},
        {"0####", FixedFormat::pattern("0####"), num("42"), "00042"},
        {"0##############", FixedFormat::pattern("0##############"), num("12"), "000000000000012"},
        {"longer numbers in full", FixedFormat::pattern("0##"), num("12345"), "12345"},
        {"# of 12", FixedFormat::pattern("#"), num("12"), "12"},
        {"# of 0 is empty", FixedFormat::pattern("#"), num("0"), ""},
        {"an empty cell counts as 0", FixedFormat::pattern("0##"), {}, "000"},
        {"# of an empty cell", FixedFormat::pattern("#"), {}, ""},
        {"cents of a list", FixedFormat::pattern("0################"), num("123450"), "00000000000123450"},
    });
}

} // namespace
