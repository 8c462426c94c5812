#include "platform/ListBoxStrings.h"

void TListBoxStrings::SetItemIndex(int k) {
    if (k < -1 || k >= Count())
        return;
    itemIndex_ = k;
    if (Notify())
        observer_->CurrentChanged(k, true);
}

void TListBoxStrings::BeforeInsert(int i) {
    if (Notify())
        observer_->BeginInsert(i);
}

// The current line stays current when a line is inserted at or above it.
// The view scrolls only when the current line moved: a change elsewhere
// leaves the user's scrolling alone.
void TListBoxStrings::AfterInsert(int i) {
    const bool moved = itemIndex_ >= 0 && i <= itemIndex_;
    if (moved)
        ++itemIndex_;
    if (Notify()) {
        observer_->EndInsert();
        observer_->CurrentChanged(itemIndex_, moved);
    }
}

void TListBoxStrings::BeforeDelete(int i) {
    if (Notify())
        observer_->BeginRemove(i);
}

// Deleting the current line leaves none current; deleting a line above it
// keeps the same line current.
void TListBoxStrings::AfterDelete(int i) {
    const bool moved = i < itemIndex_;
    if (i == itemIndex_)
        itemIndex_ = -1;
    else if (moved)
        --itemIndex_;
    if (Notify()) {
        observer_->EndRemove();
        observer_->CurrentChanged(itemIndex_, moved);
    }
}

void TListBoxStrings::BeforeClear() {
    if (Notify())
        observer_->BeginReset();
}

void TListBoxStrings::AfterClear() {
    itemIndex_ = -1;
    if (Notify()) {
        observer_->EndReset();
        observer_->CurrentChanged(-1, false);
    }
}

// A written line is replaced in place: the current index stays exactly as it
// was, also when the written line is the current one.
void TListBoxStrings::AfterPut(int i) {
    if (Notify())
        observer_->LineChanged(i);
}

void TListBoxStrings::SetUpdateState(bool updating) {
    if (!observer_)
        return;
    if (updating) {
        indexAtBatchStart_ = itemIndex_;
        observer_->BeginReset();
    } else {
        observer_->EndReset();
        observer_->CurrentChanged(itemIndex_, itemIndex_ != indexAtBatchStart_);
    }
}
