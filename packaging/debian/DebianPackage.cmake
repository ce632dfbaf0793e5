# The Debian package, made by `cpack -G DEB` in a Release build (scripts/debian):
# the files of `cmake --install` under /usr, with the copyright file and the
# changelog where Debian's policy puts them, and the libraries' packages as
# dependencies (dpkg-shlibdeps). It lands in dist/ as menukaart_<version>_amd64.deb.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(MENUKAART_MAINTAINER "Dorsel <menukaart@dorsel.nl>" CACHE STRING
    "The Debian package's maintainer, \"Name <address>\"")

# Debian's copyright file and changelog (a native package's: changelog.gz).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/debian/changelog @ONLY)
find_program(MENUKAART_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/debian/changelog.gz
    COMMAND ${MENUKAART_GZIP} -9nkf ${CMAKE_BINARY_DIR}/packaging/debian/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/debian/changelog VERBATIM)
add_custom_target(menukaart_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME menukaart)
set(CPACK_PACKAGE_VENDOR "Dorsel")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MENUKAART_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose a printed A4 menu card with photos and texts")
set(CPACK_PACKAGE_DESCRIPTION [[
Dorsel menukaart shows an A4 menu card template with four slots. Choose a
photo (JPEG or PNG) for each slot, type its text in place, and press the
print button: the card is shown in a preview and saved as menu.png in the
working folder, as a print-ready A4 PDF (menu.pdf) with selectable text, or
printed directly.

The interface is in Dutch.]])
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: Qt's X11 platform plugin, which Qt loads at run time,
# libcups, which the program loads at its first print, and a dialog program
# for choosing a picture (Debian has no qarma).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libcups2, zenity | kdialog")
# "Map openen" opens the folder through xdg-open (QDesktopServices); without
# it the note says that the folder cannot be opened.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
