// The contest robot's reading of files on Windows, where paths are UTF-16:
// a name that is not UTF-8 names no file and is refused as one that cannot be
// opened, and check goes on with the next file.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "robot/cabrillo_reader.h"
#include "robot/check_command.h"

namespace velkaro::robot {
namespace {

// Windows-1251 bytes and bytes no UTF-8 text holds: none of them converts.
const char* const kNotUtf8[] = {"\xC6\xF3\xF0\xED\xE0\xEB.cbr", "log\xFF.cbr",
                                "\xD0.cbr"};

TEST(RobotPathsTest, ANameThatIsNotUtf8CannotBeOpened) {
  for (const char* name : kNotUtf8) {
    std::string bytes, why;
    EXPECT_FALSE(ReadFileBytes(name, &bytes, &why)) << name;
    EXPECT_EQ(why, "cannot be opened") << name;
  }
}

TEST(RobotPathsTest, CheckGoesOnAfterAFileItCannotOpen) {
  {
    std::ofstream out("robot-paths-good.cbr", std::ios::binary);
    out << "START-OF-LOG: 3.0\r\nCALLSIGN: R1ABC\r\n"
           "QSO: 7012 CW 2025-05-25 0601 R1ABC 599 001 UA3VLK 599 010\r\nEND-OF-LOG:\r\n";
  }
  const std::vector<std::string> files = {kNotUtf8[0], "robot-paths-good.cbr",
                                          kNotUtf8[1]};
  for (const unsigned threads : {1u, 2u}) {
    std::vector<FileCheck> results;
    CheckFiles(files, {}, threads, [&](FileCheck& result) { results.push_back(result); });
    ASSERT_EQ(results.size(), 3u) << threads;
    EXPECT_FALSE(results[0].readable);
    EXPECT_EQ(results[0].why, "cannot be opened");
    EXPECT_TRUE(results[1].readable);
    EXPECT_EQ(results[1].qso_count, 1u);
    EXPECT_FALSE(results[2].readable);
  }
  std::remove("robot-paths-good.cbr");
}

}  // namespace
}  // namespace velkaro::robot
