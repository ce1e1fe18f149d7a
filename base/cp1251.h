// Conversion between UTF-8, the encoding of ADIF logs and of the terminal, and
// Windows-1251, the single-byte encoding in which the plug-in takes and gives
// every text.

#ifndef VELKARO_BASE_CP1251_H_
#define VELKARO_BASE_CP1251_H_

#include <string>
#include <string_view>

namespace velkaro {

// UTF-8 to Windows-1251. A character that Windows-1251 cannot hold, and every
// byte of a malformed UTF-8 sequence, becomes "?". ASCII passes unchanged.
std::string Utf8ToCp1251(std::string_view utf8);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF). ASCII is.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of the code point `point` (at most U+10FFFF, no
// surrogate).
void AppendUtf8(char32_t point, std::string* out);

// Windows-1251 to UTF-8. The one unassigned byte, 0x98, becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);

}  // namespace velkaro

#endif  // VELKARO_BASE_CP1251_H_
