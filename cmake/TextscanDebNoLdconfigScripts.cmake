# CPack post-build script: takes the postinst and postrm that call ldconfig
# out of the shared library's Debian package, whose ldconfig trigger does
# that work, and builds the package again with dpkg-deb.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(NOT name MATCHES "^${CPACK_TEXTSCAN_DEB_LIB_PACKAGE}_.*\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${CPACK_TEXTSCAN_DPKG_DEB}" -R "${package}" "${tree}"
    RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "dpkg-deb -R ${package} failed")
  endif()
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  execute_process(COMMAND "${CPACK_TEXTSCAN_DPKG_DEB}" --root-owner-group -b "${tree}" "${package}"
    OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "dpkg-deb -b ${tree} failed")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
