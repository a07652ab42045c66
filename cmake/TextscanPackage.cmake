# CPack packages of what `cmake --install` puts in place: a Debian package
# libtextscan-dev and a .tar.gz on Linux, a .zip on Windows. The packages
# hold the headers, the library, the CMake package, textscan.pc, the manual
# pages, the valgrind suppressions, the demo, and LICENSE, README.md and
# CHANGELOG.md.
set(CPACK_PACKAGE_NAME textscan)
set(CPACK_PACKAGE_VENDOR "the textscan authors")
set(CPACK_PACKAGE_CONTACT "the textscan authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "textscan is a small library, callable from C99 and C++, of routines\n"
  "that scan a caller-owned, NUL-terminated text in place: a token cursor,\n"
  "a cut at a delimiter with and without double-quoted sections, a\n"
  "character counter, and a decoder for form-encoded text. They cut by\n"
  "writing NUL bytes into the text and allocate nothing.\n"
  "\n"
  "This package holds the C header, C++17 ranges over the routines, the\n"
  "static library, a CMake package, a pkg-config file, manual pages,\n"
  "valgrind suppressions and the demo program textscan-demo.\n"
  "\n"
  "textscan is distributed under the MIT licence, in the file LICENSE.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/")
set(CPACK_STRIP_FILES OFF)

if(WIN32)
  set(CPACK_GENERATOR ZIP)  # textscan-<version>-win32.zip, or -win64
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB TGZ)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# The Debian package. Its architecture is the one the library was built for,
# which for a 32-bit build on a 64-bit x86 machine is not dpkg's own.
set(CPACK_DEBIAN_PACKAGE_NAME libtextscan-dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the textscan authors")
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
# The demo's run-time dependencies (the C and C++ runtimes) from
# dpkg-shlibdeps, which needs dpkg-dev and `file`, and knows the libraries of
# dpkg's own architecture only.
find_program(TEXTSCAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(TEXTSCAN_FILE_COMMAND file)
mark_as_advanced(TEXTSCAN_DPKG_SHLIBDEPS TEXTSCAN_FILE_COMMAND)
if(TEXTSCAN_DPKG_SHLIBDEPS AND TEXTSCAN_FILE_COMMAND AND NOT CMAKE_CROSSCOMPILING
    AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL dpkg_architecture)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# Debian's machine-readable copyright file, which names the licence as
# Debian does (Expat: the MIT licence of LICENSE) and holds its text. The
# per-generator options put it into the .deb only.
set(TEXTSCAN_DEB_DOC_DIR ${PROJECT_BINARY_DIR}/cpack/deb-doc)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
file(WRITE ${TEXTSCAN_DEB_DOC_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: textscan\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 the textscan authors\n"
  "License: Expat\n"
  " ${license}\n")
configure_file(cmake/TextscanCPackOptions.cmake.in ${PROJECT_BINARY_DIR}/cpack/options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack/options.cmake)

include(CPack)
