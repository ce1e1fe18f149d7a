// Plays the operator at the Cabrillo header form for a program run beside it
// under Wine: waits for the form (caption "ДЕНЬ ВЕЛКАРО") of any process and
// presses OK once, keeping the entries it was opened with.
//
// Usage: confirm_header_form.exe [SECONDS]   (default 60)
// Exit status: 0 when OK was pressed, 1 when no form appeared in time.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  // "ДЕНЬ ВЕЛКАРО" in Windows-1251, the form's caption.
  const char kCaption[] = "\xC4\xC5\xCD\xDC \xC2\xC5\xCB\xCA\xC0\xD0\xCE";
  for (int waited = 0; waited < seconds * 20; ++waited) {
    HWND form = ::FindWindowA(nullptr, kCaption);
    if (form != nullptr) {
      ::PostMessageA(form, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(form, IDOK)));
      std::printf("header form confirmed\n");
      return 0;
    }
    ::Sleep(50);
  }
  std::printf("no header form within %d s\n", seconds);
  return 1;
}
