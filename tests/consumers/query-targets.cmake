# The README's examples, the fields of a CSV line in C99 and the query string
# in C99, C++17 and C++20, against textscan::textscan, each run as a test
# that checks its output; with C_PROGRAMS_ONLY the C ones only (a Windows
# toolchain that links the C++ runtime as DLLs, which the tests would not
# find).
add_executable(fields_c ${CMAKE_CURRENT_LIST_DIR}/fields.c)
set_target_properties(fields_c PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
add_executable(query_c ${CMAKE_CURRENT_LIST_DIR}/query.c)
set_target_properties(query_c PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
set(query_programs query_c)
if(NOT C_PROGRAMS_ONLY)
  add_executable(query_cxx ${CMAKE_CURRENT_LIST_DIR}/query.cc)
  set_target_properties(query_cxx PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  add_executable(query_cxx20 ${CMAKE_CURRENT_LIST_DIR}/query.cc)
  set_target_properties(query_cxx20 PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
  list(APPEND query_programs query_cxx query_cxx20)
endif()

enable_testing()
foreach(program IN LISTS query_programs)
  target_link_libraries(${program} PRIVATE textscan::textscan)
  add_test(NAME ${program} COMMAND ${program})
  set_tests_properties(${program} PROPERTIES
    PASS_REGULAR_EXPRESSION "^name: Jürgen M\r?\nlang: de\r?\n$")
endforeach()
target_link_libraries(fields_c PRIVATE textscan::textscan)
add_test(NAME fields_c COMMAND fields_c)
set_tests_properties(fields_c PROPERTIES
  PASS_REGULAR_EXPRESSION "^0: 42\r?\n1: \"Smith, J\"\r?\n2: \r?\n3: London\r?\n$")
