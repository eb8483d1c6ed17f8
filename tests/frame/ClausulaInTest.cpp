/*
 * Checks, against a live PostgreSQL database, how InsereClausulaIN and ExcluiClausulaIN fill and
 * clear norda.clausula_in, a table of value lists that queries read through "in (select ...)".
 * Values go in as db::Variant and are read back with plain SQL, so the stored column and format
 * are compared and not just the call's outcome. A second session shows that rows under the same
 * key stay apart per session. The last test covers the SQL functions that turn day-first dates and
 * comma decimals into typed values.
 */
#include "frame/U_RotinasBanco.h"

#include "tests/frame/FrameDbFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using frametest::FrameDbTest;
using frametest::OtherSession;
using StrList = std::vector<std::string>;

class ClausulaInTest : public FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        // These are the keys the tests write to; a row left under one of them would break the
        // exact list comparisons.
        for (int chave : {2, 10, 11, 12})
            ExcluiClausulaIN(chave);
    }
    // "caracter|numero|data" of the rows of a key, sorted.
    StrList rows(int chave) {
        // In SQL, joining text with a null gives null, so without coalesce the two empty columns
        // would wipe out the whole line.
        return column("select coalesce(caracter, '-') || '|' || coalesce(numero::text, '-') || '|' ||"
                      " coalesce(to_char(data, 'YYYY-MM-DD HH24:MI:SS'), '-') from norda.clausula_in"
                      " where chave = " +
                      std::to_string(chave) + " order by 1");
    }
    // FAIL returns only from this helper, so a value that is wrongly accepted doesn't stop the
    // caller from trying the next ones.
    static void expectInvalidType(const db::Variant& v) {
        try {
            InsereClausulaIN(11, v);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
};

TEST_F(ClausulaInTest, EachValueLandsInTheColumnOfItsType) {
    struct Case {
        db::Variant dados;
        const char* row;
    };
    // The doubles must arrive as plain decimals: 1.5e-7 as 0.00000015, and 0.29 without the digits
    // of its inexact binary form. A date without a time is stored as midnight.
    const Case cases[] = {
        {db::Variant(15), "-|15|-"},
        {db::Variant(-7), "-|-7|-"},
        {db::Variant(15.5), "-|15.5|-"},
        {db::Variant(0.29), "-|0.29|-"},
        {db::Variant(1e15), "-|1000000000000000|-"},
        {db::Variant(1.5e-7), "-|0.00000015|-"},
        {db::Variant(text::Decimal("1234567.891")), "-|1234567.891|-"},
        {db::Variant(text::Decimal("-0.005")), "-|-0.005|-"},
        {db::Variant("C170"), "C170|-|-"},
        {db::Variant("  com blanks e ç  "), "  com blanks e ç  |-|-"},
        {db::Variant(text::makeDateTime(2024, 1, 31)), "-|-|2024-01-31 00:00:00"},
        {db::Variant(text::makeDateTime(2024, 2, 29, 10, 30, 15)), "-|-|2024-02-29 10:30:15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dados.toString());
        // Without this, the second case would find two rows under key 10 and fail.
        ExcluiClausulaIN(10);
        InsereClausulaIN(10, c.dados);
        EXPECT_EQ(rows(10), StrList{c.row});
    }
}

// Day first whatever date style the session was left in by someone else.
TEST_F(ClausulaInTest, DatesDoNotDependOnTheSessionDateStyle) {
    // 4 March stays a valid date when day and month are swapped, so a misread would show up as
    // 2024-04-03 and not as an error.
    exec("set datestyle = 'ISO, MDY'");
    InsereClausulaIN(10, db::Variant(text::makeDateTime(2024, 3, 4)));
    EXPECT_EQ(rows(10), StrList{"-|-|2024-03-04 00:00:00"});
}

TEST_F(ClausulaInTest, OtherTypesAreRefusedBeforeAnythingIsWritten) {
    expectInvalidType(db::Variant());
    expectInvalidType(db::Variant(true));
    expectInvalidType(db::Variant(db::Blob{"abc"}));
    expectInvalidType(db::Variant(5000000000LL)); // needs 64 bits
    // Every refused value used key 11, so one check covers them all.
    EXPECT_TRUE(rows(11).empty());
}

TEST_F(ClausulaInTest, ListsAreReadAsSubSelectsAndGrowUntilDeleted) {
    for (int v : {3, 5, 7})
        InsereClausulaIN(12, db::Variant(v));
    InsereClausulaIN(12, db::Variant(5)); // no duplicate check
    InsereClausulaIN(11, db::Variant("UN"));
    // The list holds 3, 5, 7, 5, yet "in" tests membership, so the repeated 5 counts once: 3
    // matches from 4 rows.
    EXPECT_EQ(value("select count(*) from generate_series(1, 10) g"
                    " where g in (select numero from norda.clausula_in where chave = 12)"),
              "3");
    EXPECT_EQ(rows(12).size(), 4u);

    ExcluiClausulaIN(12);
    EXPECT_TRUE(rows(12).empty());
    EXPECT_EQ(rows(11), StrList{"UN|-|-"});
    ExcluiClausulaIN(12); // a key without rows
}

TEST_F(ClausulaInTest, TwoSessionsFillingKeyTwoSeeOnlyTheirOwnRows) {
    OtherSession other;
    other.exec("delete from norda.clausula_in where chave = 2");
    InsereClausulaIN(2, db::Variant("0000"));
    // This insert names no session, so the table itself has to tell the owners apart.
    other.exec("insert into norda.clausula_in (chave, caracter, numero) values (2, 'C100', 40)");
    InsereClausulaIN(2, db::Variant("0001"));
    other.exec("insert into norda.clausula_in (chave, caracter, numero) values (2, 'C170', 90)");
    // Both sessions' rows are committed; each clears and reads only its own.
    ExcluiClausulaIN(2);
    InsereClausulaIN(2, db::Variant("0990"));

    EXPECT_EQ(rows(2), StrList{"0990|-|-"});
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(other.column("select caracter || '=' || numero from norda.clausula_in where chave = 2 order by 1"),
              (StrList{"C100=40", "C170=90"}));
    other.exec("delete from norda.clausula_in where chave = 2");
    EXPECT_EQ(rows(2), StrList{"0990|-|-"});
}

TEST_F(ClausulaInTest, TheDatabaseReadsTheWorkstationTexts) {
    struct Case {
        const char *expr, *expected;
    };
    const Case cases[] = {
        {"norda.texto_numero('15,5')", "15.5"},
        {"norda.texto_numero(' -0,005 ')", "-0.005"},
        {"norda.texto_numero('1,5E-7')", "0.00000015"},
        {"norda.texto_numero('100')", "100"},
        {"norda.texto_data('31/01/2024')", "2024-01-31 00:00:00"},
        {"norda.texto_data('29/02/2024 23:59:58')", "2024-02-29 23:59:58"},
        {"norda.texto_data('01/12/2023 08:15')", "2023-12-01 08:15:00"},
        {"norda.texto_data(null)", "<null>"},
    };
    OtherSession s;
    // A timestamp cast to text follows the session's date style; the expected strings are in ISO
    // form.
    for (const auto& c : cases)
        EXPECT_EQ(s.value(std::string("select ") + c.expr + "::text"), c.expected) << c.expr;
    // 31 February must raise an error, not roll over into March; year-first order and hour 25 are
    // refused too.
    for (const char* bad : {"norda.texto_numero('abc')", "norda.texto_data('31/02/2024')",
                            "norda.texto_data('2024-01-31')", "norda.texto_data('01/01/2024 25:00:00')"})
        EXPECT_THROW(s.value(std::string("select ") + bad), std::runtime_error) << bad;
}

} // namespace
