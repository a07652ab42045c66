# Writes OUTPUT, a header that defines TEXTSCAN_BENCH_COMMIT: the short hash
# of the commit checked out in SOURCE_DIR, with "-dirty" when tracked files
# differ from it, or "unknown" outside a git tree. TABLE, the file the table
# is written to, is left out of that comparison where it lies in the tree.
# The header is rewritten only when that changes, so that only the table
# writer is rebuilt then.
set(commit unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short HEAD
    OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND head)
    set(commit ${head})
    set(paths)
    if(TABLE)
      file(RELATIVE_PATH table_in_tree ${SOURCE_DIR} ${TABLE})
      if(NOT table_in_tree MATCHES "^\\.\\./")
        set(paths -- . ":(exclude)${table_in_tree}")
      endif()
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
      ${paths}
      OUTPUT_VARIABLE changes RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND changes)
      string(APPEND commit -dirty)
    endif()
  endif()
endif()
set(text "#define TEXTSCAN_BENCH_COMMIT \"${commit}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
