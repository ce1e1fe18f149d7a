// The Win32 port's file and profile operations on real files under Wine:
// where a relative settings path lands, deny-none sharing, the replacement
// of a file that a viewer holds open, and the version record lookup.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cabrillo/cabrillo_writer.h"
#include "tests/win32/plugin_host.h"

// After <windows.h> and before the port's header: undoes the macros that
// would rename the port's ReplaceFile and profile operations.
// clang-format off
#include "port/win32_api.h"
#include "port/platform_win32.h"
#include "port/platform_wrapper.h"
// clang-format on

namespace velkaro::wintest {
namespace {

class Win32PortTest : public ::testing::Test {
 protected:
  // The temporary files left in the current folder.
  static std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry;
    HANDLE search = ::FindFirstFileA("*.velkaro-new", &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      found.push_back(entry.cFileName);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return found;
  }
  void SetUp() override {
    for (const char* file : {"log.cbr", "log.cbr.velkaro-new", "err.txt"}) {
      ::DeleteFileA(file);
    }
  }
  ScratchFolder folder_{"win32-port"};
  Win32Platform port_;
};

TEST_F(Win32PortTest, RelativeSettingsPathLandsInTheCurrentFolder) {
  port_.WriteProfileString("Settings", "Band", "40M", "Plugins\\Velkaro.ini");
  EXPECT_EQ(FileBytes("Plugins\\Velkaro.ini"), "[Settings]\r\nBand=40M\r\n");
  EXPECT_EQ(port_.GetProfileString("Settings", "band", "x", "Plugins\\Velkaro.ini"),
            "40M");
  EXPECT_EQ(port_.GetProfileString("Settings", "Gone", "x", "Plugins\\Velkaro.ini"), "x");
  // A bare name would go to the Windows folder; the port keeps it here.
  port_.WriteProfileString("Settings", "Key", "v", "bare.ini");
  EXPECT_EQ(FileBytes("bare.ini"), "[Settings]\r\nKey=v\r\n");
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_FALSE(FileExists(std::string(windows) + "\\bare.ini"));
  ::DeleteFileA("bare.ini");
}

// A read-only file is neither replaced nor rewritten in place: it keeps its
// bytes and its attribute, and no temporary file is left beside it.
TEST_F(Win32PortTest, ReadOnlyFilesStayAsTheyWere) {
  ::CreateDirectoryA("Plugins", nullptr);
  const std::string ini = "Plugins\\Velkaro.ini";
  ASSERT_TRUE(port_.WriteToFile("log.cbr", "old log\r\n", /*truncate=*/true));
  ASSERT_TRUE(port_.WriteToFile(ini, "[Settings]\r\nClaimed=5\r\n", /*truncate=*/true));
  for (const std::string& file : {std::string("log.cbr"), ini}) {
    ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  }

  EXPECT_FALSE(port_.ReplaceFile("log.cbr", "new log\r\n"));
  port_.WriteProfileString("Settings", "Claimed", "7", ini);
  EXPECT_EQ(FileBytes("log.cbr"), "old log\r\n");
  EXPECT_EQ(FileBytes(ini), "[Settings]\r\nClaimed=5\r\n");
  EXPECT_FALSE(FileExists("log.cbr.velkaro-new"));
  for (const std::string& file : {std::string("log.cbr"), ini}) {
    EXPECT_NE(::GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << file;
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  ::DeleteFileA(ini.c_str());
}

TEST_F(Win32PortTest, ReadsGiveAtMost99Bytes) {
  port_.WriteProfileString("Settings", "Long", std::string(150, 'q'),
                           "Plugins\\Velkaro.ini");
  EXPECT_EQ(port_.GetProfileString("Settings", "Long", "", "Plugins\\Velkaro.ini"),
            std::string(99, 'q'));
}

TEST_F(Win32PortTest, ErrorReportIsSharedWhileAReaderHoldsIt) {
  ASSERT_TRUE(port_.WriteToFile("err.txt", "header\r\n", /*truncate=*/true));
  HANDLE reader =
      ::CreateFileA("err.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(port_.WriteToFile("err.txt", "line 1\r\n", /*truncate=*/false));
  EXPECT_TRUE(port_.WriteToFile("err.txt", "line 2\r\n", /*truncate=*/false));
  EXPECT_EQ(FileBytes("err.txt"), "header\r\nline 1\r\nline 2\r\n");
  EXPECT_TRUE(port_.WriteToFile("err.txt", "new\r\n", /*truncate=*/true));
  ::CloseHandle(reader);
  EXPECT_EQ(FileBytes("err.txt"), "new\r\n");
}

TEST_F(Win32PortTest, ReplaceFileLeavesNoTemporaryFile) {
  ASSERT_TRUE(port_.ReplaceFile("log.cbr", "first"));
  ASSERT_TRUE(port_.ReplaceFile("log.cbr", "second, longer"));
  EXPECT_EQ(FileBytes("log.cbr"), "second, longer");
  EXPECT_FALSE(FileExists("log.cbr.velkaro-new"));
  std::string read;
  EXPECT_TRUE(port_.ReadFile("log.cbr", &read));
  EXPECT_EQ(read, "second, longer");
  EXPECT_TRUE(port_.CanOpenForReading("log.cbr"));
  EXPECT_FALSE(port_.CanOpenForReading("missing.cbr"));
  EXPECT_FALSE(port_.ReadFile("missing.cbr", &read));
}

// A viewer that allows reading and writing but not deleting or renaming
// keeps the file from being replaced: it stays whole with its old contents
// (a rewrite in place would leave it cut if the host ended meanwhile), and
// the first write after the viewer let go replaces it.
TEST_F(Win32PortTest, ReplaceFileKeepsTheOldFileWhileAViewerHoldsIt) {
  ASSERT_TRUE(port_.ReplaceFile("log.cbr", "old contents of the log"));
  HANDLE viewer =
      ::CreateFileA("log.cbr", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(port_.ReplaceFile("log.cbr", "new"));
  EXPECT_EQ(FileBytes("log.cbr"), "old contents of the log");
  EXPECT_TRUE(TemporaryFiles().empty());
  ::CloseHandle(viewer);
  EXPECT_TRUE(port_.ReplaceFile("log.cbr", "new"));
  EXPECT_EQ(FileBytes("log.cbr"), "new");
}

TEST_F(Win32PortTest, ReplaceFileFailsWhenTheFileIsLockedAndLeavesIt) {
  ASSERT_TRUE(port_.ReplaceFile("log.cbr", "kept"));
  HANDLE locker =
      ::CreateFileA("log.cbr", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(port_.ReplaceFile("log.cbr", "lost"));
  EXPECT_FALSE(FileExists("log.cbr.velkaro-new"));
  ::CloseHandle(locker);
  EXPECT_EQ(FileBytes("log.cbr"), "kept");
}

// When the usual temporary name is taken (here by a folder; a name near the
// length limit does the same), a short one serves, and what stands in the
// usual one's place is left alone.
TEST_F(Win32PortTest, ReplaceFileUsesAShortTemporaryNameWhenTheUsualOneIsTaken) {
  ASSERT_TRUE(port_.ReplaceFile("log.cbr", "the whole old log"));
  ASSERT_TRUE(::CreateDirectoryA("log.cbr.velkaro-new", nullptr));
  EXPECT_TRUE(port_.ReplaceFile("log.cbr", "new"));
  EXPECT_EQ(FileBytes("log.cbr"), "new");
  const DWORD attributes = ::GetFileAttributesA("log.cbr.velkaro-new");
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  ::RemoveDirectoryA("log.cbr.velkaro-new");
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(Win32PortTest, FileVersionOfProgramsFoundByName) {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, sizeof self);
  std::string beside = self;
  beside = beside.substr(0, beside.find_last_of('\\') + 1) + VELKARO_VERSIONED_PROGRAM;
  EXPECT_EQ(port_.GetFileVersion(beside), (FileVersion{2, 20, 0, 0}));
  // A bare name is looked up like a library: here, the system folder.
  EXPECT_TRUE(port_.GetFileVersion("kernel32.dll").has_value());
  EXPECT_FALSE(port_.GetFileVersion("Zelvo9.exe").has_value());
  EXPECT_FALSE(port_.GetFileVersion(self).has_value());  // no version record
}

// The Win32 port with one operation replaced: the Cabrillo export meets a
// refused replacement and leaves the old file, while the version lookup and
// the profile strings still run on the port.
class RefusedReplacement : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  bool ReplaceFileParts(const std::string&, std::span<const std::string_view>) override {
    ++refused;
    return false;
  }
  int refused = 0;
};

TEST_F(Win32PortTest, AWrapperReplacesOneOperationOfThePort) {
  RefusedReplacement platform(port_);
  ASSERT_TRUE(port_.ReplaceFile("log.cbr", "old log"));
  ContestSession session;
  session.fileStem = "log";
  WriteCabrilloLog(platform, session, 7);
  EXPECT_EQ(platform.refused, 1);
  EXPECT_EQ(FileBytes("log.cbr"), "old log");
  EXPECT_FALSE(FileExists("log.cbr.velkaro-new"));
  EXPECT_TRUE(platform.GetFileVersion("kernel32.dll").has_value());
  platform.WriteProfileString("Settings", "Claimed", "7", "Plugins\\Velkaro.ini");
  EXPECT_EQ(FileBytes("Plugins\\Velkaro.ini"), "[Settings]\r\nClaimed=7\r\n");
}

}  // namespace
}  // namespace velkaro::wintest
