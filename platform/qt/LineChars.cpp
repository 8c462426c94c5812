// Linux's reading of the list's 8-bit text: Latin-1, every byte the
// character of its value, as X11's 8-bit text (STRING) has it and as the
// program serves the clipboard's UTF-8 (platform/qt/Clipboard.cpp).
#include "platform/SystemText.h"

char16_t NativeLineChar(unsigned char byte) {
    return char16_t(byte);
}
