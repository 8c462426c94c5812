// Files built into the program, reached by names that start with ":/".
#pragma once

#include <cstddef>

#include "platform/SysUtils.h"

struct TResource {
    const char* Name; // ":/assets/icon.bmp"
    const unsigned char* Data;
    size_t Size;
};

// The built-in file of that name among those the program gave with its
// identity (platform/Forms.h), or nullptr.
const TResource* FindBuiltInResource(const AnsiString& name);
