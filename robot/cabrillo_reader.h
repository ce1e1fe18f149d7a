// The Cabrillo reader of the contest robot: turns the bytes of a Cabrillo log,
// as this plug-in or any other logger writes it, into numbered lines, header
// tags and QSO lines split into their fields. It reads and never judges: what
// a line means for the contest is decided by the log check (log_check.h).
//
// Every text of a read log is UTF-8. A file that begins with a UTF-16
// byte-order mark (Notepad's "Unicode" and "Unicode big endian") is UTF-16;
// one that is valid UTF-8 is taken as UTF-8 (a leading byte-order mark is
// dropped); any other file is taken as Windows-1251, the plug-in's
// encoding. All are converted. Lines end with LF or
// CR LF; a line's trailing CR is not part of its text.

#ifndef VELKARO_ROBOT_CABRILLO_READER_H_
#define VELKARO_ROBOT_CABRILLO_READER_H_

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::robot {

enum class TextEncoding { kUtf8, kCp1251, kUtf16 };

enum class LineKind {
  kBlank,  // nothing but blanks (spaces, tabs)
  kTag,    // "TAG: value" with a tag of letters, digits and '-', other than
           // QSO and X-QSO
  kQso,    // "QSO: ..."
  kXQso,   // "X-QSO: ...": a QSO the operator does not claim
  kOther,  // anything else: no ':' or not a tag before it
};

// One line of the file.
struct CabrilloLine {
  int number = 0;  // 1-based line number in the file
  LineKind kind = LineKind::kBlank;
  std::string text;  // the whole line as written (UTF-8, no line end)
  // For kTag, kQso and kXQso: the tag upper-cased, "EMAIL" read as "E-MAIL"
  // (this contest's spelling); `written_tag` keeps it as written. `value` is
  // the text after the ':' with the blanks at both ends removed, kept for
  // kTag only (a QSO line's fields are in CabrilloLog::qsos).
  std::string tag;
  std::string written_tag;
  std::string value;
};

// The fields of a QSO line in Cabrillo order, for this contest's exchange
// (report and serial number or "PW" both ways).
enum QsoField {
  kFreq, kMode, kDate, kTime, kOwnCall, kRstSent, kNrSent, kCall, kRstRcvd, kNrRcvd,
  kQsoFieldCount  // 10: the number of fields a QSO line of this contest has
};

// One QSO: or X-QSO: line, its fields as written (split at runs of blanks,
// so extra blanks between columns do no harm; the case of the mode code and of
// the calls is kept). A line with fewer fields leaves the last ones empty; the
// fields after the tenth stay in `extra`, with their blanks.
struct CabrilloQso {
  int line = 0;          // 1-based line number in the file
  bool claimed = true;   // false for X-QSO:
  int field_count = 0;   // how many fields the line has
  std::string freq;      // "7024": kHz, as written
  std::string mode;      // "CW", "PH", "RY", ... as written ("cw" too)
  std::string date;      // "2025-05-25"
  std::string time;      // "0502"
  std::string own_call;
  std::string rst_sent;
  std::string nr_sent;
  std::string call;
  std::string rst_rcvd;
  std::string nr_rcvd;
  std::string extra;
};

// The field `which` of a QSO line (kQsoFieldCount gives "").
const std::string& FieldOf(const CabrilloQso& qso, QsoField which);

// The mode code upper-cased ("cw" -> "CW").
std::string ModeCodeOf(const CabrilloQso& qso);

// A read log.
struct CabrilloLog {
  TextEncoding encoding = TextEncoding::kUtf8;
  bool had_byte_order_mark = false;
  bool has_cr_lf = false;       // at least one line ended CR LF
  bool ends_with_newline = false;  // the last line had a line end
  std::vector<CabrilloLine> lines;  // every line of the file, in order
  std::vector<CabrilloQso> qsos;    // the QSO: lines, in file order
  std::vector<CabrilloQso> x_qsos;  // the X-QSO: lines, in file order
};

// Reads the bytes of a whole Cabrillo file. Never fails: any bytes give a log
// (an empty file gives no lines).
CabrilloLog ReadCabrillo(std::string_view bytes);

// Reads the file at `path` (UTF-8 on every system) into `*log`. False, with
// `*error` saying why, when the file cannot be read.
bool ReadCabrilloFile(const std::string& path, CabrilloLog* log, std::string* error);

// The bytes of the file at `path` (UTF-8), for readers that want them raw.
// A file larger than kMaxFileBytes is not read: that is some 200,000 QSO
// lines, ten times what the busiest station of the busiest contest logs,
// and reading a file takes up to fifty times its size in memory.
inline constexpr long long kMaxFileBytes = 16ll << 20;
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error);

// The bytes of a log file, as ReadFileBytes reads them, but a file of more
// than kMaxLogLines lines is refused as well: a log of the size limit holds
// some 200,000, while a file of millions of short lines is no log and would
// take a gigabyte or more to read.
inline constexpr size_t kMaxLogLines = 400000;
bool ReadLogBytes(const std::string& path, std::string* bytes, std::string* error);

// The lean read of a log, for readers that go through thousands of logs: the
// same lines, tags and QSO fields as CabrilloLog, each a view into the bytes
// the log was read from (or into `storage`, for the lines that needed
// converting and for tags written in lower case). Valid while those bytes
// live unchanged; reading the next log into the same view reuses its memory.
struct CabrilloLineView {
  int number = 0;
  LineKind kind = LineKind::kBlank;
  std::string_view text;
  std::string_view tag;
  std::string_view written_tag;
  std::string_view value;
};

struct CabrilloQsoView {
  int line = 0;
  bool claimed = true;
  int field_count = 0;
  std::string_view freq;
  std::string_view mode;
  std::string_view date;
  std::string_view time;
  std::string_view own_call;
  std::string_view rst_sent;
  std::string_view nr_sent;
  std::string_view call;
  std::string_view rst_rcvd;
  std::string_view nr_rcvd;
  std::string_view extra;
};

struct CabrilloLogView {
  TextEncoding encoding = TextEncoding::kUtf8;
  bool had_byte_order_mark = false;
  bool has_cr_lf = false;
  bool ends_with_newline = false;
  std::vector<CabrilloLineView> lines;
  std::vector<CabrilloQsoView> qsos;
  std::vector<CabrilloQsoView> x_qsos;
  std::deque<std::string> storage;  // texts the views point to besides the bytes
};

// Reads `bytes` as ReadCabrillo does into `*view`, replacing what it held.
void ReadCabrilloView(std::string_view bytes, CabrilloLogView* view);

// A view of a log read by ReadCabrillo (valid while `log` lives unchanged).
CabrilloLogView ViewOf(const CabrilloLog& log);

// The value of the first tag line named `tag` (upper-case, "E-MAIL" for both
// spellings), or nullptr when there is none.
const CabrilloLine* FindTag(const CabrilloLog& log, std::string_view tag);

// The values of every tag line named `tag`, in file order (SOAPBOX:, ADDRESS:).
std::vector<std::string> TagValues(const CabrilloLog& log, std::string_view tag);

// The same for a lean read.
const CabrilloLineView* FindTag(const CabrilloLogView& log, std::string_view tag);

// The number of the last line of the file (0 for an empty file).
int LastLineNumber(const CabrilloLog& log);
int LastLineNumber(const CabrilloLogView& log);

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_CABRILLO_READER_H_
