// command_fuzz's steps: each button, key, mouse edit and file command on the
// real window, the same command's rule applied to the model, and the check.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/UnitMain.h"
#include "platform/qt/QtNative.h"
#include "tests/AllLines.h"
#include "tests/ReferenceLines.h"
#include "tests/fuzz/CommandSteps.h"

namespace command_fuzz {
namespace {

using reference::SplitLines;
using reference::TextForm;

// Plain system calls: a stream's buffer is a fresh allocation each time,
// which under the address sanitizer costs more than the write.
void WriteFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written =
        fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (fd < 0 || close(fd) != 0 || !written)
        Fail("could not write " + path);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    close(fd);
    return bytes;
}

void Click(TSpeedButton* button) {
    button->Click(); // through the handler's error display, as a click runs it
}

// Segment under (X, Y) by the fixed layout and the map picture: digit and bit.
bool SegmentAt(int X, int Y, int& digit, int& bit) {
    const TBitmap* map = FormMain->ImageSel->Bitmap();
    const int r = Y - 35;
    if (r < 0 || r >= 70)
        return false;
    const int d = (X - 25) / 68;
    if (d < 0 || d > 8)
        return false;
    const int c = (X - 25) - 68 * d;
    if (c < 0 || c >= map->Width() || r >= map->Height())
        return false;
    const int v = map->ScanLine(r)[c];
    if (v == 0 || v > 8)
        return false;
    digit = d;
    bit = v - 1;
    return true;
}

void MouseStep(Model& m, Input& in, bool down) {
    const uint8_t flags = in.Byte();
    const int X = in.Int16() % 700, Y = in.Int16() % 200; // around the display, and off it
    TShiftState shift;
    if (flags & 1)
        shift << ssLeft;
    if (flags & 2)
        shift << ssRight;
    if (flags & 4)
        shift << ssMiddle;
    if (flags & 8)
        shift << ssShift;
    if (flags & 16)
        shift << ssCtrl;
    TImage* image = FormMain->ImageDisplay;
    if (down) {
        const TMouseButton button = TMouseButton((flags >> 5) % 3);
        CallHandler([&] { image->OnMouseDown(image, button, shift, X, Y); });
    } else {
        CallHandler([&] { image->OnMouseMove(image, shift, X, Y); });
    }
    // Left lights the segment under the pointer, right darkens it and wins
    // over left; the line is written only when its frame changes.
    int digit = 0, bit = 0;
    if ((flags & 3) && SegmentAt(X, Y, digit, bit)) {
        std::vector<uint8_t> b = reference::ParseLine(m.Current());
        const bool lit = (b[size_t(digit)] >> bit) & 1;
        const bool wanted = !(flags & 2);
        if (lit != wanted) {
            b[size_t(digit)] ^= uint8_t(1u << bit);
            m.lines[size_t(m.cur)] = reference::FormatLine(b);
        }
    }
    Check(m, down ? "mouse down" : "mouse move", "");
}

// A key through the list's key handler, any code and modifiers.
void KeyStep(Model& m, Input& in) {
    const uint8_t pick = in.Byte();
    const uint8_t flags = in.Byte();
    // Mostly the codes near the shortcuts, sometimes any 16-bit code.
    uint16_t key = pick < 200 ? uint16_t(30 + pick % 20) : uint16_t(in.Int16());
    const uint16_t sent = key;
    TShiftState shift;
    if (flags & 1)
        shift << ssShift;
    if (flags & 2)
        shift << ssCtrl;
    if (flags & 4)
        shift << ssAlt;
    TListBox* box = FormMain->ListBoxFrames;
    CallHandler([&] { box->OnKeyDown(box, key, shift); });
    bool taken = true;
    switch (sent) {
    case 37:
        m.Roll(true);
        break;
    case 38:
        m.Prev();
        break;
    case 39:
        m.Roll(false);
        break;
    case 40:
        m.Next();
        break;
    case 45:
        shift.Contains(ssShift) ? m.Dup() : m.Ins();
        taken = false;
        break;
    case 46:
        m.Del();
        taken = false;
        break;
    default:
        taken = false;
        break;
    }
    if (key != (taken ? 0 : sent))
        Fail("the key handler left key " + std::to_string(key) + " for code " +
             std::to_string(sent));
    Check(m, "key", "");
}

// A real key press on the list: the key handler first, then the list's own
// moves. Home and End go to the first and the last line; the page keys and
// typed characters may pick any line but change none.
void RealKeyStep(Model& m, Input& in) {
    static const int keys[] = {Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                               Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
                               Qt::Key_Insert, Qt::Key_Delete, Qt::Key_D,      Qt::Key_Return};
    const uint8_t pick = in.Byte();
    const int key = keys[pick % std::size(keys)];
    const bool withShift = pick & 0x80;
    QString text;
    if (key == Qt::Key_D)
        text = withShift ? "D" : "d";
    QKeyEvent event(QEvent::KeyPress, key, withShift ? Qt::ShiftModifier : Qt::NoModifier, text);
    QApplication::sendEvent(WidgetOf(FormMain->ListBoxFrames), &event);
    switch (key) {
    case Qt::Key_Home:
        m.cur = 0;
        break;
    case Qt::Key_End:
        m.cur = m.n() - 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_D:
        m.cur = Items().ItemIndex();
        break;
    case Qt::Key_Up:
        m.Prev();
        break;
    case Qt::Key_Down:
        m.Next();
        break;
    case Qt::Key_Left:
        m.Roll(true);
        break;
    case Qt::Key_Right:
        m.Roll(false);
        break;
    case Qt::Key_Insert:
        withShift ? m.Dup() : m.Ins();
        break;
    case Qt::Key_Delete:
        m.Del();
        break;
    default:
        break;
    }
    Check(m, "real key", "");
}

// Load and Merge read a file made here, or a missing one, or are cancelled.
void OpenStep(Model& m, Input& in, bool merge) {
    const uint8_t how = in.Byte();
    const std::string bytes = in.Bytes(in.Byte());
    WriteFile(run->source, bytes);
    run->answer = how % 8 == 0 ? "" : how % 8 == 1 ? run->missing : run->source;
    run->asked = nullptr;
    Click(merge ? FormMain->SpeedButtonMerge : FormMain->SpeedButtonLoad);
    if (run->asked != FormMain->OpenDialogSeq || run->askedSaving)
        Fail("Load and Merge ask through the open dialog");
    std::string error;
    if (run->answer == run->missing) {
        m.openName = run->answer;
        error = "Cannot open file \"" + run->missing + "\". ";
    } else if (!run->answer.empty()) {
        const Lines file = SplitLines(bytes);
        if (merge)
            m.Merge(file);
        else
            m.Load(file);
        m.openName = m.saveName = run->answer;
    }
    Check(m, merge ? "merge" : "load", error);
}

// Save to a file here, to a missing folder, or cancelled; a saved file holds
// the text form and loads back as the same lines.
void SaveStep(Model& m, Input& in) {
    const uint8_t how = in.Byte();
    run->answer = how % 8 == 0 ? "" : how % 8 == 1 ? run->missing : run->target;
    run->asked = nullptr;
    std::filesystem::remove(run->target);
    Click(FormMain->SpeedButtonSave);
    if (run->asked != FormMain->SaveDialogSeq || !run->askedSaving)
        Fail("Save asks through the save dialog");
    std::string error;
    if (!run->answer.empty())
        m.openName = m.saveName = run->answer;
    if (run->answer == run->missing)
        error = "Cannot create file \"" + run->missing + "\". ";
    Check(m, "save", error);
    if (run->answer != run->target)
        return;
    if (ReadFile(run->target) != TextForm(m.lines))
        Fail("the saved file is not the text form of the lines");
    TStringList back;
    back.LoadFromFile(run->target);
    if (All(back) != m.lines)
        Fail("the saved file loads back as other lines");
}

void ClipboardStep(Model& m) {
    Click(FormMain->SpeedButtonClipboard);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QByteArray held = data ? data->data("text/plain") : QByteArray();
    if (std::string(held.constData(), size_t(held.size())) != TextForm(m.lines) + "db #ff\n")
        Fail("the clipboard does not hold the text form and the terminator line");
    Check(m, "clipboard", "");
}

} // namespace

void Step(Model& m, Input& in) {
    const uint8_t op = in.Byte();
    switch (op % 24) {
    case 0:
        Click(FormMain->SpeedButtonIns);
        m.Ins();
        return Check(m, "Ins", "");
    case 1:
        Click(FormMain->SpeedButtonDup);
        m.Dup();
        return Check(m, "Dup", "");
    case 2:
        Click(FormMain->SpeedButtonDel);
        m.Del();
        return Check(m, "Del", "");
    case 3:
        Click(FormMain->SpeedButtonUp);
        m.Up();
        return Check(m, "Up", "");
    case 4:
        Click(FormMain->SpeedButtonDown);
        m.Down();
        return Check(m, "Down", "");
    case 5:
        Click(FormMain->SpeedButtonPrev);
        m.Prev();
        return Check(m, "<", "");
    case 6:
        Click(FormMain->SpeedButtonNext);
        m.Next();
        return Check(m, ">", "");
    case 7:
        Click(FormMain->SpeedButtonRollL);
        m.Roll(true);
        return Check(m, "Roll L", "");
    case 8:
        Click(FormMain->SpeedButtonRollR);
        m.Roll(false);
        return Check(m, "Roll R", "");
    case 9:
        Click(FormMain->SpeedButtonListU);
        m.ListU();
        return Check(m, "List U", "");
    case 10:
        Click(FormMain->SpeedButtonListD);
        m.ListD();
        return Check(m, "List D", "");
    case 11:
        Click(FormMain->SpeedButtonReverse);
        m.Reverse();
        return Check(m, "Reverse", "");
    case 12: {
        const bool yes = in.Byte() & 1;
        run->boxAnswer = yes ? TBoxAnswer::Yes : TBoxAnswer::No;
        run->boxes = 0;
        Click(FormMain->SpeedButtonClear);
        if (run->boxes != 1)
            Fail("Clear asked " + std::to_string(run->boxes) + " questions");
        if (yes)
            m.StartAnew();
        return Check(m, yes ? "Clear, Yes" : "Clear, No", "");
    }
    case 13: { // the user picks a line: it becomes current, then OnClick
        const int k = in.Byte() % m.n();
        Items().SetItemIndex(k);
        TListBox* box = FormMain->ListBoxFrames;
        CallHandler([box] { box->OnClick(box); });
        m.cur = k;
        return Check(m, "line picked", "");
    }
    case 14:
        return ClipboardStep(m);
    case 15:
    case 16:
        return KeyStep(m, in);
    case 17:
        return RealKeyStep(m, in);
    case 18:
        return MouseStep(m, in, true);
    case 19:
        return MouseStep(m, in, false);
    case 20:
        return OpenStep(m, in, false);
    case 21:
        return OpenStep(m, in, true);
    default:
        return SaveStep(m, in);
    }
}

} // namespace command_fuzz
