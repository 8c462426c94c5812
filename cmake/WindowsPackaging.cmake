# The Windows program for users: `cpack -G NSIS` in the build folder makes the
# installer vorkan-<version>-win64-setup.exe (a Start menu entry, the icon, an
# uninstaller), `cpack -G ZIP` the portable archive vorkan-<version>-win64.zip.
# Both hold the one file the program needs, vorkan.exe, and beside it the
# list of changes, CHANGES.txt, written from the Debian changelog.

install(TARGETS vorkan RUNTIME DESTINATION .)
include(cmake/Changelog.cmake)
vorkan_plain_changes(${CMAKE_SOURCE_DIR}/packaging/changelog ${VORKAN_DISPLAY_NAME}
  ${CMAKE_BINARY_DIR}/CHANGES.txt)
install(FILES ${CMAKE_BINARY_DIR}/CHANGES.txt DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME ${VORKAN_DISPLAY_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${VORKAN_VENDOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for animations on seven-segment LED digits")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/WindowsCPackOptions.cmake)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${VORKAN_DISPLAY_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${VORKAN_DISPLAY_NAME})
# The licence page shows the Debian package's copyright file as plain text.
include(cmake/PlainCopyright.cmake)
vorkan_plain_copyright(${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/licence.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/licence.txt)
set(CPACK_STRIP_FILES ON)
# Each packaged file has the time SOURCE_DATE_EPOCH gives, when it is set.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/CPackFileTimes.cmake)

# A 64-bit installer: the program is 64-bit, and Wine without its 32-bit part
# runs no 32-bit installer. It stores no file's time (SetDateSave off), so
# it is the same whenever it is made; the installed files take the time they
# are installed at.
set(CPACK_NSIS_DEFINES "Target amd64-unicode\nSetDateSave off")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# The name on the installer's pages and of the Start menu folder.
set(CPACK_NSIS_PACKAGE_NAME ${VORKAN_DISPLAY_NAME})
set(CPACK_NSIS_DISPLAY_NAME "${VORKAN_DISPLAY_NAME} ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/assets/vorkan.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/assets/vorkan.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME ${PROJECT_NAME}.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The Start menu folder (CPack's, with the uninstaller's entry) gets the
# program's entry, drawn with the program's own icon. The entry starts the
# program in the user's own folder, as Windows' Notepad entry does: the file
# dialogs open in the folder the program starts in, and a standard user may
# not write in the install folder. A shortcut takes $OUTDIR as its working
# folder; the variables are left for Windows to expand when it is opened.
# (CPack reads these lines back once more: every backslash is doubled.)
set(CPACK_NSIS_CREATE_ICONS_EXTRA [=[
  Push $OUTDIR
  StrCpy $OUTDIR '%HOMEDRIVE%%HOMEPATH%'
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\@VORKAN_DISPLAY_NAME@.lnk' '$INSTDIR\\@PROJECT_NAME@.exe' '' '$INSTDIR\\@PROJECT_NAME@.exe' 0
  Pop $OUTDIR]=])
string(CONFIGURE "${CPACK_NSIS_CREATE_ICONS_EXTRA}" CPACK_NSIS_CREATE_ICONS_EXTRA @ONLY)
# The uninstaller deletes the entry. CPack's uninstaller deletes the program's
# registry key (Software\<vendor>\<name>) before these lines, and leaves the
# vendor's key above it; that goes too when nothing else is left in it (no
# key, no value: /ifempty), as another program of the vendor may keep its own.
set(CPACK_NSIS_DELETE_ICONS_EXTRA [=[
  Delete '$SMPROGRAMS\\$MUI_TEMP\\@VORKAN_DISPLAY_NAME@.lnk'
  DeleteRegKey /ifempty SHCTX 'Software\\@CPACK_PACKAGE_VENDOR@']=])
string(CONFIGURE "${CPACK_NSIS_DELETE_ICONS_EXTRA}" CPACK_NSIS_DELETE_ICONS_EXTRA @ONLY)


include(CPack)
