# Tests of VORKAN as a desktop program: the session it picks, its install
# layout, the AppStream metadata, the Debian package, and the program under a
# Wayland compositor.

target_sources(unit_tests PRIVATE platform/session_tests.cpp)

# The launcher icons are PNG files, read back with zlib.
find_package(ZLIB REQUIRED)
target_sources(unit_tests PRIVATE assets/launcher_icons_tests.cpp)
target_link_libraries(unit_tests PRIVATE ZLIB::ZLIB)

# The Debian package: built with cpack, checked with lintian, installed with
# apt-get, started from its menu entry on Xvfb, removed. Installs into the
# system, so it needs root; apt and dpkg allow one such run at a time.
add_test(NAME package.deb
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/package_test.py ${CMAKE_BINARY_DIR})
set_tests_properties(package.deb PROPERTIES
  LABELS slow RESOURCE_LOCK system_packages TIMEOUT 900 SKIP_REGULAR_EXPRESSION "skipped '")

# The program under weston: through XWayland, on Wayland alone, and the
# clipboard text as Wayland clients paste it.
add_test(NAME e2e.wayland COMMAND ${Python3_EXECUTABLE} -m unittest -v test_wayland
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
set_tests_properties(e2e.wayland PROPERTIES
  ENVIRONMENT "VORKAN_BINARY=$<TARGET_FILE:vorkan>" LABELS e2e TIMEOUT 300)
