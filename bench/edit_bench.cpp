// The editing commands on the real window's list, at a thousand and at a
// million lines: each must cost no more than a pass over the lines.
// Run: ./build/vorkan_bench --benchmark_filter=Command
#include <benchmark/benchmark.h>

#include "app/UnitMain.h"

namespace {

// The shown window's list with n frame lines, the middle one current.
TListBoxStrings& ListOf(int n) {
    static const bool shown = [] {
        FormMain->Show(); // the view then does all it does in use
        return true;
    }();
    (void)shown;
    TFormMain* form = FormMain;
    TListBoxStrings& items = *form->ListBoxFrames->Items();
    if (items.Count() != n) {
        uint8_t bytes[FrameSize] = {};
        items.BeginUpdate();
        items.Clear();
        for (int i = 0; i < n; ++i) {
            bytes[i % FrameSize] = uint8_t(i);
            items.Add(FormatFrameLine(bytes));
        }
        items.EndUpdate();
    }
    items.SetItemIndex(n / 2);
    form->FormPaint(form);
    return items;
}

void CommandIns(benchmark::State& state) {
    const int n = int(state.range(0));
    TListBoxStrings& items = ListOf(n);
    for (auto _ : state) {
        FormMain->SpeedButtonInsClick(FormMain);
        state.PauseTiming();
        items.Delete(items.ItemIndex());
        items.SetItemIndex(n / 2);
        state.ResumeTiming();
    }
}
BENCHMARK(CommandIns)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void CommandDel(benchmark::State& state) {
    const int n = int(state.range(0));
    TListBoxStrings& items = ListOf(n);
    for (auto _ : state) {
        FormMain->SpeedButtonDelClick(FormMain);
        state.PauseTiming();
        items.Insert(n / 2, BlankFrameLine);
        items.SetItemIndex(n / 2);
        state.ResumeTiming();
    }
}
BENCHMARK(CommandDel)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void CommandUp(benchmark::State& state) {
    const int n = int(state.range(0));
    TListBoxStrings& items = ListOf(n);
    for (auto _ : state) {
        FormMain->SpeedButtonUpClick(FormMain);
        state.PauseTiming();
        items.SetItemIndex(n / 2);
        state.ResumeTiming();
    }
}
BENCHMARK(CommandUp)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void CommandListU(benchmark::State& state) {
    ListOf(int(state.range(0)));
    for (auto _ : state)
        FormMain->SpeedButtonListUClick(FormMain);
}
BENCHMARK(CommandListU)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void CommandReverse(benchmark::State& state) {
    ListOf(int(state.range(0)));
    for (auto _ : state)
        FormMain->SpeedButtonReverseClick(FormMain);
}
BENCHMARK(CommandReverse)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
