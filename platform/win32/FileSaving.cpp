#include "platform/win32/FileSaving.h"
#include "platform/Forms.h"
#include "platform/win32/FilePaths.h"

#include <algorithm>
#include <random>

using namespace win32files;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// NTFS counts a name's length in UTF-16 units, never more than its UTF-8 bytes.
constexpr size_t kNameMax = 255;

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring BaseOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A path the system gave back in its long form, as the other paths are kept.
std::wstring WithoutLongPathPrefix(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\") && path.size() > 5 && path[5] == L':')
        return path.substr(4);
    return path;
}

HANDLE Open(const std::wstring& path, DWORD access) {
    return ::CreateFileW(AddLongPathPrefix(path).c_str(), access, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes all of `text` at `at`, whatever the file's position.
bool WriteAt(HANDLE file, std::string_view text, uint64_t at) {
    while (!text.empty()) {
        OVERLAPPED where{};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        DWORD wrote = 0;
        const DWORD ask = DWORD(std::min(text.size(), size_t(1) << 30));
        if (!::WriteFile(file, text.data(), ask, &wrote, &where) || wrote == 0)
            return false;
        text.remove_prefix(wrote);
        at += wrote;
    }
    return true;
}

bool ReadAt(HANDLE file, char* buffer, DWORD size, uint64_t at, DWORD& got) {
    OVERLAPPED where{};
    where.Offset = DWORD(at);
    where.OffsetHigh = DWORD(at >> 32);
    got = 0;
    return ::ReadFile(file, buffer, size, &got, &where) || ::GetLastError() == ERROR_HANDLE_EOF;
}

bool SetSize(HANDLE file, uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = LONGLONG(size);
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

// Refusals after which the file may still be written in place.
bool MayWriteInPlace(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        return true;
    default:
        return false;
    }
}

// A file made for a save, removed again unless kept.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        file_.Reset();
        if (!path_.empty() && !kept_)
            ::DeleteFileW(AddLongPathPrefix(path_).c_str());
    }

    // Makes a new file in `folder` named by `pattern` from `base`, its
    // XXXXXX made unique; 0 or the system's error code.
    DWORD Make(const std::wstring& folder, const std::wstring& base,
               AnsiString (*pattern)(const AnsiString&, size_t)) {
        static constexpr char kChars[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const AnsiString form = pattern(Utf8FromWide(base), kNameMax);
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            AnsiString name = form;
            for (size_t i = name.size() - 6; i < name.size(); ++i)
                name[i] = kChars[random() % (sizeof kChars - 1)];
            const std::wstring path = folder + Widen(name);
            const HANDLE h = ::CreateFileW(AddLongPathPrefix(path).c_str(),
                                           GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                file_.Reset(h);
                path_ = path;
                return 0;
            }
            const DWORD code = ::GetLastError();
            if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
                return code;
        }
        return ERROR_FILE_EXISTS;
    }
    HANDLE Get() const { return file_.Get(); }
    const std::wstring& Path() const { return path_; }
    bool Close() { return file_.Close(); }
    void Keep() { kept_ = true; }

private:
    Handle file_;
    std::wstring path_;
    bool kept_ = false;
};

// What a new file takes from the old one itself; Windows' ReplaceFileW
// merges them too, Wine's does not.
bool GiveAttributes(HANDLE file, DWORD old) {
    FILE_BASIC_INFO info{};
    info.FileAttributes =
        (old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
        FILE_ATTRIBUTE_ARCHIVE;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

// The rename way: the text goes to a new file beside the target, flushed to
// the disk, which then takes the target's place; until then the old file
// stays as it was, and on every failure the new file is removed again.
// False, with nothing done, when the new file cannot take the old one's
// place keeping what it had (`old`, its attributes): then the file is
// written in place. `oldFile` is closed before the old file is replaced.
bool SaveByRename(const AnsiString& name, const std::wstring& target, const DWORD* old,
                  Handle& oldFile, std::string_view text) {
    NewFile temp;
    if (const DWORD code = temp.Make(FolderOf(target), BaseOf(target), SavingFilePattern)) {
        if (old && MayWriteInPlace(code))
            return false; // a folder that takes no new file
        ThrowCreateError(name, code);
    }
    if (old && !GiveAttributes(temp.Get(), *old))
        return false;
    if (!WriteAt(temp.Get(), text, 0) || !::FlushFileBuffers(temp.Get()) || !temp.Close())
        throw EWriteError(SWriteError);
    const std::wstring from = AddLongPathPrefix(temp.Path());
    const std::wstring to = AddLongPathPrefix(target);
    if (old) {
        oldFile.Reset();
        // Keeps the old file's attributes, security and streams; no backup
        // name, so a failure leaves both files as they were.
        if (!::ReplaceFileW(to.c_str(), from.c_str(), nullptr, 0, nullptr, nullptr)) {
            const DWORD code = ::GetLastError();
            if (MayWriteInPlace(code))
                return false;
            ThrowCreateError(name, code);
        }
    } else if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        ThrowCreateError(name, ::GetLastError());
    }
    temp.Keep();
    return true;
}

// Where a backup goes when the file's own folder takes no new file: the
// program's folder in the user's local application data; none before the
// program is named.
std::wstring SpareFolder() {
    const AnsiString& program = ProgramIdentity().Name;
    if (program.empty())
        return {};
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    const std::wstring folder = std::wstring(buffer, n) + L"\\" + Widen(program);
    (void)::CreateDirectoryW(AddLongPathPrefix(folder).c_str(), nullptr);
    return folder + L"\\";
}

// The old bytes of a file written in place, kept in a file of their own
// until the new text is on the disk.
class Backup {
public:
    // Copies what `source` holds into a new file beside `target`, or in the
    // spare folder; fails with EFCreateError, the target untouched.
    Backup(const AnsiString& name, const std::wstring& target, HANDLE source) {
        DWORD code = file_.Make(FolderOf(target), BaseOf(target), BackupFilePattern);
        if (code && MayWriteInPlace(code)) {
            const std::wstring spare = SpareFolder();
            if (!spare.empty() && file_.Make(spare, BaseOf(target), BackupFilePattern) == 0)
                code = 0;
        }
        if (code)
            ThrowCreateError(name, code);
        static constexpr DWORD kBlock = 1 << 16;
        auto buffer = std::make_unique<char[]>(kBlock);
        for (;;) {
            DWORD got = 0;
            if (!ReadAt(source, buffer.get(), kBlock, size_, got))
                ThrowCreateError(name, ::GetLastError());
            if (got == 0)
                break;
            if (!WriteAt(file_.Get(), std::string_view(buffer.get(), got), size_))
                ThrowCreateError(name, ::GetLastError());
            size_ += got;
        }
        if (!::FlushFileBuffers(file_.Get()))
            ThrowCreateError(name, ::GetLastError());
    }

    // Writes the old bytes back into `file`; true when they are on the disk.
    bool PutBack(HANDLE file) {
        static constexpr DWORD kBlock = 1 << 16;
        auto buffer = std::make_unique<char[]>(kBlock);
        for (uint64_t at = 0; at < size_;) {
            DWORD got = 0;
            if (!ReadAt(file_.Get(), buffer.get(), kBlock, at, got) || got == 0 ||
                !WriteAt(file, std::string_view(buffer.get(), got), at))
                return false;
            at += got;
        }
        return SetSize(file, size_) && ::FlushFileBuffers(file);
    }
    // The backup stays: the file does not hold its old bytes.
    void Keep() { file_.Keep(); }

private:
    NewFile file_;
    uint64_t size_ = 0;
};

// The in-place way: the old bytes are kept in a backup first, then the text
// is written over them. A failure puts the old bytes back; the backup is
// removed once the file holds either text whole on the disk.
void SaveInPlace(const AnsiString& name, const std::wstring& target, Handle& file,
                 std::string_view text) {
    if (!file.Valid()) {
        file.Reset(Open(target, GENERIC_READ | GENERIC_WRITE));
        if (!file.Valid())
            ThrowCreateError(name, ::GetLastError());
    }
    Backup backup(name, target, file.Get());
    if (WriteAt(file.Get(), text, 0) && SetSize(file.Get(), text.size()) &&
        ::FlushFileBuffers(file.Get()))
        return;
    if (!backup.PutBack(file.Get()))
        backup.Keep();
    throw EWriteError(SWriteError);
}

} // namespace

void ReplaceFileText(const AnsiString& name, std::string_view text) {
    std::wstring target = FullPath(name);
    Handle file(Open(target, GENERIC_READ | GENERIC_WRITE));
    if (!file.Valid()) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            ThrowCreateError(name, code); // a missing folder, a folder, a file others lock
        SaveByRename(name, target, nullptr, file, text);
        return;
    }
    // A pipe or device is no file to keep: writing one could wait on its
    // reader for ever.
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK)
        ThrowCreateError(name, ERROR_NOT_SUPPORTED);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.Get(), &info))
        ThrowCreateError(name, ::GetLastError());
    // Windows refuses to open a read-only file for writing; Wine lets the
    // superuser do it.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        ThrowCreateError(name, ERROR_ACCESS_DENIED);
    // A link given as the name stays a link: the file it leads to is saved.
    const DWORD attributes = ::GetFileAttributesW(AddLongPathPrefix(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::wstring final(MAX_PATH, L'\0');
        DWORD n = ::GetFinalPathNameByHandleW(file.Get(), final.data(), DWORD(final.size()), 0);
        if (n >= final.size()) {
            final.resize(n);
            n = ::GetFinalPathNameByHandleW(file.Get(), final.data(), DWORD(final.size()), 0);
        }
        if (n == 0 || n >= final.size())
            ThrowCreateError(name, ::GetLastError());
        final.resize(n);
        target = WithoutLongPathPrefix(final);
    }
    // A second name for the file would keep the old text after a rename.
    if (info.nNumberOfLinks == 1 &&
        SaveByRename(name, target, &info.dwFileAttributes, file, text))
        return;
    SaveInPlace(name, target, file, text);
}
