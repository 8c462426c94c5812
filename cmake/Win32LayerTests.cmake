# The Win32 layer's own tests: its controls on a real form under Wine, and
# the names its file dialogs are given and give back, on an X server of
# their own (xvfb-run). Included by cmake/Windows.cmake after
# cmake/WindowsTests.cmake, which brings GoogleTest.

add_executable(windows_layer_tests
  platform/win32/window_tests.cpp
  platform/win32/list_tests.cpp
  platform/win32/key_codes_tests.cpp
  platform/win32/dialog_tests.cpp
  platform/win32/reader_tests.cpp
)
# oleacc and its kin: the tests read the list as a screen reader does.
target_link_libraries(windows_layer_tests PRIVATE vorkan_platform GTest::gtest
  oleacc oleaut32 ole32)
target_include_directories(windows_layer_tests PRIVATE ${CMAKE_SOURCE_DIR})

find_program(VORKAN_XVFB_RUN xvfb-run REQUIRED)
vorkan_wine_test(windows.layer LABELS unit TIMEOUT 300
  COMMAND ${VORKAN_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
          ${VORKAN_WINE} $<TARGET_FILE:windows_layer_tests> --gtest_brief=1)

# The layer's own tests, the same sources as Linux's layer.contract
# (VORKAN_LAYER_CONTRACT_TESTS), driven through the Win32 driver. They see
# the layer's headers only: the Windows headers are shadowed for them as for
# the program.
add_executable(windows_contract_tests ${VORKAN_LAYER_CONTRACT_TESTS})
target_link_libraries(windows_contract_tests PRIVATE vorkan_platform vorkan_driver GTest::gtest)
target_include_directories(windows_contract_tests BEFORE PRIVATE
    ${CMAKE_SOURCE_DIR}/cmake/forbidden-includes)
target_include_directories(windows_contract_tests PRIVATE ${CMAKE_SOURCE_DIR})
vorkan_wine_test(windows.contract LABELS unit TIMEOUT 300
    COMMAND ${VORKAN_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
            ${VORKAN_WINE} $<TARGET_FILE:windows_contract_tests> --gtest_brief=1)

# The program's widget tests that are the same on every system
# (VORKAN_WIDGET_TESTS), on the real main window under Wine, driven through
# its messages by the Win32 driver. Like the program's own code they cannot
# include <windows.h>.
# The object library has the name Linux's has: the include rules check its
# sources in either build.
add_library(widget_tests_portable OBJECT ${VORKAN_WIDGET_TESTS})
target_link_libraries(widget_tests_portable PRIVATE vorkan_lib vorkan_driver GTest::gtest)
target_include_directories(widget_tests_portable PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(widget_tests_portable BEFORE PRIVATE
  ${CMAKE_SOURCE_DIR}/cmake/forbidden-includes)
add_executable(windows_widget_tests $<TARGET_OBJECTS:widget_tests_portable>)
target_link_libraries(windows_widget_tests PRIVATE vorkan_lib vorkan_driver GTest::gtest)
vorkan_wine_test(windows.widget LABELS widget TIMEOUT 900
  COMMAND ${VORKAN_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
          ${VORKAN_WINE} $<TARGET_FILE:windows_widget_tests> --gtest_brief=1)
