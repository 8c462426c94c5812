// How much memory a loaded million-line file holds, and how much the loading
// takes at its peak, as multiples of the file's size. Loads through the real
// window's list on the offscreen platform. Exits with 1 when the lines hold
// 2.5 times the file size or more, or the peak reaches 3.5 times.
// Run: ./build/vorkan_load_memory (the test files.memory)
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>

#include "app/UnitMain.h"
#include "tests/OffscreenApplication.h"
#include "tests/PeakMemory.h"
#include "tests/SequenceFile.h"

namespace {

// Bytes the allocator has handed out, large blocks of their own included.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

int main(int argc, char** argv) {
    OffscreenApplication application(argv);
    application.CreateForm(FormMain);
    const std::string path = argc > 1 ? argv[1] : MakeSequenceFile("vorkan_memory_source.txt");
    const double size = double(std::filesystem::file_size(path));

    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    malloc_trim(0);
    const size_t heapBefore = HeapInUse();
    const long long residentBefore = StatusKiB("VmRSS") * 1024;
    ResetPeakMemory();
    items.LoadFromFile(path);
    FormMain->FormPaint(FormMain);
    const long long peak = StatusKiB("VmHWM") * 1024;
    const size_t heapAfter = HeapInUse();
    const long long residentAfter = StatusKiB("VmRSS") * 1024;

    const double held = double(heapAfter - heapBefore) / size;
    const double heldResident = double(residentAfter - residentBefore) / size;
    const double peakRatio = double(peak - residentBefore) / size;
    std::printf("file: %d lines, %.0f bytes\n", items.Count(), size);
    std::printf("held by the lines (heap in use): %.2f x file size\n", held);
    std::printf("held by the lines (resident):    %.2f x file size\n", heldResident);
    std::printf("peak during the load (resident): %.2f x file size\n", peakRatio);
    if (argc <= 1)
        std::filesystem::remove(path);
    const bool within = held < 2.5 && heldResident < 2.5 && peakRatio < 3.5;
    std::printf("%s\n", within ? "within 2.5x held and 3.5x peak" : "OVER THE LIMITS");
    return within ? 0 : 1;
}
