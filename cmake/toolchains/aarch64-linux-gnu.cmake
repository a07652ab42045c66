# Cross build for 64-bit Arm Linux with Debian's cross compilers
# (g++-aarch64-linux-gnu). CTest runs the programs under qemu's user-mode
# emulator (qemu-user), with the cross C library as the root it loads
# them from.
#
#   cmake -S . -B build-arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TEXTSCAN_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TEXTSCAN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TEXTSCAN_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TEXTSCAN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TEXTSCAN_QEMU qemu-aarch64)
if(TEXTSCAN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXTSCAN_QEMU} -L /usr/${TEXTSCAN_CROSS_TRIPLE})
endif()
