# The desktop's view of the program: the menu entry, the icon in its sizes
# and the AppStream metadata software centres show (with screenshots of the
# demo made by tools/make_screenshots.sh, published under
# KB_SCREENSHOT_URL).
set(KB_APP_ID org.kataribedori.Kataribedori)
set(KB_SCREENSHOT_URL "https://kataribedori.example/screenshots"
  CACHE STRING "Where the AppStream screenshots (packaging/desktop/screenshots) are published")
set(kb_desktop ${PROJECT_SOURCE_DIR}/packaging/desktop)
set(KB_METAINFO ${CMAKE_BINARY_DIR}/packaging/${KB_APP_ID}.metainfo.xml)
configure_file(${kb_desktop}/${KB_APP_ID}.metainfo.xml.in ${KB_METAINFO} @ONLY)

install(FILES ${kb_desktop}/${KB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KB_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${kb_desktop}/icons/kataribedori.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${kb_desktop}/icons/kataribedori-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kataribedori.png)
endforeach()

if(KB_TESTS)
  # The desktop entry and the AppStream metadata pass their validators
  # (skipped where a validator is not installed).
  add_test(NAME desktop.entry_validates COMMAND sh -c "command -v desktop-file-validate >/dev/null || exit 77; desktop-file-validate \"$0\""
    ${PROJECT_SOURCE_DIR}/packaging/desktop/${KB_APP_ID}.desktop)
  add_test(NAME desktop.metainfo_validates COMMAND sh -c "command -v appstreamcli >/dev/null || exit 77; appstreamcli validate --no-net \"$0\""
    ${KB_METAINFO})
  set_tests_properties(desktop.entry_validates desktop.metainfo_validates PROPERTIES SKIP_RETURN_CODE 77)
endif()
