# Cross build for 32-bit Windows on x86 with Debian's mingw-w64 compilers
# (g++-mingw-w64-i686). The -posix variants carry the threads that
# std::mutex needs, which GoogleTest uses.
#
# Programs link statically, so each .exe imports nothing but KERNEL32.dll
# and msvcrt.dll and runs without the compiler's DLLs beside it. CTest
# runs the tests through wine.
#
#   cmake -S . -B build-mingw --toolchain cmake/toolchains/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TEXTSCAN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TEXTSCAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TEXTSCAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TEXTSCAN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TEXTSCAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(TEXTSCAN_WINE NAMES wine wine-stable)
if(TEXTSCAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXTSCAN_WINE})
endif()
