// A save killed at any moment on Windows: a child program saving a sequence
// over an existing file, or to a name with no file yet, is ended by
// TerminateProcess at random moments, by the rename way and in place (a file
// with a second link). After each kill the file holds its old or its new
// bytes (in place also a mixture, with a whole backup beside it; a new name
// no file at all or the whole new text, never an empty one), every file named as a backup holds all the old
// bytes, at most one new file is left, and the next save that runs to its end
// removes it.
//
//   VORKAN_KILL_SEED (1), VORKAN_KILL_ROUNDS (100 for each way): the moments
//   and how many.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "platform/ProgramIdentity.h"
#include "platform/win32/WinFilesFixture.h"
#include "tests/KilledSaveText.h"

namespace {

constexpr UINT kKilled = 99; // the exit code TerminateProcess gives the child

unsigned EnvOr(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value && *value ? unsigned(std::strtoul(value, nullptr, 10)) : fallback;
}

// What the kills of one way left, round by round.
struct Matrix {
    int kills = 0, finished = 0, afterFirstFile = 0;
    int old = 0, fresh = 0, mixture = 0, mixtureWithBackup = 0, missing = 0;
    int truncatedBackups = 0, moreThanOneNewFile = 0, strangeNewFiles = 0, splitLinks = 0;
    int failedSaves = 0, leftAfterNextSave = 0;
};

class SaveKilled : public WinFiles {
protected:
    // A memory file system when there is one: a kill ends the process, not
    // the system, so what the save leaves is the same as on a disk, and
    // hundreds of flushed saves of several MB would only wear the disk.
    std::wstring Base() const override {
        const DWORD shm = ::GetFileAttributesW(L"Z:\\dev\\shm");
        return shm != INVALID_FILE_ATTRIBUTES && (shm & FILE_ATTRIBUTE_DIRECTORY)
                   ? L"Z:\\dev\\shm\\"
                   : WinFiles::Base();
    }

    void SetUp() override {
        WinFiles::SetUp();
        // Backups may also go to the program's folder in the local
        // application data: here a folder of the test's own.
        for (const char* sub : {"files", "appdata"})
            ASSERT_TRUE(::CreateDirectoryW(WidePath(sub).c_str(), nullptr));
        wchar_t before[MAX_PATH];
        const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", before, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            localAppData_ = std::wstring(before, n);
        ::SetEnvironmentVariableW(L"LOCALAPPDATA", WidePath("appdata").c_str());

        wchar_t self[MAX_PATH];
        const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        ASSERT_TRUE(length > 0 && length < MAX_PATH);
        child_ = std::wstring(self, length);
        child_.resize(child_.find_last_of(L'\\') + 1);
        child_ += L"vorkan_save_sequence.exe";
        ASSERT_NE(::GetFileAttributesW(child_.c_str()), INVALID_FILE_ATTRIBUTES)
            << Utf8FromWide(child_);
    }
    void TearDown() override {
        ::SetEnvironmentVariableW(L"LOCALAPPDATA",
                                  localAppData_ ? localAppData_->c_str() : nullptr);
        WinFiles::TearDown();
    }

    // The child saving the new text over `target`, started.
    PROCESS_INFORMATION StartSave(const AnsiString& target) const {
        std::wstring line = L"\"" + child_ + L"\" \"" + WidePath(target) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(child_.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process))
            ADD_FAILURE() << "the child did not start: " << ::GetLastError();
        return process;
    }
    // Its exit code once it has ended.
    static DWORD Ended(const PROCESS_INFORMATION& process) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return code;
    }

    // When, after the start, the save's first file appeared and when its
    // files were gone again, for a save left to finish; told by the folder's
    // changes, so that looking takes no time from the save.
    struct Phases {
        double made = 0, done = 0;
    };
    Phases Watch(const AnsiString& target, size_t entries) const {
        using Clock = std::chrono::steady_clock;
        const HANDLE changes = ::FindFirstChangeNotificationW(WidePath("files").c_str(), FALSE,
                                                              FILE_NOTIFY_CHANGE_FILE_NAME);
        EXPECT_NE(changes, INVALID_HANDLE_VALUE) << ::GetLastError();
        const auto start = Clock::now();
        const PROCESS_INFORMATION process = StartSave(target);
        Phases phases;
        const HANDLE either[] = {changes, process.hProcess};
        while (changes != INVALID_HANDLE_VALUE &&
               ::WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0) {
            const double now = std::chrono::duration<double>(Clock::now() - start).count();
            ::FindNextChangeNotification(changes);
            const size_t count = Entries("files").size();
            if (phases.made == 0 && count > entries)
                phases.made = now;
            else if (phases.made > 0 && count == entries)
                phases.done = now;
        }
        ::FindCloseChangeNotification(changes);
        EXPECT_EQ(Ended(process), 0u) << "a save left alone failed";
        // The last change may be told after the program's end; the save's
        // files are gone by then.
        if (phases.made > 0 && phases.done == 0)
            phases.done = std::chrono::duration<double>(Clock::now() - start).count();
        return phases;
    }

    // Waits `seconds`, to a fraction of a millisecond.
    static void Wait(double seconds) {
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        if (seconds > 0.002)
            ::Sleep(DWORD(seconds * 1000) - 1);
        while (Clock::now() < until) {
        }
    }

    // The save killed `seconds` after its start, or after its first file
    // appeared: whether the kill came before the save ended; nothing when
    // the save failed. Waiting for the file takes the starting of the
    // program out of the aim.
    std::optional<bool> KilledSave(const AnsiString& target, bool afterFirstFile,
                                   double seconds) const {
        const HANDLE changes =
            afterFirstFile ? ::FindFirstChangeNotificationW(WidePath("files").c_str(), FALSE,
                                                            FILE_NOTIFY_CHANGE_FILE_NAME)
                           : INVALID_HANDLE_VALUE;
        const PROCESS_INFORMATION process = StartSave(target);
        if (changes != INVALID_HANDLE_VALUE) {
            const HANDLE either[] = {changes, process.hProcess};
            ::WaitForMultipleObjects(2, either, FALSE, INFINITE);
            ::FindCloseChangeNotification(changes);
        } else if (afterFirstFile) {
            ADD_FAILURE() << "no watch on the folder: " << ::GetLastError();
        }
        Wait(seconds);
        ::TerminateProcess(process.hProcess, kKilled);
        const DWORD code = Ended(process);
        if (code == kKilled)
            return true;
        if (code == 0)
            return false;
        return std::nullopt;
    }

    // The names of the target's files of `kind` in `sub`, and in the
    // program's folder in the local application data.
    std::vector<AnsiString> FilesOf(const AnsiString& base, const AnsiString& kind) const {
        std::vector<AnsiString> found;
        for (const AnsiString& sub : {AnsiString("files"), "appdata\\" + ProgramIdentity().Name})
            for (const std::wstring& name : Entries(sub)) {
                const AnsiString utf8 = Utf8FromWide(name);
                if (utf8.starts_with(base + kind))
                    found.push_back(sub + "\\" + utf8);
            }
        return found;
    }

    BY_HANDLE_FILE_INFORMATION FileInfo(const AnsiString& name) const {
        BY_HANDLE_FILE_INFORMATION info{};
        const HANDLE file = ::CreateFileW(WidePath(name).c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::GetFileInformationByHandle(file, &info);
            ::CloseHandle(file);
        }
        return info;
    }

    // Kills saves over "sequence.txt" for the rounds asked, by the rename
    // way, to the name with no file there, or in place, prints where they
    // landed and what they left, and fails on everything a kill must not
    // leave.
    enum class Way { Rename, NewName, InPlace };
    void Kill(Way way);

    std::wstring child_;
    std::optional<std::wstring> localAppData_;
};

void SaveKilled::Kill(Way way) {
    const bool inPlace = way == Way::InPlace, newName = way == Way::NewName;
    const AnsiString base = "sequence.txt", target = "files\\" + base;
    const AnsiString second = "files\\second name.txt";
    const TStringList newer = Sequence(kNewLines, kNewSeed);
    // Read() gives "<missing>" for a name with no file.
    const AnsiString oldBytes = newName ? "<missing>" : Sequence(kOldLines, kOldSeed).Text();
    const AnsiString newBytes = newer.Text();
    ASSERT_NE(oldBytes.size(), newBytes.size());

    const auto reset = [&] {
        RemoveTree(WidePath("appdata"));
        ::CreateDirectoryW(WidePath("appdata").c_str(), nullptr);
        for (const std::wstring& name : Entries("files"))
            ::DeleteFileW(WidePath("files\\" + Utf8FromWide(name)).c_str());
        if (!newName)
            Write(target, oldBytes);
        if (inPlace) {
            ASSERT_TRUE(
                ::CreateHardLinkW(WidePath(second).c_str(), WidePath(target).c_str(), nullptr));
        }
    };
    const size_t entries = inPlace ? 2 : newName ? 0 : 1;

    // When the save's first file appears and how long the save goes on,
    // from saves left to finish (one whose file came and went between two
    // looks is not counted). Only used to aim: a third of the kills before
    // that file, a third while the save goes on, a third around its end.
    std::vector<double> made, lasted;
    for (int i = 0; i < 10 && made.size() < 5; ++i) {
        reset();
        ASSERT_FALSE(HasFatalFailure());
        const Phases phases = Watch(target, entries);
        ASSERT_EQ(Read(target), newBytes);
        if (phases.made > 0) {
            made.push_back(phases.made);
            lasted.push_back(phases.done - phases.made);
        }
    }
    ASSERT_GE(made.size(), 3u) << "the save's files were not seen";
    std::sort(made.begin(), made.end());
    std::sort(lasted.begin(), lasted.end());
    const double madeAt = made[made.size() / 2], length = lasted[lasted.size() / 2];
    // From the start, then from the first file twice.
    std::uniform_real_distribution<double> aims[] = {
        std::uniform_real_distribution<double>(0, madeAt),
        std::uniform_real_distribution<double>(0, length),
        std::uniform_real_distribution<double>(length * 0.9, length * 1.2),
    };

    const unsigned seed = EnvOr("VORKAN_KILL_SEED", 1);
    const unsigned rounds = EnvOr("VORKAN_KILL_ROUNDS", 100);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 2);
    Matrix m;
    for (unsigned round = 0; round < rounds; ++round) {
        reset();
        ASSERT_FALSE(HasFatalFailure());
        const int aim = pick(random);
        m.afterFirstFile += aim > 0;
        const std::optional<bool> killed = KilledSave(target, aim > 0, aims[aim](random));
        if (!killed) {
            ++m.failedSaves;
            continue;
        }
        ++(*killed ? m.kills : m.finished);

        bool wholeBackup = false;
        for (const AnsiString& backup : FilesOf(base, ".backup-")) {
            if (Read(backup) == oldBytes)
                wholeBackup = true;
            else
                ++m.truncatedBackups;
        }
        const std::vector<AnsiString> newFiles = FilesOf(base, ".saving-");
        m.moreThanOneNewFile += newFiles.size() > 1;
        // A new file the rename way left holds the start of the new text.
        for (const AnsiString& file : newFiles) {
            const AnsiString left = Read(file);
            m.strangeNewFiles += !inPlace && newBytes.compare(0, left.size(), left) != 0;
        }
        const AnsiString now = Read(target);
        if (now == oldBytes) {
            ++m.old;
        } else if (now == "<missing>") {
            ++m.missing;
        } else if (now == newBytes) {
            ++m.fresh;
        } else {
            ++m.mixture;
            m.mixtureWithBackup += wholeBackup;
        }
        if (inPlace) {
            const BY_HANDLE_FILE_INFORMATION a = FileInfo(target), b = FileInfo(second);
            m.splitLinks += a.nNumberOfLinks != 2 || a.nFileIndexLow != b.nFileIndexLow ||
                            a.nFileIndexHigh != b.nFileIndexHigh;
        }

        // The next save, left to finish, removes what killed saves left.
        if (SaveMessage(newer, Path(target)) != "done" || Read(target) != newBytes)
            ++m.failedSaves;
        m.leftAfterNextSave += !FilesOf(base, ".saving-").empty();
    }

    std::printf("%s, seed %u: %u rounds of a %zu-byte save over %s, its first file made "
                "at %.1f ms, the save then %.1f ms long\n",
                inPlace ? "in place" : newName ? "to a new name" : "by rename", seed, rounds,
                newBytes.size(),
                newName ? "no file" : (std::to_string(oldBytes.size()) + " bytes").c_str(),
                madeAt * 1000, length * 1000);
    std::printf("  %d kills (%d aimed after the first file), %d saves finished first\n", m.kills,
                m.afterFirstFile, m.finished);
    std::printf("  the file left old (for a new name: none) %d, new %d, a mixture %d (%d with a whole backup beside), "
                "missing %d\n",
                m.old, m.fresh, m.mixture, m.mixtureWithBackup, m.missing);
    std::printf("  truncated backups %d; rounds with more than one new file %d; new files of "
                "another text %d; links split %d\n",
                m.truncatedBackups, m.moreThanOneNewFile, m.strangeNewFiles, m.splitLinks);
    std::printf("  rounds whose new files the next save left %d; saves that failed %d\n",
                m.leftAfterNextSave, m.failedSaves);
    std::fflush(stdout);

    EXPECT_EQ(m.missing, 0) << "the file was missing after a kill";
    EXPECT_EQ(m.mixture - (inPlace ? m.mixtureWithBackup : 0), 0)
        << "the file held neither text" << (inPlace ? " and no whole backup was beside it" : "");
    EXPECT_EQ(m.truncatedBackups, 0) << "a file named as a backup held less than the old bytes";
    EXPECT_EQ(m.moreThanOneNewFile, 0);
    EXPECT_EQ(m.strangeNewFiles, 0) << "a new file held other than the start of the new text";
    EXPECT_EQ(m.splitLinks, 0);
    EXPECT_EQ(m.leftAfterNextSave, 0) << "the next save left a killed save's new file";
    EXPECT_EQ(m.failedSaves, 0);
}

TEST_F(SaveKilled, ByRenameLeavesTheOldOrTheNewFile) {
    Kill(Way::Rename);
}

TEST_F(SaveKilled, ToANewNameLeavesNoFileOrTheWholeNewText) {
    Kill(Way::NewName);
}

TEST_F(SaveKilled, InPlaceLeavesTheOldOrTheNewFileOrAWholeBackup) {
    Kill(Way::InPlace);
}

} // namespace
