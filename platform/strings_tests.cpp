/*
 * Checks the rules of a list of text lines that also tracks one current line: where the current
 * index goes after an operation, how lines and bytes are kept, and what an attached observer is
 * told. The index rules run as a table, in which a row builds a numbered list, applies one stored
 * operation and compares the index afterwards. The line tests compare whole lists, so a change to
 * a neighbouring line shows up too. The observer tests attach a recorder after any starting lines
 * are in place and compare its event log, where order matters as much as content.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "platform/ListBoxStrings.h"
#include "tests/AllLines.h"
#include "tests/NumberedLines.h"

namespace {

// ---- the current index under every operation

struct IndexCase {
    const char* what;
    // The state the list starts in; a current of -1 means that no line is current, the one value
    // used with a count of 0.
    int count, current;
    std::function<void(TListBoxStrings&)> op;
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// IndexCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.what;
}

class CurrentIndex : public testing::TestWithParam<IndexCase> {};

// The starting index is asserted first, because a wrong start would make the comparison after the
// operation meaningless.
TEST_P(CurrentIndex, FollowsTheRule) {
    const IndexCase& c = GetParam();
    TListBoxStrings list = NumberedLines(c.count, c.current);
    ASSERT_EQ(list.ItemIndex(), c.current);
    c.op(list);
    EXPECT_EQ(list.ItemIndex(), c.expected) << c.what;
}

// This helper and the three after it only build an operation, which runs later inside the test.
// The index is captured by value because the parameter is gone by then.
auto Put(int i) {
    return [i](TListBoxStrings& l) { l.Put(i, "new"); };
}
// An index equal to the count is valid and appends, so Ins(5) works on five lines.
auto Ins(int i) {
    return [i](TListBoxStrings& l) { l.Insert(i, "new"); };
}
// Unlike Put and Insert, Delete ignores an index outside the list: Del(-1) and Del(5) on five
// lines leave the current index at 2.
auto Del(int i) {
    return [i](TListBoxStrings& l) { l.Delete(i); };
}
// Setting -1 clears the current line, while other values outside the list are ignored: with five
// lines and 2 current, both 5 and -2 leave 2.
auto Set(int k) {
    return [k](TListBoxStrings& l) { l.SetItemIndex(k); };
}

// The current index follows its line when lines are inserted or deleted before it, but stays at
// its position when texts are written or exchanged. With 2 current, Ins(2) pushes that line down
// and gives 3, whereas Exchange(2, 3) still gives 2. Deleting the current line, clearing the list
// or setting its text leaves none current.
INSTANTIATE_TEST_SUITE_P(
    Operations, CurrentIndex,
    testing::Values(IndexCase{"write current line", 5, 2, Put(2), 2},
                    IndexCase{"write line before", 5, 2, Put(1), 2},
                    IndexCase{"write line after", 5, 2, Put(3), 2},
                    IndexCase{"write with none current", 5, -1, Put(0), -1},
                    IndexCase{"exchange two neighbours", 5, 2,
                              [](TListBoxStrings& l) {
                                  const AnsiString t = l.Get(1);
                                  l.Put(1, l.Get(2));
                                  l.Put(2, t);
                              },
                              2},
                    IndexCase{"exchange current with the next", 5, 2,
                              [](TListBoxStrings& l) { l.Exchange(2, 3); }, 2},
                    IndexCase{"exchange lines around current", 5, 2,
                              [](TListBoxStrings& l) { l.Exchange(4, 0); }, 2},
                    IndexCase{"insert after current", 5, 2, Ins(3), 2},
                    IndexCase{"insert at end", 5, 2, Ins(5), 2},
                    IndexCase{"insert at current: the line moves down", 5, 2, Ins(2), 3},
                    IndexCase{"insert before current", 5, 2, Ins(0), 3},
                    IndexCase{"insert with none current", 5, -1, Ins(0), -1},
                    IndexCase{"add", 5, 4, [](TListBoxStrings& l) { l.Add("new"); }, 4},
                    IndexCase{"delete current", 5, 2, Del(2), -1},
                    IndexCase{"delete after current", 5, 2, Del(4), 2},
                    IndexCase{"delete before current", 5, 2, Del(0), 1},
                    IndexCase{"delete at -1", 5, 2, Del(-1), 2},
                    IndexCase{"delete at count", 5, 2, Del(5), 2},
                    IndexCase{"clear", 5, 2, [](TListBoxStrings& l) { l.Clear(); }, -1},
                    IndexCase{"set -1", 5, 2, Set(-1), -1}, IndexCase{"set last", 5, 2, Set(4), 4},
                    IndexCase{"set count", 5, 2, Set(5), 2}, IndexCase{"set -2", 5, 2, Set(-2), 2},
                    IndexCase{"set 0 on empty", 0, -1, Set(0), -1},
                    IndexCase{"set -2 on empty", 0, -1, Set(-2), -1},
                    IndexCase{"set text", 5, 2, [](TListBoxStrings& l) { l.SetText("a\r\nb\r\n"); },
                              -1},
                    IndexCase{"append lines", 3, 1,
                              [](TListBoxStrings& l) {
                                  TStringList other;
                                  other.Add("x");
                                  other.Add("y");
                                  l.AddStrings(other);
                              },
                              1}),
    // Each case is named after what it does: "insert_before_current".
    [](const testing::TestParamInfo<IndexCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names.
        // "set -1" becomes "set__1", so two descriptions that differ only in punctuation would
        // collide.
        std::string name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// ---- lines themselves

TEST(ListLines, InsertAndDeleteMoveTheFollowingLines) {
    TListBoxStrings list = NumberedLines(3, 0);
    list.Insert(1, "new");
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"line 0", "new", "line 1", "line 2"}));
    list.Delete(0);
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"new", "line 1", "line 2"}));
    list.Put(2, "last");
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"new", "line 1", "last"}));
}

// Reading, writing, inserting or exchanging at an index outside the list
// fails with that index in the message, and the list stays as it was.
TEST(ListLines, AnIndexOutsideFailsWithItAndChangesNothing) {
    using Op = std::function<void(TListBoxStrings&)>;
    auto get = [](int i) -> Op { return [i](TListBoxStrings& l) { l.Get(i); }; };
    auto put = [](int i) -> Op { return [i](TListBoxStrings& l) { l.Put(i, "x"); }; };
    auto insert = [](int i) -> Op { return [i](TListBoxStrings& l) { l.Insert(i, "x"); }; };
    auto exchange = [](int i, int j) -> Op {
        return [i, j](TListBoxStrings& l) { l.Exchange(i, j); };
    };
    // For an exchange, the reported index is the one that lies outside: exchange(0, 4) on four
    // lines reports 4, not 0.
    struct Case {
        const char* what;
        int count, current;
        Op op;
        int reported;
    } cases[] = {
        {"read at -1", 3, 1, get(-1), -1},
        {"read at the count", 3, 1, get(3), 3},
        {"read far beyond", 3, 1, get(100), 100},
        {"write at -1", 2, 0, put(-1), -1},
        {"write at the count", 2, 0, put(2), 2},
        {"write the current line of an empty list", 0, -1, put(-1), -1},
        {"insert beyond the end", 2, 0, insert(3), 3},
        {"insert at -1", 2, 0, insert(-1), -1},
        {"exchange with the count", 4, 1, exchange(0, 4), 4},
        {"exchange from -1", 4, 1, exchange(-1, 0), -1},
        {"exchange with -1", 4, 1, exchange(1, -1), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TListBoxStrings list = NumberedLines(c.count, c.current);
        const std::vector<AnsiString> before = All(list);
        try {
            c.op(list);
            // A non-fatal failure lets the checks below and the remaining cases still run; FAIL
            // would leave the test here.
            ADD_FAILURE() << "did not fail";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.reported) + ")");
        }
        EXPECT_EQ(All(list), before);
        EXPECT_EQ(list.ItemIndex(), c.current);
    }
}

// Exchanging a line with itself is allowed and changes nothing.
TEST(ListLines, ExchangeSwapsTwoLines) {
    TListBoxStrings list = NumberedLines(4, 1);
    list.Exchange(0, 3);
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"line 3", "line 1", "line 2", "line 0"}));
    list.Exchange(2, 2);
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"line 3", "line 1", "line 2", "line 0"}));
    EXPECT_EQ(list.ItemIndex(), 1);
}

// The list keeps texts of its own: a caller's string that changes after it
// was added, inserted or written changes no line, and a line read keeps its
// text when the list changes afterwards, also when its store grows.
TEST(ListLines, LinesAreTheListsOwnCopies) {
    TListBoxStrings list;
    // One string object is reused with the same length throughout, so a list that merely referred
    // to it would show a later letter. After the insert the lines are b and a; Put then turns the
    // a into c, and d must appear nowhere.
    AnsiString given(40, 'a');
    list.Add(given);
    given.assign(40, 'b');
    list.Insert(0, given);
    given.assign(40, 'c');
    list.Put(1, given);
    given.assign(40, 'd');
    EXPECT_EQ(All(list), (std::vector<AnsiString>{AnsiString(40, 'b'), AnsiString(40, 'c')}));

    AnsiString read = list.Get(0);
    read[0] = 'X';
    EXPECT_EQ(list.Get(0), AnsiString(40, 'b'));
    // Held across an overwrite of its line, a thousand inserts at the front and a Clear, so it
    // must not depend on the list's storage.
    const AnsiString kept = list.Get(1);
    list.Put(1, "other");
    for (int i = 0; i < 1000; ++i)
        list.Insert(0, AnsiString(40, 'e'));
    list.Clear();
    EXPECT_EQ(kept, AnsiString(40, 'c'));
}

TEST(ListLines, BytesAndLengthsAreKeptAsTheyAre) {
    // Holds the 255 byte values from 1 up, with CR and LF replaced by 'x' so that the line
    // contains no line end of its own.
    AnsiString high;
    for (int c = 1; c < 256; ++c)
        high += static_cast<char>(c == '\r' || c == '\n' ? 'x' : c);
    const AnsiString longLine(5000, 'q');
    TListBoxStrings list;
    list.Add(high);
    list.Add(longLine);
    list.Add("");
    EXPECT_EQ(list.Get(0), high);
    EXPECT_EQ(list.Get(1), longLine);
    EXPECT_EQ(list.Get(2), "");
    // The empty third line adds nothing but its line end, hence the two CR LF pairs after the long
    // line.
    EXPECT_EQ(list.Text(), high + "\r\n" + longLine + "\r\n\r\n");
}

TEST(ListLines, TextFormEndsEveryLineWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

// CR LF counts as one line end, but LF CR as two, which puts an empty line between a and b. A line
// end at the very end starts no further line, and a zero byte ends the text: "b\0c" yields only b.
// The cases with a zero byte pass their length explicitly, because a plain literal would be cut
// off there.
TEST(ListLines, SetTextSplitsOnEveryLineEnd) {
    struct Case {
        AnsiString text;
        std::vector<AnsiString> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\r\na", {"", "a"}},
        {"", {}},
        {AnsiString("a\r\nb\0c\r\n", 8), {"a", "b"}},
        {AnsiString("\0a", 2), {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        // A line already present shows that SetText replaces the content, even when the new text
        // is empty.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(All(list), c.lines) << testing::PrintToString(c.text);
    }
}

// ---- what a view is told

struct Recorder : TListBoxObserver {
    // The ends of inserts and removals are not logged, so the expected lists name only their
    // beginnings.
    std::vector<std::string> events;
    void BeginInsert(int i) override { events.push_back("insert " + std::to_string(i)); }
    void EndInsert() override {}
    void BeginRemove(int i) override { events.push_back("remove " + std::to_string(i)); }
    void EndRemove() override {}
    void BeginReset() override { events.push_back("begin reset"); }
    void EndReset() override { events.push_back("end reset"); }
    void LineChanged(int i) override { events.push_back("changed " + std::to_string(i)); }
    void CurrentChanged(int k, bool reveal) override {
        events.push_back("current " + std::to_string(k) + (reveal ? " shown" : ""));
    }
};

// The inner EndUpdate reports nothing; one reset stands for all 1001 additions, followed by the
// current index even though it is still -1.
TEST(ListView, ABatchIsToldOnceWhenItEnds) {
    TListBoxStrings list;
    Recorder view;
    list.SetObserver(&view);
    list.BeginUpdate();
    for (int i = 0; i < 1000; ++i)
        list.Add("x");
    list.BeginUpdate(); // nested batches end with the outermost one
    list.Add("y");
    list.EndUpdate();
    list.EndUpdate();
    EXPECT_EQ(view.events, (std::vector<std::string>{"begin reset", "end reset", "current -1"}));
    EXPECT_EQ(list.Count(), 1001);
}

TEST(ListView, SingleChangesAreToldOneByOne) {
    TListBoxStrings list = NumberedLines(2, 1);
    Recorder view;
    list.SetObserver(&view);
    list.Put(0, "a");
    list.Insert(0, "b");
    list.Exchange(0, 1);
    list.Delete(2);
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"changed 0", "insert 0", "current 2 shown", "changed 0",
                                        "changed 1", "remove 2", "current -1"}));
}

// The view scrolls to the current line only when that line moved or the
// program picked it, so a change far from it keeps the user's scrolling.
TEST(ListView, OnlyAMovedOrPickedLineIsScrolledTo) {
    TListBoxStrings list = NumberedLines(5, 1);
    Recorder view;
    list.SetObserver(&view);
    // The index is reported after this insert although it stays 1, but without a reveal; the same
    // holds for the delete at 5.
    list.Insert(4, "below");
    list.Delete(5);
    list.Delete(0);
    list.SetItemIndex(0);
    // Batches follow the same rule: this one leaves the index at 0 and reveals nothing, while the
    // next inserts above it, moves it to 1 and reveals it after the reset.
    list.BeginUpdate();
    list.Put(3, "x");
    list.EndUpdate();
    list.BeginUpdate();
    list.Insert(0, "above");
    list.EndUpdate();
    EXPECT_EQ(view.events, (std::vector<std::string>{
                               "insert 4", "current 1", "remove 5", "current 1", "remove 0",
                               "current 0 shown", "current 0 shown", "begin reset", "end reset",
                               "current 0", "begin reset", "end reset", "current 1 shown"}));
}

} // namespace
