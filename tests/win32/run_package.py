#!/usr/bin/env python3
"""Runs the release package under Wine as an operator would use it.

The zip is unpacked into an empty folder laid out as a host installation
(the logger's folder, with the operator's special-station list and header
entries of the example contest put into Plugins/ beside the packaged DLL).
From there:

1. the packaged velkaro-replay.exe, finding the packaged DLL by itself,
   replays the example contest's ADIF log with the Cabrillo switch on (a
   helper presses OK on the header form, as the operator would): the result
   text, err.txt and the Cabrillo file must equal examples/expected;
2. it replays that Cabrillo file: the result text must be the same again;
3. the packaged velkaro-robot.exe (when the package holds it) checks the
   Cabrillo file: one error, at the QSO whose received exchange is "599"
   (line 216), and no warnings but one for each duplicate QSO.
"""

import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile


def run(with_wine, state, timeout, program, args, cwd, confirm_form=None):
    """Runs a packaged program under Wine; with `confirm_form`, that program
    runs beside it in the same Wine session to press OK on the header form."""
    if confirm_form:
        script = ('wine "$1" %d & helper=$!; shift; wine "$@"; status=$?; '
                  'wait $helper || status=99; exit $status' % timeout)
        command = [with_wine, "--state", state, "--timeout", str(timeout + 10),
                   "sh", "-c", script, "sh", confirm_form, program] + args
    else:
        command = [with_wine, "--state", state, "--timeout", str(timeout), program] + args
    done = subprocess.run(command, cwd=cwd, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8", "replace"), \
        done.stderr.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--with-wine", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--confirm-form", required=True,
                        help="the program that presses OK on the header form")
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--timeout", type=int, default=60)
    args = parser.parse_args()

    failures = []
    expected = os.path.join(args.examples, "expected")
    os.makedirs(args.scratch, exist_ok=True)
    host = tempfile.mkdtemp(prefix="host-", dir=args.scratch)
    with zipfile.ZipFile(args.zip) as archive:
        archive.extractall(host)
    for name in ("velkar.dat", "Velkaro.ini"):
        shutil.copy(os.path.join(args.examples, "Plugins", name),
                    os.path.join(host, "Plugins", name))
    shutil.copy(os.path.join(args.examples, "velkaro-day.adi"), host)
    replay = os.path.join(host, "Velkaro", "velkaro-replay.exe")

    def expect_same(got, want, what):
        if not filecmp.cmp(os.path.join(host, got), os.path.join(expected, want),
                           shallow=False):
            failures.append("%s: %s differs from examples/expected/%s" % (what, got, want))

    # 1. The ADIF log, with the Cabrillo switch on.
    status, out, err = run(args.with_wine, args.state, args.timeout, replay,
                           ["--dir", ".", "--cabrillo", "--result-file", "result-adif.txt",
                            "velkaro-day.adi"], host, confirm_form=args.confirm_form)
    if status != 0:
        failures.append("replay of the ADIF log: exit %d\n%s\n%s" % (status, out, err))
    else:
        expect_same("result-adif.txt", "result.txt", "ADIF replay")
        expect_same("err.txt", "err.txt", "ADIF replay")
        expect_same("UA3VLK.cbr", "UA3VLK.cbr", "ADIF replay")

    # 2. The Cabrillo file it wrote, under a name that does not tell its kind.
    if os.path.exists(os.path.join(host, "UA3VLK.cbr")):
        shutil.copy(os.path.join(host, "UA3VLK.cbr"), os.path.join(host, "written.log"))
        status, out, err = run(args.with_wine, args.state, args.timeout, replay,
                               ["--dir", ".", "--result-file", "result-cabrillo.txt",
                                "written.log"], host)
        if status != 0:
            failures.append("replay of the Cabrillo log: exit %d\n%s\n%s" % (status, out, err))
        else:
            expect_same("result-cabrillo.txt", "result.txt", "Cabrillo replay")

    # 3. The check of the Cabrillo file.
    robot = os.path.join(host, "Velkaro", "velkaro-robot.exe")
    if os.path.exists(robot) and os.path.exists(os.path.join(host, "UA3VLK.cbr")):
        with open(os.path.join(expected, "err.txt"), encoding="cp1251") as f:
            duplicates = len({line.split("   DUPE")[0] for line in f if "   DUPE !!!" in line})
        status, out, err = run(args.with_wine, args.state, args.timeout, robot,
                               ["check", "UA3VLK.cbr"], host)
        errors = re.findall(r"^UA3VLK\.cbr:(\d+): error: ", out, re.M)
        warnings = re.findall(r"^UA3VLK\.cbr:(\d+): warning: ", out, re.M)
        if status != 1 or errors != ["216"] or len(warnings) != duplicates:
            failures.append("velkaro-robot check: exit %d, errors at %s, %d warnings "
                            "(expected exit 1, one error at line 216, %d warnings)\n%s\n%s"
                            % (status, errors, len(warnings), duplicates, out, err))

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print("the host folder %s is kept" % host)
        return 1
    shutil.rmtree(host)
    print("package replay and check under Wine: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
