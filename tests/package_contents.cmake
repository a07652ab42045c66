# Checks that an unpacked package holds what it must, and none of what it
# must not: the one list of what each package ships, for the package
# sections of .ci/run.
#
#   cmake -DTREE=<the unpacked package's prefix> -DPACKAGE=<kind> -DMAN_DIR=<man/>
#         [-DMULTIARCH=<triplet>] -P package_contents.cmake
#
# The kinds: deb-lib (libtextscan1), deb-dev (libtextscan-dev), tgz (the
# .tar.gz) and zip (the Windows .zip). Every page in MAN_DIR is installed,
# gzipped in the .debs.
set(headers include/textscan/textscan.h include/textscan/textscan.hpp include/textscan/version.h)
set(docs share/doc/textscan/LICENSE share/doc/textscan/README.md)

file(GLOB pages RELATIVE "${MAN_DIR}" "${MAN_DIR}/*.3")
set(plain_pages "")
set(gzipped_pages "")
foreach(page IN LISTS pages)
  list(APPEND plain_pages share/man/man3/${page})
  list(APPEND gzipped_pages share/man/man3/${page}.gz)
endforeach()

# The development files, with the libraries in `lib`.
macro(development lib)
  list(APPEND wanted ${headers} ${lib}/libtextscan.a ${lib}/cmake/textscan/textscan-config.cmake
    ${lib}/pkgconfig/textscan.pc)
endmacro()

set(wanted "")
set(unwanted "")
if(PACKAGE STREQUAL "deb-lib")
  set(wanted lib/${MULTIARCH}/libtextscan.so.1 share/doc/libtextscan1/copyright
    share/doc/libtextscan1/changelog.Debian.gz)
  set(unwanted include bin share/man)
elseif(PACKAGE STREQUAL "deb-dev")
  development(lib/${MULTIARCH})
  list(APPEND wanted lib/${MULTIARCH}/libtextscan.so ${gzipped_pages}
    share/doc/libtextscan-dev/copyright share/doc/libtextscan-dev/changelog.Debian.gz)
  set(unwanted bin share/doc/textscan)
elseif(PACKAGE STREQUAL "tgz")
  development(lib/${MULTIARCH})
  list(APPEND wanted lib/${MULTIARCH}/libtextscan.so.1 ${plain_pages} bin/textscan-demo ${docs}
    share/doc/textscan/CHANGELOG.md)
elseif(PACKAGE STREQUAL "zip")
  development(lib)
  list(APPEND wanted ${plain_pages} bin/textscan-demo.exe ${docs})
else()
  message(FATAL_ERROR "no package kind ${PACKAGE}: deb-lib, deb-dev, tgz or zip")
endif()

set(bad "")
# A link counts as there: the .so link of the -dev package points into the
# runtime package.
foreach(path IN LISTS wanted)
  if(NOT EXISTS "${TREE}/${path}" AND NOT IS_SYMLINK "${TREE}/${path}")
    list(APPEND bad "lacks ${path}")
  endif()
endforeach()
foreach(path IN LISTS unwanted)
  if(EXISTS "${TREE}/${path}")
    list(APPEND bad "holds ${path}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n  " bad)
  message(FATAL_ERROR "the ${PACKAGE} package in ${TREE}:\n  ${bad}")
endif()
list(LENGTH wanted count)
message(STATUS "the ${PACKAGE} package holds the ${count} files it ships")
