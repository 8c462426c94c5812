// The benchmarks run against a real main window on the offscreen platform.
// Run: ./build/vorkan_bench (--benchmark_filter=Draw for the drawing alone)
#include <benchmark/benchmark.h>

#include "app/UnitMain.h"
#include "tests/OffscreenApplication.h"

int main(int argc, char** argv) {
    OffscreenApplication application(argv);
    application.CreateForm(FormMain);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
