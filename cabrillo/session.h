// The contest session record: the Cabrillo header, the file stem and the
// finished QSO lines.

#ifndef VELKARO_CABRILLO_SESSION_H_
#define VELKARO_CABRILLO_SESSION_H_

#include <string>

#include "base/date_text.h"
#include "cabrillo/cabrillo_lines.h"

namespace velkaro {

struct ContestSession {
  std::string callsign;
  std::string name;
  std::string address;
  std::string claimed;
  std::string contest;
  std::string email;
  std::string club;
  std::string soapbox;  // in file form once the header form has run
  std::string operators;
  std::string categoryOperator;
  std::string categoryBand;
  std::string categoryMode;
  std::string location;
  std::string city;
  std::string postalCode;
  std::string country;
  std::string categoryTransmitter;
  std::string fileStem;
  velkaro::CabrilloLines CabrilloLines;
  OleDate startTime;
  OleDate endTime;
};

}  // namespace velkaro

#endif  // VELKARO_CABRILLO_SESSION_H_
