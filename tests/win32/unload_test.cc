// Unloading the DLL while its mode-switch window thread is starting, opening
// or open: FreeLibrary must close the window and return, and no thread may
// run the unloaded code afterwards (a crash ends the process under Wine with
// a failure status). Also the process ending with the window open or while
// it opens.
//
// With --exit-mode the two ExitProcess cases end this process themselves;
// ctest then judges the exit status.

// <windows.h> comes before the other Windows headers.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/win32/plugin_host.h"

namespace velkaro::wintest {
namespace {

bool exit_mode = false;

int ThreadsOfThisProcess() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

// Kernel handles of this process, from the system's handle table (Wine's
// GetProcessHandleCount gives 0).
int HandlesOfThisProcess() {
  struct Entry {
    ULONG process;
    UCHAR type;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return -1;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const LONG status =
        query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<LONG>(0xC0000004)) {  // the buffer is too small
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return -1;
    break;
  }
  ULONG count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG));
  int mine = 0;
  for (ULONG i = 0; i < count; ++i) {
    if (entries[i].process == ::GetCurrentProcessId()) ++mine;
  }
  return mine;
}

// TLS slots the process can still take (1088 at most).
int FreeTlsSlots() {
  std::vector<DWORD> taken;
  for (DWORD slot; (slot = ::TlsAlloc()) != TLS_OUT_OF_INDEXES && taken.size() < 2000;)
    taken.push_back(slot);
  for (DWORD slot : taken) ::TlsFree(slot);
  return static_cast<int>(taken.size());
}

class UnloadTest : public ::testing::Test {
 protected:
  ScratchFolder folder_{"unload"};
};

// Ends the process with status 3 when an unload takes longer than its limit.
// The watching thread is running before the first unload: a thread started
// while FreeLibrary holds the loader lock would not start before it is over.
class UnloadWatchdog {
 public:
  UnloadWatchdog() {
    armed_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    done_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    started_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = ::CreateThread(nullptr, 0, &UnloadWatchdog::Watch, this, 0, nullptr);
    ::WaitForSingleObject(started_, 10000);
  }
  ~UnloadWatchdog() {
    stop_ = true;
    ::SetEvent(armed_);
    ::SetEvent(done_);
    ::WaitForSingleObject(thread_, 10000);
    for (HANDLE handle : {thread_, armed_, done_, started_}) ::CloseHandle(handle);
  }

  // FreeLibrary under watch; returns its milliseconds.
  DWORD Free(HMODULE module, const char* what, int cycle) {
    what_ = what;
    cycle_ = cycle;
    ::ResetEvent(done_);
    ::SetEvent(armed_);
    const DWORD start = ::GetTickCount();
    ::FreeLibrary(module);
    const DWORD took = ::GetTickCount() - start;
    ::ResetEvent(armed_);
    ::SetEvent(done_);
    return took;
  }

 private:
  static constexpr DWORD kLimitMs = 2000;

  static DWORD WINAPI Watch(void* self) {
    auto* dog = static_cast<UnloadWatchdog*>(self);
    ::SetEvent(dog->started_);
    while (!dog->stop_) {
      ::WaitForSingleObject(dog->armed_, INFINITE);
      if (dog->stop_) break;
      if (::WaitForSingleObject(dog->done_, kLimitMs) == WAIT_TIMEOUT) {
        std::fprintf(stderr,
                     "FreeLibrary after %s still waiting after %lu ms, cycle %d\n",
                     dog->what_, kLimitMs, dog->cycle_);
        std::fflush(stderr);
        ::TerminateProcess(::GetCurrentProcess(), 3);
      }
      // Wait for the next arming.
      while (!dog->stop_ && ::WaitForSingleObject(dog->armed_, 0) == WAIT_OBJECT_0 &&
             ::WaitForSingleObject(dog->done_, 0) == WAIT_OBJECT_0) {
        ::Sleep(1);
      }
    }
    return 0;
  }

  HANDLE armed_;
  HANDLE done_;
  HANDLE started_;
  HANDLE thread_;
  volatile bool stop_ = false;
  const char* volatile what_ = "";
  volatile int cycle_ = 0;
};

// The entry points of a freshly loaded library.
struct LoadedPlugin {
  HMODULE module = ::LoadLibraryA(PluginPath().c_str());
  ResetFn* reset = Find<ResetFn>("ResetStats0");
  ResultFn* result = Find<ResultFn>("GetResult0");

  template <typename Function>
  Function* Find(const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }
  int Reset(int cabrillo) {
    HostDate start{42152.5, 0};
    HostDate end{42153.5, 0};
    return reset("", cabrillo, "UA1RACE", &start, &end, "", "", "", "", "", "", "", "",
                 "", "", 0, 0, 0, 0.0, 0.0, "", "", "");
  }
};

// Confirms the Cabrillo header form with OK once it shows, on a thread of its
// own, while the host's thread sits in ResetStats0.
DWORD WINAPI ConfirmHeaderForm(void*) {
  HWND form = WaitForWindow(kFormCaption, 20);
  if (form == nullptr) return 1;
  ::PostMessageA(form, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(form, IDOK)));
  return 0;
}

// What the host does between loading the library and freeing it at once.
enum class BeforeUnload { kReset, kTwoResets, kCabrilloReset, kResetAndResult };

// These run in a process of their own (see CMakeLists.txt), which has shown
// no window before, as a host that frees the plug-in right after starting a
// contest: the window's first show and activation happen in that moment.
void FreeRightAfter(BeforeUnload step, const char* what) {
  UnloadWatchdog watchdog;
  const int threads_before = ThreadsOfThisProcess();
  for (int cycle = 0; cycle < 20; ++cycle) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.reset, nullptr) << cycle;
    ASSERT_NE(plugin.result, nullptr) << cycle;
    const DWORD reset_start = ::GetTickCount();
    switch (step) {
      case BeforeUnload::kReset:
        ASSERT_EQ(plugin.Reset(0), 1);
        break;
      case BeforeUnload::kTwoResets:
        ASSERT_EQ(plugin.Reset(0), 1);
        ASSERT_EQ(plugin.Reset(0), 1);
        break;
      case BeforeUnload::kCabrilloReset: {
        HANDLE confirm =
            ::CreateThread(nullptr, 0, &ConfirmHeaderForm, nullptr, 0, nullptr);
        ASSERT_NE(confirm, nullptr);
        ASSERT_EQ(plugin.Reset(1), 1);
        DWORD confirmed = 1;
        ::WaitForSingleObject(confirm, 20000);
        ::GetExitCodeThread(confirm, &confirmed);
        ::CloseHandle(confirm);
        ASSERT_EQ(confirmed, 0u) << "no header form, cycle " << cycle;
        break;
      }
      case BeforeUnload::kResetAndResult: {
        ASSERT_EQ(plugin.Reset(0), 1);
        int points = 7;
        ASSERT_NE(plugin.result(&points), nullptr);
        EXPECT_EQ(points, 0);
        break;
      }
    }
    // The reset waited for the window's start, no longer (a hang shows here
    // as a ctest timeout, a slow window as a failure).
    if (step != BeforeUnload::kCabrilloReset) {
      EXPECT_LT(::GetTickCount() - reset_start, 10000u) << cycle;
    }
    const DWORD took = watchdog.Free(plugin.module, what, cycle);
    EXPECT_LT(took, 2000u) << cycle;
    EXPECT_TRUE(WindowsNamed(kModeWindowCaption).empty()) << "left open, cycle " << cycle;
    // A thread left in unloaded code would crash the process by now.
    ::Sleep(300);
  }
  EXPECT_TRUE(WaitFor([&] { return ThreadsOfThisProcess() <= threads_before; }))
      << ThreadsOfThisProcess() << " threads, " << threads_before << " before";
}

TEST_F(UnloadTest, FreeRightAfterReset) { FreeRightAfter(BeforeUnload::kReset, "reset"); }

TEST_F(UnloadTest, FreeRightAfterTwoResets) {
  FreeRightAfter(BeforeUnload::kTwoResets, "two resets");
}

TEST_F(UnloadTest, FreeRightAfterCabrilloReset) {
  FreeRightAfter(BeforeUnload::kCabrilloReset, "a reset with the header form");
}

TEST_F(UnloadTest, FreeRightAfterResetAndResult) {
  FreeRightAfter(BeforeUnload::kResetAndResult, "a reset and a result");
}

TEST_F(UnloadTest, TwoHundredCyclesOfLoadResetFree) {
  // A host has windows of its own before it loads plug-ins.
  HWND host = ::CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  const int threads_before = ThreadsOfThisProcess();
  int opened = 0;
  for (int cycle = 0; cycle < 200; ++cycle) {
    HMODULE module = ::LoadLibraryA(PluginPath().c_str());
    ASSERT_NE(module, nullptr) << cycle;
    auto reset = reinterpret_cast<ResetFn*>(
        reinterpret_cast<void*>(::GetProcAddress(module, "ResetStats0")));
    ASSERT_NE(reset, nullptr);
    HostDate start{42152.5, 0};
    HostDate end{42153.5, 0};
    ASSERT_EQ(reset("", 0, "UA1AAA", &start, &end, "", "", "", "", "", "", "", "", "", "",
                    0, 0, 0, 0.0, 0.0, "", "", ""),
              1);
    switch (cycle % 4) {
      case 0:  // the window is open
        ASSERT_NE(WaitForWindow(kModeWindowCaption), nullptr) << cycle;
        ++opened;
        break;
      case 1:  // the thread may be anywhere in its start
        ::Sleep(static_cast<DWORD>(cycle % 7));
        break;
      case 2:  // the thread has most likely not started
        break;
      case 3:  // the window was just created
        WaitFor([] { return !WindowsNamed(kModeWindowCaption).empty(); }, 5);
        break;
    }
    ASSERT_TRUE(::FreeLibrary(module)) << cycle;
    ASSERT_TRUE(WindowsNamed(kModeWindowCaption).empty()) << "left open, cycle " << cycle;
  }
  EXPECT_EQ(opened, 50);
  // Every window thread ends once the loader lets it.
  EXPECT_TRUE(WaitFor([&] { return ThreadsOfThisProcess() <= threads_before; }))
      << ThreadsOfThisProcess() << " threads, " << threads_before << " before";
  ::DestroyWindow(host);
}

// A host that loads and frees its plug-ins often (each time the operator
// switches contests, say) over a long session: every load and unload gives
// back what it took. A TLS slot kept at every load would make the host's
// own TlsAlloc fail, and its loads abort, after about a thousand cycles.
TEST_F(UnloadTest, LoadsAndUnloadsGiveBackTlsSlotsAndHandles) {
  auto cycle = [](bool contest) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.reset, nullptr);
    if (contest) {
      ASSERT_EQ(plugin.Reset(0), 1);
      ASSERT_NE(WaitForWindow(kModeWindowCaption), nullptr);
    }
    ASSERT_TRUE(::FreeLibrary(plugin.module));
  };
  for (bool contest : {false, true}) {
    // The first cycles load system libraries and fill caches for good.
    for (int i = 0; i < 3; ++i) cycle(contest);
    ::Sleep(300);
    const int tls_before = FreeTlsSlots();
    const int handles_before = HandlesOfThisProcess();
    ASSERT_GT(handles_before, 0);
    const int cycles = contest ? 30 : 200;
    for (int i = 0; i < cycles; ++i) cycle(contest);
    ::Sleep(300);
    EXPECT_GE(FreeTlsSlots(), tls_before) << (contest ? "with" : "without") << " a contest";
    // The C++ runtime's lock for its exception tables is a semaphore that it
    // never closes: one handle a load. Anything more a cycle is a leak of
    // ours (a handle of Wine's own may come and go).
    EXPECT_LE(HandlesOfThisProcess(), handles_before + cycles + cycles / 10)
        << handles_before << " handles before " << cycles << " cycles "
        << (contest ? "with" : "without") << " a contest";
  }
}

// A message of the host's own, handled inside a dialog of the plug-in on the
// host's thread, frees the plug-in: here a timer, as a shutdown notice or a
// posted command might. The dialog's loop went on in unmapped code (an access
// violation Wine swallows, and the call never returned). Now the dialog ends
// as the operator closes it, the call returns, and the library is unloaded
// then, its mode window closed.
HMODULE module_to_free = nullptr;
std::atomic<bool> freed_by_the_host{false};

VOID CALLBACK FreeFromTheHostsTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  ::FreeLibrary(module_to_free);
  freed_by_the_host = true;
}

struct DialogCloser {
  DWORD host_thread;
  static BOOL CALLBACK Close(HWND window, LPARAM) {
    char name[32] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32770") == 0 && ::IsWindowVisible(window))
      ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
    return TRUE;
  }
  // The operator closes the dialog once the host has freed the plug-in.
  static DWORD WINAPI Run(void* self) {
    const DWORD thread = static_cast<DialogCloser*>(self)->host_thread;
    if (!WaitFor([] { return freed_by_the_host.load(); }, 20)) return 1;
    ::Sleep(200);  // the dialog handles a few more messages first
    ::EnumThreadWindows(thread, &Close, 0);
    return 0;
  }
};

TEST_F(UnloadTest, FreeWhileADialogOfTheHeaderFormOrTheSetupIsOpen) {
  UnloadWatchdog watchdog;  // running before any unload
  for (const bool header_form : {true, false}) {
    const char* what = header_form ? "the header form" : "the setup message";
    LoadedPlugin plugin;
    ASSERT_NE(plugin.reset, nullptr);
    auto* setup = plugin.Find<host_api::SetupFn>("SetupSet0");
    ASSERT_NE(setup, nullptr);
    module_to_free = plugin.module;
    freed_by_the_host = false;
    DialogCloser closer{::GetCurrentThreadId()};
    HANDLE operator_thread =
        ::CreateThread(nullptr, 0, &DialogCloser::Run, &closer, 0, nullptr);
    ASSERT_NE(operator_thread, nullptr);
    ASSERT_NE(::SetTimer(nullptr, 0, 300, &FreeFromTheHostsTimer), 0u);
    // A dialog left in unmapped code never returns: the ctest timeout.
    if (header_form) {
      EXPECT_EQ(plugin.Reset(1), 1) << what;
    } else {
      setup();
    }
    EXPECT_TRUE(freed_by_the_host) << what;
    ::WaitForSingleObject(operator_thread, 20000);
    ::CloseHandle(operator_thread);
    char name[MAX_PATH] = {};
    EXPECT_EQ(::GetModuleFileNameA(plugin.module, name, sizeof name), 0u)
        << what << ": still loaded";
    EXPECT_TRUE(WindowsNamed(kModeWindowCaption).empty()) << what;
  }
}

// The operator has the mode window's system menu open, or is moving the
// window (as Alt+Space, M does), when the host unloads the plug-in: the
// unload ends the menu or the move and returns at once.
TEST_F(UnloadTest, FreeWhileTheOperatorHasTheMenuOpenOrMovesTheWindow) {
  UnloadWatchdog watchdog;
  const struct {
    UINT command;
    LPARAM key;
    DWORD mode;
    const char* what;
  } kLoops[] = {{SC_KEYMENU, ' ', GUI_INMENUMODE, "the system menu is open"},
                {SC_MOVE, 0, GUI_INMOVESIZE, "the window is being moved"}};
  for (const auto& loop : kLoops) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.reset, nullptr);
    ASSERT_EQ(plugin.Reset(0), 1);
    HWND window = WaitForWindow(kModeWindowCaption);
    ASSERT_NE(window, nullptr);
    const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
    ::PostMessageA(window, WM_SYSCOMMAND, loop.command, loop.key);
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(WaitFor(
        [&] { return ::GetGUIThreadInfo(thread, &info) && (info.flags & loop.mode) != 0; },
        5))
        << loop.what;
    // The loop is under way once the window's thread takes messages in it.
    // While a menu is still being built, its thread looks up the window
    // system's resources, which needs the loader lock that the unload holds:
    // an unload in those few milliseconds would wait for good. That is left
    // open (closing it needs a window that outlives the unload); this test
    // is about a loop the operator keeps open.
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &answer), 0)
        << loop.what;
    EXPECT_LT(watchdog.Free(plugin.module, loop.what, 0), 2000u) << loop.what;
    EXPECT_FALSE(::IsWindow(window)) << loop.what;
  }
}

// Moves the pointer to and fro across the window (its caption, then its
// buttons) until told to stop.
struct PointerMover {
  HWND window;
  std::atomic<bool> stop{false};
  static DWORD WINAPI Run(void* self) {
    auto* mover = static_cast<PointerMover*>(self);
    RECT frame{};
    ::GetWindowRect(mover->window, &frame);
    for (int step = 0; !mover->stop; ++step) {
      const int x = frame.left + 2 + step % std::max<int>(1, frame.right - frame.left - 4);
      const int y = step / 50 % 2 == 0 ? frame.top + 8 : (frame.top + frame.bottom) / 2;
      ::SetCursorPos(x, y);
      ::Sleep(1);
    }
    return 0;
  }
};

// The pointer passes over the mode window while the host unloads the
// plug-in: setting the pointer's shape must not need what the unload holds.
TEST_F(UnloadTest, FreeWhileThePointerMovesOverTheWindow) {
  UnloadWatchdog watchdog;
  for (int cycle = 0; cycle < 20; ++cycle) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.reset, nullptr);
    ASSERT_EQ(plugin.Reset(0), 1);
    HWND window = WaitForWindow(kModeWindowCaption);
    ASSERT_NE(window, nullptr);
    PointerMover mover{window};
    HANDLE thread = ::CreateThread(nullptr, 0, &PointerMover::Run, &mover, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ::Sleep(30);
    EXPECT_LT(watchdog.Free(plugin.module, "the pointer crosses the window", cycle),
              2000u);
    mover.stop = true;
    ::WaitForSingleObject(thread, 5000);
    ::CloseHandle(thread);
  }
}

TEST_F(UnloadTest, ExitProcessWithTheWindowOpen) {
  if (!exit_mode) GTEST_SKIP() << "ends the process: run with --exit-mode";
  HMODULE module = ::LoadLibraryA(PluginPath().c_str());
  ASSERT_NE(module, nullptr);
  auto reset = reinterpret_cast<ResetFn*>(
      reinterpret_cast<void*>(::GetProcAddress(module, "ResetStats0")));
  HostDate start{42152.5, 0};
  reset("", 0, "UA1AAA", &start, &start, "", "", "", "", "", "", "", "", "", "", 0, 0, 0,
        0.0, 0.0, "", "", "");
  ASSERT_NE(WaitForWindow(kModeWindowCaption), nullptr);
  std::fflush(nullptr);
  // The window's thread is killed before the DLL hears of the exit; its
  // unload must not wait for it. A hang fails on the timeout.
  ::ExitProcess(0);
}

TEST_F(UnloadTest, ExitBeforeThreadStarted) {
  if (!exit_mode) GTEST_SKIP() << "ends the process: run with --exit-mode";
  HMODULE module = ::LoadLibraryA(PluginPath().c_str());
  ASSERT_NE(module, nullptr);
  auto reset = reinterpret_cast<ResetFn*>(
      reinterpret_cast<void*>(::GetProcAddress(module, "ResetStats0")));
  HostDate start{42152.5, 0};
  reset("", 0, "UA1AAA", &start, &start, "", "", "", "", "", "", "", "", "", "", 0, 0, 0,
        0.0, 0.0, "", "", "");
  std::fflush(nullptr);
  ::ExitProcess(0);
}

DWORD WINAPI ExitSoon(void*) {
  ::Sleep(15);
  std::fflush(nullptr);
  ::ExitProcess(0);
}

TEST_F(UnloadTest, ExitWhileTheWindowOpens) {
  if (!exit_mode) GTEST_SKIP() << "ends the process: run with --exit-mode";
  HMODULE module = ::LoadLibraryA(PluginPath().c_str());
  ASSERT_NE(module, nullptr);
  auto reset = reinterpret_cast<ResetFn*>(
      reinterpret_cast<void*>(::GetProcAddress(module, "ResetStats0")));
  // Another thread of the host ends the process while the reset waits for
  // the window to come up.
  HANDLE exiter = ::CreateThread(nullptr, 0, &ExitSoon, nullptr, 0, nullptr);
  ASSERT_NE(exiter, nullptr);
  HostDate start{42152.5, 0};
  reset("", 0, "UA1AAA", &start, &start, "", "", "", "", "", "", "", "", "", "", 0, 0, 0,
        0.0, 0.0, "", "", "");
  // The reset may have returned first; the exit comes all the same.
  ::WaitForSingleObject(exiter, 10000);
  ADD_FAILURE() << "the process did not end";
}

}  // namespace
}  // namespace velkaro::wintest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exit-mode") == 0) velkaro::wintest::exit_mode = true;
  }
  return RUN_ALL_TESTS();
}
