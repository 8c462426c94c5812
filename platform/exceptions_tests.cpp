// The text an exception is shown with, whatever was thrown.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/SysUtils.h"

namespace {

// What the exception display is given for what `thrower` throws.
AnsiString Shown(const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        return CurrentException().Message();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// An exception of the standard kind that says nothing.
struct Silent : std::exception {
    const char* what() const noexcept override { return ""; }
};

TEST(CurrentException, ShowsWhatTheExceptionSaysAndNeverNothing) {
    const std::error_code busy = std::make_error_code(std::errc::resource_unavailable_try_again);
    struct Case {
        const char* what;
        std::function<void()> thrower;
        AnsiString shown;
    } cases[] = {
        {"a program error", [] { throw EFOpenError("Cannot open file \"a\". Gone"); },
         "Cannot open file \"a\". Gone"},
        {"memory that ran out", [] { throw std::bad_alloc(); }, "Out of memory"},
        {"a length error", [] { throw std::length_error("vector::reserve"); }, "vector::reserve"},
        {"a system error", [&] { throw std::system_error(busy, "thread"); },
         "thread: " + busy.message()},
        {"a program error with no text", [] { throw EReadError(""); }, SNoErrorText},
        {"a standard exception with no text", [] { throw Silent(); }, SNoErrorText},
        {"no exception class at all", [] { throw 42; }, SNoErrorText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.thrower), c.shown) << c.what;
    EXPECT_FALSE(AnsiString(SNoErrorText).empty());
}

// Code that knows only the standard exceptions still reads the message.
TEST(CurrentException, AProgramErrorIsAStandardExceptionWithItsMessage) {
    try {
        throw EWriteError(SWriteError);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    } catch (...) {
        ADD_FAILURE() << "a program error is no std::exception";
    }
}

} // namespace
