#include "port/win32_host_calls.h"

#include <mutex>

#include "port/platform_win32.h"
#include "port/win32_api.h"

void* velkaro_release_code = nullptr;

namespace velkaro::win32 {
namespace {

CriticalSection lock;
int depth = 0;           // counted calls in progress, on any thread
HMODULE held = nullptr;  // the library's reference to itself
FARPROC free_library = nullptr;

}  // namespace

void PrepareHostCalls() {
  free_library = ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "FreeLibrary");
  if (free_library != nullptr) velkaro_release_code = ReleaseCode();
}

void HoldLibraryDuringModalLoop() {
  std::lock_guard<CriticalSection> hold(lock);
  if (depth == 0 || held != nullptr || velkaro_release_code == nullptr) return;
  HMODULE self = nullptr;
  if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&HoldLibraryDuringModalLoop),
                           &self)) {
    held = self;
  }
}

}  // namespace velkaro::win32

using velkaro::win32::depth;
using velkaro::win32::free_library;
using velkaro::win32::held;
using velkaro::win32::lock;

extern "C" void velkaro_EnterHostCall() {
  std::lock_guard<velkaro::win32::CriticalSection> hold(lock);
  ++depth;
}

extern "C" uint64_t velkaro_LeaveHostCall() {
  std::lock_guard<velkaro::win32::CriticalSection> hold(lock);
  if (--depth > 0 || held == nullptr) return 0;
  const uint64_t module = reinterpret_cast<uintptr_t>(held);
  held = nullptr;
  return module |
         (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(free_library)) << 32);
}
