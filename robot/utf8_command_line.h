// The command line of the tools (velkaro-robot, velkaro-replay) as UTF-8 on
// every system. Windows hands main() its arguments in the ANSI code page
// (Windows-1251 on the systems the contest serves), while the tools take
// every path as UTF-8: there the arguments are built again from the wide
// command line. Elsewhere they are the bytes of argv as they are.

#ifndef VELKARO_ROBOT_UTF8_COMMAND_LINE_H_
#define VELKARO_ROBOT_UTF8_COMMAND_LINE_H_

#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The C runtime's own split of the wide command line (msvcrt.dll, also on
// Windows XP), by the rules that gave main() its arguments; its second
// structure argument holds one int, the new-handler mode.
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                                      int expand_wildcards, int* new_mode);
#endif

namespace velkaro::robot {

class Utf8CommandLine {
 public:
  Utf8CommandLine(int argc, char** argv) {
#if defined(_WIN32)
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    int new_mode = 0;
    if (__wgetmainargs(&count, &wide, &environment, 0, &new_mode) >= 0 &&
        wide != nullptr) {
      for (int i = 0; i < count; ++i) args_.push_back(ToUtf8(wide[i]));
    } else {
      args_.assign(argv, argv + argc);  // out of memory: the ANSI arguments
    }
#else
    args_.assign(argv, argv + argc);
#endif
    for (std::string& arg : args_) pointers_.push_back(arg.data());
    pointers_.push_back(nullptr);
  }
  Utf8CommandLine(const Utf8CommandLine&) = delete;
  Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

  int argc() const { return static_cast<int>(args_.size()); }
  char** argv() { return pointers_.data(); }

 private:
#if defined(_WIN32)
  static std::string ToUtf8(const wchar_t* text) {
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));  // the terminating NUL
    return out;
  }
#endif

  std::vector<std::string> args_;
  std::vector<char*> pointers_;
};

}  // namespace velkaro::robot

#endif  // VELKARO_ROBOT_UTF8_COMMAND_LINE_H_
