// The line list, and the text of an error, when memory runs out.
//
// This file replaces the global operator new and delete of the whole test
// program it is linked into (unit_tests, windows_unit_tests): every
// allocation of every test goes through malloc and free here. Large ones fail
// only while a test below sets failAllocations, so the other tests see a
// plain allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/ListBoxStrings.h"
#include "platform/SysUtils.h"
#include "tests/AllLines.h"
#include "tests/NumberedLines.h"

namespace {
// Allocations of this many bytes or more fail while it is set; small ones,
// such as an error message, still succeed.
bool failAllocations = false;
constexpr std::size_t kFailFrom = 100;
} // namespace

void* operator new(std::size_t size) {
    if (failAllocations && size >= kFailFrom)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Moving lines around must not depend on memory for copies of them.
TEST(ListLinesWithoutMemory, ExchangeNeedsNoMemory) {
    TListBoxStrings list;
    const AnsiString a(kFailFrom, 'a'), b(kFailFrom, 'b');
    list.Add(a);
    list.Add(b);
    failAllocations = true;
    try {
        list.Exchange(0, 1);
    } catch (...) {
        failAllocations = false;
        FAIL() << "exchange needed memory";
    }
    failAllocations = false;
    EXPECT_EQ(All(list), (std::vector<AnsiString>{b, a}));
}

TEST(ListLinesWithoutMemory, InsertLeavesTheListUnchanged) {
    TListBoxStrings list = NumberedLines(3, 1);
    // A line longer than any room the list keeps spare, so that its copy
    // needs one of the failing allocations.
    const AnsiString text(size_t(1) << 20, 'z');
    for (int at : {0, 3}) {
        failAllocations = true;
        try {
            list.Insert(at, text);
            failAllocations = false;
            FAIL() << "insert did not fail";
        } catch (const EOutOfResources& e) {
            failAllocations = false;
            EXPECT_EQ(e.Message(), "Unable to insert a line");
        }
    }
    failAllocations = true;
    EXPECT_THROW(list.Add(text), EOutOfResources);
    failAllocations = false;
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"line 0", "line 1", "line 2"}));
    EXPECT_EQ(list.ItemIndex(), 1);
}

// The text an error is shown with is made even when copying it fails: the
// display then says memory ran out instead of showing nothing.
TEST(ErrorTextWithoutMemory, IsOutOfMemoryWhenTheTextCannotBeCopied) {
    const AnsiString text(kFailFrom, 'e');
    for (const std::function<void()>& thrower : std::vector<std::function<void()>>{
             [&] { throw std::length_error(text); }, [&] { throw EReadError(text); }}) {
        try {
            thrower();
        } catch (...) {
            failAllocations = true;
            AnsiString shown;
            try {
                shown = CurrentException().Message();
            } catch (...) {
                shown = "<thrown>";
            }
            failAllocations = false;
            EXPECT_EQ(shown, "Out of memory");
        }
    }
}

} // namespace
