/*
 * Checks the built main window against its layout table and against what the system reports of it,
 * then how an error thrown by a handler reaches the user. ControlOf turns a layout row into the
 * live control and Geometry asks the driver where that control stands, so the table and the screen
 * are compared row by row. The error tests read the fixture's errors list, except where a test
 * clears Application->OnException and a real box opens. Such a box has to have its answer arranged
 * through drive::AnswerNextBox before the action that opens it. The ErrorDisplay tests use no
 * form.
 */
#include "tests/FormFixture.h"

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/FormLayout.h"

namespace {

using Window = FormTest;

// Returns null for a row whose field is not a control, so callers must check before using the
// result.
TControl* ControlOf(TFormMain* f, const TControlRow& row) {
    // The visitor is compiled for every field type a row can hold and must return one type for all
    // of them, hence the explicit TControl*.
    return std::visit(
        [f](auto field) -> TControl* {
            // f->*field is a reference to a pointer, so both are stripped to reach the class. The
            // test has to be if constexpr: with a plain if, the first return would also be
            // compiled for fields that do not convert to TControl*.
            if constexpr (std::is_base_of_v<
                              TControl,
                              std::remove_pointer_t<std::remove_reference_t<decltype(f->*field)>>>)
                return f->*field;
            else
                return nullptr;
        },
        row.Field);
}

// Where the system has a control: left, top, width, height.
std::array<int, 4> Geometry(const TControl& control) {
    // Right and Bottom lie one past the control, so plain differences give the size: a list from 8
    // to 473 across is 465 wide.
    const TRect r = drive::PlaceOf(control);
    return {r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
}

TEST_F(Window, HasTheFixedSizeAndCaption) {
    EXPECT_EQ(form->Caption(), "VORKAN v1.0");
    // Only width and height are compared; where the window stands on the screen is left open.
    EXPECT_EQ(Geometry(*form)[2], 671);
    EXPECT_EQ(Geometry(*form)[3], 614);
    const drive::TWindowFrame frame = drive::FrameOf(*form);
    EXPECT_FALSE(frame.Resizable) << "the window must not be resizable";
    EXPECT_TRUE(frame.MinimizeButton);
    EXPECT_TRUE(frame.SystemMenu);
    EXPECT_FALSE(frame.MaximizeButton);
    EXPECT_FALSE(frame.HelpButton);
    EXPECT_TRUE(frame.HasIcon);
}

TEST_F(Window, EveryControlStandsWhereTheLayoutPutsIt) {
    int controls = 0;
    for (const TControlRow& row : FormMainControls) {
        TControl* c = ControlOf(form, row);
        if (!c)
            continue;
        ++controls;
        // A row without a Parent belongs directly to the form.
        const TControl& parent = row.Parent ? static_cast<TControl&>(*(form->*row.Parent)) : *form;
        EXPECT_TRUE(drive::IsChildOf(*c, parent)) << row.Name;
        EXPECT_EQ(Geometry(*c), (std::array{row.Left, row.Top, row.Width, row.Height})) << row.Name;
        EXPECT_EQ(c->Visible(), row.Visible) << row.Name;
        if (dynamic_cast<TSpeedButton*>(c)) {
            EXPECT_EQ(drive::TextOf(*c), row.Caption) << row.Name;
            EXPECT_FALSE(drive::TakesFocus(*c)) << row.Name;
        }
    }
    // Rows that give no control are skipped silently above, so without this count a lookup that
    // found nothing would still pass.
    EXPECT_EQ(controls, 22);
    // A few positions as the user sees them, from the window's top-left corner.
    EXPECT_EQ(drive::OriginInWindow(*form->ImageDisplay), (std::pair{14, 25}));
    EXPECT_EQ(Geometry(*form->ListBoxFrames), (std::array{8, 176, 465, 430}));
    EXPECT_EQ(form->SpeedButtonReverse->Caption(), "Reverse");
    EXPECT_EQ(form->SpeedButtonPrev->Caption(), "<");
    EXPECT_EQ(form->ImageDisplay->Bitmap()->Width(), 641);
    EXPECT_EQ(form->ImageSegments->Bitmap()->Width(), 405);
    EXPECT_EQ(form->ImageSel->Bitmap()->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(form->ListBoxFrames->ItemHeight(), 16);
    EXPECT_EQ(form->OpenDialogSeq->Title, "Open LED sequence");
    // Compared as a whole, so an extra option fails as well as a missing one.
    EXPECT_EQ(form->SaveDialogSeq->Options,
              unsigned(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing));
}

// A screen reader reads the list by its name and its current line.
TEST_F(Window, StartsWithTheBlankFrameCurrentAndTheFocusInTheList) {
    form->Show();
    drive::ProcessEvents();
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
    EXPECT_EQ(Lines().ItemIndex(), 0);
    EXPECT_EQ(drive::LookOf(*form->ListBoxFrames).HighlightedRow, 0)
        << "the line is not highlighted";
    EXPECT_TRUE(form->ListBoxFrames->Focused());
    const drive::TAccessibleLook reader = drive::ReadAccessible(*form->ListBoxFrames);
    EXPECT_TRUE(reader.IsList);
    EXPECT_EQ(reader.Name, "Frames") << "the name a screen reader says for the list";
    EXPECT_EQ(reader.Value, BlankFrameLine);
    EXPECT_FALSE(drive::Showing(*form->ImageSegments));
    EXPECT_FALSE(drive::Showing(*form->ImageSel));
    form->Close();
}

TEST_F(Window, AButtonClickLeavesTheFocusInTheList) {
    form->Show();
    drive::ProcessEvents();
    ASSERT_TRUE(form->ListBoxFrames->Focused());
    bool clicked = false;
    // Replaces the form's own handler, so the click is only recorded and the list is not edited.
    form->SpeedButtonIns->OnClick = [&](TObject*) { clicked = true; };
    TSpeedButton& button = *form->SpeedButtonIns;
    const int x = button.Width() / 2, y = button.Height() / 2;
    drive::MouseDown(button, TMouseButton::mbLeft, {ssLeft}, x, y);
    // The held set is empty because the left button is already up when this event arrives.
    drive::MouseUp(button, TMouseButton::mbLeft, {}, x, y);
    drive::ProcessEvents();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(form->ListBoxFrames->Focused());
    form->Close();
}

TEST_F(Window, AFailingHandlerIsReportedAndTheProgramGoesOn) {
    form->SpeedButtonDel->OnClick = [](TObject*) {
        throw EStringListError("List index out of bounds (-1)");
    };
    form->SpeedButtonDup->OnClick = [](TObject*) { throw std::runtime_error("not ours"); };
    form->SpeedButtonDel->Click();
    form->SpeedButtonDup->Click();
    EXPECT_EQ(errors, (std::vector<AnsiString>{"List index out of bounds (-1)", "not ours"}));
    // A failing paint is reported after the paint, never inside it.
    form->OnPaint = [](TObject*) { throw Exception("paint failed"); };
    drive::PaintNow(*form);
    // Still the two messages from the clicks; the third arrives only once events are processed.
    EXPECT_EQ(errors.size(), 2u) << "no box may open inside the paint";
    drive::ProcessEvents();
    EXPECT_EQ(errors.back(), "paint failed");
}

// Whatever a handler throws, the user sees a box that says what it was.
TEST_F(Window, TheErrorBoxOfAFailingHandlerIsNeverEmpty) {
    // The wording of a system error comes from the standard library, so the expected text is built
    // from the same code, not written out.
    const std::error_code busy = std::make_error_code(std::errc::resource_unavailable_try_again);
    struct Case {
        const char* what;
        std::function<void()> thrower;
        std::string shown;
    } cases[] = {
        {"a length error", [] { throw std::length_error("vector::reserve"); }, "vector::reserve."},
        {"a system error", [&] { throw std::system_error(busy, "thread"); },
         "thread: " + busy.message() + "."},
        {"an error with no text", [] { throw 42; }, std::string(SNoErrorText) + "."},
    };
    // With no handler set, errors go to the real box instead of the fixture's list.
    Application->OnException = nullptr;
    for (const Case& c : cases) {
        form->SpeedButtonDup->OnClick = [&c](TObject*) { c.thrower(); };
        drive::TShownBox seen;
        // Arranged before the click, since the box is modal and holds up Click until it is
        // answered.
        const auto answer = drive::AnswerNextBox(drive::TBoxAction::ClickOk, &seen);
        form->SpeedButtonDup->Click();
        EXPECT_EQ(answer->Answered(), 1) << c.what << ": no box was shown";
        EXPECT_EQ(seen.Text, c.shown) << c.what;
        EXPECT_EQ(seen.Icon, TBoxIcon::Error) << c.what;
    }
}

// A control drawn while its window paints is painted in that same pass, so it
// must know the window is painting however deep it sits; a control outside
// the window never does.
TEST_F(Window, ControlsKnowWhenTheirWindowPaints) {
    TImage loose(nullptr);
    // Filled inside the paint and compared after it; if OnPaint never ran, it stays empty and the
    // comparison fails.
    std::vector<bool> seen;
    form->OnPaint = [&](TObject*) {
        seen = {form->Painting(), form->GroupBoxDisplay->Painting(), form->ImageDisplay->Painting(),
                form->ListBoxFrames->Painting(), loose.Painting()};
    };
    drive::PaintNow(*form);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_FALSE(form->Painting());
    EXPECT_FALSE(form->ImageDisplay->Painting());
}

// The comparison is by character code: ")" (0x29) and "," (0x2C) come before "." (0x2E) and get no
// stop, while "/" (0x2F) does. The \xE9 case requires an unsigned comparison, as a signed char
// would make it negative and sort it first. Empty text stays empty.
TEST(ErrorDisplay, AddsAFullStopAfterCharactersThatSortAfterIt) {
    struct Case {
        AnsiString message, shown;
    } cases[] = {
        {"List index out of bounds (-1)", "List index out of bounds (-1)"},
        {"Unable to insert a line", "Unable to insert a line."},
        {"Stream write error", "Stream write error."},
        {"", ""},
        {"Done.", "Done."},
        {"Odd,", "Odd,"},
        {"Path a/", "Path a/."},
        {"High \xE9", "High \xE9."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionDisplayText(c.message), c.shown) << c.message;
}

TEST(ErrorDisplay, ShowsAModalBoxWithTitleIconAndOneButton) {
    drive::TShownBox seen;
    const auto answer = drive::AnswerNextBox(drive::TBoxAction::ClickOk, &seen);
    // The exception is handed over directly, without a throw, so this covers the box alone.
    Application->ShowException(EOutOfResources("Unable to insert a line"));
    ASSERT_EQ(answer->Answered(), 1) << "no box was shown";
    EXPECT_EQ(seen.Text, "Unable to insert a line.");
    EXPECT_EQ(seen.Title, "VORKAN");
    EXPECT_EQ(seen.Icon, TBoxIcon::Error);
    EXPECT_EQ(seen.Buttons, TBoxButtons::Ok) << "one button, OK";
}

} // namespace
