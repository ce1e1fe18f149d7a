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

namespace velkaro {
namespace {

namespace fs = std::filesystem;

// Writes `parts` run together at the file's position; false when any is cut.
bool PutParts(std::FILE* file, std::span<const std::string_view> parts) {
  for (std::string_view part : parts) {
    if (!part.empty() && std::fwrite(part.data(), 1, part.size(), file) != part.size())
      return false;
  }
  return true;
}

// Writes `parts` to the file opened with `mode`. When it cannot even be
// opened, *open_error (if given) holds errno; it stays 0 when it was opened.
bool WriteAll(const std::string& path, std::span<const std::string_view> parts,
              const char* mode, int* open_error = nullptr) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) {
    if (open_error != nullptr) *open_error = errno != 0 ? errno : EIO;
    return false;
  }
  const bool written = PutParts(file, parts);
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

// Rewrites the file in place, for when it cannot be replaced whole: room for
// the new contents is taken first, so that a full disk leaves the old file as
// it was rather than cut short; then the new bytes go over the old ones and
// the file is cut to their length. A missing file is simply written.
bool RewriteInPlace(const std::string& path, std::span<const std::string_view> parts) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) {
    if (errno == ENOENT) return WriteAll(path, parts, "wb");
    return false;
  }
  off_t size = 0;
  for (std::string_view part : parts) size += static_cast<off_t>(part.size());
  const int fd = ::fileno(file);
  struct stat old {};
  if (::fstat(fd, &old) != 0) {
    std::fclose(file);
    return false;
  }
  if (size > old.st_size && ::posix_fallocate(fd, 0, size) != 0) {
    // No room: the old contents stay, at their old length.
    (void)!::ftruncate(fd, old.st_size);
    std::fclose(file);
    return false;
  }
  bool written = PutParts(file, parts);
  written = std::fflush(file) == 0 && written;
  written = written && ::ftruncate(fd, size) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

bool WriteAll(const std::string& path, const std::string& bytes, const char* mode) {
  const std::string_view whole = bytes;
  return WriteAll(path, {&whole, 1}, mode);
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
  return WriteAll(NativePath(path), bytes, truncate ? "wb" : "ab");
}

bool PortablePlatform::ReplaceFileParts(const std::string& path,
                                        std::span<const std::string_view> parts) {
  // Only C calls once the temporary file exists: nothing in between may run
  // out of memory and leave it behind.
  const std::string target = NativePath(path);
  if (IsReadOnlyFile(target)) return false;  // it stays as it was
  const std::string temporary = target + ".velkaro-new";
  int open_error = 0;
  if (WriteAll(temporary, parts, "wb", &open_error)) {
    if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    // The replacement was refused: rewriting in place beats losing the file,
    // once the temporary file's room is given back.
    std::remove(temporary.c_str());
    return RewriteInPlace(target, parts);
  }
  if (open_error == 0 || open_error == ENOSPC || open_error == EDQUOT) {
    // A full disk: the old file stays whole.
    if (open_error == 0) std::remove(temporary.c_str());
    return false;
  }
  // No file can be made beside it (a name near the length limit, a folder
  // that takes no new files): the file itself is rewritten, as when the
  // replacement is refused. Whatever stands in the temporary file's place
  // is not ours to delete.
  return RewriteInPlace(target, parts);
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
