# A Cabrillo log through the replay: the example contest's Cabrillo file
# (examples/expected), under a name that says ADIF, must give the same result
# text as the replay of the contest's ADIF log, the same DUPE lines in
# err.txt, and with the Cabrillo switch on the same Cabrillo file back.
#
# Extra variable: EXAMPLES (the examples folder).

include(${CMAKE_CURRENT_LIST_DIR}/replay_support.cmake)

set(expected ${EXAMPLES}/expected)

# The ADIF log.
set(adif_dir ${WORK}/adif)
fresh_dir(${adif_dir})
file(COPY ${EXAMPLES}/Plugins DESTINATION ${adif_dir})
run_replay(--dir ${adif_dir} --plugin ${PLUGIN} --result-file ${adif_dir}/result.txt
           ${EXAMPLES}/velkaro-day.adi)
expect_status(0)

# The Cabrillo file, named as an ADIF log: its content tells its kind.
set(dir ${WORK}/cabrillo)
fresh_dir(${dir})
file(COPY ${EXAMPLES}/Plugins DESTINATION ${dir})
file(COPY_FILE ${expected}/UA3VLK.cbr ${WORK}/contest.adi)
run_replay(--dir ${dir} --cabrillo --plugin ${PLUGIN} --result-file ${dir}/result.txt
           ${WORK}/contest.adi)
expect_status(0)
if(NOT RUN_ERR STREQUAL "")
  fail("the Cabrillo file should replay without a diagnostic")
endif()
expect_same_file(${dir}/result.txt ${adif_dir}/result.txt)
expect_same_file(${dir}/UA3VLK.cbr ${expected}/UA3VLK.cbr)
# The file holds only accepted QSOs: err.txt has the DUPE lines alone.
file(STRINGS ${dir}/err.txt got_dupes REGEX "DUPE !!!$")
file(STRINGS ${expected}/err.txt want_dupes REGEX "DUPE !!!$")
file(STRINGS ${dir}/err.txt got_lines REGEX "^QSO: ")
list(LENGTH want_dupes dupes)
if(NOT got_dupes STREQUAL want_dupes OR NOT got_lines STREQUAL want_dupes OR dupes EQUAL 0)
  fail("err.txt of the Cabrillo replay should hold the ${dupes} DUPE lines of\n"
       "${expected}/err.txt and nothing else")
endif()
file(STRINGS ${expected}/UA3VLK.cbr qso_lines REGEX "^QSO: ")
list(LENGTH qso_lines qsos)
expect_in(STDOUT "Replay of contest.adi: ${qsos} records, ${qsos} QSOs replayed, 0 skipped"
          "QSOs accepted:        ${qsos}\n" "QSOs rejected:        0\n")

# CR CR LF line ends (CR LF sent again through a transfer in ASCII mode):
# the same result as with LF, the "PW" and the number received included.
foreach(ending lf cr_cr_lf)
  string(CONCAT text "START-OF-LOG: 3.0\nCALLSIGN: UA3VLK\n"
           "QSO: 7014 CW 2025-05-25 0644 UA3VLK 599 036 UA1VKR 599 PW\n"
           "QSO: 7024 CW 2025-05-25 0650 UA3VLK 599 037 RV8XHE 599 025\n"
           "END-OF-LOG:\n")
  if(ending STREQUAL "cr_cr_lf")
    string(REPLACE "\n" "\r\r\n" text "${text}")
  endif()
  file(WRITE ${WORK}/${ending}.cbr "${text}")
  fresh_dir(${dir})
  file(COPY ${EXAMPLES}/Plugins DESTINATION ${dir})
  run_replay(--dir ${dir} --plugin ${PLUGIN} --result-file ${WORK}/${ending}.txt
             ${WORK}/${ending}.cbr)
  expect_status(0)
  expect_in(STDOUT "2 QSOs replayed" "exchanges refused by IsValidExchg0: 0\n")
endforeach()
expect_same_file(${WORK}/cr_cr_lf.txt ${WORK}/lf.txt)

# A call with a Cyrillic letter: the plug-in names the file by the call's
# Windows-1251 bytes, and the replay finds it, prints its name in UTF-8 and
# checks it.
fresh_dir(${dir})
file(COPY ${EXAMPLES}/Plugins DESTINATION ${dir})
run_replay(--dir ${dir} --cabrillo --call "UA3VЖK" --plugin ${PLUGIN}
           ${EXAMPLES}/velkaro-day.adi)
expect_status(0)
expect_in(STDOUT "Cabrillo file: ${dir}/UA3VЖK.cbr\n"
          "Robot check:   UA3VЖK.cbr: ${qsos} QSOs, 1 error")

# A QSO line the replay cannot read is reported with its line number.
file(WRITE ${WORK}/broken.cbr
     "START-OF-LOG: 3.0\nCALLSIGN: UA3VLK\n"
     "QSO: 7024 CW 2025-05-25 0502 UA3VLK 599 001 RV8XHE 599 025\n"
     "QSO: 7024 CW 2025-05-25 0503 UA3VLK 599 002 4L9PQF 599\n"
     "END-OF-LOG:\n")
fresh_dir(${dir})
run_replay(--dir ${dir} --plugin ${PLUGIN} ${WORK}/broken.cbr)
expect_status(0)
expect_in(STDERR "broken.cbr: line 4: the QSO line has 9 fields, 10 expected; QSO skipped")
expect_in(STDOUT "2 records, 1 QSOs replayed, 1 skipped as malformed")

file(REMOVE_RECURSE ${WORK})
