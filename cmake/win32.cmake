# The Windows build: the Win32 port, Velkaro.dll with its resources and export
# table, and the package folder the host installs from. Included by the root
# CMakeLists.txt when targeting Windows (the win32 preset).

enable_language(RC)

set(VELKARO_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

add_library(velkaro_port_win32 STATIC
  port/platform_win32.cc
  port/win32_header_form.cc
  port/win32_host_session.cc
  port/win32_mode_window.cc
  port/win32_threads.cc
)
# Windows XP SP3 API level, the oldest Windows the package runs on; the
# Windows headers only inside the port.
target_compile_definitions(velkaro_port_win32 PRIVATE _WIN32_WINNT=0x0501 WINVER=0x0501)
target_link_libraries(velkaro_port_win32 PUBLIC velkaro_core velkaro_formats
  ole32 oleaut32 uuid version user32 gdi32 kernel32)

add_library(velkaro SHARED
  plugin/exports.cc
  plugin/plugin_instance.cc
  port/platform_default_win32.cc
  port/dll_main_win32.cc
  resources/velkaro.rc
  resources/velkaro.def
)
# What Windows XP lacks of the runtime's imports, as objects of every
# shipped binary (the tools get it in cmake/package.cmake).
add_library(velkaro_xp_imports OBJECT port/win32_xp_imports.cc)
target_compile_definitions(velkaro_xp_imports PRIVATE _WIN32_WINNT=0x0501 WINVER=0x0501)
target_include_directories(velkaro_xp_imports PRIVATE ${PROJECT_SOURCE_DIR})

target_link_libraries(velkaro PRIVATE velkaro_port_win32 velkaro_xp_imports)
target_include_directories(velkaro PRIVATE ${VELKARO_RESOURCES})
target_compile_definitions(velkaro PRIVATE _WIN32_WINNT=0x0501 WINVER=0x0501
  VELKARO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  VELKARO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  VELKARO_VERSION_PATCH=${PROJECT_VERSION_PATCH})
# Exactly the export table of the .def file: nothing else is exported.
# The release DLL carries no symbol table.
target_link_options(velkaro PRIVATE -Wl,--exclude-all-symbols $<$<CONFIG:Release>:-s>)
set_target_properties(velkaro PROPERTIES
  PREFIX ""
  OUTPUT_NAME Velkaro
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  # The import library is a by-product: the host loads the DLL by name.
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
  LINK_DEPENDS "${VELKARO_RESOURCES}/velkaro.def"
  OBJECT_DEPENDS "${VELKARO_RESOURCES}/velkaro.ico;${VELKARO_RESOURCES}/velkaro_ids.h")

# The release package (release-package): cmake/package.cmake.
include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)
