// The program's text as each system shows it (platform/SystemText.h): a
// box's text and title, a button's caption and the window's title are
// UTF-8; bytes that are not, and a zero byte, show as U+FFFD on both
// systems, and never cut the text short.
#include "platform/contract/LayerFixture.h"

namespace {

using TextTest = LayerTest;

TEST_F(TextTest, CaptionsTitlesAndBoxesShowUtf8AndReplaceTheRest) {
    const struct {
        const char* what;
        std::string bytes, shown;
    } cases[] = {
        {"ASCII", "Ins", "Ins"},
        {"UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9E", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9E"},
        {"a Latin-1 byte", "caf\xE9!", "caf\xEF\xBF\xBD!"},
        {"a sequence cut short", "a\xE2\x82z", "a\xEF\xBF\xBDz"},
        {"a zero byte in the middle", std::string("Ins\0Del", 7), "Ins\xEF\xBF\xBD" "Del"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        button->SetCaption(c.bytes);
        form->SetCaption(c.bytes);
        drive::ProcessEvents();
        EXPECT_EQ(drive::TextOf(*button), c.shown);
        EXPECT_EQ(drive::TextOf(*form), c.shown);
        drive::TShownBox shown;
        const auto wait = drive::AnswerNextBox(drive::TBoxAction::ClickOk, &shown);
        Application->ShowMessageBox(c.bytes, c.bytes, TBoxButtons::Ok, TBoxIcon::None);
        ASSERT_EQ(wait->Answered(), 1) << "no box was shown";
        EXPECT_EQ(shown.Text, c.shown);
        EXPECT_EQ(shown.Title, c.shown);
    }
    button->SetCaption("Ins");
    form->SetCaption("");
}

} // namespace
