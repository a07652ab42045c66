# Checks that the shared library exports the routines and nothing else
# (but the internal scan that textscan.hpp calls),
# that its own calls reach none of them through the PLT (where another
# library could interpose them), and that it needs nothing beyond the C
# library: no C++ runtime, no libgcc_s.
#
#   cmake -DNM=<nm> -DOBJDUMP=<objdump> -DREADELF=<readelf>
#         -DLIBRARY=<libtextscan.so> -P shared_library.cmake
set(routines count_char form_decode form_decode_end form_decode_strict hex_pair_value next_token
  next_tokens split_all split_all_unquoted split_at split_at_unquoted
  # The block and window scans of the ranges of textscan.hpp, which the header calls.
  textscan_detail_block_stops textscan_detail_window_cuts)

function(run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${ARGN} failed (${status}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(bad "")

run(symbols "${NM}" -D --defined-only "${LIBRARY}")
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exported)
if(NOT exported STREQUAL routines)
  list(APPEND bad "exports [${exported}], not [${routines}]")
endif()

run(code "${OBJDUMP}" -d "${LIBRARY}")
foreach(routine IN LISTS routines)
  if(code MATCHES "<${routine}@plt>")
    list(APPEND bad "calls ${routine} through the PLT")
  endif()
endforeach()

run(dynamic "${READELF}" -d "${LIBRARY}")
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  if(NOT entry MATCHES "\\[(libc\\.so|libc\\.musl|ld-linux)")
    list(APPEND bad "needs ${entry}")
  endif()
endforeach()

if(bad)
  list(JOIN bad "\n  " bad)
  message(FATAL_ERROR "${LIBRARY}:\n  ${bad}")
endif()
message(STATUS "${LIBRARY}: exports ${routines}; needs only the C library")
