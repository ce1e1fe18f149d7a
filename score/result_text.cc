#include "score/result_text.h"

#include "base/texts.h"
#include "cabrillo/cabrillo_writer.h"

namespace velkaro {
namespace {

// "\t %i" for each number of a table line.
void AppendNumbers(std::string* out, std::initializer_list<int32_t> numbers) {
  for (int32_t n : numbers) {
    *out += "\t ";
    *out += std::to_string(n);
  }
  *out += "\r\n";
}

}  // namespace

std::string ResultTableText(const std::string& start_date, const std::string& own_call,
                            const ScoreTable& table) {
  std::string text;
  text += "\t";
  text += texts::kResultTitle;
  text += " " + start_date + "\r\n";
  text += "\t   Contestant: " + own_call + " \r\n";
  text += "\tQSOs\tPoints\tCW\tSSB\tRTTY\r\n";
  for (const BandTally& row : table.rows) {
    text += row.label;
    AppendNumbers(&text, {row.qsos, row.points, row.cw, row.ssb, row.rtty});
  }
  text += "Total";
  AppendNumbers(&text, {table.total_qsos, table.total_points, table.total_cw,
                        table.total_ssb, table.total_rtty});
  text += "\r\nScore:  = " + std::to_string(table.score()) + "\r\n";
  return text;
}

void ExportCabrillo(Platform& platform, ContestSession& session, const QsoLogStore& log,
                    const std::string& contestant_call, int32_t claimed_score) {
  // A reset whose header form was cut short (memory ran out) made no file
  // name; the contest's own call gives it, as the form would have.
  if (session.fileStem.empty()) session.fileStem = MakeFileStem(contestant_call);
  session.CabrilloLines.Update(log, session.callsign);
  WriteCabrilloLog(platform, session, claimed_score);
}

}  // namespace velkaro
