# The Windows program: one statically linked .exe with its icon, manifest and
# version resource; its tests, all run under Wine on an X server of their own;
# and its installer and portable archive (cpack -G NSIS, cpack -G ZIP).

# The resource script and the manifest are made from the program's identity
# (CMakeLists.txt). Windows writes a version in four parts: 1.0 is 1.0.0.0.
set(vorkan_version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND vorkan_version_parts 0)
  else()
    list(APPEND vorkan_version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN vorkan_version_parts . VORKAN_VERSION_QUAD)
list(JOIN vorkan_version_parts , VORKAN_VERSION_COMMAS)
configure_file(app/vorkan.manifest.in ${CMAKE_BINARY_DIR}/vorkan.manifest @ONLY)
configure_file(app/vorkan.rc.in ${CMAKE_BINARY_DIR}/vorkan.rc @ONLY)

add_executable(vorkan WIN32 app/main.cpp ${CMAKE_BINARY_DIR}/vorkan.rc)
target_link_libraries(vorkan PRIVATE vorkan_lib)
# The resource script reads the icon and the manifest.
set_property(SOURCE ${CMAKE_BINARY_DIR}/vorkan.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/vorkan.ico ${CMAKE_BINARY_DIR}/vorkan.manifest)

include(cmake/WindowsPackaging.cmake OPTIONAL)

if(NOT VORKAN_TESTS)
  return()
endif()

# Every test here runs Windows programs under Wine, in a Wine prefix of this
# build folder's own, made once by the fixture test windows.prefix.
find_program(VORKAN_WINE wine REQUIRED)
find_program(VORKAN_WINESERVER wineserver PATHS /usr/lib/wine REQUIRED)
find_program(VORKAN_PYTHON python3 REQUIRED)
set(VORKAN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(VORKAN_WINE_ENVIRONMENT
  "WINEPREFIX=${VORKAN_WINEPREFIX}"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml=d"
  "WINESERVER=${VORKAN_WINESERVER}")

enable_testing()
# The tests run what this build folder holds, so they have it built first:
# CTest here, or in the Linux build folder (which runs these tests too), never
# runs a program older than its sources. Nothing to do takes a moment.
add_test(NAME windows.build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR})
set_tests_properties(windows.build PROPERTIES FIXTURES_SETUP windows_build
  LABELS "windows" TIMEOUT 1800)
set_tests_properties(windows.include_rules PROPERTIES FIXTURES_REQUIRED windows_build)
add_test(NAME windows.prefix
  COMMAND ${VORKAN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/windows/make_prefix.py ${VORKAN_WINEPREFIX})
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix
  ENVIRONMENT "${VORKAN_WINE_ENVIRONMENT}" LABELS "windows" TIMEOUT 180
  RESOURCE_LOCK wine_prefix)

# vorkan_wine_test(NAME LABELS labels TIMEOUT s COMMAND ...): a test that runs
# under the build's Wine prefix. The programs of one prefix share one Wine
# server and one desktop, and the desktop follows the display (or the lack of
# one) of the program that started it: a test without windows that starts
# beside one with windows leaves the latter no desktop to make them on. So
# the tests of the prefix take turns, whether they show windows or not.
function(vorkan_wine_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;COMMAND;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "windows_build;wine_prefix"
    ENVIRONMENT "${VORKAN_WINE_ENVIRONMENT};${ARG_ENVIRONMENT}"
    LABELS "windows;${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} RESOURCE_LOCK wine_prefix)
endfunction()

include(cmake/WindowsTests.cmake)
include(cmake/Win32LayerTests.cmake)
include(cmake/WindowsEndToEnd.cmake OPTIONAL)
