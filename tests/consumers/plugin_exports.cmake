cmake_minimum_required(VERSION 3.25)
# Checks with `nm -D` that a plugin built with -fvisibility=hidden, which
# links the static library, exports its own function and none of the
# routines.
#
#   cmake -DNM=<nm> -DPLUGIN=<plugin.so> -P plugin_exports.cmake
set(routines next_token split_at split_at_unquoted count_char hex_pair_value form_decode
  form_decode_end form_decode_strict split_all split_all_unquoted next_tokens
  textscan_detail_block_stops textscan_detail_window_cuts)
execute_process(COMMAND "${NM}" -D --defined-only "${PLUGIN}"
  OUTPUT_VARIABLE symbols ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${NM} -D ${PLUGIN} failed (${status}): ${err}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT "plugin_count" IN_LIST exported)
  message(FATAL_ERROR "${PLUGIN} does not export plugin_count:\n${symbols}")
endif()
set(leaked "")
foreach(routine IN LISTS routines)
  if(routine IN_LIST exported)
    list(APPEND leaked ${routine})
  endif()
endforeach()
if(leaked)
  message(FATAL_ERROR "${PLUGIN}, built with -fvisibility=hidden, exports ${leaked}")
endif()
message(STATUS "${PLUGIN} exports plugin_count and none of the routines")
