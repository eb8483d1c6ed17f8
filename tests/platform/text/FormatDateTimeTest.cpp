#include "platform/text/Format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatDateTime, Tokens) {
    // Friday 5 March 2021, 14:07:09.045; Sunday 1 January 2023 at midnight.
    const auto friday = text::makeDateTime(2021, 3, 5, 14, 7, 9, 45123);
    const auto newYear = text::makeDateTime(2023, 1, 1);
    const struct {
        text::DateTime value;
        const char *format, *expected;
    } cases[] = {
        {friday, "dd/mm/yyyy", "05/03/2021"},
        {friday, "d/m/yy", "5/3/21"},
        {friday, "DD/MM/YYYY", "05/03/2021"},
        {friday, "ddmmyyyy", "05032021"},
        {friday, "mmyyyy", "032021"},
        {friday, "yyyy-mm-dd", "2021-03-05"},
        {friday, "hh:nn:ss", "14:07:09"},
        {friday, "h:n:s", "14:7:9"},
        {friday, "hh:mm", "14:07"},
        {friday, "hh:nn:ss.zzz", "14:07:09.045"},
        {newYear, "hh:nn:ss.zzz", "00:00:00.000"},
        {friday, "z", "45"},
        {friday, "dd/mm/yyyy hh:nn", "05/03/2021 14:07"},
        {friday, "ddd dddd", "sex sexta-feira"},
        {friday, "mmm mmmm", "mar março"},
        {friday, "ddddd", "05/03/2021"},
        {friday, "dddddd", "sexta-feira, 5 de março de 2021"},
        {friday, "t", "14:07"},
        {friday, "tt", "14:07:09"},
        {friday, "c", "05/03/2021 14:07:09"},
        {newYear, "c", "01/01/2023"},
        {newYear, "dddd", "domingo"},
        {friday, "h:nn am/pm", "2:07 pm"},
        {friday, "hh:nn AM/PM", "02:07 PM"},
        {newYear, "h a/p", "12 a"},
        {friday, "hh ampm", "02 PM"},
        {friday, "'Gerado em' dd/mm/yyyy", "Gerado em 05/03/2021"},
        {friday, "\"dia\" d", "dia 5"},
        {text::makeDateTime(1899, 12, 30), "dd/mm/yyyy", "30/12/1899"},
        {text::makeDateTime(2024, 2, 29, 23, 59, 59), "dd/mm/yyyy hh:nn:ss", "29/02/2024 23:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::FormatDateTime(c.format, c.value), c.expected) << c.format;
}

TEST(FormatDateTime, DefaultTexts) {
    EXPECT_EQ(text::DateToStr(text::makeDateTime(2024, 1, 9, 10, 30)), "09/01/2024");
    EXPECT_EQ(text::TimeToStr(text::makeDateTime(2024, 1, 9, 8, 5, 3)), "08:05:03");
    EXPECT_EQ(text::DateTimeToStr(text::makeDateTime(2024, 1, 9)), "09/01/2024");
    EXPECT_EQ(text::DateTimeToStr(text::makeDateTime(2024, 1, 9, 0, 0, 1)), "09/01/2024 00:00:01");
    EXPECT_EQ(text::DateTimeToStr(text::makeDateTime(2024, 12, 31, 23, 0)), "31/12/2024 23:00:00");
}

} // namespace
