// The stand-in import slot for GetTickCount64 (port/win32_xp_imports.cc),
// linked into this program as into every shipped binary: a call to
// GetTickCount64 goes through it and reaches the real function where Windows
// has one, as under Wine.

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(XpImportsTest, GetTickCount64GoesThroughTheSlotToTheRealFunction) {
  using TickCountFunction = ULONGLONG(WINAPI*)();
  const auto real = reinterpret_cast<TickCountFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
  ASSERT_NE(real, nullptr);
  const ULONGLONG before = real();
  const ULONGLONG first = ::GetTickCount64();   // resolves the slot
  const ULONGLONG second = ::GetTickCount64();  // through the resolved slot
  const ULONGLONG after = real();
  EXPECT_LE(before, first);
  EXPECT_LE(first, second);
  EXPECT_LE(second, after);
}

}  // namespace
