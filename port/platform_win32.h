// The Win32 port: the Windows profile API for the settings file, Win32 files,
// the version API, message boxes, the two dialogs of the DLL's resources, the
// window thread and the host's COM automation object. Serves Velkaro.dll.
//
// Resources (dialogs 101 and 107, icon 110) come from the module named by
// SetResourceModule, by default the module this code is linked into.

#ifndef VELKARO_PORT_PLATFORM_WIN32_H_
#define VELKARO_PORT_PLATFORM_WIN32_H_

#include <vector>

#include "port/platform.h"

namespace velkaro {

namespace win32 {

// The module whose resources the dialogs use (the DLL's HINSTANCE, kept by
// DllMain). `module` is an HMODULE.
void SetResourceModule(void* module);
void* ResourceModule();

// A relative path resolved against the current directory, as the profile API
// needs it: it would put a bare name into the Windows directory.
std::string FullPath(const std::string& path);

// The process is ending (DLL_PROCESS_DETACH from ExitProcess): the other
// threads are gone, possibly killed holding locks, so the port no longer
// talks to the window or waits for its thread.
void SetProcessExiting();
bool ProcessExiting();

// The one-time steps of a click's look-up of the host, which take the
// loader lock the first time they run in a process: COM's start, the ProgID
// in the registry, the running object table (asked for a class no program
// registers, so that nothing calls into the host).
void PrepareHostLookup();

struct ThreadSlot;  // lives in memory that outlives the library

// The code that frees the library and returns to the host's call
// (win32_host_calls.h), in the same memory as the threads' start code; null
// when that memory could not be made.
void* ReleaseCode();

// A lock that needs no thread library: a critical section, opaque here so
// that the header needs no <windows.h>. The DLL is built without the POSIX
// thread library, which takes a TLS slot and handles at every load and never
// gives them back.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void lock();
  void unlock();

 private:
  alignas(8) unsigned char section_[48];  // a CRITICAL_SECTION
};

}  // namespace win32

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& default_value,
                               const std::string& path) override;
  void WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& value, const std::string& path) override;
  bool WriteToFile(const std::string& path, const std::string& bytes,
                   bool truncate) override;
  bool ReplaceFileParts(const std::string& path,
                        std::span<const std::string_view> parts) override;
  bool ReadFile(const std::string& path, std::string* bytes) override;
  bool CanOpenForReading(const std::string& path) override;
  std::optional<FileVersion> GetFileVersion(const std::string& path) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  FormResult ShowHeaderForm(HeaderFormFields* fields) override;
  // Threads start in a small routine outside the library (see
  // win32_threads.cc), so that unloading never leaves a thread to run code
  // that is gone. StartThread returns once the new thread's window is up:
  // shown, painted and past the messages its show brought (or the thread
  // ended, or 10 s passed). Until then its thread needs the loader lock,
  // which an unload holds while it waits for the window to close; see
  // win32_mode_window.cc.
  bool StartThread(void (*body)(void*), void* argument) override;
  bool ThreadRunning() override;
  void WaitForThreads() override;
  void RunModeWindow(ModeWindowEvents* events) override;
  void CloseWindow(void* window) override;
  std::unique_ptr<HostSession> OpenHostSession() override;
  void Sleep(int milliseconds) override;
  void SleepAnsweringCalls(int milliseconds) override;

  // Called on the window's thread once its window is up, or once it runs no
  // window; releases StartThread.
  void WindowSettled();

 private:
  struct StartedThread {
    void* handle;  // HANDLE
    win32::ThreadSlot* slot;
  };
  // Creates the thread in a free slot; its handle and slot stay owned here.
  bool LaunchThread(void (*body)(void*), void* argument, void** thread,
                    win32::ThreadSlot** slot);
  // Closes the handles of threads that have ended and frees their slots.
  // REQUIRES: threads_lock_ held.
  void ForgetEndedThreads();

  win32::CriticalSection profile_lock_;  // each profile call whole
  win32::CriticalSection threads_lock_;
  std::vector<StartedThread> threads_;
  void* window_settled_ = nullptr;  // manual-reset event (HANDLE)
};

}  // namespace velkaro

#endif  // VELKARO_PORT_PLATFORM_WIN32_H_
