/*
 * Converts UTF-8 and ANSI text to UTF-16 and UTF-16 back to UTF-8, measuring each piece with one
 * system call and filling it with a second. Both ways to wide text share one loop, which gives
 * nothing if a piece fails. The way back has its own loop and returns what it had converted so
 * far.
 */
#include "platform/win32/WideText.h"

#include "platform/win32/WindowsHeaders.h"

#include <algorithm>
#include <climits>

namespace {

// Converts in pieces that fit the system's int counts.
std::wstring ToWide(UINT codePage, DWORD flags, std::string_view text, bool& ok) {
    std::wstring out;
    ok = true;
    while (!text.empty()) {
        size_t take = std::min<size_t>(text.size(), INT_MAX / 2);
        // Never split a UTF-8 sequence between two pieces.
        if (codePage == CP_UTF8 && take < text.size())
            while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
                --take;
        const int n = MultiByteToWideChar(codePage, flags, text.data(), int(take), nullptr, 0);
        if (n <= 0) {
            ok = false;
            return {};
        }
        const size_t at = out.size();
        out.resize(at + size_t(n));
        MultiByteToWideChar(codePage, flags, text.data(), int(take), out.data() + at, n);
        text.remove_prefix(take);
    }
    return out;
}

} // namespace

std::wstring WideFromUtf8(std::string_view text) {
    bool ok = false;
    std::wstring wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, ok);
    if (ok)
        return wide;
    // One invalid sequence sends the whole text here, not just its bad bytes: a lone 0xE9 fails
    // the strict pass.
    return WideFromAnsi(text);
}

std::wstring WideFromAnsi(std::string_view text) {
    bool ok = false;
    return ToWide(CP_ACP, 0, text, ok);
}

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    while (!text.empty()) {
        // A UTF-16 unit takes at most three UTF-8 bytes, so a quarter of INT_MAX keeps the byte
        // count within an int.
        size_t take = std::min<size_t>(text.size(), INT_MAX / 4);
        // Never split a surrogate pair between two pieces.
        if (take < text.size() && text[take - 1] >= 0xD800 && text[take - 1] <= 0xDBFF)
            --take;
        const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(take), nullptr, 0,
                                          nullptr, nullptr);
        if (n <= 0)
            return out;
        const size_t at = out.size();
        out.resize(at + size_t(n));
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(take), out.data() + at, n, nullptr,
                            nullptr);
        text.remove_prefix(take);
    }
    return out;
}
