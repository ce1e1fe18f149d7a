// The mode-switch window commanding a host under Wine: this program plays the
// host, with an automation object registered under the ProgID
// "Zelvo2.Application" (HKCR) and in the running object table, whose method
// 16 records the text it is given. The host lives on a thread of its own, a
// single-threaded apartment that pumps messages all the time, as a host's
// user-interface thread does; the window's thread calls into it (and releases
// its proxy) through those messages.

// <windows.h> comes before the other Windows headers.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/win32/plugin_host.h"

namespace velkaro::wintest {
namespace {

// {6E1F3A52-9C0B-4D7E-8A41-2F5B7C9D0E13}
constexpr CLSID kHostClass = {
    0x6e1f3a52, 0x9c0b, 0x4d7e, {0x8a, 0x41, 0x2f, 0x5b, 0x7c, 0x9d, 0x0e, 0x13}};
constexpr char kHostClassText[] = "{6E1F3A52-9C0B-4D7E-8A41-2F5B7C9D0E13}";

class FakeHost final : public IDispatch {
 public:
  // Texts received through method 16, in order; a call of any other form is
  // recorded as "unexpected call". (Whether the caller asked for a result
  // cannot be seen here: the marshalling stub always passes a VARIANT.)
  std::vector<std::string> Commands() {
    std::lock_guard<std::mutex> hold(lock_);
    return commands_;
  }
  // A command the host refuses, with an exception description; set before
  // the host starts.
  std::string refuse;

  // Calls of QueryInterface so far, from COM or a caller.
  int QueryCount() const { return queries_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    ++queries_;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID,
                                          DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID method, REFIID, LCID, WORD flags,
                                   DISPPARAMS* parameters, VARIANT*, EXCEPINFO* exception,
                                   UINT*) override {
    if (method != 16 || flags != DISPATCH_METHOD || parameters == nullptr ||
        parameters->cArgs != 1 || parameters->cNamedArgs != 0 ||
        parameters->rgvarg[0].vt != VT_BSTR) {
      Record("unexpected call");
      return DISP_E_MEMBERNOTFOUND;
    }
    const BSTR text = parameters->rgvarg[0].bstrVal;
    char narrow[256] = {};
    ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(::SysStringLen(text)), narrow,
                          sizeof narrow - 1, nullptr, nullptr);
    Record(narrow);
    if (refuse == narrow && exception != nullptr) {
      *exception = {};
      exception->scode = E_FAIL;
      exception->bstrDescription = ::SysAllocString(L"The radio is not connected");
      return DISP_E_EXCEPTION;
    }
    return S_OK;
  }

 private:
  void Record(const std::string& command) {
    std::lock_guard<std::mutex> hold(lock_);
    commands_.push_back(command);
  }

  std::mutex lock_;
  std::vector<std::string> commands_;
  std::atomic<ULONG> references_{1};
  std::atomic<int> queries_{0};
};

// The running host: registers its object, pumps until stopped, then revokes
// it and leaves COM.
class HostThread {
 public:
  explicit HostThread(FakeHost* host) : host_(host) {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> hold(lock_);
    started_.wait(hold, [this] { return state_ != 0; });
  }
  ~HostThread() {
    ::PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  bool registered() const { return state_ == 1; }

 private:
  void Run() {
    ::CoInitialize(nullptr);
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // make the queue
    thread_id_ = ::GetCurrentThreadId();
    DWORD registration = 0;
    const bool ok = SUCCEEDED(
        ::RegisterActiveObject(host_, kHostClass, ACTIVEOBJECT_STRONG, &registration));
    {
      std::lock_guard<std::mutex> hold(lock_);
      state_ = ok ? 1 : 2;
    }
    started_.notify_all();
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    if (ok) ::RevokeActiveObject(registration, nullptr);
    ::CoUninitialize();
  }

  FakeHost* host_;
  std::mutex lock_;
  std::condition_variable started_;
  std::atomic<int> state_{0};
  DWORD thread_id_ = 0;
  std::thread thread_;
};

// The host's ProgID, "Zelvo2.Application", naming the fake host's class.
bool RegisterHostProgId() {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, "Zelvo2.Application\\CLSID", 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kHostClassText),
                   sizeof kHostClassText);
  ::RegCloseKey(key);
  return true;
}

void UnregisterHostProgId() {
  ::RegDeleteKeyA(HKEY_CLASSES_ROOT, "Zelvo2.Application\\CLSID");
  ::RegDeleteKeyA(HKEY_CLASSES_ROOT, "Zelvo2.Application");
}

// Ends the process with status 3 when an unload has not returned within 10 s,
// so that a hang fails in seconds, not on the test's timeout. Made before
// the unload takes the loader lock, which a thread needs to start; the
// unload is over at Done() or when it goes.
class UnloadWatchdog {
 public:
  UnloadWatchdog()
      : thread_([this] {
          watching_ = true;
          for (int waited = 0; waited < 10000 && !done_; waited += 50) ::Sleep(50);
          if (!done_) {
            std::fprintf(stderr, "the unload still waits for the window after 10 s\n");
            std::fflush(stderr);
            ::TerminateProcess(::GetCurrentProcess(), 3);
          }
        }) {
    while (!watching_) ::Sleep(1);
  }
  ~UnloadWatchdog() { Done(); }
  UnloadWatchdog(const UnloadWatchdog&) = delete;
  UnloadWatchdog& operator=(const UnloadWatchdog&) = delete;
  void Done() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> watching_{false}, done_{false};
  std::thread thread_;
};

struct ThreadWindows {
  HWND window;
  std::vector<HWND> others;
};

BOOL CALLBACK CollectOther(HWND w, LPARAM data) {
  auto* f = reinterpret_cast<ThreadWindows*>(data);
  if (w != f->window && ::IsWindowVisible(w)) f->others.push_back(w);
  return TRUE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM data) {
  char text[256] = {};
  ::GetWindowTextA(child, text, sizeof text);
  *reinterpret_cast<std::string*>(data) += std::string(text) + "|";
  return TRUE;
}

class HostAutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterHostProgId());
    ASSERT_TRUE(plugin_.loaded());
    plugin_.Reset(0, "UA1AAA");
    window_ = WaitForWindow(kModeWindowCaption);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    plugin_.Unload();
    host_thread_.reset();
    UnregisterHostProgId();
  }

  void StartHost() {
    host_thread_ = std::make_unique<HostThread>(&host_);
    ASSERT_TRUE(host_thread_->registered());
  }
  void StopHost() { host_thread_.reset(); }

  // A click as the button reports it.
  void Click(int id) {
    ::PostMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window_, id)));
  }
  // A click whose handling is over when this returns; only while no host
  // runs (a call out of a sent message is refused by COM).
  void ClickAndWait(int id) {
    ::SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window_, id)));
  }
  bool WaitForCommands(size_t count) {
    return WaitFor([&] { return host_.Commands().size() >= count; });
  }

  // Visible windows of the window's thread besides the window itself.
  std::vector<HWND> OtherWindowsOfTheWindowThread() {
    ThreadWindows found{window_, {}};
    ::EnumThreadWindows(::GetWindowThreadProcessId(window_, nullptr), &CollectOther,
                        reinterpret_cast<LPARAM>(&found));
    return found.others;
  }

  ScratchFolder folder_{"host-automation"};
  FakeHost host_;  // outlives its thread
  Plugin plugin_;
  std::unique_ptr<HostThread> host_thread_;
  HWND window_ = nullptr;
};

TEST_F(HostAutomationTest, EachButtonSendsItsCommandsInOrder) {
  StartHost();
  Click(1004);
  ASSERT_TRUE(WaitForCommands(1));
  Click(1005);
  ASSERT_TRUE(WaitForCommands(2));
  // RTTY45 through the button itself.
  ::PostMessageA(::GetDlgItem(window_, 1003), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitForCommands(4));
  EXPECT_EQ(host_.Commands(),
            (std::vector<std::string>{"<MODE:CW>", "<MODE:SSB>", "<MODE:RTTY>",
                                      "<BAUDRATE:45.45>"}));
}

// Opening the window prepares the click's look-up without calling the host:
// a host whose object's thread is busy would hold up the contest start.
TEST_F(HostAutomationTest, OpeningTheWindowCallsNothingOfTheHost) {
  StartHost();
  plugin_.Unload();
  ASSERT_TRUE(WaitFor([] { return WindowsNamed(kModeWindowCaption).empty(); }));
  const int queries = host_.QueryCount();
  Plugin again;
  ASSERT_TRUE(again.loaded());
  ASSERT_EQ(again.Reset(0, "UA1AAA"), 1);
  window_ = WaitForWindow(kModeWindowCaption);
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(host_.QueryCount(), queries);
  // The first click reaches the host.
  Click(1004);
  ASSERT_TRUE(WaitForCommands(1));
  again.Unload();
}

TEST_F(HostAutomationTest, NoHostRunningSendsNothingAndShowsNothing) {
  ClickAndWait(1003);
  ClickAndWait(1004);
  EXPECT_TRUE(host_.Commands().empty());
  EXPECT_TRUE(OtherWindowsOfTheWindowThread().empty());

  // The host starts later: the next click reaches it.
  StartHost();
  Click(1005);
  ASSERT_TRUE(WaitForCommands(1));
  EXPECT_EQ(host_.Commands(), std::vector<std::string>{"<MODE:SSB>"});

  // And after it has gone again, nothing.
  StopHost();
  ClickAndWait(1004);
  EXPECT_EQ(host_.Commands().size(), 1u);
  EXPECT_TRUE(OtherWindowsOfTheWindowThread().empty());
}

TEST_F(HostAutomationTest, RefusedCommandShowsTheHostsErrorAndStopsTheClick) {
  host_.refuse = "<MODE:RTTY>";
  StartHost();
  Click(1003);
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    std::vector<HWND> others = OtherWindowsOfTheWindowThread();
    box = others.empty() ? nullptr : others.front();
    return box != nullptr;
  }));
  std::string texts;
  ::EnumChildWindows(box, &CollectText, reinterpret_cast<LPARAM>(&texts));
  EXPECT_NE(texts.find("The radio is not connected"), std::string::npos) << texts;
  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }));
  // The click ended at the refused command; the window works on.
  Click(1004);
  ASSERT_TRUE(WaitForCommands(2));
  EXPECT_EQ(host_.Commands(), (std::vector<std::string>{"<MODE:RTTY>", "<MODE:CW>"}));
}

TEST_F(HostAutomationTest, UnloadWhileTheErrorBoxIsOpenClosesBoth) {
  host_.refuse = "<MODE:CW>";
  StartHost();
  Click(1004);
  ASSERT_TRUE(WaitFor([&] { return !OtherWindowsOfTheWindowThread().empty(); }));
  HWND box = OtherWindowsOfTheWindowThread().front();
  // The box shows before its set-up is over, and that set-up takes the
  // loader lock, which an unload holds while it waits for the window: the
  // box is open once its thread answers messages, as when the operator sees
  // it.
  DWORD_PTR ignored = 0;
  ASSERT_NE(::SendMessageTimeoutA(box, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored), 0);
  plugin_.Unload();  // a hang here fails on the timeout
  EXPECT_FALSE(::IsWindow(box));
  EXPECT_FALSE(::IsWindow(window_));
}

// A host whose automation object lives on the thread that unloads the
// plug-in, as a host's user-interface thread may both own it and unload. A
// click calls in while that thread is busy, and the thread then unloads the
// plug-in before it has answered: the unload answers the call while it waits
// for the window, and ends.
TEST_F(HostAutomationTest, UnloadWhileAClickWaitsForTheUnloadingThread) {
  ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  DWORD registration = 0;
  ASSERT_TRUE(SUCCEEDED(
      ::RegisterActiveObject(&host_, kHostClass, ACTIVEOBJECT_STRONG, &registration)));
  Click(1003);
  // Busy: this thread handles no message until the click's first call to the
  // host has arrived in its queue.
  ASSERT_TRUE(WaitFor([] { return (::GetQueueStatus(QS_POSTMESSAGE) >> 16) != 0; }));
  ::Sleep(200);
  {
    UnloadWatchdog watchdog;
    plugin_.Unload();
  }
  EXPECT_FALSE(::IsWindow(window_));
  // Whatever of the click had reached the host stands; once the unload
  // asked the window to close, nothing more was sent.
  const std::vector<std::string> commands = host_.Commands();
  EXPECT_TRUE(commands.empty() || commands == std::vector<std::string>{"<MODE:RTTY>"})
      << commands.size();
  ::RevokeActiveObject(registration, nullptr);
  ::CoUninitialize();
}

// The first click of a process looks the host up in steps that take the
// loader lock the first time they run (COM's start, the ProgID in the
// registry, the running object table), and an unload holds that lock while
// it waits for the window: the plug-in freed right after that click waited
// for good. Each case runs in a process of its own (see CMakeLists.txt), so
// that its click is the process's first.
void FreeRightAfterTheFirstClick(bool host_on_this_thread) {
  ScratchFolder folder("first-click");
  ASSERT_TRUE(RegisterHostProgId());
  FakeHost host;
  DWORD registration = 0;
  if (host_on_this_thread) {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ASSERT_TRUE(SUCCEEDED(
        ::RegisterActiveObject(&host, kHostClass, ACTIVEOBJECT_STRONG, &registration)));
  }
  {
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    plugin.Reset(0, "UA1AAA");
    const HWND window = WaitForWindow(kModeWindowCaption);
    ASSERT_NE(window, nullptr);
    UnloadWatchdog watchdog;
    ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, 1004)));
    // A tenth of a millisecond: the window's thread is then inside the
    // click's first steps.
    LARGE_INTEGER frequency, start, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    do {
      ::QueryPerformanceCounter(&now);
    } while ((now.QuadPart - start.QuadPart) * 10000 < frequency.QuadPart);
    plugin.Unload();
    watchdog.Done();
    EXPECT_FALSE(::IsWindow(window));
  }
  if (host_on_this_thread) {
    ::RevokeActiveObject(registration, nullptr);
    ::CoUninitialize();
  }
  UnregisterHostProgId();
}

TEST(FreeRightAfterTheFirstClick, WithTheHostOnTheUnloadingThread) {
  FreeRightAfterTheFirstClick(true);
}

TEST(FreeRightAfterTheFirstClick, WithNoHostRunning) {
  FreeRightAfterTheFirstClick(false);
}

}  // namespace
}  // namespace velkaro::wintest
