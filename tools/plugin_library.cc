/*
 * Finds the folder of the running program and names the plug-in library file on each platform:
 * Velkaro.dll on Windows, libvelkaro.so elsewhere.
 */
#include "tools/plugin_library.h"

#include <filesystem>

namespace velkaro::replay {

#if defined(_WIN32)

std::filesystem::path ExecutableDirectory() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  // Zero means failure, and a length that fills the buffer means a truncated path; both give an
  // empty path.
  if (length == 0 || length >= MAX_PATH * 4) return {};
  return std::filesystem::path(std::wstring(path, length)).parent_path();
}

const char* PluginFileName() { return "Velkaro.dll"; }

#else

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  // /proc/self/exe links to the running program; a failed read gives an empty path.
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

const char* PluginFileName() { return "libvelkaro.so"; }

#endif

}  // namespace velkaro::replay
