/*
 * Holds the shared text rules: a non-overlapping left-to-right replacement, which the line-break
 * encoding applies twice each way, a leading-integer reader that saturates rather than overflows,
 * and case changes that touch only ASCII letters.
 */
#include "base/text_rules.h"

#include <cctype>
#include <climits>

namespace velkaro {

std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement) {
  if (find.empty() || find == replacement) return text;
  std::string out;
  size_t from = 0;
  // Each search resumes just past the previous match in the original text, so matches never
  // overlap: "aaa" with find "aa" gives one replacement and keeps the last "a".
  for (size_t at; (at = text.find(find, from)) != std::string::npos;
       from = at + find.size()) {
    out.append(text, from, at - from);
    out += replacement;
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string EncodeLineBreaks(const std::string& text) {
  // "\r\n" becomes "<CR><LF>".
  return ReplaceAll(ReplaceAll(text, "\r", "<CR>"), "\n", "<LF>");
}

std::string DecodeLineBreaks(const std::string& text) {
  return ReplaceAll(ReplaceAll(text, "<CR>", "\r"), "<LF>", "\n");
}

int LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping just past INT_MAX+1 keeps the long long from overflowing; INT_MAX+1 itself is kept
    // so that "-2147483648" negates exactly to INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string AsciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace velkaro
