# The release package: Velkaro-<version>-win32.zip, what an operator downloads
# and unpacks into the logger's folder. Built with the rest of the win32
# preset, or alone: `cmake --build build/win32 --target release-package`.
#
#   Plugins/Velkaro.dll           the plug-in
#   Plugins/velkar.dat.example    a sample special-station list (never the live
#                                 velkar.dat, so unpacking keeps the sponsor's)
#   Velkaro/velkaro-replay.exe    re-scores a log through the plug-in
#   Velkaro/velkaro-robot.exe     checks a Cabrillo log (once the robot exists)
#   Velkaro/ПРОЧТИ.txt            the guide in Russian
#   Velkaro/README.txt            the guide in English
#
# The version is PROJECT_VERSION everywhere: the zip's name, the DLL's version
# record (cmake/win32.cmake) and the guides, made here from the templates in
# package/ (UTF-8 with a byte-order mark, CR LF). The zip marks its names as
# UTF-8 (cmake/make_zip.py), so the Cyrillic name survives unpacking.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VELKARO_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/Velkaro-${PROJECT_VERSION}-win32.zip)
set(VELKARO_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package)
set(VELKARO_GUIDE_DIR ${CMAKE_BINARY_DIR}/package-guide)
set(VELKARO_GUIDE_RU "ПРОЧТИ.txt")
set(VELKARO_GUIDE_EN "README.txt")

configure_file(${PROJECT_SOURCE_DIR}/package/guide_ru.txt.in
               "${VELKARO_GUIDE_DIR}/${VELKARO_GUIDE_RU}" @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/package/guide_en.txt.in
               "${VELKARO_GUIDE_DIR}/${VELKARO_GUIDE_EN}" @ONLY NEWLINE_STYLE CRLF)

# Run at the end of the configuration, when the tools' targets exist: the
# programs that ship are compiled for XP's API level, like the DLL, and link
# the XP stand-ins (port/win32_xp_imports.cc).
function(velkaro_add_release_package)
  set(stage ${VELKARO_PACKAGE_STAGE})
  set(programs velkaro-replay)
  if(TARGET velkaro-robot)
    list(APPEND programs velkaro-robot)
  endif()
  set(copy_programs)
  foreach(program IN LISTS programs)
    target_compile_definitions(${program} PRIVATE _WIN32_WINNT=0x0501 WINVER=0x0501)
    target_link_libraries(${program} PRIVATE velkaro_xp_imports)
    list(APPEND copy_programs
         COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${stage}/Velkaro/)
  endforeach()
  add_custom_command(OUTPUT ${VELKARO_PACKAGE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/Plugins ${stage}/Velkaro
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velkaro> ${stage}/Plugins/
    COMMAND ${CMAKE_COMMAND} -E copy ${VELKARO_RESOURCES}/velkar.dat
            ${stage}/Plugins/velkar.dat.example
    ${copy_programs}
    COMMAND ${CMAKE_COMMAND} -E copy "${VELKARO_GUIDE_DIR}/${VELKARO_GUIDE_RU}"
            "${VELKARO_GUIDE_DIR}/${VELKARO_GUIDE_EN}" ${stage}/Velkaro/
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/make_zip.py
            --output ${VELKARO_PACKAGE_ZIP} ${stage}
    DEPENDS velkaro ${programs} ${VELKARO_RESOURCES}/velkar.dat
            "${VELKARO_GUIDE_DIR}/${VELKARO_GUIDE_RU}" "${VELKARO_GUIDE_DIR}/${VELKARO_GUIDE_EN}"
            ${PROJECT_SOURCE_DIR}/cmake/make_zip.py
    COMMENT "Packaging ${VELKARO_PACKAGE_ZIP}"
    VERBATIM)
  add_custom_target(release-package ALL DEPENDS ${VELKARO_PACKAGE_ZIP})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velkaro_add_release_package)
