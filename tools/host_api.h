// The plug-in's entry points as the host declares them: full argument lists,
// the host's COleDateTime layout, and the C calling convention (the default of
// both compilers). Shared by every program that loads the built library: the
// replay host and the ABI and Windows test suites.

#ifndef VELKARO_TOOLS_HOST_API_H_
#define VELKARO_TOOLS_HOST_API_H_

#include <cstdint>

namespace velkaro::host_api {

// The host's COleDateTime: day count since 1899-12-30, then the status.
struct HostDate {
  double days = 0.0;
  int32_t status = 0;
};
inline constexpr int32_t kDateValid = 0;
inline constexpr int32_t kDateInvalid = 1;
inline constexpr int32_t kDateNull = 2;

using Text = const char*;

// AddData0 and RemoveData0: own call, call, time, three unused dates, an
// unused number, frequency in Hz, mode, RST sent and received, exchange sent
// and received, ten texts, three ints, two doubles, three texts, band, a
// last text.
using AddFn = int(Text, Text, HostDate*, HostDate*, HostDate*, HostDate*, unsigned,
                  unsigned, Text, Text, Text, Text, Text, Text, Text, Text, Text, Text,
                  Text, Text, Text, Text, Text, int, int, int, double, double, Text, Text,
                  Text, Text, Text);
// ResetStats0: a text, the Cabrillo switch, own call, contest start and end,
// ten texts, three ints, two doubles, three texts.
using ResetFn = int(Text, int, Text, HostDate*, HostDate*, Text, Text, Text, Text, Text,
                    Text, Text, Text, Text, Text, int, int, int, double, double, Text,
                    Text, Text);
// CheckCall0: call, two numbers, mode, ten texts, three ints, two doubles,
// five texts, band, a text, the exchange buffer and the notice buffer.
using CheckCallFn = int(Text, unsigned, unsigned, Text, Text, Text, Text, Text, Text,
                        Text, Text, Text, Text, Text, int, int, int, double, double, Text,
                        Text, Text, Text, Text, Text, Text, char*, char*);
// IsValidExchg0: the received exchange, three texts, three ints.
using ExchangeFn = int(Text, Text, Text, Text, int, int, int);
// GetResult0: the claimed points come back through the pointer.
using ResultFn = const char*(int*);
// GetNumberOfSets.
using CountFn = int();
// GetExchgCount0.
using CountWithArgsFn = int(Text, Text, Text);
// GetSetName.
using SetNameFn = const char*(int);
// SetupSet0.
using SetupFn = void();

// The host's buffers for CheckCall0: the exchange and the notice.
inline constexpr int kExchangeBufferSize = 10;
inline constexpr int kNoticeBufferSize = 23;

// Results of CheckCall0.
inline constexpr int kCheckDupe = 0;
inline constexpr int kCheckNew = 1;
inline constexpr int kCheckSpecial = 2;

}  // namespace velkaro::host_api

#endif  // VELKARO_TOOLS_HOST_API_H_
