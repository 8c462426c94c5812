#include "tests/FormFixture.h"

#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/FormLayout.h"
#include "platform/qt/ListView.h"
#include "tests/MessageBoxAnswer.h"

namespace {

using Window = FormTest;

TControl* ControlOf(TFormMain* f, const TControlRow& row) {
    return std::visit(
        [f](auto field) -> TControl* {
            if constexpr (std::is_base_of_v<
                              TControl,
                              std::remove_pointer_t<std::remove_reference_t<decltype(f->*field)>>>)
                return f->*field;
            else
                return nullptr;
        },
        row.Field);
}

TEST_F(Window, HasTheFixedSizeAndCaption) {
    QWidget* w = WidgetOf(form);
    EXPECT_EQ(form->Caption(), "VORKAN v1.0");
    EXPECT_EQ(w->width(), 671);
    EXPECT_EQ(w->height(), 614);
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the window must not be resizable";
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(w->windowIcon().isNull());
}

TEST_F(Window, EveryControlStandsWhereTheLayoutPutsIt) {
    int controls = 0;
    for (const TControlRow& row : FormMainControls) {
        TControl* c = ControlOf(form, row);
        if (!c)
            continue;
        ++controls;
        const QWidget* w = WidgetOf(c);
        const QWidget* parent = row.Parent ? WidgetOf(form->*row.Parent) : WidgetOf(form);
        EXPECT_EQ(w->parentWidget(), parent) << row.Name;
        EXPECT_EQ(w->geometry(), QRect(row.Left, row.Top, row.Width, row.Height)) << row.Name;
        EXPECT_EQ(c->Visible(), row.Visible) << row.Name;
        if (auto* button = dynamic_cast<QPushButton*>(WidgetOf(c))) {
            EXPECT_EQ(button->text().toStdString(), row.Caption) << row.Name;
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << row.Name;
        }
    }
    EXPECT_EQ(controls, 22);
    // A few positions as the user sees them, from the window's top-left corner.
    EXPECT_EQ(WidgetOf(form->ImageDisplay)->mapTo(WidgetOf(form), QPoint(0, 0)), QPoint(14, 25));
    EXPECT_EQ(WidgetOf(form->ListBoxFrames)->geometry(), QRect(8, 176, 465, 430));
    EXPECT_EQ(form->SpeedButtonReverse->Caption(), "Reverse");
    EXPECT_EQ(form->SpeedButtonPrev->Caption(), "<");
    EXPECT_EQ(form->ImageDisplay->Bitmap()->Width(), 641);
    EXPECT_EQ(form->ImageSegments->Bitmap()->Width(), 405);
    EXPECT_EQ(form->ImageSel->Bitmap()->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(form->ListBoxFrames->ItemHeight(), 16);
    EXPECT_EQ(form->OpenDialogSeq->Title, "Open LED sequence");
    EXPECT_EQ(form->SaveDialogSeq->Options,
              unsigned(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing));
}

TEST_F(Window, StartsWithTheBlankFrameCurrentAndTheFocusInTheList) {
    form->Show();
    QApplication::processEvents();
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Lines().Get(0), BlankFrameLine);
    EXPECT_EQ(Lines().ItemIndex(), 0);
    EXPECT_EQ(ListViewOf(form->ListBoxFrames)->HighlightedRow(), 0) << "the line is not highlighted";
    EXPECT_TRUE(form->ListBoxFrames->Focused());
    EXPECT_FALSE(WidgetOf(form->ImageSegments)->isVisible());
    EXPECT_FALSE(WidgetOf(form->ImageSel)->isVisible());
    form->Close();
}

TEST_F(Window, AButtonClickLeavesTheFocusInTheList) {
    form->Show();
    QApplication::processEvents();
    ASSERT_TRUE(form->ListBoxFrames->Focused());
    bool clicked = false;
    form->SpeedButtonIns->OnClick = [&](TObject*) { clicked = true; };
    QWidget* button = WidgetOf(form->SpeedButtonIns);
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    QApplication::processEvents();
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
    QPaintEvent paint(WidgetOf(form)->rect());
    QApplication::sendEvent(WidgetOf(form), &paint);
    EXPECT_EQ(errors.size(), 2u) << "no box may open inside the paint";
    QApplication::processEvents();
    EXPECT_EQ(errors.back(), "paint failed");
}

// Whatever a handler throws, the user sees a box that says what it was.
TEST_F(Window, TheErrorBoxOfAFailingHandlerIsNeverEmpty) {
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
    Application->OnException = nullptr;
    for (const Case& c : cases) {
        form->SpeedButtonDup->OnClick = [&c](TObject*) { c.thrower(); };
        SeenMessageBox seen;
        const std::unique_ptr<QTimer> answer(AnswerNextMessageBox(BoxAnswer::ClickOk, seen));
        form->SpeedButtonDup->Click();
        EXPECT_FALSE(answer->isActive()) << c.what << ": no box was shown";
        EXPECT_EQ(seen.text.toStdString(), c.shown) << c.what;
        EXPECT_EQ(seen.icon, QMessageBox::Critical) << c.what;
    }
}

// A control drawn while its window paints is painted in that same pass, so it
// must know the window is painting however deep it sits; a control outside
// the window never does.
TEST_F(Window, ControlsKnowWhenTheirWindowPaints) {
    TImage loose(nullptr);
    std::vector<bool> seen;
    form->OnPaint = [&](TObject*) {
        seen = {form->Painting(), form->GroupBoxDisplay->Painting(), form->ImageDisplay->Painting(),
                form->ListBoxFrames->Painting(), loose.Painting()};
    };
    QPaintEvent paint(WidgetOf(form)->rect());
    QApplication::sendEvent(WidgetOf(form), &paint);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_FALSE(form->Painting());
    EXPECT_FALSE(form->ImageDisplay->Painting());
}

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
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    Application->ShowException(EOutOfResources("Unable to insert a line"));
    EXPECT_EQ(text, "Unable to insert a line.");
    EXPECT_EQ(title, "VORKAN");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
}

} // namespace
