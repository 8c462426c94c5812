// Windows' reading of the list's 8-bit text: the ANSI code page, by which
// Windows turns CF_TEXT into Unicode text (platform/SystemText.h).
#include "platform/SystemText.h"

#include "platform/win32/WindowsHeaders.h"

#include <array>

char16_t NativeLineChar(unsigned char byte) {
    static const auto table = [] {
        std::array<char16_t, 256> chars;
        for (int i = 0; i < 256; ++i) {
            const char in = static_cast<char>(i);
            wchar_t out = 0;
            chars[size_t(i)] =
                MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1
                    ? char16_t(out)
                    : u'\uFFFD';
        }
        return chars;
    }();
    return table[byte];
}
