// File names on Windows: the layer's names are UTF-8, the system's UTF-16;
// and the handles that reading and saving share.
#pragma once

#include <string>
#include <string_view>

#include "platform/SysUtils.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowsHeaders.h"

namespace win32files {

// A file or folder name for the system's wide calls (NameToSystem); back
// the other way with Utf8FromWide.
inline std::wstring Widen(std::string_view name) {
    return WideOf(NameToSystem(name));
}

// The full path of `name` as the system wants it: a long one in the form
// that skips the system's parsing ("\\?\" first), so that a name longer
// than MAX_PATH still opens.
std::wstring SystemPath(const AnsiString& name);
// The same path without that prefix, as messages show it.
std::wstring FullPath(const AnsiString& name);
std::wstring AddLongPathPrefix(std::wstring path);

// A handle closed on every way out.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() {
        if (Valid())
            ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (Valid())
            ::CloseHandle(h_);
        h_ = h;
    }
    // Closes now and reports whether the system took everything.
    bool Close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

} // namespace win32files
