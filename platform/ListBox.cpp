// The list box's rules: which line is current, what the keys, the mouse and
// typed characters do to it. The native list (platform/Widgetset.h) shows
// the rows and reports the user's input.
#include <algorithm>
#include <chrono>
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
    List().Inserted(changedAt_);
}
void TListBox::BeginRemove(int i) {
    changedAt_ = i;
}
void TListBox::EndRemove() {
    List().Removed(changedAt_);
}
void TListBox::BeginReset() {
    List().ResetBegins();
}
void TListBox::EndReset() {
    List().ResetEnded();
}
void TListBox::LineChanged(int i) {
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

void TListBox::RowPicked(int row) {
    UserPicks(row);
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

void TListBox::Typed(unsigned char byte, TShiftState shift) {
    if (std::exchange(keyTaken_, false))
        return;
    if (byte < ' ' || byte == 0x7F || shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return;
    UserPicks(Sought(byte));
}

// As item views search: characters typed within the typing interval of each
// other make one prefix, sought from the current line on; a new prefix, or
// one character typed again and again, starts after the current line, so
// repeating a character goes through the lines that start with it. Case is
// ignored, as the system folds the 8-bit text.
int TListBox::Sought(unsigned char byte) {
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    const bool joined = typedAt_ >= 0 && now - typedAt_ <= NativeTypingInterval();
    typedAt_ = now;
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
