// The mode-switch window as a modal dialog (resource 107) with no owner, run
// on the calling thread. Its handlers report to the portable logic through
// ModeWindowEvents; nothing thrown there may cross the dialog manager.

#include <cstring>
#include <optional>
#include <vector>

#include "port/platform_win32.h"
#include "port/win32_api.h"
#include "resources/velkaro_ids.h"

namespace velkaro {
namespace {

constexpr COLORREF kBackground = RGB(255, 250, 198);
constexpr COLORREF kText = RGB(0, 0, 0);

// Why the host's reset waits for the window, and for how long.
//
// An unload (FreeLibrary, DLL_PROCESS_DETACH) holds the loader lock while it
// closes this window and waits for it. The window's thread must therefore
// never need that lock once the reset has returned, or the unload waits for
// a thread that waits for the unload. Opening a window needs it in several
// one-time steps: the first activation loads the input method (imm32 loads
// its IME module and looks up its functions), and the first time a window is
// shown, its frame painting looks up modules. The dialog manager shows a
// dialog only when its message queue first runs empty, after WM_INITDIALOG
// and after anything posted there, so the window is not up when its start-up
// ends. It is up once the show has completed (WM_WINDOWPOSCHANGED with
// SWP_SHOWWINDOW, sent after the frame was painted), its client area has
// been painted, and its queue has run empty with nothing new arriving: only
// then does the thread release the reset (Win32Platform::WindowSettled).
// After that the window's thread waits in its message loop, and handling a
// close request needs the lock no more.
constexpr UINT kSettled = WM_APP + 1;
// Rounds of the message loop the window is given to drain what the show
// brought (activation, focus, the display's events) before it counts as up,
// and the most it is given while messages keep arriving.
constexpr WPARAM kQuietRounds = 2;
constexpr WPARAM kMostRounds = 20;

struct ModeWindow {
  ModeWindowEvents* events;
  Win32Platform* platform;
  HBRUSH brush = nullptr;
  // The pointer's shape over the window (it has no sizing border).
  HCURSOR arrow = nullptr;
  bool shown = false;  // the first show has completed and kSettled is posted
};

ModeWindow* WindowOf(HWND dialog) {
  return reinterpret_cast<ModeWindow*>(::GetWindowLongPtrA(dialog, DWLP_USER));
}

// The button a control id of dialog 107 names.
std::optional<ModeButton> ButtonOf(int id) {
  switch (id) {
    case IDC_CW:
      return ModeButton::kCw;
    case IDC_SSB:
      return ModeButton::kSsb;
    case IDC_RTTY45:
      return ModeButton::kRtty45;
  }
  return std::nullopt;
}

void StartUp(HWND dialog, ModeWindow* window) {
  if (!window->events->Opened(dialog)) {
    // A close came before the window existed.
    ::EndDialog(dialog, IDCANCEL);
    return;
  }
  int left = 0;
  int top = 0;
  window->events->InitialPosition(&left, &top);
  ::SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  window->brush = ::CreateSolidBrush(kBackground);
  // Loaded once here: the default handling of WM_SETCURSOR loads the shape
  // from the window system's resources whenever the pointer moves over the
  // caption, and a resource lookup takes the loader lock, which an unload
  // holds while it waits for this thread.
  window->arrow = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  // A click looks the host up in steps that take the loader lock the first
  // time they run in the process: gone through once here, so that no click
  // needs that lock. Nothing here calls the host, whose object may live on a
  // thread that is busy.
  win32::PrepareHostLookup();
  HICON icon = ::LoadIconA(static_cast<HINSTANCE>(win32::ResourceModule()),
                           MAKEINTRESOURCEA(IDI_BAUD));
  ::SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

// One round of waiting until the window is up: paints what is still unpainted
// and goes round the loop again while messages are queued, or for the first
// quiet rounds; then releases the reset.
void SettleRound(HWND dialog, ModeWindow* window, WPARAM round) {
  ::UpdateWindow(dialog);
  const bool busy = HIWORD(::GetQueueStatus(QS_ALLINPUT)) != 0;
  if (round + 1 < kMostRounds && (busy || round + 1 < kQuietRounds) &&
      ::PostMessageA(dialog, kSettled, round + 1, 0)) {
    return;
  }
  window->platform->WindowSettled();
}

// A menu of the window or a move of it that the operator has open runs a
// loop of its own on this thread, and the dialog would end only once the
// operator ends that loop. A close request (the unload waits for it) ends
// both first: the menu directly, the move by taking the mouse away and, for
// a move made with the keyboard, by Esc.
void EndOperatorLoops(HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetCurrentThreadId(), &info)) return;
  if ((info.flags & GUI_INMENUMODE) != 0) ::EndMenu();
  if ((info.flags & GUI_INMOVESIZE) != 0) {
    ::ReleaseCapture();
    ::PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  }
}

INT_PTR CALLBACK ModeWindowProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    switch (message) {
      case WM_INITDIALOG: {
        auto* window = reinterpret_cast<ModeWindow*>(lparam);
        ::SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        StartUp(dialog, window);
        return TRUE;  // the dialog manager sets the focus: RTTY45
      }
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORMSGBOX: {
        ModeWindow* window = WindowOf(dialog);
        if (window == nullptr || window->brush == nullptr) return FALSE;
        HDC dc = reinterpret_cast<HDC>(wparam);
        ::SetTextColor(dc, kText);
        ::SetBkColor(dc, kBackground);
        return reinterpret_cast<INT_PTR>(window->brush);
      }
      case WM_SETCURSOR: {
        ModeWindow* window = WindowOf(dialog);
        RECT frame;
        if (window != nullptr && ::GetWindowRect(dialog, &frame)) {
          window->events->PointerOver(frame.left, frame.top);
        }
        if (window == nullptr || window->arrow == nullptr) return FALSE;
        ::SetCursor(window->arrow);
        ::SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      case WM_COMMAND: {
        const int id = LOWORD(wparam);
        if (HIWORD(wparam) != BN_CLICKED) return FALSE;
        if (const std::optional<ModeButton> button = ButtonOf(id)) {
          if (ModeWindow* window = WindowOf(dialog)) window->events->Clicked(*button);
          return TRUE;
        }
        if (id == IDCANCEL || id == IDOK) {
          ::EndDialog(dialog, id);
          return TRUE;
        }
        return FALSE;
      }
      case WM_CLOSE:
        EndOperatorLoops(dialog);
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      case WM_WINDOWPOSCHANGED: {
        const auto* change = reinterpret_cast<const WINDOWPOS*>(lparam);
        ModeWindow* window = WindowOf(dialog);
        if (window != nullptr && !window->shown && (change->flags & SWP_SHOWWINDOW)) {
          window->shown = true;
          // Without the message, RunModeWindow releases the reset when the
          // dialog ends.
          ::PostMessageA(dialog, kSettled, 0, 0);
        }
        return FALSE;
      }
      case kSettled:
        if (ModeWindow* window = WindowOf(dialog)) SettleRound(dialog, window, wparam);
        return TRUE;
    }
  } catch (...) {
    // The window carries on; the failed step has no effect.
  }
  return FALSE;
}

struct OtherDialogs {
  HWND window;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectOtherDialogs(HWND candidate, LPARAM data) {
  auto* dialogs = reinterpret_cast<OtherDialogs*>(data);
  char name[16] = {};
  ::GetClassNameA(candidate, name, sizeof name);
  if (candidate != dialogs->window && std::strcmp(name, "#32770") == 0) {
    dialogs->found.push_back(candidate);
  }
  return TRUE;
}

}  // namespace

void Win32Platform::RunModeWindow(ModeWindowEvents* events) {
  ModeWindow window{events, this};
  ::DialogBoxParamA(static_cast<HINSTANCE>(win32::ResourceModule()),
                    MAKEINTRESOURCEA(IDD_BAUD), nullptr, ModeWindowProc,
                    reinterpret_cast<LPARAM>(&window));
  WindowSettled();  // no window any more: nothing to wait for
  if (window.brush != nullptr) ::DeleteObject(window.brush);
}

void Win32Platform::CloseWindow(void* window) {
  if (win32::ProcessExiting()) return;  // its thread is gone
  HWND dialog = static_cast<HWND>(window);
  // A message box of a failed click (ShowError) runs its own modal loop on
  // the window's thread; it is closed first, or the window's dialog could not
  // end before the operator answered it.
  OtherDialogs boxes{dialog, {}};
  if (const DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr)) {
    ::EnumThreadWindows(thread, &CollectOtherDialogs, reinterpret_cast<LPARAM>(&boxes));
  }
  for (HWND box : boxes.found) ::SendMessageA(box, WM_CLOSE, 0, 0);
  // Synchronous: returns once the window's thread has handled the request,
  // which ends its dialog. A window that is already gone answers at once.
  ::SendMessageA(dialog, WM_CLOSE, 0, 0);
}

}  // namespace velkaro
