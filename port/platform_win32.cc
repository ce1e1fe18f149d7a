// The Win32 port's files, profile strings, version records and message
// boxes. The dialogs, the window thread and the host automation live in the
// win32_*.cc files beside this one.

#include "port/platform_win32.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "port/temporary_name.h"
#include "port/win32_api.h"
#include "port/win32_host_calls.h"

namespace velkaro {
namespace win32 {
namespace {

std::atomic<HMODULE> resource_module{nullptr};
std::atomic<bool> process_exiting{false};

// A file handle closed at the end of its scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// Opens for writing with deny-none sharing, so a viewer may keep the file
// open; `disposition` is CREATE_ALWAYS (empty it) or OPEN_ALWAYS (append).
HANDLE OpenForWriting(const std::string& path, DWORD disposition) {
  return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes the file anew and flushes it to the disk. When it cannot even be
// created, *create_error holds why; it stays 0 when the file was created.
bool WriteWholeFile(const std::string& path, std::span<const std::string_view> parts,
                    DWORD* create_error) {
  ScopedHandle file(OpenForWriting(path, CREATE_ALWAYS));
  if (!file.valid()) {
    if (create_error != nullptr) *create_error = std::max<DWORD>(::GetLastError(), 1);
    return false;
  }
  for (std::string_view part : parts) {
    if (!WriteAll(file.get(), part)) return false;
  }
  return ::FlushFileBuffers(file.get());
}

HMODULE ModuleOfThisCode() {
  HMODULE module = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleOfThisCode), &module);
  return module;
}

}  // namespace

void SetProcessExiting() { process_exiting.store(true); }
bool ProcessExiting() { return process_exiting.load(); }

void SetResourceModule(void* module) {
  resource_module.store(static_cast<HMODULE>(module));
}

void* ResourceModule() {
  HMODULE module = resource_module.load();
  return module != nullptr ? module : ModuleOfThisCode();
}

std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length > 0 && length < sizeof buffer) return std::string(buffer, length);
  // Too long for the buffer: the ".\" prefix keeps it off the Windows
  // directory all the same.
  return ".\\" + path;
}

CriticalSection::CriticalSection() {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof section_);
  ::InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section_));
}

CriticalSection::~CriticalSection() {
  ::DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section_));
}

void CriticalSection::lock() {
  ::EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section_));
}

void CriticalSection::unlock() {
  ::LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section_));
}

}  // namespace win32

Win32Platform::~Win32Platform() {
  WaitForThreads();
  // No thread starts any more: the handles of those that are gone or on
  // their way out are not needed to keep their slots.
  for (const StartedThread& thread : threads_) ::CloseHandle(thread.handle);
  threads_.clear();
  if (window_settled_ != nullptr) ::CloseHandle(window_settled_);
}

std::string Win32Platform::GetProfileString(const std::string& section,
                                            const std::string& key,
                                            const std::string& default_value,
                                            const std::string& path) {
  std::lock_guard<win32::CriticalSection> hold(profile_lock_);
  // Read at more than its length, then cut to the 99 bytes a read gives: a
  // buffer of 100 cuts a quoted value (Settings quotes some) before its
  // quotes are dropped, and the value's last byte goes as the closing quote.
  char buffer[256];
  const DWORD length =
      ::GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(),
                                 buffer, sizeof buffer, win32::FullPath(path).c_str());
  return std::string(buffer, std::min<DWORD>(length, 99));
}

namespace {

// Windows refuses to replace or rewrite a read-only file; the port says so
// itself rather than rely on every layer below to refuse (Wine's rename and
// profile writes do not).
bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

void Win32Platform::WriteProfileString(const std::string& section, const std::string& key,
                                       const std::string& value,
                                       const std::string& path) {
  std::lock_guard<win32::CriticalSection> hold(profile_lock_);
  if (IsReadOnlyFile(win32::FullPath(path))) return;
  ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                               win32::FullPath(path).c_str());
}

bool Win32Platform::WriteToFile(const std::string& path, const std::string& bytes,
                                bool truncate) {
  win32::ScopedHandle file(
      win32::OpenForWriting(path, truncate ? CREATE_ALWAYS : OPEN_ALWAYS));
  if (!file.valid()) return false;
  if (!truncate &&
      ::SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      ::GetLastError() != NO_ERROR) {
    return false;
  }
  return win32::WriteAll(file.get(), bytes);
}

namespace {

// Moves `from` over `to`. A refusal for sharing (a virus scanner reading the
// new file, a viewer opening the old one) is mostly brief: a few more tries.
bool MoveOver(const std::string& from, const std::string& to) {
  constexpr int kTries = 4;
  constexpr DWORD kPauseMs = 15;
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExA(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = ::GetLastError();
    if (attempt == kTries ||
        (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
         error != ERROR_LOCK_VIOLATION)) {
      return false;
    }
    ::Sleep(kPauseMs);
  }
}

}  // namespace

bool Win32Platform::ReplaceFileParts(const std::string& path,
                                     std::span<const std::string_view> parts) {
  // The new contents go to a temporary file beside the old one, which then
  // takes the old one's place in one step: whatever happens meanwhile, even
  // the host's end, the name holds either the old file or the new one, both
  // whole. When that cannot be done (a program holds the old file open
  // without delete sharing, say), the old file stays as it is, and the next
  // write tries again.
  if (IsReadOnlyFile(path)) return false;  // it stays as it was
  const std::string temporaries[] = {TemporaryBeside(path),
                                     ShortTemporaryBeside(path, ::GetCurrentProcessId())};
  for (const std::string& temporary : temporaries) {
    DWORD create_error = 0;
    if (win32::WriteWholeFile(temporary, parts, &create_error)) {
      if (MoveOver(temporary, path)) return true;
      ::DeleteFileA(temporary.c_str());
      return false;
    }
    if (create_error == 0) {
      ::DeleteFileA(temporary.c_str());  // made but not written: a full disk
      return false;
    }
    // Not made: a full disk ends it; a name past the length limit, or
    // something standing in its place (not ours to delete), tries the next
    // name.
    if (create_error == ERROR_DISK_FULL || create_error == ERROR_HANDLE_DISK_FULL) {
      return false;
    }
  }
  return false;
}

bool Win32Platform::ReadFile(const std::string& path, std::string* bytes) {
  win32::ScopedHandle file(win32::OpenForReading(path));
  if (!file.valid()) return false;
  std::string data;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return false;
    if (got == 0) break;
    data.append(chunk, got);
  }
  bytes->swap(data);
  return true;
}

bool Win32Platform::CanOpenForReading(const std::string& path) {
  win32::ScopedHandle file(win32::OpenForReading(path));
  return file.valid();
}

std::optional<FileVersion> Win32Platform::GetFileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> record(size);
  if (!::GetFileVersionInfoA(path.c_str(), 0, size, record.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT fixed_size = 0;
  if (!::VerQueryValueA(record.data(), "\\", &fixed, &fixed_size) || fixed == nullptr ||
      fixed_size < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  return FileVersion{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                     HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

void Win32Platform::ShowMessage(const std::string& text) {
  // The box's loop handles the host's messages too: one may free the
  // library while the box is open.
  win32::HoldLibraryDuringModalLoop();
  ::MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK);
}

void Win32Platform::ShowError(const std::string& text) {
  ::MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void Win32Platform::Sleep(int milliseconds) {
  ::Sleep(static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds));
}

void Win32Platform::SleepAnsweringCalls(int milliseconds) {
  // COM hands a call into a single-threaded apartment to the apartment's
  // hidden message-only window; only that window's messages are handled, so
  // none of the host's own windows runs while it unloads the plug-in. At
  // process exit the window system is left alone (see CloseWindow).
  const DWORD thread = ::GetCurrentThreadId();
  HWND apartment = nullptr;
  while (!win32::ProcessExiting() &&
         (apartment = ::FindWindowExA(HWND_MESSAGE, apartment, "OleMainThreadWndClass",
                                      nullptr)) != nullptr) {
    if (::GetWindowThreadProcessId(apartment, nullptr) == thread) break;
  }
  if (apartment != nullptr) {
    MSG message;
    for (int handled = 0;
         handled < 100 && ::PeekMessageA(&message, apartment, 0, 0, PM_REMOVE); ++handled) {
      ::DispatchMessageA(&message);
    }
  }
  Sleep(milliseconds);
}

}  // namespace velkaro
