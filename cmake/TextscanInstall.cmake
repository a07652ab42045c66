# Install rules: the headers, the library, the demo, a CMake package that
# gives textscan::textscan, a pkg-config file, the manual pages, the licence
# and the README. Each belongs to a component, which CPack's Debian packages
# group (TextscanPackage): runtime (the shared library), development
# (headers, static library, link, CMake and pkg-config files), manpages,
# demo and doc.
include(CMakePackageConfigHelpers)

set(TEXTSCAN_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/textscan" CACHE STRING
  "Where the CMake package files are installed, relative to the prefix")
set(TEXTSCAN_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig" CACHE STRING
  "Where textscan.pc is installed, relative to the prefix")

set(libraries textscan)
if(TARGET textscan_static)
  list(APPEND libraries textscan_static)
endif()
install(TARGETS ${libraries} EXPORT textscan-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(DIRECTORY textscan/include/textscan
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES ${TEXTSCAN_VERSION_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textscan
  COMPONENT development)
if(TEXTSCAN_BUILD_DEMO)
  install(TARGETS textscan-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
endif()

install(EXPORT textscan-targets
  NAMESPACE textscan::
  FILE textscan-targets.cmake
  DESTINATION ${TEXTSCAN_CMAKE_DIR}
  COMPONENT development)

configure_package_config_file(cmake/textscan-config.cmake.in
  ${PROJECT_BINARY_DIR}/textscan-config.cmake
  INSTALL_DESTINATION ${TEXTSCAN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/textscan-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/textscan-config.cmake
  ${PROJECT_BINARY_DIR}/textscan-config-version.cmake
  DESTINATION ${TEXTSCAN_CMAKE_DIR}
  COMPONENT development)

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
# The static library's users define TEXTSCAN_STATIC: always where it is the
# only library, with `pkg-config --static` where the shared one is beside it.
set(TEXTSCAN_PC_CFLAGS "")
set(TEXTSCAN_PC_STATIC_CFLAGS "")
if(NOT BUILD_SHARED_LIBS)
  set(TEXTSCAN_PC_CFLAGS " -DTEXTSCAN_STATIC")
elseif(TARGET textscan_static)
  set(TEXTSCAN_PC_STATIC_CFLAGS "\nCflags.private: -DTEXTSCAN_STATIC")
endif()
configure_file(cmake/textscan.pc.in ${PROJECT_BINARY_DIR}/textscan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/textscan.pc DESTINATION ${TEXTSCAN_PKGCONFIG_DIR}
  COMPONENT development)

# Section 3 manual pages: textscan(3) and one page per routine.
set(TEXTSCAN_MAN_PAGES textscan next_token split_at split_at_unquoted count_char
  hex_pair_value form_decode form_decode_end form_decode_strict split_all split_all_unquoted
  next_tokens)
list(TRANSFORM TEXTSCAN_MAN_PAGES REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/man/\\1.3"
  OUTPUT_VARIABLE man_page_files)
install(FILES ${man_page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT manpages)

install(FILES LICENSE README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
