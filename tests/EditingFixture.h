// The main window shown, with its redraws and list clicks counted, and a
// short notation for sequences: "A B 0" is three lines.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/FormFixture.h"

namespace editing_test {

// A token names a line: "0" the blank frame; a capital letter X the frame
// whose bytes are X's code, then 1 to 8; "X<" and "X>" that frame with its
// digits rolled one place left or right. Anything else stands for itself.
inline AnsiString LineOf(const std::string& token) {
    if (token == "0")
        return BlankFrameLine;
    if (token.empty() || token[0] < 'A' || token[0] > 'Z' || token.size() > 2)
        return token;
    uint8_t b[FrameSize] = {uint8_t(token[0]), 1, 2, 3, 4, 5, 6, 7, 8};
    if (token.size() == 2) {
        if (token[1] == '<')
            std::rotate(b, b + 1, b + FrameSize);
        else if (token[1] == '>')
            std::rotate(b, b + FrameSize - 1, b + FrameSize);
        else
            return token;
    }
    return FormatFrameLine(b);
}

inline std::string TokenOf(const AnsiString& line) {
    if (line == BlankFrameLine)
        return "0";
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        for (const char* roll : {"", "<", ">"}) {
            const std::string token = std::string(1, letter) + roll;
            if (LineOf(token) == line)
                return token;
        }
    return "\"" + line + "\"";
}

inline std::vector<AnsiString> LinesOf(const std::string& tokens) {
    std::vector<AnsiString> lines;
    std::istringstream in(tokens);
    for (std::string t; in >> t;)
        lines.push_back(LineOf(t));
    return lines;
}

inline std::string TokensOf(const TStrings& lines) {
    std::string out;
    for (int i = 0; i < lines.Count(); ++i)
        out += (i ? " " : "") + TokenOf(lines.Get(i));
    return out;
}

// The tokens as TokensOf writes them back: "A  B" becomes "A B".
inline std::string Normal(const std::string& tokens) {
    std::string out;
    for (const AnsiString& line : LinesOf(tokens))
        out += (out.empty() ? "" : " ") + TokenOf(line);
    return out;
}

class EditingTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        if (HasFatalFailure())
            return;
        // Each redraw repaints the display control at once: its paints count them.
        paints = drive::CountPaints(*form->ImageDisplay);
        TNotifyEvent click = form->ListBoxFrames->OnClick;
        form->ListBoxFrames->OnClick = [this, click](TObject* sender) {
            ++clicks;
            click(sender);
        };
    }

    // Sets the sequence and the current index without a redraw, and starts
    // counting afresh.
    void Start(const std::string& tokens, int current) {
        Lines().BeginUpdate();
        Lines().Clear();
        for (const AnsiString& line : LinesOf(tokens))
            Lines().Add(line);
        Lines().EndUpdate();
        Lines().SetItemIndex(current);
        drive::ProcessEvents();
        RestartPaintCount();
        clicks = 0;
        errors.clear();
    }
    void RestartPaintCount() { paintsBefore = paints->Count(); }
    int Redraws() const { return paints->Count() - paintsBefore; }

    // The display shows the current line: drawing again changes no pixel.
    ::testing::AssertionResult ShowsCurrentLine() {
        const std::vector<uint8_t> shown = DisplayBytes();
        const int before = paints->Count();
        form->FormPaint(form);
        paintsBefore += paints->Count() - before; // this check's own paint is no redraw
        if (DisplayBytes() == shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the display is not the current line's frame";
    }

    // A real key press in the list, as the user types it.
    void SendKey(TKey key, TShiftState shift = {}, std::string_view typed = {},
                 drive::TKeyFlags flags = {}) {
        drive::PressKey(*form->ListBoxFrames, key, shift, typed, flags);
    }

    std::unique_ptr<drive::TPaintCounter> paints;
    int paintsBefore = 0;
    int clicks = 0;
};

} // namespace editing_test
