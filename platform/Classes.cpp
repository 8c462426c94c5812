#include "platform/Classes.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/TextLines.h"
#include "platform/files/FileReading.h"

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

// Another kind of list is copied into a list of its own first, so a copy
// that cannot get memory leaves this list, and any view of it, as they were.
void TStrings::AddStrings(const TStrings& other) {
    if (const auto* list = dynamic_cast<const TStringList*>(&other)) {
        AppendLines(*list);
        return;
    }
    TStringList staged;
    for (int i = 0; i < other.Count(); ++i)
        staged.Add(other.Get(i));
    AppendLines(staged);
}

void TStrings::SetText(std::string_view text) {
    TStringList staged;
    static_cast<TStrings&>(staged).AppendText(text);
    TakeLines(staged);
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
    return AnsiString(Line(i));
}

// Whatever the store cannot have is the list's "Unable to insert a line".
template <class Fn> static void OrOutOfResources(Fn&& fn) {
    try {
        fn();
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    } catch (const std::length_error&) {
        throw EOutOfResources(SInsertLineError);
    }
}

void TStringList::Reserve(size_t lines, size_t bytes) {
    if (store_.Count() > size_t(maxCount_) || lines > size_t(maxCount_) - store_.Count())
        throw EOutOfResources(SInsertLineError);
    OrOutOfResources([&] {
        store_.ReserveLines(lines);
        store_.ReserveBytes(bytes);
    });
}

void TStringList::Put(int i, const AnsiString& s) {
    CheckIndex(i, Count());
    const size_t at = static_cast<size_t>(i);
    OrOutOfResources([&] { store_.ReserveBytes(store_.WriteFootprint(at, s)); });
    store_.Write(at, s);
    AfterPut(i);
}

void TStringList::Insert(int i, const AnsiString& s) {
    CheckIndex(i, Count() + 1);
    // Everything that may fail happens before the list changes.
    Reserve(1, LineStore::Footprint(s.size()));
    BeforeInsert(i);
    store_.Insert(static_cast<size_t>(i), s);
    AfterInsert(i);
}

void TStringList::Delete(int i) {
    if (i < 0 || i >= Count())
        return;
    BeforeDelete(i);
    store_.Erase(static_cast<size_t>(i));
    AfterDelete(i);
}

void TStringList::Exchange(int i, int j) {
    CheckIndex(i, Count());
    CheckIndex(j, Count());
    store_.Swap(static_cast<size_t>(i), static_cast<size_t>(j));
    AfterPut(i);
    if (j != i)
        AfterPut(j);
}

void TStringList::Reverse() {
    Batch batch(*this);
    store_.Reverse();
}

void TStringList::Rotate(int middle) {
    CheckIndex(middle, Count() + 1);
    Batch batch(*this);
    store_.Rotate(static_cast<size_t>(middle));
}

void TStringList::Clear() {
    BeforeClear();
    store_.Clear();
    AfterClear();
}

AnsiString TStringList::Text() const {
    AnsiString text;
    text.reserve(store_.TextSize());
    for (size_t i = 0, n = store_.Count(); i < n; ++i) {
        text += store_.Line(i);
        text += "\r\n";
    }
    return text;
}

// The lines are counted first, so the store takes the exact room once and
// then copies each line's bytes to the end of its text.
void TStringList::AppendText(std::string_view text) {
    size_t lines = 0, bytes = 0;
    ForEachTextLine(text, [&](std::string_view line) {
        ++lines;
        bytes += LineStore::Footprint(line.size());
    });
    Reserve(lines, bytes);
    ForEachTextLine(text, [this](std::string_view line) { store_.Append(line); });
}

void TStringList::TakeFileBytes(FileBytes& bytes) {
    const std::string_view text = bytes.View();
    OrOutOfResources([&] { store_.Adopt(bytes.TakeBlock(), text); });
    if (store_.Count() > size_t(maxCount_)) {
        store_.Clear();
        throw EOutOfResources(SInsertLineError);
    }
}

// The room for appended lines is had before the batch; taking another
// list's store in place of this one's needs no memory.
void TStringList::AppendLines(const TStringList& lines) {
    Reserve(lines.store_.Count(), lines.store_.LiveBytes());
    Batch batch(*this);
    store_.AppendAll(lines.store_); // into the room there is: cannot fail
}

void TStringList::TakeLines(TStringList& lines) {
    if (lines.store_.Count() > size_t(maxCount_))
        throw EOutOfResources(SInsertLineError);
    Batch batch(*this);
    BeforeClear();
    store_.Exchange(lines.store_);
    lines.store_.Clear(); // the old lines go before the view hears
    AfterClear();
}
