// The temporary files that replacing a file whole may leave behind: a test
// expects none once a write has ended, however it ended.

#ifndef VELKARO_TESTS_TEMPORARY_FILES_H_
#define VELKARO_TESTS_TEMPORARY_FILES_H_

#include <filesystem>
#include <string>
#include <vector>

namespace velkaro::testing {

// The names of the temporary files anywhere under `folder`.
inline std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string();
    if (name.find(".velkaro-new") != std::string::npos) found.push_back(name);
  }
  return found;
}

}  // namespace velkaro::testing

#endif  // VELKARO_TESTS_TEMPORARY_FILES_H_
