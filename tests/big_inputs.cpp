// Two large files through the real window, each in a fresh process of its
// own: one line of 100 MB, and ten million empty lines. Each is loaded with
// the Load button, painted, and saved with the Save button; the saved file
// must be the loaded one byte for byte (both are already in the form Save
// writes). Prints the file size and the peak memory of each process.
// Run: ./build/vorkan_big_inputs [folder for the files]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/UnitMain.h"
#include "tests/ChildOutput.h"
#include "tests/OffscreenApplication.h"
#include "tests/PeakMemory.h"

namespace {

// The child: the window made as the program makes it, then Load, paint and
// Save as a user would do them. Reports "key value" lines on stdout.
int LoadPaintSave(const char* in, const char* out, char** argv) {
    OffscreenApplication application(argv);
    std::vector<AnsiString> errors;
    application.OnException = [&](const Exception& e) { errors.push_back(e.Message()); };
    application.CreateForm(FormMain);
    FormMain->Show();
    drive::ProcessEvents();

    std::printf("baseline_kib %lld\n", StatusKiB("VmRSS"));
    ResetPeakMemory(); // the peak starts afresh from here
    std::unique_ptr<drive::TModalWait> dialog = drive::AnswerNextFileDialog(in);
    FormMain->SpeedButtonLoad->Click();
    drive::ProcessEvents(); // the list and the display paint
    drive::PaintNow(*FormMain->ListBoxFrames);
    const bool loadAnswered = dialog->Answered() == 1;
    std::printf("lines %d\n", FormMain->ListBoxFrames->Items()->Count());
    std::printf("current %d\n", FormMain->ListBoxFrames->ItemIndex());
    std::printf("load_peak_kib %lld\n", StatusKiB("VmHWM"));
    std::printf("loaded_kib %lld\n", StatusKiB("VmRSS"));

    dialog = drive::AnswerNextFileDialog(out);
    FormMain->SpeedButtonSave->Click();
    std::printf("peak_kib %lld\n", StatusKiB("VmHWM"));
    const bool saveAnswered = dialog->Answered() == 1;
    dialog.reset();
    if (!loadAnswered || !saveAnswered)
        errors.push_back("a file dialog never came");
    for (const AnsiString& e : errors)
        std::printf("error %s\n", e.c_str());
    std::fflush(stdout);
    return errors.empty() ? 0 : 1;
}

// Writes `size` bytes made by `fill` (called with a buffer offset and room).
bool MakeFile(const std::string& path, size_t size,
              const std::function<void(size_t at, char* buffer, size_t room)>& fill) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<char> buffer(1 << 20);
    for (size_t at = 0; at < size; at += buffer.size()) {
        const size_t room = std::min(buffer.size(), size - at);
        fill(at, buffer.data(), room);
        std::fwrite(buffer.data(), 1, room, f);
    }
    return std::fclose(f) == 0;
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(1 << 20), bb(1 << 20);
    for (;;) {
        fa.read(ba.data(), std::streamsize(ba.size()));
        fb.read(bb.data(), std::streamsize(bb.size()));
        if (fa.gcount() != fb.gcount() ||
            std::memcmp(ba.data(), bb.data(), size_t(fa.gcount())) != 0)
            return false;
        if (fa.gcount() == 0)
            return true;
    }
}

// Runs this program on one file in a child process; gives its report.
std::string RunChild(const std::string& in, const std::string& out, int* status) {
    return ChildOutput(
        [&](int report) {
            dup2(report, STDOUT_FILENO);
            close(report);
            execl("/proc/self/exe", "vorkan_big_inputs", "--one", in.c_str(), out.c_str(), nullptr);
            return 127;
        },
        status);
}

long long Field(const std::string& report, const std::string& key) {
    const size_t at = report.find(key + " ");
    return at == std::string::npos ? -1 : std::atoll(report.c_str() + at + key.size() + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--one") == 0)
        return LoadPaintSave(argv[2], argv[3], argv);

    std::string folder = argc > 1 ? argv[1] : "";
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorkan-big-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
    }

    struct Case {
        const char* what;
        size_t size;
        long long lines;
        std::function<void(size_t, char*, size_t)> fill;
    };
    constexpr size_t kLineBytes = 100'000'000;
    constexpr size_t kEmptyLines = 10'000'000;
    const Case cases[] = {
        // Every byte value but the zero byte and the line ends, then CR LF.
        {"one line of 100 MB", kLineBytes + 2, 1,
         [](size_t at, char* b, size_t room) {
             static const std::string kValues = [] {
                 std::string v;
                 for (int c = 1; c < 256; ++c)
                     if (c != '\r' && c != '\n')
                         v += char(c);
                 return v;
             }();
             for (size_t i = 0; i < room; ++i) {
                 const size_t pos = at + i;
                 b[i] = pos < kLineBytes    ? kValues[pos % kValues.size()]
                        : pos == kLineBytes ? '\r'
                                            : '\n';
             }
         }},
        {"ten million empty lines", 2 * kEmptyLines, (long long)kEmptyLines,
         [](size_t at, char* b, size_t room) {
             for (size_t i = 0; i < room; ++i)
                 b[i] = (at + i) % 2 == 0 ? '\r' : '\n';
         }},
    };

    bool ok = true;
    for (const Case& c : cases) {
        const std::string in = folder + "/in.txt", out = folder + "/out.txt";
        if (!MakeFile(in, c.size, c.fill)) {
            std::printf("%s: the file could not be made in %s\n", c.what, folder.c_str());
            return 1;
        }
        int status = 0;
        const std::string report = RunChild(in, out, &status);
        const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const bool same = ended && SameBytes(in, out);
        const bool counted = Field(report, "lines") == c.lines && Field(report, "current") == 0;
        const double mb = 1024.0 / 1e6;
        const double base = double(Field(report, "baseline_kib")) * mb;
        const double peak = double(Field(report, "peak_kib")) * mb;
        const double loadPeak = double(Field(report, "load_peak_kib")) * mb;
        const double held = double(Field(report, "loaded_kib")) * mb;
        const double size = double(c.size) / 1e6;
        std::printf("%s: file %.0f MB; window alone %.0f MB; after the load %.0f MB "
                    "(%.0f MB over, %.1fx the file); peak %.0f MB during load and paint, "
                    "%.0f MB through the save (%.0f MB over, %.1fx the file)\n",
                    c.what, size, base, held, held - base, (held - base) / size, loadPeak, peak,
                    peak - base, (peak - base) / size);
        if (!ended)
            std::printf("  FAILED: the process ended with status %d\n%s", status, report.c_str());
        else if (!counted)
            std::printf("  FAILED: lines or current line wrong\n%s", report.c_str());
        else if (!same)
            std::printf("  FAILED: the saved file differs from the loaded one\n");
        // The file's bytes at most three times over (read, held, written
        // out) and 64 bytes for each line: the view holds no copy of a line.
        const double bound = 3 * size + 64e-6 * double(c.lines);
        const bool small = peak - base < bound;
        if (ended && !small)
            std::printf("  FAILED: over %.0f MB\n", bound);
        ok = ok && ended && counted && same && small;
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
    if (argc <= 1)
        rmdir(folder.c_str());
    std::printf("%s\n", ok ? "all loaded, painted and saved back byte for byte" : "FAILED");
    return ok ? 0 : 1;
}
