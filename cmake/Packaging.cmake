# VORKAN as a desktop program: what `cmake --install` puts under the prefix,
# and the Debian package that `cpack -G DEB` makes of it.
#
# One application id names the menu entry, the AppStream metadata and the
# launcher icons; the running program reports it as its desktop file name.

include(GNUInstallDirs)

set(VORKAN_VERSION ${PROJECT_VERSION})
set(VORKAN_LAUNCHER_SIZES 16 24 32 48 64 128 256)

# The release's date is that of the newest entry of the Debian changelog
# (" -- NAME <ADDRESS>  Tue, 15 Dec 2026 12:00:00 +0000"): the AppStream
# metadata gives it as 2026-12-15, the manual page as December 2026.
include(cmake/Changelog.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog vorkan_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
vorkan_changelog_date("${vorkan_changelog_trailer}" vorkan_release packaging/changelog)
set(VORKAN_RELEASE_DATE ${vorkan_release_YEAR}-${vorkan_release_MONTH}-${vorkan_release_DAY})
set(VORKAN_RELEASE_MONTH "${vorkan_release_MONTH_NAME} ${vorkan_release_YEAR}")
# The manual's title is the command's name in capitals.
string(TOUPPER ${PROJECT_NAME} VORKAN_MANUAL_TITLE)

# The menu entry, the metadata and the manual page, with the program's
# identity (CMakeLists.txt) written in.
configure_file(assets/menu-entry.desktop.in ${CMAKE_CURRENT_BINARY_DIR}/${VORKAN_APP_ID}.desktop @ONLY)
configure_file(assets/metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/${VORKAN_APP_ID}.metainfo.xml @ONLY)
configure_file(docs/vorkan.1.in ${CMAKE_CURRENT_BINARY_DIR}/${PROJECT_NAME}.1 @ONLY)

install(TARGETS vorkan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VORKAN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VORKAN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS VORKAN_LAUNCHER_SIZES)
  install(FILES assets/launcher/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${VORKAN_APP_ID}.png)
endforeach()

# The manual page and the Debian changelog are installed compressed, as
# Debian wants them; -n keeps the file's name and time out, so the bytes
# are the same on every build.
find_program(VORKAN_GZIP gzip REQUIRED)
function(vorkan_gzipped source output)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${output}
    COMMAND ${VORKAN_GZIP} -9nc ${source} > ${CMAKE_CURRENT_BINARY_DIR}/${output}
    DEPENDS ${source} VERBATIM)
endfunction()
vorkan_gzipped(${CMAKE_CURRENT_BINARY_DIR}/${PROJECT_NAME}.1 ${PROJECT_NAME}.1.gz)
vorkan_gzipped(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog changelog.gz)
add_custom_target(vorkan_docs ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${PROJECT_NAME}.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${PROJECT_NAME}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack -G DEB` in the build folder writes
# vorkan_<version>_<arch>.deb. Its Depends are read off the program's
# libraries by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${VORKAN_VERSION})
set(CPACK_PACKAGE_VENDOR ${VORKAN_VENDOR})
set(CPACK_PACKAGE_CONTACT "VORKAN developers <developers@vorkan.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Each packaged file has the time SOURCE_DATE_EPOCH gives, when it is set.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/CPackFileTimes.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's font, and the toolkit's Wayland platform for a desktop without X.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, qt6-wayland")
# CPack indents every line after the first and turns an empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[editor for animations on seven-segment LED digits
VORKAN draws animation sequences for a row of nine seven-segment LED
digits, each with a decimal point. Segments are lit and darkened with the
mouse; the frames are arranged in a list and stepped, inserted,
duplicated, moved, rotated and reversed with buttons or keys.

Sequences are kept in plain text files of assembler data lines, and the
whole sequence is copied to the clipboard as assembler data, ready to
paste into the firmware of the device that plays it.]=])
include(CPack)
