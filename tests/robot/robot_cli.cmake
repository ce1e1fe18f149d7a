# velkaro-robot through its command line, run as a `cmake -P` script on real
# files: the printed findings against hand-checked expected texts, the exit
# statuses, the help, and --json read back with CMake's JSON parser. The same
# script runs the Windows build under Wine (EMULATOR), so both builds must
# print the same bytes.
#
# Variables: ROBOT (the program), LOGS (tests/robot/logs), EXPECTED
# (tests/robot/expected), EXAMPLES (examples/), STATIONS (a velkar.dat),
# WORK (a scratch folder of its own), optional EMULATOR, or WINE (the path
# of scripts/with-wine.sh) with WINE_STATE (its state folder).

foreach(var ROBOT LOGS EXPECTED EXAMPLES STATIONS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

if(DEFINED WINE)
  set(EMULATOR ${WINE} --state ${WINE_STATE} --timeout 80)
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB logs ${LOGS}/*.cbr)
file(COPY ${logs} ${EXAMPLES}/expected/UA3VLK.cbr ${STATIONS} DESTINATION ${WORK})
get_filename_component(stations_name ${STATIONS} NAME)

# Runs the robot in WORK; sets RUN_STATUS, RUN_OUT, RUN_ERR.
function(run_robot)
  execute_process(
    COMMAND ${EMULATOR} ${ROBOT} ${ARGN}
    WORKING_DIRECTORY ${WORK}
    TIMEOUT 90
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  set(RUN_STATUS "${status}" PARENT_SCOPE)
  set(RUN_OUT "${out}" PARENT_SCOPE)
  set(RUN_ERR "${err}" PARENT_SCOPE)
  set(RUN_ARGS "${ARGN}" PARENT_SCOPE)
endfunction()

function(fail what)
  message(FATAL_ERROR "${what}\n  arguments: ${RUN_ARGS}\n  exit: ${RUN_STATUS}\n"
                      "--- stdout ---\n${RUN_OUT}\n--- stderr ---\n${RUN_ERR}")
endfunction()

function(expect_status want)
  if(NOT RUN_STATUS STREQUAL want)
    fail("expected exit status ${want}")
  endif()
endfunction()

# The standard output is exactly the expected file's bytes.
function(expect_output name)
  file(READ ${EXPECTED}/${name} want)
  if(NOT RUN_OUT STREQUAL want)
    fail("standard output differs from ${name}:\n--- expected ---\n${want}")
  endif()
endfunction()

function(expect_in stream)
  set(haystack "${RUN_${stream}}")
  foreach(needle IN LISTS ARGN)
    string(FIND "${haystack}" "${needle}" at)
    if(at EQUAL -1)
      fail("expected \"${needle}\" in ${stream}")
    endif()
  endforeach()
endfunction()

# The example contest's own log: one error, six duplicates; exit 1.
run_robot(check UA3VLK.cbr)
expect_status(1)
expect_output(ua3vlk.txt)
if(NOT RUN_ERR STREQUAL "")
  fail("nothing expected on standard error")
endif()

# Logs as other loggers write them: clean; exit 0.
run_robot(check ut1abc_utf8_lf.cbr ra9xyz_cabrillo2.cbr)
expect_status(0)
expect_output(other_loggers.txt)

run_robot(check ua3zzz_broken.cbr)
expect_status(1)
expect_output(broken.txt)

# CR CR LF line ends (CR LF sent again through a transfer in ASCII mode):
# as clean as the same log with LF.
file(READ ${LOGS}/ut1abc_utf8_lf.cbr text)
string(REPLACE "\n" "\r\r\n" text "${text}")
file(WRITE ${WORK}/ut1abc_cr_cr_lf.cbr "${text}")
run_robot(check ut1abc_cr_cr_lf.cbr)
expect_status(0)
if(NOT RUN_OUT STREQUAL "ut1abc_cr_cr_lf.cbr: 4 QSOs, 0 errors, 0 warnings\n")
  fail("a log with CR CR LF line ends should be clean")
endif()

run_robot(check --stations ${stations_name} "--period" "2025-05-25 0000/2025-05-25 0800"
          ut1abc_utf8_lf.cbr)
expect_status(0)
expect_output(period_and_stations.txt)

# Control bytes from a log or a file name are printed as \xNN, never as
# themselves; the JSON stays valid. Windows takes no control byte in a name.
# (No bracket or semicolon in these texts: CMake's lists would split them.)
string(ASCII 27 esc)
string(ASCII 7 bel)
file(READ ${LOGS}/ut1abc_utf8_lf.cbr text)
string(REPLACE "7015 cw " "7015 c${esc}(0${bel}w " text "${text}")
if(EMULATOR)
  set(name "control.cbr")
  set(shown "control.cbr")
else()
  set(name "control${esc}(0${bel}.cbr")
  set(shown "control\\x1B(0\\x07.cbr")
endif()
file(WRITE "${WORK}/${name}" "${text}")
run_robot(check "${name}")
expect_status(1)
expect_in(OUT "${shown}:21: error: mode \"c\\x1B(0\\x07w\" is not CW, PH or RY\n"
          "${shown}: 4 QSOs, 1 error, 1 warning\n")
if(RUN_OUT MATCHES "[${esc}${bel}]")
  fail("a control byte reached the output")
endif()
run_robot(check --json "${name}")
expect_status(1)
string(JSON got GET "${RUN_OUT}" files 0 file)
string(JSON text GET "${RUN_OUT}" files 0 findings 1 text)
if(NOT got STREQUAL name OR NOT text STREQUAL "mode \"c\\x1B(0\\x07w\" is not CW, PH or RY")
  fail("unexpected JSON values: ${got} / ${text}")
endif()
file(REMOVE "${WORK}/${name}")

# A fault on every one of 1005 lines: the first 1000 findings by line are
# listed, the rest counted.
string(REPEAT "QSO:\n" 1005 qso_lines)
file(WRITE ${WORK}/many.cbr "START-OF-LOG: 3.0\nCALLSIGN: R1ABC\n${qso_lines}END-OF-LOG:\n")
run_robot(check many.cbr)
expect_status(1)
string(REGEX MATCHALL "\nmany.cbr:[0-9]+: " listed "\n${RUN_OUT}")
list(LENGTH listed count)
if(NOT count EQUAL 1000)
  fail("1000 findings expected, ${count} listed")
endif()
expect_in(OUT "many.cbr:1000: error: QSO line has 0 fields"
          "\nmany.cbr: too many problems; the rest (7) are counted, not listed\n"
          "many.cbr: 1005 QSOs, 1005 errors, 2 warnings\n")
run_robot(check --json many.cbr)
string(JSON listed LENGTH "${RUN_OUT}" files 0 findings)
string(JSON unlisted GET "${RUN_OUT}" files 0 unlisted)
string(JSON errors GET "${RUN_OUT}" files 0 errors)
if(NOT "${listed} ${unlisted} ${errors}" STREQUAL "1000 7 1005")
  fail("unexpected JSON values: ${listed} ${unlisted} ${errors}")
endif()
file(REMOVE ${WORK}/many.cbr)

# Several files checked at once are still reported in command-line order.
run_robot(check --threads 3 UA3VLK.cbr ut1abc_utf8_lf.cbr ra9xyz_cabrillo2.cbr
          ua3zzz_broken.cbr UA3VLK.cbr)
expect_status(1)
file(READ ${EXPECTED}/ua3vlk.txt first)
file(READ ${EXPECTED}/other_loggers.txt second)
file(READ ${EXPECTED}/broken.txt third)
if(NOT RUN_OUT STREQUAL "${first}${second}${third}${first}")
  fail("files checked at once are reported out of order")
endif()

# An unreadable file: a message, the other files still checked, exit 2 even
# when another file has errors.
run_robot(check no-such-log.cbr ua3zzz_broken.cbr)
expect_status(2)
expect_in(ERR "no-such-log.cbr")
expect_in(OUT "ua3zzz_broken.cbr: 4 QSOs, 3 errors, 3 warnings")

# A file of more lines than any log (millions of them took gigabytes):
# refused as unreadable, the other files still checked.
string(REPEAT "QSO:\n" 400001 junk)
file(WRITE ${WORK}/junk.cbr "${junk}")
run_robot(check junk.cbr ua3zzz_broken.cbr)
expect_status(2)
expect_in(ERR "junk.cbr: 400001 lines, more than 400000: too many for a contest log")
expect_in(OUT "ua3zzz_broken.cbr: 4 QSOs, 3 errors, 3 warnings")
file(REMOVE ${WORK}/junk.cbr)

# A log and a folder with Cyrillic names, before another log: both checked
# (the Windows build once took its arguments in the ANSI code page as UTF-8,
# failed on the name and stopped the run).
file(MAKE_DIRECTORY "${WORK}/Журналы")
file(COPY_FILE ${LOGS}/ut1abc_utf8_lf.cbr "${WORK}/Журналы/Журнал УТ1АБЦ.cbr")
run_robot(check "Журналы/Журнал УТ1АБЦ.cbr" ua3zzz_broken.cbr)
expect_status(1)
expect_in(OUT "Журналы/Журнал УТ1АБЦ.cbr: 4 QSOs, 0 errors, 0 warnings\n"
          "ua3zzz_broken.cbr: 4 QSOs, 3 errors, 3 warnings\n")
file(REMOVE_RECURSE "${WORK}/Журналы")

# A FIFO, whose open would wait for a writer for ever, and a device that
# never ends: not regular files, so not read (the Unix build alone makes them).
if(NOT EMULATOR)
  execute_process(COMMAND mkfifo ${WORK}/fifo.cbr)
  run_robot(check ${WORK}/fifo.cbr /dev/zero ua3zzz_broken.cbr)
  expect_status(2)
  expect_in(ERR "fifo.cbr: not a regular file" "/dev/zero: not a regular file")
  expect_in(OUT "ua3zzz_broken.cbr: 4 QSOs, 3 errors, 3 warnings")
  run_robot(check --stations ${WORK}/fifo.cbr ut1abc_utf8_lf.cbr)
  expect_status(2)
  expect_in(ERR "not a regular file")
  file(REMOVE ${WORK}/fifo.cbr)
endif()

run_robot(check --stations no-such-list.dat ut1abc_utf8_lf.cbr)
expect_status(2)
expect_in(ERR "no-such-list.dat")

# Bad command lines.
foreach(args "" "check" "frobnicate" "check;--period;2025-05-25 0600;UA3VLK.cbr"
        "check;--period;2025-05-25 0600/2025-05-24 0600;UA3VLK.cbr" "check;--bogus;UA3VLK.cbr")
  run_robot(${args})
  expect_status(2)
endforeach()

run_robot(--help)
expect_status(0)
expect_in(OUT "check")
run_robot(check --help)
expect_status(0)
expect_in(OUT "--period" "--stations" "--json" "Exit status")

# --json: the same findings for programs.
run_robot(check --json UA3VLK.cbr ut1abc_utf8_lf.cbr no-such-log.cbr)
expect_status(2)
string(JSON files GET "${RUN_OUT}" files)
string(JSON count LENGTH "${files}")
if(NOT count EQUAL 3)
  fail("three files expected in the JSON")
endif()
string(JSON name GET "${files}" 0 file)
string(JSON errors GET "${files}" 0 errors)
string(JSON warnings GET "${files}" 0 warnings)
string(JSON qsos GET "${files}" 0 qsos)
string(JSON findings LENGTH "${files}" 0 findings)
string(JSON line GET "${files}" 0 findings 3 line)
string(JSON severity GET "${files}" 0 findings 3 severity)
string(JSON text GET "${files}" 0 findings 3 text)
string(JSON clean_errors GET "${files}" 1 errors)
string(JSON clean_findings LENGTH "${files}" 1 findings)
string(JSON unreadable GET "${files}" 2 unreadable)
set(got "${name} ${errors} ${warnings} ${qsos} ${findings} ${line} ${severity} ${clean_errors} ${clean_findings}")
if(NOT got STREQUAL "UA3VLK.cbr 1 6 310 7 216 error 0 0" OR NOT text MATCHES "\"599\""
   OR unreadable STREQUAL "")
  fail("unexpected JSON values: ${got} / ${text} / ${unreadable}")
endif()
