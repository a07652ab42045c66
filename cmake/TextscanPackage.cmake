# CPack packages of what `cmake --install` puts in place: a .tar.gz of the
# whole installation (and a .zip on Windows), and on Linux the Debian
# packages, made as a distribution makes them:
#
#   libtextscan1     the shared library (a shared build), its copyright and
#                    changelog.Debian.gz in /usr/share/doc/libtextscan1
#   libtextscan-dev  the headers, the static library, the link to the shared
#                    one, the CMake package and textscan.pc in the multiarch
#                    library folder, the manual pages gzipped, and its own
#                    documents in /usr/share/doc/libtextscan-dev; it depends
#                    on libtextscan1 of the same version
#
# The demo and the upstream document folder (share/doc/textscan) go into the
# archives only. The Debian files are components of their own that a plain
# `cmake --install` leaves out (deb_runtime, deb_development).
set(CPACK_PACKAGE_NAME textscan)
set(CPACK_PACKAGE_VENDOR "the textscan authors")
set(TEXTSCAN_PACKAGE_MAINTAINER "the textscan authors <textscan@example.org>" CACHE STRING
  "Maintainer of the Debian packages: a name and an address, Name <address>")
set(CPACK_PACKAGE_CONTACT "${TEXTSCAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/")
# Installed programs and shared libraries without their symbol tables.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)  # textscan-<version>-win32.zip, or -win64
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB TGZ)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# The archives hold the whole installation; the Debian packages are made of
# components (the project configuration file below picks those per
# generator).
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENT_RUNTIME_GROUP lib)
set(CPACK_COMPONENT_DEB_RUNTIME_GROUP lib)
set(CPACK_COMPONENT_DEVELOPMENT_GROUP dev)
set(CPACK_COMPONENT_DEB_DEVELOPMENT_GROUP dev)
set(CPACK_COMPONENT_DEB_RUNTIME_HIDDEN ON)
set(CPACK_COMPONENT_DEB_DEVELOPMENT_HIDDEN ON)
set(TEXTSCAN_DEB_COMPONENTS development deb_development)
if(BUILD_SHARED_LIBS)
  list(PREPEND TEXTSCAN_DEB_COMPONENTS runtime deb_runtime)
endif()

set(CPACK_DEBIAN_PACKAGE_NAME libtextscan)
set(CPACK_DEBIAN_LIB_PACKAGE_NAME libtextscan${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtextscan-dev)
set(CPACK_DEBIAN_PACKAGE_SOURCE textscan)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(TEXTSCAN_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TEXTSCAN_PACKAGE_MAINTAINER}")
if(BUILD_SHARED_LIBS)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "${CPACK_DEBIAN_LIB_PACKAGE_NAME} (= ${TEXTSCAN_DEB_VERSION})")
endif()
# The shared library's shlibs file, and the ldconfig trigger in place of the
# maintainer scripts that call ldconfig, which CPack writes for a library in
# /usr/lib and the post-build script takes out again.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(deb_lib_control ${PROJECT_BINARY_DIR}/cpack/deb-lib)
file(WRITE ${deb_lib_control}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${deb_lib_control}/triggers)
set(CPACK_TEXTSCAN_DEB_LIB_PACKAGE ${CPACK_DEBIAN_LIB_PACKAGE_NAME})
find_program(TEXTSCAN_DPKG_DEB dpkg-deb)
mark_as_advanced(TEXTSCAN_DPKG_DEB)
if(TEXTSCAN_DPKG_DEB)
  set(CPACK_TEXTSCAN_DPKG_DEB ${TEXTSCAN_DPKG_DEB})
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/TextscanDebNoLdconfigScripts.cmake)
endif()
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)

string(CONCAT textscan_deb_about
  "textscan is a small library, callable from C99 and C++, of routines\n"
  "that scan a caller-owned, NUL-terminated text in place: a token cursor,\n"
  "a cut at a delimiter with and without double-quoted sections, a\n"
  "character counter, and a decoder for form-encoded text. They cut by\n"
  "writing NUL bytes into the text and allocate nothing.\n")
set(CPACK_DEBIAN_LIB_DESCRIPTION
  "in-place scanning of NUL-terminated text (shared library)\n${textscan_deb_about}\nThis package holds the shared library.")
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
  "in-place scanning of NUL-terminated text (development files)\n${textscan_deb_about}\n"
  "This package holds the C header, C++17 ranges over the routines, the\n"
  "static library, a CMake package, a pkg-config file and the manual pages.")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_DEV_DESCRIPTION}")

# The architecture is the one the library was built for, which for a 32-bit
# build on a 64-bit x86 machine is not dpkg's own.
find_program(TEXTSCAN_DPKG dpkg)
mark_as_advanced(TEXTSCAN_DPKG)
set(dpkg_architecture "")
if(TEXTSCAN_DPKG)
  execute_process(COMMAND ${TEXTSCAN_DPKG} --print-architecture
    OUTPUT_VARIABLE dpkg_architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
if(processor MATCHES "^(x86_64|amd64|i[3-6]86|x86)$")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
elseif(processor MATCHES "^(aarch64|arm64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
else()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${dpkg_architecture}")
endif()
# The shared library's run-time dependency (the C library) from
# dpkg-shlibdeps, which needs dpkg-dev and `file`, and knows the libraries of
# dpkg's own architecture only.
find_program(TEXTSCAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(TEXTSCAN_FILE_COMMAND file)
mark_as_advanced(TEXTSCAN_DPKG_SHLIBDEPS TEXTSCAN_FILE_COMMAND)
if(TEXTSCAN_DPKG_SHLIBDEPS AND TEXTSCAN_FILE_COMMAND AND NOT CMAKE_CROSSCOMPILING
    AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL dpkg_architecture)
  set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS ON)
endif()

# --- the Debian packages' own files ----------------------------------------------
set(deb_dir ${PROJECT_BINARY_DIR}/cpack/deb)
file(MAKE_DIRECTORY ${deb_dir})
find_program(TEXTSCAN_GZIP gzip)
mark_as_advanced(TEXTSCAN_GZIP)
# textscan_gzip(<file> <out>): <out> is <file> gzipped as Debian wants it,
# at the highest level and without a name or time stamp in the header.
function(textscan_gzip file out)
  if(NOT TEXTSCAN_GZIP)
    message(FATAL_ERROR "the Debian package needs gzip")
  endif()
  execute_process(COMMAND ${TEXTSCAN_GZIP} -9nc ${file} OUTPUT_FILE ${out} RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endfunction()

# The machine-readable copyright file, which names the licence as Debian
# does (Expat: the MIT licence of LICENSE) and holds its text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
file(WRITE ${deb_dir}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: textscan\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 the textscan authors\n"
  "License: Expat\n"
  " ${license}\n")

# changelog.Debian.gz: one entry for this version, dated as CHANGELOG.md
# dates its release (an unreleased version: SOURCE_DATE_EPOCH, else now).
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_line
  REGEX "^## ${PROJECT_VERSION} - [0-9]+-[0-9]+-[0-9]+$")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(release_line MATCHES "- 0*([0-9]+)-0*([0-9]+)-0*([0-9]+)$")
  # Days since 1970-01-01 of a proleptic Gregorian date.
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR epoch "(${era} * 146097 + ${doe} - 719468) * 86400")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
file(WRITE ${deb_dir}/changelog.Debian
  "textscan (${TEXTSCAN_DEB_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * textscan ${PROJECT_VERSION}, packaged with CPack from the upstream sources\n"
  "    (the upstream changes are in changelog.gz in libtextscan-dev).\n"
  "\n"
  " -- ${TEXTSCAN_PACKAGE_MAINTAINER}  ${deb_date}\n")
textscan_gzip(${deb_dir}/changelog.Debian ${deb_dir}/changelog.Debian.gz)
textscan_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${deb_dir}/changelog.gz)
file(MAKE_DIRECTORY ${deb_dir}/man3)
set(deb_man_pages "")
foreach(page IN LISTS man_page_files)
  get_filename_component(name ${page} NAME)
  textscan_gzip(${page} ${deb_dir}/man3/${name}.gz)
  list(APPEND deb_man_pages ${deb_dir}/man3/${name}.gz)
endforeach()

set(lib_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_LIB_PACKAGE_NAME})
set(dev_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_DEV_PACKAGE_NAME})
install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.Debian.gz
  DESTINATION ${lib_doc} COMPONENT deb_runtime EXCLUDE_FROM_ALL)
install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.Debian.gz ${deb_dir}/changelog.gz
  ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${dev_doc} COMPONENT deb_development EXCLUDE_FROM_ALL)
install(FILES ${deb_man_pages}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT deb_development EXCLUDE_FROM_ALL)

configure_file(cmake/TextscanCPackOptions.cmake.in ${PROJECT_BINARY_DIR}/cpack/options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack/options.cmake)

include(CPack)
