// Fuzzes the robot's Cabrillo reader and log check. Besides memory safety it
// checks that lines are numbered 1, 2, 3, ... with every QSO line listed once
// under its own number, that every text read is UTF-8, and that the check
// gives one verdict per QSO line, findings inside the file and in line order,
// and marks as valid or duplicate only lines that can be; and that the lean
// read the robot's check uses reads and checks the same.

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

// The lean read that `velkaro-robot check` uses holds the same lines and
// fields as the string model, and its check finds the same.
void CheckLeanRead(std::string_view bytes, const CabrilloLog& log, const LogCheck& check,
                   const CheckOptions& options) {
  CabrilloLogView view;
  ReadCabrilloView(bytes, &view);
  Require(view.encoding == log.encoding && view.has_cr_lf == log.has_cr_lf &&
              view.ends_with_newline == log.ends_with_newline &&
              view.had_byte_order_mark == log.had_byte_order_mark,
          "lean read: the same file facts");
  Require(view.lines.size() == log.lines.size(), "lean read: the same lines");
  for (size_t i = 0; i < view.lines.size(); ++i) {
    const CabrilloLineView& lean = view.lines[i];
    const CabrilloLine& line = log.lines[i];
    Require(lean.number == line.number && lean.kind == line.kind && lean.text == line.text &&
                lean.tag == line.tag && lean.written_tag == line.written_tag &&
                lean.value == line.value,
            "lean read: the same line");
  }
  Require(view.qsos.size() == log.qsos.size() && view.x_qsos.size() == log.x_qsos.size(),
          "lean read: the same QSO lines");
  for (size_t i = 0; i < view.qsos.size(); ++i) {
    const CabrilloQsoView& lean = view.qsos[i];
    const CabrilloQso& qso = log.qsos[i];
    Require(lean.line == qso.line && lean.field_count == qso.field_count &&
                lean.extra == qso.extra,
            "lean read: the same QSO line");
    const std::string_view fields[] = {lean.freq,     lean.mode,    lean.date,    lean.time,
                                       lean.own_call, lean.rst_sent, lean.nr_sent, lean.call,
                                       lean.rst_rcvd, lean.nr_rcvd};
    for (int f = 0; f < kQsoFieldCount; ++f) {
      Require(fields[f] == FieldOf(qso, static_cast<QsoField>(f)), "lean read: the same field");
    }
  }
  const LogCheck lean = CheckLog(view, options);
  Require(lean.findings.size() == check.findings.size() && lean.errors == check.errors &&
              lean.warnings == check.warnings && lean.plugin_score == check.plugin_score,
          "lean check: the same counts");
  for (size_t i = 0; i < lean.findings.size(); ++i) {
    Require(lean.findings[i].line == check.findings[i].line &&
                lean.findings[i].severity == check.findings[i].severity &&
                lean.findings[i].text == check.findings[i].text,
            "lean check: the same finding");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CabrilloLog log = ReadCabrillo(bytes);
  CheckRead(log);
  const LogCheck plain = CheckLog(log, {});
  CheckVerdicts(log, plain);
  CheckLeanRead(bytes, log, plain, {});
  CheckOptions options;
  options.period = ParsePeriod("2025-05-25 0600/2025-05-25 1800");
  options.stations = std::set<std::string>{"R9VEL", "UA3VLK"};
  CheckVerdicts(log, CheckLog(log, options));
  return 0;
}
