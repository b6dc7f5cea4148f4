# Our own code builds with many warnings; KB_WERROR (which the test script
# and CI turn on) makes them errors.  A user's build keeps them warnings, so
# a newer compiler's new diagnostic never stops a game from building.
# Third-party headers are included as system headers so their warnings
# never show.
option(KB_WERROR "Treat compiler warnings in our own code as errors" OFF)

function(kb_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2
    -Wimplicit-fallthrough)
  # GCC 12 and 13 report overlapping copies inside std::string's own code
  # when a literal is prepended to a temporary string at -O2 and -O3 (GCC
  # bug 105651): every such line of ours would need rewriting for nothing.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(KB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per subsystem folder.  Subsystems call one another
# (the script engine draws, the display reads the script's state), so the
# libraries may depend on each other in a cycle; CMake repeats static
# libraries on the link line for that.
function(kb_library name)
  add_library(${name} STATIC ${ARGN})
  kb_warnings(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
