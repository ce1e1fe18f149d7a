#!/usr/bin/env python3
"""Checks the release package Velkaro-<version>-win32.zip without running it.

- The layout: exactly the plug-in, the sample special-station list (and no
  live velkar.dat), the programs and the two guides, under Plugins/ and
  Velkaro/.
- The names: the zip's central directory sets the UTF-8 flag on every name
  that is not ASCII (read from the raw bytes here, not through a zip
  library), and the Cyrillic guide name unpacks as "ПРОЧТИ.txt".
- The version: the zip's name, the DLL's version record and both guides
  carry the project's version.
- The guides: UTF-8 with a byte-order mark, CR LF line ends only, and every
  file name they mention is in the package, or is one the plug-in or the
  operator makes at run time.
- Every shipped binary (each .dll and .exe) is 32-bit, asks for no newer
  Windows than XP in its header, imports only Windows' own libraries, and
  imports no function of the list of those XP lacks (not_on_xp.txt).
"""

import argparse
import fnmatch
import os
import re
import struct
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_dll_tables import ALLOWED_IMPORTS, Pe  # noqa: E402

GUIDE_RU = "Velkaro/ПРОЧТИ.txt"
GUIDE_EN = "Velkaro/README.txt"
# Files the guides may name that the package does not hold: the plug-in
# writes them, or the operator makes or keeps them.
MADE_AT_RUN_TIME = {"err.txt", "velkar.dat", "Velkaro.ini", "UA3VLK.cbr", "UA3VLK_P.cbr",
                    "UA3VLK-final.cbr", "mylog.adi"}
# XP is Windows NT 5.1.
XP = (5, 1)


class ImportingPe(Pe):
    """A PE32 file with its imported functions and header versions."""

    def __init__(self, data):
        super().__init__(data)
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        optional = pe + 24
        self.characteristics = struct.unpack_from("<H", data, pe + 22)[0]
        self.os_version = struct.unpack_from("<HH", data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, optional + 48)

    def imported_functions(self):
        """[(dll, function name or '#ordinal')]."""
        rva, _ = self.directories[1]
        at = self.offset(rva)
        found = []
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if entry == (0, 0, 0, 0, 0):
                return found
            dll = self.string(entry[3]).lower()
            thunk = self.offset(entry[0] or entry[4])
            while True:
                value = struct.unpack_from("<I", self.data, thunk)[0]
                if value == 0:
                    break
                if value & 0x80000000:
                    found.append((dll, "#%d" % (value & 0xFFFF)))
                else:
                    found.append((dll, self.string(value + 2)))
                thunk += 4
            at += 20


def read_not_on_xp(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                rows.append((line[0].lower(), line[1], line[2]))
    return rows


def central_directory_flags(data):
    """{name bytes: general purpose flags}, read from the zip's raw bytes."""
    end = data.rindex(b"PK\x05\x06")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    flags = {}
    at = start
    for _ in range(count):
        if data[at:at + 4] != b"PK\x01\x02":
            raise ValueError("broken central directory")
        flag = struct.unpack_from("<H", data, at + 8)[0]
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        flags[data[at + 46:at + 46 + name_len]] = flag
        at += 46 + name_len + extra_len + comment_len
    return flags


def check_version_record(dll, version, failures):
    """The fixed file version and the FileVersion text of the DLL's record."""
    numbers = [int(n) for n in version.split(".")] + [0]
    fixed = dll.find(struct.pack("<I", 0xFEEF04BD))
    if fixed < 0:
        failures.append("the DLL has no version record")
        return
    most, least = struct.unpack_from("<II", dll, fixed + 8)
    got = [most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF]
    if got != numbers[:4]:
        failures.append("the DLL's file version is %s, not %s" % (got, numbers[:4]))
    key = "FileVersion\0".encode("utf-16-le")
    value = (version + ".0\0").encode("utf-16-le")
    at = dll.find(key)
    # The value follows its key after padding to a 32-bit boundary.
    if at < 0 or value not in dll[at + len(key):at + len(key) + 2 + len(value)]:
        failures.append("the DLL's FileVersion text is not %s.0" % version)


def check_guide(name, data, members, version, failures):
    if not data.startswith(b"\xef\xbb\xbf"):
        failures.append("%s does not start with a UTF-8 byte-order mark" % name)
    try:
        text = data[3:].decode("utf-8")
    except UnicodeDecodeError as e:
        failures.append("%s is not valid UTF-8: %s" % (name, e))
        return
    if re.search(r"(?<!\r)\n|\r(?!\n)", text):
        failures.append("%s has a line end that is not CR LF" % name)
    if not text.endswith("\r\n"):
        failures.append("%s does not end with a line end" % name)
    if version not in text.split("\r\n", 1)[0]:
        failures.append("%s does not name version %s in its first line" % (name, version))
    shipped = {os.path.basename(m) for m in members}
    mentioned = set(re.findall(r"[\w.-]+\.(?:dll|exe|txt|dat|example|ini|cbr|adi|zip)\b",
                               text))
    for file_name in sorted(mentioned):
        if file_name not in shipped and file_name not in MADE_AT_RUN_TIME:
            failures.append("%s names %s, which is not in the package" % (name, file_name))
    for shipped_file in ("Velkaro.dll", "velkar.dat.example", "velkaro-replay.exe"):
        if shipped_file not in mentioned:
            failures.append("%s does not mention %s" % (name, shipped_file))


def check_binary(name, data, not_on_xp, failures):
    pe = ImportingPe(data)
    if pe.machine != 0x14C:
        failures.append("%s: machine %#x is not i386" % (name, pe.machine))
    if pe.os_version > XP:
        failures.append("%s: asks for Windows %d.%d" % ((name,) + pe.os_version))
    if pe.subsystem_version > XP:
        failures.append("%s: subsystem version %d.%d is newer than XP's 5.1"
                        % ((name,) + pe.subsystem_version))
    # The judge of a large contest needs more than 2 GB of address space.
    if name.endswith("velkaro-robot.exe") and not pe.characteristics & 0x20:
        failures.append("%s is not large-address-aware" % name)
    imports = pe.imported_functions()
    for dll in sorted({dll for dll, _ in imports}):
        if dll not in ALLOWED_IMPORTS:
            failures.append("%s imports %s, not one of Windows' own libraries" % (name, dll))
    for dll, function in imports:
        for listed_dll, pattern, since in not_on_xp:
            if dll == listed_dll and fnmatch.fnmatchcase(function, pattern):
                failures.append("%s imports %s!%s, which Windows %s brought"
                                % (name, dll, function, since))
    return len(imports)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--not-on-xp", required=True)
    parser.add_argument("--programs", required=True,
                        help="the programs the package must hold, separated by ;")
    args = parser.parse_args()

    failures = []
    if os.path.basename(args.zip) != "Velkaro-%s-win32.zip" % args.version:
        failures.append("the zip is named %s" % os.path.basename(args.zip))
    with open(args.zip, "rb") as f:
        raw = f.read()
    archive = zipfile.ZipFile(args.zip)
    members = sorted(n for n in archive.namelist() if not n.endswith("/"))
    expected = sorted(["Plugins/Velkaro.dll", "Plugins/velkar.dat.example", GUIDE_RU, GUIDE_EN]
                      + ["Velkaro/%s.exe" % p for p in args.programs.split(";") if p])
    if members != expected:
        failures.append("the package holds %s, expected %s" % (members, expected))

    for name, flag in central_directory_flags(raw).items():
        if not name.isascii() and not flag & 0x800:
            failures.append("%r is not marked as UTF-8" % name)
    with tempfile.TemporaryDirectory() as scratch:
        archive.extractall(scratch)
        if not os.path.isfile(os.path.join(scratch, "Velkaro", "ПРОЧТИ.txt")):
            failures.append("ПРОЧТИ.txt does not unpack under its name: %s"
                            % os.listdir(os.path.join(scratch, "Velkaro")))

    dll = archive.read("Plugins/Velkaro.dll") if "Plugins/Velkaro.dll" in members else b""
    check_version_record(dll, args.version, failures)

    for guide in (GUIDE_RU, GUIDE_EN):
        if guide in members:
            check_guide(guide, archive.read(guide), members, args.version, failures)

    not_on_xp = read_not_on_xp(args.not_on_xp)
    binaries = [m for m in members if m.endswith((".dll", ".exe"))]
    for name in binaries:
        count = check_binary(name, archive.read(name), not_on_xp, failures)
        print("%s: %d imported functions" % (name, count))

    for failure in failures:
        print("FAIL:", failure)
    print("%d members, %d binaries checked against %d functions XP lacks; %d failures"
          % (len(members), len(binaries), len(not_on_xp), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
