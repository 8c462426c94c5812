// The line list's store: lines read in place from a file, written over with
// texts of other lengths, moved, and compacted, against a plain vector of
// strings doing the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/LineStore.h"
#include "tests/AllLines.h"
#include "tests/ReferenceLines.h"
#include "tests/TempFolder.h"

namespace {

using Lines = std::vector<AnsiString>;

// A random line of 0 to `longest` bytes, any byte but the line ends and zero.
AnsiString RandomLine(std::mt19937& random, size_t longest) {
    AnsiString line(random() % (longest + 1), ' ');
    for (char& c : line) {
        c = char(random() % 253 + 1);
        if (c == '\r' || c == '\n')
            c = '#';
    }
    return line;
}

// The first line where the list and the vector differ, if any.
testing::AssertionResult Same(const TStringList& list, const Lines& expected) {
    if (list.Count() != int(expected.size()))
        return testing::AssertionFailure() << list.Count() << " lines, not " << expected.size();
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i) != expected[size_t(i)])
            return testing::AssertionFailure() << "line " << i << " is "
                                               << testing::PrintToString(list.Get(i)) << ", not "
                                               << testing::PrintToString(expected[size_t(i)]);
    return testing::AssertionSuccess();
}

// Every change the list takes, at random, on the list and on a vector: after
// each the two hold the same lines. The list starts from a file it reads in
// place (its lines between other lines' ends), or from nothing.
class StoreAgainstVector : public testing::TestWithParam<unsigned> {};

TEST_P(StoreAgainstVector, EveryChangeKeepsEveryLine) {
    std::mt19937 random(GetParam());
    TStringList list;
    Lines expected;
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    if (GetParam() % 2 == 0) {
        AnsiString text;
        const char* ends[] = {"\r\n", "\n", "\r"};
        for (int i = 0; i < 300; ++i)
            text += RandomLine(random, 60) + ends[random() % 3];
        folder.Write("start.txt", text);
        list.LoadFromFile(folder.Path("start.txt"));
        expected = reference::SplitLines(text);
        ASSERT_TRUE(Same(list, expected));
    }
    for (int step = 0; step < 4000; ++step) {
        const int n = int(expected.size());
        const int i = n ? int(random() % unsigned(n)) : 0;
        // Mostly writes, so that dead bytes pile up and are compacted away,
        // also while lines are still read from the file.
        static const int kChanges[] = {0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                       5, 5, 5, 5, 5, 5, 6, 6, 6, 7, 8, 8, 9};
        switch (kChanges[random() % std::size(kChanges)]) {
        case 0: { // a line in a random place
            const int at = int(random() % unsigned(n + 1));
            const AnsiString line = RandomLine(random, 60);
            list.Insert(at, line);
            expected.insert(expected.begin() + at, line);
            break;
        }
        case 2: // written over: as long, longer or shorter
            if (n) {
                const AnsiString line = RandomLine(random, 80);
                list.Put(i, line);
                expected[size_t(i)] = line;
            }
            break;
        case 5:
            if (n) {
                list.Delete(i);
                expected.erase(expected.begin() + i);
            }
            break;
        case 6:
            if (n) {
                const int j = int(random() % unsigned(n));
                list.Exchange(i, j);
                std::swap(expected[size_t(i)], expected[size_t(j)]);
            }
            break;
        case 7:
            list.Reverse();
            std::reverse(expected.begin(), expected.end());
            break;
        case 8: {
            const int middle = int(random() % unsigned(n + 1));
            list.Rotate(middle);
            std::rotate(expected.begin(), expected.begin() + middle, expected.end());
            break;
        }
        case 9: { // lines added at the end as a batch, as Merge adds a file's
            if (n < 100 && random() % 2 == 0) { // the list's own lines, read as they are added
                list.AddStrings(list);
                const Lines before = expected;
                expected.insert(expected.end(), before.begin(), before.end());
                break;
            }
            TStringList added;
            for (int k = int(random() % 6); k > 0; --k)
                added.Add(RandomLine(random, 60));
            if (step > 2000 && random() % 4 == 0) { // into an empty list
                list.Clear();
                expected.clear();
            }
            list.AddStrings(added);
            for (int k = 0; k < added.Count(); ++k)
                expected.push_back(added.Get(k));
            break;
        }
        }
        ASSERT_EQ(list.Count(), int(expected.size())) << "step " << step;
        if (step % 50 == 0 || random() % 20 == 0) {
            ASSERT_TRUE(Same(list, expected)) << "step " << step;
        }
    }
    EXPECT_TRUE(Same(list, expected));
    AnsiString text;
    for (const AnsiString& line : expected)
        text += line + "\r\n";
    EXPECT_EQ(list.Text(), text);
}

INSTANTIATE_TEST_SUITE_P(Seeds, StoreAgainstVector, testing::Range(1u, 7u));

// A line too long for an index entry's length field keeps its length beside
// its text: read in place from a file, written, moved, shortened, and copied
// when the dead bytes are compacted away.
TEST(LineStoreLongLines, KeepTheirLengthThroughEveryChange) {
    const AnsiString longLine(size_t(1) << 24, 'L'), longer = longLine + "+";
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("long.txt", "first\r\n" + longer + "\nlast");
    TStringList list;
    list.LoadFromFile(folder.Path("long.txt"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Line(1).size(), longer.size());
    EXPECT_EQ(list.Get(1), longer);
    EXPECT_EQ(list.Get(2), "last");

    list.Put(0, longLine); // a short line written long goes to the tail
    list.Exchange(0, 2);
    EXPECT_EQ(All(list), (Lines{"last", longer, longLine}));
    list.Put(1, "short again"); // written in place, its length's bytes dead
    list.Put(2, longLine.substr(1)); // still long, in place
    EXPECT_EQ(All(list), (Lines{"last", "short again", longLine.substr(1)}));
    // Enough written to compact the dead bytes more than once.
    for (int k = 0; k < 3; ++k)
        list.Put(0, AnsiString(longer.size() + size_t(k), char('a' + k)));
    EXPECT_EQ(list.Get(0), AnsiString(longer.size() + 2, 'c'));
    EXPECT_EQ(All(list).at(1), "short again");
    EXPECT_EQ(list.Get(2), longLine.substr(1));
    EXPECT_EQ(list.Text().size(), 3 * 2 + longer.size() + 2 + 11 + longLine.size() - 1);
}

// An empty line added before the list has a tail has its text nowhere; a
// compaction (the file's bytes all dead here) copies it as it is.
TEST(LineStoreEmptyLines, SurviveACompaction) {
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    folder.Write("one.txt", "abc\n");
    TStringList list;
    list.LoadFromFile(folder.Path("one.txt"));
    list.Insert(1, "");
    list.Put(0, "");
    list.Insert(2, "x");
    EXPECT_EQ(All(list), (Lines{"", "", "x"}));
}

// Writing a line over and over with texts of changing lengths holds no more
// memory than a few times the lines': dead bytes are compacted away.
TEST(LineStoreMemory, DeadBytesDoNotPileUp) {
    LineStore store;
    store.ReserveLines(100);
    store.ReserveBytes(100 * 64);
    for (int i = 0; i < 100; ++i)
        store.Append(AnsiString(64, 'x'));
    std::mt19937 random(7);
    for (int k = 0; k < 100000; ++k) {
        const AnsiString text(64 + random() % 64, char('a' + k % 26));
        const size_t at = random() % 100;
        store.ReserveBytes(store.WriteFootprint(at, text));
        store.Write(at, text);
        EXPECT_LE(store.HeldBytes(), 4 * store.LiveBytes() + 8192) << "write " << k;
        if (HasFailure())
            break;
    }
}

} // namespace
