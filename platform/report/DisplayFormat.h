#pragma once

// How a data text turns its value into the printed text. A report takes any function here; the
// ones below use the workstation's number and date texts of the text layer.

#include "platform/report/Value.h"

#include <functional>
#include <string>

namespace report {

using Formatter = std::function<std::string(const Value&)>;

// A field's text without a display format: a number as FloatToStr ("12,5"), a date as
// "dd/mm/yyyy" and " hh:nn:ss" only when it has a time, a text as it is, "" for Null and bytes.
std::string plainText(const Value& value);

// A display format: numbers through the FormatFloat mask (",0.00;-,0.00", "#,##0.00", "###,000"),
// dates through the FormatDateTime mask ("dd/mm/yyyy hh:nn"), texts as they are. Null prints empty.
Formatter displayFormat(std::string mask);

// An edit mask over a text of digits and letters, as the field masks of the forms
// ("99.999.999/9999-99;0;_"): '0' '9' '#' 'L' 'l' 'A' 'a' 'C' 'c' take the next character of the
// value, '\' makes the next mask character literal, anything else is printed as it stands. The
// second section "0" means the value holds no literals (the only kind the database keeps); the
// third is the character printed where the value runs short (blank by default).
Formatter editMask(std::string mask);

} // namespace report
