// From a Cabrillo log to the QSOs as the host reports them: which files are
// Cabrillo, the mode codes and bands, the lines that cannot be replayed.

#include "tools/cabrillo_qsos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/text_rules.h"
#include "robot/log_check.h"
#include "rules/contest_rules.h"

namespace velkaro::replay {
namespace {

TEST(CabrilloQsosTest, KindToldByContent) {
  struct Case {
    std::string bytes;
    bool cabrillo;
  } cases[] = {
      {"START-OF-LOG: 3.0\r\nCALLSIGN: UA3VLK\r\nEND-OF-LOG:\r\n", true},
      {"\xEF\xBB\xBF"
       "START-OF-LOG: 3.0\nEND-OF-LOG:\n",
       true},
      {"\n  \r\n  start-of-log: 2.0\n", true},
      // No START-OF-LOG: line, but QSO lines and no ADIF record.
      {"CALLSIGN: UA3VLK\nQSO:  7024 CW 2025-05-25 0502 UA3VLK 599 001 RV8XHE 599 025\n",
       true},
      // ADIF with a free-text header, even one that quotes a QSO line.
      {"Log of UA3VLK\nQSO: as Cabrillo writes it\n<EOH>\n<CALL:5>R3ABC <EOR>\n", false},
      {"<ADIF_VER:5>3.1.4 <eoh> <call:5>R3ABC <eor>", false},
      // START-OF-LOG: not on the first line that is not blank.
      {"Exported log\nSTART-OF-LOG: 3.0\n<CALL:5>R3ABC<EOR>\n", false},
      {"", false},
      // Saved as UTF-16, little- and big-endian ("START-OF-LOG: 3.0" and "<EOR>").
      {std::string("\xFF\xFES\0T\0A\0R\0T\0-\0O\0F\0-\0L\0O\0G\0:\0 \0003\0.\0000\0", 36),
       true},
      {std::string("\xFE\xFF\0<\0E\0O\0R\0>", 12), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCabrilloLog(c.bytes), c.cabrillo) << c.bytes;
  }
}

TEST(CabrilloQsosTest, ModeCodesBackToTheHostsNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"CW", "CW"},
      {"PH", "SSB"},
      {"RY", "RTTY"},
      {"ph", "SSB"},
      {"ry", "RTTY"},
      {"cw", "CW"},
      {"FM", "FM"},
      {"dg", "dg"},
      // Host mode names are no Cabrillo codes: the robot rejects them, and
      // the plug-in must refuse them too.
      {"SSB", ""},
      {"ssb", "ssb"},
      {"RTTY", ""},
      {"Rtty", "Rtty"}};
  for (const auto& [code, mode] : cases) {
    EXPECT_EQ(HostModeOfCabrilloCode(code), mode) << code;
    // The replay and the robot agree on every code.
    EXPECT_EQ(rules::ModeOf(HostModeOfCabrilloCode(code)),
              robot::ModeOfCode(AsciiUpperCase(code)))
        << code;
  }
}

TEST(CabrilloQsosTest, QsoLinesAsTheHostReportsThem) {
  const std::string log =
      "START-OF-LOG: 3.0\r\n"
      "CALLSIGN: UA3VLK\r\n"
      "QSO:  7024 CW 2025-05-25 0502 UA3VLK        599 001    RV8XHE        599 025\r\n"
      "QSO:  7065 ph 2025-05-25 2041 ua3vlk        59  313    ES7SJG        59  PW\r\n"
      "QSO:  7300 RY 2024-02-29 2359 UA3VLK 599 002 R1WI 599 145\r\n"
      "X-QSO: 7011 CW 2025-05-25 1510 UA3VLK 579 199 R1WI 599 145\r\n"
      "QSO: 14025 CW 2025-05-25 0805 UA3VLK 599 062 RN5WGS 599 111\r\n"
      "QSO: 144 FM 2025-05-25 0805 UA3VLK 59 063 RN5WGS 59 112\r\n"
      "QSO:    7 CW 2025-05-25 0806 UA3VLK 599 064 RN5WGS 599 113\r\n"
      "END-OF-LOG:\r\n";
  const CabrilloQsos read = HostQsosFromCabrillo(robot::ReadCabrillo(log));
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.qso_lines, 6);  // the X-QSO: line is not claimed
  ASSERT_EQ(read.qsos.size(), 6u);

  const HostQso& first = read.qsos[0];
  EXPECT_EQ(first.call, "RV8XHE");
  EXPECT_EQ(first.station_call, "UA3VLK");
  EXPECT_EQ(first.mode, "CW");
  EXPECT_EQ(first.band, "40m");
  EXPECT_EQ(first.freq_hz, 7024000u);
  EXPECT_EQ(first.rst_sent, "599");
  EXPECT_EQ(first.nr_sent, "001");
  EXPECT_EQ(first.rst_rcvd, "599");
  EXPECT_EQ(first.nr_rcvd, "025");
  // 2025-05-25 is day 45802 after 1899-12-30; 05:02 is 302 minutes in.
  EXPECT_NEAR(first.ole_days, 45802 + 302.0 / 1440, 1e-9);

  EXPECT_EQ(read.qsos[1].mode, "SSB");
  EXPECT_EQ(read.qsos[1].station_call, "ua3vlk");  // the case as written
  EXPECT_EQ(read.qsos[1].nr_rcvd, "PW");
  EXPECT_EQ(read.qsos[2].mode, "RTTY");
  EXPECT_EQ(read.qsos[2].band, "40m");  // 7300 kHz, the band's top
  // 2024-02-29 is day 45351; 23:59 is 1439 minutes in.
  EXPECT_NEAR(read.qsos[2].ole_days, 45351 + 1439.0 / 1440, 1e-9);
  EXPECT_EQ(read.qsos[3].band, "20m");
  EXPECT_EQ(read.qsos[4].band, "2m");  // "144": a band given in MHz
  EXPECT_EQ(read.qsos[4].freq_hz, 144000000u);
  // "7" is no band designator: 7 kHz, on no band (the robot says the same).
  EXPECT_EQ(read.qsos[5].freq_hz, 7000u);
  EXPECT_NE(read.qsos[5].band, "40m");
}

TEST(CabrilloQsosTest, LinesThatCannotBeReplayedAreSkippedWithTheirNumbers) {
  const std::string log =
      "START-OF-LOG: 3.0\n"
      "QSO: 7024 CW 2025-05-25 0502 UA3VLK 599 001 RV8XHE 599\n"      // 2: 9 fields
      "QSO: 7.024 CW 2025-05-25 0503 UA3VLK 599 002 4L9PQF 599 009\n"  // 3: MHz
      "QSO: 7024 CW 2025-02-30 0506 UA3VLK 599 003 RA2YV 579 025\n"    // 4: no date
      "QSO: 7024 CW 2025-05-25 2460 UA3VLK 599 004 UR6DQN 599 024\n"   // 5: no time
      "QSO: 7024 CW 25-05-2025 0510 UA3VLK 599 005 RU7TOU 579 022\n"   // 6: order
      "QSO: 7024 CW 1899-12-29 0600 UA3VLK 599 006 RW8NA 589 018\n"   // 7: before 1930
      "QSO: 7024 CW 2025-05-25 0514 UA3VLK 599 006 RW8NA 589 018\n"    // 8: good
      "END-OF-LOG:\n";
  const CabrilloQsos read = HostQsosFromCabrillo(robot::ReadCabrillo(log));
  EXPECT_EQ(read.qso_lines, 7);
  ASSERT_EQ(read.qsos.size(), 1u);
  EXPECT_EQ(read.qsos[0].call, "RW8NA");
  ASSERT_EQ(read.problems.size(), 6u);
  const int lines[] = {2, 3, 4, 5, 6, 7};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(read.problems[i].first, lines[i]);
    EXPECT_NE(read.problems[i].second.find("QSO skipped"), std::string::npos)
        << read.problems[i].second;
  }
  EXPECT_NE(read.problems[0].second.find("9 fields"), std::string::npos);
  EXPECT_NE(read.problems[1].second.find("\"7.024\""), std::string::npos);
}

TEST(CabrilloQsosTest, Utf8NamesReachThePluginInWindows1251) {
  // A logger writing UTF-8: the call "UA3ЯЯ" (a typo with Cyrillic letters).
  const std::string log =
      "START-OF-LOG: 3.0\n"
      "QSO: 7024 CW 2025-05-25 0502 UA3VLK 599 001 UA3\xD0\xAF\xD0\xAF 599 025\n"
      "END-OF-LOG:\n";
  const CabrilloQsos read = HostQsosFromCabrillo(robot::ReadCabrillo(log));
  ASSERT_EQ(read.qsos.size(), 1u);
  EXPECT_EQ(read.qsos[0].call, "UA3\xDF\xDF");  // "Я" is 0xDF in Windows-1251
}

}  // namespace
}  // namespace velkaro::replay
