// The file calls a save is made of. The saving algorithm (FileSaving.cpp) is
// written once over them; each system implements them with its own calls
// (platform/linux/, platform/win32/), and the tests put faults between the
// two. Every call that can fail gives the system's error code (errno, or
// Win32's GetLastError()), 0 when it was done.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"

// An open file or folder of the system's: a descriptor or a HANDLE.
using SysHandle = std::intptr_t;
inline constexpr SysHandle kNoHandle = -1;

// Where a file is: its folder and its name there. A system that works
// relative to an open folder keeps it in `folder`; `folderPath` ends in the
// system's separator, so `folderPath + name` names a file in it.
struct FilePlace {
    SysHandle folder = kNoHandle;
    AnsiString folderPath;
    AnsiString base;
    AnsiString Path() const { return folderPath + base; }
};

// The file a name reaches, as the system found it.
struct SaveTarget {
    FilePlace place;
    // Open for writing; kNoHandle when there was no file.
    SysHandle file = kNoHandle;
    // A system's own reference to the file (POSIX: an O_PATH descriptor).
    SysHandle found = kNoHandle;
    // A file is there (`file`, `found`); otherwise `place` is where the
    // name's file is made, at the end of any links the name leads through.
    bool existed = false;
    // No file was there, and the system made an empty one for the text
    // where it could not tell the place otherwise (a link to a file not there
    // yet, on Windows): saved over as a file that was there, and removed
    // again when the save fails.
    bool made = false;
    // Names the file has; 0 when the system cannot tell. A file with other
    // names, or an unknown number, is written in place.
    unsigned links = 0;
};

// What a new file is for: the text that takes the target's place, made as
// any program's new file is; or a copy of old bytes, readable by the user alone.
enum class NewFileUse { Text, Backup };

class FileCalls {
public:
    virtual ~FileCalls() = default;

    // ---- the target
    // Finds the file `name` reaches and opens it for writing; refuses, with
    // the code the message gives, what is no regular file or may not be
    // written. A missing file is no refusal: `existed` is false, the folder
    // it would be made in is found, and no file is made under the name.
    virtual int Find(const AnsiString& name, SaveTarget& target) = 0;
    // Opens the found file anew, for reading or for writing.
    virtual int Reopen(const SaveTarget& target, bool write, SysHandle& file) = 0;
    // The full path of a name, as messages give it.
    virtual AnsiString FullPath(const AnsiString& name) { return FullFilePath(name); }

    // ---- new files
    // The longest name the folder takes, in bytes of UTF-8.
    virtual size_t NameMax(const FilePlace& folder) = 0;
    // Makes the file `name` in the folder, failing when it exists
    // (IsExisting). The new file is the caller's alone until it is closed:
    // another save cannot remove it while it is open.
    virtual int MakeNew(const FilePlace& folder, const AnsiString& name, NewFileUse use,
                        SysHandle& file) = 0;
    // Makes a file with no name in the folder; a system or file system
    // that has none says so with a code for which IsUnsupported holds.
    virtual int MakeUnnamed(const FilePlace& folder, SysHandle& file) = 0;
    // Gives the open file `file`, named `from` in the folder or unnamed
    // (`from` empty), the name `to`; fails when `to` exists (IsExisting).
    virtual int GiveName(SysHandle file, const FilePlace& folder, const AnsiString& from,
                         const AnsiString& to) = 0;
    // Makes the new file `to` what the old file `from` was besides its text
    // (owner, group, access list, attributes, ...); false when the system
    // does not let it, or when the rename would lose something the old file
    // has (a stream of its own, say).
    virtual bool GiveWhatTheFileHad(SysHandle from, SysHandle to) = 0;
    // The new file `file`, named `name` in the target's folder, takes the
    // target's place in one step, on the disk when it returns.
    virtual int Replace(SysHandle file, const AnsiString& name, const FilePlace& target) = 0;

    // ---- bytes
    virtual int Write(SysHandle file, std::string_view bytes, uint64_t at) = 0;
    // Reads up to `size` bytes at `at`; `got` 0 at the end.
    virtual int Read(SysHandle file, char* buffer, size_t size, uint64_t at, size_t& got) = 0;
    virtual int SetSize(SysHandle file, uint64_t size) = 0;
    // Until the bytes and the size are on the disk.
    virtual int Flush(SysHandle file) = 0;
    // Gives the folder's new names to the disk.
    virtual void FlushFolder(const FilePlace& folder) = 0;
    virtual void Close(SysHandle handle) = 0;

    // ---- removing
    virtual int Remove(const FilePlace& folder, const AnsiString& name) = 0;
    // Every name in the folder.
    virtual std::vector<AnsiString> List(const FilePlace& folder) = 0;
    // Removes `name` when it is a plain file no running save has open.
    virtual void RemoveIfUnused(const FilePlace& folder, const AnsiString& name) = 0;

    // ---- where backups go when the file's own folder takes no new file
    // The program's folder in the user's cache, made where missing, with
    // the folders made in `made`; 0 with an empty `folderPath` when there is
    // none before the program is named; otherwise a failure names the
    // folder that failed in `folderPath`.
    virtual int SpareFolder(FilePlace& folder, std::vector<AnsiString>& made) = 0;
    virtual void RemoveFolder(const AnsiString& path) = 0;

    // ---- what codes mean
    virtual bool IsExisting(int code) = 0;
    virtual bool IsUnsupported(int code) = 0;
    // A refusal after which the file may still be written in place: a
    // folder that takes no new file, a rename the system refuses.
    virtual bool MayWriteInPlace(int code) = 0;
};

// The calls of the system the program runs on.
FileCalls& SystemFileCalls();

// Writes `text` as the whole content of the file `name`, the file the
// system's open reaches (also one not there yet): by a new file that takes
// the old one's place where that keeps everything the old file had,
// otherwise in place after a backup of the old bytes. Fails with
// EFCreateError when the file cannot be written at all (the file is not
// touched) or EWriteError when the writing fails (the old bytes are back in
// the file).
void SaveFileText(FileCalls& calls, const AnsiString& name, std::string_view text);
