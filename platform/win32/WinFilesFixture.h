// A folder of each Windows file test's own under the user's temporary
// folder, its files written, read and listed by the system's calls, not the
// layer's; and the lists and saves the tests make.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/win32/FilePaths.h"

// A path as the system opens it whatever its length.
inline std::wstring Long(const std::wstring& path) {
    return path.size() >= MAX_PATH - 12 ? L"\\\\?\\" + path : path;
}

class WinFiles : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring base = Base();
        ASSERT_FALSE(base.empty());
        // Wine gives its processes the same ids run after run: a folder a
        // failed run left is passed over.
        static int serial = 0;
        do
            folder_ = base + L"vorkan-files-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                      std::to_wstring(++serial);
        while (!::CreateDirectoryW(folder_.c_str(), nullptr) &&
               ::GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_NE(::GetFileAttributesW(folder_.c_str()), INVALID_FILE_ATTRIBUTES)
            << ::GetLastError();
    }
    void TearDown() override { RemoveTree(folder_); }

    // The folder the test's folder is made in, ending in a backslash.
    virtual std::wstring Base() const {
        wchar_t temp[MAX_PATH];
        const DWORD n = ::GetTempPathW(MAX_PATH, temp);
        return n > 0 && n < MAX_PATH ? std::wstring(temp, n) : std::wstring();
    }

    static void RemoveTree(const std::wstring& path) {
        WIN32_FIND_DATAW found;
        const HANDLE find = ::FindFirstFileW(Long(path + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring inner = path + L"\\" + name;
                ::SetFileAttributesW(Long(inner).c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(inner);
                else
                    ::DeleteFileW(Long(inner).c_str());
            } while (::FindNextFileW(find, &found));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(Long(path).c_str());
    }

    std::wstring WidePath(const AnsiString& name) const {
        return folder_ + L"\\" + win32files::Widen(name);
    }
    AnsiString Path(const AnsiString& name) const { return Utf8FromWide(WidePath(name)); }

    // The file's bytes, or "<missing>".
    AnsiString Read(const AnsiString& name) const {
        const HANDLE file = ::CreateFileW(Long(WidePath(name)).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "<missing>";
        AnsiString bytes;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
            bytes.append(buffer, got);
        ::CloseHandle(file);
        return bytes;
    }
    // Whether the file now holds just these bytes, written by one call.
    bool Written(const AnsiString& name, const AnsiString& bytes) {
        const HANDLE file = ::CreateFileW(Long(WidePath(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD wrote = 0;
        const bool ok = ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) &&
                        wrote == bytes.size();
        ::CloseHandle(file);
        return ok;
    }
    void Write(const AnsiString& name, const AnsiString& bytes) {
        ASSERT_TRUE(Written(name, bytes)) << name << ": " << ::GetLastError();
    }
    DWORD Attributes(const AnsiString& name) const {
        return ::GetFileAttributesW(Long(WidePath(name)).c_str());
    }
    // Every name in the folder (or its subfolder `sub`), as the system
    // spells it.
    std::vector<std::wstring> Entries(const AnsiString& sub = "") const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const std::wstring in = sub.empty() ? folder_ : WidePath(sub);
        const HANDLE find = ::FindFirstFileW((in + L"\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
                names.emplace_back(found.cFileName);
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
        return names;
    }
    // Names a save writes for a while and must not leave behind.
    std::vector<std::wstring> Leftovers() const {
        std::vector<std::wstring> left;
        for (const std::wstring& name : Entries())
            if (name.find(L".saving-") != std::wstring::npos ||
                name.find(L".backup-") != std::wstring::npos)
                left.push_back(name);
        return left;
    }

    std::wstring folder_;
};

inline TStringList ListOf(std::initializer_list<AnsiString> lines) {
    TStringList list;
    for (const AnsiString& line : lines)
        list.Add(line);
    return list;
}

// The error message of a save, or "done".
inline AnsiString SaveMessage(const TStrings& list, const AnsiString& path) {
    try {
        list.SaveToFile(path);
        return "done";
    } catch (const Exception& e) {
        return e.Message();
    }
}

// The error message of a load, or "done".
inline AnsiString LoadMessage(TStrings& list, const AnsiString& path) {
    try {
        list.LoadFromFile(path);
        return "done";
    } catch (const Exception& e) {
        return e.Message();
    }
}

inline AnsiString CreateMessage(const AnsiString& fullPath, DWORD code) {
    return "Cannot create file \"" + fullPath + "\". " + SysErrorMessage(int(code));
}
inline AnsiString OpenMessage(const AnsiString& fullPath, DWORD code) {
    return "Cannot open file \"" + fullPath + "\". " + SysErrorMessage(int(code));
}
