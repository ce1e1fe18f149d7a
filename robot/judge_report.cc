// The text writers of the judge. qsos.csv is the one large file (a row per
// QSO line of the contest): its rows are formatted log by log into buffers,
// by several threads when asked, and written in log order.

#include "robot/judge_report.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "base/text_rules.h"
#include "robot/in_order_writer.h"
#include "robot/log_check.h"
#include "robot/short_copy.h"
#include "robot/utf8_path.h"
#include "robot/worker_threads.h"

namespace velkaro::robot {
namespace {

namespace fs = std::filesystem;

// Appends each text in turn: the reports' lines are built piece by piece
// into one buffer, without a string for each piece.
template <typename... Texts>
void Append(std::string* out, const Texts&... texts) {
  (out->append(std::string_view(texts)), ...);
}

void AppendNumber(std::string* out, long long n) {
  char text[24];
  out->append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

// "1 point", "2 points".
void AppendPlural(std::string* out, long long n, std::string_view word) {
  AppendNumber(out, n);
  Append(out, " ", word, n != 1 ? "s" : "");
}

std::string Plural(long long n, std::string_view word) {
  std::string out;
  AppendPlural(&out, n, word);
  return out;
}

// The HHMM of a QSO as logged.
std::string_view TimeOf(const JudgeLog& log, size_t i) {
  return log.Field(i, JudgeField::kTime);
}

// `text_file`: a report for people, which begins with the UTF-8 byte-order
// mark: without it Notepad before Windows 10, and a browser given the file
// by a web server that names no character set, take it for the ANSI code
// page and garble the Cyrillic names.
bool WriteFile(const std::string& path, const std::string& bytes, std::string* error,
               bool text_file = false) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  if (text_file) out.write("\xEF\xBB\xBF", 3);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

std::string Percent(long long part, long long whole) {
  char text[32];
  std::snprintf(
      text, sizeof text, "%.1f%%",
      whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
  return text;
}

// A text starting with one of these reads as a formula in a spreadsheet.
bool IsFormulaSign(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// The longest report name before its "-N": calls are at most 13 characters.
constexpr size_t kMaxReportName = 40;

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9, in any case: Windows opens
// the device for such a name, whatever its extension.
bool IsWindowsDeviceName(std::string_view name) {
  const std::string upper = AsciiUpperCase(name);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// A UBN report this program wrote: its first words, after the UTF-8
// byte-order mark that reports have carried since it was added.
bool IsOldReport(const fs::path& path) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF", kTitle = "UBN report of ";
  std::ifstream in(path, std::ios::binary);
  char head[32] = {};
  in.read(head, static_cast<std::streamsize>(kMark.size() + kTitle.size()));
  std::string_view text(head, static_cast<size_t>(in.gcount()));
  if (text.starts_with(kMark)) text.remove_prefix(kMark.size());
  return text.starts_with(kTitle);
}

}  // namespace

void AppendCsvText(std::string* out, std::string_view text) {
  *out += '"';
  if (!text.empty() && IsFormulaSign(text[0])) *out += '\'';
  size_t from = 0;
  for (size_t quote = text.find('"'); quote != std::string_view::npos;
       quote = text.find('"', quote + 1)) {
    out->append(text.substr(from, quote + 1 - from));
    *out += '"';
    from = quote + 1;
  }
  out->append(text.substr(from));
  *out += '"';
}

std::string CsvText(std::string_view text) {
  std::string out;
  AppendCsvText(&out, text);
  return out;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

JudgedContest::JudgedContest(const std::vector<JudgeLog>& logs,
                             const Judgement& judgement, const JudgeOptions& options)
    : logs_(logs), judgement_(judgement), options_(options), miscopied_(logs.size()) {
  // Who miscopied whom: a look at every QSO, so the threads share it, each
  // over its own range of logs, and the finds are filed in log order.
  struct Miscopy {
    int32_t victim, log, qso;
  };
  const size_t n = logs.size();
  const int workers = std::clamp(options.threads, 1, static_cast<int>(n) + 1);
  std::vector<std::vector<Miscopy>> found(static_cast<size_t>(workers));
  RunOnThreads(workers, [&](int worker) {
    // Gathered here and stored once: the threads' lists sit side by side.
    std::vector<Miscopy> mine;
    const size_t share = static_cast<size_t>(worker),
                 shares = static_cast<size_t>(workers);
    for (size_t a = n * share / shares; a < n * (share + 1) / shares; ++a) {
      const auto& qsos = judgement.logs[a].qsos;
      for (size_t i = 0; i < qsos.size(); ++i) {
        const QsoJudgement& q = qsos[i];
        if (q.partner_log < 0 || q.both_ways_denied) continue;
        if (q.verdict != Verdict::kBustedCall && q.verdict != Verdict::kBustedExchange)
          continue;
        // A "PW" copied right from a station the list does not name is a
        // busted exchange, but no miscopy of the station's number.
        if (q.verdict == Verdict::kBustedExchange &&
            logs[a].Field(i, JudgeField::kNrRcvd) ==
                logs[q.partner_log].Field(static_cast<size_t>(q.partner_qso),
                                          JudgeField::kNrSent))
          continue;
        mine.push_back({q.partner_log, static_cast<int32_t>(a), static_cast<int32_t>(i)});
      }
    }
    found[share] = std::move(mine);
  });
  for (const auto& of_worker : found)
    for (const Miscopy& m : of_worker) miscopied_[m.victim].emplace_back(m.log, m.qso);
  std::set<std::string> used;
  for (const JudgeLog& log : logs) {
    std::string name;
    for (char c : log.call)
      name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= '0' && c <= '9') || c == '-'
                  ? c
                  : '_';
    // A file name every system takes: not too long (a CALLSIGN: line may
    // hold anything) and not one of the names Windows keeps for devices.
    if (name.size() > kMaxReportName) name.resize(kMaxReportName);
    if (name.empty() || IsWindowsDeviceName(name)) name += "_";
    std::string unique = name;
    for (int k = 2; !used.insert(unique).second; ++k)
      unique = name + "-" + std::to_string(k);
    report_names_.push_back(unique);
  }
  std::map<std::string, std::vector<size_t>> by_category;
  for (size_t a = 0; a < logs.size(); ++a)
    if (!logs[a].IsCheckLog()) by_category[Category(a)].push_back(a);
  for (auto& [category, members] : by_category) {
    std::stable_sort(members.begin(), members.end(), [&](size_t l, size_t r) {
      const long long sl = judgement.logs[l].Score(), sr = judgement.logs[r].Score();
      return sl != sr ? sl > sr : logs[l].call < logs[r].call;
    });
    for (size_t k = 0; k < members.size(); ++k) {
      int rank = static_cast<int>(k) + 1;
      if (k > 0 &&
          judgement.logs[members[k]].Score() == judgement.logs[members[k - 1]].Score())
        rank = ranking_.back().rank;
      ranking_.push_back({category, rank, members[k]});
    }
  }
}

std::string JudgedContest::PeriodText(std::string_view dash) const {
  if (!judgement_.period_found) return "none (no valid QSO line in any log)";
  std::string out = FormatMinutes(judgement_.period_start);
  Append(&out, dash, FormatMinutes(judgement_.period_end), " UTC");
  return out;
}

std::string JudgedContest::Category(size_t a) const {
  std::string op =
      logs_[a].category_operator.empty() ? "NONE" : logs_[a].category_operator;
  if (!logs_[a].category_mode.empty()) op += " " + logs_[a].category_mode;
  return op;
}

std::string JudgedContest::Detail(size_t a, size_t i) const {
  std::string out;
  AppendDetail(a, i, &out);
  return out;
}

void JudgedContest::AppendDetail(size_t a, size_t i, std::string* out) const {
  const JudgeLog& log = logs_[a];
  const QsoJudgement& q = judgement_.logs[a].qsos[i];
  const std::string_view call = log.Field(i, JudgeField::kCall);
  const bool pw = log.Field(i, JudgeField::kNrRcvd) == "PW";
  auto partner_text = [&](JudgeField field) {
    return logs_[q.partner_log].Field(static_cast<size_t>(q.partner_qso), field);
  };
  switch (q.verdict) {
    case Verdict::kOk:
    case Verdict::kUnique:
      if (q.partner_log >= 0) {
        if (q.logged_as_other)
          Append(out, logs_[q.partner_log].call, " logged it as ",
                 partner_text(JudgeField::kCall));
        return;
      }
      if (pw && options_.stations)
        return Append(out, "no log from ", call, "; on the special-station list");
      Append(out, "no log from ", call, "; in ");
      return AppendPlural(out, q.other_logs, "other log");
    case Verdict::kBustedCall:
      if (q.both_ways_denied)
        return Append(out, logs_[q.partner_log].call, " logged it as ",
                      partner_text(JudgeField::kCall), " (--both-ways)");
      return Append(out, "right call ", logs_[q.partner_log].call);
    case Verdict::kBustedExchange:
      if (q.partner_log < 0)
        return Append(out, "no log from ", call,
                      ", who is not on the special-station list");
      if (q.both_ways_denied) {
        // The partner copied the text right: it is this station's "PW" that
        // the special-station list refuses.
        if (partner_text(JudgeField::kNrRcvd) == log.Field(i, JudgeField::kNrSent))
          return Append(out, "sent ", log.Field(i, JudgeField::kNrSent), ", but ",
                        log.call, " is not on the special-station list (--both-ways)");
        return Append(out, call, " copied ", partner_text(JudgeField::kNrRcvd), " for ",
                      log.Field(i, JudgeField::kNrSent), " (--both-ways)");
      }
      if (pw && partner_text(JudgeField::kNrSent) == "PW")
        return Append(out, call, " is not on the special-station list");
      return Append(out, call, " sent ", partner_text(JudgeField::kNrSent));
    case Verdict::kNil:
      return Append(out, "not in the log of ", call);
    case Verdict::kDupe:
      Append(out, "dupe of line ");
      return AppendNumber(out, log.qsos[static_cast<size_t>(q.dupe_of)].line);
    case Verdict::kOutsidePeriod: {
      Append(out, FormatMinutes(q.minute));
      // The time column shows the time as logged.
      if (const int offset = judgement_.logs[a].offset; offset != 0) {
        Append(out, " (the log's time corrected by ", offset > 0 ? "-" : "+");
        AppendPlural(out, std::abs(offset), "minute");
        Append(out, ")");
      }
      return Append(out, " is outside the contest period ",
                    FormatMinutes(judgement_.period_start), " - ",
                    FormatMinutes(judgement_.period_end));
    }
    case Verdict::kInvalid:
      return Append(out, log.Field(i, JudgeField::kProblem));
  }
}

std::string JudgedContest::Evidence(size_t a, size_t i) const {
  std::string out;
  AppendEvidence(a, i, &out);
  return out;
}

void JudgedContest::AppendEvidence(size_t a, size_t i, std::string* out) const {
  const JudgeLog& log = logs_[a];
  const QsoJudgement& q = judgement_.logs[a].qsos[i];
  if (q.partner_log < 0 || q.verdict == Verdict::kDupe || q.both_ways_denied)
    return AppendDetail(a, i, out);
  const JudgeLog& other = logs_[q.partner_log];
  const size_t j = static_cast<size_t>(q.partner_qso);
  switch (q.verdict) {
    case Verdict::kBustedCall:
      return Append(out, other.call, " logged you at ", TimeOf(other, j), "; you logged ",
                    log.Field(i, JudgeField::kCall));
    case Verdict::kBustedExchange:
      if (other.Field(j, JudgeField::kNrSent) == log.Field(i, JudgeField::kNrRcvd))
        return AppendDetail(a, i, out);
      return Append(out, other.call, " logged you at ", TimeOf(other, j), " with ",
                    other.Field(j, JudgeField::kNrSent), "; you logged ",
                    log.Field(i, JudgeField::kNrRcvd));
    default:
      return AppendDetail(a, i, out);
  }
}

std::string QsosCsvHeader() {
  return "log,line,time,call,mode,nr_sent,nr_rcvd,verdict,detail,partner_log,partner_"
         "line,"
         "points\r\n";
}

namespace {

// `text` with its quotes doubled, written at `p`; returns the end.
char* PutQuotedInner(char* p, std::string_view text) {
  if (text.find('"') == std::string_view::npos) {
    CopyShort(p, text.data(), text.size());
    return p + text.size();
  }
  for (char c : text) {
    *p++ = c;
    if (c == '"') *p++ = '"';
  }
  return p;
}

// Writes `text` at `p` as AppendCsvText appends it (room for twice its size
// plus three bytes); returns the end.
char* PutCsvText(char* p, std::string_view text) {
  *p++ = '"';
  if (!text.empty() && IsFormulaSign(text[0])) *p++ = '\'';
  p = PutQuotedInner(p, text);
  *p++ = '"';
  return p;
}

// The cell of the date and time joined by a space, written as PutCsvText
// writes the joined text.
char* PutCsvCell(char* p, std::string_view date, std::string_view time) {
  *p++ = '"';
  if (!date.empty() && IsFormulaSign(date[0])) *p++ = '\'';
  p = PutQuotedInner(p, date);
  *p++ = ' ';
  p = PutQuotedInner(p, time);
  *p++ = '"';
  return p;
}

char* Put(char* p, std::string_view text) {
  CopyShort(p, text.data(), text.size());
  return p + text.size();
}

char* PutNumber(char* p, long long n) { return std::to_chars(p, p + 24, n).ptr; }

}  // namespace

void AppendQsosCsv(const JudgedContest& contest, size_t first, size_t last,
                   std::string* out) {
  const auto& logs = contest.logs();
  // The quoted cells every row repeats.
  std::string verdicts[kVerdictCount];
  for (int v = 0; v < kVerdictCount; ++v)
    verdicts[v] = CsvText(VerdictName(static_cast<Verdict>(v)));
  std::vector<std::string> calls(logs.size());  // quoted on first use
  auto quoted_call = [&](size_t b) -> const std::string& {
    if (calls[b].empty()) calls[b] = CsvText(logs[b].call);
    return calls[b];
  };
  // Each row is written in place into room for its longest form at the end
  // of `out`, which grows a block at a time (by resizing, which clears the
  // room, so not row by row).
  constexpr size_t kBlock = 1 << 16;
  size_t used = out->size();
  std::string detail;
  for (size_t a = first; a < last; ++a) {
    const JudgeLog& log = logs[a];
    const std::string& call = quoted_call(a);
    const auto& judged = contest.judgement().logs[a].qsos;
    for (size_t i = 0; i < log.qsos.size(); ++i) {
      const QsoJudgement& q = judged[i];
      const JudgeQso& line = log.qsos[i];
      // An ok QSO confirmed by its partner's own line needs no words.
      const bool plain =
          q.verdict == Verdict::kOk && q.partner_log >= 0 && !q.logged_as_other;
      detail.clear();
      if (!plain) contest.AppendDetail(a, i, &detail);
      const std::string* partner =
          q.partner_log >= 0 ? &quoted_call(q.partner_log) : nullptr;
      std::string_view field[kJudgeFieldCount];
      size_t texts = detail.size() + (partner ? partner->size() : 0) + 20;
      for (size_t f = 0, at = line.text; f < kJudgeFieldCount; at += line.length[f++]) {
        field[f] = std::string_view(log.texts).substr(at, line.length[f]);
        texts += line.length[f];
      }
      const size_t room = call.size() + 2 * texts + 160;
      if (out->size() - used < room) out->resize(used + std::max(room, kBlock));
      char* const begin = out->data() + used;
      char* p = begin;
      p = Put(p, call);
      *p++ = ',';
      p = PutNumber(p, line.line);
      *p++ = ',';
      if (line.invalid) {
        p = PutCsvCell(p, field[static_cast<int>(JudgeField::kDate)],
                       field[static_cast<int>(JudgeField::kTime)]);
        for (JudgeField f : {JudgeField::kCall, JudgeField::kMode, JudgeField::kNrSent,
                             JudgeField::kNrRcvd}) {
          *p++ = ',';
          p = PutCsvText(p, field[static_cast<int>(f)]);
        }
      } else {
        // The check accepted these fields: digits, letters, '-' and '/'
        // only, and short, so they are copied as they stand, each in one
        // block (the log's texts end in spare bytes for it).
        auto put_short = [](char* to, std::string_view text) {
          if (text.size() > JudgeLog::kTextSlack) return Put(to, text);
          std::memcpy(to, text.data(), JudgeLog::kTextSlack);
          return to + text.size();
        };
        *p++ = '"';
        p = put_short(p, field[static_cast<int>(JudgeField::kDate)]);
        *p++ = ' ';
        p = put_short(p, field[static_cast<int>(JudgeField::kTime)]);
        for (JudgeField f : {JudgeField::kCall, JudgeField::kMode, JudgeField::kNrSent,
                             JudgeField::kNrRcvd}) {
          *p++ = '"';
          *p++ = ',';
          *p++ = '"';
          p = put_short(p, field[static_cast<int>(f)]);
        }
        *p++ = '"';
      }
      *p++ = ',';
      p = Put(p, verdicts[static_cast<int>(q.verdict)]);
      *p++ = ',';
      p = PutCsvText(p, detail);
      *p++ = ',';
      if (partner) {
        p = Put(p, *partner);
        *p++ = ',';
        p = PutNumber(p, q.partner_line);
      } else {
        *p++ = ',';
      }
      *p++ = ',';
      p = PutNumber(p, q.points);
      *p++ = '\r';
      *p++ = '\n';
      used += static_cast<size_t>(p - begin);
    }
  }
  out->resize(used);
}

std::string UbnReport(const JudgedContest& contest, size_t a) {
  const JudgeLog& log = contest.logs()[a];
  const LogJudgement& judged = contest.judgement().logs[a];
  std::string out;
  out += "UBN report of " + log.call;
  if (!log.name.empty()) out += " (" + log.name + ")";
  out += "\r\nContest period: " + contest.PeriodText() + "\r\n";
  out += "Log file: " + log.file + "\r\n\r\n";
  out += "Claimed score: " +
         (log.claimed ? std::to_string(*log.claimed) : std::string("none")) + "\r\n";
  out += "Checked score: " + std::to_string(judged.Score()) + " (" +
         Plural(judged.points, "point") + ", penalties " +
         std::to_string(judged.penalty) + ")\r\n";
  out += "QSOs: " + std::to_string(log.qsos.size()) +
         ", confirmed by the partner's log: " + std::to_string(judged.confirmed) + " (" +
         Percent(judged.confirmed, static_cast<long long>(log.qsos.size())) + ")\r\n";
  out += "Clock: ";
  if (!contest.options().clock_fix) {
    out += "not checked (--no-clock-fix)";
  } else if (judged.offset == 0) {
    out += "no offset found";
  } else {
    out += "your log's times were " + Plural(std::abs(judged.offset), "minute") +
           (judged.offset > 0 ? " ahead" : " behind") + "; corrected (from " +
           Plural(judged.offset_pairs, "QSO") + " confirmed by the partners' logs)";
  }
  out += "\r\n";

  struct Group {
    Verdict verdict;
    const char* title;
  };
  static constexpr Group kGroups[] = {
      {Verdict::kUnique,
       "Unique (no log from the station, too few other logs hold its call)"},
      {Verdict::kBustedCall, "Busted call"},
      {Verdict::kBustedExchange, "Busted exchange"},
      {Verdict::kNil, "Not in log"},
      {Verdict::kDupe, "Dupes"},
      {Verdict::kOutsidePeriod, "Outside the contest period"},
      {Verdict::kInvalid, "Invalid lines"},
  };
  // The QSOs that did not count, by verdict, in line order: one pass over
  // the log, which may hold thousands of lines.
  std::vector<size_t> members[kVerdictCount];
  for (size_t i = 0; i < log.qsos.size(); ++i) {
    const Verdict verdict = judged.qsos[i].verdict;
    if (verdict != Verdict::kOk) members[static_cast<int>(verdict)].push_back(i);
  }
  for (const Group& group : kGroups) {
    const std::vector<size_t>& lines = members[static_cast<int>(group.verdict)];
    out += "\r\n";
    out += group.title;
    out += ": " + std::to_string(lines.size()) + "\r\n";
    for (size_t i : lines) {
      Append(&out, "  line ");
      AppendNumber(&out, log.qsos[i].line);
      Append(&out, ": ", log.Field(i, JudgeField::kTime), " ",
             log.Field(i, JudgeField::kMode), " ", log.Field(i, JudgeField::kCall), " ",
             log.Field(i, JudgeField::kNrRcvd), ": ");
      contest.AppendEvidence(a, i, &out);
      if (judged.qsos[i].points < 0) {
        Append(&out, " (");
        AppendNumber(&out, judged.qsos[i].points);
        Append(&out, ")");
      }
      Append(&out, "\r\n");
    }
  }

  const auto& miscopied = contest.MiscopiedBy(a);
  out += "\r\nWhere others miscopied you: " + std::to_string(miscopied.size()) + "\r\n";
  for (const auto& [b, j] : miscopied) {
    const JudgeLog& other = contest.logs()[static_cast<size_t>(b)];
    const QsoJudgement& q =
        contest.judgement().logs[static_cast<size_t>(b)].qsos[static_cast<size_t>(j)];
    const size_t i = static_cast<size_t>(q.partner_qso);
    const size_t at = static_cast<size_t>(j);
    Append(&out, "  ", other.call, " at ", TimeOf(other, at), " ",
           other.Field(at, JudgeField::kMode), ": ");
    if (q.verdict == Verdict::kBustedCall)
      Append(&out, "logged your call as ", other.Field(at, JudgeField::kCall));
    else
      Append(&out, "logged your number as ", other.Field(at, JudgeField::kNrRcvd),
             "; you sent ", log.Field(i, JudgeField::kNrSent));
    Append(&out, " (your line ");
    AppendNumber(&out, log.qsos[i].line);
    Append(&out, ")\r\n");
  }
  return out;
}

std::string ResultsCsv(const JudgedContest& contest) {
  std::string out = "category,rank,call,claimed,qsos,confirmed,points,penalty,score\r\n";
  for (const auto& r : contest.Ranking()) {
    const JudgeLog& log = contest.logs()[r.log];
    const LogJudgement& j = contest.judgement().logs[r.log];
    out += CsvText(r.category) + "," + std::to_string(r.rank) + "," + CsvText(log.call) +
           "," + (log.claimed ? std::to_string(*log.claimed) : std::string()) + "," +
           std::to_string(log.qsos.size()) + "," + std::to_string(j.confirmed) + "," +
           std::to_string(j.points) + "," + std::to_string(j.penalty) + "," +
           std::to_string(j.Score()) + "\r\n";
  }
  return out;
}

std::string ResultsText(const JudgedContest& contest) {
  std::string out = "Results, contest period " + contest.PeriodText() + "\r\n";
  std::string category;
  char row[256];
  for (const auto& r : contest.Ranking()) {
    if (r.category != category) {
      category = r.category;
      out += "\r\n" + category + "\r\n";
      std::snprintf(row, sizeof row, "%4s  %-13s %8s %6s %9s %7s %7s %7s\r\n", "rank",
                    "call", "claimed", "QSOs", "confirmed", "points", "penalty", "score");
      out += row;
    }
    const JudgeLog& log = contest.logs()[r.log];
    const LogJudgement& j = contest.judgement().logs[r.log];
    // The call as it stands, however long: the row buffer holds the numbers.
    std::snprintf(row, sizeof row, "%4d  ", r.rank);
    out += row;
    out += log.call;
    // Padded by characters, not bytes: a CALLSIGN: may hold any text.
    const auto width = static_cast<size_t>(std::count_if(
        log.call.begin(), log.call.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    if (width < 13) out.append(13 - width, ' ');
    std::snprintf(row, sizeof row, " %8s %6zu %9d %7lld %7lld %7lld\r\n",
                  log.claimed ? std::to_string(*log.claimed).c_str() : "-",
                  log.qsos.size(), j.confirmed, j.points, j.penalty, j.Score());
    out += row;
  }
  std::string checks;
  for (size_t a = 0; a < contest.logs().size(); ++a)
    if (contest.logs()[a].IsCheckLog()) checks += " " + contest.logs()[a].call;
  if (!checks.empty())
    out += "\r\nCheck logs (used for the cross-check, not ranked):" + checks + "\r\n";
  return out;
}

bool WriteJudgeFiles(const JudgedContest& contest, const std::string& dir, int threads,
                     std::string* error) {
  std::error_code ec;
  fs::create_directories(PathOf(dir) / "ubn", ec);
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  // A report left from an earlier run into the same folder, of a log no
  // longer judged, would go out to its operator with the others. Removed
  // before the new ones are written: on Windows a name differing only in
  // case would otherwise be kept, and the new report written under it.
  // Only the judge's own reports go (told by their first words); names are
  // compared as the system spells them, which any name can be.
  std::set<fs::path> report_files;
  for (size_t a = 0; a < contest.logs().size(); ++a)
    report_files.insert(PathOf(contest.ReportName(a) + ".txt"));
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(PathOf(dir) / "ubn", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code kind;
    if (report_files.count(it->path().filename()) == 0 && it->is_regular_file(kind) &&
        IsOldReport(it->path()))
      stale.push_back(it->path());
  }
  if (ec) {
    *error = dir + "/ubn: " + ec.message();
    return false;
  }
  for (const fs::path& path : stale) {
    std::error_code removed;
    fs::remove(path, removed);
    if (removed) {
      *error = dir + "/ubn: a report of an earlier run cannot be removed (" +
               removed.message() + ")";
      return false;
    }
  }
  // The slices of qsos.csv, formatted in parallel and written in order by
  // whichever thread finishes the slice whose turn it is; each slice's UBN
  // reports and chart counts are made while its logs are at hand. The
  // results come last, from the counts of every slice.
  std::ofstream csv(PathOf(dir) / "qsos.csv", std::ios::binary | std::ios::trunc);
  const std::string header = QsosCsvHeader();
  csv.write(header.data(), static_cast<std::streamsize>(header.size()));
  const size_t n = contest.logs().size();
  constexpr size_t kSliceLogs = 16;
  const size_t slices = (n + kSliceLogs - 1) / kSliceLogs;
  std::atomic<size_t> next_slice{0};
  InOrderWriter in_order(csv);
  std::mutex failed;
  std::string first_error;
  auto fail = [&](const std::string& why) {
    std::lock_guard<std::mutex> lock(failed);
    if (first_error.empty()) first_error = why;
  };
  const int workers = std::max(1, threads);
  std::vector<ChartCounts> counts(static_cast<size_t>(workers), ChartCounts(contest));
  RunOnThreads(workers, [&](int worker) {
    std::string rows, why;
    ChartCounts& counted = counts[static_cast<size_t>(worker)];
    for (size_t slice = next_slice++; slice < slices; slice = next_slice++) {
      const size_t first = slice * kSliceLogs, last = std::min(n, first + kSliceLogs);
      rows.clear();
      try {
        AppendQsosCsv(contest, first, last, &rows);
        counted.Count(contest, first, last);
        for (size_t a = first; a < last; ++a)
          if (!WriteFile(dir + "/ubn/" + contest.ReportName(a) + ".txt",
                         UbnReport(contest, a), &why, true))
            fail(why);
      } catch (...) {
        // Out of memory, say. The slice's turn must still pass, or the
        // threads with later slices would wait for it for ever.
        const std::exception_ptr failure = std::current_exception();
        in_order.Write(slice, {});
        std::rethrow_exception(failure);
      }
      in_order.Write(slice, rows);
    }
  });
  for (size_t t = 1; t < counts.size(); ++t) counts[0].Add(counts[t]);
  std::string why;
  if (!WriteFile(dir + "/results.csv", ResultsCsv(contest), &why) ||
      !WriteFile(dir + "/results.txt", ResultsText(contest), &why, true) ||
      !WriteFile(dir + "/index.html", ResultsHtml(contest, counts[0]), &why))
    fail(why);
  csv.close();
  if (!csv) fail(dir + "/qsos.csv: cannot be written");
  if (!first_error.empty()) {
    *error = first_error;
    return false;
  }
  return true;
}

}  // namespace velkaro::robot
