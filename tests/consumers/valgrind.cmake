# Builds C programs against the installed library with pkg-config's flags
# and runs them under valgrind, with nothing from textscan: heap_texts.c, a
# correct program, must be clean, and each bug of misused_texts.c must be
# reported, as an invalid read inside the routine.
#
#   cmake -DPKG_CONFIG=<path> -DCC=<c compiler> -DPC_DIR=<folder of textscan.pc>
#         -DLIB_DIR=<folder of the library> -DVALGRIND=<valgrind> -DWORK_DIR=<dir>
#         [-DCFLAGS=<flags>] [-DLDFLAGS=<flags>] -P valgrind.cmake
set(ENV{PKG_CONFIG_PATH} "${PC_DIR}")
execute_process(
  COMMAND "${PKG_CONFIG}" --cflags --libs textscan
  OUTPUT_VARIABLE flags RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status STREQUAL "0" OR flags STREQUAL "")
  message(FATAL_ERROR "pkg-config --cflags --libs textscan failed (${status})")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/c_program.cmake)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(valgrind "${VALGRIND}" --error-exitcode=99 --leak-check=full)

set(program "${WORK_DIR}/heap_texts")
textscan_build_c(heap_texts.c "${program}" "${flags}" -g)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${LIB_DIR}" ${valgrind} -q "${program}"
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "heap_texts under valgrind: status ${status}")
endif()

set(program "${WORK_DIR}/misused_texts")
textscan_build_c(misused_texts.c "${program}" "${flags}" -g)
set(failures "")
foreach(bug freed unterminated past-end)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${LIB_DIR}" ${valgrind} "${program}" ${bug}
    OUTPUT_VARIABLE out ERROR_VARIABLE report RESULT_VARIABLE status)
  # The first frame of the first invalid read: in the library (by its name
  # or a routine's), not in the program.
  string(REGEX MATCH "Invalid read of size [0-9]+\n==[0-9]+==    at 0x[0-9A-F]+: [^\n]*" read "${report}")
  if(NOT status STREQUAL "99")
    string(APPEND failures "${bug}: valgrind exited with ${status}, not with its error status\n${report}\n")
  elseif(NOT read MATCHES "at 0x[0-9A-F]+: [^\n]*(textscan|count_char|split_at_unquoted|hex_pair_value)")
    string(APPEND failures "${bug}: no invalid read inside the library\n${report}\n")
  else()
    message(STATUS "${bug}: ${read}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
