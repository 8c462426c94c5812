# The Windows program through its real window: the e2e tests under Wine on an
# Xvfb server of their own, the installer test, the helper programs they run
# beside the program under Wine, and the Windows benchmarks.

# Prints the clipboard's CF_TEXT bytes as a Windows program gets them.
add_executable(vorkan_clipboard_reader tests/windows/clipboard_reader.cpp)
# What Windows knows of a window: its frame, styles and the controls' texts.
add_executable(vorkan_window_probe tests/windows/window_probe.cpp)
# The yardsticks of the start-up benchmark: a bare window of the same size,
# and the same window with the program's resources and the 22 native windows
# of its form.
add_executable(vorkan_bare_window WIN32 tests/windows/bare_window.cpp)
target_link_options(vorkan_bare_window PRIVATE -municode)
add_executable(vorkan_bare_controls WIN32 tests/windows/bare_window.cpp ${CMAKE_BINARY_DIR}/vorkan.rc)
target_compile_definitions(vorkan_bare_controls PRIVATE VORKAN_BARE_CONTROLS)
target_link_options(vorkan_bare_controls PRIVATE -municode)
target_link_libraries(vorkan_bare_controls PRIVATE comctl32)

# Load, Reverse and List U at a million frames, and the memory a Load holds,
# through the real window's handlers; tests/windows/bench_windows.py runs it
# beside the start-up figures.
add_executable(vorkan_windows_bench bench/windows_bench.cpp)
target_link_libraries(vorkan_windows_bench PRIVATE vorkan_lib psapi)
target_include_directories(vorkan_windows_bench PRIVATE ${CMAKE_SOURCE_DIR})
# The yardstick of the Load figure: a plain ReadFile and split into lines.
add_executable(vorkan_plain_reader bench/windows_plain_reader.cpp)
target_link_options(vorkan_plain_reader PRIVATE -municode)

# The Windows tests' helpers are built with the program.
add_custom_target(vorkan_windows_e2e_helpers ALL
  DEPENDS vorkan_clipboard_reader vorkan_window_probe vorkan_bare_window vorkan_bare_controls
          vorkan_plain_reader)

# The program's window under Wine, all on one X server.
vorkan_wine_test(e2e.windows LABELS e2e TIMEOUT 600
  COMMAND ${VORKAN_PYTHON} -m unittest -v test_windows test_windows_input
  ENVIRONMENT "VORKAN_EXE=$<TARGET_FILE:vorkan>"
              "VORKAN_CLIPBOARD_READER=$<TARGET_FILE:vorkan_clipboard_reader>"
              "VORKAN_WINDOW_PROBE=$<TARGET_FILE:vorkan_window_probe>")
set_tests_properties(e2e.windows PROPERTIES WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)

# The installer and the archive: cpack makes both, the installer runs
# silently, the program starts from its Start menu entry, the uninstaller
# leaves nothing.
vorkan_wine_test(install.windows LABELS install TIMEOUT 600
  COMMAND ${VORKAN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/windows/install_test.py ${CMAKE_BINARY_DIR}
  ENVIRONMENT "VORKAN_EXE=$<TARGET_FILE:vorkan>" "CPACK=${CMAKE_CPACK_COMMAND}")
