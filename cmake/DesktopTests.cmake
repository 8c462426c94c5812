# Tests of VORKAN as a desktop program: the session it picks, its install
# layout, the AppStream metadata, the Debian package, and the program under a
# Wayland compositor.

target_sources(unit_tests PRIVATE platform/session_tests.cpp)

# The launcher icons are PNG files, read back with zlib.
find_package(ZLIB REQUIRED)
target_sources(unit_tests PRIVATE assets/launcher_icons_tests.cpp)
target_link_libraries(unit_tests PRIVATE ZLIB::ZLIB)
