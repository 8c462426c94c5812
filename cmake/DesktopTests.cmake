# Tests of VORKAN as a desktop program: the session it picks, its install
# layout, the AppStream metadata, the Debian package, and the program under a
# Wayland compositor.

target_sources(unit_tests PRIVATE platform/session_tests.cpp)
