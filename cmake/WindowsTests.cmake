# Unit tests of the Windows build, run under Wine: the shared ones (model,
# display, the layer's common code, the artwork) and the Win32 file code's
# own. Each program is one CTest test, as every Wine start costs seconds.

# GoogleTest is built from its sources with this toolchain: Debian's
# googletest package puts them in /usr/src/googletest.
find_path(VORKAN_GOOGLETEST_SOURCE_DIR googletest/include/gtest/gtest.h
  PATHS /usr/src/googletest /usr/local/src/googletest
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "GoogleTest's sources, which the Windows tests are built with")
if(NOT EXISTS "${VORKAN_GOOGLETEST_SOURCE_DIR}/googletest/include/gtest/gtest.h")
  message(FATAL_ERROR "The Windows tests build GoogleTest from its sources, and there are none "
    "in /usr/src/googletest or /usr/local/src/googletest (VORKAN_GOOGLETEST_SOURCE_DIR: "
    "${VORKAN_GOOGLETEST_SOURCE_DIR}). Install Debian's package googletest "
    "(sudo apt-get install googletest), or give their folder with "
    "-DVORKAN_GOOGLETEST_SOURCE_DIR=..., or build without the tests: -DVORKAN_TESTS=OFF.")
endif()
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VORKAN_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The program's code that needs no window, built as the program builds it, so
# these tests do not wait on the window code.
add_library(windows_tested_code STATIC
  model/FrameLine.cpp
  display/Render.cpp
  display/RenderAvx2.cpp
  ${CMAKE_BINARY_DIR}/BuiltInFiles.cpp
)
target_link_libraries(windows_tested_code PUBLIC vorkan_platform_files)
target_compile_definitions(windows_tested_code PUBLIC ${VORKAN_IDENTITY_DEFINITIONS})

# Wine shows the Unix file system as drive Z:.
set(VORKAN_WINE_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")

add_executable(windows_unit_tests
  tests/unit_main.cpp
  platform/strings_tests.cpp
  platform/strings_memory_tests.cpp
  platform/line_store_tests.cpp
  platform/exceptions_tests.cpp
  platform/system_text_tests.cpp
  platform/text_lines_tests.cpp
  platform/files/read_blocks_tests.cpp
  platform/files/file_reading_tests.cpp
  platform/bmp_tests.cpp
  platform/files/bitmap_file_tests.cpp
  platform/scale_tests.cpp
  model/frame_line_tests.cpp
  display/render_tests.cpp
  assets/assets_tests.cpp
)
# Its operator new and delete are malloc and free, which GCC cannot see
# match where it inlines them.
set_source_files_properties(platform/strings_memory_tests.cpp PROPERTIES
  COMPILE_OPTIONS -Wno-mismatched-new-delete)
target_compile_definitions(windows_unit_tests PRIVATE
  VORKAN_ASSETS_DIR="${VORKAN_WINE_SOURCE_DIR}/assets")
# The pictures read from files are the window code's.
target_link_libraries(windows_unit_tests PRIVATE windows_tested_code vorkan_platform GTest::gtest)
target_include_directories(windows_unit_tests PRIVATE ${CMAKE_SOURCE_DIR})
# English, whatever the machine's language: a list's bytes show in the code
# page of the system's language (platform/system_text_tests.cpp).
vorkan_wine_test(windows.unit LABELS unit TIMEOUT 300
  COMMAND windows_unit_tests --gtest_brief=1
  ENVIRONMENT "LC_ALL=C.UTF-8")

add_executable(windows_file_tests
  tests/unit_main.cpp
  platform/win32/file_tests.cpp
  platform/win32/file_devices_tests.cpp
  platform/files/save_faults_tests.cpp
  platform/win32/save_promises_tests.cpp
)
target_link_libraries(windows_file_tests PRIVATE windows_tested_code GTest::gtest)
target_include_directories(windows_file_tests PRIVATE ${CMAKE_SOURCE_DIR})
# English system texts, whatever the machine's language: the messages are
# compared with the system's own.
vorkan_wine_test(windows.files LABELS unit TIMEOUT 300
  COMMAND windows_file_tests --gtest_brief=1 --gtest_filter=-FileSizeLimit.*
  ENVIRONMENT "LC_ALL=C.UTF-8")
# The memory a load takes, in a program of its own: its peaks are the load's.
add_executable(windows_load_memory_tests
  tests/unit_main.cpp
  platform/win32/load_memory_tests.cpp
)
target_link_libraries(windows_load_memory_tests PRIVATE windows_tested_code GTest::gtest ntdll)
target_include_directories(windows_load_memory_tests PRIVATE ${CMAKE_SOURCE_DIR})
vorkan_wine_test(windows.files.load_memory LABELS unit TIMEOUT 300
  COMMAND windows_load_memory_tests --gtest_brief=1)
# Writes that fail, as on a full disk: the same program again, where no file
# may grow beyond 8 MiB (16384 blocks of 512 bytes) and going beyond it is an
# error, not a signal. The Wine server is started first, without the limit:
# started by the limited program it would keep the limit, and the next tests
# of the prefix would meet it in the server's own files.
vorkan_wine_test(windows.files.full_disk LABELS unit TIMEOUT 300
  COMMAND sh -c "\"$2\" -p3 || true && trap '' XFSZ && ulimit -f 16384 && exec \"$0\" \"$1\" --gtest_brief=1 --gtest_filter=FileSizeLimit.*"
          ${VORKAN_WINE} $<TARGET_FILE:windows_file_tests> ${VORKAN_WINESERVER}
  ENVIRONMENT "LC_ALL=C.UTF-8")

# Saves killed at random moments: a child program saves a sequence over a
# file, and the test ends it with TerminateProcess, by the rename way and in
# place. The child is found beside the test program.
add_executable(vorkan_save_sequence tests/windows/save_sequence.cpp)
target_link_options(vorkan_save_sequence PRIVATE -municode)
target_link_libraries(vorkan_save_sequence PRIVATE windows_tested_code)
target_include_directories(vorkan_save_sequence PRIVATE ${CMAKE_SOURCE_DIR})
add_executable(windows_save_kill_tests
  tests/unit_main.cpp
  platform/win32/save_kill_tests.cpp
)
target_link_libraries(windows_save_kill_tests PRIVATE windows_tested_code GTest::gtest)
target_include_directories(windows_save_kill_tests PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(windows_save_kill_tests vorkan_save_sequence)
vorkan_wine_test(windows.save_kill LABELS unit slow TIMEOUT 900
  COMMAND windows_save_kill_tests --gtest_brief=1)
