// Saving a file's new text so that the file keeps what it was besides its
// text and its old bytes survive every failure and a kill: the one algorithm,
// over the system's file calls.
#include "platform/files/FileCalls.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>

namespace {

// A handle of the calls', closed on every way out.
class Open {
public:
    explicit Open(FileCalls& calls, SysHandle handle = kNoHandle) : calls_(calls), h_(handle) {}
    ~Open() { Close(); }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    SysHandle Get() const { return h_; }
    // Where a call puts the handle it opens.
    SysHandle& Slot() { return h_; }
    bool Valid() const { return h_ != kNoHandle; }
    void Close() {
        if (Valid())
            calls_.Close(h_);
        h_ = kNoHandle;
    }

private:
    FileCalls& calls_;
    SysHandle h_;
};

[[noreturn]] void ThrowCreateError(FileCalls& calls, const AnsiString& name, int code) {
    throw EFCreateError(
        FormatFileMessage(SFCreateError, calls.FullPath(name), SysErrorMessage(code)));
}

// A folder's path as messages give it: without the separator at its end.
AnsiString FolderName(const FilePlace& folder) {
    const AnsiString& path = folder.folderPath;
    return path.size() > 1 ? path.substr(0, path.size() - 1) : path;
}

using Pattern = AnsiString (*)(const AnsiString&, size_t);

// `pattern` with its six Xs made random letters and digits.
AnsiString RandomName(const AnsiString& pattern) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    AnsiString made = pattern;
    for (size_t i = made.size() - 6; i < made.size(); ++i)
        made[i] = kChars[random() % (sizeof kChars - 1)];
    return made;
}

// Whether `name` is one that `pattern` makes.
bool MadeFrom(std::string_view name, const AnsiString& pattern) {
    const size_t fixed = pattern.size() - 6;
    return name.size() == pattern.size() && name.substr(0, fixed) == pattern.substr(0, fixed) &&
           std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(uint8_t(c)); });
}

// A new file in `folder` named by `pattern` from the name `base`, in
// `made`; 0 or the code of the failure.
int MakeSibling(FileCalls& calls, const FilePlace& folder, const AnsiString& base, Pattern pattern,
                NewFileUse use, Open& file, AnsiString& made) {
    const AnsiString form = pattern(base, calls.NameMax(folder));
    int code = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = RandomName(form);
        code = calls.MakeNew(folder, made, use, file.Slot());
        if (code == 0)
            return 0;
        if (!calls.IsExisting(code))
            break;
    }
    made.clear();
    return code;
}

// Removes the new files that killed saves of the file `base` left in
// `folder`: they hold part of a text never saved, or part of a backup never
// named. A running save's new file is open, and stays.
void RemoveLeftovers(FileCalls& calls, const FilePlace& folder, const AnsiString& base) {
    const AnsiString pattern = SavingFilePattern(base, calls.NameMax(folder));
    for (const AnsiString& name : calls.List(folder))
        if (MadeFrom(name, pattern))
            calls.RemoveIfUnused(folder, name);
}

// The rename way: the text goes to a new file next to the target, flushed to
// the disk, and takes the target's place in one step; until then the old
// file stays as it was, and on every failure the new file is removed again.
// False, with nothing done, when the new file could not be made what the
// old one (open as `old`) was, or could not take its place: then the file is
// written in place. For a name with no file (`old` null) the new file gets
// what any new file gets and takes the name by a rename that replaces
// nothing, so the name never holds less than the whole text; false, with
// the system's code in `appeared`, when a file of that name appeared
// meanwhile.
bool SaveByRename(FileCalls& calls, const AnsiString& name, const SaveTarget& target, Open* old,
                  std::string_view text, int* appeared = nullptr) {
    const FilePlace& place = target.place;
    Open file(calls);
    AnsiString temp;
    if (const int code =
            MakeSibling(calls, place, place.base, SavingFilePattern, NewFileUse::Text, file, temp)) {
        if (old && calls.MayWriteInPlace(code))
            return false; // a folder that takes no new file
        ThrowCreateError(calls, name, code);
    }
    struct Remover {
        FileCalls& calls;
        Open& file;
        const FilePlace& place;
        const AnsiString* name;
        ~Remover() {
            if (!name)
                return;
            file.Close(); // a file open here cannot be removed on every system
            calls.Remove(place, *name);
        }
    } remover{calls, file, place, &temp};
    if (old && !calls.GiveWhatTheFileHad(old->Get(), file.Get()))
        return false;
    if (calls.Write(file.Get(), text, 0) != 0 || calls.Flush(file.Get()) != 0)
        throw EWriteError(SWriteError);
    int code = 0;
    if (!old) {
        code = calls.GiveName(file.Get(), place, temp, place.base);
        if (code != 0 && calls.IsExisting(code))
            return *appeared = code, false;
    } else {
        old->Close(); // a file open here cannot be replaced on every system
        code = calls.Replace(file.Get(), temp, place);
        // Another user's file in a sticky folder, a file mounted over
        // another, one that another program holds open.
        if (code != 0 && calls.MayWriteInPlace(code))
            return false;
    }
    if (code != 0)
        ThrowCreateError(calls, name, code);
    remover.name = nullptr;
    file.Close();
    calls.FlushFolder(place); // the new name reaches the disk with its folder
    RemoveLeftovers(calls, place, place.base);
    return true;
}

// The old bytes of a file written in place, kept in a file of their own
// until the new text is on the disk. The backup is made without a name, or
// under the name of a save's new file, and named a backup only once it holds
// every old byte on the disk: a kill leaves a whole backup or none. In the
// spare folder a note beside it, its name and ".file", gives the path of the
// file it belongs to.
class Backup {
public:
    // Copies what `source` holds into a new file beside the file, or in the
    // spare folder; fails with EFCreateError, the file untouched.
    Backup(FileCalls& calls, const AnsiString& name, const SaveTarget& target, SysHandle source)
        : calls_(calls), file_(calls), spareFolder_(calls), base_(target.place.base) {
        folder_ = target.place;
        int code = Make();
        if (code != 0 && calls.MayWriteInPlace(code)) {
            const int refused = code;
            code = calls.SpareFolder(spare_, spareMade_);
            spareFolder_.Slot() = spare_.folder;
            if (code != 0 || spare_.folderPath.empty()) {
                RemoveSpareFolders();
                if (spare_.folderPath.empty())
                    ThrowCreateError(calls, name, code ? code : refused);
                ThrowCreateError(calls, FolderName(spare_), code);
            }
            folder_ = spare_;
            note_ = true;
            // Backups that killed saves left unnamed here are of no use.
            RemoveLeftovers(calls, folder_, base_);
            if ((code = Make()) != 0) {
                RemoveSpareFolders();
                ThrowCreateError(calls, FolderName(spare_), code);
            }
        }
        if (code != 0)
            ThrowCreateError(calls, name, code);
        const auto buffer = std::make_unique<char[]>(kBlock);
        for (;;) {
            size_t got = 0;
            if ((code = calls.Read(source, buffer.get(), kBlock, size_, got)) != 0 ||
                (got > 0 && (code = calls.Write(file_.Get(), {buffer.get(), got}, size_)) != 0))
                Fail(name, code);
            if (got == 0)
                break;
            size_ += got;
        }
        if ((code = calls.Flush(file_.Get())) != 0 || (code = GiveName(target.place.Path())) != 0)
            Fail(name, code);
        calls.FlushFolder(folder_); // the backup is there after a crash too
    }
    ~Backup() {
        if (!kept_)
            Remove();
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // Writes the old bytes back into `file`; true when they are on the disk.
    bool PutBack(SysHandle file) {
        const auto buffer = std::make_unique<char[]>(kBlock);
        for (uint64_t at = 0; at < size_;) {
            size_t got = 0;
            if (calls_.Read(file_.Get(), buffer.get(), kBlock, at, got) != 0 || got == 0 ||
                calls_.Write(file, {buffer.get(), got}, at) != 0)
                return false;
            at += got;
        }
        return calls_.SetSize(file, size_) == 0 && calls_.Flush(file) == 0;
    }
    // The backup stays: the file does not hold its old bytes.
    void Keep() { kept_ = true; }

private:
    static constexpr size_t kBlock = size_t(1) << 16;

    int Make() {
        const int code = calls_.MakeUnnamed(folder_, file_.Slot());
        if (code == 0 || !calls_.IsUnsupported(code))
            return code;
        return MakeSibling(calls_, folder_, base_, SavingFilePattern, NewFileUse::Backup, file_,
                           temp_);
    }
    int GiveName(const AnsiString& path) {
        int code = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = RandomName(BackupFilePattern(base_, calls_.NameMax(folder_)));
            if (note_ && (code = WriteNote(path)) != 0) {
                if (calls_.IsExisting(code))
                    continue;
                break;
            }
            code = calls_.GiveName(file_.Get(), folder_, temp_, name_);
            if (code == 0) {
                temp_.clear();
                named_ = true;
                return 0;
            }
            if (note_)
                calls_.Remove(folder_, name_ + ".file");
            if (!calls_.IsExisting(code))
                break;
        }
        name_.clear();
        return code;
    }
    int WriteNote(const AnsiString& path) {
        Open note(calls_);
        int code = calls_.MakeNew(folder_, name_ + ".file", NewFileUse::Backup, note.Slot());
        if (code != 0)
            return code;
        if ((code = calls_.Write(note.Get(), path + "\n", 0)) != 0 ||
            (code = calls_.Flush(note.Get())) != 0) {
            note.Close();
            calls_.Remove(folder_, name_ + ".file");
        }
        return code;
    }
    void Remove() {
        file_.Close();
        if (!temp_.empty())
            calls_.Remove(folder_, temp_);
        if (named_) {
            calls_.Remove(folder_, name_);
            if (note_)
                calls_.Remove(folder_, name_ + ".file");
        }
        RemoveSpareFolders();
    }
    // A backup gone from the spare folder leaves none of the folders this
    // save made for it, when empty (another save's backup keeps them); a
    // folder that was there before is not the save's to remove.
    void RemoveSpareFolders() {
        spareFolder_.Close();
        for (auto made = spareMade_.rbegin(); made != spareMade_.rend(); ++made)
            calls_.RemoveFolder(*made);
    }
    [[noreturn]] void Fail(const AnsiString& name, int code) {
        Remove(); // the destructor does not run
        ThrowCreateError(calls_, name, code);
    }

    FileCalls& calls_;
    Open file_, spareFolder_;
    FilePlace folder_, spare_;
    AnsiString base_, temp_, name_;
    std::vector<AnsiString> spareMade_;
    uint64_t size_ = 0;
    bool named_ = false, note_ = false, kept_ = false;
};

// The in-place way: the old bytes are kept in a backup first, then the text
// is written over them. A failure puts the old bytes back; the backup is
// removed once the file holds either text whole on the disk.
void SaveInPlace(FileCalls& calls, const AnsiString& name, const SaveTarget& target, Open& file,
                 std::string_view text) {
    int code = 0;
    if (!file.Valid() && (code = calls.Reopen(target, true, file.Slot())) != 0)
        ThrowCreateError(calls, name, code);
    Open source(calls);
    if ((code = calls.Reopen(target, false, source.Slot())) != 0)
        ThrowCreateError(calls, name, code);
    Backup backup(calls, name, target, source.Get());
    source.Close();
    if (calls.Write(file.Get(), text, 0) == 0 && calls.SetSize(file.Get(), text.size()) == 0 &&
        calls.Flush(file.Get()) == 0) {
        RemoveLeftovers(calls, target.place, target.place.base);
        return;
    }
    if (!backup.PutBack(file.Get()))
        backup.Keep();
    throw EWriteError(SWriteError);
}

} // namespace

void SaveFileText(FileCalls& calls, const AnsiString& name, std::string_view text) {
    // A file that appears under a new name while its text is written is
    // saved over as any file that was there; a name that keeps coming and
    // going is refused after a few tries.
    for (int attempt = 0;; ++attempt) {
        SaveTarget target;
        const int code = calls.Find(name, target);
        Open folder(calls, target.place.folder), found(calls, target.found),
            file(calls, target.file);
        if (code != 0)
            ThrowCreateError(calls, name, code);
        if (!target.existed) {
            int appeared = 0;
            if (SaveByRename(calls, name, target, nullptr, text, &appeared))
                return;
            if (attempt == 2)
                ThrowCreateError(calls, name, appeared);
            continue;
        }
        try {
            // A second name for the file would keep the old text after a rename.
            if (target.links == 1 && SaveByRename(calls, name, target, &file, text))
                return;
            SaveInPlace(calls, name, target, file, text);
        } catch (...) {
            if (target.made)
                calls.Remove(target.place, target.place.base);
            throw;
        }
        return;
    }
}
