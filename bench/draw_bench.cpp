// Speed of drawing one frame, against copying as many bytes as it reads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/UnitMain.h"

namespace {

// Nine base copies and 72 segment passes each read one cell of 45 x 70 pixels.
constexpr size_t kCellBytes = 45 * 70 * 3;
constexpr size_t kCells = 81;

void Yardstick(benchmark::State& state) {
    std::vector<uint8_t> from(kCells * kCellBytes, 1), to(kCells * kCellBytes);
    for (auto _ : state) {
        for (size_t c = 0; c < kCells; ++c)
            std::memcpy(to.data() + c * kCellBytes, from.data() + c * kCellBytes, kCellBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Yardstick);

void DrawFrameNineDigits(benchmark::State& state) {
    TFormMain* form = FormMain;
    form->ListBoxFrames->Items()->Put(0, "db #3F,#06,#5B,#4F,#66,#6D,#7D,#07,#FF");
    TBitmap* display = form->ImageDisplay->Bitmap();
    for (auto _ : state) {
        form->DrawFrame(display, 25, 35);
        benchmark::DoNotOptimize(display->ScanLine(40));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawFrameNineDigits);

} // namespace
