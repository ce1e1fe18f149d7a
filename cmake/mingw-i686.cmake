# Cross-compiling toolchain for the 32-bit Windows build (mingw-w64, i686).
#
# VELKARO_MINGW_THREADS picks the compilers' thread model. "posix" (the
# default: the tools and tests) gives std::mutex and std::thread through
# winpthread. "win32" builds Velkaro.dll alone (see cmake/win32.cmake):
# winpthread takes a TLS slot and handles at every load of a library it is
# linked into and never gives them back, so a host that loads and frees the
# plug-in a thousand times would run out of TLS slots. Everything the
# compiler brings is linked statically, so each binary imports only
# Windows' own libraries.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VELKARO_MINGW_THREADS posix CACHE STRING "Thread model of the compilers: posix or win32")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELKARO_MINGW_THREADS)

set(VELKARO_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${VELKARO_MINGW_PREFIX}-gcc-${VELKARO_MINGW_THREADS}
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VELKARO_MINGW_PREFIX}-g++-${VELKARO_MINGW_THREADS}
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELKARO_MINGW_PREFIX}-windres REQUIRED)
find_program(VELKARO_MINGW_OBJDUMP NAMES ${VELKARO_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${VELKARO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Velkaro.dll has no guard for function-local statics: every one of its
# statics is first reached while the library loads, on the loading thread,
# and the guards' lock is a semaphore that the runtime never closes, one
# handle lost at every load.
if(VELKARO_MINGW_THREADS STREQUAL "win32")
  set(CMAKE_CXX_FLAGS_INIT "-fno-threadsafe-statics")
endif()

# The C and C++ runtimes (and, with the POSIX model, winpthread) go into
# every binary.
set(VELKARO_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${VELKARO_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${VELKARO_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${VELKARO_STATIC_RUNTIME}")
