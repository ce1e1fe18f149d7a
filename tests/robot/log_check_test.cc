// The robot's log check: a clean hand-made log gives nothing; each broken copy
// of it gives exactly the findings of its one fault, in both encodings the
// reader takes; the example contest's own Cabrillo file gives its one error
// and its six duplicates.

#include "robot/log_check.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/cp1251.h"

namespace velkaro::robot {
namespace {

// "ДЕНЬ ВЕЛКАРО" in Windows-1251 and in UTF-8.
constexpr char kContestCp1251[] = "\xC4\xC5\xCD\xDC \xC2\xC5\xCB\xCA\xC0\xD0\xCE";
constexpr char kContestUtf8[] =
    "\xD0\x94\xD0\x95\xD0\x9D\xD0\xAC \xD0\x92\xD0\x95\xD0\x9B\xD0\x9A\xD0\x90\xD0\xA0\xD0\x9E";

// Lines 8 to 11 are the QSOs: 1 + 3 (PW) + 1 + 1 (UA3VLK again, but on RTTY)
// = 6 points.
std::vector<std::string> CleanLog() {
  return {
      "START-OF-LOG: 3.0",
      std::string("CONTEST: ") + kContestCp1251,
      "CALLSIGN: R1ABC",
      "CATEGORY-OPERATOR: SINGLE-OP",
      "CATEGORY-MODE: MIXED",
      "CLAIMED-SCORE: 6",
      "E-MAIL: r1abc@example.org",
      "QSO:  7012 CW 2025-05-25 0601 R1ABC         599 001    UA3VLK        599 010",
      "QSO:  7012 CW 2025-05-25 0603 R1ABC         599 002    R9VEL         599 PW",
      "QSO:  7080 PH 2025-05-25 0710 R1ABC         59  003    RN8SUM        57  120",
      "QSO:  7040 RY 2025-05-25 0802 R1ABC         599 004    UA3VLK        599 031",
      "END-OF-LOG:",
  };
}

// Every line gets the terminator, including the last, so the text always ends with one. The tests
// pass "\r\n" for the plug-in's own form and "\n" for other loggers.
std::string Join(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Renders findings one per row as "line severity: text", in their order, so a single string
// comparison checks line, severity, text and order at once and prints the whole difference on
// failure. No findings give "".
std::string Describe(const std::vector<Finding>& findings) {
  std::ostringstream out;
  for (const Finding& f : findings) {
    out << f.line << (f.severity == Severity::kError ? " error: " : " warning: ") << f.text
        << "\n";
  }
  return out.str();
}

// Short names that keep the severity column of the case table narrow.
constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;

TEST(LogCheckTest, CleanLogHasNoFindings) {
  const LogCheck check = CheckLog(ReadCabrillo(Join(CleanLog(), "\r\n")), {});
  EXPECT_EQ(Describe(check.findings), "");
  // 6 equals the CLAIMED-SCORE value, which is why the clean log draws no score warning.
  EXPECT_EQ(check.plugin_score, 6);
  ASSERT_EQ(check.qsos.size(), 4u);
  // qsos[1] is the "PW" QSO, worth 3, and qsos[3] is the repeat of UA3VLK on RTTY, worth 1 because
  // the mode differs.
  EXPECT_EQ(check.qsos[1].points, 3);
  EXPECT_EQ(check.qsos[3].points, 1);
  // The Cabrillo mode PH is read as the contest's SSB.
  EXPECT_EQ(check.qsos[2].mode, rules::ContestMode::kSsb);
  EXPECT_EQ(check.qsos[2].time, MinutesOf("2025-05-25", "0710"));
  // With no period in the options, the period is the whole day of the QSOs, from 0000 to 2359.
  EXPECT_EQ(FormatMinutes(check.period.first), "2025-05-25 0000");
  EXPECT_EQ(FormatMinutes(check.period.last), "2025-05-25 2359");
}

using Edit = void (*)(std::vector<std::string>&);

// fault names the case in failure messages; edit changes a fresh copy of CleanLog; expected holds
// the findings in the order CheckLog lists them; options defaults to no period and no station
// list.
struct Case {
  const char* fault;
  Edit edit;
  std::vector<Finding> expected;
  CheckOptions options = {};
};

// number is 1-based; 0 or a number past the end indexes outside the vector.
void SetLine(std::vector<std::string>& log, int number, const char* text) {
  log[static_cast<size_t>(number - 1)] = text;
}

TEST(LogCheckTest, EachFaultGivesItsFindings) {
  // Shared tails of the exchange and field-count messages, reused by several cases.
  const std::string cut =
      " is not accepted (3 or 4 digits other than 599, or PW)";
  const std::string fields =
      " fields, 10 expected (frequency, mode, date, time, own call, report and exchange "
      "sent, call, report and exchange received; an 11th, the transmitter's number, in a "
      "multi-transmitter log)";
  std::vector<Case> cases = {
      {"no START-OF-LOG",
       [](auto& l) { l.erase(l.begin()); },
       {{1, E, "the log does not begin with a START-OF-LOG: line"}}},
      {"START-OF-LOG not first",
       [](auto& l) { std::swap(l[0], l[1]); },
       {{1, E, "the log does not begin with a START-OF-LOG: line"}}},
      {"cut in transit",
       [](auto& l) { l.pop_back(); },
       {{11, E, "the log does not end with an END-OF-LOG: line (cut short?)"}}},
      {"not a tag line",
       [](auto& l) { l.insert(l.begin() + 7, "73 and good luck"); },
       {{8, E, "not a Cabrillo line (\"TAG: value\")"}}},
      {"unknown tag",
       [](auto& l) { l.insert(l.begin() + 7, "POWER-WATTS: 100"); },
       {{8, E, "unknown tag \"POWER-WATTS:\""}}},
      {"no CALLSIGN",
       [](auto& l) { l.erase(l.begin() + 2); },
       {{1, E, "no CALLSIGN: line"}}},
      {"empty CALLSIGN",
       [](auto& l) { SetLine(l, 3, "CALLSIGN: "); },
       {{3, E, "CALLSIGN: is empty"}}},
      // A multi-transmitter log ends its QSO lines with the transmitter's
      // number: one digit, and nothing after it.
      {"a transmitter number", [](auto& l) { l[7] += " 1"; }, {}},
      {"an 11th field that is no transmitter number",
       [](auto& l) { l[7] += " X"; },
       {{8, E, "QSO line has 11" + fields}}},
      {"a field after the transmitter number",
       [](auto& l) { l[7] += " 0 0"; },
       {{8, E, "QSO line has 12" + fields}}},
      {"received exchange missing",
       [](auto& l) {
         // Nine fields: the received exchange "120" is gone.
         SetLine(l, 10, "QSO:  7080 PH 2025-05-25 0710 R1ABC         59  003    RN8SUM  57");
       },
       // The plug-in never takes a QSO without a number: the score drops.
       {{6, W, "CLAIMED-SCORE: 6 differs from the score of the QSO lines, 5"},
        {10, E, "QSO line has 9" + fields}}},
      {"frequency in MHz",
       [](auto& l) {
         // Frequency in MHz: the field must be whole kHz.
         SetLine(l, 8, "QSO:  7.012 CW 2025-05-25 0601 R1ABC  599 001  UA3VLK  599 010");
       },
       {{6, W, "CLAIMED-SCORE: 6 differs from the score of the QSO lines, 5"},
        {8, E, "frequency \"7.012\" is not a whole number of kHz"}}},
      {"frequency off the band",
       [](auto& l) {
         SetLine(l, 8, "QSO: 14012 CW 2025-05-25 0601 R1ABC  599 001  UA3VLK  599 010");
       },
       {{6, W, "CLAIMED-SCORE: 6 differs from the score of the QSO lines, 5"},
        {8, E, "frequency \"14012\" kHz is outside 7000-7300 kHz"}}},
      {"top of the band is in",
       [](auto& l) {
         // 7300 kHz is the top edge and is accepted, so the band check is inclusive at both ends.
         SetLine(l, 8, "QSO: 7300 CW 2025-05-25 0601 R1ABC  599 001  UA3VLK  599 010");
       },
       {}},
      {"mode not of the contest",
       [](auto& l) {
         SetLine(l, 10, "QSO: 7080 FM 2025-05-25 0710 R1ABC  59 003  RN8SUM  57 120");
       },
       {{6, W, "CLAIMED-SCORE: 6 differs from the score of the QSO lines, 5"},
        {10, E, "mode \"FM\" is not CW, PH or RY"}}},
      {"no 30 February",
       [](auto& l) {
         // The date is checked against the real calendar, not only for its YYYY-MM-DD form.
         SetLine(l, 8, "QSO: 7012 CW 2025-02-30 0601 R1ABC  599 001  UA3VLK  599 010");
       },
       {{8, E, "date \"2025-02-30\" is not a real date (YYYY-MM-DD)"}}},
      {"no hour 24",
       [](auto& l) {
         // Hour 24 is rejected even though the minute field is also out of range.
         SetLine(l, 8, "QSO: 7012 CW 2025-05-25 2460 R1ABC  599 001  UA3VLK  599 010");
       },
       {{8, E, "time \"2460\" is not a real time (HHMM)"}}},
      {"call without a digit",
       [](auto& l) {
         // The call has no digit.
         SetLine(l, 8, "QSO: 7012 CW 2025-05-25 0601 R1ABC  599 001  UAVLK  599 010");
       },
       {{8, E, "call \"UAVLK\" is not a call sign"}}},
      {"call with a dash",
       [](auto& l) {
         SetLine(l, 8, "QSO: 7012 CW 2025-05-25 0601 R1ABC  599 001  UA3-VLK  599 010");
       },
       {{8, E, "call \"UA3-VLK\" is not a call sign"}}},
      {"exchange sent of two digits",
       [](auto& l) {
         // A two-digit exchange is rejected, since it must be 3 or 4 digits.
         SetLine(l, 8, "QSO: 7012 CW 2025-05-25 0601 R1ABC  599 01  UA3VLK  599 010");
       },
       {{8, E, "exchange sent \"01\"" + cut}}},
      {"report in the exchange field",
       [](auto& l) {
         // The report 599 typed into the exchange field is rejected there.
         SetLine(l, 8, "QSO: 7012 CW 2025-05-25 0601 R1ABC  599 001  UA3VLK  599 599");
       },
       {{8, E, "exchange received \"599\"" + cut}}},
      {"another contest",
       [](auto& l) { SetLine(l, 2, "CONTEST: CQ-WW-CW"); },
       {{2, W, std::string("CONTEST: \"CQ-WW-CW\" is not \"") + kContestUtf8 + "\""}}},
      {"no CONTEST",
       [](auto& l) { l.erase(l.begin() + 1); },
       {{1, W, std::string("no CONTEST: line (\"") + kContestUtf8 + "\" expected)"}}},
      {"category mode off the list",
       [](auto& l) { SetLine(l, 5, "CATEGORY-MODE: DIGI"); },
       {{5, W, "CATEGORY-MODE: \"DIGI\" is not one of MIXED, CW, SSB, RTTY"}}},
      {"category operator off the list",
       [](auto& l) { SetLine(l, 4, "CATEGORY-OPERATOR: SINGLE-OP-ASSISTED"); },
       {{4, W,
         "CATEGORY-OPERATOR: \"SINGLE-OP-ASSISTED\" is not one of SINGLE-OP, "
         "MULTI-OP, CHECKLOG"}}},
      {"Cabrillo 2.0 category off the list",
       [](auto& l) { SetLine(l, 4, "CATEGORY: MULTI-ONE ALL HIGH"); },
       {{4, W, "CATEGORY: \"MULTI-ONE\" is not one of SINGLE-OP, MULTI-OP, CHECKLOG"}}},
      {"no claimed score",
       [](auto& l) { l.erase(l.begin() + 5); },
       {{1, W, "no CLAIMED-SCORE: line (the QSO lines score 6)"}}},
      {"claimed score in words",
       [](auto& l) { SetLine(l, 6, "CLAIMED-SCORE: six"); },
       {{6, W, "CLAIMED-SCORE: \"six\" is not a whole number (the QSO lines score 6)"}}},
      {"claimed score too high",
       [](auto& l) { SetLine(l, 6, "CLAIMED-SCORE: 7"); },
       {{6, W, "CLAIMED-SCORE: 7 differs from the score of the QSO lines, 6"}}},
      {"out of time order",
       [](auto& l) {
         SetLine(l, 9, "QSO: 7012 CW 2025-05-25 0559 R1ABC  599 002  R9VEL  599 PW");
       },
       {{9, W,
         "QSO at 2025-05-25 0559 is earlier than the QSO on line 8 (2025-05-25 0601)"}}},
      {"a QSO of the next day",
       [](auto& l) {
         // Three QSO lines stay on the 25th and one moves to the 26th. The default period is
         // therefore the 25th, and this line falls outside it.
         SetLine(l, 11, "QSO: 7040 RY 2025-05-26 0802 R1ABC  599 004  UA3VLK  599 031");
       },
       {{11, W,
         "QSO at 2025-05-26 0802 is outside the contest period 2025-05-25 0000 - "
         "2025-05-25 2359"}}},
      {"a period given",
       [](auto&) {},
       {{10, W,
         "QSO at 2025-05-25 0710 is outside the contest period 2025-05-25 0600 - "
         "2025-05-25 0700"},
        {11, W,
         "QSO at 2025-05-25 0802 is outside the contest period 2025-05-25 0600 - "
         "2025-05-25 0700"}},
       CheckOptions{ParsePeriod("2025-05-25 0600/2025-05-25 0700"), std::nullopt}},
      {"duplicate",
       [](auto& l) {
         SetLine(l, 11, "QSO: 7040 CW 2025-05-25 0802 R1ABC  599 004  UA3VLK  599 031");
       },
       {{6, W, "CLAIMED-SCORE: 6 differs from the score of the QSO lines, 5"},
        {11, W, "duplicate of line 8 (same call, band and mode): scores nothing"}}},
      {"phone report on CW",
       [](auto& l) {
         SetLine(l, 8, "QSO: 7012 CW 2025-05-25 0601 R1ABC  59 001  UA3VLK  599 010");
       },
       {{8, W, "report sent \"59\" does not fit the mode (3 digits on CW and RTTY)"}}},
      {"CW report on phone",
       [](auto& l) {
         SetLine(l, 10, "QSO: 7080 PH 2025-05-25 0710 R1ABC  59 003  RN8SUM  579 120");
       },
       {{10, W, "report received \"579\" does not fit the mode (2 digits on phone)"}}},
      {"number sent twice",
       [](auto& l) {
         SetLine(l, 9, "QSO: 7012 CW 2025-05-25 0603 R1ABC  599 001  R9VEL  599 PW");
       },
       {{9, W, "number sent 001 repeats line 8"}}},
      {"number sent goes back",
       [](auto& l) {
         SetLine(l, 10, "QSO: 7080 PH 2025-05-25 0710 R1ABC  59 001  RN8SUM  57 120");
       },
       {{10, W, "number sent 001 goes back from line 9"}}},
      {"PW from a station off the list",
       [](auto&) {},
       {{9, W, "\"PW\" received from R9VEL, which is not on the special-station list"}},
       CheckOptions{std::nullopt, std::set<std::string>{"UA1VEL"}}},
      {"PW from a station on the list",
       [](auto&) {},
       {},
       CheckOptions{std::nullopt, std::set<std::string>{"R9VEL"}}},
      {"PW sent by a station off the list",
       [](auto& l) {
         // The log's own call, R1ABC, sends "PW" without being on the list.
         SetLine(l, 8, "QSO: 7012 CW 2025-05-25 0601 R1ABC  599 PW  UA3VLK  599 010");
       },
       {{8, W, "\"PW\" sent, but R1ABC is not on the special-station list"}},
       CheckOptions{std::nullopt, std::set<std::string>{"R9VEL"}}},
  };
  // Each case starts from a fresh clean log, so edits never add up from case to case.
  for (const Case& c : cases) {
    std::vector<std::string> lines = CleanLog();
    c.edit(lines);
    // The plug-in's own form, and UTF-8 with LF as other loggers write it.
    for (const bool utf8 : {false, true}) {
      // The UTF-8 run converts the whole Windows-1251 text, contest name included. The expected
      // messages are the same for both runs, so findings quote text in UTF-8 whatever encoding was
      // read.
      const std::string bytes = utf8 ? Cp1251ToUtf8(Join(lines, "\n")) : Join(lines, "\r\n");
      const LogCheck check = CheckLog(ReadCabrillo(bytes), c.options);
      EXPECT_EQ(Describe(check.findings), Describe(c.expected))
          << c.fault << (utf8 ? " (UTF-8)" : " (Windows-1251)");
      // Errors are counted from the expected list and warnings are the remainder. This ties
      // check.errors and check.warnings to exactly what is listed.
      int errors = 0;
      for (const Finding& f : c.expected) errors += f.severity == E;
      EXPECT_EQ(check.errors, errors) << c.fault;
      EXPECT_EQ(check.warnings, static_cast<int>(c.expected.size()) - errors) << c.fault;
    }
  }
}

TEST(LogCheckTest, ControlBytesInQuotedTextsAreWrittenAsHex) {
  // A C0 control byte or DEL from a log reaches a message as \xNN, never as
  // itself; blanks, backslashes and UTF-8 stay.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("C\0W", 3), "C\\x00W"},
      {"C\x1B[2JW", "C\\x1B[2JW"},
      {"C\rW", "C\\x0DW"},
      {"C\x07\x1FW", "C\\x07\\x1FW"},
      {"C\x7FW", "C\\x7FW"},
      {"C\\x1BW", "C\\x1BW"},  // a backslash stays as it is
  };
  for (const auto& [mode, shown] : cases) {
    std::vector<std::string> lines = CleanLog();
    // Single blanks and LF endings, so the "\r" case stays inside the line rather than ending it.
    lines[7] = "QSO:  7012 " + mode + " 2025-05-25 0601 R1ABC 599 001 UA3VLK 599 010";
    const LogCheck check = CheckLog(ReadCabrillo(Join(lines, "\n")), {});
    bool found = false;
    for (const Finding& f : check.findings) {
      if (f.line == 8) {
        found = true;
        EXPECT_EQ(f.text, "mode \"" + shown + "\" is not CW, PH or RY") << shown;
      }
    }
    EXPECT_TRUE(found) << shown;
  }
  // A tab is escaped like any other control byte, the blank and "~" pass through, DEL becomes
  // \x7F, and the two-byte UTF-8 sequence is kept unchanged.
  EXPECT_EQ(PrintableText("\t ~\x7F\xD0\x96"), "\\x09 ~\\x7F\xD0\x96");
}

TEST(LogCheckTest, ListedFindingsAreTheFirstByLineAndTheCountsStayExact) {
  // Faults all through the log, found out of line order: the missing
  // END-OF-LOG: (filed under the last line) comes first, the CLAIMED-SCORE:
  // warning (line 6) last.
  std::vector<std::string> lines = CleanLog();
  // Dropping END-OF-LOG: gives the error filed under the last line.
  lines.pop_back();
  // Twenty lines alternating between an empty "QSO:" and a line whose mode SSB is not a Cabrillo
  // contest mode, so faults run far down the log.
  for (int i = 0; i < 20; ++i) {
    lines.push_back(i % 2 ? "QSO: 7012 SSB 2025-05-25 0601 R1ABC 599 001 UA3VLK 599 010"
                          : "QSO:");
  }
  const CabrilloLog log = ReadCabrillo(Join(lines, "\n"));
  const LogCheck full = CheckLog(log, {});
  ASSERT_EQ(full.findings.size(), 32u);
  ASSERT_EQ(full.unlisted, 0u);
  // Caps of 0, in-between values, one under the total, exactly 32, and past it.
  for (const size_t listed : {0u, 1u, 2u, 5u, 15u, 16u, 31u, 32u, 33u, 1000u}) {
    CheckOptions options;
    options.listed_findings = listed;
    const LogCheck capped = CheckLog(log, options);
    // For example, a cap of 5 keeps the first five findings and counts 27 as unlisted, while a cap
    // of 1000 keeps all 32 with none unlisted.
    const size_t kept = std::min(listed, full.findings.size());
    EXPECT_EQ(Describe(capped.findings),
              Describe({full.findings.begin(), full.findings.begin() + kept}))
        << listed;
    EXPECT_EQ(capped.unlisted, full.findings.size() - kept) << listed;
    // Errors, warnings and score are counted over all findings, whatever the cap.
    EXPECT_EQ(capped.errors, full.errors) << listed;
    EXPECT_EQ(capped.warnings, full.warnings) << listed;
    EXPECT_EQ(capped.plugin_score, full.plugin_score) << listed;
  }
}

TEST(LogCheckTest, QsoVerdictsMarkInvalidOutsideAndDupeLines) {
  std::vector<std::string> lines = CleanLog();
  SetLine(lines, 9, "QSO: 7012 CW 2025-05-25 0603 R1ABC  599 002  R9VEL  599 59");
  SetLine(lines, 10, "QSO: 7080 PH 2025-05-26 0710 R1ABC  59 003  RN8SUM  57 120");
  lines.insert(lines.end() - 1,
               "QSO: 7040 RY 2025-05-25 0902 R1ABC  599 005  UA3VLK  599 032");
  const LogCheck check = CheckLog(ReadCabrillo(Join(lines, "\r\n")), {});
  ASSERT_EQ(check.qsos.size(), 5u);
  EXPECT_TRUE(check.qsos[0].valid);
  EXPECT_FALSE(check.qsos[1].valid);
  EXPECT_EQ(check.qsos[1].points, 0);
  EXPECT_TRUE(check.qsos[2].valid);
  EXPECT_TRUE(check.qsos[2].outside_period);
  EXPECT_EQ(check.qsos[2].time, MinutesOf("2025-05-26", "0710"));
  EXPECT_FALSE(check.qsos[3].dupe);
  EXPECT_TRUE(check.qsos[4].dupe);
  EXPECT_EQ(check.qsos[4].dupe_of, 11);
  EXPECT_EQ(check.qsos[4].line, 12);
  EXPECT_EQ(check.qsos[4].points, 0);
}

// The judge asks for errors only: the same errors and QSO verdicts, no
// warning at all (time order, period, numbers, reports, "PW", dupes).
TEST(LogCheckTest, ErrorsOnlyKeepsErrorsAndVerdicts) {
  std::vector<std::string> lines = CleanLog();
  SetLine(lines, 9, "QSO: 7012 CW 2025-05-25 0603 R1ABC  599 002  R9VEL  599 59");
  SetLine(lines, 10, "QSO: 7080 PH 2025-05-26 0710 R1ABC  5 003  RN8SUM  57 PW");
  lines.insert(lines.end() - 1,
               "QSO: 7040 RY 2025-05-25 0502 R1ABC  599 002  UA3VLK  599 032");
  const CabrilloLog log = ReadCabrillo(Join(lines, "\r\n"));
  CheckOptions all;
  // R9VEL is listed, so only RN8SUM's "PW" is off the list.
  all.stations = std::set<std::string>{"R9VEL"};
  CheckOptions errors_only = all;
  // warnings=false drops the warnings; lines_only also sets counts=false.
  errors_only.warnings = false;
  CheckOptions lines_only = errors_only;
  lines_only.counts = false;
  const LogCheck full = CheckLog(log, all);
  const LogCheck lean = CheckLog(log, errors_only);
  const LogCheck leanest = CheckLog(log, lines_only);
  // At least five warnings, so that their absence in the lean checks is a real difference.
  ASSERT_GE(full.warnings, 5);
  auto errors_of = [](const LogCheck& check) {
    std::vector<std::pair<int, std::string>> errors;
    for (const Finding& f : check.findings)
      if (f.severity == Severity::kError) errors.emplace_back(f.line, f.text);
    return errors;
  };
  // Both lean modes: the same errors and no warning, and each line's
  // validity, time, mode and period as the full check finds them.
  for (const LogCheck* lean_check : {&lean, &leanest}) {
    EXPECT_EQ(lean_check->warnings, 0);
    EXPECT_EQ(lean_check->findings.size(), static_cast<size_t>(lean_check->errors));
    EXPECT_EQ(errors_of(*lean_check), errors_of(full));
    EXPECT_EQ(lean_check->errors, full.errors);
    ASSERT_EQ(lean_check->qsos.size(), full.qsos.size());
    for (size_t i = 0; i < full.qsos.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lean_check->qsos[i].valid, full.qsos[i].valid);
      EXPECT_EQ(lean_check->qsos[i].time, full.qsos[i].time);
      EXPECT_EQ(lean_check->qsos[i].mode, full.qsos[i].mode);
      EXPECT_EQ(lean_check->qsos[i].outside_period, full.qsos[i].outside_period);
    }
  }
  // Errors only still counts as the full check does.
  EXPECT_EQ(lean.plugin_score, full.plugin_score);
  // Dupes, points and score are compared only for lean, since lines_only turns counts off.
  for (size_t i = 0; i < full.qsos.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lean.qsos[i].dupe, full.qsos[i].dupe);
    EXPECT_EQ(lean.qsos[i].dupe_of, full.qsos[i].dupe_of);
    EXPECT_EQ(lean.qsos[i].points, full.qsos[i].points);
  }
}

// A line with an error does not make a later line with the same call a
// duplicate: the first line that counts is the first valid one.
TEST(LogCheckTest, AnInvalidLineIsNoOriginalForDupes) {
  std::vector<std::string> lines = CleanLog();
  SetLine(lines, 8, "QSO: 7012 CW 2025-05-25 0601 R1ABC  599 001  UA3VLK  599 599");
  SetLine(lines, 11, "QSO: 7040 CW 2025-05-25 0802 R1ABC  599 004  UA3VLK  599 031");
  const LogCheck check = CheckLog(ReadCabrillo(Join(lines, "\r\n")), {});
  ASSERT_EQ(check.qsos.size(), 4u);
  EXPECT_FALSE(check.qsos[0].valid);
  EXPECT_TRUE(check.qsos[3].valid);
  EXPECT_FALSE(check.qsos[3].dupe);
  EXPECT_EQ(check.qsos[3].points, 1);
}

TEST(LogCheckTest, DefaultPeriodIsTheBusiestDay) {
  std::vector<std::string> lines = CleanLog();
  SetLine(lines, 8, "QSO: 7012 CW 2025-05-24 2359 R1ABC  599 001  UA3VLK  599 010");
  const LogCheck check = CheckLog(ReadCabrillo(Join(lines, "\r\n")), {});
  EXPECT_EQ(FormatMinutes(check.period.first), "2025-05-25 0000");
  ASSERT_EQ(check.findings.size(), 1u);
  EXPECT_EQ(check.findings[0].line, 8);
  EXPECT_TRUE(check.qsos[0].outside_period);
}

// The days of the QSO lines, in line order, and the day the default period
// takes: the one with most lines, the earliest on a tie, wherever its lines
// stand.
TEST(LogCheckTest, BusiestDayCountsEveryLineOfADay) {
  // Worked days: the first case has 25 three times against 24 twice; the second has 26 three times
  // against two each for 24 and 25. The third is a one-to-one tie, which goes to the earlier 24
  // even though it stands last. The fourth has 25 three times against two each for 24 and 26.
  const std::pair<std::vector<const char*>, const char*> cases[] = {
      {{"24", "25", "24", "25", "25"}, "25"},
      {{"26", "24", "25", "24", "26", "25", "26"}, "26"},
      {{"25", "24"}, "24"},
      {{"24", "24", "25", "26", "26", "25", "25"}, "25"},
  };
  for (const auto& [days, busiest] : cases) {
    std::vector<std::string> lines = CleanLog();
    // Removes the four QSO lines of the clean log and keeps the header and END-OF-LOG:.
    lines.erase(lines.begin() + 7, lines.end() - 1);
    for (const char* day : days)
      lines.insert(lines.end() - 1, std::string("QSO:  7012 CW 2025-05-") + day +
                                        " 0601 R1ABC 599 001 UA3VLK 599 010");
    const LogCheck check = CheckLog(ReadCabrillo(Join(lines, "\r\n")), {});
    EXPECT_EQ(FormatMinutes(check.period.first), std::string("2025-05-") + busiest + " 0000")
        << days.size() << " lines";
  }
}

TEST(LogCheckTest, TimesAndPeriods) {
  EXPECT_EQ(MinutesOf("1970-01-01", "0000"), 0);
  // Minutes count from 1970-01-01 0000: one day is 1440 minutes, plus 90 for 0130.
  EXPECT_EQ(MinutesOf("1970-01-02", "0130"), 1440 + 90);
  // 2024 is a leap year, 2100 is not, 2000 is.
  EXPECT_EQ(MinutesOf("2024-03-01", "0000") - MinutesOf("2024-02-28", "0000"), 2 * 1440);
  EXPECT_NE(MinutesOf("2024-02-29", "1200"), kNoTime);
  EXPECT_EQ(MinutesOf("2100-02-29", "1200"), kNoTime);
  EXPECT_NE(MinutesOf("2000-02-29", "1200"), kNoTime);
  // Bad dates: month 13, month 00, 31 April, a two-digit year, slashes, a one-digit month with a
  // trailing blank, and a sign in the year.
  for (const char* bad : {"2025-13-01", "2025-00-10", "2025-04-31", "25-05-25", "2025/05/25",
                          "2025-5-25 ", "+025-05-25"}) {
    EXPECT_EQ(MinutesOf(bad, "1200"), kNoTime) << bad;
  }
  // Bad times: hour 24, minute 60, a colon, three digits, a sign, and five digits.
  for (const char* bad : {"2400", "1260", "12:0", "123", "-100", "12345"}) {
    EXPECT_EQ(MinutesOf("2025-05-25", bad), kNoTime) << bad;
  }
  EXPECT_EQ(FormatMinutes(MinutesOf("2025-05-25", "2359")), "2025-05-25 2359");
  EXPECT_EQ(FormatMinutes(MinutesOf("1999-12-31", "0001")), "1999-12-31 0001");

  // A period whose start equals its end is accepted. An end before the start, a missing slash,
  // hour 24, or a "T" separator is rejected.
  ASSERT_TRUE(ParsePeriod("2025-05-25 0500/2025-05-25 0500"));
  EXPECT_FALSE(ParsePeriod("2025-05-25 0600/2025-05-25 0500"));
  EXPECT_FALSE(ParsePeriod("2025-05-25 0500"));
  EXPECT_FALSE(ParsePeriod("2025-05-25 0500/2025-05-25 2400"));
  EXPECT_FALSE(ParsePeriod("2025-05-25T0500/2025-05-25 0600"));
}

TEST(LogCheckTest, CallSigns) {
  for (const char* call : {"R1A", "UA3VLK", "UA3VLK/P", "RA/UA3VLK/QRP", "4L9PQF"}) {
    EXPECT_TRUE(IsCallSign(call)) << call;
  }
  // Rejected calls include a call without a digit, all digits, three slash-separated parts ending
  // in "MM1", a dash, a trailing blank, a non-ASCII first letter and the empty string.
  for (const char* call : {"R1", "RAVLK", "3333", "UA3VLK/QRP/MM1", "UA3-VLK", "UA3VLK ",
                           "\xD0\xA0" "1ABC", ""}) {
    EXPECT_FALSE(IsCallSign(call)) << call;
  }
}

TEST(LogCheckTest, SpecialStationListFromFile) {
  // The second field of each line becomes an upper-case call. The number before it and any text
  // after it are ignored, and CRLF endings are accepted.
  EXPECT_EQ(StationsFromFile("1 R9VEL remark: club station\r\n2 ua1vel\r\n3 RK3VEL x\r\n"),
            (std::set<std::string>{"R9VEL", "UA1VEL", "RK3VEL"}));
}

// The plug-in's own Cabrillo file of the example contest: line 216 received
// "599" (the report typed into the exchange field), and six repeated QSOs
// (found by hand: call and mode of lines 51, 112, 164, 213 and 158 twice).
TEST(LogCheckTest, ExampleContestLog) {
  // Binary mode, so the CRLF endings and Windows-1251 bytes reach ReadCabrillo as written.
  std::ifstream in(VELKARO_SOURCE_DIR "/examples/expected/UA3VLK.cbr", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const CabrilloLog log = ReadCabrillo(bytes);
  // ReadCabrillo reports the encoding it found, Windows-1251 for the plug-in's file.
  EXPECT_EQ(log.encoding, TextEncoding::kCp1251);
  const LogCheck check = CheckLog(log, {});
  EXPECT_EQ(Describe(check.findings),
            "59 warning: duplicate of line 51 (same call, band and mode): scores nothing\n"
            "114 warning: duplicate of line 112 (same call, band and mode): scores nothing\n"
            "168 warning: duplicate of line 164 (same call, band and mode): scores nothing\n"
            "216 error: exchange received \"599\" is not accepted (3 or 4 digits other "
            "than 599, or PW)\n"
            "223 warning: duplicate of line 213 (same call, band and mode): scores nothing\n"
            "278 warning: duplicate of line 158 (same call, band and mode): scores nothing\n"
            "279 warning: duplicate of line 158 (same call, band and mode): scores nothing\n");
  // The six dupes score nothing, which is part of how the 310 QSO lines come to 330.
  EXPECT_EQ(check.plugin_score, 330);
  EXPECT_EQ(log.qsos.size(), 310u);
}

}  // namespace
}  // namespace velkaro::robot
