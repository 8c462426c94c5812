// Load, Merge and Save of a million-line sequence file through the real
// window's list, against reading the same file with a plain getline loop.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/UnitMain.h"
#include "tests/SequenceFile.h"

namespace {

// Made on first use, removed at the end of the run.
const std::string& SourceFile() {
    static const struct Holder {
        std::string path = MakeSequenceFile("vorkan_bench_source.txt");
        ~Holder() { std::filesystem::remove(path); }
    } file;
    return file.path;
}

// The yardstick: the plainest reading of the file into lines.
void GetlineIntoVector(benchmark::State& state) {
    const std::string& path = SourceFile();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(GetlineIntoVector)->Unit(benchmark::kMillisecond);

// What Load does once the file is chosen: the list takes the file's lines in
// one batch and the first line is shown.
void LoadThroughTheWindow(benchmark::State& state) {
    const std::string& path = SourceFile();
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    for (auto _ : state) {
        items.LoadFromFile(path);
        FormMain->FormPaint(FormMain);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(path)));
    FormMain->ResetSequence();
}
BENCHMARK(LoadThroughTheWindow)->Unit(benchmark::kMillisecond);

// What Merge does: the file into a list of its own, then appended in one batch.
void MergeThroughTheWindow(benchmark::State& state) {
    const std::string& path = SourceFile();
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    for (auto _ : state) {
        state.PauseTiming();
        FormMain->ResetSequence();
        state.ResumeTiming();
        const auto lines = std::make_unique<TStringList>();
        lines->LoadFromFile(path);
        items.AddStrings(*lines);
        FormMain->FormPaint(FormMain);
    }
    FormMain->ResetSequence();
}
BENCHMARK(MergeThroughTheWindow)->Unit(benchmark::kMillisecond);

// What Save does: the text form written to a new file, flushed to the disk
// and renamed over the old one.
void SaveThroughTheWindow(benchmark::State& state) {
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    items.LoadFromFile(SourceFile());
    const std::string target =
        (std::filesystem::temp_directory_path() / "vorkan_bench_saved.txt").string();
    for (auto _ : state)
        items.SaveToFile(target);
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(target)));
    std::filesystem::remove(target);
    FormMain->ResetSequence();
}
BENCHMARK(SaveThroughTheWindow)->Unit(benchmark::kMillisecond);

} // namespace
