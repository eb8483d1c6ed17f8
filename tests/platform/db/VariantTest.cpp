// Values as the host's Variant converts them.
#include "platform/db/Variant.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace {

using db::Variant;
using text::makeDateTime;

TEST(Variant, TextsArePlatformTexts) {
    struct Case {
        Variant v;
        const char* text;
    } cases[] = {
        {Variant(), ""},
        {true, "True"},
        {42, "42"},
        {9007199254740993LL, "9007199254740993"},
        {2.5, "2,5"},
        {db::Decimal("1234.50"), "1234,5"},
        {"ação", "ação"},
        {makeDateTime(2024, 2, 29), "29/02/2024"},
        {makeDateTime(2024, 2, 29, 8, 0), "29/02/2024 08:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.toString(), c.text) << c.text;
}

TEST(Variant, ConvertsBetweenKinds) {
    EXPECT_EQ(Variant("12").toInt(), 12);
    EXPECT_EQ(Variant("12,5").toDecimal().str(), "12.5");
    EXPECT_EQ(Variant(2.5).toInt(), 2); // half to even
    EXPECT_EQ(Variant(db::Decimal("3.5")).toInt(), 4);
    EXPECT_DOUBLE_EQ(Variant("0,29").toDouble(), 0.29);
    EXPECT_EQ(Variant("15/01/2024").toDateTime(), makeDateTime(2024, 1, 15));
    EXPECT_EQ(Variant(2.0).toDateTime(), makeDateTime(1900, 1, 1)); // days since 30/12/1899
    EXPECT_DOUBLE_EQ(Variant(makeDateTime(1900, 1, 1, 12)).toDouble(), 2.5);
    EXPECT_TRUE(Variant("True").toBool());
    EXPECT_FALSE(Variant(0).toBool());
    for (const Variant& bad : {Variant("abc"), Variant()})
        EXPECT_THROW(bad.toInt(), db::Error);
    EXPECT_THROW(Variant("31/02/2024").toDateTime(), db::Error);
}

TEST(Variant, EqualityComparesNumbersByValue) {
    EXPECT_EQ(Variant(1), Variant(db::Decimal("1.00")));
    EXPECT_EQ(Variant(0.5), Variant(db::Decimal("0.50")));
    EXPECT_NE(Variant(1), Variant("1"));
    EXPECT_EQ(Variant(), Variant::Null());
    EXPECT_NE(Variant(), Variant(""));
}

} // namespace
