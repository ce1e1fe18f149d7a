// GetResult0: the score, the result text, the claimed score and, while the
// Cabrillo switch is on, the Cabrillo export; it reaches every subsystem.

#ifndef VELKARO_PLUGIN_RESULT_REQUEST_H_
#define VELKARO_PLUGIN_RESULT_REQUEST_H_

#include <cstdint>

#include "plugin/plugin_state.h"

namespace velkaro {

// Rebuilds ResultText, records the total points in ClaimedScore, in *points
// and under "Claimed", runs the Cabrillo export when enabled (then *points is
// -1), and returns ResultText's characters, valid until the next call.
const char* GetResult(PluginState& state, int32_t* points);

}  // namespace velkaro

#endif  // VELKARO_PLUGIN_RESULT_REQUEST_H_
