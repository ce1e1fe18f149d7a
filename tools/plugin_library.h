// Loading the plug-in library by path and finding its entry points by their
// plain names, as the host does: dlopen here, on Windows LoadLibraryW for a
// path (so that one outside the ANSI code page loads too) and LoadLibraryA
// for a text in the ANSI code page (an environment variable's). Shared by the
// replay host and the tests that load the built library.

#ifndef VELKARO_TOOLS_PLUGIN_LIBRARY_H_
#define VELKARO_TOOLS_PLUGIN_LIBRARY_H_

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace velkaro {

class PluginLibrary {
 public:
  // Loads the library; loaded() tells whether that worked, error() why not.
  explicit PluginLibrary(const std::filesystem::path& path) {
#if defined(_WIN32)
    Loaded(::LoadLibraryW(path.c_str()));
#else
    Load(path.string());
#endif
  }
  explicit PluginLibrary(const std::string& path) {
#if defined(_WIN32)
    Loaded(::LoadLibraryA(path.c_str()));
#else
    Load(path);
#endif
  }
  explicit PluginLibrary(const char* path) : PluginLibrary(std::string(path)) {}

  // Unloads the library: the plug-in's exit code runs here.
  ~PluginLibrary() { Unload(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // The loaded library, or null with a description in *error.
  static std::unique_ptr<PluginLibrary> Open(const std::filesystem::path& path,
                                             std::string* error) {
    auto library = std::make_unique<PluginLibrary>(path);
    if (library->loaded()) return library;
    *error = library->error();
    return nullptr;
  }

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  // The address of an exported name, or null.
  void* Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return ::dlsym(handle_, name);
#endif
  }
  template <typename Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(Find(name));
  }

  // Unloads now; later calls do nothing.
  void Unload() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    ::FreeLibrary(static_cast<HMODULE>(handle_));
#else
    ::dlclose(handle_);
#endif
    handle_ = nullptr;
  }

  // The path from VELKARO_PLUGIN, or `fallback`.
  static std::string PathFromEnvironment(const std::string& fallback) {
    const char* path = std::getenv("VELKARO_PLUGIN");
    return path && *path ? path : fallback;
  }

 private:
#if defined(_WIN32)
  void Loaded(HMODULE module) {
    handle_ = module;
    if (handle_ == nullptr) {
      error_ = "LoadLibrary failed with error " + std::to_string(::GetLastError());
    }
  }
#else
  void Load(const std::string& path) {
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* reason = ::dlerror();
      error_ = reason ? reason : "dlopen failed";
    }
  }
#endif

  void* handle_ = nullptr;
  std::string error_;
};

namespace replay {

// The directory that holds the running executable (empty when unknown).
std::filesystem::path ExecutableDirectory();

// The file name of the plug-in library on this platform.
const char* PluginFileName();

}  // namespace replay

}  // namespace velkaro

#endif  // VELKARO_TOOLS_PLUGIN_LIBRARY_H_
