// The texts of the kill tests, made the same way by the test and by the
// process it kills: `count` lines of 38 characters, each made from `seed`
// and its index.
#pragma once

#include "platform/Classes.h"

inline TStringList Sequence(int count, unsigned seed) {
    TStringList list;
    for (int i = 0; i < count; ++i) {
        AnsiString line = "line " + IntToHex(unsigned(i), 6);
        for (int d = 0; d < 9; ++d)
            line += " " + IntToHex(((unsigned(i) * 31 + seed) >> d) & 0xFF, 2);
        list.Add(line);
    }
    return list;
}

// The text that is on the disk before each killed save, and the one saved.
inline constexpr int kOldLines = 75000, kOldSeed = 7;
inline constexpr int kNewLines = 100000, kNewSeed = 11; // 4 MB, a different size
