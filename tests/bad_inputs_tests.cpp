// Files that are no sequence at all, loaded through the real window: each
// loads, shows its first line and saves back as the text form of its lines.
#include "tests/FilesFixture.h"
#include "tests/ReferenceLines.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

namespace {

using reference::SplitLines;
using reference::TextForm;

AnsiString RandomBytes(size_t size, unsigned seed, unsigned low, unsigned high) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<unsigned> byte(low, high);
    AnsiString bytes(size, '\0');
    for (char& c : bytes)
        c = char(byte(random));
    return bytes;
}

// Lines of bytes 128-255 only, in the form Save writes.
AnsiString HighBytesFile() {
    AnsiString file;
    for (int line = 0; line < 300; ++line) {
        for (int b = 128 + line % 128; b < 256; ++b)
            file += char(b);
        file += "\r\n";
    }
    return file;
}

class BadInputs : public Files {
protected:
    // Load, let the window paint everything, Save: what was saved, or the
    // first message the window showed.
    AnsiString LoadShowAndSave(const AnsiString& in, const AnsiString& out) {
        errors.clear();
        Load(Path(in).c_str());
        drive::ProcessEvents(); // the list and the display paint
        if (!errors.empty())
            return "load: " + errors.front();
        if (Lines().ItemIndex() != 0)
            return "line " + std::to_string(Lines().ItemIndex()) + " current after the load";
        // The first row shows its line's start, as wide as any screen.
        const AnsiString shown = drive::RowText(*form->ListBoxFrames, 0);
        const AnsiString line = Lines().Get(0);
        if (!line.starts_with(shown) || shown.size() < std::min<size_t>(line.size(), 1000))
            return "the first row shows " + std::to_string(shown.size()) + " characters";
        Save(Path(out).c_str());
        if (!errors.empty())
            return "save: " + errors.front();
        return Read(out);
    }
};

TEST_F(BadInputs, LoadShowAndSaveTheirTextForm) {
    struct Case {
        const char* what;
        AnsiString bytes;
        bool savedAsIs; // already the text form: CR LF after every line, no zero byte
    } cases[] = {
        {"random bytes", RandomBytes(1 << 16, 1, 0, 255), false},
        {"random bytes, no zero byte", RandomBytes(1 << 16, 2, 1, 255), false},
        {"random line ends and high bytes",
         RandomBytes(1 << 16, 3, 10, 13) + RandomBytes(1 << 12, 4, 128, 255), false},
        {"bytes 128-255", HighBytesFile(), true},
        {"one line of 1 MB", RandomBytes(1 << 20, 6, 14, 255) + "\r\n", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const AnsiString in = "in" + std::to_string(n) + ".txt";
        const AnsiString out = "out" + std::to_string(n++) + ".txt";
        Write(in, c.bytes);
        const std::vector<AnsiString> lines = SplitLines(c.bytes);
        ASSERT_FALSE(lines.empty()) << c.what << ": a case that loads nothing shows nothing";
        const AnsiString saved = LoadShowAndSave(in, out);
        EXPECT_EQ(All(Lines()), lines) << c.what;
        EXPECT_EQ(saved, TextForm(lines)) << c.what;
        if (c.savedAsIs) {
            EXPECT_EQ(saved, c.bytes) << c.what;
        }
    }
}

// The text form of the first `size` bytes of a file of CR LF lines.
AnsiString FormOfStart(const AnsiString& file, size_t size) {
    AnsiString start = file.substr(0, size);
    if (start.empty() || start.ends_with("\r\n"))
        return start;
    return start + (start.back() == '\r' ? "\n" : "\r\n");
}

// Another thread keeps writing the file while the window loads it: it
// appends the lines of one fixed text in pieces and now and then cuts the
// file back to a random length. Every byte the file ever holds at an offset
// is that text's byte there, so whatever a load reads is a start of the
// text, and the lines loaded are the lines of that start.
TEST_F(BadInputs, AFileThatChangesWhileItIsRead) {
    AnsiString text;
    for (int i = 0; text.size() < (8 << 20); ++i)
        text += "line " + std::to_string(i) + " " + AnsiString(size_t(i % 70), 'x') + "\r\n";
    Write("moving.txt", text.substr(0, 1 << 20));

    std::atomic<bool> stop = false;
    std::thread writer([&] {
        std::mt19937 random(5);
        const std::filesystem::path path = FsPath(Path("moving.txt"));
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        size_t size = 1 << 20;
        while (!stop) {
            if (size >= text.size() || random() % 16 == 0) {
                size = std::uniform_int_distribution<size_t>(0, size)(random);
                std::error_code ignored;
                std::filesystem::resize_file(path, size, ignored);
            }
            const size_t piece = std::min(text.size() - size, size_t(1) + random() % 65536);
            file.seekp(std::streamoff(size));
            if (file.write(text.data() + size, std::streamsize(piece)).flush())
                size += piece;
            file.clear();
        }
    });

    std::set<size_t> sizes;
    for (int round = 0; round < 20; ++round) {
        const AnsiString out = "out" + std::to_string(round) + ".txt";
        const AnsiString saved = LoadShowAndSave("moving.txt", out);
        sizes.insert(saved.size());
        if (All(Lines()) == std::vector<AnsiString>{BlankFrameLine})
            continue; // read while the file was empty: a new sequence
        bool aStart = false;
        for (size_t back = 0; back <= 2 && back < saved.size(); ++back)
            aStart = aStart || FormOfStart(text, saved.size() - back) == saved;
        EXPECT_TRUE(aStart) << "round " << round << ": " << saved.size()
                            << " bytes saved are no start of the text"
                            << (saved.rfind("load: ", 0) == 0 ? ", " + saved : "");
    }
    stop = true;
    writer.join();
    std::printf("20 loads of a changing file saved %zu different lengths\n", sizes.size());
}

} // namespace
