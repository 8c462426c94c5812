// Who the layer serves: the program's names, its version and its built-in
// files, told by the program when it makes its application.
#pragma once

#include <cstddef>

#include "platform/Resources.h"
#include "platform/SysUtils.h"

struct TProgramIdentity {
    // The program's file name: the window class, and the folder of the
    // user's cache that a save may keep a backup in.
    AnsiString Name;
    // The desktop file name that the menu entry and the icons share.
    AnsiString Id;
    AnsiString Version;
    // The files built into the program (pictures read by ":/..." names).
    const TResource* BuiltInFiles = nullptr;
    size_t BuiltInFileCount = 0;
};

// The identity the program gave; empty before it gives one.
const TProgramIdentity& ProgramIdentity();
// Made by TApplication; a program without a window (a test) may call it itself.
void SetProgramIdentity(TProgramIdentity identity);
