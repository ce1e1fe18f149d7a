#include "tools/plugin_library.h"

#include <filesystem>

namespace velkaro::replay {

#if defined(_WIN32)

std::string ExecutableDirectory() {
  char path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return "";
  return std::filesystem::path(std::string(path, length)).parent_path().string();
}

const char* PluginFileName() { return "Velkaro.dll"; }

#else

std::string ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : self.parent_path().string();
}

const char* PluginFileName() { return "libvelkaro.so"; }

#endif

}  // namespace velkaro::replay
