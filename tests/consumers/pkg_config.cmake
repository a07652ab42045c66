# Builds the C example against the installed library with nothing but what
# `pkg-config --cflags --libs textscan` gives, then runs it.
#
#   cmake -DPKG_CONFIG=<path> -DCC=<c compiler> -DPC_DIR=<folder of textscan.pc>
#         -DLIB_DIR=<folder of the library> -DWORK_DIR=<dir> [-DCFLAGS=<flags>] [-DLDFLAGS=<flags>]
#         -P pkg_config.cmake
#
# CFLAGS and LDFLAGS are the build's own (sanitizers, say), not textscan's.
set(ENV{PKG_CONFIG_PATH} "${PC_DIR}")
execute_process(
  COMMAND "${PKG_CONFIG}" --cflags --libs textscan
  OUTPUT_VARIABLE flags ERROR_VARIABLE err RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "pkg-config failed (${status}): ${err}")
endif()
message(STATUS "pkg-config --cflags --libs textscan: ${flags}")
include(${CMAKE_CURRENT_LIST_DIR}/c_program.cmake)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(program "${WORK_DIR}/query_c")
textscan_build_c(query.c "${program}" "${flags}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${LIB_DIR}" "${program}"
  OUTPUT_VARIABLE out RESULT_VARIABLE status)
set(expected "name: Jürgen M\nlang: de\n")
if(NOT status STREQUAL "0" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "query_c gave status ${status} and output:\n${out}")
endif()

# The version macros of the installed headers, as textscan.pc gives the
# version.
execute_process(
  COMMAND "${PKG_CONFIG}" --modversion textscan
  OUTPUT_VARIABLE pc_version RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "pkg-config --modversion textscan failed")
endif()
set(program "${WORK_DIR}/version")
textscan_build_c(version.c "${program}" "${flags}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${LIB_DIR}" "${program}"
  OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT out MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+) ([0-9]+)\n$")
  message(FATAL_ERROR "version gave status ${status} and output:\n${out}")
endif()
math(EXPR number "${CMAKE_MATCH_1} * 10000 + ${CMAKE_MATCH_2} * 100 + ${CMAKE_MATCH_3}")
if(NOT "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}" STREQUAL pc_version
    OR NOT number STREQUAL CMAKE_MATCH_4)
  message(FATAL_ERROR "the headers say ${out}, textscan.pc says ${pc_version}")
endif()
