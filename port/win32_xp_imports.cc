// Stand-ins for the Windows functions that the statically linked runtime
// calls but Windows XP's kernel32 lacks, so that every shipped binary loads on
// XP. Today that is GetTickCount64, which the thread library (winpthreads)
// uses for its timed waits. This file defines the import slot itself
// (__imp__GetTickCount64@0), so the linker takes it in place of kernel32's
// entry: the first call looks the real function up and uses it where Windows
// has it (Vista and later); on XP the slot points at a 64-bit count built from
// GetTickCount. Link it as an object into each binary, never from an archive,
// so it is seen before the runtime's libraries ask for the name.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "port/tick_count64.h"

namespace {

using TickCountFunction = ULONGLONG(WINAPI*)();

// The last count returned (port/tick_count64.h); any call within 49.7 days
// of the previous one keeps it right.
volatile LONGLONG last_tick = 0;

ULONGLONG WINAPI ExtendedTickCount() {
  for (;;) {
    // The compare-exchange is the cmpxchg8b instruction, not a kernel32 call.
    const LONGLONG seen = InterlockedCompareExchange64(&last_tick, 0, 0);
    const LONGLONG next = static_cast<LONGLONG>(
        velkaro::win32::ExtendTickCount(static_cast<uint64_t>(seen), ::GetTickCount()));
    if (InterlockedCompareExchange64(&last_tick, next, seen) == seen) {
      return static_cast<ULONGLONG>(next);
    }
  }
}

ULONGLONG WINAPI FirstTickCount();

}  // namespace

// The import slot the runtime's code calls through.
extern "C" {
TickCountFunction velkaro_get_tick_count64_slot __asm__("__imp__GetTickCount64@0") =
    FirstTickCount;
}

namespace {

ULONGLONG WINAPI FirstTickCount() {
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const FARPROC real = kernel != nullptr ? ::GetProcAddress(kernel, "GetTickCount64") : nullptr;
  // Every thread that gets here picks the same function; storing a pointer
  // is atomic on x86.
  const TickCountFunction chosen =
      real != nullptr ? reinterpret_cast<TickCountFunction>(reinterpret_cast<void*>(real))
                      : ExtendedTickCount;
  velkaro_get_tick_count64_slot = chosen;
  return chosen();
}

}  // namespace
