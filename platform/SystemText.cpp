// The rule of platform/SystemText.h, the same on every system; only the
// character a line's byte shows as is the system's (NativeLineChar).
#include "platform/SystemText.h"

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The bytes a well-formed sequence may hold after its first byte `lead`:
// the second byte's range (which rules out overlong forms, surrogates and
// code points past U+10FFFF) and how many bytes follow in all. None follow
// a byte that starts no sequence.
struct TLead {
    unsigned char low, high;
    int follow;
};
TLead LeadOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return {0x80, 0xBF, 1};
    if (lead == 0xE0)
        return {0xA0, 0xBF, 2};
    if (lead == 0xED)
        return {0x80, 0x9F, 2};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {0x80, 0xBF, 2};
    if (lead == 0xF0)
        return {0x90, 0xBF, 3};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {0x80, 0xBF, 3};
    if (lead == 0xF4)
        return {0x80, 0x8F, 3};
    return {0, 0, 0};
}

void AppendCodePoint(TSystemText& out, char32_t c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

// UTF-8 to UTF-16; ill-formed parts and zero bytes become U+FFFD.
TSystemText FromUtf8(std::string_view bytes) {
    TSystemText out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += lead == 0 ? kReplacement : char16_t(lead);
            ++i;
            continue;
        }
        const TLead rule = LeadOf(lead);
        char32_t c = lead & (0x3F >> rule.follow);
        size_t taken = 1;
        bool whole = rule.follow > 0;
        for (int k = 0; k < rule.follow; ++k, ++taken) {
            if (i + taken >= bytes.size()) {
                whole = false;
                break;
            }
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            const unsigned char low = k == 0 ? rule.low : 0x80, high = k == 0 ? rule.high : 0xBF;
            if (next < low || next > high) {
                whole = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (whole)
            AppendCodePoint(out, c);
        else
            out += kReplacement;
        i += taken;
    }
    return out;
}

// UTF-16 to UTF-8; a surrogate without its pair becomes U+FFFD.
AnsiString ToUtf8(std::u16string_view text) {
    AnsiString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

TSystemText NameToSystem(std::string_view name) {
    return FromUtf8(name);
}

AnsiString NameFromSystem(std::u16string_view name) {
    return ToUtf8(name);
}

bool NameFitsSystem(std::string_view name) {
    return NameFromSystem(NameToSystem(name)) == name;
}

TSystemText TextToSystem(std::string_view text) {
    return FromUtf8(text);
}

AnsiString TextFromSystem(std::u16string_view text) {
    return ToUtf8(text);
}

TSystemText LineToSystem(std::string_view bytes) {
    TSystemText out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = NativeLineChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

int LineByteOf(char16_t typed) {
    if (typed == kReplacement)
        return -1;
    for (int byte = 0; byte < 256; ++byte)
        if (NativeLineChar(static_cast<unsigned char>(byte)) == typed)
            return byte;
    return -1;
}
