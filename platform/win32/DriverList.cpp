// The tests' driver in Win32: a list as the screen shows it. The highlighted
// row is read off the window's pixels, the rows' text off what the list
// draws, so a missed repaint or a row drawn from the wrong line shows.
#include "platform/win32/Win32Native.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/testing/Driver.h"

namespace drive {

namespace {

// The paints the window has waiting, done.
void PaintWaiting(HWND hwnd) {
    // UpdateWindow paints only what is already marked invalid and marks nothing itself, so a row
    // the list forgot to invalidate keeps its old pixels and the test can see it.
    UpdateWindow(GetAncestor(hwnd, GA_ROOT));
    UpdateWindow(hwnd);
}

// The window's client pixels as 32-bit 0x00RRGGBB values, row by row.
std::vector<uint32_t> ClientPixels(HWND hwnd, int width, int height) {
    // Starts as zeros, so if the bitmap cannot be made the result still has its full size, all
    // black.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    if (pixels.empty())
        return pixels;
    HDC dc = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, and 32-bit rows need no padding, so
    // pixel x, y is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits) {
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        // GDI may still hold the copy in its batch; it must be finished before the bits are read
        // directly.
        GdiFlush();
        const auto* from = static_cast<const uint32_t*>(bits);
        // The top byte of each pixel is unused and may hold anything, so it is masked off to let
        // whole values be compared.
        std::transform(from, from + pixels.size(), pixels.begin(),
                       [](uint32_t p) { return p & 0xFFFFFFu; });
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
    }
    if (dib)
        DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(hwnd, dc);
    return pixels;
}

// The texts drawn into an enhanced metafile, each with the top of the
// rectangle it was drawn in.
int CALLBACK CollectText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
    // The key is y, then x, so walking the map reads top to bottom and left to right, whatever
    // order the list drew in. Pieces at the same point are all kept.
    auto& texts = *reinterpret_cast<std::multimap<std::pair<LONG, LONG>, AnsiString>*>(data);
    if (record->iType == EMR_EXTTEXTOUTA) {
        const auto* out = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
        // The string's offset counts from the start of the record, not from the emrtext member.
        const auto* chars = reinterpret_cast<const char*>(record) + out->emrtext.offString;
        texts.emplace(std::pair{out->emrtext.ptlReference.y, out->emrtext.ptlReference.x},
                      AnsiString(chars, out->emrtext.nChars));
    } else if (record->iType == EMR_EXTTEXTOUTW) {
        const auto* out = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        const auto* wide = reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(record) +
                                                            out->emrtext.offString);
        const int n = int(out->emrtext.nChars);
        std::string bytes(size_t(n) * 2, '\0');
        const int got =
            WideCharToMultiByte(CP_ACP, 0, wide, n, bytes.data(), int(bytes.size()), nullptr, nullptr);
        bytes.resize(size_t(std::max(got, 0)));
        texts.emplace(std::pair{out->emrtext.ptlReference.y, out->emrtext.ptlReference.x}, bytes);
    }
    // Zero would end the enumeration, so records that hold no text also return 1.
    return 1;
}

} // namespace

TListLook LookOf(const TListBox& list) {
    HWND hwnd = WindowOf(list);
    PaintWaiting(hwnd);
    TListLook look;
    RECT r{};
    GetClientRect(hwnd, &r);
    look.TopRow = int(SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0));
    look.RowHeight = int(SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0));
    // Counts whole rows only: a height of 100 with rows of 16 gives 6.
    look.RowsShown = look.RowHeight > 0 ? r.bottom / look.RowHeight : 0;
    look.ClientWidth = r.right;
    look.ClientHeight = r.bottom;
    // A hidden list has no pixels to read, so only the measures are filled in and HighlightedRow
    // keeps its initial value.
    if (!IsWindowVisible(hwnd) || look.RowHeight <= 0)
        return look;
    const std::vector<uint32_t> pixels = ClientPixels(hwnd, r.right, r.bottom);
    const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF has red in its lowest byte, the pixels have blue there. RGB(0, 120, 215) is
    // 0x00D77800 as a COLORREF and 0x000078D7 here.
    const uint32_t highlight = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
                               uint32_t(GetBValue(c));
    const int count = int(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
    // One more than the whole rows, for a row cut off at the bottom, but no further than the last
    // item: 6 shown, top row 8 and 10 items give min(7, 2) = 2.
    const int rows = std::min(look.RowsShown + 1, count - look.TopRow);
    for (int k = 0; k < rows; ++k) {
        // When the rows fit the height exactly, the extra one has top equal to bottom and no
        // pixels, which the test of `all` below passes over.
        const int top = k * look.RowHeight, bottom = std::min<int>(r.bottom, top + look.RowHeight);
        long long lit = 0, all = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < r.right; ++x, ++all)
                lit += pixels[size_t(y) * size_t(r.right) + size_t(x)] == highlight;
        // The row's text is drawn in another colour, so more than half the pixels is enough: at
        // least 801 of 1600 in a row of 100 by 16. The first such row is taken.
        if (all > 0 && lit * 2 > all) {
            look.HighlightedRow = look.TopRow + k;
            break;
        }
    }
    return look;
}

AnsiString RowText(const TListBox& list, int row) {
    HWND hwnd = WindowOf(list);
    RECT item{};
    if (SendMessageW(hwnd, LB_GETITEMRECT, WPARAM(row), LPARAM(&item)) == LB_ERR)
        return {};
    HDC screen = GetDC(hwnd);
    HDC meta = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
    ReleaseDC(hwnd, screen);
    if (!meta)
        return {};
    // The list draws itself into the metafile instead of the screen, so the text comes from its
    // own drawing code and not from its stored items.
    SendMessageW(hwnd, WM_PRINTCLIENT, WPARAM(meta), PRF_CLIENT | PRF_ERASEBKGND);
    // Closing ends the recording and turns the device context into a picture, which can then be
    // read and must be deleted here.
    HENHMETAFILE picture = CloseEnhMetaFile(meta);
    std::multimap<std::pair<LONG, LONG>, AnsiString> texts;
    if (picture) {
        EnumEnhMetaFile(nullptr, picture, CollectText, &texts, nullptr);
        DeleteEnhMetaFile(picture);
    }
    AnsiString text;
    // The item's rectangle is half open: text placed exactly at item.bottom belongs to the next
    // row. The pieces are joined without anything between them.
    for (const auto& [at, piece] : texts)
        if (at.first >= item.top && at.first < item.bottom)
            text += piece;
    return text;
}

TListNews NewsOf(const TListBox& list) {
    const TListChangesTold& told = list.ChangesTold();
    return {told.Resets, told.Inserts, told.Removals, told.ChangedLines};
}

void ScrollList(TListBox& list, TScrollAction action) {
    WORD code = SB_LINEDOWN;
    switch (action) {
    case TScrollAction::LineUp:
        code = SB_LINEUP;
        break;
    case TScrollAction::LineDown:
        code = SB_LINEDOWN;
        break;
    case TScrollAction::PageUp:
        code = SB_PAGEUP;
        break;
    case TScrollAction::PageDown:
        code = SB_PAGEDOWN;
        break;
    case TScrollAction::ToTop:
        code = SB_TOP;
        break;
    case TScrollAction::ToBottom:
        code = SB_BOTTOM;
        break;
    }
    HWND hwnd = WindowOf(list);
    // Sent as the window's own scroll bar sends it, with lParam 0; SB_ENDSCROLL then follows, as
    // when the user lets go of the bar.
    SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

} // namespace drive
