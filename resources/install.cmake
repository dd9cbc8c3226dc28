# Desktop integration: the menu entry, the clan-file type and the icons.
# After `cmake --install build`, run update-mime-database and
# update-desktop-database on the prefix's share folders (most desktops do it
# themselves on their next start).
install(FILES ${CMAKE_SOURCE_DIR}/resources/tarvik.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tarvik-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tarvik.xml)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/tarvik.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/application-x-tarvik-clan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
