// Accepting and removing the QSOs the host logs and deletes.

#ifndef VELKARO_LOG_QSO_RULES_H_
#define VELKARO_LOG_QSO_RULES_H_

#include <string>
#include <vector>

#include "log/qso_arguments.h"
#include "log/qso_log.h"
#include "port/platform.h"

namespace velkaro {

// AddData0: applies the contest rules in order (both exchanges, mode, band).
// A rejection writes one line of the error report (through `platform`) and
// returns 0. An accepted QSO is appended to `log` (duplicates included, with
// one DUPE line per earlier match), its band joins `worked_bands` when new,
// and 1 is returned. When memory runs out the log, the band list and the
// report are left as they were and std::bad_alloc propagates.
int AddQso(QsoLogStore& log, std::vector<std::string>& worked_bands, Platform& platform,
           const QsoArguments& qso);

// RemoveData0: 0 when an exchange is empty; else removes the record the
// host deleted, if any, and returns 1. That is the first record with the
// same call, mode and band that also holds the QSO's other fields, or else
// the first with the same call, mode and band; the first record of them
// left then counts as no duplicate.
int RemoveQso(QsoLogStore& log, const QsoArguments& qso);

}  // namespace velkaro

#endif  // VELKARO_LOG_QSO_RULES_H_
