# textscan/version.h from the project's version, in the build tree's include
# folder, which the library's users get; TextscanInstall installs it beside
# textscan.h.
if(PROJECT_VERSION_MINOR GREATER 99 OR PROJECT_VERSION_PATCH GREATER 99)
  message(FATAL_ERROR "TEXTSCAN_VERSION leaves two digits each to the minor and the patch number")
endif()
math(EXPR TEXTSCAN_VERSION_NUMBER
  "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
set(TEXTSCAN_VERSION_HEADER ${PROJECT_BINARY_DIR}/include/textscan/version.h)
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in ${TEXTSCAN_VERSION_HEADER} @ONLY)
foreach(library textscan textscan_static textscan_scan)
  if(TARGET ${library})
    target_include_directories(${library} PUBLIC $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
  endif()
endforeach()
