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
//
// The model, the input reader and the steps are in CommandSteps.h and
// CommandSteps.cpp; here are the starting lines, the check after every step
// and the run's window and files.
#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/UnitMain.h"
#include "tests/AllLines.h"
#include "tests/OffscreenApplication.h"
#include "tests/fuzz/CommandSteps.h"

namespace command_fuzz {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "command_fuzz: %s\n", what.c_str());
    std::abort();
}

// ---------------------------------------------------------------- the starting lines

namespace {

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

} // namespace

// ---------------------------------------------------------------- the window

Run* run = nullptr;

TListBoxStrings& Items() {
    return *FormMain->ListBoxFrames->Items();
}

namespace {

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

} // namespace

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

namespace {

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
} // namespace command_fuzz

using namespace command_fuzz;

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
