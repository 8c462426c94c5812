// The form, the button and the image on every system: the frame, the
// paints, the focus, the button's click, the image's mouse.
#include "platform/contract/LayerFixture.h"

namespace {

using FormTest = LayerTest;

TEST_F(FormTest, AFixedFrameAroundTheClientArea) {
    EXPECT_EQ(form->ClientWidth(), 671);
    EXPECT_EQ(form->ClientHeight(), 614);
    const TRect place = drive::PlaceOf(*form);
    EXPECT_EQ(place.Right - place.Left, 671);
    EXPECT_EQ(place.Bottom - place.Top, 614);
    const drive::TWindowFrame frame = drive::FrameOf(*form);
    EXPECT_FALSE(frame.Resizable);
    EXPECT_TRUE(frame.MinimizeButton);
    EXPECT_FALSE(frame.MaximizeButton);
    EXPECT_TRUE(frame.SystemMenu);
    EXPECT_TRUE(drive::Showing(*form));
    EXPECT_TRUE(box->Focused());

    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(32, 32);
    form->SetIcon(picture);
    EXPECT_TRUE(drive::FrameOf(*form).HasIcon);
}

// Work that keeps the window from answering shows the system's wait cursor:
// nested work shows it until the outermost ends, and the cursor goes when
// the work ends, also when an error ends it.
TEST_F(FormTest, TheWaitCursorShowsWhileWorkRuns) {
    EXPECT_FALSE(drive::WaitCursorShown());
    {
        const TWaitCursor outer;
        EXPECT_TRUE(drive::WaitCursorShown());
        {
            const TWaitCursor inner;
            EXPECT_TRUE(drive::WaitCursorShown());
        }
        EXPECT_TRUE(drive::WaitCursorShown()) << "gone when the inner work ended";
    }
    EXPECT_FALSE(drive::WaitCursorShown());
    try {
        const TWaitCursor failing;
        EXPECT_TRUE(drive::WaitCursorShown());
        throw Exception("the work failed");
    } catch (const Exception&) {
        EXPECT_FALSE(drive::WaitCursorShown()) << "left on by an error";
    }
}

// A control made before its parent had a window gets one with it, in its
// place.
TEST_F(FormTest, AControlPlacedBeforeItsParentAppearsWithIt) {
    auto* group = new TGroupBox(form);
    auto* inner = new TImage(form);
    inner->SetParent(group);
    inner->SetBounds(12, 24, 64, 32);
    group->SetParent(form);
    group->SetBounds(2, 1, 100, 80);
    drive::ProcessEvents();
    EXPECT_TRUE(drive::IsChildOf(*group, *form));
    EXPECT_TRUE(drive::IsChildOf(*inner, *group));
    EXPECT_TRUE(drive::Showing(*inner));
    const TRect r = drive::PlaceOf(*inner);
    EXPECT_EQ(r.Right - r.Left, 64);
    EXPECT_EQ(r.Bottom - r.Top, 32);
    delete inner;
    delete group;
}

// OnPaint runs inside the window's own paint, and the controls in it know
// that they are painted in the same pass.
TEST_F(FormTest, APaintRunsOnPaintWhileTheWindowAndItsControlsPaint) {
    TImage loose(nullptr);
    std::vector<bool> seen;
    form->OnPaint = [&](TObject*) {
        seen = {form->Painting(), box->Painting(), image->Painting(), loose.Painting()};
    };
    const auto paints = drive::CountPaints(*form);
    drive::PaintNow(*form);
    EXPECT_GE(paints->Count(), 1);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(form->Painting());
    EXPECT_FALSE(image->Painting());
}

TEST_F(FormTest, AnImageRepaintIsDoneBeforeItReturns) {
    const auto paints = drive::CountPaints(*image);
    const int before = paints->Count();
    image->Repaint();
    EXPECT_GT(paints->Count(), before);
}

// No box can open inside a paint: the error of a paint is shown once the
// paint is over, once.
TEST_F(FormTest, AFailedPaintIsShownAfterThePaintOnce) {
    std::vector<bool> paintingWhenShown;
    Application->OnException = [&](const Exception& e) {
        errors.push_back(e.Message());
        paintingWhenShown.push_back(form->Painting());
    };
    form->OnPaint = [](TObject*) { throw Exception("paint failed"); };
    drive::PaintNow(*form);
    EXPECT_TRUE(errors.empty()) << "no box inside the paint";
    form->OnPaint = nullptr;
    drive::ProcessEvents();
    drive::ProcessEvents();
    EXPECT_EQ(errors, std::vector<AnsiString>{"paint failed"});
    EXPECT_EQ(paintingWhenShown, std::vector<bool>{false});
}

// The error shown after a paint runs under the handler guard, as all work
// the window puts off does: an error while showing it is dropped, and the
// window goes on painting and showing errors.
TEST_F(FormTest, AnErrorWhileShowingAPaintErrorIsDropped) {
    int tries = 0;
    Application->OnException = [&](const Exception& e) {
        errors.push_back(e.Message());
        if (++tries == 1)
            throw Exception("showing the error failed");
    };
    form->OnPaint = [](TObject*) { throw Exception("paint failed"); };
    for (int paint = 0; paint < 2; ++paint) {
        drive::PaintNow(*form);
        drive::ProcessEvents();
        drive::ProcessEvents();
    }
    form->OnPaint = nullptr;
    EXPECT_EQ(errors, (std::vector<AnsiString>{"paint failed", "paint failed"}));
}

TEST_F(FormTest, TheFocusGoesBackToTheActiveControl) {
    other->SetFocus();
    drive::ProcessEvents();
    EXPECT_TRUE(other->Focused());
    EXPECT_FALSE(box->Focused());
    form->RestoreFocus();
    drive::ProcessEvents();
    EXPECT_TRUE(box->Focused());
    EXPECT_FALSE(other->Focused());
}

// ---------------------------------------------------------------- the button

// A button clicks when the left button is released over it, never takes
// the keyboard focus, and shows its caption.
TEST_F(FormTest, AButtonClicksOnReleaseInsideAndLeavesTheFocus) {
    EXPECT_EQ(drive::TextOf(*button), "Ins");
    EXPECT_FALSE(drive::TakesFocus(*button));
    ASSERT_TRUE(box->Focused());
    const struct {
        const char* what;
        TMouseButton button;
        int releasedY;
        int clicks;
    } presses[] = {
        {"released inside", TMouseButton::mbLeft, 10, 1},
        {"released outside", TMouseButton::mbLeft, 100, 0},
        {"the right button", TMouseButton::mbRight, 10, 0},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        buttonClicks = 0;
        const TShiftState held{p.button == TMouseButton::mbLeft ? ssLeft : ssRight};
        drive::MouseDown(*button, p.button, held, 10, 10);
        drive::MouseMove(*button, held, 10, p.releasedY);
        drive::MouseUp(*button, p.button, {}, 10, p.releasedY);
        drive::ProcessEvents();
        EXPECT_EQ(buttonClicks, p.clicks);
        EXPECT_TRUE(box->Focused());
    }
    button->Click();
    EXPECT_EQ(buttonClicks, 1) << "Click() runs OnClick as the user's click does";
}

// ---------------------------------------------------------------- the image

// The image reports the buttons held and signed positions while it holds
// the mouse, beyond its edges too.
TEST_F(FormTest, TheImageGetsHeldButtonsAndSignedPositions) {
    struct Event {
        bool down;
        TMouseButton button;
        TShiftState shift;
        int x, y;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    image->OnMouseDown = [&](TObject* sender, TMouseButton b, TShiftState s, int x, int y) {
        EXPECT_EQ(sender, image);
        events.push_back({true, b, s, x, y});
    };
    image->OnMouseMove = [&](TObject*, TShiftState s, int x, int y) {
        events.push_back({false, TMouseButton::mbLeft, s, x, y});
    };
    drive::MouseDown(*image, TMouseButton::mbRight, {ssRight}, 269, 55);
    drive::MouseMove(*image, {ssRight}, -5, -700);
    drive::MouseMove(*image, {ssRight}, 700, 300);
    drive::MouseUp(*image, TMouseButton::mbRight, {}, 700, 300);
    drive::MouseDown(*image, TMouseButton::mbLeft, {ssLeft, ssShift}, 1, 2);
    drive::MouseMove(*image, {ssLeft, ssShift}, 3, 4);
    drive::MouseUp(*image, TMouseButton::mbLeft, {ssShift}, 3, 4);
    const std::vector<Event> expected = {
        {true, TMouseButton::mbRight, {ssRight}, 269, 55},
        {false, TMouseButton::mbLeft, {ssRight}, -5, -700},
        {false, TMouseButton::mbLeft, {ssRight}, 700, 300},
        {true, TMouseButton::mbLeft, {ssLeft, ssShift}, 1, 2},
        {false, TMouseButton::mbLeft, {ssLeft, ssShift}, 3, 4},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].down, expected[i].down);
        EXPECT_EQ(events[i].shift, expected[i].shift);
        EXPECT_EQ(events[i].x, expected[i].x);
        EXPECT_EQ(events[i].y, expected[i].y);
        if (expected[i].down) {
            EXPECT_EQ(events[i].button, expected[i].button);
        }
    }
}

} // namespace
