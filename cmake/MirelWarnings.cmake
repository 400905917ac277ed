# Warnings apply to the project's own targets only; third-party code built from
# source (Windows build) keeps its own flags.
function(mirel_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
endfunction()
