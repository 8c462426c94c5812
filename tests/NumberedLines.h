// A line store of n lines, "line 0" to "line n-1", with line `current`
// current (-1 for none).
#pragma once

#include <string>

#include "platform/ListBoxStrings.h"

inline TListBoxStrings NumberedLines(int n, int current) {
    TListBoxStrings list;
    for (int i = 0; i < n; ++i)
        list.Add("line " + std::to_string(i));
    list.SetItemIndex(current);
    return list;
}
