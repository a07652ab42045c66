# What the cross builds for Linux share, included by a toolchain file that
# sets CMAKE_SYSTEM_PROCESSOR and TEXTSCAN_CROSS_TRIPLE first: Debian's
# cross compilers for that triple, its C library as the only root that
# headers, libraries and packages are found in, and qemu's user-mode
# emulator (qemu-user) for CTest to run the programs under, with that root
# as the one it loads them from.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TEXTSCAN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TEXTSCAN_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TEXTSCAN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TEXTSCAN_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
if(TEXTSCAN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXTSCAN_QEMU} -L /usr/${TEXTSCAN_CROSS_TRIPLE})
endif()
