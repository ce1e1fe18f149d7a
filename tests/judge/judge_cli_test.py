#!/usr/bin/env python3
"""The judge through its command line: the hand-made contest against its
hand-written qsos.csv and results, the example log judged alone, bad input,
hostile texts in the CSV files, and (with --chromium) the results page as a
browser renders it. With --wine the same program runs as a Windows .exe under
scripts/with-wine.sh; only the cases that need no Unix file tricks run then.
"""

import argparse
import csv
import html.parser
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, file=sys.stderr)


class Robot:
    def __init__(self, args):
        self.args = args

    def run(self, cwd, *arguments):
        command = [self.args.robot, *arguments]
        if self.args.wine:
            command = [self.args.wine, "--state", self.args.wine_state, "--timeout", "100",
                       *command]
        done = subprocess.run(command, cwd=cwd, capture_output=True, timeout=150)
        return done.returncode, done.stdout.decode("utf-8", "replace"), \
            done.stderr.decode("utf-8", "replace")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def rows_of(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def hand_contest(robot, source, work):
    """Every verdict of the hand-made contest, as written in expected/."""
    here = os.path.join(source, "tests", "judge")
    shutil.copytree(os.path.join(here, "contest"), os.path.join(work, "contest"))
    shutil.copy(os.path.join(here, "velkar.dat"), os.path.join(work, "velkar.dat"))
    for out, extra, expected in (("out", [], "results.csv"),
                                 ("out-penalty", ["--penalty", "1"], "results-penalty-1.csv"),
                                 ("out-both", ["--both-ways"], "results-both-ways.csv")):
        status, _, err = robot.run(work, "judge", "contest", "--out", out,
                                   "--stations", "velkar.dat", *extra)
        check(status == 0, "hand contest %s: exit %d: %s" % (out, status, err))
        check(read(os.path.join(work, out, "results.csv")) ==
              read(os.path.join(here, "expected", expected)),
              "hand contest %s: results.csv differs from expected/%s" % (out, expected))
    check(read(os.path.join(work, "out", "qsos.csv")) ==
          read(os.path.join(here, "expected", "qsos.csv")),
          "hand contest: qsos.csv differs from expected/qsos.csv")
    # Logs saved as UTF-16 (Notepad's "Unicode", either byte order) are
    # judged as the same logs.
    shutil.copytree(os.path.join(work, "contest"), os.path.join(work, "contest-utf16"))
    for name, encoding in (("r1aa.cbr", "utf-16-le"), ("r2bb-final.txt", "utf-16-be")):
        path = os.path.join(work, "contest-utf16", name)
        raw = read(path)
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            text = raw.decode("cp1251")
        stamp = os.stat(path)
        with open(path, "wb") as f:
            f.write("\ufeff".encode(encoding) + text.encode(encoding))
        os.utime(path, (stamp.st_atime, stamp.st_mtime))
    status, _, err = robot.run(work, "judge", "contest-utf16", "--out", "out-utf16",
                               "--stations", "velkar.dat")
    check(status == 0, "hand contest in UTF-16: exit %d: %s" % (status, err))
    check(read(os.path.join(work, "out-utf16", "qsos.csv")) ==
          read(os.path.join(here, "expected", "qsos.csv")),
          "hand contest: qsos.csv of the logs in UTF-16 differs from expected/qsos.csv")
    for call in ("R1AA", "R1AB", "R2BB", "R3CC", "R4DD", "R5PW"):
        check(os.path.isfile(os.path.join(work, "out", "ubn", call + ".txt")),
              "hand contest: no ubn/%s.txt" % call)
    # The reports for people begin with the UTF-8 byte-order mark.
    for text, title in (("ubn/R4DD.txt", b"UBN report of R4DD"),
                        ("results.txt", b"Results, contest period")):
        check(read(os.path.join(work, "out", text)).startswith(b"\xef\xbb\xbf" + title),
              "hand contest: %s does not begin with the UTF-8 mark and its title" % text)
    ubn = read(os.path.join(work, "out", "ubn", "R4DD.txt")).decode("utf-8")
    check("10 minutes ahead" in ubn, "R4DD's report does not give its clock offset")
    check("R1AB logged you at 0925; you logged R1AA" in ubn,
          "R4DD's report lacks the busted call's evidence")
    ubn = read(os.path.join(work, "out", "ubn", "R1AA.txt")).decode("utf-8")
    check("R3CC at 0902 CW: logged your number as 020; you sent 002" in ubn,
          "R1AA's report lacks the number R3CC miscopied")


def example_alone(robot, source, work):
    """The example log alone: one invalid line, the plug-in's dupes, 329."""
    os.makedirs(os.path.join(work, "example"))
    shutil.copy(os.path.join(source, "examples", "expected", "UA3VLK.cbr"),
                os.path.join(work, "example"))
    status, _, err = robot.run(work, "judge", "example", "--out", "example-out",
                               "--min-logs", "0")
    check(status == 0, "example: exit %d: %s" % (status, err))
    # The plug-in's own error report names the dupes by time and call.
    dupes = set()
    for line in read(os.path.join(source, "examples", "expected", "err.txt")).decode("cp1251") \
            .splitlines():
        if "DUPE" in line:
            fields = line.split()
            dupes.add((fields[4], fields[8]))
    cbr = read(os.path.join(source, "examples", "expected", "UA3VLK.cbr")).decode("cp1251")
    qso_lines = sum(1 for line in cbr.splitlines() if line.startswith("QSO:"))
    rows = rows_of(os.path.join(work, "example-out", "qsos.csv"))[1:]
    check(len(rows) == qso_lines, "example: %d rows for %d QSO lines" % (len(rows), qso_lines))
    seen_dupes = set()
    for row in rows:
        line, time, call, verdict = int(row[1]), row[2][-4:], row[3], row[7]
        if line == 216:
            check(verdict == "invalid", "example: line 216 is %s" % verdict)
        elif (time, call) in dupes:
            check(verdict == "dupe", "example: line %d (a dupe) is %s" % (line, verdict))
            seen_dupes.add((time, call))
        else:
            check(verdict == "ok", "example: line %d is %s" % (line, verdict))
    check(seen_dupes == dupes, "example: dupes %s, expected %s" % (seen_dupes, dupes))
    results = rows_of(os.path.join(work, "example-out", "results.csv"))
    check(len(results) == 2 and results[1][2] == "UA3VLK" and results[1][3] == "330" and
          results[1][8] == "329", "example: results.csv is %s" % results)


LOG = """START-OF-LOG: 3.0
CONTEST: {contest}
CALLSIGN: {call}
CATEGORY-OPERATOR: SINGLE-OP
CATEGORY-MODE: CW
NAME: {name}
CLUB: {club}
{qsos}END-OF-LOG:
"""


def qso(own, call, sent, rcvd, time="1000", freq="7020"):
    return "QSO: %s CW 2025-05-25 %s %s 599 %s %s 599 %s\n" % (freq, time, own, sent, call, rcvd)


def bad_input(robot, work):
    """Unreadable, empty, repeated and foreign logs: messages, the rest judged."""
    logs = os.path.join(work, "bad")
    os.makedirs(logs)

    def write(name, text):
        with open(os.path.join(logs, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    name = "ДЕНЬ ВЕЛКАРО"
    write("a.cbr", LOG.format(contest=name, call="R1AA", name="A", club="",
                              qsos=qso("R1AA", "R2BB", "001", "001") +
                              qso("R1AA", "R3CC", "002", "001", "1010")))
    # Another logger's lower-case call still matches.
    write("b.cbr", LOG.format(contest=name, call="R2BB", name="B", club="",
                              qsos=qso("R2BB", "r1aa", "001", "001")))
    write("b-old.cbr", LOG.format(contest=name, call="R2BB", name="B old", club="",
                                  qsos=qso("R2BB", "R1AA", "001", "001") +
                                  qso("R2BB", "R3CC", "002", "002", "1020")))
    os.utime(os.path.join(logs, "b-old.cbr"), (1_000_000_000, 1_000_000_000))
    # A third, oldest file of the call, read first: its message names the
    # file finally judged, not b-old.cbr, which loses in turn.
    write("b-0.cbr", LOG.format(contest=name, call="R2BB", name="B oldest", club="",
                                qsos=qso("R2BB", "R1AA", "001", "001")))
    os.utime(os.path.join(logs, "b-0.cbr"), (900_000_000, 900_000_000))
    write("empty.cbr", "")
    write("cqww.log", LOG.format(contest="CQ-WW-CW", call="R3CC", name="C", club="",
                                 qsos=qso("R3CC", "R1AA", "001", "002", "1010", "14025")))
    # A newer log of another contest under a participant's call: the log of
    # this contest stays the one judged.
    write("a-cqww.cbr", LOG.format(contest="CQ-WW-CW", call="R1AA", name="A", club="",
                                   qsos=qso("R1AA", "K1ABC", "016", "005")))
    os.utime(os.path.join(logs, "a-cqww.cbr"), (4_000_000_000, 4_000_000_000))
    # Control bytes in a log's texts reach the terminal only as \xNN.
    write("esc.cbr", LOG.format(contest="\x1b]0;owned\x07\x1b[2J", call="R4DD", name="D",
                                club="", qsos=qso("R4DD", "R9ZZ", "001", "001")))
    write("noise.bin", "\x00\x01garbage\nQSO: broken\n")
    os.symlink("does-not-exist.cbr", os.path.join(logs, "dangling.cbr"))
    # A file beyond the size of any log (sparse: it takes no disk).
    with open(os.path.join(logs, "huge.cbr"), "wb") as f:
        f.truncate((16 << 20) + 1)
    # Millions of short lines are no log, and would take gigabytes to judge.
    write("junk.cbr", "START-OF-LOG: 3.0\nCALLSIGN: R9JJ\n" + "QSO:\n" * 399_999)
    status, _, err = robot.run(work, "judge", "bad", "--out", "bad-out")
    check(status == 0, "bad input: exit %d: %s" % (status, err))
    for needle in ("dangling.cbr: cannot be read", "empty.cbr: empty file",
                   "huge.cbr: cannot be read (larger than 16 MiB: too large for a contest log)",
                   "junk.cbr: cannot be read (400001 lines, more than 400000: too many for a "
                   "contest log); not judged",
                   "b-old.cbr: CALLSIGN: R2BB again; the newer file b.cbr",
                   "b-0.cbr: CALLSIGN: R2BB again; the newer file b.cbr",
                   "a-cqww.cbr: CALLSIGN: R1AA again; the file of this contest a.cbr is "
                   "judged instead",
                   "cqww.log: CONTEST: is \"CQ-WW-CW\"", "noise.bin:",
                   "esc.cbr: CONTEST: is \"\\x1B]0;owned\\x07\\x1B[2J\""):
        check(needle in err, "bad input: no message %r in %r" % (needle, err))
    check("\x1b" not in err and "\x07" not in err, "bad input: control bytes in %r" % err)
    rows = rows_of(os.path.join(work, "bad-out", "qsos.csv"))[1:]
    per_log = {}
    for row in rows:
        per_log.setdefault(row[0], []).append(int(row[1]))
    # Every QSO line of every judged file exactly once.
    for file, call in (("a.cbr", "R1AA"), ("b.cbr", "R2BB"), ("cqww.log", "R3CC")):
        with open(os.path.join(logs, file), encoding="utf-8") as f:
            lines = [n + 1 for n, t in enumerate(f.read().split("\n")) if t.startswith("QSO:")]
        check(sorted(per_log.get(call, [])) == lines,
              "bad input: %s rows %s, lines %s" % (call, per_log.get(call), lines))
    verdicts = {(row[0], int(row[1])): row[7] for row in rows}
    check(verdicts.get(("R3CC", 8)) == "invalid", "bad input: the 20 m QSO is not invalid")
    check(verdicts.get(("R1AA", 8)) == "ok" and verdicts.get(("R2BB", 8)) == "ok",
          "bad input: the QSO logged with a lower-case call is %s / %s"
          % (verdicts.get(("R1AA", 8)), verdicts.get(("R2BB", 8))))
    check(verdicts.get(("R1AA", 9)) == "nil", "bad input: R1AA's QSO with R3CC is %s"
          % verdicts.get(("R1AA", 9)))

    for arguments in ([], ["judge"], ["judge", "bad"], ["judge", "missing-dir", "--out", "x"],
                      ["judge", "bad", "--out", "x", "--period", "2025-05-25"],
                      ["judge", "bad", "--out", "x", "--window", "-1"],
                      ["judge", "bad", "--out", "x", "--stations", "no-such-velkar.dat"]):
        status, _, err = robot.run(work, *arguments)
        check(status == 2, "bad command line %s: exit %d" % (arguments, status))


def judged_again(robot, work):
    """A second run into the same OUTDIR, with a log fewer: the report of the
    log no longer judged goes, and one named in another case (which Windows
    would write the new report into); what else lies in ubn/ stays."""
    logs = os.path.join(work, "again")
    os.makedirs(logs)
    for call, other in (("R1AA", "R2BB"), ("R2BB", "R1AA"), ("R3CC", "R1AA")):
        with open(os.path.join(logs, call + ".cbr"), "w", encoding="utf-8", newline="\n") as f:
            f.write(LOG.format(contest="ДЕНЬ ВЕЛКАРО", call=call, name="", club="",
                               qsos=qso(call, other, "001", "001")))
    status, _, err = robot.run(work, "judge", "again", "--out", "again-out")
    check(status == 0, "judged again: first run: exit %d: %s" % (status, err))
    ubn = os.path.join(work, "again-out", "ubn")
    # The sponsor's own files there, text files too, are no reports.
    for name in ("sponsor-notes.md", "cover-letter.txt", "NOTES.TXT"):
        with open(os.path.join(ubn, name), "w") as f:
            f.write("Dear participants\n")
    os.remove(os.path.join(logs, "R3CC.cbr"))
    os.rename(os.path.join(ubn, "R2BB.txt"), os.path.join(ubn, "r2bb.txt"))
    status, _, err = robot.run(work, "judge", "again", "--out", "again-out")
    check(status == 0, "judged again: second run: exit %d: %s" % (status, err))
    check(sorted(os.listdir(ubn)) == ["NOTES.TXT", "R1AA.txt", "R2BB.txt", "cover-letter.txt",
                                      "sponsor-notes.md"],
          "judged again: ubn/ holds %s" % sorted(os.listdir(ubn)))


def short_of_memory(robot, work):
    """A contest larger than the memory the judge may use: status 2 and a
    message, never a crash or a hang; with enough memory, the same files as
    without a limit. The limit (RLIMIT_AS) is raised step by step, so that it
    runs out while logs are read, cross-checked and written. check on the
    same logs: a message for a file it has no memory for, or its full
    output; the threads it cannot start are done without."""
    import resource
    logs = os.path.join(work, "memory")
    os.makedirs(logs)
    os.makedirs(os.path.join(work, "memory-empty"))
    calls = ["R%dM%s" % (k % 10, chr(65 + k // 10) * 2) for k in range(40)]
    for k, call in enumerate(calls):
        lines = []
        for n in range(1500):
            other = calls[(k + 1 + n % 39) % 40] if n % 3 else "UA%dX%s" % (n % 10, chr(65 + n % 26))
            lines.append(qso(call, other, "%03d" % (n % 1000), "%03d" % ((n * 7) % 1000),
                             "%02d%02d" % (n // 60 % 24, n % 60)))
        with open(os.path.join(logs, call + ".cbr"), "w", encoding="utf-8", newline="\n") as f:
            f.write(LOG.format(contest="ДЕНЬ ВЕЛКАРО", call=call, name="", club="",
                               qsos="".join(lines)))

    def judge(folder, out, limit=None):
        def limited():
            if limit:
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        done = subprocess.run([robot.args.robot, "judge", folder, "--out", out, "--threads", "2"],
                              cwd=work, capture_output=True, timeout=60, preexec_fn=limited,
                              env=env)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    files = sorted(os.path.join("memory", name) for name in os.listdir(logs))
    # One malloc arena: under a tight limit glibc tries, and fails, to map a
    # new arena for a thread at nearly every allocation, which takes seconds.
    env = dict(os.environ, MALLOC_ARENA_MAX="1")

    def check_logs(limit=None):
        def limited():
            if limit:
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        done = subprocess.run([robot.args.robot, "check", "--threads", "2", *files],
                              cwd=work, capture_output=True, timeout=60, preexec_fn=limited,
                              env=env)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")

    status, err = judge("memory", "memory-full")
    check(status == 0, "memory: no limit: exit %d: %s" % (status, err))
    full = read(os.path.join(work, "memory-full", "qsos.csv"))
    check_status, check_out, err = check_logs()
    check(check_status in (0, 1), "memory: check without a limit: exit %d: %s"
          % (check_status, err))
    ran_out = 0
    for mib in range(4, 161, 4):
        limit = mib << 20
        # Only limits under which the program can start and judge nothing.
        if judge("memory-empty", "memory-empty-out", limit)[0] != 0:
            continue
        out = "memory-%d" % mib
        status, err = judge("memory", out, limit)
        if status == 0:
            check(read(os.path.join(work, out, "qsos.csv")) == full,
                  "memory: %d MiB: qsos.csv differs from the unlimited run's" % mib)
        else:
            check(status == 2 and "velkaro-robot: not enough memory while" in err,
                  "memory: %d MiB: exit %d: %s" % (mib, status, err[-300:]))
            ran_out += 1
        shutil.rmtree(os.path.join(work, out), ignore_errors=True)
        # check reports a file it has no memory for, and checks the rest.
        status_c, out_c, err = check_logs(limit)
        if status_c == 2:
            check("memory" in err, "memory: check at %d MiB: %s" % (mib, err[-300:]))
        else:
            check(status_c == check_status and out_c == check_out,
                  "memory: check at %d MiB: exit %d, output %s" %
                  (mib, status_c, "the same" if out_c == check_out else "differs"))
    check(ran_out > 0, "memory: no limit ran out of memory")
    check(status == 0, "memory: the largest limit, %d MiB, was not enough" % mib)


HOSTILE_NAME = "<script>document.title='PWNED'</script>"
HOSTILE_CLUB = "\"><img src=x onerror=\"document.body.setAttribute('data-pwned','1')\">"


def hostile(robot, work):
    """Texts from the logs cannot become formulas or break a column."""
    logs = os.path.join(work, "hostile")
    os.makedirs(logs)
    name = "ДЕНЬ ВЕЛКАРО"
    texts = {
        "x.cbr": LOG.format(contest=name, call="R6XSS", name=HOSTILE_NAME, club=HOSTILE_CLUB,
                            qsos=qso("R6XSS", "R7ABC", "001", "001") +
                            qso("R6XSS", "=1+2", "002", "005", "1005") +
                            qso("R6XSS", "@SUM(A1)", "003", "006", "1006") +
                            qso("R6XSS", "-R3AB", "004", "007", "1007") +
                            qso("R6XSS", "+7,\"X\"", "005", "008", "1008") +
                            qso("R6XSS", "R8NIL", "006", "009", "1009")),
        "y.cbr": LOG.format(contest=name, call="=HYPERLINK(\"http://x\",\"y\")",
                            name="-2+3", club="@cmd",
                            qsos=qso("R7ABC", "R6XSS", "001", "001")),
        "z.cbr": LOG.format(contest=name, call="R8NIL", name="Z", club="a,b",
                            qsos=qso("R8NIL", "R7ABC", "001", "001", "1100")),
    }
    for file, text in texts.items():
        with open(os.path.join(logs, file), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    status, _, err = robot.run(work, "judge", "hostile", "--out", "hostile-out",
                               "--penalty", "1")
    check(status == 0, "hostile: exit %d: %s" % (status, err))
    for table, numeric in (("qsos.csv", {1, 10, 11}), ("results.csv", {1, 3, 4, 5, 6, 7, 8})):
        raw = read(os.path.join(work, "hostile-out", table)).decode("utf-8")
        rows = list(csv.reader(io.StringIO(raw, newline="")))
        width = len(rows[0])
        for row in rows[1:]:
            check(len(row) == width, "hostile %s: row of %d cells: %s" % (table, len(row), row))
            for k, cell in enumerate(row):
                if k in numeric:
                    check(re.fullmatch(r"-?[0-9]*", cell) is not None,
                          "hostile %s: number cell %r" % (table, cell))
                else:
                    check(cell[:1] not in ("=", "+", "-", "@"),
                          "hostile %s: cell %r reads as a formula" % (table, cell))
        # Text cells are quoted in the file itself, numbers are not.
        for line in raw.split("\r\n")[1:]:
            if line:
                check(line.startswith("\""), "hostile %s: unquoted first cell %r" % (table, line))
    rows = rows_of(os.path.join(work, "hostile-out", "qsos.csv"))
    calls = [row[3] for row in rows[1:]]
    for text in ("=1+2", "@SUM(A1)", "-R3AB", "+7,\"X\""):
        check("'" + text in calls, "hostile: %r not kept as text (calls %s)" % (text, calls))
    points = [row[11] for row in rows[1:]]
    check("-1" in points, "hostile: no penalty written as -1: %s" % points)
    check("'=HYPERLINK(\"HTTP://X\",\"Y\")" in [row[0] for row in rows[1:]],
          "hostile: the log column of y.cbr is %s" % [row[0] for row in rows[1:]])


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags = []
        self.attributes = []
        self.cells = []
        self.rows = []
        self.title = ""
        self._where = []
        self._cell = None

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        self.attributes.extend(attrs)
        self._where.append(tag)
        if tag == "tr":
            self.rows.append([])
        if tag in ("td", "th"):
            self._cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self._cell is not None:
            self.rows[-1].append(self._cell)
            self.cells.append(self._cell)
            self._cell = None
        if self._where and self._where[-1] == tag:
            self._where.pop()

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        if self._where and self._where[-1] == "title" and "svg" not in self._where:
            self.title += data


def chromium_page(args, robot, work):
    """The results page as headless Chromium renders it."""
    out = os.path.join(work, "hostile-out")
    profile = tempfile.mkdtemp(prefix="judge-chromium-")
    try:
        done = subprocess.run(
            [args.chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + profile, "--virtual-time-budget=2000",
             "--dump-dom", "file://" + os.path.join(out, "index.html")],
            capture_output=True, timeout=90)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    dom = done.stdout.decode("utf-8", "replace")
    check(done.returncode == 0 and "<table" in dom,
          "chromium: exit %d, %d bytes of DOM: %s" % (done.returncode, len(dom),
                                                       done.stderr.decode()[-400:]))
    page = PageReader()
    page.feed(dom)
    check("script" not in page.tags and "img" not in page.tags,
          "chromium: the page grew elements from a log: %s" % sorted(set(page.tags)))
    check(not any(name.startswith("data-pwned") or name == "onerror"
                  for name, _ in page.attributes), "chromium: a script ran or an attribute leaked")
    check(page.title == "Checked results", "chromium: title %r" % page.title)
    check(HOSTILE_NAME in page.cells, "chromium: the NAME is not shown as text")
    check(HOSTILE_CLUB in page.cells, "chromium: the CLUB is not shown as text")
    check("=HYPERLINK(\"HTTP://X\",\"Y\")" in page.cells, "chromium: the odd call is not shown")
    # The rendered table rows against results.csv.
    expected = rows_of(os.path.join(out, "results.csv"))[1:]
    body = [row for row in page.rows if row and row[0] != "Rank"]
    check(len(body) == len(expected), "chromium: %d rows, results.csv %d" % (len(body),
                                                                             len(expected)))
    for shown, row in zip(body, expected):
        call = row[2][1:] if row[2].startswith("'") else row[2]
        check(shown[0] == row[1] and shown[1] == call and shown[-1] == row[8],
              "chromium: row %s for %s" % (shown, row))
    check("<svg" in dom and "QSOs per hour" in dom and "Share of each verdict" in dom,
          "chromium: the charts are missing")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--robot", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--wine-state")
    parser.add_argument("--chromium")
    parser.add_argument("--only", action="append")
    parser.add_argument("--memory-limits", action="store_true")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    robot = Robot(args)
    cases = {"hand": lambda: hand_contest(robot, args.source, args.work),
             "example": lambda: example_alone(robot, args.source, args.work),
             "bad": lambda: bad_input(robot, args.work),
             "hostile": lambda: hostile(robot, args.work),
             "again": lambda: judged_again(robot, args.work),
             "memory": lambda: short_of_memory(robot, args.work)}
    # A memory limit is for the native build without sanitizers (whose
    # shadow memory takes terabytes of address space).
    default = [name for name in cases if name != "memory" or args.memory_limits]
    for name in args.only or default:
        cases[name]()
    if args.chromium:
        if "hostile" not in (args.only or default):
            hostile(robot, args.work)
        chromium_page(args, robot, args.work)
    if FAILURES:
        print("%d failures" % len(FAILURES), file=sys.stderr)
        return 1
    print("all judge command-line checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
