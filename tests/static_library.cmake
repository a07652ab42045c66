# Checks with nm that the static library references no allocator and defines
# no writable static data (no .data, .bss or common symbols), so that the
# routines can allocate nothing and keep no state between calls.
#
#   cmake -DNM=<nm> -DLIBRARY=<libtextscan.a> -P static_library.cmake
execute_process(
  COMMAND "${NM}" -A "${LIBRARY}"
  OUTPUT_VARIABLE symbols ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${NM} failed (${status}): ${err}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")

# C and C++ allocators, with the leading underscore some targets add.
set(allocator "^_?(malloc|calloc|realloc|reallocarray|free|aligned_alloc|posix_memalign|memalign|valloc|pvalloc|strdup|strndup|_Znw[jmy].*|_Zna[jmy].*|_ZdlPv.*|_ZdaPv.*|\\?\\?[23_]@.*)$")
set(bad "")
set(count 0)
foreach(line IN LISTS lines)
  # <archive>:<member>: [value] <type> <name>
  if(NOT line MATCHES "^(.*): *([0-9a-fA-F]+ )?([A-Za-z?-]) (.+)$")
    continue()
  endif()
  set(type "${CMAKE_MATCH_3}")
  set(name "${CMAKE_MATCH_4}")
  math(EXPR count "${count} + 1")
  if(type STREQUAL "U" AND name MATCHES "${allocator}")
    list(APPEND bad "references the allocator ${name}")
  elseif(type MATCHES "^[DdBbCGgSsVv]$" AND NOT name MATCHES "^\\.")
    list(APPEND bad "defines writable data ${name} (${type})")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${NM} listed no symbol of ${LIBRARY}:\n${symbols}")
endif()
if(bad)
  list(JOIN bad "\n  " bad)
  message(FATAL_ERROR "${LIBRARY}:\n  ${bad}")
endif()
message(STATUS "${LIBRARY}: ${count} symbols, no allocator, no writable data")
