#!/usr/bin/env python3
"""Zips a folder for the release package.

Usage: make_zip.py --output FILE.zip FOLDER

Every file and folder under FOLDER goes in under its path relative to FOLDER,
in sorted order, deflated. A name that is not plain ASCII is stored as UTF-8
with the zip's UTF-8 flag (general purpose bit 11) set, so unpackers that
honour it (7-Zip, WinRAR, Info-ZIP unzip, libarchive, the Compressed Folders
of recent Windows 10 and 11) show it right. The Compressed Folders of older
Windows ignore the flag and read names in the OEM code page.
"""

import argparse
import os
import sys
import zipfile

UTF8_FLAG = 0x800


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    parser.add_argument("folder")
    args = parser.parse_args()

    entries = []
    for parent, folders, files in os.walk(args.folder):
        folders.sort()
        for name in folders + files:
            path = os.path.join(parent, name)
            entries.append((os.path.relpath(path, args.folder).replace(os.sep, "/"), path))
    entries.sort()

    partial = args.output + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, path in entries:
            info = zipfile.ZipInfo.from_file(path, name)
            if not name.isascii():
                info.flag_bits |= UTF8_FLAG
            if os.path.isdir(path):
                archive.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    archive.writestr(info, f.read())
    os.replace(partial, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
