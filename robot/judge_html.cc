// The results page: a self-contained HTML file for a sponsor's web site, with
// the ranked tables, links to each UBN report and two inline SVG charts (QSOs
// per hour by mode, the share of each verdict). It loads nothing and runs no
// script; every text from a log is escaped.

#include <algorithm>
#include <array>
#include <cstdio>

#include "robot/judge_report.h"
#include "robot/log_check.h"

namespace velkaro::robot {
namespace {

// The chart's three columns, in the order ModeColumn numbers them; kModeColours gives each
// column's fill at the same index.
constexpr const char* kModeNames[] = {"CW", "SSB", "RTTY"};
constexpr const char* kModeColours[] = {"#1f77b4", "#d62728", "#2ca02c"};

// The chart's column of a contest mode, in kModeNames order; -1 for none.
int ModeColumn(rules::ContestMode mode) {
  // kNone falls through to -1, and Count skips such QSOs, so they appear in no hour bar but still
  // count in the verdict chart.
  switch (mode) {
    case rules::ContestMode::kCw:
      return 0;
    case rules::ContestMode::kSsb:
      return 1;
    case rules::ContestMode::kRtty:
      return 2;
    case rules::ContestMode::kNone:
      break;
  }
  return -1;
}

// Every SVG coordinate is written with one decimal, so 12.345 becomes "12.3"; snprintf truncates
// rather than overruns the 32-byte buffer.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Stacked bars of the QSOs counted in each hour of the period.
std::string HourChart(const ChartCounts& counted) {
  // The chart's first bar is the clock hour the period starts in, as the constructor set it.
  const int64_t start = counted.first_hour;
  const int hours = static_cast<int>(counted.by_hour.size());
  const auto& counts = counted.by_hour;
  // top starts at 1, so a chart with no QSOs divides by 1 and not by zero. Otherwise top is the
  // tallest stacked hour: totals 4, 10 and 7 give 10, so the 7-QSO hour fills 70% of plot_h.
  long long top = 1;
  for (const auto& c : counts) top = std::max(top, c[0] + c[1] + c[2]);
  const double width = 720, height = 260, left = 50, bottom = 30, top_pad = 30;
  // 50 units on the left hold the axis numbers, 10 sit on the right, 30 at the top hold the legend
  // and 30 at the bottom hold the hour labels. This leaves a plot of 660 by 200.
  const double plot_w = width - left - 10, plot_h = height - bottom - top_pad;
  // Each hour gets an equal slice of the plot, so 24 hours give 27.5 units per bar.
  const double bar = plot_w / hours;
  std::string svg = "<svg class=\"chart\" id=\"hours\" role=\"img\" width=\"720\" height=\"260\" "
                    "viewBox=\"0 0 720 260\" xmlns=\"http://www.w3.org/2000/svg\">"
                    "<title>QSOs per hour by mode</title>";
  for (int h = 0; h < hours; ++h) {
    // The bar's UTC hour ("5:00"), with its date when the period spans days.
    const std::string when = FormatMinutes(start + h * 60);  // YYYY-MM-DD HHMM
    // Characters 11 and 12 are the hour digits. Turning them into a number drops the leading zero,
    // so "05" gives "5:00".
    std::string hour = std::to_string((when[11] - '0') * 10 + (when[12] - '0')) + ":00";
    // With more than 24 bars the same hour appears on different days, so the tooltip also names
    // the date.
    if (hours > 24) hour = when.substr(0, 10) + " " + hour;
    // y starts at the baseline and moves up by each segment's height, which stacks CW, SSB and
    // RTTY from the bottom up.
    double y = top_pad + plot_h;
    for (int m = 0; m < 3; ++m) {
      const long long c = counts[static_cast<size_t>(h)][static_cast<size_t>(m)];
      // An empty mode draws no rectangle, so no zero-height shape carries a tooltip.
      if (c == 0) continue;
      const double bh = plot_h * static_cast<double>(c) / static_cast<double>(top);
      y -= bh;
      // Each rectangle is moved right by 1 and narrowed by 2 to leave a gap between bars. The max
      // with 1 keeps bars visible when a long period makes slices narrower than 3 units.
      svg += "<rect x=\"" + Number(left + h * bar + 1) + "\" y=\"" + Number(y) +
             "\" width=\"" + Number(std::max(1.0, bar - 2)) + "\" height=\"" +
             Number(bh) + "\" fill=\"" + kModeColours[m] + "\"><title>" + hour + " " +
             kModeNames[m] + ": " + std::to_string(c) + "</title></rect>";
    }
    // Only every third hour gets an axis label, showing its two digits, such as "00", "03" and
    // "06".
    if (h % 3 == 0)
      svg += "<text x=\"" + Number(left + h * bar + bar / 2) + "\" y=\"" +
             Number(height - 12) + "\" font-size=\"11\" text-anchor=\"middle\">" +
             when.substr(11, 2) + "</text>";
  }
  svg += "<line x1=\"" + Number(left) + "\" y1=\"" + Number(top_pad + plot_h) + "\" x2=\"" +
         Number(width - 10) + "\" y2=\"" + Number(top_pad + plot_h) + "\" stroke=\"#444\"/>";
  // The axis is labelled only at the top value and at zero.
  svg += "<text x=\"" + Number(left - 6) + "\" y=\"" + Number(top_pad + 4) +
         "\" font-size=\"11\" text-anchor=\"end\">" + std::to_string(top) + "</text>";
  svg += "<text x=\"" + Number(left - 6) + "\" y=\"" + Number(top_pad + plot_h) +
         "\" font-size=\"11\" text-anchor=\"end\">0</text>";
  for (int m = 0; m < 3; ++m) {
    // Legend swatches stand 90 units apart, starting 10 units past the plot's left edge.
    const double x = left + 10 + m * 90;
    svg += "<rect x=\"" + Number(x) + "\" y=\"8\" width=\"12\" height=\"12\" fill=\"" +
           kModeColours[m] + "\"/><text x=\"" + Number(x + 16) +
           "\" y=\"18\" font-size=\"12\">" + kModeNames[m] + "</text>";
  }
  svg += "</svg>";
  return svg;
}

// One bar per verdict with its count and share.
std::string VerdictChart(const ChartCounts& counted) {
  const auto& counts = counted.by_verdict;
  long long total = 0;
  // The sum of all verdicts is the denominator of every share. With no QSOs at all, each share is
  // 0.
  for (long long c : counts) total += c;
  static constexpr const char* kColours[kVerdictCount] = {
      "#2ca02c", "#9467bd", "#d62728", "#ff7f0e", "#8c564b", "#7f7f7f", "#bcbd22", "#17becf"};
  const double row = 24, label = 130, plot_w = 440;
  // The height grows with the number of verdicts, at 24 units per row plus 10 units of margin.
  std::string svg = "<svg class=\"chart\" id=\"verdicts\" role=\"img\" width=\"720\" height=\"" +
                    Number(row * kVerdictCount + 10) + "\" viewBox=\"0 0 720 " +
                    Number(row * kVerdictCount + 10) +
                    "\" xmlns=\"http://www.w3.org/2000/svg\"><title>Share of each verdict</title>";
  for (int v = 0; v < kVerdictCount; ++v) {
    const long long c = counts[static_cast<size_t>(v)];
    const double share = total ? static_cast<double>(c) / static_cast<double>(total) : 0.0;
    const double y = 5 + v * row;
    svg += "<text x=\"" + Number(label - 8) + "\" y=\"" + Number(y + 15) +
           "\" font-size=\"12\" text-anchor=\"end\">" +
           std::string(VerdictName(static_cast<Verdict>(v))) + "</text>";
    // A non-zero count is drawn at least 1 unit wide so that a tiny share still shows; a zero
    // count has no width.
    svg += "<rect x=\"" + Number(label) + "\" y=\"" + Number(y + 3) + "\" width=\"" +
           Number(std::max(c ? 1.0 : 0.0, plot_w * share)) + "\" height=\"16\" fill=\"" +
           kColours[v] + "\"/>";
    // The label sits 6 units past the bar's end. For 5 of 20 QSOs the share is 0.25, the label
    // lands at 130 + 110 + 6 = 246 and it reads "5 (25.0%)".
    svg += "<text x=\"" + Number(label + plot_w * share + 6) + "\" y=\"" + Number(y + 15) +
           "\" font-size=\"12\">" + std::to_string(c) + " (" + Number(100 * share) +
           "%)</text>";
  }
  svg += "</svg>";
  return svg;
}

// The start of the clock hour `minute` falls in.
int64_t HourOf(int64_t minute) { return minute - ((minute % 60) + 60) % 60; }

}  // namespace

// Hours are counted inclusively between the clock hours of the start and the end. A start at
// minute 630 and an end at 730 floor to 600 and 720, so (720 - 600) / 60 + 1 = 3 bars. An end
// before the start still gives one bar.
ChartCounts::ChartCounts(const JudgedContest& contest) {
  const Judgement& j = contest.judgement();
  first_hour = HourOf(j.period_start);
  const int64_t hours =
      std::max<int64_t>(1, (HourOf(j.period_end) - first_hour) / 60 + 1);
  // A period longer than kMaxHours is cut to its first kMaxHours hours, and ResultsHtml then says
  // so above the chart.
  period_cut = hours > kMaxHours;
  by_hour.resize(static_cast<size_t>(std::min(hours, kMaxHours)));
}

// Counts the logs in [first, last), so the logs can be split into ranges and the partial counts
// merged with Add.
void ChartCounts::Count(const JudgedContest& contest, size_t first, size_t last) {
  const Judgement& j = contest.judgement();
  const int64_t hours = static_cast<int64_t>(by_hour.size());
  // Counted here and added once: the threads' counts, side by side, may
  // share a cache line.
  std::array<long long, kVerdictCount> verdicts{};
  for (size_t a = first; a < last; ++a) {
    const JudgeLog& log = contest.logs()[a];
    // Judge gives one QsoJudgement per QSO line in the same order, so index i pairs each line with
    // its verdict.
    const auto& judged = j.logs[a].qsos;
    for (size_t i = 0; i < log.qsos.size(); ++i) {
      const QsoJudgement& q = judged[i];
      ++verdicts[static_cast<size_t>(q.verdict)];
      // Invalid and out-of-period QSOs still count in the verdict chart but never in the hour
      // chart.
      if (q.verdict == Verdict::kInvalid || q.verdict == Verdict::kOutsidePeriod) continue;
      const int mode = ModeColumn(log.qsos[i].mode);
      // Example: with first_hour 600, a QSO at minute 745 floors to 720, which gives bar (720 -
      // 600) / 60 = 2.
      const int64_t hour = (HourOf(q.minute) - first_hour) / 60;
      // QSOs with no chart mode, before the first hour or past a cut period are left out of the
      // bars.
      if (mode < 0 || hour < 0 || hour >= hours) continue;
      ++by_hour[static_cast<size_t>(hour)][static_cast<size_t>(mode)];
    }
  }
  for (size_t v = 0; v < verdicts.size(); ++v) by_verdict[v] += verdicts[v];
}

// Only the hours both objects have are summed, so both should be built from the same contest.
void ChartCounts::Add(const ChartCounts& other) {
  for (size_t h = 0; h < by_hour.size() && h < other.by_hour.size(); ++h)
    for (size_t m = 0; m < by_hour[h].size(); ++m) by_hour[h][m] += other.by_hour[h][m];
  for (size_t v = 0; v < by_verdict.size(); ++v) by_verdict[v] += other.by_verdict[v];
}

// The single-thread path counts every log into one ChartCounts.
std::string ResultsHtml(const JudgedContest& contest) {
  ChartCounts counts(contest);
  counts.Count(contest, 0, contest.logs().size());
  return ResultsHtml(contest, counts);
}

std::string ResultsHtml(const JudgedContest& contest, const ChartCounts& counts) {
  const Judgement& j = contest.judgement();
  // The Content-Security-Policy lets the page load nothing and run no script; only the inline
  // style applies.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Checked results</title>\n<style>\n"
      "body{font-family:sans-serif;margin:2em;color:#222;max-width:60em}\n"
      "table{border-collapse:collapse;margin:0 0 1.5em}\n"
      "th,td{border:1px solid #bbb;padding:.25em .6em}\n"
      "th{background:#eef}\ntd.n{text-align:right}\n"
      "caption{text-align:left;font-weight:bold;padding:.3em 0}\n"
      "</style>\n</head>\n<body>\n";
  out += "<h1>Checked results</h1>\n<p>Contest period " +
         contest.PeriodText(" &ndash; ") + ". " + std::to_string(contest.logs().size()) +
         " logs cross-checked. Each call links to its UBN report.</p>\n";
  std::string category;
  bool open = false;
  // A new table opens whenever a row's category differs from the row before it, so one category
  // forms one table only if its rows come together.
  for (const auto& r : contest.Ranking()) {
    if (r.category != category) {
      // The previous category's table is closed before the next one opens.
      if (open) out += "</tbody>\n</table>\n";
      category = r.category;
      out += "<table class=\"results\">\n<caption>" + HtmlEscape(category) +
             "</caption>\n<thead><tr><th>Rank</th><th>Call</th><th>Name</th><th>Club</th>"
             "<th>Claimed</th><th>QSOs</th><th>Confirmed</th><th>Points</th><th>Penalty</th>"
             "<th>Score</th></tr></thead>\n<tbody>\n";
      open = true;
    }
    const JudgeLog& log = contest.logs()[r.log];
    const LogJudgement& lj = j.logs[r.log];
    // Each call links to its UBN report. Every text from a log is escaped, and a log with no
    // claimed score shows an empty cell.
    out += "<tr><td class=\"n\">" + std::to_string(r.rank) + "</td><td><a href=\"ubn/" +
           HtmlEscape(contest.ReportName(r.log)) + ".txt\">" + HtmlEscape(log.call) +
           "</a></td><td>" + HtmlEscape(log.name) + "</td><td>" + HtmlEscape(log.club) +
           "</td><td class=\"n\">" + (log.claimed ? std::to_string(*log.claimed) : "") +
           "</td><td class=\"n\">" + std::to_string(log.qsos.size()) + "</td><td class=\"n\">" +
           std::to_string(lj.confirmed) + "</td><td class=\"n\">" + std::to_string(lj.points) +
           "</td><td class=\"n\">" + std::to_string(lj.penalty) + "</td><td class=\"n\">" +
           std::to_string(lj.Score()) + "</td></tr>\n";
  }
  if (open) out += "</tbody>\n</table>\n";
  std::string checks;
  // Check logs get report links only, since they take no rank.
  for (size_t a = 0; a < contest.logs().size(); ++a)
    if (contest.logs()[a].IsCheckLog())
      checks += " <a href=\"ubn/" + HtmlEscape(contest.ReportName(a)) + ".txt\">" +
                HtmlEscape(contest.logs()[a].call) + "</a>";
  if (!checks.empty()) out += "<p>Check logs (cross-checked, not ranked):" + checks + "</p>\n";
  out += "<h2>QSOs per hour</h2>\n";
  // The cut is stated in whole days, as kMaxHours / 24.
  if (counts.period_cut)
    out += "<p>The first " + std::to_string(ChartCounts::kMaxHours / 24) +
           " days of the period.</p>\n";
  out += HourChart(counts) + "\n";
  out += "<h2>Verdicts</h2>\n" + VerdictChart(counts) + "\n";
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace velkaro::robot
