# Installs the build tree into an empty prefix for the consumer tests.
#
#   cmake -DBUILD_DIR=<dir> -DPREFIX=<dir> -DCONFIG=<config> -P install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --config "${CONFIG}"
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "cmake --install failed")
endif()
