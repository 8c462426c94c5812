// What command_fuzz's sequences are made of: the input they are read from,
// the plain model of the lines and the current line that each command's rule
// is applied to, what the window's dialogs and questions answer, and the
// steps, each one command on the window and the same command on the model.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/UnitMain.h"
#include "tests/fuzz/ReferenceFrameLine.h"

namespace command_fuzz {

using Lines = std::vector<std::string>;

inline const std::string kBlank = reference::FormatLine(std::vector<uint8_t>(FrameSize, 0));

// The message, and the run stops.
[[noreturn]] void Fail(const std::string& what);

// ---------------------------------------------------------------- reference rules

inline std::string Rolled(const std::string& line, bool left) {
    std::vector<uint8_t> b = reference::ParseLine(line);
    if (left)
        std::rotate(b.begin(), b.begin() + 1, b.end());
    else
        std::rotate(b.begin(), b.end() - 1, b.end());
    return reference::FormatLine(b);
}

// What each command leaves, by the rules the user is told, for the window as
// it always is between steps: n >= 1 lines and line `cur` current.
struct Model {
    Lines lines;
    int cur = 0;
    std::string openName, saveName; // FileName of the two dialogs

    int n() const { return static_cast<int>(lines.size()); }
    const std::string& Current() const { return lines[size_t(cur)]; }

    // Ins and Dup: the new line comes right after the current one and is current.
    void Ins() { AddAfterCurrent(kBlank); }
    void Dup() { AddAfterCurrent(Current()); }
    // The last frame stays; the line after the deleted one is current, or
    // the new last line.
    void Del() {
        if (n() == 1)
            return;
        lines.erase(lines.begin() + cur);
        cur = std::min(cur, n() - 1);
    }
    // The current line changes places with its neighbour and stays current;
    // in a sequence of fewer than three frames no line moves.
    void Up() {
        if (n() >= 3 && cur > 0) {
            std::swap(lines[size_t(cur - 1)], lines[size_t(cur)]);
            --cur;
        }
    }
    void Down() {
        if (n() >= 3 && cur < n() - 1) {
            std::swap(lines[size_t(cur + 1)], lines[size_t(cur)]);
            ++cur;
        }
    }
    // < and > step round: before the first is the last, after the last the first.
    void Prev() { cur = (cur + n() - 1) % n(); }
    void Next() { cur = (cur + 1) % n(); }
    // The current frame's nine bytes rotate; the line is written canonically.
    void Roll(bool left) { lines[size_t(cur)] = Rolled(Current(), left); }
    // The lines rotate under the current index, which stays.
    void ListU() { std::rotate(lines.begin(), lines.begin() + 1, lines.end()); }
    void ListD() { std::rotate(lines.rbegin(), lines.rbegin() + 1, lines.rend()); }
    // The lines in the opposite order. A current first line goes with its
    // line to the end; any other current line gives way to the first line.
    void Reverse() {
        std::reverse(lines.begin(), lines.end());
        cur = cur == 0 ? n() - 1 : 0;
    }
    // Clear, and a Load of a file with no lines: one blank frame.
    void StartAnew() {
        lines = {kBlank};
        cur = 0;
    }
    void Load(const Lines& file) {
        if (file.empty())
            return StartAnew();
        lines = file;
        cur = 0;
    }
    void Merge(const Lines& file) { lines.insert(lines.end(), file.begin(), file.end()); }

private:
    void AddAfterCurrent(const std::string& line) {
        lines.insert(lines.begin() + cur + 1, line);
        ++cur;
    }
};

// ---------------------------------------------------------------- the input

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ == end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    int16_t Int16() {
        const int lo = Byte();
        return static_cast<int16_t>(lo | (Byte() << 8));
    }
    std::string Bytes(size_t count) {
        count = std::min(count, size_t(end_ - p_));
        std::string s(reinterpret_cast<const char*>(p_), count);
        p_ += count;
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// ---------------------------------------------------------------- the window

struct Run {
    std::string dir; // under /dev/shm when there is one: Save syncs its file
    std::string source, target, missing;
    // What the next file dialog answers: a path, or empty for cancel.
    std::string answer;
    const TOpenDialog* asked = nullptr;
    bool askedSaving = false;
    TBoxAnswer boxAnswer = TBoxAnswer::No;
    int boxes = 0;
    std::vector<std::string> errors;
};

// The one run's files and answers, made by LLVMFuzzerInitialize.
extern Run* run;

// The window's list of lines.
TListBoxStrings& Items();

// The window against the model and the run's errors, after a step; the
// first difference fails the run.
void Check(const Model& m, const char* step, const std::string& expectedError);

// One command, picked by the input's next byte, on the window and the model,
// then checked.
void Step(Model& m, Input& in);

} // namespace command_fuzz
