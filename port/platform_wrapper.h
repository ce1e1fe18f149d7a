// A Platform that forwards every operation to another one. A test derives
// from it and overrides only the operation it wants to change (a refused file
// replacement, a scripted form), so that everything else runs on the real
// port underneath, the Win32 one included.
//
// The forwarding is one level deep: an operation the wrapped port performs
// through another of its own operations does not come back to the wrapper.

#ifndef VELKARO_PORT_PLATFORM_WRAPPER_H_
#define VELKARO_PORT_PLATFORM_WRAPPER_H_

#include "port/platform.h"

namespace velkaro {

class PlatformWrapper : public Platform {
 public:
  // `target` must outlive the wrapper.
  explicit PlatformWrapper(Platform& target) : target_(target) {}
  Platform& target() { return target_; }

  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& default_value,
                               const std::string& path) override {
    return target_.GetProfileString(section, key, default_value, path);
  }
  void WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& value, const std::string& path) override {
    target_.WriteProfileString(section, key, value, path);
  }
  bool WriteToFile(const std::string& path, const std::string& bytes,
                   bool truncate) override {
    return target_.WriteToFile(path, bytes, truncate);
  }
  bool ReplaceFileParts(const std::string& path,
                        std::span<const std::string_view> parts) override {
    return target_.ReplaceFileParts(path, parts);
  }
  bool ReadFile(const std::string& path, std::string* bytes) override {
    return target_.ReadFile(path, bytes);
  }
  bool CanOpenForReading(const std::string& path) override {
    return target_.CanOpenForReading(path);
  }
  std::optional<FileVersion> GetFileVersion(const std::string& path) override {
    return target_.GetFileVersion(path);
  }
  void ShowMessage(const std::string& text) override { target_.ShowMessage(text); }
  void ShowError(const std::string& text) override { target_.ShowError(text); }
  FormResult ShowHeaderForm(HeaderFormFields* fields) override {
    return target_.ShowHeaderForm(fields);
  }
  bool StartThread(void (*body)(void*), void* argument) override {
    return target_.StartThread(body, argument);
  }
  bool ThreadRunning() override { return target_.ThreadRunning(); }
  void WaitForThreads() override { target_.WaitForThreads(); }
  void RunModeWindow(ModeWindowEvents* events) override { target_.RunModeWindow(events); }
  void CloseWindow(void* window) override { target_.CloseWindow(window); }
  std::unique_ptr<HostSession> OpenHostSession() override {
    return target_.OpenHostSession();
  }
  void Sleep(int milliseconds) override { target_.Sleep(milliseconds); }
  void SleepAnsweringCalls(int milliseconds) override {
    target_.SleepAnsweringCalls(milliseconds);
  }

 private:
  Platform& target_;
};

}  // namespace velkaro

#endif  // VELKARO_PORT_PLATFORM_WRAPPER_H_
