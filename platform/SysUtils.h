// Strings, exceptions and number formatting of the component layer.
#pragma once

#include <exception>
#include <string>

// Text is 8-bit throughout: one byte per character, never re-encoded.
using AnsiString = std::string;

// The layer's one error class: every failure the program reports carries a
// message. what() gives the same text, so code that knows only
// std::exception reports it too.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : message_(std::move(message)) {}
    const AnsiString& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    AnsiString message_;
};

// A line list was asked for an index it does not have.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A control or list could not take more data.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Errors of file streams (open, create, write).
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};
class EWriteError : public Exception {
public:
    using Exception::Exception;
};
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// The clipboard could not be taken.
class EClipboardException : public Exception {
public:
    using Exception::Exception;
};

// The exception being handled, as the exception display shows it: a program
// exception as it stands, memory that ran out (std::bad_alloc) as "Out of
// memory", any other std::exception by its what(). One that says nothing
// (an empty text, or a thrown object that is no std::exception) gets
// SNoErrorText, so the display is never empty. Throws nothing: should copying
// the text take memory there is not, the result is "Out of memory".
// Only for use inside a catch block.
Exception CurrentException();

// Messages of the layer's own errors; %d and %s are filled by the thrower.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SInsertLineError = "Unable to insert a line";
inline constexpr const char* SFOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* SFCreateError = "Cannot create file \"%s\". %s";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SCannotOpenClipboard = "Cannot open clipboard";
inline constexpr const char* SOutOfMemory = "Out of memory";
inline constexpr const char* SNoErrorText = "An error occurred that gave no description";

// Fills %d with a number.
AnsiString FormatIndexMessage(const char* pattern, int index);
// Fills the two %s of a file error: the file's path and the reason.
AnsiString FormatFileMessage(const char* pattern, const AnsiString& path, const AnsiString& reason);

// The system's description of an error code, without trailing blanks,
// control characters and full stops.
AnsiString SysErrorMessage(int code);
// A description with trailing blanks, control characters and full stops removed.
AnsiString TrimErrorDescription(AnsiString text);

// `value` in upper-case hexadecimal, high digit first, padded with leading 0s
// to at least `digits` digits.
AnsiString IntToHex(unsigned value, int digits);

// The absolute form of a file name, given the current folder: "." and ".."
// parts and doubled slashes are taken out by the text alone.
AnsiString AbsoluteFilePath(const AnsiString& cwd, const AnsiString& name);
// The full path of a file name as the error messages show it, from the
// current folder: each system's own (platform/linux/FilePlaces.cpp,
// platform/win32/FilePaths.cpp).
AnsiString FullFilePath(const AnsiString& name);

// The name pattern (for mkstemp) of the new file a save writes next to the
// file `name` (without folder) before it takes that file's place: the name
// followed by ".saving-XXXXXX", so a file left by a killed save tells what it
// is. A name too long for `nameMax` bytes with that ending is cut short, never
// inside a UTF-8 character.
AnsiString SavingFilePattern(const AnsiString& name, size_t nameMax);
// The same for the backup of the old bytes that a save writing in place keeps
// until it is done: the name followed by ".backup-XXXXXX".
AnsiString BackupFilePattern(const AnsiString& name, size_t nameMax);
