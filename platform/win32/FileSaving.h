// Saving a file's new text so that the file keeps what it was besides its
// text (links, attributes, security, streams) and its old bytes survive every
// failure and a kill.
#pragma once

#include <string_view>

#include "platform/SysUtils.h"

// Writes `text` as the whole content of the file `name` (also one that does
// not exist yet): by a new file that takes the old one's place where that
// keeps everything the old file had, otherwise in place after a backup of
// the old bytes. Fails with EFCreateError when the file cannot be written at
// all (the file is not touched) or EWriteError when the writing fails (the
// old bytes are back in the file).
void ReplaceFileText(const AnsiString& name, std::string_view text);
