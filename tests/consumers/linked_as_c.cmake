cmake_minimum_required(VERSION 3.25)
# Checks that a C program which links textscan::textscan was linked as C:
# by the link rule the generator wrote for it (Ninja, Makefiles), and on ELF
# platforms by the libraries it needs, none of them the C++ runtime.
#
#   cmake -DBUILD_DIR=<dir> -DTARGET=<name> -DGENERATOR=<generator> -DC_COMPILER=<cc>
#         [-DREADELF=<readelf> -DPROGRAM=<file>] -P linked_as_c.cmake
if(GENERATOR MATCHES "Ninja")
  file(STRINGS "${BUILD_DIR}/build.ninja" rules REGEX "^build ${TARGET}(\\.exe)?: ")
  if(NOT rules MATCHES "^build [^:]+: C_EXECUTABLE_LINKER__${TARGET}")
    message(FATAL_ERROR "${TARGET} is not linked as C: ${rules}")
  endif()
elseif(GENERATOR MATCHES "Makefiles")
  file(READ "${BUILD_DIR}/CMakeFiles/${TARGET}.dir/link.txt" command)
  string(FIND "${command}" "${C_COMPILER} " at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "${TARGET} is not linked by ${C_COMPILER}: ${command}")
  endif()
else()
  message(STATUS "the link rule of ${GENERATOR} is not checked")
endif()
if(READELF AND PROGRAM)
  execute_process(COMMAND "${READELF}" -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed")
  endif()
  if(dynamic MATCHES "Shared library: \\[(libstdc\\+\\+|libc\\+\\+|libgcc_s)[^]]*\\]")
    message(FATAL_ERROR "${PROGRAM} needs ${CMAKE_MATCH_0}")
  endif()
endif()
message(STATUS "${TARGET} is linked as C")
