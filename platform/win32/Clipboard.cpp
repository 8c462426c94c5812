// The clipboard carries the text as CF_TEXT, the bytes exactly as given with
// their zero byte. Windows offers it as Unicode text itself to programs that
// ask for that.
#include "platform/win32/Win32Native.h"

#include <cstring>

// The clipboard is taken for a window: the main window, or one of the
// clipboard's own while there is none (Windows drops data placed with no
// owner).
struct TClipboard::Requests {
    ~Requests() {
        if (window)
            DestroyWindow(window);
    }
    HWND Owner() {
        if (HWND main = MainWindow())
            return main;
        if (!window)
            window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     LayerInstance(), nullptr);
        return window;
    }
    HWND window = nullptr;
};
class TClipboard::Watch {};

TClipboard::TClipboard(TComponent* Owner)
    : TComponent(Owner), requests_(std::make_shared<Requests>()) {}

// The clipboard keeps its text: Windows holds it after the program ends.
TClipboard::~TClipboard() = default;

void TClipboard::SetTextBuf(const char* buffer) {
    const size_t size = std::strlen(buffer) + 1;
    // The block is made first: a failure leaves the clipboard as it was.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        throw EOutOfResources("Out of memory");
    }
    std::memcpy(bytes, buffer, size);
    GlobalUnlock(block);
    if (!OpenClipboard(requests_->Owner())) {
        GlobalFree(block);
        throw EClipboardException(SCannotOpenClipboard);
    }
    const bool placed = EmptyClipboard() && SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    if (!placed) {
        GlobalFree(block); // not the clipboard's unless it was placed
        throw EClipboardException(SCannotOpenClipboard);
    }
}
