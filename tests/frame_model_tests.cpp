/*
 * Checks how the form moves a frame between the current list line and FrameBytes. LoadFrame parses
 * that line into the buffer, and StoreFrame formats the buffer over it. ResetSequence must return
 * both to one blank frame.
 */
#include "tests/FormFixture.h"

namespace {

using FrameModel = FormTest;

TEST_F(FrameModel, ResetStartsOneBlankFrameWhateverWasThere) {
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
    SetLines({"a", "b", "db #FF,#FF,#FF,#FF,#FF,#FF,#FF,#FF,#FF"}, 2);
    // A nonzero byte must be in the buffer first, or the final all-zero check would pass without a
    // reset.
    ASSERT_EQ(FrameBytes[8], 0xFF);
    form->ResetSequence();
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
    EXPECT_EQ(Lines().ItemIndex(), 0);
    EXPECT_EQ(Bytes(), (std::array<uint8_t, FrameSize>{}));
}

TEST_F(FrameModel, LoadReadsTheCurrentLineAndLeavesItsText) {
    // Lower-case digits and a tail make any rewrite by LoadFrame show in the text.
    const AnsiString lower = "db #3f,#06,#5b,#4f,#66,#6d,#7d,#07,#ff ; tail";
    SetLines({BlankFrameLine, lower}, 1);
    form->LoadFrame();
    EXPECT_EQ(Bytes(), (std::array<uint8_t, FrameSize>{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D,
                                                       0x07, 0xFF}));
    EXPECT_EQ(Lines().Get(1), lower);
}

TEST_F(FrameModel, StoreWritesTheCanonicalLineAndKeepsTheIndex) {
    SetLines({"x", "db #3f,#06,#5b,#4f,#66,#6d,#7d,#07,#ff ; tail", "z"}, 1);
    form->LoadFrame();
    form->StoreFrame();
    EXPECT_EQ(Lines().Get(1), "db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#FF");
    EXPECT_EQ(Lines().ItemIndex(), 1);
    EXPECT_EQ(Lines().Get(0), "x");
    EXPECT_EQ(Lines().Get(2), "z");
    // Zeroed bytes must give the blank line, so the text comes from the buffer.
    form->ClearFrameBytes();
    form->StoreFrame();
    EXPECT_EQ(Lines().Get(1), BlankFrameLine);
}

TEST_F(FrameModel, WithNoLinesLoadFailsAndKeepsTheBytes) {
    SetLines({"db #01,#02,#03,#04,#05,#06,#07,#08,#09"});
    const auto before = Bytes();
    Lines().Clear();
    try {
        form->LoadFrame();
        FAIL() << "LoadFrame read a line of an empty list";
    } catch (const EStringListError& e) {
        // The -1 is the index looked up when no line is current.
        EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
    }
    EXPECT_EQ(Bytes(), before);
}

} // namespace
