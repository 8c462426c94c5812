// The list box's rules: which line is current, what the keys, the mouse and
// typed characters do to it. The native list (platform/Widgetset.h) shows
// the rows and reports the user's input.
#include <algorithm>
#include <utility>

#include "platform/Controls.h"
#include "platform/Widgetset.h"

TListBox::TListBox(TComponent* Owner)
    : TWinControl(Owner), items_(std::make_unique<TListBoxStrings>()) {
    SetNative(MakeNativeList(*this));
    List().SetRowHeight(RowHeight());
    items_->SetObserver(this);
}

// The native list goes first: the last it does must not find the lines gone.
TListBox::~TListBox() {
    items_->SetObserver(nullptr);
    SetNative(nullptr);
}

TNativeList& TListBox::List() const {
    return static_cast<TNativeList&>(Native());
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    List().SetRowHeight(RowHeight());
}

// ---------------------------------------------------------------- the store's changes

void TListBox::BeginInsert(int i) {
    changedAt_ = i;
}
void TListBox::EndInsert() {
    ++told_.Inserts;
    List().Inserted(changedAt_);
}
void TListBox::BeginRemove(int i) {
    changedAt_ = i;
}
void TListBox::EndRemove() {
    ++told_.Removals;
    List().Removed(changedAt_);
}
void TListBox::BeginReset() {
    ++told_.Resets;
    List().ResetBegins();
}
void TListBox::EndReset() {
    List().ResetEnded();
}
void TListBox::LineChanged(int i) {
    ++told_.ChangedLines;
    List().RowChanged(i);
}
void TListBox::CurrentChanged(int index, bool reveal) {
    List().CurrentChanged(index, reveal);
}

// ---------------------------------------------------------------- the user's input

// A row shows no more than the start of its line, so a line of any length
// costs the view only that start.
std::string_view TListBox::RowText(int row) const {
    if (row < 0 || row >= items_->Count())
        return {};
    const std::string_view line = items_->Line(row);
    return line.substr(0, std::min(line.size(), kShownChars));
}

void TListBox::UserPicks(int row) {
    if (row < 0 || row >= items_->Count())
        return;
    if (row == items_->ItemIndex()) {
        List().CurrentChanged(row, true);
        return;
    }
    items_->SetItemIndex(row); // scrolls it into view
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}

// Only the left button picks a line; a click below the last row picks none
// but still starts a drag.
void TListBox::PointerPressed(TMouseButton button, int row) {
    if (button != TMouseButton::mbLeft)
        return;
    dragging_ = true;
    UserPicks(row);
}

// A drag with the left button held makes each row it passes current, and
// past the top or bottom edge scrolls a row at a time. Below the last row
// it leaves the current line where it is. A button let go where the list
// did not hear it ends the drag too.
void TListBox::PointerMoved(int row, int edge, bool leftHeld) {
    dragging_ = dragging_ && leftHeld;
    if (!dragging_)
        return;
    const int top = List().TopRow();
    if (edge < 0)
        row = std::max(0, top - 1);
    else if (edge > 0)
        row = std::min(items_->Count() - 1, top + List().RowsInView());
    UserPicks(row);
}

void TListBox::PointerReleased(TMouseButton button) {
    if (button == TMouseButton::mbLeft)
        dragging_ = false;
}

// The handler sees every key first. A plain list then moves its current
// line with the arrows, Home, End and the page keys; with no line current
// each of them picks the first, and one column has nowhere to go left or
// right. Nothing else: no copy, no select-all, no editing.
bool TListBox::KeyDown(TKey key, TShiftState shift) {
    keyTaken_ = false;
    if (OnKeyDown) {
        uint16_t code = uint16_t(key);
        bool completed = false;
        CallHandler([&] {
            OnKeyDown(this, code, shift);
            completed = true;
        });
        // A handler that failed or took the key leaves nothing for the list,
        // not even the character the key types.
        if (!completed || code == 0) {
            keyTaken_ = true;
            return true;
        }
        key = TKey(code);
    }
    const int count = items_->Count(), current = items_->ItemIndex();
    const int last = count - 1, page = List().PageRows();
    int row = 0;
    switch (key) {
    case TKey::Up:
        row = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case TKey::Down:
        row = current < 0 ? 0 : std::min(last, current + 1);
        break;
    case TKey::Left:
    case TKey::Right:
        row = std::max(0, current);
        break;
    case TKey::Home:
        row = 0;
        break;
    case TKey::End:
        row = last;
        break;
    case TKey::PageUp:
        row = current < 0 ? 0 : std::max(0, current - page);
        break;
    case TKey::PageDown:
        row = current < 0 ? 0 : std::min(last, current + page);
        break;
    default:
        return false;
    }
    UserPicks(row);
    return true;
}

void TListBox::Typed(unsigned char byte, TShiftState shift, uint32_t time) {
    if (std::exchange(keyTaken_, false))
        return;
    if (byte < ' ' || byte == 0x7F || shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return;
    UserPicks(Sought(byte, time));
}

// As item views search: characters typed within the typing interval of each
// other make one prefix, sought from the current line on; a new prefix, or
// one character typed again and again, starts after the current line, so
// repeating a character goes through the lines that start with it. Case is
// ignored, as the system folds the 8-bit text. The pause is measured between
// the moments the user typed, so a slow handler between two quick keys
// cannot split one search; the clock may wrap.
int TListBox::Sought(unsigned char byte, uint32_t time) {
    const bool joined =
        typedBefore_ && uint32_t(time - typedAt_) <= uint32_t(NativeTypingInterval());
    typedBefore_ = true;
    typedAt_ = time;
    const int count = items_->Count(), current = items_->ItemIndex();
    bool skip = false;
    if (joined) {
        typed_ += char(byte);
    } else {
        typed_.assign(1, char(byte));
        skip = current >= 0;
    }
    std::string_view sought = typed_;
    if (typed_.size() > 1 && typed_.find_first_not_of(typed_.back()) == std::string::npos) {
        sought = sought.substr(sought.size() - 1);
        skip = true;
    }
    int start = std::max(0, current);
    if (skip)
        start = start + 1 < count ? start + 1 : 0;
    const auto starts = [&](int row) {
        const std::string_view shown = RowText(row);
        if (sought.size() > shown.size())
            return false;
        for (size_t k = 0; k < sought.size(); ++k)
            if (NativeFoldCase(static_cast<unsigned char>(shown[k])) !=
                NativeFoldCase(static_cast<unsigned char>(sought[k])))
                return false;
        return true;
    };
    for (int n = 0; n < count; ++n) {
        const int row = int((static_cast<long long>(start) + n) % count);
        if (starts(row))
            return row;
    }
    return -1;
}
