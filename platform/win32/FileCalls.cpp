// The file calls of a save on Windows. Files are named by their full paths,
// in the long form where they need it; a file made for a save is opened
// without sharing, so that no other program (an indexer, a virus scanner, a
// sync client) holds it when it takes the target's place, and it is renamed
// through its own handle.
#include "platform/files/FileCalls.h"
#include "platform/ProgramIdentity.h"
#include "platform/win32/FilePaths.h"

#include <aclapi.h>
#include <algorithm>
#include <cstring>
#include <sddl.h>

using namespace win32files;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// NTFS counts a name's length in UTF-16 units, never more than its UTF-8 bytes.
constexpr size_t kNameMax = 255;

HANDLE H(SysHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}
SysHandle Sys(HANDLE handle) {
    return reinterpret_cast<SysHandle>(handle);
}
int LastError() {
    return int(::GetLastError());
}
std::wstring Long(const AnsiString& path) {
    return AddLongPathPrefix(Widen(path));
}

// A path the system gave back in its long form, as the other paths are kept.
std::wstring WithoutLongPathPrefix(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\") && path.size() > 5 && path[5] == L':')
        return path.substr(4);
    return path;
}

FilePlace PlaceOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    FilePlace place;
    place.folderPath = Utf8FromWide(path.substr(0, slash + 1));
    place.base = Utf8FromWide(path.substr(slash + 1));
    return place;
}

// The path of the open file as it stands on the disk: every link followed,
// every name spelt as the folder spells it. Empty when the system cannot
// tell.
std::wstring FinalPath(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = ::GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            break;
        if (n < path.size()) {
            path.resize(n);
            return WithoutLongPathPrefix(path);
        }
        path.resize(n);
    }
    return {};
}

// Renames the open file `file`, which was opened with DELETE access, to the
// full path `to`; its data and its new name reach the disk.
int RenameOpenFile(HANDLE file, const AnsiString& to, bool replace) {
    const std::wstring path = Long(to);
    std::vector<unsigned char> block(sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    info->ReplaceIfExists = replace;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(path.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, path.data(), info->FileNameLength);
    if (!::SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(block.size())))
        return LastError();
    return ::FlushFileBuffers(file) ? 0 : LastError();
}

// Whether the file has a stream of its own besides its data (a download's
// zone mark, say), which a rename would lose. A file system that keeps none
// has none; a question the system cannot answer counts as yes.
bool HasNamedStreams(HANDLE file) {
    std::vector<unsigned char> block(4096);
    if (!::GetFileInformationByHandleEx(file, FileStreamInfo, block.data(), DWORD(block.size()))) {
        const DWORD code = ::GetLastError();
        return !(code == ERROR_INVALID_FUNCTION || code == ERROR_INVALID_PARAMETER ||
                 code == ERROR_NOT_SUPPORTED || code == ERROR_HANDLE_EOF);
    }
    for (size_t at = 0;;) {
        const auto* stream = reinterpret_cast<const FILE_STREAM_INFO*>(block.data() + at);
        if (std::wstring_view(stream->StreamName, stream->StreamNameLength / sizeof(wchar_t)) !=
            L"::$DATA")
            return true;
        if (stream->NextEntryOffset == 0)
            return false;
        at += stream->NextEntryOffset;
    }
}

constexpr SECURITY_INFORMATION kSecurity =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// A file's owner, group and access list, as text; empty when unreadable.
std::wstring SecurityText(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, kSecurity, nullptr, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return {};
    wchar_t* text = nullptr;
    std::wstring made;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                               kSecurity, &text, nullptr)) {
        made = text;
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return made;
}

// Gives `to` the access list of `from`; its owner and group only where they
// are the same already (setting them takes rights a user rarely has).
bool GiveSecurity(HANDLE from, HANDLE to) {
    const std::wstring wanted = SecurityText(from);
    if (wanted.empty())
        return false;
    if (SecurityText(to) == wanted)
        return true;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    if (::GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                          nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                         ? PROTECTED_DACL_SECURITY_INFORMATION
                                         : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD set = ::SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
    ::LocalFree(descriptor);
    // What the file system made of it must be what the old file has.
    return set == ERROR_SUCCESS && SecurityText(to) == wanted;
}

class Win32FileCalls final : public FileCalls {
public:
    int Find(const AnsiString& name, SaveTarget& target) override {
        const std::wstring full = win32files::FullPath(name);
        HANDLE file =
            ::CreateFileW(AddLongPathPrefix(full).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const int code = LastError();
            if (code != ERROR_FILE_NOT_FOUND)
                return code; // a missing folder, a folder, a file others lock
            // No file yet: the text is made beside the name and given it
            // whole. Only a link to a file not there yet leaves the place
            // to the system: the file is made where opening the name makes
            // it, and the text takes its place.
            const DWORD attributes = ::GetFileAttributesW(AddLongPathPrefix(full).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES ||
                !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                target.place = PlaceOf(full);
                return target.place.base.empty() ? ERROR_INVALID_NAME : 0;
            }
            file = ::CreateFileW(AddLongPathPrefix(full).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                return LastError();
            target.made = ::GetLastError() != ERROR_ALREADY_EXISTS;
        }
        target.file = Sys(file);
        // A pipe or device is no file to keep: writing one could wait on
        // its reader for ever.
        if (::GetFileType(file) != FILE_TYPE_DISK)
            return ERROR_NOT_SUPPORTED;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(file, &info))
            return LastError();
        // Windows refuses to open a read-only file for writing; Wine lets
        // the superuser do it.
        if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            return ERROR_ACCESS_DENIED;
        // The file the name leads to, under the name it has: a link stays a
        // link and the file it leads to is saved, "seq.txt" typed over
        // "Seq.TXT" keeps that name. Where the system cannot tell, the file
        // is written in place, which keeps whatever the name is.
        const std::wstring final = FinalPath(file);
        target.place = PlaceOf(final.empty() ? full : final);
        target.existed = true;
        target.links = final.empty() ? 0 : unsigned(info.nNumberOfLinks);
        return 0;
    }
    int Reopen(const SaveTarget& target, bool write, SysHandle& file) override {
        const HANDLE h = ::CreateFileW(Long(target.place.Path()).c_str(),
                                       write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                       kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return LastError();
        file = Sys(h);
        return 0;
    }
    size_t NameMax(const FilePlace&) override { return kNameMax; }
    int MakeNew(const FilePlace& folder, const AnsiString& name, NewFileUse,
                SysHandle& file) override {
        const HANDLE h = ::CreateFileW(Long(folder.folderPath + name).c_str(),
                                       GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return LastError();
        file = Sys(h);
        return 0;
    }
    // Windows makes no file without a name.
    int MakeUnnamed(const FilePlace&, SysHandle&) override { return ERROR_NOT_SUPPORTED; }
    int GiveName(SysHandle file, const FilePlace& folder, const AnsiString&,
                 const AnsiString& to) override {
        return RenameOpenFile(H(file), folder.folderPath + to, false);
    }
    // Attributes, creation time and access list; a file with streams of its
    // own is written in place. What Windows' ReplaceFileW would merge.
    bool GiveWhatTheFileHad(SysHandle fromHandle, SysHandle toHandle) override {
        const HANDLE from = H(fromHandle), to = H(toHandle);
        FILE_BASIC_INFO old{};
        if (HasNamedStreams(from) ||
            !::GetFileInformationByHandleEx(from, FileBasicInfo, &old, sizeof old) ||
            !GiveSecurity(from, to))
            return false;
        constexpr DWORD kKept =
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        FILE_BASIC_INFO info{};
        info.CreationTime = old.CreationTime;
        info.FileAttributes = (old.FileAttributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
        return ::SetFileInformationByHandle(to, FileBasicInfo, &info, sizeof info);
    }
    int Replace(SysHandle file, const AnsiString&, const FilePlace& target) override {
        return RenameOpenFile(H(file), target.Path(), true);
    }

    int Write(SysHandle file, std::string_view bytes, uint64_t at) override {
        while (!bytes.empty()) {
            OVERLAPPED where{};
            where.Offset = DWORD(at);
            where.OffsetHigh = DWORD(at >> 32);
            DWORD wrote = 0;
            const DWORD ask = DWORD(std::min(bytes.size(), size_t(1) << 30));
            if (!::WriteFile(H(file), bytes.data(), ask, &wrote, &where))
                return LastError();
            if (wrote == 0)
                return ERROR_WRITE_FAULT;
            bytes.remove_prefix(wrote);
            at += wrote;
        }
        return 0;
    }
    int Read(SysHandle file, char* buffer, size_t size, uint64_t at, size_t& got) override {
        OVERLAPPED where{};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        DWORD n = 0;
        got = 0;
        if (!::ReadFile(H(file), buffer, DWORD(std::min(size, size_t(1) << 30)), &n, &where) &&
            ::GetLastError() != ERROR_HANDLE_EOF)
            return LastError();
        got = n;
        return 0;
    }
    int SetSize(SysHandle file, uint64_t size) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = LONGLONG(size);
        return ::SetFileInformationByHandle(H(file), FileEndOfFileInfo, &end, sizeof end)
                   ? 0
                   : LastError();
    }
    int Flush(SysHandle file) override { return ::FlushFileBuffers(H(file)) ? 0 : LastError(); }
    // Renames reach the disk through the renamed file's own handle.
    void FlushFolder(const FilePlace&) override {}
    void Close(SysHandle handle) override { ::CloseHandle(H(handle)); }

    int Remove(const FilePlace& folder, const AnsiString& name) override {
        return ::DeleteFileW(Long(folder.folderPath + name).c_str()) ? 0 : LastError();
    }
    std::vector<AnsiString> List(const FilePlace& folder) override {
        std::vector<AnsiString> names;
        WIN32_FIND_DATAW found;
        const HANDLE find = ::FindFirstFileW(Long(folder.folderPath + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(Utf8FromWide(found.cFileName));
        while (::FindNextFileW(find, &found));
        ::FindClose(find);
        return names;
    }
    // A running save holds its new file open without sharing: it cannot be
    // removed.
    void RemoveIfUnused(const FilePlace& folder, const AnsiString& name) override {
        const DWORD attributes = ::GetFileAttributesW(Long(folder.folderPath + name).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            ::DeleteFileW(Long(folder.folderPath + name).c_str());
    }

    // The program's folder in the user's local application data.
    int SpareFolder(FilePlace& folder, std::vector<AnsiString>& made) override {
        folder = FilePlace();
        const AnsiString& program = ProgramIdentity().Name;
        const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
        std::wstring top(size, L'\0');
        if (size > 0)
            top.resize(::GetEnvironmentVariableW(L"LOCALAPPDATA", top.data(), size));
        if (program.empty() || top.empty())
            return 0;
        while (top.size() > 3 && (top.back() == L'\\' || top.back() == L'/'))
            top.pop_back();
        for (const std::wstring& wanted : {top, top + L"\\" + Widen(program)}) {
            folder.folderPath = Utf8FromWide(wanted) + "\\";
            if (::CreateDirectoryW(AddLongPathPrefix(wanted).c_str(), nullptr)) {
                made.push_back(Utf8FromWide(wanted));
                continue;
            }
            if (::GetLastError() != ERROR_ALREADY_EXISTS)
                return LastError();
            // A file of that name is no folder to keep backups in.
            const DWORD attributes = ::GetFileAttributesW(AddLongPathPrefix(wanted).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return ERROR_DIRECTORY;
        }
        return 0;
    }
    void RemoveFolder(const AnsiString& path) override {
        ::RemoveDirectoryW(Long(path).c_str());
    }

    bool IsExisting(int code) override {
        return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    }
    bool IsUnsupported(int code) override { return code == ERROR_NOT_SUPPORTED; }
    bool MayWriteInPlace(int code) override {
        switch (code) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SAME_DEVICE:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

FileCalls& SystemFileCalls() {
    static Win32FileCalls calls;
    return calls;
}

