#!/usr/bin/env python3
"""Checks the include layering of the source tree.

Every `#include "folder/file"` of the plug-in's core and of the programs built
on it must name a folder that the including folder may use: a layer includes
only itself and the layers below it, and the tools never include the plug-in's
roof. Only the Win32 files of port/ (the port and the DLL entry) and
resources/ may include a Windows header. Prints one line per violation,
"file:line: why", and exits 1 when there is any.

    scripts/check_layers.py [ROOT]     check the tree at ROOT (default: here)
    scripts/check_layers.py --self-test
"""

import os
import re
import sys
import tempfile

# The core's layers, lowest first: each may include itself and those before it.
CORE_LAYERS = ["resources", "port", "base", "rules", "log", "modewin", "cabrillo",
               "score", "plugin"]

# Programs built on the core: what they may include besides themselves. None
# of them includes the plug-in's roof; the replay host reads Cabrillo logs with
# the robot's reader.
CONSUMERS = {
    "robot": {"port", "base", "rules", "log", "cabrillo", "score"},
    "tools": {"port", "base", "rules", "log", "cabrillo", "score", "robot"},
}

SOURCE_SUFFIXES = (".h", ".cc", ".rc")

# Headers of the Windows SDK and its class libraries.
WINDOWS_HEADER = re.compile(
    r"^(windows|windef|winbase|winuser|wingdi|winnt|winerror|winreg|winver|winnls"
    r"|winsock2?|ws2tcpip|ole2|oleauto|olectl|objbase|objidl|oaidl|unknwn|wtypes"
    r"|combaseapi|commctrl|commdlg|shellapi|shlobj|shlwapi|tchar|mmsystem"
    r"|afx\w*|atl\w*)\.h$", re.IGNORECASE)

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def may_include_windows(folder, name):
    if folder == "resources":
        return True
    return folder == "port" and "win32" in name


def allowed_folders(folder):
    if folder in CORE_LAYERS:
        return set(CORE_LAYERS[:CORE_LAYERS.index(folder) + 1])
    return CONSUMERS[folder] | {folder}


def check_file(root, folder, name):
    problems = []
    path = os.path.join(root, folder, name)
    with open(path, encoding="latin-1") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            where = f"{folder}/{name}:{number}"
            kind, target = match.groups()
            if kind == "<":
                header = target.split("/")[-1]
                if (folder in CORE_LAYERS and WINDOWS_HEADER.match(header)
                        and not may_include_windows(folder, name)):
                    problems.append(f"{where}: includes the Windows header <{target}>")
                continue
            if "/" not in target:
                continue  # a file beside the includer
            included = target.split("/")[0]
            if included in (".", ".."):
                problems.append(f"{where}: includes \"{target}\" by a relative path")
            elif included not in allowed_folders(folder):
                if included in CORE_LAYERS and folder in CORE_LAYERS:
                    why = f"{folder}/ is below {included}/"
                elif included in CORE_LAYERS or included in CONSUMERS:
                    why = f"{folder}/ may not use {included}/"
                else:
                    why = f"{included}/ is no layer of the tree"
                problems.append(f"{where}: includes \"{target}\" ({why})")
    return problems


def check_tree(root):
    problems = []
    for folder in CORE_LAYERS + sorted(CONSUMERS):
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for directory, _, files in os.walk(top):
            for file in sorted(files):
                if file.endswith(SOURCE_SUFFIXES):
                    name = os.path.relpath(os.path.join(directory, file), top)
                    problems += check_file(root, folder, name.replace(os.sep, "/"))
    return sorted(problems)


def self_test():
    """The check finds each kind of violation in a small tree, and only those."""
    files = {
        "base/text.h": '#include <string>\n#include "port/platform.h"\n',
        "log/log.cc": '#include "base/text.h"\n#include "score/score.h"\n',
        "score/score.h": '#include "log/log.h"\n#include <windows.h>\n',
        "port/win32_api.h": "#include <windows.h>\n",
        "port/platform.h": '#include "local.h"\n',
        "resources/ids.rc": "#include <windows.h>\n",
        "plugin/exports.cc": '#include "score/score.h"\n#include "tools/x.h"\n',
        "tools/replay.cc": '#include "plugin/state.h"\n#include "rules/r.h"\n',
        "robot/robot.cc": '#include "tools/replay.h"\n#include <windows.h>\n',
    }
    expected = [
        'log/log.cc:2: includes "score/score.h" (log/ is below score/)',
        'plugin/exports.cc:2: includes "tools/x.h" (plugin/ may not use tools/)',
        'robot/robot.cc:1: includes "tools/replay.h" (robot/ may not use tools/)',
        "score/score.h:2: includes the Windows header <windows.h>",
        'tools/replay.cc:1: includes "plugin/state.h" (tools/ may not use plugin/)',
    ]
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as out:
                out.write(text)
        found = check_tree(root)
    if found != expected:
        print("self-test failed; found:\n  " + "\n  ".join(found))
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.getcwd()
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layering")
        return 1
    print("layering kept")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
