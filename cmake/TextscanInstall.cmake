# Install rules: the headers, the library, the demo, a CMake package that
# gives textscan::textscan, a pkg-config file, the manual pages, the valgrind
# suppressions, the licence and the README.
include(CMakePackageConfigHelpers)

set(TEXTSCAN_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/textscan" CACHE STRING
  "Where the CMake package files are installed, relative to the prefix")
set(TEXTSCAN_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig" CACHE STRING
  "Where textscan.pc is installed, relative to the prefix")

install(TARGETS textscan EXPORT textscan-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY textscan/include/textscan
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${TEXTSCAN_VERSION_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textscan)
if(TEXTSCAN_BUILD_DEMO)
  install(TARGETS textscan-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT textscan-targets
  NAMESPACE textscan::
  FILE textscan-targets.cmake
  DESTINATION ${TEXTSCAN_CMAKE_DIR})
# What valgrind is told about the vector scans' reads around a text, for the
# users' own valgrind runs: textscan_VALGRIND_SUPPRESSIONS in the CMake
# package, the variable valgrind_suppressions in textscan.pc.
set(TEXTSCAN_VALGRIND_SUPPRESSIONS ${CMAKE_INSTALL_DATADIR}/textscan/valgrind.supp)
install(FILES tests/valgrind.supp DESTINATION ${CMAKE_INSTALL_DATADIR}/textscan)

configure_package_config_file(cmake/textscan-config.cmake.in
  ${PROJECT_BINARY_DIR}/textscan-config.cmake
  INSTALL_DESTINATION ${TEXTSCAN_CMAKE_DIR}
  PATH_VARS TEXTSCAN_VALGRIND_SUPPRESSIONS)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/textscan-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/textscan-config.cmake
  ${PROJECT_BINARY_DIR}/textscan-config-version.cmake
  DESTINATION ${TEXTSCAN_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so it stays right when
# `cmake --install --prefix` puts the files elsewhere than configured.
function(textscan_pc_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${TEXTSCAN_PKGCONFIG_DIR}")
  set(TEXTSCAN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH TEXTSCAN_PC_UP "/prefix/${TEXTSCAN_PKGCONFIG_DIR}" "/prefix")
  set(TEXTSCAN_PC_PREFIX "\${pcfiledir}/${TEXTSCAN_PC_UP}")
  string(REGEX REPLACE "/$" "" TEXTSCAN_PC_PREFIX "${TEXTSCAN_PC_PREFIX}")
endif()
textscan_pc_dir(TEXTSCAN_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
textscan_pc_dir(TEXTSCAN_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
textscan_pc_dir(TEXTSCAN_PC_VALGRIND_SUPPRESSIONS "${TEXTSCAN_VALGRIND_SUPPRESSIONS}")
configure_file(cmake/textscan.pc.in ${PROJECT_BINARY_DIR}/textscan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/textscan.pc DESTINATION ${TEXTSCAN_PKGCONFIG_DIR})

# Section 3 manual pages: textscan(3) and one page per routine.
set(TEXTSCAN_MAN_PAGES textscan next_token split_at split_at_unquoted count_char
  hex_pair_value form_decode form_decode_end form_decode_strict split_all split_all_unquoted
  next_tokens)
list(TRANSFORM TEXTSCAN_MAN_PAGES REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/man/\\1.3"
  OUTPUT_VARIABLE man_page_files)
install(FILES ${man_page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)

install(FILES LICENSE README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
