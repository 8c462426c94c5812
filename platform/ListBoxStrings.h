// The item store of a list box: its lines and its current (selected) index.
#pragma once

#include "platform/Classes.h"

// What a view of the store is told, around each change. While a batch update
// runs nothing is told line by line: the batch is one reset.
class TListBoxObserver {
public:
    virtual ~TListBoxObserver() = default;
    virtual void BeginInsert(int i) = 0;
    virtual void EndInsert() = 0;
    virtual void BeginRemove(int i) = 0;
    virtual void EndRemove() = 0;
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
    virtual void LineChanged(int i) = 0;
    // The current index is now `index`; `reveal` scrolls its line into view.
    virtual void CurrentChanged(int index, bool reveal) = 0;
};

class TListBoxStrings : public TStringList {
public:
    // -1 when no line is current.
    int ItemIndex() const { return itemIndex_; }
    // 0..Count()-1 makes that line current, -1 makes none current, anything else
    // changes nothing.
    void SetItemIndex(int k);

    void SetObserver(TListBoxObserver* observer) { observer_ = observer; }

protected:
    void BeforeInsert(int i) override;
    void AfterInsert(int i) override;
    void BeforeDelete(int i) override;
    void AfterDelete(int i) override;
    void BeforeClear() override;
    void AfterClear() override;
    void AfterPut(int i) override;
    void SetUpdateState(bool updating) override;

private:
    bool Notify() const { return observer_ && !Updating(); }
    int itemIndex_ = -1;
    int indexAtBatchStart_ = -1;
    TListBoxObserver* observer_ = nullptr;
};
