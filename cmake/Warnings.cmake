# Warnings for the project's own code; third-party headers are included as system headers.
function(q7_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wno-unused-parameter)
endfunction()
