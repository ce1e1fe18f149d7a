#include "port/platform_portable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "port/ini_text.h"
#include "port/pe_version.h"
#include "port/temporary_name.h"

namespace velkaro {
namespace {

namespace fs = std::filesystem;

// Opens `path` for writing as fopen's "wb" (`append` false) or "ab" would,
// but only a regular file: a FIFO would wait for a reader for ever, and a
// device is no place for a log. Null with errno set when it cannot.
std::FILE* OpenRegularForWriting(const std::string& path, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  if ((!append && ::ftruncate(fd, 0) != 0) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, append ? "ab" : "wb");
  if (file == nullptr) ::close(fd);
  return file;
}

// Writes `parts` to the file, emptied first unless `append`. When it cannot
// even be opened, *open_error (if given) holds errno; it stays 0 when it was
// opened.
bool WriteAll(const std::string& path, std::span<const std::string_view> parts,
              bool append, int* open_error = nullptr) {
  std::FILE* file = OpenRegularForWriting(path, append);
  if (file == nullptr) {
    if (open_error != nullptr) *open_error = errno != 0 ? errno : EIO;
    return false;
  }
  bool written = true;
  for (std::string_view part : parts) {
    written = written && (part.empty() ||
                          std::fwrite(part.data(), 1, part.size(), file) == part.size());
  }
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

bool WriteAll(const std::string& path, const std::string& bytes, bool append) {
  const std::string_view whole = bytes;
  return WriteAll(path, {&whole, 1}, append);
}

bool ReadAll(const std::string& path, std::string* bytes) {
  // Only regular files: opening a FIFO would wait for a writer, and a device
  // such as /dev/zero never ends.
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string data;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  if (ok) bytes->swap(data);
  return ok;
}

// A file that exists and that this process may not write: its owner's write
// permission is off (as Wine shows a read-only file) or the system refuses
// writing. Windows neither replaces nor rewrites a read-only file, while a
// rename over it here would need only the folder's permission.
bool IsReadOnlyFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return false;
  if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return true;
  return ::access(path.c_str(), W_OK) != 0;
}

class NoHost final : public HostSession {
 public:
  bool Connected() const override { return false; }
  bool Send(const std::string&, std::string* error) override {
    *error = "The host is not running.";
    return false;
  }
};

}  // namespace

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

PortablePlatform::~PortablePlatform() { WaitForThreads(); }

std::string PortablePlatform::GetProfileString(const std::string& section,
                                               const std::string& key,
                                               const std::string& default_value,
                                               const std::string& path) {
  std::lock_guard<std::mutex> hold(profile_lock_);
  std::string file;
  std::optional<std::string> value;
  if (ReadAll(NativePath(path), &file)) value = ini::FindValue(file, section, key);
  return ini::ProfileRead(value, default_value);
}

void PortablePlatform::WriteProfileString(const std::string& section,
                                          const std::string& key,
                                          const std::string& value,
                                          const std::string& path) {
  std::lock_guard<std::mutex> hold(profile_lock_);
  std::string file;
  if (!ReadAll(NativePath(path), &file)) {
    // A missing file is created; one that is there but cannot be read (or
    // is no file) stays as it is: written anew, it would lose every other
    // setting.
    std::error_code error;  // set for a missing file too
    if (fs::symlink_status(NativePath(path), error).type() != fs::file_type::not_found)
      return;
  }
  ReplaceFile(path, ini::SetValue(file, section, key, value));
}

bool PortablePlatform::WriteToFile(const std::string& path, const std::string& bytes,
                                   bool truncate) {
  return WriteAll(NativePath(path), bytes, /*append=*/!truncate);
}

bool PortablePlatform::ReplaceFileParts(const std::string& path,
                                        std::span<const std::string_view> parts) {
  // The new contents go to a temporary file beside the old one, which then
  // takes the old one's place in one step: whatever happens meanwhile, even
  // the host's end, the name holds either the old file or the new one, both
  // whole. When that cannot be done, the old file stays as it is, and the
  // next write tries again. Only C calls once a temporary file exists:
  // nothing in between may run out of memory and leave it behind.
  const std::string target = NativePath(path);
  if (IsReadOnlyFile(target)) return false;  // it stays as it was
  const std::string temporaries[] = {TemporaryBeside(target),
                                     ShortTemporaryBeside(target, ::getpid())};
  for (const std::string& temporary : temporaries) {
    int open_error = 0;
    if (WriteAll(temporary, parts, /*append=*/false, &open_error)) {
      if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
      std::remove(temporary.c_str());  // the replacement was refused
      return false;
    }
    if (open_error == 0) {
      std::remove(temporary.c_str());  // made but not written: a full disk
      return false;
    }
    // Not made: a full disk ends it; a name past the length limit, or
    // something standing in its place (not ours to delete), tries the next
    // name.
    if (open_error == ENOSPC || open_error == EDQUOT) return false;
  }
  return false;
}

bool PortablePlatform::ReadFile(const std::string& path, std::string* bytes) {
  return ReadAll(NativePath(path), bytes);
}

bool PortablePlatform::CanOpenForReading(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(NativePath(path), error)) return false;  // see ReadAll
  std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::optional<FileVersion> PortablePlatform::GetFileVersion(const std::string& path) {
  // Like a library looked up by bare name: beside the running program first,
  // then in the current directory.
  std::vector<std::string> candidates;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) candidates.push_back((program.parent_path() / NativePath(path)).string());
  candidates.push_back(NativePath(path));
  for (const std::string& candidate : candidates) {
    std::string bytes;
    if (!ReadAll(candidate, &bytes)) continue;
    return pe::ReadFixedFileVersion(bytes);
  }
  return std::nullopt;
}

void PortablePlatform::ShowMessage(const std::string& text) { std::cerr << text << '\n'; }

void PortablePlatform::ShowError(const std::string& text) { std::cerr << text << '\n'; }

FormResult PortablePlatform::ShowHeaderForm(HeaderFormFields*) {
  return FormResult::kOk;  // an operator who confirms without editing
}

bool PortablePlatform::StartThread(void (*body)(void*), void* argument) {
  std::lock_guard<std::mutex> hold(threads_lock_);
  ++running_threads_;
  try {
    threads_.emplace_back([this, body, argument] {
      body(argument);
      --running_threads_;
    });
  } catch (...) {
    --running_threads_;
    return false;
  }
  return true;
}

bool PortablePlatform::ThreadRunning() { return running_threads_.load() > 0; }

void PortablePlatform::WaitForThreads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(threads_lock_);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
      thread.join();
    else if (thread.joinable())
      thread.detach();
  }
}

void PortablePlatform::RunModeWindow(ModeWindowEvents* events) {
  {
    std::lock_guard<std::mutex> hold(window_lock_);
    close_window_ = false;
  }
  if (!events->Opened(this)) return;
  int left = 0;
  int top = 0;
  events->InitialPosition(&left, &top);
  std::unique_lock<std::mutex> hold(window_lock_);
  window_closed_.wait(hold, [this] { return close_window_; });
}

void PortablePlatform::CloseWindow(void*) {
  std::lock_guard<std::mutex> hold(window_lock_);
  close_window_ = true;
  window_closed_.notify_all();
}

std::unique_ptr<HostSession> PortablePlatform::OpenHostSession() {
  return std::make_unique<NoHost>();
}

void PortablePlatform::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace velkaro
