// What a screen reader learns of a list through the system's accessibility
// interface (IAccessible): its name, that it is a list, its rows, and its
// current row's text as its value. The list box has no data of its own, so
// the system's proxy for list boxes could tell a reader nothing.
#pragma once

#include "platform/win32/Win32Native.h"

#include <string>

// The text a list's row shows, as the list draws it: what a reader is told.
class TListRowsShown {
public:
    virtual std::wstring RowShown(int row) const = 0;

protected:
    ~TListRowsShown() = default;
};

// Answers a reader's WM_GETOBJECT for the list's client area with the
// list's accessible object; 0 for every other message and object, which
// the list box answers as before.
LRESULT AnswerReaders(const Win32Control& list, UINT msg, WPARAM wParam, LPARAM lParam);

// Tells readers, as it goes, that row `row` (none for -1) is the list's
// current row: made where the list box starts to follow the change, it
// speaks once the list box shows it, whichever way the list box returns.
class TellReadersCurrentChanged {
public:
    TellReadersCurrentChanged(HWND list, int row) : list_(list), row_(row) {}
    ~TellReadersCurrentChanged();
    TellReadersCurrentChanged(const TellReadersCurrentChanged&) = delete;
    TellReadersCurrentChanged& operator=(const TellReadersCurrentChanged&) = delete;

private:
    HWND list_;
    int row_;
};
