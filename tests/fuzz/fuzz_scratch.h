// A scratch folder for the fuzz targets that drive the plug-in, which reads
// and writes its files below the current directory: made below $TMPDIR at
// start-up, made current, emptied for every input and removed at exit.

#ifndef VELKARO_TESTS_FUZZ_FUZZ_SCRATCH_H_
#define VELKARO_TESTS_FUZZ_FUZZ_SCRATCH_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace velkaro::fuzz {

inline std::filesystem::path scratch;

// The fuzzer then works in the scratch folder, so the paths it was given
// (corpus folders, inputs, -artifact_prefix) are made absolute first, and
// findings are kept where it was started unless -artifact_prefix says
// otherwise. The prefix is a prefix of file names, so it keeps its form.
inline void AnchorArguments(int* argc, char*** argv) {
  namespace fs = std::filesystem;
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  const std::string kPrefix = "-artifact_prefix=";
  bool has_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (arg.rfind(kPrefix, 0) == 0) {
      has_prefix = true;
      arg = kPrefix + fs::absolute(arg.substr(kPrefix.size())).string();
    } else if (i > 0 && !arg.empty() && arg[0] != '-') {
      arg = fs::absolute(arg).string();
    }
    texts.push_back(arg);
  }
  if (!has_prefix) texts.push_back(kPrefix + fs::current_path().string() + "/");
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(texts.size());
  *argv = pointers.data();
}

inline void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}

// Anchors the arguments, then makes the scratch folder and enters it.
inline void EnterScratch(int* argc, char*** argv) {
  AnchorArguments(argc, argv);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velkaro-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("cannot make a scratch directory");
    std::abort();
  }
  scratch = pattern;
  std::filesystem::current_path(scratch);
  std::atexit(RemoveScratch);
}

// Empties the scratch folder and gives it an empty Plugins folder, as a host
// installation has.
inline void FreshScratch() {
  for (const auto& entry : std::filesystem::directory_iterator(scratch))
    std::filesystem::remove_all(entry.path());
  std::filesystem::create_directory(scratch / "Plugins");
}

}  // namespace velkaro::fuzz

#endif  // VELKARO_TESTS_FUZZ_FUZZ_SCRATCH_H_
