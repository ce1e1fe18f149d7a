// Names of the temporary file a replacement writes beside the file it
// replaces, shared by both ports.

#ifndef VELKARO_PORT_TEMPORARY_NAME_H_
#define VELKARO_PORT_TEMPORARY_NAME_H_

#include <atomic>
#include <string>

namespace velkaro {

inline constexpr char kTemporarySuffix[] = ".velkaro-new";

// The usual temporary name: the file's own with the suffix.
inline std::string TemporaryBeside(const std::string& path) {
  return path + kTemporarySuffix;
}

// A second, short name in the same folder, for where the usual one would pass
// the length limit: "~PROCESS-N" with the suffix, N counting up in the
// process.
inline std::string ShortTemporaryBeside(const std::string& path, unsigned long process) {
  static std::atomic<unsigned> made{0};
  const size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return folder + "~" + std::to_string(process) + "-" + std::to_string(made++) +
         kTemporarySuffix;
}

}  // namespace velkaro

#endif  // VELKARO_PORT_TEMPORARY_NAME_H_
