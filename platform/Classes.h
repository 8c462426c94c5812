// Non-visual base classes of the component layer: objects, components and line lists.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/LineStore.h"
#include "platform/SysUtils.h"

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component owns the components made with it as their owner and releases
// them, newest first, when it is released itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    AnsiString Name;
    // The owned component of that name, or nullptr.
    TComponent* FindComponent(const AnsiString& name) const;

protected:
    // Releases the owned components, newest first.
    void DestroyComponents();
    // Told when an owned component goes; it is no longer usable then.
    virtual void ComponentRemoved(TComponent* /*child*/) {}

private:
    void Release(TComponent* child);
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};

class TStringList;
class FileBytes;

// An ordered list of 8-bit text lines.
class TStrings : public TObject {
public:
    virtual int Count() const = 0;
    // Read line: a copy of line i; fails with EStringListError outside 0..Count()-1.
    virtual AnsiString Get(int i) const = 0;
    // Write line: replaces line i by s.
    virtual void Put(int i, const AnsiString& s) = 0;
    // Insert line: s becomes line i (0..Count()), later lines move down.
    virtual void Insert(int i, const AnsiString& s) = 0;
    // Delete line: removes line i; any other index removes nothing.
    virtual void Delete(int i) = 0;
    virtual void Clear() = 0;

    // Add line: appends s and returns its index.
    int Add(const AnsiString& s);
    // Appends all lines of another list, in their order, as one batch: all of
    // them or, when one cannot get memory (EOutOfResources), none.
    void AddStrings(const TStrings& other);
    // The text form: every line followed by CR LF.
    virtual AnsiString Text() const = 0;
    // Replaces all lines by the lines of a text, as one batch; CR LF, LF and CR
    // each end a line, and a zero byte ends the text (see ForEachTextLine in
    // platform/TextLines.h). The new lines are all made first: when one cannot
    // get memory (EOutOfResources) the list stays as it was.
    void SetText(std::string_view text);

    // Replaces all lines by the lines of a file, read whole first: if the file
    // cannot be opened or read, or its lines cannot all be had, nothing
    // changes ("Cannot open file ...", "Unable to insert a line").
    void LoadFromFile(const AnsiString& fileName);
    // Writes the text form to a file in one piece. The file is replaced only
    // when the whole text is written, so a failed save never loses what the
    // file held ("Cannot create file ...", "Stream write error").
    void SaveToFile(const AnsiString& fileName) const;

    // A batch of changes is shown once, when the outermost batch ends.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

protected:
    virtual void SetUpdateState(bool /*updating*/) {}
    // Appends the lines of a text at the end: all of them or, when they
    // cannot get memory (EOutOfResources), none.
    virtual void AppendText(std::string_view text) = 0;
    // Appends copies of every line of `lines` (which may be this list), or
    // takes every line of `lines`, which is left empty, in place of all
    // lines: as one batch. Whatever may fail happens before the batch starts:
    // a failure changes nothing and tells no view.
    virtual void AppendLines(const TStringList& lines) = 0;
    virtual void TakeLines(TStringList& lines) = 0;

    static AnsiString IndexErrorMessage(int i);

private:
    int updateCount_ = 0;
};

// A batch of changes to a line list, from its making to its end, also when
// an exception leaves it: the view hears one reset when the outermost batch ends.
class Batch {
public:
    explicit Batch(TStrings& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~Batch() { lines_.EndUpdate(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    TStrings& lines_;
};

// A free-standing line list. Its lines are kept in a few large blocks
// (platform/LineStore.h): a line read is a copy (Get) or a view (Line), and
// moving lines around moves no text and needs no memory.
class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(store_.Count()); }
    AnsiString Get(int i) const override;
    void Put(int i, const AnsiString& s) override;
    void Insert(int i, const AnsiString& s) override;
    void Delete(int i) override;
    void Clear() override;
    AnsiString Text() const override;
    // Exchanges lines i and j as two writes would: both must exist (else
    // EStringListError and nothing changes), and the current index stays.
    void Exchange(int i, int j);
    // Every line in reverse order, or line `middle` (0..Count()) first and
    // the lines before it moved to the end: as exchanges in one batch would,
    // the current index staying where it is.
    void Reverse();
    void Rotate(int middle);
    // The most lines the list takes (2^31 - 1 unless lowered): more fail
    // with EOutOfResources, as when memory runs out.
    void SetMaxCount(int n) { maxCount_ = n; }
    // Line i read in place, without a copy; valid until the list changes.
    std::string_view Line(int i) const {
        CheckIndex(i, Count());
        return store_.Line(static_cast<size_t>(i));
    }
    // Makes this list hold the lines of a file's bytes read in place, in
    // place of its own and telling no view (a list of its own, taken by
    // TakeLines): the list keeps the bytes. No room for the index of the
    // lines is EOutOfResources, the list then empty.
    void TakeFileBytes(FileBytes& bytes);

protected:
    // Appended lines go straight to the end of the store: they move no
    // current line, so they pass no BeforeInsert/AfterInsert hooks, and the
    // batch around them tells a view once.
    void AppendText(std::string_view text) override;
    void AppendLines(const TStringList& lines) override;
    void TakeLines(TStringList& lines) override;

    // Hooks around each change, for stores that keep more than the lines.
    // An insertion that cannot get memory fails before BeforeInsert.
    virtual void BeforeInsert(int /*i*/) {}
    virtual void AfterInsert(int /*i*/) {}
    virtual void BeforeDelete(int /*i*/) {}
    virtual void AfterDelete(int /*i*/) {}
    virtual void BeforeClear() {}
    virtual void AfterClear() {}
    virtual void AfterPut(int /*i*/) {}

    void CheckIndex(int i, int limit) const;

private:
    // Room in the store for `lines` more lines of `bytes` (their
    // footprints), within the most lines, or EOutOfResources.
    void Reserve(size_t lines, size_t bytes);
    LineStore store_;
    int maxCount_ = std::numeric_limits<int>::max();
};
