# Debian packages, made by `cpack -G DEB` in the build folder (or by
# scripts/package.sh into dist/):
#   kataribedori         the runtime, its checker, packer and MPEG decoder,
#                        the documents, the demo game, the desktop entry,
#                        the icon, the AppStream metadata and the manual pages
#   kataribedori-movies  the FFmpeg codec module (movies, CD tracks, the
#                        other MP3 playback)
#   kataribedori-midi    the FluidSynth codec module (MIDI music), with a
#                        General MIDI sound font
# The runtime recommends both modules, so a player who wants neither
# installs neither library.  dpkg-shlibdeps finds the libraries each
# package's programs need.

set(KB_PACKAGE_MAINTAINER "kataribedori maintainers <maintainers@users.noreply.c-seed-9862ea40.example>"
  CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kataribedori)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime movies midi)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Section games is for packages with programs in /usr/games; the runtime's
# programs are in /usr/bin, beside its tools for authors.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(kb_same_version "kataribedori (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kataribedori)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "kataribedori-movies, kataribedori-midi")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
 "runtime for Japanese visual novel games
Plays games written for a game-creation tool for Japanese visual novels: a
game is a folder of Shift-JIS scenario files, pictures, sounds, music and
movies, played in a 640x480 window.

This package brings the runtime, the checker and the packer for game
authors, the documents and a demo game. Movies and MIDI music need the
modules of kataribedori-movies and kataribedori-midi.")

# The modules call back into the program that loads them: each needs the
# runtime of the same version.
set(CPACK_DEBIAN_MOVIES_PACKAGE_NAME kataribedori-movies)
set(CPACK_DEBIAN_MOVIES_PACKAGE_DEPENDS "${kb_same_version}")
set(CPACK_COMPONENT_MOVIES_DESCRIPTION
 "movie and compressed music module for kataribedori
Lets kataribedori games play movies, CD tracks kept as files and MP3
music through FFmpeg's decoders. The runtime loads the module when a game
first needs it.")

set(CPACK_DEBIAN_MIDI_PACKAGE_NAME kataribedori-midi)
set(CPACK_DEBIAN_MIDI_PACKAGE_DEPENDS "${kb_same_version}, timgm6mb-soundfont | sf2-soundfont-gm")
set(CPACK_COMPONENT_MIDI_DESCRIPTION
 "MIDI music module for kataribedori
Lets kataribedori games play MIDI music through FluidSynth with a General
MIDI sound font. The runtime loads the module when a game first needs it.")

# The demo's scenarios are Shift-JIS by design: games are written so.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kataribedori)

# Every package carries its copyright and changelog, compressed as Debian
# documents are.
set(kb_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${kb_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${kb_changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog VERBATIM)
add_custom_target(kb_package_changelog ALL DEPENDS ${kb_changelog_gz})
foreach(component runtime movies midi)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${kb_changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
