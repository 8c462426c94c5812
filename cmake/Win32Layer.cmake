# The component layer over Win32: the only code that includes <windows.h>.
# Its system libraries are linked PRIVATE, and its headers stay in
# platform/win32/, so code above the layer cannot reach them.

# Files: reading, saving, the system's error texts, and how the program's
# text becomes the system's (platform/SystemText.h). A library of its own, so
# the file tests link it without the window code. The shared reading calls
# the system's read calls and error texts, and the shared text rule the
# system's reading of 8-bit text: each is built with them.
add_library(vorkan_platform_files STATIC
  platform/win32/SysErrors.cpp
  platform/win32/ReadCalls.cpp
  platform/files/FileReading.cpp
  platform/files/StringsFile.cpp
  platform/win32/FileCalls.cpp
  platform/win32/FilePaths.cpp
  platform/SystemText.cpp
  platform/win32/LineChars.cpp
)
# advapi32: the access lists a save carries over.
target_link_libraries(vorkan_platform_files PUBLIC vorkan_platform_common PRIVATE advapi32)

# The window, its controls, the dialogs and the clipboard.
add_library(vorkan_platform STATIC
  ${VORKAN_LAYER_CLASSES}
  platform/win32/Graphics.cpp
  platform/files/BitmapFile.cpp
  platform/win32/Controls.cpp
  platform/win32/ListBox.cpp
  platform/win32/ListAccessible.cpp
  platform/win32/Application.cpp
  platform/win32/Forms.cpp
  platform/win32/Dialogs.cpp
  platform/win32/DialogNames.cpp
  platform/win32/Clipboard.cpp
)
# comdlg32 is not linked: the file dialogs load it when they first open; nor
# are oleacc, oleaut32 and ole32, loaded when a screen reader first asks for
# a list (platform/win32/ListAccessible.cpp).
target_link_libraries(vorkan_platform PUBLIC vorkan_platform_files
  PRIVATE user32 gdi32 comctl32)
# Sections at page-aligned file offsets: Wine then maps the program file as
# Windows does, instead of reading every section (the debug information
# included) into memory before the program starts.
target_link_options(vorkan_platform INTERFACE -Wl,--file-alignment=4096)

# What a user or another program does to the native controls, for the
# programs that drive the window (platform/testing/Driver.h); linked by the
# tests only. Its users see the layer's headers, never <windows.h>.
add_library(vorkan_driver STATIC EXCLUDE_FROM_ALL
  platform/win32/Driver.cpp
  platform/win32/DriverModal.cpp
  platform/win32/DriverList.cpp
  platform/win32/DriverAccessible.cpp
)
target_link_libraries(vorkan_driver PUBLIC vorkan_platform
  PRIVATE user32 comctl32 oleacc oleaut32 ole32)
