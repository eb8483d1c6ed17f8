#pragma once

// XML documents declared as ISO-8859-1. The states' importers read the bytes as Latin-1, so every
// character of that set keeps its own byte; any other character is written as a character
// reference, and the control characters XML forbids are dropped.

#include <string>
#include <string_view>

namespace text {

// A text placed between tags or in an attribute: & < > " ' as entities (UTF-8 in, UTF-8 out).
std::string xmlEscape(std::string_view utf8);

// UTF-8 to ISO-8859-1 bytes: U+0000..U+00FF keep their byte, except the C1 controls U+0080..U+009F
// (which Windows readers take for CP1252 letters) and everything above U+00FF, written as "&#N;";
// controls below U+0020 other than tab, LF and CR are dropped. Throws EncodingError on bytes that
// are not UTF-8.
std::string toLatin1Xml(std::string_view utf8);

} // namespace text
