// Sequences of commands on the real main window (offscreen): button clicks,
// keys, mouse edits, Load, Merge and Save with the file dialogs answered here,
// Clear with its question answered here, and the clipboard. A plain model of
// the lines and the current line, following each command's rule as the user
// is told it, must match the window after every step, and so must FrameBytes
// (the parse of the current line), the reported errors and the dialogs' names.
//
// One window serves the whole run and every input leaves it as it found it,
// so an input does the same alone as in the run. The display draws from a
// segment sheet of one pixel a cell: the commands are under test here, and
// full-size drawing after every step took most of the time.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/UnitMain.h"
#include "platform/qt/QtNative.h"
#include "tests/AllLines.h"
#include "tests/OffscreenApplication.h"
#include "tests/ReferenceLines.h"
#include "tests/fuzz/ReferenceFrameLine.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kBlank = reference::FormatLine(std::vector<uint8_t>(FrameSize, 0));

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "command_fuzz: %s\n", what.c_str());
    std::abort();
}

// ---------------------------------------------------------------- reference rules

using reference::SplitLines;
using reference::TextForm;

std::string Rolled(const std::string& line, bool left) {
    std::vector<uint8_t> b = reference::ParseLine(line);
    if (left)
        std::rotate(b.begin(), b.begin() + 1, b.end());
    else
        std::rotate(b.begin(), b.end() - 1, b.end());
    return reference::FormatLine(b);
}

// What each command leaves, by the rules the user is told, for the window as
// it always is between steps: n >= 1 lines and line `cur` current.
struct Model {
    Lines lines;
    int cur = 0;
    std::string openName, saveName; // FileName of the two dialogs

    int n() const { return static_cast<int>(lines.size()); }
    const std::string& Current() const { return lines[size_t(cur)]; }

    // Ins and Dup: the new line comes right after the current one and is current.
    void Ins() { AddAfterCurrent(kBlank); }
    void Dup() { AddAfterCurrent(Current()); }
    // The last frame stays; the line after the deleted one is current, or
    // the new last line.
    void Del() {
        if (n() == 1)
            return;
        lines.erase(lines.begin() + cur);
        cur = std::min(cur, n() - 1);
    }
    // The current line changes places with its neighbour and stays current;
    // in a sequence of fewer than three frames no line moves.
    void Up() {
        if (n() >= 3 && cur > 0) {
            std::swap(lines[size_t(cur - 1)], lines[size_t(cur)]);
            --cur;
        }
    }
    void Down() {
        if (n() >= 3 && cur < n() - 1) {
            std::swap(lines[size_t(cur + 1)], lines[size_t(cur)]);
            ++cur;
        }
    }
    // < and > step round: before the first is the last, after the last the first.
    void Prev() { cur = (cur + n() - 1) % n(); }
    void Next() { cur = (cur + 1) % n(); }
    // The current frame's nine bytes rotate; the line is written canonically.
    void Roll(bool left) { lines[size_t(cur)] = Rolled(Current(), left); }
    // The lines rotate under the current index, which stays.
    void ListU() { std::rotate(lines.begin(), lines.begin() + 1, lines.end()); }
    void ListD() { std::rotate(lines.rbegin(), lines.rbegin() + 1, lines.rend()); }
    // The lines in the opposite order. A current first line goes with its
    // line to the end; any other current line gives way to the first line.
    void Reverse() {
        std::reverse(lines.begin(), lines.end());
        cur = cur == 0 ? n() - 1 : 0;
    }
    // Clear, and a Load of a file with no lines: one blank frame.
    void StartAnew() {
        lines = {kBlank};
        cur = 0;
    }
    void Load(const Lines& file) {
        if (file.empty())
            return StartAnew();
        lines = file;
        cur = 0;
    }
    void Merge(const Lines& file) { lines.insert(lines.end(), file.begin(), file.end()); }

private:
    void AddAfterCurrent(const std::string& line) {
        lines.insert(lines.begin() + cur + 1, line);
        ++cur;
    }
};

// ---------------------------------------------------------------- the input

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ == end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    int16_t Int16() {
        const int lo = Byte();
        return static_cast<int16_t>(lo | (Byte() << 8));
    }
    std::string Bytes(size_t count) {
        count = std::min(count, size_t(end_ - p_));
        std::string s(reinterpret_cast<const char*>(p_), count);
        p_ += count;
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// A line as a file could bring it: never a zero byte or a line end.
std::string AsLineText(std::string s) {
    for (char& c : s)
        if (c == '\0' || c == '\r' || c == '\n')
            c = static_cast<char>(c ^ 0x40);
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c + 32);
    return s;
}

std::string StartingLine(Input& in) {
    const uint8_t kind = in.Byte() % 7;
    switch (kind) {
    case 0: { // canonical
        const std::string b = in.Bytes(FrameSize);
        return reference::FormatLine(std::vector<uint8_t>(b.begin(), b.end()));
    }
    case 1: { // lower-case digits and a comment after them
        const std::string b = in.Bytes(FrameSize);
        return Lower(reference::FormatLine(std::vector<uint8_t>(b.begin(), b.end()))) + " ; frame";
    }
    case 2: { // cut short
        const std::string b = in.Bytes(FrameSize);
        return reference::FormatLine(std::vector<uint8_t>(b.begin(), b.end()))
            .substr(0, in.Byte() % 38);
    }
    case 3: // free text
        return AsLineText(in.Bytes(in.Byte() % 48));
    case 4:
        return "";
    case 5: { // bytes 128 to 255
        std::string s = in.Bytes(in.Byte() % 48);
        for (char& c : s)
            c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
        return s;
    }
    default: { // a long line that starts as a frame line
        const std::string b = in.Bytes(FrameSize);
        return reference::FormatLine(std::vector<uint8_t>(b.begin(), b.end())) +
               std::string(size_t(in.Byte()) * 8, 'x');
    }
    }
}

// ---------------------------------------------------------------- the window

struct Run {
    std::string dir; // under /dev/shm when there is one: Save syncs its file
    std::string source, target, missing;
    // What the next file dialog answers: a path, or empty for cancel.
    std::string answer;
    const TOpenDialog* asked = nullptr;
    bool askedSaving = false;
    TBoxAnswer boxAnswer = TBoxAnswer::No;
    int boxes = 0;
    std::vector<std::string> errors;
};

Run* run = nullptr;

TListBoxStrings& Items() {
    return *FormMain->ListBoxFrames->Items();
}

Lines WindowLines() {
    return All(Items());
}

std::string Show(const Lines& lines, int cur) {
    std::string s = "current " + std::to_string(cur) + ":";
    for (const auto& l : lines)
        s += "\n  [" + l + "]";
    return s;
}

// The window's lines, compared where they are: Check runs after every step.
bool WindowHolds(const Lines& lines) {
    if (size_t(Items().Count()) != lines.size())
        return false;
    for (size_t i = 0; i < lines.size(); ++i)
        if (Items().Line(int(i)) != lines[i])
            return false;
    return true;
}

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

// Every property, after every step. `expectedError` is the start of the one
// message the step must report, or empty for none.
void Check(const Model& m, const char* step, const std::string& expectedError) {
    auto fail = [&](const std::string& what) {
        Fail(std::string(step) + ": " + what + "\nwindow " +
             Show(WindowLines(), Items().ItemIndex()) + "\nmodel " + Show(m.lines, m.cur));
    };
    const int n = Items().Count(), cur = Items().ItemIndex();
    if (n == 0)
        fail("the list is empty");
    if (cur < 0 || cur >= n)
        fail("the current index is out of range");
    const std::vector<uint8_t> parsed = reference::ParseLine(Items().Line(cur));
    if (!std::equal(parsed.begin(), parsed.end(), FrameBytes))
        fail("FrameBytes is not the parse of the current line");
    if (!WindowHolds(m.lines))
        fail("the lines differ from the model's");
    if (cur != m.cur)
        fail("the current index differs from the model's");
    if (expectedError.empty() && !run->errors.empty())
        fail("unexpected error: " + run->errors.front());
    if (!expectedError.empty() &&
        (run->errors.size() != 1 || run->errors.front().rfind(expectedError, 0) != 0))
        fail("expected one error starting with " + expectedError + ", got " +
             std::to_string(run->errors.size()) +
             (run->errors.empty() ? std::string() : ": " + run->errors.front()));
    if (FormMain->OpenDialogSeq->FileName != m.openName)
        fail("the open dialog's name is " + FormMain->OpenDialogSeq->FileName);
    if (FormMain->SaveDialogSeq->FileName != m.saveName)
        fail("the save dialog's name is " + FormMain->SaveDialogSeq->FileName);
    run->errors.clear();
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

void RemoveFiles() {
    if (run && !run->dir.empty())
        std::filesystem::remove_all(run->dir);
}

// What an input finds: no lines, no file names, an empty clipboard. Freeing
// what the last input made also keeps libFuzzer from taking the window's
// lines for a leak and running the input again under the leak checker.
void ForgetTheInput() {
    Items().Clear();
    AnsiString().swap(FormMain->OpenDialogSeq->FileName);
    AnsiString().swap(FormMain->SaveDialogSeq->FileName);
    QGuiApplication::clipboard()->clear();
    std::vector<std::string>().swap(run->errors);
    QApplication::processEvents(); // timers and posted events the steps left
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    new OffscreenApplication(*argv); // lives for the run, reached through Application
    Application->Title = "VORKAN";
    Application->CreateForm(FormMain);
    FormMain->ImageSegments->Bitmap()->SetSize(9, 1);

    run = new Run;
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/command_fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("no folder for the files");
    run->dir = pattern;
    run->source = run->dir + "/source.txt";
    run->target = run->dir + "/saved.txt";
    run->missing = run->dir + "/no such folder/file.txt";
    std::atexit(RemoveFiles);

    Application->OnException = [](const Exception& e) { run->errors.push_back(e.Message()); };
    Application->OnMessageBox = [](const AnsiString& text, const AnsiString& caption,
                                   TBoxButtons buttons, TBoxIcon icon) {
        if (text != "Are you sure?" || caption != "Confirm" || buttons != TBoxButtons::YesNo ||
            icon != TBoxIcon::None)
            Fail("an unexpected question: " + text);
        ++run->boxes;
        return run->boxAnswer;
    };
    Application->OnFileDialog = [](const TOpenDialog& dialog, bool saving) {
        run->asked = &dialog;
        run->askedSaving = saving;
        return AnsiString(run->answer);
    };
    ForgetTheInput();
    return 0;
}

// Input: the number of starting lines, each line (a kind byte and its bytes),
// the current index, then steps until the input ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Model m;
    const int count = 1 + in.Byte() % 6;
    for (int i = 0; i < count; ++i)
        m.lines.push_back(StartingLine(in));
    m.cur = in.Byte() % count;

    for (const auto& l : m.lines)
        Items().Add(l);
    Items().SetItemIndex(m.cur);
    CallHandler([] { FormMain->FormPaint(FormMain); });
    Check(m, "start", "");

    // A short sequence from a fresh start reaches every state that matters;
    // longer ones only cost time.
    for (int steps = 0; steps < 32 && !in.Empty(); ++steps)
        Step(m, in);
    ForgetTheInput();
    return 0;
}
