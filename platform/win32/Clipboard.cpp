// The clipboard carries the text as CF_TEXT, the bytes exactly as given with
// their zero byte. Windows offers it as Unicode text itself to programs that
// ask for that.
#include "platform/win32/Win32Native.h"

#include <cstring>

namespace {

// The clipboard is taken for a window: the main window, or one of the
// clipboard's own while there is none (Windows drops data placed with no
// owner).
class Win32Clipboard : public TNativeClipboard {
public:
    Win32Clipboard() = default;
    ~Win32Clipboard() override {
        if (window_)
            DestroyWindow(window_);
    }
    Win32Clipboard(const Win32Clipboard&) = delete;
    Win32Clipboard& operator=(const Win32Clipboard&) = delete;

    bool PutText(const char* buffer) override {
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
        if (!OpenClipboard(Owner())) {
            GlobalFree(block);
            return false;
        }
        const bool placed = EmptyClipboard() && SetClipboardData(CF_TEXT, block);
        CloseClipboard();
        if (!placed)
            GlobalFree(block); // not the clipboard's unless it was placed
        return placed;
    }

private:
    HWND Owner() {
        if (HWND main = MainWindow())
            return main;
        if (!window_)
            window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      LayerInstance(), nullptr);
        return window_;
    }

    HWND window_ = nullptr;
};

} // namespace

std::unique_ptr<TNativeClipboard> MakeNativeClipboard() {
    return std::make_unique<Win32Clipboard>();
}
