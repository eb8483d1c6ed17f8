#pragma once

// Small text helpers with one meaning everywhere. Texts are UTF-8.
//
// Upper and lower case are those of the letters the statutory files can hold (code page 1252): the
// ASCII letters, the accented Latin letters (á/Á … þ/Þ, ÿ/Ÿ) and š/Š, ž/Ž, œ/Œ. Nothing else
// changes: digits, punctuation, ß (it has no capital of its own there), and every other character,
// so a text keeps its length in characters. Case does not depend on the workstation's locale.

#include <string>
#include <string_view>

namespace text {

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Equal but for letter case, in the sense above ("ação" and "AÇÃO" are the same text).
bool SameText(std::string_view a, std::string_view b);

// Without the blanks and control characters (code 32 and below) at either end, at the start, at the end.
std::string Trim(std::string_view s);
// The part of `s` Trim gives, without a copy.
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

} // namespace text
