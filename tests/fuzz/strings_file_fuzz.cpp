// Arbitrary bytes as a sequence file: reading it never fails, gives exactly the
// lines between line ends up to the first zero byte, and what is saved of them
// reads back as the same lines.
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Classes.h"
#include "tests/AllLines.h"
#include "tests/ReferenceLines.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "strings_file_fuzz: %s\n", what);
    std::abort();
}

AnsiString ReadBytes(const AnsiString& path) {
    AnsiString bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        Fail("the saved file cannot be opened");
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

void WriteBytes(const AnsiString& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        Fail("the input file cannot be written");
}

// One folder for the whole run, removed when the run ends. Saving syncs the
// file to disk, which in a memory file system costs next to nothing.
const QTemporaryDir& Folder() {
    static const QTemporaryDir folder(QDir("/dev/shm").exists()
                                          ? QStringLiteral("/dev/shm/strings_file_fuzz-XXXXXX")
                                          : QDir::tempPath() + "/strings_file_fuzz-XXXXXX");
    if (!folder.isValid())
        Fail("no temporary folder");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AnsiString input = Folder().filePath("input.txt").toLocal8Bit().toStdString();
    const AnsiString saved = Folder().filePath("saved.txt").toLocal8Bit().toStdString();
    WriteBytes(input, data, size);

    TStringList list;
    list.Add("a line the file replaces");
    try {
        list.LoadFromFile(input);
    } catch (const Exception& e) {
        Fail(("reading failed: " + e.Message()).c_str());
    }
    const std::vector<AnsiString> expected =
        reference::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    if (All(list) != expected)
        Fail("the lines read differ from the lines between line ends");

    const AnsiString textForm = reference::TextForm(expected);
    if (list.Text() != textForm)
        Fail("the text form is not every line followed by CR LF");

    try {
        list.SaveToFile(saved);
    } catch (const Exception& e) {
        Fail(("saving failed: " + e.Message()).c_str());
    }
    if (ReadBytes(saved) != textForm)
        Fail("the saved file is not the text form");

    TStringList again;
    try {
        again.LoadFromFile(saved);
    } catch (const Exception& e) {
        Fail(("reading the saved file failed: " + e.Message()).c_str());
    }
    if (All(again) != expected)
        Fail("the saved file reads back as other lines");
    return 0;
}
