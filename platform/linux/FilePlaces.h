// Where the files of a save are on Linux, found as open() finds them.
#pragma once

#include "platform/files/FileCalls.h"

// The place of the open file `fd`, as the kernel reached it, its folder
// open; false with errno when its name is gone.
bool PlaceOf(int fd, FilePlace& place);

// Where the file of a name with no file would be made: the name's folder, or,
// when the name is a link to a file not there yet, the place that link leads
// to, through as many links as open() follows; its folder open. EEXIST when
// a file of the name is there after all (it appeared meanwhile).
int PlaceOfNew(AnsiString path, FilePlace& place);

// The current folder as the file system names it; "." when it has none.
AnsiString CurrentFolder();
