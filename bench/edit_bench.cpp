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

using Handler = void (TFormMain::*)(TObject*);
// Puts back, untimed, what one run of a command changed, so that every run
// starts from the same list of n lines.
using Restore = void (*)(TListBoxStrings& items, int n);

void BackToTheMiddle(TListBoxStrings& items, int n) {
    items.SetItemIndex(n / 2);
}
void RemoveTheNewLine(TListBoxStrings& items, int n) {
    items.Delete(items.ItemIndex());
    BackToTheMiddle(items, n);
}
void PutALineBack(TListBoxStrings& items, int n) {
    items.Insert(n / 2, BlankFrameLine);
    BackToTheMiddle(items, n);
}

void Command(benchmark::State& state, Handler handler, Restore restore) {
    const int n = int(state.range(0));
    TListBoxStrings& items = ListOf(n);
    for (auto _ : state) {
        (FormMain->*handler)(FormMain);
        if (restore) {
            state.PauseTiming();
            restore(items, n);
            state.ResumeTiming();
        }
    }
}

// List U and Reverse leave a list of the same lines, as good to start from.
BENCHMARK_CAPTURE(Command, Ins, &TFormMain::SpeedButtonInsClick, RemoveTheNewLine)
    ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Command, Del, &TFormMain::SpeedButtonDelClick, PutALineBack)
    ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Command, Up, &TFormMain::SpeedButtonUpClick, BackToTheMiddle)
    ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Command, ListU, &TFormMain::SpeedButtonListUClick, Restore(nullptr))
    ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Command, Reverse, &TFormMain::SpeedButtonReverseClick, Restore(nullptr))
    ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
