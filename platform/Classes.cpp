#include "platform/Classes.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/TextLines.h"

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_)
        owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_)
        owner_->Release(this);
}

void TComponent::DestroyComponents() {
    while (!owned_.empty())
        delete owned_.back(); // the child's destructor removes it from owned_
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    for (TComponent* c : owned_)
        if (c->Name == name)
            return c;
    return nullptr;
}

void TComponent::Release(TComponent* child) {
    owned_.erase(std::remove(owned_.begin(), owned_.end(), child), owned_.end());
    ComponentRemoved(child);
}

int TStrings::Add(const AnsiString& s) {
    const int at = Count();
    Insert(at, s);
    return at;
}

// The copies are made in a list of their own first, so a copy that cannot
// get memory leaves this list, and any view of it, as they were.
void TStrings::AddStrings(const TStrings& other) {
    TStringList staged;
    static_cast<TStrings&>(staged).AppendStrings(other);
    TakeLines(staged, true);
}

void TStrings::SetText(std::string_view text) {
    TStringList staged;
    static_cast<TStrings&>(staged).AppendText(text);
    TakeLines(staged, false);
}

AnsiString TStrings::IndexErrorMessage(int i) {
    return FormatIndexMessage(SListIndexError, i);
}

void TStrings::BeginUpdate() {
    if (updateCount_++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0)
        SetUpdateState(false);
}

void TStringList::CheckIndex(int i, int limit) const {
    if (i < 0 || i >= limit)
        throw EStringListError(IndexErrorMessage(i));
}

AnsiString TStringList::Get(int i) const {
    CheckIndex(i, Count());
    return lines_[static_cast<size_t>(i)];
}

void TStringList::Put(int i, const AnsiString& s) {
    CheckIndex(i, Count());
    try {
        AnsiString copy(s);
        lines_[static_cast<size_t>(i)].swap(copy);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
    AfterPut(i);
}

void TStringList::Insert(int i, const AnsiString& s) {
    CheckIndex(i, Count() + 1);
    if (Count() >= maxCount_)
        throw EOutOfResources(SInsertLineError);
    AnsiString copy;
    try {
        // Everything that may fail happens before the list changes.
        copy = s;
        if (lines_.size() == lines_.capacity())
            lines_.reserve(lines_.size() < 16 ? 16 : lines_.size() * 2);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    } catch (const std::length_error&) {
        throw EOutOfResources(SInsertLineError);
    }
    BeforeInsert(i);
    lines_.insert(lines_.begin() + i, std::move(copy));
    AfterInsert(i);
}

void TStringList::Delete(int i) {
    if (i < 0 || i >= Count())
        return;
    BeforeDelete(i);
    lines_.erase(lines_.begin() + i);
    AfterDelete(i);
}

void TStringList::Exchange(int i, int j) {
    CheckIndex(i, Count());
    CheckIndex(j, Count());
    lines_[static_cast<size_t>(i)].swap(lines_[static_cast<size_t>(j)]);
    AfterPut(i);
    if (j != i)
        AfterPut(j);
}

void TStringList::Clear() {
    BeforeClear();
    lines_.clear();
    AfterClear();
}

AnsiString TStringList::Text() const {
    size_t size = 0;
    for (const AnsiString& line : lines_)
        size += line.size() + 2;
    AnsiString text;
    text.reserve(size);
    for (const AnsiString& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::Reserve(size_t more) {
    try {
        if (lines_.size() > size_t(maxCount_) || more > size_t(maxCount_) - lines_.size())
            throw std::length_error("too many lines");
        lines_.reserve(lines_.size() + more);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    } catch (const std::length_error&) {
        throw EOutOfResources(SInsertLineError);
    }
}

// The store takes the exact room once, then each line is made in place from
// the text: a million lines cost one allocation each and no copying.
void TStringList::AppendText(std::string_view text) {
    Reserve(CountTextLines(text));
    try {
        ForEachTextLine(text, [this](std::string_view line) { lines_.emplace_back(line); });
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
}

void TStringList::AppendStrings(const TStrings& other) {
    const int n = other.Count(); // also when other is this list
    Reserve(size_t(n));
    try {
        for (int i = 0; i < n; ++i)
            lines_.push_back(other.Get(i)); // no reallocation: the room is there
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
}

// Only the room for appended lines is asked for before the batch; moving the
// lines in, or swapping the stores, needs no memory.
void TStringList::TakeLines(TStringList& lines, bool append) {
    if (append)
        Reserve(lines.lines_.size());
    else if (lines.lines_.size() > size_t(maxCount_))
        throw EOutOfResources(SInsertLineError);
    Batch batch(*this);
    if (append) {
        for (AnsiString& line : lines.lines_)
            lines_.push_back(std::move(line));
        lines.lines_.clear();
    } else {
        BeforeClear();
        lines_.swap(lines.lines_);
        std::vector<AnsiString>().swap(lines.lines_); // the old lines go before the view hears
        AfterClear();
    }
}
