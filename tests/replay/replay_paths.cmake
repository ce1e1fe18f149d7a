# A log and a host folder with Cyrillic names: the replay reads the log,
# works in the folder and finds the Cabrillo file there. The Windows build
# runs the same script under Wine (its arguments once came in the ANSI code
# page and were taken as UTF-8: neither the log nor the folder was found).
#
# Extra variable: EXAMPLES (the examples folder).

include(${CMAKE_CURRENT_LIST_DIR}/replay_support.cmake)

# Under Wine the Cabrillo switch would open the header form and wait for the
# operator: the Cabrillo file is looked for natively only.
if(DEFINED WINE)
  set(EMULATOR ${WINE} --state ${WINE_STATE} --timeout 80)
  set(cabrillo "")
else()
  set(cabrillo --cabrillo)
endif()

fresh_dir(${WORK})
set(dir "${WORK}/Папка хоста")
file(MAKE_DIRECTORY "${dir}")
file(COPY ${EXAMPLES}/Plugins DESTINATION "${dir}")
file(COPY_FILE ${EXAMPLES}/expected/UA3VLK.cbr "${WORK}/Журнал UA3VLK.cbr")
file(STRINGS ${EXAMPLES}/expected/UA3VLK.cbr qso_lines REGEX "^QSO: ")
list(LENGTH qso_lines qsos)
run_replay(--dir "${dir}" ${cabrillo} --plugin ${PLUGIN} "${WORK}/Журнал UA3VLK.cbr")
expect_status(0)
expect_in(STDOUT "Replay of Журнал UA3VLK.cbr: ${qsos} records, ${qsos} QSOs replayed"
          "Папка хоста")
if(NOT EXISTS "${dir}/err.txt")
  fail("err.txt belongs in ${dir}")
endif()
if(cabrillo)
  expect_in(STDOUT "UA3VLK.cbr\nRobot check:   UA3VLK.cbr: ${qsos} QSOs, 1 error")
endif()

# The plug-in from a folder whose name the ANSI code page cannot spell (it
# was loaded with LoadLibraryA, which then found no file).
if(PLUGIN MATCHES "^[A-Za-z]:")
  string(REGEX REPLACE "^[A-Za-z]:" "" plugin_file "${PLUGIN}")
  string(REPLACE "\\" "/" plugin_file "${plugin_file}")
else()
  set(plugin_file "${PLUGIN}")
endif()
get_filename_component(plugin_name "${plugin_file}" NAME)
set(greek "${WORK}/Πρόσθετο 插件")
file(MAKE_DIRECTORY "${greek}")
file(COPY_FILE "${plugin_file}" "${greek}/${plugin_name}")
run_replay(--dir "${dir}" --plugin "${greek}/${plugin_name}" "${WORK}/Журнал UA3VLK.cbr")
expect_status(0)
expect_in(STDOUT "${qsos} QSOs replayed")

file(REMOVE_RECURSE ${WORK})
