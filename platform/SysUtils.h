// Strings, exceptions and number formatting of the component layer.
#pragma once

#include <string>

// Text is 8-bit throughout: one byte per character, never re-encoded.
using AnsiString = std::string;

// The layer's one error class: every failure the program reports carries a message.
class Exception {
public:
    explicit Exception(AnsiString message) : message_(std::move(message)) {}
    virtual ~Exception() = default;
    const AnsiString& Message() const { return message_; }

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

// The exception being handled, as the exception display shows it: a program
// exception as it stands, anything else as an Exception with an empty message.
// Only for use inside a catch block.
Exception CurrentException();

// Messages of the layer's own errors; %d and %s are filled by the thrower.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SInsertLineError = "Unable to insert a line";

// Fills %d with a number (the only placeholder the layer's messages use).
AnsiString FormatIndexMessage(const char* pattern, int index);

// `value` in upper-case hexadecimal, high digit first, padded with leading 0s
// to at least `digits` digits.
AnsiString IntToHex(unsigned value, int digits);
