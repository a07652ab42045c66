# Cross build for big-endian IBM Z (s390x) Linux with Debian's cross
# compilers (g++-s390x-linux-gnu); CTest runs the programs under qemu-s390x.
#
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TEXTSCAN_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
