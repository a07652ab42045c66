# What the consumer scripts share: a C program of this folder built with
# the flags that pkg-config gave for textscan, the build's own CFLAGS and
# LDFLAGS in front (sanitizers, say), warnings as errors.
#
#   textscan_build_c(<source> <program> <pkg-config flags> [<more flags>...])
separate_arguments(textscan_build_flags UNIX_COMMAND "${CFLAGS} ${LDFLAGS}")

function(textscan_build_c source program flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  execute_process(
    COMMAND "${CC}" ${textscan_build_flags} -std=c99 ${ARGN} -Wall -Wextra -Wpedantic -Werror
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}" ${flags} -o "${program}"
    RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "compiling ${source} against pkg-config's flags failed")
  endif()
endfunction()
