#include "log/error_report.h"

#include "base/texts.h"

namespace velkaro {

namespace {

// The report is a text file: every line feed is written as CR LF, the one
// that ends a line and any that a field of the host carries alike.
std::string AsWindowsText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

std::string ErrorReportLine(const QsoArguments& qso, const char* reason) {
  const std::string kSep = "  ";
  std::string line = "QSO:  ";
  line += std::to_string(qso.freq_hz / 1000);
  line += kSep + qso.mode;
  line += kSep + FormatDateTime(qso.time, "%Y-%m-%d %H%M");
  line += kSep + qso.own_call;
  line += kSep + qso.rst_sent;
  line += kSep + qso.nr_sent;
  line += kSep + qso.call;
  line += kSep + qso.rst_rcvd;
  line += kSep + qso.nr_rcvd;
  line += reason;
  line += '\n';
  return AsWindowsText(line);
}

void StartErrorReport(Platform& platform) {
  platform.WriteToFile(kErrorReportPath, AsWindowsText(std::string(texts::kErrorReportHeader) + '\n'),
                       /*truncate=*/true);
}

void AppendToErrorReport(Platform& platform, const std::string& lines) {
  platform.WriteToFile(kErrorReportPath, lines, /*truncate=*/false);
}

}  // namespace velkaro
