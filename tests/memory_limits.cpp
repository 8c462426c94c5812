// The window when memory runs out, at a sweep of address-space limits, each
// in a process of its own: the limit is set once the window and its sequence
// are made, a little above what the process holds, then one command runs.
// At every limit the command either does its work or says why not ("Out of
// memory", "Unable to insert a line") and leaves the sequence, the current
// line, the dialogs' file names and the files as they were; the process
// never ends by it. Save and Clipboard write a sequence of 40 MB; Load and
// Merge take two million empty lines over a small sequence, as many lines as
// the memory allows, so the list and its view change when little is left.
// Run: ./build/vorkan_memory_limits [folder for the files]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/UnitMain.h"
#include "tests/ChildOutput.h"
#include "tests/OffscreenApplication.h"
#include "tests/PeakMemory.h"

namespace {

constexpr const char* kFrame = "db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#7F";
// The sequence of Save and Clipboard: 40 MB as text.
constexpr int kFrames = 1'000'000;
// The file of Load and Merge: empty lines, one byte each.
constexpr long kEmptyLines = 2'000'000;
// A child takes well under a second; one that runs for minutes is stuck, and
// is shown where it stands.
constexpr int kChildSeconds = 120;
constexpr const char* kSmallText = "db #01\r\ndb #02\r\ndb #03\r\n";

// What the window holds, as a line of text the parent compares.
std::string State() {
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    const int n = items.Count();
    return "lines " + std::to_string(n) + " current " + std::to_string(items.ItemIndex()) +
           " first \"" + (n ? items.Get(0) : "") + "\" last \"" + (n ? items.Get(n - 1) : "") +
           "\"";
}

// No new memory beyond `marginMiB` over what the process holds now.
bool LimitMemory(long long marginMiB) {
    const long long held = StatusKiB("VmSize") * 1024;
    const rlim_t limit = rlim_t(held + marginMiB * 1024 * 1024);
    const rlimit value{limit, limit};
    return held > 0 && setrlimit(RLIMIT_AS, &value) == 0;
}

// The child: builds the window, the sequence and the limit, then runs one
// command as the user would and reports what it said and what the window
// holds before and after.
int RunCommand(const std::string& command, long long marginMiB, const std::string& folder,
               char** argv) {
    OffscreenApplication application(argv);
    std::vector<AnsiString> said;
    application.OnException = [&](const Exception& e) { said.push_back(e.Message()); };
    AnsiString chosen;
    application.OnFileDialog = [&](const TOpenDialog&, bool) { return chosen; };
    application.CreateForm(FormMain);
    FormMain->Show();
    drive::ProcessEvents();

    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    // The sequence is loaded, as a user has it: its lines are all the heap
    // holds, with no freed room in it for what the command asks.
    chosen = folder + (command == "save" || command == "clipboard" ? "/frames.txt" : "/small.txt");
    FormMain->SpeedButtonLoad->Click();
    items.SetItemIndex(1);
    TSpeedButton* button = command == "save"        ? FormMain->SpeedButtonSave
                           : command == "clipboard" ? FormMain->SpeedButtonClipboard
                           : command == "load"      ? FormMain->SpeedButtonLoad
                                                    : FormMain->SpeedButtonMerge;
    chosen = folder + (command == "save" ? "/saved.txt" : "/empty-lines.txt");
    drive::ProcessEvents();
    std::printf("before %s\n", State().c_str());
    std::printf("dialog-before \"%s\"\n", FormMain->SaveDialogSeq->FileName.c_str());
    std::fflush(stdout);
    if (!LimitMemory(marginMiB)) {
        std::printf("said the limit was not taken\n");
        return 1;
    }
    button->Click();
    drive::ProcessEvents(); // the list and the display paint
    std::printf("said %s\n", said.empty() ? "nothing" : ("\"" + said.front() + "\"").c_str());
    std::printf("after %s\n", State().c_str());
    std::printf("dialog-after \"%s\"\n", FormMain->SaveDialogSeq->FileName.c_str());
    std::printf("clipboard %lld\n", (long long)drive::ClipboardSize(drive::TClipboardFormat::Text));
    std::fflush(stdout);
    return 0;
}

std::string Line(const std::string& report, const std::string& key) {
    const size_t at = report.find(key + " ");
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size() + 1;
    return report.substr(from, report.find('\n', from) - from);
}

std::string RunChild(const std::string& command, long long marginMiB, const std::string& folder,
                     int* status) {
    return ChildOutput(
        [&](int report) {
            dup2(report, STDOUT_FILENO);
            close(report);
            execl("/proc/self/exe", "vorkan_memory_limits", "--one", command.c_str(),
                  std::to_string(marginMiB).c_str(), folder.c_str(), nullptr);
            return 127;
        },
        status, kChildSeconds);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

long long FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return RunCommand(argv[2], std::atoll(argv[3]), argv[4], argv);

    std::string folder = argc > 1 ? argv[1] : "";
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorkan-limits-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
    }
    const std::string saved = folder + "/saved.txt", frames = folder + "/frames.txt";
    const std::string small = folder + "/small.txt", emptyLines = folder + "/empty-lines.txt";
    std::string frameText;
    for (int i = 0; i < kFrames; ++i)
        frameText.append(kFrame).append("\r\n");
    if (!WriteFile(small, kSmallText) || !WriteFile(frames, frameText) ||
        !WriteFile(emptyLines, std::string(size_t(kEmptyLines), '\n'))) {
        std::printf("the files could not be made in %s\n", folder.c_str());
        return 1;
    }
    const long long textBytes = (long long)frameText.size();
    frameText.clear();
    frameText.shrink_to_fit();

    const std::string outOfMemory = "\"Out of memory\"", noLine = "\"Unable to insert a line\"";
    auto lines = [](long n, int current, const std::string& first, const std::string& last) {
        return "lines " + std::to_string(n) + " current " + std::to_string(current) +
               " first \"" + first + "\" last \"" + last + "\"";
    };
    const std::string loadedFrames = lines(kFrames, 1, kFrame, kFrame);
    const std::string quoted = "\"" + emptyLines + "\"";
    struct Command {
        const char* name;
        // What the command says when it cannot have the memory.
        std::set<std::string> refusals;
        // The window after the command did its work ("" for as it was).
        std::string done;
        // The save dialog's name after the work ("" for as it was); Save
        // takes the chosen name before it writes, so also when it fails.
        std::string dialogDone;
        bool dialogAlwaysTakes;
        // Whether the files, or the clipboard, hold the work done or nothing.
        std::function<bool(const std::string& report, bool worked)> rest;
    };
    const Command commands[] = {
        {"save", {outOfMemory}, "", "\"" + saved + "\"", true,
         [&](const std::string&, bool worked) {
             return FileSize(saved) == (worked ? textBytes : -1);
         }},
        {"clipboard", {outOfMemory}, "", "", false,
         [&](const std::string& report, bool worked) {
             return Line(report, "clipboard") == std::to_string(worked ? textBytes + 7 : 0);
         }},
        {"load", {outOfMemory, noLine}, lines(kEmptyLines, 0, "", ""), quoted, false,
         [](const std::string&, bool) { return true; }},
        {"merge", {outOfMemory, noLine}, lines(3 + kEmptyLines, 1, "db #01", ""), quoted, false,
         [](const std::string&, bool) { return true; }},
    };
    // MiB to spare over what the process holds when the command starts;
    // then finer steps between the last refusal and the first success.
    const long long margins[] = {0, 8, 16, 24, 32, 48, 64, 80, 96, 112, 128, 160, 192, 256, 384};
    constexpr int kFineSteps = 8;

    bool ok = true;
    for (const Command& c : commands) {
        int refused = 0, worked = 0;
        long long lastRefused = -1, firstWorked = -1;
        auto run = [&](long long margin) {
            std::remove(saved.c_str());
            int status = 0;
            const std::string report = RunChild(c.name, margin, folder, &status);
            const std::string before = Line(report, "before"), after = Line(report, "after");
            const std::string dialogBefore = Line(report, "dialog-before");
            const std::string dialogAfter = Line(report, "dialog-after");
            const std::string said = Line(report, "said");
            const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            const bool didWork = ended && said == "nothing";
            const bool asItWas =
                after == before &&
                dialogAfter == (c.dialogAlwaysTakes ? c.dialogDone : dialogBefore);
            const bool wasRefused = ended && c.refusals.count(said) && asItWas;
            const bool windowRight =
                didWork ? after == (c.done.empty() ? before : c.done) &&
                              dialogAfter == (c.dialogDone.empty() ? dialogBefore : c.dialogDone)
                        : wasRefused;
            const bool restRight = ended && c.rest(report, didWork);
            std::printf("%s with %lld MiB to spare: %s\n", c.name, margin,
                        !ended       ? "the process ended"
                        : didWork    ? "done"
                        : wasRefused ? said.c_str()
                                     : "refused, but not as it should be");
            if (!ended || !windowRight || !restRight) {
                std::printf("  FAILED (status %d%s)\n%s", status,
                            restRight ? "" : ", the file or clipboard is wrong", report.c_str());
                ok = false;
            }
            worked += didWork;
            refused += wasRefused;
            if (wasRefused)
                lastRefused = std::max(lastRefused, margin);
            if (didWork && (firstWorked < 0 || margin < firstWorked))
                firstWorked = margin;
        };
        for (long long margin : margins)
            run(margin);
        // Where the command starts to fit, memory runs out at its last
        // steps: the edge is where a failure would be least expected.
        // Narrowed down to the MiB.
        while (lastRefused >= 0 && firstWorked > lastRefused + 1) {
            const long long from = lastRefused, to = firstWorked;
            const long long step = std::max(1LL, (to - from) / kFineSteps);
            for (long long margin = from + step; margin < to; margin += step)
                run(margin);
            if (lastRefused == from && firstWorked == to)
                break; // something else than refused or done came in between
        }
        // A sweep that never ran short, or never had enough, tested nothing.
        if (refused == 0 || worked == 0) {
            std::printf("  FAILED: %s was refused %d times and done %d times\n", c.name, refused,
                        worked);
            ok = false;
        }
    }
    for (const std::string& file : {saved, frames, small, emptyLines})
        std::remove(file.c_str());
    if (argc <= 1)
        rmdir(folder.c_str());
    std::printf("%s\n", ok ? "every command done or refused with the window as it was" : "FAILED");
    return ok ? 0 : 1;
}
