// The robot's Cabrillo reader: encodings, line ends, line numbers, tags and
// QSO fields, on hand-made logs in the layouts of other loggers (files on
// disk) and on small texts; and the header form's category lists against the
// form's resource.

#include "robot/cabrillo_reader.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include "cabrillo/header_categories.h"

namespace velkaro::robot {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

const std::string kLogs = VELKARO_SOURCE_DIR "/tests/robot/logs/";

std::vector<std::string> Fields(const CabrilloQso& q) {
  return {q.freq, q.mode, q.date, q.time, q.own_call, q.rst_sent, q.nr_sent,
          q.call, q.rst_rcvd, q.nr_rcvd};
}

TEST(CabrilloReaderTest, Utf8LogWithLineFeedsAndLooseColumns) {
  CabrilloLog log;
  std::string error;
  ASSERT_TRUE(ReadCabrilloFile(kLogs + "ut1abc_utf8_lf.cbr", &log, &error)) << error;
  EXPECT_EQ(log.encoding, TextEncoding::kUtf8);
  EXPECT_FALSE(log.has_cr_lf);
  EXPECT_EQ(log.lines.size(), 26u);
  EXPECT_EQ(LastLineNumber(log), 26);
  // "Іван Петренко", kept as the file has it.
  ASSERT_NE(FindTag(log, "NAME"), nullptr);
  EXPECT_EQ(FindTag(log, "NAME")->value,
            "\xD0\x86\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xB5\xD0\xBD"
            "\xD0\xBA\xD0\xBE");
  // EMAIL: is read as this contest's E-MAIL:, and keeps its spelling.
  const CabrilloLine* mail = FindTag(log, "E-MAIL");
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->number, 19);
  EXPECT_EQ(mail->written_tag, "EMAIL");
  EXPECT_EQ(mail->value, "ut1abc@example.org");
  // Trailing blanks are not part of a value.
  EXPECT_EQ(TagValues(log, "SOAPBOX").size(), 1u);
  EXPECT_EQ(TagValues(log, "SOAPBOX")[0].back(), '!');
  EXPECT_EQ(FindTag(log, "X-INSTANCE")->value, "1");

  ASSERT_EQ(log.qsos.size(), 4u);
  EXPECT_EQ(log.qsos[0].line, 21);
  EXPECT_EQ(Fields(log.qsos[0]),
            (std::vector<std::string>{"7015", "cw", "2025-05-25", "0700", "UT1ABC", "599",
                                      "001", "UA3VLK", "599", "044"}));
  EXPECT_EQ(ModeCodeOf(log.qsos[0]), "CW");
  EXPECT_EQ(log.qsos[1].nr_rcvd, "PW");
  EXPECT_EQ(log.qsos[3].line, 25);
  EXPECT_EQ(Fields(log.qsos[3]),
            (std::vector<std::string>{"7041", "ry", "2025-05-25", "0930", "UT1ABC", "599",
                                      "005", "ES7SJG", "599", "077"}));
  for (const CabrilloQso& q : log.qsos) {
    EXPECT_EQ(q.field_count, 10) << q.line;
    EXPECT_TRUE(q.claimed);
    EXPECT_EQ(q.extra, "");
  }
  ASSERT_EQ(log.x_qsos.size(), 1u);
  EXPECT_EQ(log.x_qsos[0].line, 23);
  EXPECT_FALSE(log.x_qsos[0].claimed);
  EXPECT_EQ(log.x_qsos[0].nr_rcvd, "045");
  EXPECT_EQ(log.lines[22].kind, LineKind::kXQso);
}

TEST(CabrilloReaderTest, Cabrillo2InWindows1251WithCrLf) {
  CabrilloLog log;
  std::string error;
  ASSERT_TRUE(ReadCabrilloFile(kLogs + "ra9xyz_cabrillo2.cbr", &log, &error)) << error;
  EXPECT_EQ(log.encoding, TextEncoding::kCp1251);
  EXPECT_TRUE(log.has_cr_lf);
  EXPECT_TRUE(log.ends_with_newline);
  EXPECT_EQ(log.lines[0].value, "2.0");
  EXPECT_EQ(FindTag(log, "CATEGORY")->value, "SINGLE-OP ALL LOW");
  // "Пётр Сидоров" came as Windows-1251 and reads as UTF-8; no CR is left.
  EXPECT_EQ(FindTag(log, "NAME")->value,
            "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 \xD0\xA1\xD0\xB8\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE"
            "\xD0\xB2");
  EXPECT_EQ(FindTag(log, "CONTEST")->value,
            "\xD0\x94\xD0\x95\xD0\x9D\xD0\xAC \xD0\x92\xD0\x95\xD0\x9B\xD0\x9A\xD0\x90\xD0\xA0"
            "\xD0\x9E");
  ASSERT_EQ(log.qsos.size(), 2u);
  EXPECT_EQ(log.qsos[1].line, 12);
  EXPECT_EQ(log.qsos[1].nr_sent, "0002");
  EXPECT_EQ(log.qsos[1].nr_rcvd, "131");
  EXPECT_EQ(log.lines.back().tag, "END-OF-LOG");
}

TEST(CabrilloReaderTest, LinesAndKinds) {
  const CabrilloLog log = ReadCabrillo(
      "\xEF\xBB\xBF" "start-of-log: 3.0\r\n"
      "  \t \r\n"
      "Callsign :R1ABC\n"
      "just words\n"
      ": no tag\n"
      "QSO: 7012 CW 2025-05-25 0601 R1ABC 599 001 UA3VLK 599 010 1 extra\n"
      "QSO: 7012 CW\n"
      "END-OF-LOG:");
  EXPECT_EQ(log.encoding, TextEncoding::kUtf8);
  EXPECT_TRUE(log.had_byte_order_mark);
  EXPECT_TRUE(log.has_cr_lf);
  EXPECT_FALSE(log.ends_with_newline);
  ASSERT_EQ(log.lines.size(), 8u);
  EXPECT_EQ(log.lines[0].tag, "START-OF-LOG");
  EXPECT_EQ(log.lines[0].text, "start-of-log: 3.0");
  EXPECT_EQ(log.lines[1].kind, LineKind::kBlank);
  EXPECT_EQ(log.lines[2].kind, LineKind::kTag);
  EXPECT_EQ(log.lines[2].tag, "CALLSIGN");
  EXPECT_EQ(log.lines[2].value, "R1ABC");
  EXPECT_EQ(log.lines[3].kind, LineKind::kOther);
  EXPECT_EQ(log.lines[4].kind, LineKind::kOther);
  EXPECT_EQ(log.lines[7].number, 8);
  EXPECT_EQ(log.lines[7].tag, "END-OF-LOG");
  ASSERT_EQ(log.qsos.size(), 2u);
  EXPECT_EQ(log.qsos[0].field_count, 12);
  EXPECT_EQ(log.qsos[0].nr_rcvd, "010");
  EXPECT_EQ(log.qsos[0].extra, "1 extra");
  EXPECT_EQ(log.qsos[1].field_count, 2);
  EXPECT_EQ(log.qsos[1].mode, "CW");
  EXPECT_EQ(log.qsos[1].date, "");
  EXPECT_EQ(FieldOf(log.qsos[0], kCall), "UA3VLK");
  EXPECT_EQ(FieldOf(log.qsos[0], kQsoFieldCount), "");
}

TEST(CabrilloReaderTest, EveryCrBeforeTheLineEndIsDropped) {
  // CR LF, CR CR LF (CR LF sent once more through a transfer in ASCII mode),
  // more CRs still, and CRs at the end of the file without a line feed.
  for (const std::string end : {"\r\n", "\r\r\n", "\r\r\r\n", "\r\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    const CabrilloLog log =
        ReadCabrillo("START-OF-LOG: 3.0" + end + "CALLSIGN: R1ABC" + end +
                     "QSO: 7012 CW 2025-05-25 0601 R1ABC 599 001 UA3VLK 599 PW" + end +
                     "END-OF-LOG:" + end);
    ASSERT_EQ(log.lines.size(), end.back() == '\n' ? 4u : 1u);
    if (end.back() != '\n') {
      // Without a line feed it is one line, whose CRs at the end are dropped.
      EXPECT_EQ(log.lines[0].text.back(), ':');
      continue;
    }
    EXPECT_TRUE(log.has_cr_lf);
    EXPECT_EQ(log.lines[0].value, "3.0");
    EXPECT_EQ(FindTag(log, "CALLSIGN")->value, "R1ABC");
    EXPECT_EQ(log.lines[3].tag, "END-OF-LOG");
    ASSERT_EQ(log.qsos.size(), 1u);
    EXPECT_EQ(log.qsos[0].field_count, 10);
    EXPECT_EQ(log.qsos[0].nr_rcvd, "PW");
  }
}

// `utf8` (ASCII and two-byte letters only) in UTF-16 with its byte-order
// mark, as Notepad saves "Unicode" (little-endian) and "Unicode big endian".
std::string Utf16Of(std::string_view utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned code = static_cast<unsigned char>(utf8[i]);
    if (code >= 0xC0)
      code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    const char high = static_cast<char>(code >> 8), low = static_cast<char>(code & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

// A log saved as UTF-16 reads as the same log in UTF-8.
TEST(CabrilloReaderTest, Utf16LogsReadAsTheirUtf8) {
  const std::string utf8 =
      "START-OF-LOG: 3.0\r\nCALLSIGN: R1ABC\r\nNAME: \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\r\n"
      "QSO: 7012 CW 2025-05-25 0601 R1ABC 599 001 UA3VLK 599 PW\r\nEND-OF-LOG:\r\n";
  const CabrilloLog expected = ReadCabrillo(utf8);
  for (bool big_endian : {false, true}) {
    const CabrilloLog log = ReadCabrillo(Utf16Of(utf8, big_endian));
    EXPECT_EQ(log.encoding, TextEncoding::kUtf16);
    EXPECT_TRUE(log.had_byte_order_mark);
    EXPECT_TRUE(log.has_cr_lf);
    ASSERT_EQ(log.lines.size(), expected.lines.size()) << big_endian;
    for (size_t i = 0; i < log.lines.size(); ++i)
      EXPECT_EQ(log.lines[i].text, expected.lines[i].text) << big_endian;
    EXPECT_EQ(FindTag(log, "NAME")->value, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
    ASSERT_EQ(log.qsos.size(), 1u);
    EXPECT_EQ(log.qsos[0].nr_rcvd, "PW");
  }
  // A surrogate without its pair and a lone last byte read as U+FFFD.
  EXPECT_EQ(ReadCabrillo(std::string("\xFF\xFEN\0:\0 \0\x00\xD8x", 11)).lines[0].text,
            "N: \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CabrilloReaderTest, EncodingIsToldByValidUtf8) {
  // "Ж" in UTF-8 stays; the byte 0xC6 alone ("Ж" in Windows-1251) is converted.
  EXPECT_EQ(ReadCabrillo("NAME: \xD0\x96\n").lines[0].value, "\xD0\x96");
  const CabrilloLog cp1251 = ReadCabrillo("NAME: \xC6\n");
  EXPECT_EQ(cp1251.encoding, TextEncoding::kCp1251);
  EXPECT_EQ(cp1251.lines[0].value, "\xD0\x96");
  // An overlong form is not UTF-8.
  EXPECT_EQ(ReadCabrillo("NAME: \xC0\xAF\n").encoding, TextEncoding::kCp1251);
  EXPECT_TRUE(ReadCabrillo("").lines.empty());
  EXPECT_EQ(ReadCabrillo("\n").lines.size(), 1u);
}

TEST(CabrilloReaderTest, UnreadableFiles) {
  CabrilloLog log;
  std::string error;
  EXPECT_FALSE(ReadCabrilloFile(kLogs + "no-such-log.cbr", &log, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(ReadCabrilloFile(kLogs, &log, &error));
  EXPECT_FALSE(error.empty());
}

// A new, empty folder of its own for a test's files.
std::filesystem::path NewScratchFolder(const std::string& prefix) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (prefix +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  return dir;
}

// A file beyond the size limit is refused before it is read: one of 50 GB
// left among the logs made the robot abort on a failed allocation. The files
// are sparse, so they cost no disk.
TEST(CabrilloReaderTest, FilesLargerThanAnyLogAreRefused) {
  namespace fs = std::filesystem;
  const fs::path dir = NewScratchFolder("velkaro_reader_size_test_");
  const struct {
    const char* name;
    uintmax_t size;
    bool read;
  } cases[] = {{"at-limit.cbr", static_cast<uintmax_t>(kMaxFileBytes), true},
               {"over-limit.cbr", static_cast<uintmax_t>(kMaxFileBytes) + 1, false},
               {"disk-image.cbr", uintmax_t{50} << 30, false}};
  for (const auto& c : cases) {
    const fs::path file = dir / c.name;
    { std::ofstream create(file, std::ios::binary | std::ios::trunc); }
    std::error_code ec;
    fs::resize_file(file, c.size, ec);
    if (ec)
      GTEST_SKIP() << "no sparse file of " << c.size << " bytes here: " << ec.message();
    std::string bytes, error;
    EXPECT_EQ(ReadFileBytes(file.string(), &bytes, &error), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(bytes.size(), c.size) << c.name;
    } else {
      EXPECT_NE(error.find("too large for a contest log"), std::string::npos) << error;
      EXPECT_TRUE(bytes.empty()) << c.name;
    }
    fs::remove(file);
  }
  fs::remove(dir);
}

// A log file of millions of short lines is refused as one of too many bytes
// is: three 16 MiB files of bare "QSO:" lines took the judge 5 GB. A last
// line without a line end counts.
TEST(CabrilloReaderTest, FilesOfMoreLinesThanAnyLogAreRefused) {
  namespace fs = std::filesystem;
  const fs::path dir = NewScratchFolder("velkaro_reader_lines_test_");
  std::string lines;
  for (size_t i = 0; i < kMaxLogLines; ++i) lines += "QSO:\n";
  const struct {
    const char* name;
    std::string text;
    bool read;
  } cases[] = {{"at-limit.cbr", lines, true},
               {"one-more.cbr", lines + "QSO:\n", false},
               {"unended.cbr", lines + "END-OF-LOG:", false},
               {"empty.cbr", "", true}};
  for (const auto& c : cases) {
    const fs::path file = dir / c.name;
    std::ofstream(file, std::ios::binary) << c.text;
    std::string bytes, error;
    EXPECT_EQ(ReadLogBytes(file.string(), &bytes, &error), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(bytes, c.text) << c.name;
    } else {
      EXPECT_EQ(error, "400001 lines, more than 400000: too many for a contest log")
          << c.name;
    }
    // The plain read takes any number of lines.
    EXPECT_TRUE(ReadFileBytes(file.string(), &bytes, &error)) << c.name;
    fs::remove(file);
  }
  fs::remove(dir);
}

// The header form's combo lists in resources/velkaro.rc are the lists the
// check uses.
TEST(HeaderCategoriesTest, ResourceListsMatch) {
  const std::string rc = FileText(VELKARO_SOURCE_DIR "/resources/velkaro.rc");
  ASSERT_FALSE(rc.empty());
  const std::regex item(
      R"re((IDC_CATEGORY_[A-Z]+)\s*,\s*VELKARO_DLGINIT_ADDSTRING\s*,\s*\d+L\s*,\s*"([^"\\]*)\\000")re");
  std::map<std::string, std::vector<std::string>> from_rc;
  for (auto it = std::sregex_iterator(rc.begin(), rc.end(), item); it != std::sregex_iterator();
       ++it) {
    std::string tag = (*it)[1].str().substr(4);  // CATEGORY_MODE
    std::replace(tag.begin(), tag.end(), '_', '-');
    from_rc[tag].push_back((*it)[2].str());
  }
  std::map<std::string, std::vector<std::string>> from_header;
  for (const CategoryList& list : kCategoryLists) {
    for (std::string_view value : list.values) {
      from_header[std::string(list.tag)].emplace_back(value);
    }
  }
  EXPECT_EQ(from_rc, from_header);
  EXPECT_EQ(from_rc.size(), 4u);
}

}  // namespace
}  // namespace velkaro::robot
