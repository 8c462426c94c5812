// What a screen reader reads of the list on every system, through the
// system's accessibility interface: a list with the name the program gave
// it, whose value is the current row's text as the list shows it.
#include "platform/contract/LayerFixture.h"

namespace {

class ListReaderTest : public LayerTest {
protected:
    static void SetUpTestSuite() {
        LayerTest::SetUpTestSuite();
        box->SetAccessibleName("Frames");
    }
    static drive::TAccessibleLook Read() {
        drive::ProcessEvents();
        return drive::ReadAccessible(*box);
    }
};

TEST_F(ListReaderTest, AReaderSeesANamedListAndItsCurrentLine) {
    Fill(3);
    box->SetItemIndex(1);
    const drive::TAccessibleLook look = Read();
    EXPECT_TRUE(look.IsList);
    EXPECT_EQ(look.Name, "Frames");
    EXPECT_EQ(look.Value, "line 1");
}

// The value follows the current line however it moves, and the text of the
// line when it is written; with no current line there is none.
TEST_F(ListReaderTest, TheValueFollowsTheCurrentLine) {
    Fill(3);
    box->SetItemIndex(0);
    EXPECT_EQ(Read().Value, "line 0");
    Key(TKey::Down);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(Read().Value, "line 1") << "moved by the user";
    Lines().Put(1, "db #3F,#06");
    EXPECT_EQ(Read().Value, "db #3F,#06") << "the line written";
    Lines().Insert(0, "above");
    EXPECT_EQ(Read().Value, "db #3F,#06") << "a line inserted above it";
    ClickAt(RowY(0));
    EXPECT_EQ(Read().Value, "above") << "picked by a click";
    box->SetItemIndex(-1);
    EXPECT_EQ(Read().Value, "");
    Lines().Clear();
    EXPECT_EQ(Read().Value, "");
}

// The reader gets the line as the list shows it: a byte that is a letter in
// both systems' readings of 8-bit text reads as that letter, and a UTF-8
// name as its text.
TEST_F(ListReaderTest, TheLineReadsAsTheListShowsItsBytes) {
    Lines().Add("caf\xE9 \xFF");
    box->SetItemIndex(0);
    box->SetAccessibleName("Fr\xC3\xA4mes");
    const drive::TAccessibleLook look = Read();
    box->SetAccessibleName("Frames");
    EXPECT_EQ(look.Value, "caf\xC3\xA9 \xC3\xBF");
    EXPECT_EQ(look.Name, "Fr\xC3\xA4mes");
}

} // namespace
