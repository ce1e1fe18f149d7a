#include "robot/cabrillo_reader.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/cp1251.h"

namespace velkaro::robot {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsAscii(std::string_view text) {
  size_t pos = 0;
  for (; text.size() - pos >= 8; pos += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + pos, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; pos < text.size(); ++pos) {
    if (static_cast<unsigned char>(text[pos]) >= 0x80) return false;
  }
  return true;
}

bool IsTagChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-';
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string* FieldSlot(CabrilloQso& qso, int index) {
  switch (index) {
    case kFreq: return &qso.freq;
    case kMode: return &qso.mode;
    case kDate: return &qso.date;
    case kTime: return &qso.time;
    case kOwnCall: return &qso.own_call;
    case kRstSent: return &qso.rst_sent;
    case kNrSent: return &qso.nr_sent;
    case kCall: return &qso.call;
    case kRstRcvd: return &qso.rst_rcvd;
    case kNrRcvd: return &qso.nr_rcvd;
    default: return nullptr;
  }
}

void SplitQso(int line_number, bool claimed, std::string_view rest, CabrilloQso& qso) {
  qso.line = line_number;
  qso.claimed = claimed;
  size_t pos = 0;
  while (true) {
    while (pos < rest.size() && IsBlank(rest[pos])) ++pos;
    if (pos == rest.size()) break;
    if (qso.field_count == kQsoFieldCount) {
      qso.extra.assign(Trim(rest.substr(pos)));
      // The count goes on over the extra fields, so a long line says how long.
      while (pos < rest.size()) {
        while (pos < rest.size() && IsBlank(rest[pos])) ++pos;
        if (pos == rest.size()) break;
        while (pos < rest.size() && !IsBlank(rest[pos])) ++pos;
        ++qso.field_count;
      }
      break;
    }
    const size_t begin = pos;
    while (pos < rest.size() && !IsBlank(rest[pos])) ++pos;
    // Built whole and moved in: cheaper than assign() for the short fields.
    *FieldSlot(qso, qso.field_count) = std::string(rest.data() + begin, pos - begin);
    ++qso.field_count;
  }
}

// Sorts one line into its kind; fills the log's QSO lists.
void ReadLine(std::string_view text, CabrilloLog* log) {
  CabrilloLine& line = log->lines.emplace_back();
  line.number = static_cast<int>(log->lines.size());
  line.text.assign(text);
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos == text.size()) {
    line.kind = LineKind::kBlank;
    return;
  }
  const size_t tag_begin = pos;
  while (pos < text.size() && IsTagChar(text[pos])) ++pos;
  const size_t tag_end = pos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (tag_end == tag_begin || pos == text.size() || text[pos] != ':') {
    line.kind = LineKind::kOther;
    return;
  }
  const std::string_view written = text.substr(tag_begin, tag_end - tag_begin);
  const std::string_view rest = text.substr(pos + 1);
  line.written_tag.assign(written);
  line.tag.assign(written);
  for (char& c : line.tag) c = Upper(c);
  if (line.tag == "EMAIL") line.tag = "E-MAIL";
  if (line.tag == "QSO" || line.tag == "X-QSO") {
    const bool claimed = line.tag == "QSO";
    line.kind = claimed ? LineKind::kQso : LineKind::kXQso;
    SplitQso(line.number, claimed, rest, (claimed ? log->qsos : log->x_qsos).emplace_back());
  } else {
    line.kind = LineKind::kTag;
    line.value.assign(Trim(rest));
  }
}

}  // namespace

const std::string& FieldOf(const CabrilloQso& qso, QsoField which) {
  static const std::string kNone;
  const std::string* slot = FieldSlot(const_cast<CabrilloQso&>(qso), which);
  return slot ? *slot : kNone;
}

std::string ModeCodeOf(const CabrilloQso& qso) { return UpperCase(qso.mode); }

CabrilloLog ReadCabrillo(std::string_view bytes) {
  CabrilloLog log;
  if (IsValidUtf8(bytes)) {
    log.encoding = TextEncoding::kUtf8;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      log.had_byte_order_mark = true;
      bytes.remove_prefix(3);
    }
  } else {
    log.encoding = TextEncoding::kCp1251;
  }
  // Windows-1251 keeps ASCII, line ends included, as it is: only the lines
  // with other bytes (names, the contest's name) need converting.
  const bool convert = log.encoding == TextEncoding::kCp1251;
  std::string converted;
  // Room for every line at once: a log's model is large, and moving it while
  // it grows would cost more than this count.
  size_t line_ends = 0;
  for (const char* at = bytes.data(); const void* found = std::memchr(
           at, '\n', static_cast<size_t>(bytes.data() + bytes.size() - at));) {
    ++line_ends;
    at = static_cast<const char*>(found) + 1;
  }
  log.lines.reserve(line_ends + 1);
  log.qsos.reserve(line_ends + 1);
  size_t begin = 0;
  while (begin < bytes.size()) {
    size_t end = bytes.find('\n', begin);
    const bool has_end = end != std::string_view::npos;
    if (!has_end) end = bytes.size();
    std::string_view text = bytes.substr(begin, end - begin);
    if (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
      if (has_end) log.has_cr_lf = true;
    }
    if (convert && !IsAscii(text)) {
      converted = Cp1251ToUtf8(text);
      ReadLine(converted, &log);
    } else {
      ReadLine(text, &log);
    }
    log.ends_with_newline = has_end;
    begin = has_end ? end + 1 : end;
  }
  return log;
}

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error) {
  const std::filesystem::path file(
      std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  std::error_code code;
  if (std::filesystem::is_directory(file, code)) {
    *error = "is a folder, not a file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot be opened";
    return false;
  }
  // One read of the whole file: logs are small, and a robot reads thousands.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) {
    *error = "cannot be read";
    return false;
  }
  bytes->resize(static_cast<size_t>(size));
  in.read(bytes->data(), size);
  if (in.gcount() != size) {
    *error = "cannot be read";
    return false;
  }
  return true;
}

bool ReadCabrilloFile(const std::string& path, CabrilloLog* log, std::string* error) {
  std::string bytes;
  if (!ReadFileBytes(path, &bytes, error)) return false;
  *log = ReadCabrillo(bytes);
  return true;
}

const CabrilloLine* FindTag(const CabrilloLog& log, std::string_view tag) {
  for (const CabrilloLine& line : log.lines) {
    if (line.kind == LineKind::kTag && line.tag == tag) return &line;
  }
  return nullptr;
}

std::vector<std::string> TagValues(const CabrilloLog& log, std::string_view tag) {
  std::vector<std::string> values;
  for (const CabrilloLine& line : log.lines) {
    if (line.kind == LineKind::kTag && line.tag == tag) values.push_back(line.value);
  }
  return values;
}

int LastLineNumber(const CabrilloLog& log) { return static_cast<int>(log.lines.size()); }

}  // namespace velkaro::robot
