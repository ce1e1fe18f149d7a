// Turns a Cabrillo log, as the robot's reader reads it (robot/cabrillo_reader.h),
// into the QSOs the host would report to the plug-in, so that a log written by
// any logger can be replayed: mode codes back to the host's mode names (CW,
// PH, RY to CW, SSB, RTTY), the band from the frequency, texts in
// Windows-1251. Also tells a Cabrillo log from an ADIF one by its content.

#ifndef VELKARO_TOOLS_CABRILLO_QSOS_H_
#define VELKARO_TOOLS_CABRILLO_QSOS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "robot/cabrillo_reader.h"
#include "tools/host_qso.h"

namespace velkaro::replay {

// True when `bytes` hold a Cabrillo log rather than ADIF: the first line that
// is not blank (after a byte-order mark) begins with "START-OF-LOG:", or the
// text has no ADIF end-of-record tag ("<EOR>", any case) and a line that
// begins with "QSO:". Case and leading blanks do not matter; a text in
// UTF-16 (told by its byte-order mark) is read as its UTF-8.
bool IsCabrilloLog(std::string_view bytes);

// The host's mode name for a Cabrillo mode code: "CW" gives "CW", "PH" gives
// "SSB", "RY" gives "RTTY", in any case, as the contest robot reads them. Any
// other code ("SSB" and "RTTY" too) comes back as a mode the plug-in refuses:
// as written when the plug-in refuses that text, else empty.
std::string HostModeOfCabrilloCode(std::string_view code);

struct CabrilloQsos {
  std::vector<HostQso> qsos;  // the QSO: lines that could be read, in file order
  int qso_lines = 0;          // QSO: lines in the log; X-QSO: lines are not claimed
                              // and are neither replayed nor counted
  // Lines whose QSO was skipped, with the reason, in file order.
  std::vector<std::pair<int, std::string>> problems;
};

// The QSOs of a read log. A QSO line is skipped when it has fewer than the
// contest's ten fields, a frequency that is not a whole number of kHz (or a
// band's MHz designator such as "144"), or a date or time that is not one
// (YYYY-MM-DD, HHMM). The station's own call is the line's own-call field.
CabrilloQsos HostQsosFromCabrillo(const robot::CabrilloLog& log);

}  // namespace velkaro::replay

#endif  // VELKARO_TOOLS_CABRILLO_QSOS_H_
