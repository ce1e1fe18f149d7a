// The result table as text, and the Cabrillo export that ends a result
// request while the Cabrillo switch is on.

#ifndef VELKARO_SCORE_RESULT_TEXT_H_
#define VELKARO_SCORE_RESULT_TEXT_H_

#include <cstdint>
#include <string>

#include "cabrillo/session.h"
#include "log/qso_log.h"
#include "port/platform.h"
#include "score/score.h"

namespace velkaro {

// The text: a three-line header with the date and the own call, one row per
// band, the total line, an empty line and "Score:  = N", every line CR LF.
std::string ResultTableText(const std::string& start_date, const std::string& own_call,
                            const ScoreTable& table);

// Brings the session's QSO lines up to the whole log and rewrites the
// Cabrillo file with `claimed_score`. A session without a file stem (its
// header form was cut short) takes the one of `contestant_call`.
void ExportCabrillo(Platform& platform, ContestSession& session, const QsoLogStore& log,
                    const std::string& contestant_call, int32_t claimed_score);

}  // namespace velkaro

#endif  // VELKARO_SCORE_RESULT_TEXT_H_
