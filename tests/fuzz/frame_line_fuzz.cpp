// Arbitrary lines as the current frame of the real main window (offscreen):
// LoadFrame never fails and reads the fixed columns, StoreFrame always writes
// the 38-character canonical line, and reading that line gives the same bytes.
// Neither touches another line or moves the current index.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/UnitMain.h"
#include "tests/AllLines.h"
#include "tests/OffscreenApplication.h"
#include "tests/fuzz/ReferenceFrameLine.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "frame_line_fuzz: %s\n", what);
    std::abort();
}

std::vector<uint8_t> Buffer() {
    return std::vector<uint8_t>(FrameBytes, FrameBytes + FrameSize);
}

// Runs one of the two members and checks that only the current line may change.
template <class Member> void Run(Member member, const char* name, const AnsiString& currentAfter) {
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    const int current = items.ItemIndex();
    std::vector<AnsiString> expected = All(items);
    expected[static_cast<size_t>(current)] = currentAfter;
    try {
        (FormMain->*member)();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.Message().c_str());
        Fail("a frame routine failed");
    }
    if (items.ItemIndex() != current)
        Fail("the current index moved");
    if (All(items) != expected)
        Fail("the list holds other lines than expected");
}

void LoadAndCheck(const AnsiString& line) {
    Run(&TFormMain::LoadFrame, "LoadFrame", line);
    if (Buffer() != reference::ParseLine(line))
        Fail("LoadFrame read other bytes than the columns hold");
}

void StoreAndCheck() {
    const std::vector<uint8_t> bytes = Buffer();
    const AnsiString canonical = reference::FormatLine(bytes);
    if (canonical.size() != 38)
        Fail("the reference line is not 38 characters");
    Run(&TFormMain::StoreFrame, "StoreFrame", canonical);
    if (Buffer() != bytes)
        Fail("StoreFrame changed the frame buffer");
    LoadAndCheck(canonical);
    if (Buffer() != bytes)
        Fail("the stored line reads back as other bytes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    new OffscreenApplication(*argv); // lives for the run, reached through Application
    Application->Title = "VORKAN";
    Application->CreateForm(FormMain);
    return 0;
}

// Input: one byte for the shape of the list (1 to 4 lines, which one is
// current), then the current line. Its first nine bytes are also stored as a
// frame of their own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int count = 1 + data[0] % 4;
    const int current = (data[0] / 4) % count;
    const AnsiString line(reinterpret_cast<const char*>(data + 1), size - 1);

    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    items.Clear();
    for (int i = 0; i < count; ++i)
        items.Add(i == current ? line : "other line " + std::to_string(i));
    items.SetItemIndex(current);

    LoadAndCheck(line);
    StoreAndCheck();

    std::memset(FrameBytes, 0, FrameSize);
    std::memcpy(FrameBytes, line.data(), line.size() < FrameSize ? line.size() : FrameSize);
    StoreAndCheck();
    return 0;
}
