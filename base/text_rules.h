// Small text rules shared by the settings values, the header form, the file
// stem and the mode window: the replacement rule, the line-break encoding of
// one-line values, and the leading-integer reader.

#ifndef VELKARO_BASE_TEXT_RULES_H_
#define VELKARO_BASE_TEXT_RULES_H_

#include <string>
#include <string_view>

namespace velkaro {

// Replaces every occurrence of `find` in `text` by `replacement`, scanning left
// to right, exact and case-sensitive; inserted text is never scanned again.
// An empty `find`, or one equal to `replacement`, leaves the text unchanged.
std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement);

// The soapbox on one INI line: CR becomes "<CR>", then LF becomes "<LF>".
std::string EncodeLineBreaks(const std::string& text);
// The inverse: "<CR>" becomes CR, then "<LF>" becomes LF.
std::string DecodeLineBreaks(const std::string& text);

// Reads the leading decimal integer of a text (white space, a sign, digits),
// 0 when there is none; saturates at the int range.
int LeadingInteger(const std::string& text);

// ASCII letters in upper case (or lower case); every other byte, Cyrillic
// ones in either encoding included, stays as it is.
char AsciiUpper(char c);
std::string AsciiUpperCase(std::string_view text);
std::string AsciiLowerCase(std::string_view text);

}  // namespace velkaro

#endif  // VELKARO_BASE_TEXT_RULES_H_
