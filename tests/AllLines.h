// Every line of a list in order, so that a whole list compares at once.
#pragma once

#include <vector>

#include "platform/Classes.h"

inline std::vector<AnsiString> All(const TStrings& lines) {
    std::vector<AnsiString> all;
    for (int i = 0; i < lines.Count(); ++i)
        all.push_back(lines.Get(i));
    return all;
}
