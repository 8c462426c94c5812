// How the program's 8-bit text becomes the system's text and back: the one
// rule both systems follow. The program's strings (AnsiString) are bytes of
// three kinds, and each kind has one conversion:
//
// - Names of files and folders: UTF-8. Linux keeps a file name as bytes and
//   its file calls take them as they stand; what the user sees of a name
//   (a dialog, a message) is its UTF-8 reading. Windows names files in
//   UTF-16, and every wide call gets the name's UTF-8 reading.
// - Text: messages, captions, titles, the names of fonts and of the
//   program. UTF-8 too: a message quotes names, and shows them as the
//   name's rule does.
// - Line bytes: a line of the list, a frame's text, the clipboard's text.
//   Any byte may stand there and reaches the firmware as it stands: the
//   bytes are never converted, only shown, one byte one character, by the
//   system's own reading of 8-bit text. That reading is the one thing each
//   system gives (NativeLineChar): Latin-1 on Linux, where X11's 8-bit
//   text (STRING) is Latin-1 by definition and the program serves the
//   clipboard's UTF-8 from it; the ANSI code page on Windows, by which
//   Windows itself turns the clipboard's CF_TEXT into Unicode text and
//   Notepad reads a saved file. So a line looks in the list as it does
//   pasted into another program of the same system.
//
// The system's side is UTF-16 code units (Qt's QString, Windows' wide
// strings). What does not fit:
// - UTF-8 that is not well formed (a stray byte, a sequence cut short, an
//   overlong form, a surrogate, past U+10FFFF): each longest part that
//   starts a valid sequence, or else each byte alone, becomes U+FFFD, the
//   Unicode standard's "maximal subpart" practice. The rest reads as it is.
// - A zero byte in a name or a text becomes U+FFFD: the system's calls
//   read a name, a box's text or a title only up to a zero, and what comes
//   after it must not vanish, nor a different, shorter name be used.
// - UTF-16 back to UTF-8: a surrogate without its pair becomes U+FFFD.
// - A line's byte the system's reading has no character of its own for
//   (a lead byte of a double-byte code page, alone) shows as U+FFFD. A zero
//   byte in a line is U+0000: counted, never an end.
#pragma once

#include <string>
#include <string_view>

#include "platform/SysUtils.h"

// The system's text: UTF-16 code units.
using TSystemText = std::u16string;

// A file or folder name, UTF-8, for the system.
TSystemText NameToSystem(std::string_view name);
// A name the system gives (a chosen file, a folder's entry) as UTF-8.
AnsiString NameFromSystem(std::u16string_view name);
// Whether the system's form of `name` gives the same bytes back: whether
// a dialog, which holds names as text, can show it and give it back as it
// is. False for bytes that are not UTF-8 and for a zero byte.
bool NameFitsSystem(std::string_view name);

// A message, caption or title, UTF-8, for the system.
TSystemText TextToSystem(std::string_view text);
// The system's text (its error descriptions, a window's title) as UTF-8.
AnsiString TextFromSystem(std::u16string_view text);

// A line's bytes as the system shows them: one character for each byte.
TSystemText LineToSystem(std::string_view bytes);
// The byte of the list's 8-bit text a character typed stands for; -1 when
// the system's reading has no byte for it (a search for it finds nothing).
int LineByteOf(char16_t typed);

// Given by each system's code: the character its reading of 8-bit text
// has for `byte` alone, or U+FFFD when it has none.
char16_t NativeLineChar(unsigned char byte);
