// The lines of a sequence file and their text form, written a second way,
// independently of the list's own splitter: the one reading rule that the
// unit, widget and fuzz tests check the program against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reference {

// The reading rule as a byte-at-a-time scan: CR, LF and CR LF each end one
// line, a zero byte ends the text, and a line end at the very end adds no
// empty line.
inline std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;    // bytes seen since the last line end
    bool afterCr = false; // an LF right after a CR belongs to that CR
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        const char c = bytes[i];
        if (c == '\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

// Every line followed by CR LF.
inline std::string TextForm(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace reference
