// The system's descriptions of its error codes (GetLastError's numbers).
#include "platform/win32/FilePaths.h"

AnsiString SysErrorMessage(int code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                         FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                     nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text),
                                     0, nullptr);
    // With no description the number itself is given, unsigned: a code of -1 reads as 4294967295.
    if (n == 0 || !text)
        return "System error " + std::to_string(DWORD(code));
    // Copied out before LocalFree, because the view only points into the buffer the system
    // allocated for this call.
    const AnsiString narrow = Utf8FromWide(std::wstring_view(text, n));
    ::LocalFree(text);
    return TrimErrorDescription(narrow);
}
