#include "robot/cabrillo_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/cp1251.h"
#include "base/text_rules.h"
#include "robot/utf8_path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Eight bytes at a time for the field splitting of QSO lines, which is most
// of reading a log: 0x80 in each byte of a word that is a blank.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;

uint64_t ZeroBytes(uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); }

uint64_t BlankBytes(uint64_t word) {
  return ZeroBytes(word ^ 0x2020202020202020ull) |
         ZeroBytes(word ^ 0x0909090909090909ull);
}

// The first position from `pos` on whose byte is a blank (`blank`) or is not
// one (!`blank`); text.size() when there is none.
size_t FindFrom(std::string_view text, size_t pos, bool blank) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; text.size() - pos >= 8; pos += 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + pos, 8);
      const uint64_t blanks = BlankBytes(word);
      const uint64_t wanted = blank ? blanks : ~blanks & kHigh;
      if (wanted != 0) return pos + static_cast<size_t>(std::countr_zero(wanted)) / 8;
    }
  }
  while (pos < text.size() && IsBlank(text[pos]) != blank) ++pos;
  return pos;
}

// The blanks of a QSO line's text as one bit per byte (bit i of word i / 64
// for byte i), the bits past its end set: fields are then found by counting
// bits, with no test per byte. For lines of up to kBitWords * 64 bytes.
constexpr size_t kBitWords = 3;

class BlankBits {
 public:
  // 0x80 per blank byte gathered into eight bits, the first byte lowest.
  static uint64_t Gathered(uint64_t blank_bytes) {
    return ((blank_bytes >> 7) * 0x0102040810204080ull) >> 56;
  }

  // False when `text` is too long for the bits (or the machine is not
  // little-endian): the caller splits it byte by byte.
  bool Fill(std::string_view text) {
    if (std::endian::native != std::endian::little || text.size() > kBitWords * 64) {
      return false;
    }
    size_ = text.size();
    words_ = (size_ + 63) / 64;
    for (uint64_t& bits : bits_) bits = 0;
    size_t pos = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the instructions.
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    for (; size_ - pos >= 16; pos += 16) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
      const int blanks = _mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab)));
      bits_[pos / 64] |= static_cast<uint64_t>(static_cast<unsigned>(blanks))
                         << (pos % 64);
    }
#endif
    for (; size_ - pos >= 8; pos += 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + pos, 8);
      bits_[pos / 64] |= Gathered(BlankBytes(word)) << (pos % 64);
    }
    if (pos < size_) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + pos, size_ - pos);
      bits_[pos / 64] |= Gathered(BlankBytes(word)) << (pos % 64);
    }
    // Past the end: blanks, so the last field ends at the end.
    if (size_ % 64 != 0) bits_[words_ - 1] |= ~0ull << (size_ % 64);
    return true;
  }

  // The fields (runs of non-blanks) of the text: the first byte of each in
  // `starts`, the byte after it in `ends` (room for kMaxFields each); gives
  // their count. A field begins where a blank is followed by a non-blank,
  // and ends where a non-blank is followed by a blank: no field depends on
  // where the one before it ended.
  static constexpr size_t kMaxFields = kBitWords * 32 + 1;
  size_t Fields(uint16_t* starts, uint16_t* ends) const {
    size_t count = 0;
    size_t ended = 0;
    uint64_t before = 1;  // the text begins after a blank
    for (size_t w = 0; w < words_; ++w) {
      const uint64_t blank = bits_[w];
      const uint64_t previous = (blank << 1) | before;
      before = blank >> 63;
      for (uint64_t first = ~blank & previous; first != 0; first &= first - 1) {
        starts[count++] = static_cast<uint16_t>(w * 64 + std::countr_zero(first));
      }
      for (uint64_t after = blank & ~previous; after != 0; after &= after - 1) {
        ends[ended++] = static_cast<uint16_t>(w * 64 + std::countr_zero(after));
      }
    }
    // A text of whole words has no blank past its end to close its last field.
    if (ended < count) ends[ended] = static_cast<uint16_t>(size_);
    return count;
  }

 private:
  uint64_t bits_[kBitWords] = {};
  size_t size_ = 0;
  size_t words_ = 0;
};

// UTF-16 after its byte-order mark, as UTF-8; an unpaired surrogate or a
// lone last byte becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) -> uint32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00), &out);
        i += 2;
        continue;
      }
    }
    AppendUtf8(code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code, &out);
  }
  if (bytes.size() % 2 != 0) AppendUtf8(0xFFFD, &out);
  return out;
}

bool IsTagChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-';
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
    case kFreq:
      return &qso.freq;
    case kMode:
      return &qso.mode;
    case kDate:
      return &qso.date;
    case kTime:
      return &qso.time;
    case kOwnCall:
      return &qso.own_call;
    case kRstSent:
      return &qso.rst_sent;
    case kNrSent:
      return &qso.nr_sent;
    case kCall:
      return &qso.call;
    case kRstRcvd:
      return &qso.rst_rcvd;
    case kNrRcvd:
      return &qso.nr_rcvd;
    default:
      return nullptr;
  }
}

constexpr std::string_view CabrilloQsoView::*kViewSlots[kQsoFieldCount] = {
    &CabrilloQsoView::freq,    &CabrilloQsoView::mode,     &CabrilloQsoView::date,
    &CabrilloQsoView::time,    &CabrilloQsoView::own_call, &CabrilloQsoView::rst_sent,
    &CabrilloQsoView::nr_sent, &CabrilloQsoView::call,     &CabrilloQsoView::rst_rcvd,
    &CabrilloQsoView::nr_rcvd};

// Splits a QSO line's text after "QSO:" eight bytes at a time.
void SplitQsoBytes(std::string_view rest, CabrilloQsoView& qso) {
  size_t pos = 0;
  while (true) {
    pos = FindFrom(rest, pos, false);
    if (pos == rest.size()) break;
    if (qso.field_count == kQsoFieldCount) {
      qso.extra = Trim(rest.substr(pos));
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
    pos = FindFrom(rest, pos, true);
    qso.*kViewSlots[qso.field_count] = rest.substr(begin, pos - begin);
    ++qso.field_count;
  }
}

void SplitQso(int line_number, bool claimed, std::string_view rest,
              CabrilloQsoView& qso) {
  qso.line = line_number;
  qso.claimed = claimed;
  BlankBits blanks;
  if (!blanks.Fill(rest)) {
    SplitQsoBytes(rest, qso);
    return;
  }
  uint16_t starts[BlankBits::kMaxFields];
  uint16_t ends[BlankBits::kMaxFields];
  const size_t count = blanks.Fields(starts, ends);
  qso.field_count = static_cast<int>(count);
  for (size_t i = 0; i < count && i < kQsoFieldCount; ++i) {
    qso.*kViewSlots[i] = std::string_view(rest.data() + starts[i], ends[i] - starts[i]);
  }
  // The fields after the tenth, with their blanks.
  if (count > kQsoFieldCount) qso.extra = Trim(rest.substr(starts[kQsoFieldCount]));
}

// Sorts one line into its kind; fills the log's QSO lists.
void ReadLine(std::string_view text, CabrilloLogView* log) {
  CabrilloLineView& line = log->lines.emplace_back();
  line.number = static_cast<int>(log->lines.size());
  line.text = text;
  // Most lines of a log are QSO lines as every logger writes them.
  if (text.size() >= 4 && std::memcmp(text.data(), "QSO:", 4) == 0) {
    line.kind = LineKind::kQso;
    line.tag = line.written_tag = text.substr(0, 3);
    SplitQso(line.number, true, text.substr(4), log->qsos.emplace_back());
    return;
  }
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
  line.written_tag = written;
  // Loggers write tags in upper case: only the others need a copy.
  line.tag = written;
  for (char c : written) {
    if (c >= 'a' && c <= 'z') {
      line.tag = log->storage.emplace_back(AsciiUpperCase(written));
      break;
    }
  }
  if (line.tag == "EMAIL") line.tag = "E-MAIL";
  if (line.tag == "QSO" || line.tag == "X-QSO") {
    const bool claimed = line.tag == "QSO";
    line.kind = claimed ? LineKind::kQso : LineKind::kXQso;
    SplitQso(line.number, claimed, rest,
             (claimed ? log->qsos : log->x_qsos).emplace_back());
  } else {
    line.kind = LineKind::kTag;
    line.value = Trim(rest);
  }
}

void CopyQso(const CabrilloQsoView& from, CabrilloQso& to) {
  to.line = from.line;
  to.claimed = from.claimed;
  to.field_count = from.field_count;
  for (int i = 0; i < kQsoFieldCount; ++i) {
    // Built whole and moved in: cheaper than assign() for the short fields.
    *FieldSlot(to, i) = std::string(from.*kViewSlots[i]);
  }
  to.extra = std::string(from.extra);
}

void ViewQso(const CabrilloQso& from, CabrilloQsoView& to) {
  to.line = from.line;
  to.claimed = from.claimed;
  to.field_count = from.field_count;
  for (int i = 0; i < kQsoFieldCount; ++i) {
    to.*kViewSlots[i] = *FieldSlot(const_cast<CabrilloQso&>(from), i);
  }
  to.extra = from.extra;
}

}  // namespace

const std::string& FieldOf(const CabrilloQso& qso, QsoField which) {
  static const std::string kNone;
  const std::string* slot = FieldSlot(const_cast<CabrilloQso&>(qso), which);
  return slot ? *slot : kNone;
}

std::string ModeCodeOf(const CabrilloQso& qso) { return AsciiUpperCase(qso.mode); }

void ReadCabrilloView(std::string_view bytes, CabrilloLogView* view) {
  CabrilloLogView& log = *view;
  log.lines.clear();
  log.qsos.clear();
  log.x_qsos.clear();
  log.storage.clear();
  log.had_byte_order_mark = false;
  log.has_cr_lf = false;
  log.ends_with_newline = false;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // Read from the converted text, which the views then point into.
    log.encoding = TextEncoding::kUtf16;
    log.had_byte_order_mark = true;
    bytes = log.storage.emplace_back(Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE'));
  } else if (IsValidUtf8(bytes)) {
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
  size_t begin = 0;
  while (begin < bytes.size()) {
    const void* found = std::memchr(bytes.data() + begin, '\n', bytes.size() - begin);
    const bool has_end = found != nullptr;
    const size_t end =
        has_end ? static_cast<size_t>(static_cast<const char*>(found) - bytes.data())
                : bytes.size();
    std::string_view text = bytes.substr(begin, end - begin);
    // Every CR before the line feed: CR CR LF is what a transfer in ASCII
    // mode makes of CR LF, and a CR left would end the last field.
    if (!text.empty() && text.back() == '\r') {
      while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (has_end) log.has_cr_lf = true;
    }
    if (convert && !IsAscii(text)) {
      ReadLine(log.storage.emplace_back(Cp1251ToUtf8(text)), &log);
    } else {
      ReadLine(text, &log);
    }
    log.ends_with_newline = has_end;
    begin = has_end ? end + 1 : end;
  }
}

CabrilloLogView ViewOf(const CabrilloLog& log) {
  CabrilloLogView view;
  view.encoding = log.encoding;
  view.had_byte_order_mark = log.had_byte_order_mark;
  view.has_cr_lf = log.has_cr_lf;
  view.ends_with_newline = log.ends_with_newline;
  view.lines.reserve(log.lines.size());
  for (const CabrilloLine& line : log.lines) {
    view.lines.push_back(
        {line.number, line.kind, line.text, line.tag, line.written_tag, line.value});
  }
  view.qsos.resize(log.qsos.size());
  for (size_t i = 0; i < log.qsos.size(); ++i) ViewQso(log.qsos[i], view.qsos[i]);
  view.x_qsos.resize(log.x_qsos.size());
  for (size_t i = 0; i < log.x_qsos.size(); ++i) ViewQso(log.x_qsos[i], view.x_qsos[i]);
  return view;
}

CabrilloLog ReadCabrillo(std::string_view bytes) {
  CabrilloLogView view;
  ReadCabrilloView(bytes, &view);
  CabrilloLog log;
  log.encoding = view.encoding;
  log.had_byte_order_mark = view.had_byte_order_mark;
  log.has_cr_lf = view.has_cr_lf;
  log.ends_with_newline = view.ends_with_newline;
  log.lines.resize(view.lines.size());
  for (size_t i = 0; i < view.lines.size(); ++i) {
    const CabrilloLineView& from = view.lines[i];
    CabrilloLine& to = log.lines[i];
    to.number = from.number;
    to.kind = from.kind;
    to.text.assign(from.text);
    to.tag.assign(from.tag);
    to.written_tag.assign(from.written_tag);
    to.value.assign(from.value);
  }
  log.qsos.resize(view.qsos.size());
  for (size_t i = 0; i < view.qsos.size(); ++i) CopyQso(view.qsos[i], log.qsos[i]);
  log.x_qsos.resize(view.x_qsos.size());
  for (size_t i = 0; i < view.x_qsos.size(); ++i) CopyQso(view.x_qsos[i], log.x_qsos[i]);
  return log;
}

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error) {
  std::filesystem::path file;
  try {
    file = PathOf(path);
  } catch (const std::system_error&) {
    // Windows names files in UTF-16: a name that is not UTF-8 names none.
    *error = "cannot be opened";
    return false;
  }
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(file, code);
  if (std::filesystem::is_directory(status)) {
    *error = "is a folder, not a file";
    return false;
  }
  // Only regular files: a FIFO would wait for a writer for ever, and a device
  // such as /dev/zero never ends. A missing file fails to open below.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    *error = "not a regular file";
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
  // A file far larger than any log (a disk image or a video left in the
  // folder of logs) is refused before a byte of it is read into memory.
  if (size > kMaxFileBytes) {
    // Appended piece by piece: GCC 12 warns (wrongly) of overlapping copies
    // in a chain of operator+ here.
    *error = "larger than ";
    *error += std::to_string(kMaxFileBytes >> 20);
    *error += " MiB: too large for a contest log";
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

bool ReadLogBytes(const std::string& path, std::string* bytes, std::string* error) {
  if (!ReadFileBytes(path, bytes, error)) return false;
  // Counted with memchr, which takes many bytes a step: every log passes.
  size_t lines = !bytes->empty() && bytes->back() != '\n' ? 1 : 0;
  for (const char *at = bytes->data(), *end = at + bytes->size();
       (at = static_cast<const char*>(
            std::memchr(at, '\n', static_cast<size_t>(end - at))));
       ++at)
    ++lines;
  if (lines <= kMaxLogLines) return true;
  *error = std::to_string(lines);
  *error += " lines, more than ";
  *error += std::to_string(kMaxLogLines);
  *error += ": too many for a contest log";
  bytes->clear();
  return false;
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

const CabrilloLineView* FindTag(const CabrilloLogView& log, std::string_view tag) {
  for (const CabrilloLineView& line : log.lines) {
    if (line.kind == LineKind::kTag && line.tag == tag) return &line;
  }
  return nullptr;
}

int LastLineNumber(const CabrilloLog& log) { return static_cast<int>(log.lines.size()); }

int LastLineNumber(const CabrilloLogView& log) {
  return static_cast<int>(log.lines.size());
}

}  // namespace velkaro::robot
