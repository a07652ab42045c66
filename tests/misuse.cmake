# Compiles one file of tests/misuse/ with -fsyntax-only. Without MISUSE the
# file must compile without a warning. With MISUSE=<NAME> (the block
# MISUSE_<NAME> of the file), it must fail where -Wnonnull is an error, with
# a diagnostic that matches EXPECT, and with ERRORS, with exactly that many
# errors.
#
#   cmake -DCOMPILER=<cc or c++> -DSOURCE=<file> -DSTANDARD=<-std=...>
#         -DINCLUDES=<dir;...> [-DMISUSE=<NAME> -DEXPECT=<regex> [-DERRORS=<n>]]
#         -P misuse.cmake
list(TRANSFORM INCLUDES PREPEND "-I")
if(NOT MISUSE)
  execute_process(
    COMMAND "${COMPILER}" ${STANDARD} -fsyntax-only -Wall -Wextra -Wpedantic -Wnonnull -Werror
      ${INCLUDES} "${SOURCE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  if(NOT status STREQUAL "0" OR NOT out STREQUAL "")
    message(FATAL_ERROR "${SOURCE} (${STANDARD}) should compile cleanly; status ${status}:\n${out}")
  endif()
  message(STATUS "${SOURCE} (${STANDARD}) compiles without a warning")
  return()
endif()

execute_process(
  COMMAND "${COMPILER}" ${STANDARD} -fsyntax-only -Wall -Wextra -Werror=nonnull
    ${INCLUDES} -DMISUSE_${MISUSE} "${SOURCE}"
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(status STREQUAL "0")
  message(FATAL_ERROR "MISUSE_${MISUSE} of ${SOURCE} compiled:\n${out}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "MISUSE_${MISUSE} of ${SOURCE} failed without a diagnostic matching "
    "\"${EXPECT}\":\n${out}")
endif()
if(DEFINED ERRORS)
  string(REGEX MATCHALL "error:" errors "${out}")
  list(LENGTH errors count)
  if(NOT count EQUAL ERRORS)
    message(FATAL_ERROR "MISUSE_${MISUSE} of ${SOURCE}: ${count} errors, not ${ERRORS}:\n${out}")
  endif()
endif()
message(STATUS "MISUSE_${MISUSE} of ${SOURCE} is refused:\n${out}")
