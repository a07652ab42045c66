# Runs textscan-demo in several settings and checks its exact output bytes,
# an empty standard error and exit status 0.
#
#   cmake -DDEMO=<path> [-DEMULATOR=<cmd;args>] [-DLINE_END=LF|CRLF]
#         -DWORK_DIR=<dir> -P demo_output.cmake
if(NOT DEFINED LINE_END)
  set(LINE_END LF)
endif()
if(LINE_END STREQUAL "CRLF")
  set(nl "\r\n")
else()
  set(nl "\n")
endif()
set(expected "buf 20 ( $8 ) (9)${nl}tok 20  (3)\tinp  $8 ) (5)${nl}")

file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/expected.txt" "${expected}")
file(READ "${WORK_DIR}/expected.txt" expected_hex HEX)

set(failed FALSE)
function(check_run name)
  set(out "${WORK_DIR}/${name}.out")
  execute_process(
    COMMAND ${ARGN}
    INPUT_FILE "${CMAKE_CURRENT_LIST_FILE}"
    OUTPUT_FILE "${out}"
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
  file(READ "${out}" out_hex HEX)
  if(NOT status STREQUAL "0")
    message(SEND_ERROR "${name}: exit status ${status}, expected 0")
  endif()
  if(NOT err STREQUAL "")
    message(SEND_ERROR "${name}: standard error is not empty:\n${err}")
  endif()
  if(NOT out_hex STREQUAL expected_hex)
    message(SEND_ERROR "${name}: standard output differs\n  got      ${out_hex}\n  expected ${expected_hex}")
  endif()
endfunction()

set(run ${EMULATOR} "${DEMO}")
check_run(plain ${run})
check_run(arguments ${run} --help -v "a b" "%s%s%n" "")
check_run(environment "${CMAKE_COMMAND}" -E env
  LC_ALL=de_DE.UTF-8 LANG=tr_TR.UTF-8 TZ=Asia/Tokyo POSIXLY_CORRECT=1 TEXTSCAN=x
  ${run})
