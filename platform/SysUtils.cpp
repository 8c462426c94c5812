#include "platform/SysUtils.h"

AnsiString FormatIndexMessage(const char* pattern, int index) {
    AnsiString text(pattern);
    const auto at = text.find("%d");
    if (at != AnsiString::npos)
        text.replace(at, 2, std::to_string(index));
    return text;
}

AnsiString IntToHex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    AnsiString text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return text;
}

Exception CurrentException() {
    try {
        throw;
    } catch (const Exception& e) {
        return e;
    } catch (...) {
        return Exception("");
    }
}
