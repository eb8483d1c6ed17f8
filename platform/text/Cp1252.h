#pragma once

// The statutory files and the outside libraries speak the Windows ANSI code page 1252; inside the
// program every text is UTF-8. These are the only two doors between the two.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

// A text that cannot cross the door: a character with no CP1252 byte, or bytes that are not UTF-8.
class EncodingError : public std::runtime_error {
public:
    EncodingError(const std::string& message, std::size_t offset) : std::runtime_error(message), offset_(offset) {}
    // Byte offset of the offending character in the input.
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// The character a CP1252 byte stands for. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same number, as the Windows
// conversion does, so that every byte string survives a round trip.
char32_t cp1252ToChar(unsigned char byte);
// The CP1252 byte of a character, or nothing when the code page has none.
std::optional<unsigned char> charToCp1252(char32_t ch);

// UTF-8 to CP1252; throws EncodingError at the first character without a byte (never writes "?").
std::string toCp1252(std::string_view utf8);
// The same bytes appended to `out`; on EncodingError (offset within `utf8`) `out` is as it was.
void appendCp1252(std::string& out, std::string_view utf8);
// CP1252 to UTF-8; every byte has a character, so this never fails.
std::string fromCp1252(std::string_view bytes);
// Whether toCp1252 would accept the text.
bool isCp1252Encodable(std::string_view utf8);

// Decodes one UTF-8 character at `pos` and advances `pos`; throws EncodingError on malformed input.
char32_t decodeUtf8(std::string_view utf8, std::size_t& pos);
void appendUtf8(std::string& out, char32_t ch);

} // namespace text
