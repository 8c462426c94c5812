#include "platform/SysUtils.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

AnsiString FormatIndexMessage(const char* pattern, int index) {
    AnsiString text(pattern);
    const auto at = text.find("%d");
    if (at != AnsiString::npos)
        text.replace(at, 2, std::to_string(index));
    return text;
}

// std::to_chars writes lower-case digits: with the upper-casing it took as
// long as this loop (bench/text_bench.cpp), which says what it does at a look.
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

AnsiString FormatFileMessage(const char* pattern, const AnsiString& path,
                             const AnsiString& reason) {
    AnsiString text(pattern);
    size_t from = 0;
    for (const AnsiString* value : {&path, &reason}) {
        const auto at = text.find("%s", from);
        if (at == AnsiString::npos)
            break;
        text.replace(at, 2, *value);
        from = at + value->size();
    }
    return text;
}

AnsiString TrimErrorDescription(AnsiString text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// The absolute form of a path, with "." and ".." parts and doubled slashes
// taken out by the text alone; links are not followed.
AnsiString AbsoluteFilePath(const AnsiString& cwd, const AnsiString& name) {
    const AnsiString whole = !name.empty() && name[0] == '/' ? name : cwd + "/" + name;
    std::vector<std::string_view> parts;
    std::string_view rest(whole);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    AnsiString path;
    for (std::string_view part : parts) {
        path += '/';
        path += part;
    }
    return path.empty() ? "/" : path;
}

Exception CurrentException() {
    try {
        try {
            throw;
        } catch (const Exception& e) {
            if (!e.Message().empty())
                return e;
        } catch (const std::bad_alloc&) {
            // The one failure outside the program's own that a user can act on.
            return Exception(SOutOfMemory);
        } catch (const std::exception& e) {
            if (const char* text = e.what(); text && *text)
                return Exception(text);
        } catch (...) {
        }
        return Exception(SNoErrorText);
    } catch (const std::bad_alloc&) {
        // Copying the text took the last memory. This message fits in the
        // string object itself and needs none.
        return Exception(SOutOfMemory);
    }
}

namespace {

AnsiString SiblingFilePattern(const AnsiString& name, std::string_view ending, size_t nameMax) {
    size_t keep = name.size();
    if (keep + ending.size() > nameMax) {
        keep = nameMax > ending.size() ? nameMax - ending.size() : 0;
        // A UTF-8 character has at most three continuation bytes (10xxxxxx).
        for (int back = 0; back < 3 && keep > 0 && (uint8_t(name[keep]) & 0xC0) == 0x80; ++back)
            --keep;
    }
    return name.substr(0, keep) + AnsiString(ending);
}

} // namespace

AnsiString SavingFilePattern(const AnsiString& name, size_t nameMax) {
    return SiblingFilePattern(name, ".saving-XXXXXX", nameMax);
}

AnsiString BackupFilePattern(const AnsiString& name, size_t nameMax) {
    return SiblingFilePattern(name, ".backup-XXXXXX", nameMax);
}
