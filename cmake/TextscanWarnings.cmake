# textscan_warnings(<target>): the project's warning set on <target>'s own
# sources, as errors when TEXTSCAN_WERROR is on.
function(textscan_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${TEXTSCAN_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wshadow
      $<$<BOOL:${TEXTSCAN_WERROR}>:-Werror>)
  endif()
endfunction()
