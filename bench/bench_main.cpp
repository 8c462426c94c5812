// The benchmarks run against a real main window on the offscreen platform.
// Run: ./build/vorkan_bench (--benchmark_filter=Draw for the drawing alone)
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "app/UnitMain.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    int toolkitArgc = 1;
    TApplication application(toolkitArgc, argv);
    application.CreateForm(FormMain);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
