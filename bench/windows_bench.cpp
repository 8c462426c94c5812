// The Windows program's big-sequence figures, through the real window's
// handlers: Load of a million-line file (40 MB), Reverse and List U at a
// million frames, and the memory the process holds after that Load. Each
// command is timed until the window has handled every message it caused,
// paints included, and the median of several runs is printed. Given a FILE,
// it loads that one, made first when it is not there, and leaves it; else
// a file of its own in the temporary folder, removed at the end. With
// "load" after the FILE, it gives the Load figure alone.
//   vorkan_windows_bench [runs [FILE [load]]]   (under Wine: wine vorkan_windows_bench.exe)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <vector>

#include "app/Identity.h"
#include "app/UnitMain.h"
#include "tests/SequenceFile.h"

// After the layer's headers, whose names the system's macros would take.
#include <windows.h>
#include <psapi.h>

namespace {

// Runs everything the window has queued, paints last, as the message loop
// would before the user sees the result.
void HandleQueuedMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double MedianMilliseconds(int runs, const std::function<void()>& before,
                          const std::function<void()>& command) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        HandleQueuedMessages();
        const auto start = std::chrono::steady_clock::now();
        command();
        HandleQueuedMessages();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Memory {
    double workingSetMB, privateMB;
};

// Wine leaves the private bytes at 0; there the process's data size comes
// from the Unix side, through drive Z:.
double UnixDataMB() {
    std::ifstream status("Z:\\proc\\self\\status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0)
            return std::atof(line.c_str() + 7) / 1024.0;
    return 0;
}

Memory ProcessMemory() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(),
                         reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    const double privateMB = counters.PrivateUsage / 1048576.0;
    return {counters.WorkingSetSize / 1048576.0, privateMB > 0 ? privateMB : UnixDataMB()};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int toolkitArgc = 1;
    TApplication application(toolkitArgc, argv, VorkanIdentity());
    application.CreateForm(FormMain);
    FormMain->Show();
    HandleQueuedMessages();

    const bool ownFile = argc < 3;
    const std::string path = ownFile ? MakeSequenceFile("vorkan_windows_bench.txt") : argv[2];
    if (!ownFile && !std::filesystem::exists(path))
        WriteSequenceFile(path);
    const double fileMB = std::filesystem::file_size(path) / 1048576.0;
    // Load and Merge take the file the dialog would have returned.
    application.OnFileDialog = [&path](const TOpenDialog&, bool) { return AnsiString(path); };
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    const Memory before = ProcessMemory();
    // The first Load also brings the file into the system's cache.
    FormMain->SpeedButtonLoadClick(FormMain);
    HandleQueuedMessages();
    const Memory after = ProcessMemory();

    auto reset = [] { FormMain->ResetSequence(); };
    auto loaded = [&items, &path] {
        if (items.Count() != kFileLines)
            items.LoadFromFile(path);
        items.SetItemIndex(kFileLines / 2);
    };
    const double load = MedianMilliseconds(runs, reset, [] { FormMain->SpeedButtonLoadClick(FormMain); });
    if (argc > 3 && std::string(argv[3]) == "load") {
        std::printf("Load of a million lines, median of %d runs: %8.1f ms\n", runs, load);
        return 0;
    }
    const double reverse = MedianMilliseconds(runs, loaded, [] { FormMain->SpeedButtonReverseClick(FormMain); });
    const double listU = MedianMilliseconds(runs, loaded, [] { FormMain->SpeedButtonListUClick(FormMain); });

    std::printf("lines %d, file %.1f MB, median of %d runs\n", kFileLines, fileMB, runs);
    std::printf("Load of a million lines:     %8.1f ms\n", load);
    std::printf("Reverse at a million frames: %8.1f ms\n", reverse);
    std::printf("List U at a million frames:  %8.1f ms\n", listU);
    std::printf("memory before Load:  working set %7.1f MB, private (or VmData) %7.1f MB\n",
                before.workingSetMB, before.privateMB);
    std::printf("memory after Load:   working set %7.1f MB, private (or VmData) %7.1f MB\n",
                after.workingSetMB, after.privateMB);
    std::printf("held by the loaded lines: %.1f MB private, %.1f MB working set (%.2f x the file)\n",
                after.privateMB - before.privateMB, after.workingSetMB - before.workingSetMB,
                (after.workingSetMB - before.workingSetMB) / fileMB);
    if (ownFile)
        std::filesystem::remove(path);
    return 0;
}
