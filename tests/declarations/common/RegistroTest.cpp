#include "declarations/common/Registro.h"

#include <gtest/gtest.h>

namespace {

using declaracoes::Campo;
using declaracoes::Registro;
using text::Decimal;
using text::FixedFormat;

const Registro R10{"10",
                   {{"CR", FixedFormat::zeroLeft(2)},
                    {"CODIGO", FixedFormat::zeroRight(6)},
                    {"VALOR", FixedFormat::giaAmount()},
                    {"NOME", FixedFormat::text(5)}}};

TEST(Registro, WritesItsFieldsInOrderAndNullsFillTheirFields) {
    EXPECT_EQ(R10.Linha({std::string("10"), std::string("5101"), Decimal("1234.56"), std::string("abc")}),
              "10510100000000000123456abc  ");
    EXPECT_EQ(R10.Linha({std::string("10"), {}, {}, {}}), "10000000000000000000000     ");
    EXPECT_EQ(R10.Linha({std::string("10"), std::string("5101"), Decimal("-12.5"), std::string("x")}),
              "10510100-000000000001250x    ");
}

TEST(Registro, AValueThatDoesNotFitNamesItsFieldAndRecord) {
    try {
        R10.Linha({std::string("10"), std::string("5101"), Decimal("1000000000000"), std::string("x")});
        FAIL() << "no error";
    } catch (const declaracoes::ValorNaoCabe& e) {
        EXPECT_STREQ(e.what(), "Valor 1000000000000 não cabe no campo VALOR do registro 10.");
    }
    const Registro r{"88-10", {{"VALOR", FixedFormat::signedCents(14)}}};
    try {
        r.Linha({Decimal("-123456789012.5")});
        FAIL() << "no error";
    } catch (const declaracoes::ValorNaoCabe& e) {
        EXPECT_STREQ(e.what(), "Valor -123456789012,5 não cabe no campo VALOR do registro 88-10.");
    }
}

TEST(Registro, LengthIsTheSumOfTheWidthsAndIsChecked) {
    const Registro r{"50", {{"A", FixedFormat::text(2)}, {"B", FixedFormat::number(3)}}, 5};
    EXPECT_EQ(r.Tamanho(), 5);
    EXPECT_EQ(r.Linha({std::string("50"), Decimal("7")}), "50007");
    EXPECT_THROW((Registro{"50", {{"A", FixedFormat::text(2)}}, 126}), std::logic_error);
    EXPECT_EQ(R10.Tamanho(), 0) << "a GIA amount may take a sign";
    const Registro variavel{"05", {{"CR", FixedFormat::text(2)}, {"CGC", FixedFormat::variable()}}};
    EXPECT_EQ(variavel.Linha({std::string("05"), std::string("123")}), "05123");
    EXPECT_THROW(variavel.Linha({std::string("05")}), std::logic_error);
}

TEST(Registro, ColumnValuesBecomeFieldValues) {
    EXPECT_EQ(text::FixedFormat::count().format(declaracoes::ValorCampo(db::Variant(std::int64_t{12}))), "0012");
    EXPECT_EQ(text::FixedFormat::giaAmount().format(declaracoes::ValorCampo(db::Variant(2.5))), "000000000000250");
    EXPECT_EQ(text::FixedFormat::text(3).format(declaracoes::ValorCampo(db::Variant())), "   ");
    EXPECT_EQ(text::FixedFormat::date().format(declaracoes::ValorCampo(db::Variant(text::makeDateTime(2024, 1, 31)))),
              "20240131");
}

} // namespace
