#include "tests/EditingFixture.h"

namespace {

using namespace editing_test;

using Command = void (TFormMain::*)(TObject*);

struct NamedCommand {
    const char* name;
    Command run;
};
const NamedCommand Ins{"Ins", &TFormMain::SpeedButtonInsClick};
const NamedCommand Dup{"Dup", &TFormMain::SpeedButtonDupClick};
const NamedCommand Del{"Del", &TFormMain::SpeedButtonDelClick};
const NamedCommand Up{"Up", &TFormMain::SpeedButtonUpClick};
const NamedCommand Down{"Down", &TFormMain::SpeedButtonDownClick};
const NamedCommand Prev{"<", &TFormMain::SpeedButtonPrevClick};
const NamedCommand Next{">", &TFormMain::SpeedButtonNextClick};
const NamedCommand RollL{"Roll L", &TFormMain::SpeedButtonRollLClick};
const NamedCommand RollR{"Roll R", &TFormMain::SpeedButtonRollRClick};
const NamedCommand ListU{"List U", &TFormMain::SpeedButtonListUClick};
const NamedCommand ListD{"List D", &TFormMain::SpeedButtonListDClick};
const NamedCommand Reverse{"Reverse", &TFormMain::SpeedButtonReverseClick};
const NamedCommand Picked{"line picked", &TFormMain::ListBoxFramesClick};

struct CommandCase {
    NamedCommand command;
    std::string before;
    int current;
    std::string after;
    int currentAfter;
    bool redrawn;
};

std::ostream& operator<<(std::ostream& os, const CommandCase& c) {
    return os << '"' << c.command.name << "\" on [" << c.before << "] at " << c.current;
}

using Commands = EditingTest;

TEST_F(Commands, ChangeTheListAndRedrawOnlyWhenTheirGuardHolds) {
    const CommandCase cases[] = {
        // Ins: a blank frame after the current line, which it becomes.
        {Ins, "A", 0, "A 0", 1, true},
        {Ins, "A B C D E", 3, "A B C D 0 E", 4, true},
        {Ins, "A B", 1, "A B 0", 2, true},
        {Ins, "A B", -1, "0 A B", 0, true},
        {Ins, "", -1, "0", 0, true},
        // Dup: the current line's copy after it, current.
        {Dup, "A", 0, "A A", 1, true},
        {Dup, "A B C", 1, "A B B C", 2, true},
        {Dup, "A B", 1, "A B B", 2, true},
        {Dup, "", -1, "", -1, false},
        // Del: never the last frame; the next line, or the new last, is current.
        {Del, "A", 0, "A", 0, false},
        {Del, "A B", 1, "A", 0, true},
        {Del, "A B", 0, "B", 0, true},
        {Del, "A B C D E", 2, "A B D E", 2, true},
        {Del, "A B C D E", 4, "A B C D", 3, true},
        {Del, "", -1, "", -1, false},
        // Up and Down: fewer than three frames never move.
        {Up, "A", 0, "A", 0, false},
        {Up, "A B", 1, "A B", 1, false},
        {Up, "A B", 0, "A B", 0, false},
        {Up, "A B C", 0, "A B C", 0, false},
        {Up, "A B C", 2, "A C B", 1, true},
        {Up, "A B C D E", 3, "A B D C E", 2, true},
        {Up, "A B C", -1, "A B C", -1, false},
        {Up, "", -1, "", -1, false},
        {Down, "A B", 0, "A B", 0, false},
        {Down, "A B C", 0, "B A C", 1, true},
        {Down, "A B C", 2, "A B C", 2, false},
        {Down, "A B C D E", 1, "A C B D E", 2, true},
        {Down, "A B C", -1, "A B C", -1, false},
        {Down, "", -1, "", -1, false},
        // < and >: wrap around, and always redraw.
        {Prev, "A", 0, "A", 0, true},
        {Prev, "A B C D E", 0, "A B C D E", 4, true},
        {Prev, "A B C D E", 2, "A B C D E", 1, true},
        {Prev, "A B C", -1, "A B C", 2, true},
        {Prev, "", -1, "", -1, true},
        {Next, "A", 0, "A", 0, true},
        {Next, "A B C D E", 4, "A B C D E", 0, true},
        {Next, "A B C D E", 2, "A B C D E", 3, true},
        {Next, "A B C", -1, "A B C", 0, true},
        {Next, "", -1, "", -1, true},
        // Roll L and Roll R: the current line only.
        {RollL, "A B C", 1, "A B< C", 1, true},
        {RollR, "A B C", 1, "A B> C", 1, true},
        {RollL, "A", 0, "A<", 0, true},
        {RollL, "", -1, "", -1, false},
        {RollR, "", -1, "", -1, false},
        // List U and List D: the lines rotate, the index stays.
        {ListU, "A B C", 0, "B C A", 0, true},
        {ListU, "A B C", 2, "B C A", 2, true},
        {ListU, "A", 0, "A", 0, true},
        {ListU, "A B C", -1, "B C A", 0, true},
        {ListU, "", -1, "", -1, false},
        {ListD, "A B C", 0, "C A B", 0, true},
        {ListD, "A B C D E", 4, "E A B C D", 4, true},
        {ListD, "A", 0, "A", 0, true},
        {ListD, "", -1, "", -1, false},
        // Reverse: line 0 current ends last; any other current line is lost
        // on the way, and the redraw makes line 0 current.
        {Reverse, "A B C D", 0, "D C B A", 3, true},
        {Reverse, "A B C D", 2, "D C B A", 0, true},
        {Reverse, "A B", 1, "B A", 0, true},
        {Reverse, "A", 0, "A", 0, true},
        {Reverse, "", -1, "", -1, true},
        // A line picked in the list is shown.
        {Picked, "A B C", 2, "A B C", 2, true},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c);
        Start(c.before, c.current);
        (form->*c.command.run)(form);
        EXPECT_EQ(TokensOf(Lines()), Normal(c.after));
        EXPECT_EQ(Lines().ItemIndex(), c.currentAfter);
        EXPECT_EQ(Redraws(), c.redrawn ? 1 : 0);
        if (c.redrawn) {
            EXPECT_TRUE(ShowsCurrentLine());
        }
        EXPECT_EQ(clicks, 0) << "a command raises no OnClick";
        EXPECT_EQ(errors, std::vector<AnsiString>{});
    }
}

// Lines of any form are moved and copied as they stand; only a roll
// rewrites the current line, and always in canonical form.
TEST_F(Commands, MoveAndCopyLinesOfAnyFormUnchanged) {
    const std::vector<AnsiString> odd = {
        "db #0a,#1b,#2c,#3d,#4e,#5f,#6a,#7b,#8c", // lower-case digits
        "; not a frame \xE9\xFF",
        "",
        "db #01,#02,#03,#04,#05,#06,#07,#08,#09 ; a tail",
    };
    struct Case {
        NamedCommand command;
        int current;
        std::vector<int> from; // line i afterwards is odd[from[i]]
    } cases[] = {
        {Dup, 0, {0, 0, 1, 2, 3}},  {Dup, 3, {0, 1, 2, 3, 3}}, {Up, 1, {1, 0, 2, 3}},
        {Down, 2, {0, 1, 3, 2}},    {ListU, 0, {1, 2, 3, 0}},  {ListD, 0, {3, 0, 1, 2}},
        {Reverse, 1, {3, 2, 1, 0}}, {Del, 1, {0, 2, 3}},       {Ins, 1, {0, 1, -1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.name);
        Lines().Clear();
        for (const AnsiString& line : odd)
            Lines().Add(line);
        Lines().SetItemIndex(c.current);
        (form->*c.command.run)(form);
        std::vector<AnsiString> expected;
        for (int i : c.from)
            expected.push_back(i < 0 ? AnsiString(BlankFrameLine) : odd[size_t(i)]);
        std::vector<AnsiString> actual;
        for (int i = 0; i < Lines().Count(); ++i)
            actual.push_back(Lines().Get(i));
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(Commands, RollsRotateTheDigitsAndWriteTheCanonicalForm) {
    const AnsiString counting = "db #01,#02,#03,#04,#05,#06,#07,#08,#09";
    struct Case {
        NamedCommand command;
        AnsiString line, after;
    } cases[] = {
        {RollL, counting, "db #02,#03,#04,#05,#06,#07,#08,#09,#01"},
        {RollR, counting, "db #09,#01,#02,#03,#04,#05,#06,#07,#08"},
        // The bytes come out as they were, the form does not.
        {RollL, "db #aa,#aa,#aa,#aa,#aa,#aa,#aa,#aa,#aa", "db #AA,#AA,#AA,#AA,#AA,#AA,#AA,#AA,#AA"},
        {RollR, "db #00,#00,#00,#00,#00,#00,#00,#00,#00 ; tail", BlankFrameLine},
        {RollL, "db #3f,#06,#00,#00,#00,#00,#00,#00,#00", "db #06,#00,#00,#00,#00,#00,#00,#00,#3F"},
        {RollR, "xyz", BlankFrameLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command.name << " on " << c.line);
        Lines().Clear();
        for (const AnsiString& line : {AnsiString("before"), c.line, AnsiString("after")})
            Lines().Add(line);
        Lines().SetItemIndex(1);
        (form->*c.command.run)(form);
        EXPECT_EQ(Lines().Get(1), c.after);
        EXPECT_EQ(Lines().Get(0), "before");
        EXPECT_EQ(Lines().Get(2), "after");
        EXPECT_EQ(Lines().ItemIndex(), 1);
        uint8_t expected[FrameSize];
        ParseFrameLine(c.after, expected);
        EXPECT_TRUE(std::equal(expected, expected + FrameSize, FrameBytes));
    }
}

TEST_F(Commands, RollsGiveTheFrameBack) {
    const AnsiString frame = "db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#FF";
    struct Case {
        const char* what;
        std::vector<NamedCommand> commands;
    } cases[] = {
        {"nine left", std::vector<NamedCommand>(9, RollL)},
        {"nine right", std::vector<NamedCommand>(9, RollR)},
        {"left then right", {RollL, RollR}},
        {"right then left", {RollR, RollL}},
    };
    for (const Case& c : cases) {
        SetLines({frame});
        for (size_t i = 0; i < c.commands.size(); ++i) {
            (form->*c.commands[i].run)(form);
            if (i + 1 < c.commands.size()) {
                EXPECT_NE(Lines().Get(0), frame) << c.what << ": back after " << i + 1;
            }
        }
        EXPECT_EQ(Lines().Get(0), frame) << c.what;
    }
}

TEST_F(Commands, TwoRotationsOrReversalsGiveTheSequenceBack) {
    const std::pair<NamedCommand, NamedCommand> pairs[] = {
        {ListU, ListD}, {ListD, ListU}, {Reverse, Reverse}};
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(std::string(first.name) + ", " + second.name);
        Start("A B C D E", 0);
        (form->*first.run)(form);
        EXPECT_NE(TokensOf(Lines()), "A B C D E");
        (form->*second.run)(form);
        EXPECT_EQ(TokensOf(Lines()), "A B C D E");
    }
}

// The reversal as it is defined: the last line moved to place i, for i = 0
// up to n - 2, by inserting a copy there and deleting the old line, on a list
// with the frame list's own rule for the current index.
void LiteralReverse(TListBoxStrings& list) {
    for (int i = 0; i < list.Count() - 1; ++i) {
        const int n = list.Count();
        list.Insert(i, list.Get(n - 1));
        list.Delete(n);
    }
}

TEST_F(Commands, ReverseEndsAsTheLiteralLoopForEveryCurrentLine) {
    for (int n = 0; n <= 8; ++n)
        for (int c = -1; c < n; ++c) {
            SCOPED_TRACE(testing::Message() << n << " lines, current " << c);
            TListBoxStrings reference;
            Lines().Clear();
            for (int i = 0; i < n; ++i) {
                reference.Add("line " + std::to_string(i));
                Lines().Add("line " + std::to_string(i));
            }
            reference.SetItemIndex(c);
            Lines().SetItemIndex(c);
            LiteralReverse(reference);
            form->SpeedButtonReverseClick(form);
            ASSERT_EQ(Lines().Count(), reference.Count());
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(Lines().Get(i), reference.Get(i)) << "line " << i;
            // The closing redraw makes line 0 current when the loop left none.
            const int shown = reference.ItemIndex() < 0 && n > 0 ? 0 : reference.ItemIndex();
            EXPECT_EQ(Lines().ItemIndex(), shown);
        }
}

TEST_F(Commands, ClearAsksAndStartsAnewOnlyOnYes) {
    struct Case {
        drive::TBoxAction answer;
        const char* what;
        bool cleared;
    } cases[] = {
        {drive::TBoxAction::ClickYes, "Yes clicked", true},
        {drive::TBoxAction::PressReturn, "Return pressed", true},
        {drive::TBoxAction::ClickNo, "No clicked", false},
        {drive::TBoxAction::PressEscape, "Escape pressed", false},
        {drive::TBoxAction::Close, "box closed", false},
    };
    // The window repaints itself around a modal box; with its own paint
    // drawing nothing, only the command can change the display bitmap.
    const TNotifyEvent windowPaint = form->OnPaint;
    form->OnPaint = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start("A B C", 2);
        form->FormPaint(form);
        MarkDisplay();
        form->ListBoxFrames->SetFocus();
        drive::TShownBox seen;
        const auto answering = drive::AnswerNextBox(c.answer, &seen);
        form->SpeedButtonClearClick(form);
        drive::ProcessEvents(); // the window system hands the focus back
        ASSERT_EQ(answering->Answered(), 1) << "no box was shown";
        EXPECT_EQ(seen.Text, "Are you sure?");
        EXPECT_EQ(seen.Title, "Confirm");
        EXPECT_EQ(seen.Icon, TBoxIcon::None);
        EXPECT_EQ(seen.Buttons, TBoxButtons::YesNo);
        EXPECT_EQ(seen.DefaultButton, TBoxAnswer::Yes);
        EXPECT_TRUE(seen.HadFocus);
        EXPECT_TRUE(form->ListBoxFrames->Focused()) << "the list has the focus again";
        if (c.cleared) {
            EXPECT_EQ(TokensOf(Lines()), "0");
            EXPECT_EQ(Lines().ItemIndex(), 0);
            EXPECT_FALSE(MarkStillThere());
            EXPECT_TRUE(ShowsCurrentLine());
        } else {
            EXPECT_EQ(TokensOf(Lines()), "A B C");
            EXPECT_EQ(Lines().ItemIndex(), 2);
            EXPECT_TRUE(MarkStillThere()) << "redrawn";
        }
    }
    form->OnPaint = windowPaint;
}

// What the list's view hears from its model during one command.
// A command tells the view the same few things whatever the length of the
// list: whole-list changes come as one reset, never line by line.
TEST_F(Commands, TellTheViewAsOftenOnLongListsAsOnShortOnes) {
    // What the view heard during one command.
    auto run = [&](const NamedCommand& command, int n) {
        std::string tokens;
        for (int i = 0; i < n; ++i)
            tokens += std::string(1, char('A' + i % 26)) + " ";
        Start(tokens, n / 2);
        const drive::TListNews before = drive::NewsOf(*form->ListBoxFrames);
        (form->*command.run)(form);
        const drive::TListNews after = drive::NewsOf(*form->ListBoxFrames);
        return drive::TListNews{after.Resets - before.Resets, after.Inserts - before.Inserts,
                                after.Removals - before.Removals,
                                after.ChangedLines - before.ChangedLines};
    };
    for (const NamedCommand& command : {Ins, Dup, Del, Up, Down, Prev, Next, RollL, RollR})
        EXPECT_EQ(run(command, 10).Total(), run(command, 1000).Total()) << command.name;
    for (const NamedCommand& command : {ListU, ListD, Reverse}) {
        const drive::TListNews news = run(command, 1000);
        EXPECT_EQ(news.Resets, 1) << command.name;
        EXPECT_EQ(news.Total(), 1) << command.name;
    }
}

} // namespace
