#include "plugin/result_request.h"

#include <string>

#include "score/result_text.h"
#include "score/score.h"

namespace velkaro {

const char* GetResult(PluginState& state, int32_t* points) {
  const ScoreTable table = ComputeScore(state.QsoLog, state.Tallies, &state.WorkedBands);
  // Built aside and swapped in, so a failure leaves the last text readable.
  std::string text = ResultTableText(state.StartDateText, state.ContestantCall, table);
  state.ResultText.swap(text);
  state.ClaimedScore = table.score();
  *points = table.score();
  state.settings.Write("Claimed", std::to_string(table.score()));
  if (state.CabrilloEnabled != 0) {
    ExportCabrillo(state.platform, state.Session, state.QsoLog, state.ContestantCall,
                   state.ClaimedScore);
    *points = -1;
  }
  return state.ResultText.c_str();
}

}  // namespace velkaro
