# The Linux build's tests that run the built program or check the repository
# with Python: end-to-end tests under their own X server, the harness's own
# tests, the artwork, the identity files, the install layout and the Debian
# package. Included by CMakeLists.txt when the tests are built.

# End-to-end tests: the built program under its own Xvfb server.
# vorkan_e2e_test(NAME TIMEOUT s [LABELS ...]) runs tests/e2e/test_NAME.py as e2e.NAME.
function(vorkan_e2e_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS" ${ARGN})
  add_test(NAME e2e.${name} COMMAND ${Python3_EXECUTABLE} -m unittest -v test_${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
  set_tests_properties(e2e.${name} PROPERTIES
    ENVIRONMENT "VORKAN_BINARY=$<TARGET_FILE:vorkan>" TIMEOUT ${ARG_TIMEOUT}
    LABELS "e2e;${ARG_LABELS}")
endfunction()

vorkan_e2e_test(window TIMEOUT 180)
vorkan_e2e_test(editing TIMEOUT 180)
vorkan_e2e_test(files TIMEOUT 180)
# Acceptance: the program as its users meet it (assembler check, a million
# frames, a random session, the README's picture).
vorkan_e2e_test(acceptance TIMEOUT 900 LABELS slow)
# The program under weston: through XWayland, on Wayland alone, and the
# clipboard text as Wayland clients paste it.
vorkan_e2e_test(wayland TIMEOUT 300)

# The harness's waits themselves, with no X server.
add_test(NAME harness.waits COMMAND ${Python3_EXECUTABLE} -m unittest -v test_harness
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
set_tests_properties(harness.waits PROPERTIES LABELS unit)

# The committed pictures are exactly what the generator draws.
add_test(NAME artwork.reproducible
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen_artwork.py --check
          ${CMAKE_SOURCE_DIR}/assets)
set_tests_properties(artwork.reproducible PROPERTIES LABELS unit)

# The files that name the program and its version but are not made from
# CMakeLists.txt (the Debian changelog, the README) name these.
add_test(NAME identity.agreement
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/identity_test.py ${CMAKE_SOURCE_DIR})
set_tests_properties(identity.agreement PROPERTIES LABELS unit
  ENVIRONMENT "VORKAN_PROGRAM_NAME=${PROJECT_NAME};VORKAN_VERSION=${PROJECT_VERSION}")

# Installing puts the program, its menu entry and its icon under the prefix.
add_test(NAME install.layout
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/install_test.py ${CMAKE_BINARY_DIR})
set_tests_properties(install.layout PROPERTIES LABELS install)

# The Debian package: built with cpack, checked with lintian, installed with
# apt-get, started from its menu entry on Xvfb, removed. Installs into the
# system, so it needs root; apt and dpkg allow one such run at a time.
add_test(NAME package.deb
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/package_test.py ${CMAKE_BINARY_DIR})
set_tests_properties(package.deb PROPERTIES
  LABELS "install;slow" RESOURCE_LOCK system_packages TIMEOUT 900 SKIP_REGULAR_EXPRESSION "skipped '")
