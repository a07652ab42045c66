# Builds heap_texts.c against the installed library with pkg-config's flags
# and runs it under valgrind with the suppressions that textscan.pc names,
# as the README tells users to.
#
#   cmake -DPKG_CONFIG=<path> -DCC=<c compiler> -DPC_DIR=<folder of textscan.pc>
#         -DLIB_DIR=<folder of the library> -DVALGRIND=<valgrind> -DWORK_DIR=<dir>
#         [-DCFLAGS=<flags>] [-DLDFLAGS=<flags>] -P valgrind.cmake
set(ENV{PKG_CONFIG_PATH} "${PC_DIR}")
foreach(query "--cflags;--libs" "--variable=valgrind_suppressions")
  execute_process(
    COMMAND "${PKG_CONFIG}" ${query} textscan
    OUTPUT_VARIABLE out RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status STREQUAL "0" OR out STREQUAL "")
    message(FATAL_ERROR "pkg-config ${query} textscan failed (${status})")
  endif()
  list(APPEND answers "${out}")
endforeach()
list(GET answers 0 flags)
list(GET answers 1 suppressions)
if(NOT EXISTS "${suppressions}")
  message(FATAL_ERROR "textscan.pc names ${suppressions}, which is not installed")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/c_program.cmake)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(program "${WORK_DIR}/heap_texts")
textscan_build_c(heap_texts.c "${program}" "${flags}" -g)

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${LIB_DIR}"
    "${VALGRIND}" --error-exitcode=1 --leak-check=full -q "--suppressions=${suppressions}"
    "${program}"
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "heap_texts under valgrind with ${suppressions}: status ${status}")
endif()
