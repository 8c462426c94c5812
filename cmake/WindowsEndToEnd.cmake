# The Windows program through its real window: the e2e tests under Wine on an
# Xvfb server of their own, the installer test, and the helper programs they
# run beside the program under Wine.

# Prints the clipboard's CF_TEXT bytes as a Windows program gets them.
add_executable(vorkan_clipboard_reader tests/windows/clipboard_reader.cpp)
# A bare window of the same size, the yardstick of the start-up benchmark.
add_executable(vorkan_bare_window WIN32 tests/windows/bare_window.cpp)
target_link_options(vorkan_bare_window PRIVATE -municode)
# What Windows knows of a window: its frame, styles and the controls' texts.
add_executable(vorkan_window_probe tests/windows/window_probe.cpp)
