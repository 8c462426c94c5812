// The program's changes to a list's lines that every list test walks
// through, each with the line current after it.
#pragma once

#include <functional>
#include <vector>

#include "platform/ListBoxStrings.h"

// One step of the walk: a label, the change itself, and the index that must be current once it has
// run, -1 for no line.
struct TListChange {
    const char* what;
    std::function<void(TListBoxStrings&)> change;
    int current;
};

inline const std::vector<TListChange>& ProgramListChanges() {
    static const std::vector<TListChange> changes = {
        {"fill", [](TListBoxStrings& l) { l.SetText("a\nb\nc\nd\n"); }, -1},
        {"pick", [](TListBoxStrings& l) { l.SetItemIndex(2); }, 2},
        {"pick out of range", [](TListBoxStrings& l) { l.SetItemIndex(4); }, 2},
        {"insert above", [](TListBoxStrings& l) { l.Insert(0, "x"); }, 3},
        {"insert below", [](TListBoxStrings& l) { l.Insert(5, "y"); }, 3},
        {"delete above", [](TListBoxStrings& l) { l.Delete(1); }, 2},
        {"write current", [](TListBoxStrings& l) { l.Put(2, "written"); }, 2},
        {"exchange", [](TListBoxStrings& l) { l.Exchange(1, 2); }, 2},
        {"append",
         [](TListBoxStrings& l) {
             TStringList more;
             more.SetText("m\nn\n");
             l.AddStrings(more);
         },
         2},
        {"delete current", [](TListBoxStrings& l) { l.Delete(2); }, -1},
        {"add", [](TListBoxStrings& l) { l.Add("z"); }, -1},
        {"pick last", [](TListBoxStrings& l) { l.SetItemIndex(l.Count() - 1); }, 6},
        {"pick none", [](TListBoxStrings& l) { l.SetItemIndex(-1); }, -1},
        {"pick first", [](TListBoxStrings& l) { l.SetItemIndex(0); }, 0},
        {"clear", [](TListBoxStrings& l) { l.Clear(); }, -1},
        {"add again", [](TListBoxStrings& l) { l.Add("again"); }, -1},
    };
    return changes;
}
