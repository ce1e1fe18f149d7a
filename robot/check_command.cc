#include "robot/check_command.h"

#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

namespace velkaro::robot {
namespace {

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* SeverityText(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

const char* EncodingText(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? "UTF-8" : "Windows-1251";
}

}  // namespace

std::string FormatFinding(const std::string& file, const Finding& finding) {
  return file + ":" + std::to_string(finding.line) + ": " +
         SeverityText(finding.severity) + ": " + finding.text;
}

std::string FormatSummary(const std::string& file, const CabrilloLog& log,
                          const LogCheck& check) {
  return file + ": " + Counted(log.qsos.size(), "QSO", "QSOs") + ", " +
         Counted(static_cast<size_t>(check.errors), "error", "errors") + ", " +
         Counted(static_cast<size_t>(check.warnings), "warning", "warnings");
}

std::function<int()> AddCheckCommand(CLI::App& app) {
  auto options = std::make_shared<CheckCommandOptions>();
  CLI::App* check = app.add_subcommand(
      "check", "Check Cabrillo logs as the contest robot would and print every problem "
               "with its line number");
  check->add_option("logs", options->files, "Cabrillo log files (LOG.cbr)")
      ->required()
      ->type_name("LOG.cbr");
  check
      ->add_option("--period", options->period,
                   "The contest period, both ends included (default: the whole UTC day "
                   "on which most of the log's QSOs fall)")
      ->type_name("\"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"")
      ->check([](const std::string& text) -> std::string {
        return ParsePeriod(text) ? std::string()
                                 : "not a period \"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"";
      });
  check->add_option("--stations", options->stations,
                    "The special-station list (velkar.dat): warn about \"PW\" "
                    "received from or sent by a station not on it")
      ->type_name("FILE");
  check->add_flag("--json", options->json, "Print the findings as JSON");
  check->footer(
      "Findings go to standard output as FILE:LINE: error: TEXT or FILE:LINE: warning: "
      "TEXT,\nthen one summary line per file.\n"
      "Exit status: 0 no file has an error, 1 some file has an error, 2 bad command "
      "line or unreadable file.");
  return [options] { return RunCheck(*options, std::cout, std::cerr); };
}

int RunCheck(const CheckCommandOptions& options, std::ostream& out, std::ostream& err) {
  CheckOptions check_options;
  if (!options.period.empty()) {
    check_options.period = ParsePeriod(options.period);
    if (!check_options.period) {
      err << "velkaro-robot: --period: not a period \"YYYY-MM-DD HHMM/YYYY-MM-DD HHMM\"\n";
      return kExitTrouble;
    }
  }
  if (!options.stations.empty()) {
    std::string bytes;
    std::string why;
    if (!ReadFileBytes(options.stations, &bytes, &why)) {
      err << "velkaro-robot: " << options.stations << ": " << why << "\n";
      return kExitTrouble;
    }
    check_options.stations = StationsFromFile(bytes);
  }

  int status = kExitClean;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const std::string& file : options.files) {
    CabrilloLog log;
    std::string why;
    if (!ReadCabrilloFile(file, &log, &why)) {
      err << "velkaro-robot: " << file << ": " << why << "\n";
      if (options.json) files.push_back({{"file", file}, {"unreadable", why}});
      status = kExitTrouble;
      continue;
    }
    const LogCheck check = CheckLog(log, check_options);
    if (check.errors > 0 && status == kExitClean) status = kExitErrors;
    if (options.json) {
      nlohmann::ordered_json findings = nlohmann::ordered_json::array();
      for (const Finding& finding : check.findings) {
        findings.push_back({{"line", finding.line},
                            {"severity", SeverityText(finding.severity)},
                            {"text", finding.text}});
      }
      files.push_back({{"file", file},
                       {"encoding", EncodingText(log.encoding)},
                       {"qsos", log.qsos.size()},
                       {"errors", check.errors},
                       {"warnings", check.warnings},
                       {"period",
                        {{"first", FormatMinutes(check.period.first)},
                         {"last", FormatMinutes(check.period.last)}}},
                       {"score", check.plugin_score},
                       {"findings", std::move(findings)}});
      continue;
    }
    std::string text;
    for (const Finding& finding : check.findings) {
      text += FormatFinding(file, finding);
      text += '\n';
    }
    text += FormatSummary(file, log, check);
    text += '\n';
    out << text;
  }
  if (options.json) {
    const nlohmann::ordered_json document = {{"files", std::move(files)}, {"status", status}};
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  }
  out.flush();
  return status;
}

}  // namespace velkaro::robot
