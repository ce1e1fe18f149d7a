// Folders and files a host may leave the plug-in, through the built
// library's exported entry points with the host's full argument lists. Every
// case runs in a child process of its own (fresh library, own current
// directory, another user or a smaller address space) under an alarm, and
// reports what it saw to the parent, which checks it.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "../../tools/host_api.h"
#include "../../tools/plugin_library.h"
#include "../ole_days.h"
#include "../temporary_files.h"

namespace velkaro::testing {
namespace {

namespace fs = std::filesystem;
using namespace host_api;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const char kJunk[] = "JUNK\xFF";
constexpr uid_t kNobody = 65534;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The library's entry points as the host finds them.
struct Host {
  explicit Host(const std::string& path) : library(path) {
    add = library.Find<AddFn>("AddData0");
    reset = library.Find<ResetFn>("ResetStats0");
    result = library.Find<ResultFn>("GetResult0");
  }
  bool ok() const { return library.loaded() && add && reset && result; }

  int Reset(int cabrillo, const char* own_call) {
    HostDate start{DayCount(2015, 5, 28), kDateValid};
    HostDate end{start.days + 1.0, kDateValid};
    return reset(kJunk, cabrillo, own_call, &start, &end, kJunk, kJunk, kJunk, kJunk,
                 kJunk, kJunk, kJunk, kJunk, kJunk, kJunk, 1, 2, 3, 0.5, 0.5, kJunk,
                 kJunk, kJunk);
  }
  int Add(const char* own_call, const char* call, const char* mode) {
    HostDate time{DayCount(2015, 5, 28, 14, 30), kDateValid};
    HostDate junk{-1e300, kDateInvalid};
    return add(own_call, call, &time, &junk, &junk, &junk, 0, 7012345, mode, "599", "579",
               "001", "005", kJunk, kJunk, kJunk, kJunk, kJunk, kJunk, kJunk, kJunk,
               kJunk, kJunk, 1, 2, 3, 0.5, 0.5, kJunk, kJunk, kJunk, "40m", kJunk);
  }

  PluginLibrary library;
  AddFn* add = nullptr;
  ResetFn* reset = nullptr;
  ResultFn* result = nullptr;
};

std::string LibraryPath() {
  return fs::absolute(PluginLibrary::PathFromEnvironment("libvelkaro.so")).string();
}

// Runs `body` in a child process with `folder` as its current directory and
// returns what it wrote to its report, or a note on how it ended.
std::string InChild(const fs::path& folder, const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    ::alarm(60);  // a hang ends the child, and the parent sees it
    std::string report;
    std::error_code error;
    fs::current_path(folder, error);
    report = error ? "cannot enter folder" : body();
    (void)!::write(pipe_ends[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string report;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0) report.append(chunk, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status))
    report += "[child killed by signal " + std::to_string(WTERMSIG(status)) + "]";
  return report;
}

class HostFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("velkaro-folders-" + std::to_string(seed()));
    fs::create_directories(dir_ / "Plugins");
    fs::permissions(dir_, fs::perms::all);  // others may enter (the nobody tests)
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// The folders belong to another user and may not get new files, but the
// Cabrillo file, the settings file and the error report exist and are the
// operator's to write. The error report is written; the Cabrillo log and the
// settings, which are only ever replaced whole, keep their old contents
// whole, and the contest goes on.
TEST_F(HostFoldersTest, WritableFilesInFoldersThatTakeNoNewFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string old_log = "START-OF-LOG: 3.0\r\nold contest\r\nEND-OF-LOG:\r\n";
  const std::string old_ini = "[Settings]\r\nClaimed=77\r\n";
  WriteBytes(dir_ / "N0CALL.cbr", old_log);
  WriteBytes(dir_ / "Plugins" / "Velkaro.ini", old_ini);
  WriteBytes(dir_ / "err.txt", "old report\r\n");
  for (const fs::path& file :
       {dir_ / "N0CALL.cbr", dir_ / "Plugins" / "Velkaro.ini", dir_ / "err.txt"}) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  }
  // Owned by root: the other user may read and enter, not add files.
  fs::permissions(dir_,
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir_ / "Plugins",
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);

  const std::string report = InChild(dir_, [&] {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return std::string("no setuid");
    // The files themselves are writable for this user.
    std::FILE* probe = std::fopen("N0CALL.cbr", "ab");
    if (probe == nullptr) return std::string("cbr not writable");
    std::fclose(probe);
    Host host(LibraryPath());
    if (!host.ok()) return std::string("no library");
    host.Reset(1, "N0CALL");
    host.Add("N0CALL", "UA3AAA", "CW");
    int points = 0;
    host.result(&points);
    return "points " + std::to_string(points);
  });
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(dir_ / "Plugins", fs::perms::all);

  EXPECT_EQ(report, "points -1");
  // The error report is written where it stands: the folder does not matter.
  EXPECT_EQ(ReadBytes(dir_ / "err.txt").rfind("\xC4\xE5\xED\xFC", 0), 0u);
  EXPECT_EQ(ReadBytes(dir_ / "N0CALL.cbr"), old_log);
  EXPECT_EQ(ReadBytes(dir_ / "Plugins" / "Velkaro.ini"), old_ini);
  EXPECT_EQ(TemporaryFilesIn(dir_), std::vector<std::string>{});
}

// A station list too large to hold in memory at once (a damaged file; here
// 600 MB for a process of 1 GB address space, as a 32-bit host might have
// left). Whatever the list then holds, the reset must still start the
// contest: a fresh error report and, with the switch on, the Cabrillo export.
TEST_F(HostFoldersTest, StationListTooLargeForMemoryStillStartsTheContest) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory needs the address space";
  WriteBytes(dir_ / "err.txt", "QSO: a line of the last contest\r\n");
  {
    std::ofstream out(dir_ / "Plugins" / "velkar.dat", std::ios::binary);
    out << "1 R9XYZ special\r\n";
  }
  fs::resize_file(dir_ / "Plugins" / "velkar.dat", 600ull << 20);  // sparse

  const std::string report = InChild(dir_, [&] {
    Host host(LibraryPath());
    if (!host.ok()) return std::string("no library");
    const rlimit limit{1ull << 30, 1ull << 30};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
    const int reset = host.Reset(1, "N0CALL");
    host.Add("N0CALL", "UA3AAA", "CW");
    int points = 0;
    host.result(&points);
    return "reset " + std::to_string(reset) + " points " + std::to_string(points);
  });
  EXPECT_EQ(report, "reset 1 points -1");
  EXPECT_EQ(ReadBytes(dir_ / "err.txt"),
            "\xC4\xE5\xED\xFC \xE2\xE5\xEB\xEA\xE0\xF0\xEE UBN file \r\n");
  EXPECT_TRUE(fs::exists(dir_ / "N0CALL.cbr"));
}

}  // namespace
}  // namespace velkaro::testing
