# Manual pages of the four programs, made by help2man from each program's
# --help and --version and the sections of man/<program>.h2m (description,
# keys, environment, files, exit status), compressed as Debian installs them.
# Without help2man the build goes on without them.
find_program(KB_HELP2MAN help2man)
if(NOT KB_HELP2MAN)
  message(STATUS "help2man not found: no manual pages")
  return()
endif()
set(kb_man_pages)
foreach(program kataribedori kataribedori-pack kataribedori-lint kataribedori-mpegdec)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  set(include ${PROJECT_SOURCE_DIR}/man/${program}.h2m)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${KB_HELP2MAN} --no-info --section=1 --include=${include} --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${include} VERBATIM)
  list(APPEND kb_man_pages ${page}.gz)
endforeach()
add_custom_target(kb_man_pages ALL DEPENDS ${kb_man_pages})
install(FILES ${kb_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
