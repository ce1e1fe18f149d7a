# The Windows build: the Win32 port, Velkaro.dll with its resources and export
# table, and the package folder the host installs from. Included by the root
# CMakeLists.txt when targeting Windows (the win32 preset).
#
# Velkaro.dll is built apart, by the compilers of the Win32 thread model
# (VELKARO_MINGW_THREADS=win32, in build/win32/dll): a DLL linked with
# winpthread leaks a TLS slot and handles at every load. The tools and tests
# here keep the POSIX model for std::thread; they find the DLL as the
# imported target `velkaro`.

enable_language(RC)

set(VELKARO_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

add_library(velkaro_port_win32 STATIC
  port/platform_win32.cc
  port/win32_header_form.cc
  port/win32_host_calls.cc
  port/win32_host_session.cc
  port/win32_mode_window.cc
  port/win32_threads.cc
)
# Windows XP SP3 API level, the oldest Windows the package runs on; the
# Windows headers only inside the port.
target_compile_definitions(velkaro_port_win32 PRIVATE _WIN32_WINNT=0x0501 WINVER=0x0501)
target_link_libraries(velkaro_port_win32 PUBLIC velkaro_core velkaro_formats
  ole32 oleaut32 uuid version user32 gdi32 kernel32)

# What Windows XP lacks of the runtime's imports, as objects of every
# shipped binary (the tools get it in cmake/package.cmake).
add_library(velkaro_xp_imports OBJECT port/win32_xp_imports.cc)
target_compile_definitions(velkaro_xp_imports PRIVATE _WIN32_WINNT=0x0501 WINVER=0x0501)
target_include_directories(velkaro_xp_imports PRIVATE ${PROJECT_SOURCE_DIR})

if(VELKARO_MINGW_THREADS STREQUAL "win32")
  # The DLL's own build, into the folder of the build that asked for it.
  if(NOT VELKARO_DLL_OUTPUT_DIR)
    set(VELKARO_DLL_OUTPUT_DIR ${CMAKE_BINARY_DIR})
  endif()
  add_library(velkaro SHARED
    plugin/exports.cc
    plugin/plugin_instance.cc
    port/platform_default_win32.cc
    port/dll_main_win32.cc
    port/win32_entry_guards.cc
    resources/velkaro.rc
    resources/velkaro.def
  )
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
    RUNTIME_OUTPUT_DIRECTORY ${VELKARO_DLL_OUTPUT_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${VELKARO_DLL_OUTPUT_DIR}
    # The import library is a by-product: the host loads the DLL by name.
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
    LINK_DEPENDS "${VELKARO_RESOURCES}/velkaro.def"
    OBJECT_DEPENDS "${VELKARO_RESOURCES}/velkaro.ico;${VELKARO_RESOURCES}/velkaro_ids.h")

  return()
endif()

# Velkaro.dll from its own build, rebuilt whenever this build is.
include(ExternalProject)
ExternalProject_Add(velkaro_dll
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/dll
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DVELKARO_MINGW_THREADS=win32
             -DVELKARO_DLL_OUTPUT_DIR=${CMAKE_BINARY_DIR}
             -DVELKARO_BUILD_TESTS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target velkaro
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/Velkaro.dll)
add_library(velkaro SHARED IMPORTED GLOBAL)
set_target_properties(velkaro PROPERTIES
  IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/Velkaro.dll
  IMPORTED_IMPLIB ${CMAKE_BINARY_DIR}/dll/lib/libVelkaro.dll.a)
add_dependencies(velkaro velkaro_dll)

# The release package (release-package): cmake/package.cmake.
include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)
