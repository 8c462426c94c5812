// Reads the Windows clipboard as a Windows program sees it and prints it in a
// form a test can compare byte for byte. Wine turns CR LF into LF on the way
// to X11 programs, so the exact bytes are only to be had on this side.
//
//   clipboard_reader           prints, one line each:
//     formats: <id>,<id>,...    every format on offer, in the clipboard's order
//     CF_TEXT: size=<GlobalSize> zero=<0|1> bytes=<hex up to the first zero>
//     CF_UNICODETEXT: size=<GlobalSize> zero=<0|1> bytes=<hex of the UTF-16LE
//                               code units up to the first zero unit>
//     (a format that is not there reads "<name>: none")
//   clipboard_reader --put TEXT
//     empties the clipboard and leaves TEXT there as CF_UNICODETEXT and a
//     private format, as another program's copy would.
//   clipboard_reader --hold
//     opens the clipboard, prints "open", and keeps it open until its
//     standard input ends, as a program busy with the clipboard would.
//
// Exit code 0 on success, 1 when the clipboard could not be opened, 2 on a
// wrong command line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <io.h>

namespace {

const wchar_t* const kPrivateFormat = L"VORKAN test: another program's data";

// The clipboard is shared: its owner may hold it open for a moment.
bool OpenTheClipboard() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(10);
    }
    return false;
}

std::string Hex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Prints one format's block: its GlobalSize, whether a zero unit of
// `unit` bytes ends the text inside the block, and the text's bytes.
void PrintBlock(const char* name, UINT format, size_t unit) {
    HANDLE handle = GetClipboardData(format);
    if (handle == nullptr) {
        std::printf("%s: none\n", name);
        return;
    }
    size_t size = GlobalSize(handle);
    auto* data = static_cast<const unsigned char*>(GlobalLock(handle));
    if (data == nullptr) {
        std::printf("%s: unlocked\n", name);
        return;
    }
    size_t length = 0;
    bool zero = false;
    while (length + unit <= size) {
        bool all_zero = true;
        for (size_t k = 0; k < unit; ++k) all_zero = all_zero && data[length + k] == 0;
        if (all_zero) {
            zero = true;
            break;
        }
        length += unit;
    }
    std::printf("%s: size=%zu zero=%d bytes=%s\n", name, size, zero ? 1 : 0,
                Hex(data, length).c_str());
    GlobalUnlock(handle);
}

int Read() {
    if (!OpenTheClipboard()) {
        std::fprintf(stderr, "clipboard_reader: cannot open the clipboard (%lu)\n",
                     GetLastError());
        return 1;
    }
    std::string formats;
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        if (!formats.empty()) formats += ',';
        formats += std::to_string(format);
    }
    std::printf("formats: %s\n", formats.c_str());
    PrintBlock("CF_TEXT", CF_TEXT, 1);
    PrintBlock("CF_UNICODETEXT", CF_UNICODETEXT, 2);
    CloseClipboard();
    return 0;
}

HGLOBAL Block(const void* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return nullptr;
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}

int Put(const char* text) {
    int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), units);
    if (!OpenTheClipboard()) {
        std::fprintf(stderr, "clipboard_reader: cannot open the clipboard (%lu)\n",
                     GetLastError());
        return 1;
    }
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, Block(wide.c_str(), sizeof(wchar_t) * wide.size()));
    const char marker[] = "private";
    SetClipboardData(RegisterClipboardFormatW(kPrivateFormat), Block(marker, sizeof marker));
    CloseClipboard();
    return 0;
}

int Hold() {
    if (!OpenTheClipboard()) {
        std::fprintf(stderr, "clipboard_reader: cannot open the clipboard (%lu)\n",
                     GetLastError());
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
    }
    CloseClipboard();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in LF alone, whatever the C library's text mode would make of them.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc == 1) return Read();
    if (argc == 3 && std::strcmp(argv[1], "--put") == 0) return Put(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--hold") == 0) return Hold();
    std::fprintf(stderr, "usage: clipboard_reader [--put TEXT | --hold]\n");
    return 2;
}
