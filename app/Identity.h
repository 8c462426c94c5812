// Who VORKAN is, as its build names it: the program's file name, its desktop
// id, its version and the name users see (VORKAN_DISPLAY_NAME, the window's
// title) are written once, in CMakeLists.txt; its built-in pictures are made
// from assets/ by the build.
#pragma once

#include "platform/ProgramIdentity.h"

extern const TResource BuiltInFiles[];
extern const size_t BuiltInFileCount;

inline TProgramIdentity VorkanIdentity() {
    return {VORKAN_PROGRAM_NAME, VORKAN_APP_ID, VORKAN_VERSION, BuiltInFiles, BuiltInFileCount};
}
