// File names as the tools hold them, UTF-8 on every system, to and from the
// file system's own form.

#ifndef VELKARO_ROBOT_UTF8_PATH_H_
#define VELKARO_ROBOT_UTF8_PATH_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace velkaro::robot {

// Throws std::system_error where the system names files in UTF-16 (Windows)
// and `utf8` is not UTF-8.
inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_UTF8_PATH_H_
