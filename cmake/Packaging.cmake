# The Debian package: scripts/package runs CPack's DEB generator on the
# install rules (programs, menu entry, clan-file type and icons from the top
# CMakeLists.txt and resources/install.cmake) plus what a Debian package
# carries besides: AppStream metainfo, manual pages, README, copyright and a
# Debian changelog. The version is the project() version, the same one the
# programs print.
include(GNUInstallDirs)

set(TARVIK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarvik)
set(TARVIK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(FILES ${TARVIK_PACKAGING_DIR}/io.github.tarvik.Tarvik.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${TARVIK_PACKAGING_DIR}/copyright
        DESTINATION ${TARVIK_DOC_DIR})

# Debian wants manual pages and changelogs compressed with gzip -9n (no name,
# no time stamp, so the package builds the same twice). The pages get the
# project version filled in.
set(TARVIK_GZIP_OUTPUTS)
foreach(page tarvik.6 tarvik-cli.6 tarvik-sim.6)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/packaging/${page} @ONLY)
  set(out ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${CMAKE_BINARY_DIR}/packaging/${page} ${out}
                     DEPENDS ${CMAKE_BINARY_DIR}/packaging/${page}
                     COMMENT "Compressing the manual page ${page}" VERBATIM)
  list(APPEND TARVIK_GZIP_OUTPUTS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
set(out ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${out}
                   COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${TARVIK_PACKAGING_DIR}/changelog ${out}
                   DEPENDS ${TARVIK_PACKAGING_DIR}/changelog
                   COMMENT "Compressing the Debian changelog" VERBATIM)
list(APPEND TARVIK_GZIP_OUTPUTS ${out})
install(FILES ${out} DESTINATION ${TARVIK_DOC_DIR})
add_custom_target(tarvik_package_files ALL DEPENDS ${TARVIK_GZIP_OUTPUTS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvik developers")
set(TARVIK_PACKAGE_MAINTAINER "Tarvik developers <tarvik@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${TARVIK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game-server browser and clan manager for Quake")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvik finds Quake, QuakeWorld and Hexen II servers: it fetches server
lists from master servers and the web, queries every server for its name,
map, players and ping, hunts for a player or a server, and starts the game
connected to the chosen server with the player's own settings.

A clan leader keeps the clan's members, war results, favourite servers and
web links in a clan file, publishes them as HTML pages and mails the
members.

The package holds the desktop program tarvik, the command-line companion
tarvik-cli (clan files, server lists, pages and server queries for scripts)
and the server simulator tarvik-sim (simulated game and master servers on
this machine, used by tarvik --demo).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# "net", not "games": Debian keeps that section for packages with programs in
# /usr/games, and these are tools around the games.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from dpkg-shlibdeps; Qt's platform plugins (the window
# cannot open without one) are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Flags for the servers' countries; the session bus that desktop notifications travel on.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "iso-flags-svg, dbus-user-session")
include(CPack)
