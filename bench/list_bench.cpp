// The frame list with its view attached, at a million lines.
#include <benchmark/benchmark.h>


#include "app/UnitMain.h"

namespace {

constexpr int kLines = 1000000;

TListBoxStrings& FilledList() {
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    if (items.Count() != kLines) {
        items.BeginUpdate();
        items.Clear();
        for (int i = 0; i < kLines; ++i)
            items.Add(BlankFrameLine);
        items.EndUpdate();
    }
    if (items.ItemIndex() < 0)
        items.SetItemIndex(kLines / 2);
    return items;
}

// Filling a million lines as one batch: the view is told once.
void FillInOneBatch(benchmark::State& state) {
    TListBoxStrings& items = *FormMain->ListBoxFrames->Items();
    for (auto _ : state) {
        items.BeginUpdate();
        items.Clear();
        for (int i = 0; i < kLines; ++i)
            items.Add(BlankFrameLine);
        items.EndUpdate();
    }
}
BENCHMARK(FillInOneBatch)->Unit(benchmark::kMillisecond);

// What a mouse edit costs the list: one line written in place.
void WriteCurrentLine(benchmark::State& state) {
    TListBoxStrings& items = FilledList();
    for (auto _ : state)
        items.Put(items.ItemIndex(), "db #01,#00,#00,#00,#00,#00,#00,#00,#00");
}
BENCHMARK(WriteCurrentLine);

// Stepping to the next line, as ">" does.
void StepCurrentLine(benchmark::State& state) {
    TListBoxStrings& items = FilledList();
    int k = kLines / 2;
    for (auto _ : state) {
        k = k + 1 < kLines ? k + 1 : 0;
        items.SetItemIndex(k);
    }
}
BENCHMARK(StepCurrentLine);

// Inserting after the current line, as "Ins" does, then taking it out again.
void InsertAndDeleteInTheMiddle(benchmark::State& state) {
    TListBoxStrings& items = FilledList();
    for (auto _ : state) {
        items.Insert(items.ItemIndex() + 1, BlankFrameLine);
        items.Delete(items.ItemIndex() + 1);
    }
}
BENCHMARK(InsertAndDeleteInTheMiddle);

} // namespace
