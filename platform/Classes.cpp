#include "platform/Classes.h"

#include <algorithm>
#include <new>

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

void TComponent::Release(TComponent* child) {
    owned_.erase(std::remove(owned_.begin(), owned_.end(), child), owned_.end());
    ComponentRemoved(child);
}

int TStrings::Add(const AnsiString& s) {
    const int at = Count();
    Insert(at, s);
    return at;
}

void TStrings::AddStrings(const TStrings& other) {
    BeginUpdate();
    try {
        const int n = other.Count();
        for (int i = 0; i < n; ++i)
            Add(other.Get(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::Text() const {
    const int n = Count();
    AnsiString text;
    for (int i = 0; i < n; ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(const AnsiString& text) {
    std::vector<AnsiString> lines;
    try {
        lines = SplitLines(text);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
    BeginUpdate();
    try {
        Clear();
        for (auto& line : lines)
            Add(line);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::vector<AnsiString> TStrings::SplitLines(const AnsiString& text) {
    const size_t end = std::min(text.find('\0'), text.size());
    std::vector<AnsiString> lines;
    size_t pos = 0;
    while (pos < end) {
        size_t stop = pos;
        while (stop < end && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        lines.emplace_back(text, pos, stop - pos);
        pos = stop;
        if (pos < end && text[pos] == '\r')
            ++pos;
        if (pos < end && text[pos] == '\n')
            ++pos;
    }
    return lines;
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
