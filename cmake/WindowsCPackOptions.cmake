# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE): the
# installer's name says what it is, so that it is not taken for the program
# (vorkan-1.0-win64-setup.exe beside vorkan-1.0-win64.zip and vorkan.exe).
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
