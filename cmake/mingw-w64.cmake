# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix),
# the programs run by Wine (wine64). The windows-core preset uses it: only the Qt-free
# core and its tests are built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QM03_MINGW_PREFIX x86_64-w64-mingw32)
# The posix flavour: std::thread and std::mutex through winpthreads.
set(CMAKE_C_COMPILER ${QM03_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QM03_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QM03_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QM03_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in (libgcc, libstdc++, winpthread): Wine, like a bare Windows, has
# none of MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs the tests (ctest) and lists them (gtest_discover_tests), through wine-run.sh,
# in a prefix of its own inside the build tree, writable by whoever builds (root in CI).
# Debian 12's wine64 package installs /usr/lib/wine/wine64 and no wine on the PATH; the
# wine package adds it.
find_program(QM03_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QM03_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
