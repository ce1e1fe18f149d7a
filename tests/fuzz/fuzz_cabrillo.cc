// Fuzzes the robot's Cabrillo reader and log check. Besides memory safety it
// checks that lines are numbered 1, 2, 3, ... with every QSO line listed once
// under its own number, that every text read is UTF-8, and that the check
// gives one verdict per QSO line, findings inside the file and in line order,
// and marks as valid or duplicate only lines that can be.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <set>
#include <string_view>

#include "base/cp1251.h"
#include "robot/cabrillo_reader.h"
#include "robot/log_check.h"

namespace {

using namespace velkaro::robot;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_cabrillo: %s\n", what);
  std::abort();
}

void CheckRead(const CabrilloLog& log) {
  size_t qso_lines = 0;
  size_t x_qso_lines = 0;
  for (size_t i = 0; i < log.lines.size(); ++i) {
    const CabrilloLine& line = log.lines[i];
    Require(line.number == static_cast<int>(i) + 1, "line numbers run 1, 2, 3, ...");
    Require(velkaro::IsValidUtf8(line.text), "line text is UTF-8");
    Require(line.text.find('\n') == std::string::npos, "no line feed inside a line");
    qso_lines += line.kind == LineKind::kQso;
    x_qso_lines += line.kind == LineKind::kXQso;
    if (line.kind == LineKind::kTag) {
      Require(!line.tag.empty(), "a tag line has a tag");
      Require(line.value.empty() || (line.value.front() != ' ' && line.value.back() != ' '),
              "tag values are trimmed");
    }
  }
  Require(qso_lines == log.qsos.size(), "every QSO line is read once");
  Require(x_qso_lines == log.x_qsos.size(), "every X-QSO line is read once");
  int previous = 0;
  for (const CabrilloQso& qso : log.qsos) {
    Require(qso.line > previous, "QSO lines in file order");
    Require(log.lines[static_cast<size_t>(qso.line - 1)].kind == LineKind::kQso,
            "a QSO's line number names its line");
    Require(qso.field_count >= 0, "field count");
    Require((qso.field_count > kQsoFieldCount) == !qso.extra.empty(),
            "extra fields only beyond the tenth");
    previous = qso.line;
  }
}

void CheckVerdicts(const CabrilloLog& log, const LogCheck& check) {
  Require(check.qsos.size() == log.qsos.size(), "one verdict per QSO line");
  const int last = std::max(1, LastLineNumber(log));
  int previous = 1;
  for (const Finding& finding : check.findings) {
    Require(finding.line >= 1 && finding.line <= last, "findings inside the file");
    Require(finding.line >= previous, "findings in line order");
    Require(!finding.text.empty() && velkaro::IsValidUtf8(finding.text), "finding text");
    previous = finding.line;
  }
  Require(check.errors + check.warnings == static_cast<int>(check.findings.size()),
          "counts add up");
  Require(check.period.first <= check.period.last, "a period");
  for (size_t i = 0; i < check.qsos.size(); ++i) {
    const QsoVerdict& verdict = check.qsos[i];
    Require(verdict.line == log.qsos[i].line, "verdict line");
    if (verdict.valid) {
      Require(verdict.time != kNoTime, "a valid line has a time");
      Require(verdict.mode != velkaro::rules::ContestMode::kNone, "a valid line has a mode");
    }
    if (verdict.dupe) {
      Require(verdict.valid && verdict.dupe_of > 0 && verdict.dupe_of < verdict.line,
              "a duplicate repeats an earlier valid line");
      Require(verdict.points == 0, "a duplicate scores nothing");
    }
    Require(verdict.points >= 0 && verdict.points <= 3, "points");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CabrilloLog log = ReadCabrillo(bytes);
  CheckRead(log);
  CheckVerdicts(log, CheckLog(log, {}));
  CheckOptions options;
  options.period = ParsePeriod("2025-05-25 0600/2025-05-25 1800");
  options.stations = std::set<std::string>{"R9VEL", "UA3VLK"};
  CheckVerdicts(log, CheckLog(log, options));
  return 0;
}
