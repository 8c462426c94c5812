// What a save promises on Windows whatever else happens meanwhile: another
// program that opens the new file the moment it appears, or holds the old one
// open; a look at the name in the middle of the save; and that the file keeps
// its access list, its name as it is spelt, and a link given as its name.
//
// Under Wine some of the file's state is only to be set on the Unix side: a
// mode, a symbolic link. Wine starts Unix programs but gives no handle to wait
// on, so such a step leaves its exit status in a file the test waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <sstream>
#include <thread>

#include "platform/win32/WinFilesFixture.h"

#include <sddl.h> // after <windows.h>

namespace {

using win32files::Widen;

// `count` frame lines, each made from `seed` and its index.
TStringList Frames(int count, unsigned seed) {
    TStringList list;
    for (int i = 0; i < count; ++i) {
        AnsiString line = "db #" + IntToHex(seed & 0xFF, 2);
        for (int d = 1; d < 9; ++d)
            line += ",#" + IntToHex(((unsigned(i) * 31 + seed) >> d) & 0xFF, 2);
        list.Add(line);
    }
    return list;
}

class WinSave : public WinFiles {
protected:
    // Links are removed on the Unix side: Wine deletes the file a link
    // leads to, not the link.
    void TearDown() override {
        for (const AnsiString& link : links_)
            OnTheUnixSide("rm -f '" + UnixPath(link) + "'");
        WinFiles::TearDown();
    }

    // Where Wine keeps a file of this folder on the Unix side.
    std::string UnixPath(const AnsiString& name) const {
        using ToUnix = char*(CDECL*)(const wchar_t*);
        const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (!toUnix)
            return {};
        char* path = toUnix(WidePath(name).c_str());
        if (!path)
            return {};
        const std::string unixPath = path;
        ::HeapFree(::GetProcessHeap(), 0, path);
        return unixPath;
    }

    // Runs `command` with the Unix shell and waits for its exit status, which
    // is 0 when the command did what it says.
    void OnTheUnixSide(const std::string& command) {
        const std::string status = UnixPath("unix-status");
        ASSERT_FALSE(status.empty()) << "not under Wine";
        std::wstring line = L"Z:\\bin\\sh -c \"" + Widen(command) + L"; echo $? > '" +
                            Widen(status) + L".part' && mv '" + Widen(status) + L".part' '" +
                            Widen(status) + L"'\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &startup, &process))
            << ::GetLastError();
        for (const HANDLE h : {process.hProcess, process.hThread})
            if (h)
                ::CloseHandle(h);
        // A bound on a hung shell, never reached by one that runs.
        for (int tenths = 0; tenths < 600 && Attributes("unix-status") == INVALID_FILE_ATTRIBUTES;
             ++tenths)
            ::Sleep(100);
        const AnsiString exit = Read("unix-status");
        ::DeleteFileW(WidePath("unix-status").c_str());
        ASSERT_EQ(exit, "0\n") << command;
    }

    // A Linux symbolic link `name` to `leadsTo`, removed with the folder.
    void Link(const AnsiString& name, const AnsiString& leadsTo) {
        links_.push_back(name);
        OnTheUnixSide("ln -s '" + leadsTo + "' '" + UnixPath(name) + "'");
    }

    // The file's owner, group and access list as the system shows them.
    AnsiString Security(const AnsiString& name) const {
        constexpr SECURITY_INFORMATION kWhat =
            OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
        DWORD size = 0;
        ::GetFileSecurityW(WidePath(name).c_str(), kWhat, nullptr, 0, &size);
        std::vector<char> descriptor(size);
        if (size == 0 ||
            !::GetFileSecurityW(WidePath(name).c_str(), kWhat, descriptor.data(), size, &size))
            return "<none>";
        wchar_t* text = nullptr;
        if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(
                descriptor.data(), SDDL_REVISION_1, kWhat, &text, nullptr))
            return "<none>";
        const AnsiString sddl = Utf8FromWide(text);
        ::LocalFree(text);
        return sddl;
    }

    std::vector<AnsiString> links_;
};

// ---- other programs

// Another program that keeps looking at the folder and opens every new file
// of a save it finds there, sharing it for reading and writing but not for
// deleting, and holds it a while, as indexers, virus scanners and sync
// clients do. It looks about every millisecond, as such a program would, not
// in a busy loop: so over a few saves it gets in at every stage of a save.
class Snooper {
public:
    Snooper(std::wstring folder, std::wstring prefix)
        : folder_(std::move(folder)), prefix_(std::move(prefix)), thread_([this] { Run(); }) {}
    ~Snooper() {
        stop_ = true;
        thread_.join();
    }
    int Held() const { return held_; }

private:
    void Run() {
        struct Open {
            HANDLE file;
            ULONGLONG since;
        };
        std::vector<Open> open;
        std::set<std::wstring> held;
        while (!stop_) {
            for (const std::wstring& name : Names()) {
                if (held.contains(name))
                    continue;
                const HANDLE file = ::CreateFileW((folder_ + L"\\" + name).c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr);
                if (file != INVALID_HANDLE_VALUE) {
                    open.push_back({file, ::GetTickCount64()});
                    held.insert(name);
                    ++held_;
                }
            }
            std::erase_if(open, [](const Open& o) {
                if (::GetTickCount64() - o.since < 200)
                    return false;
                ::CloseHandle(o.file);
                return true;
            });
            ::Sleep(1);
        }
        for (const Open& o : open)
            ::CloseHandle(o.file);
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE find = ::FindFirstFileW((folder_ + L"\\" + prefix_ + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do
            names.emplace_back(found.cFileName);
        while (::FindNextFileW(find, &found));
        ::FindClose(find);
        return names;
    }

    const std::wstring folder_, prefix_;
    std::atomic<bool> stop_{false};
    std::atomic<int> held_{0};
    std::thread thread_;
};

// Each save either gives the file its new text or is refused with the old
// text kept: the file is never lost, whenever the other program gets in.
TEST_F(WinSave, ANewFileOthersOpenNeverCostsTheOldOne) {
    constexpr int kSaves = 20;
    Write("target.txt", Frames(25000, 0).Text()); // 1 MB
    int saved = 0, refused = 0, lost = 0, wrong = 0, held = 0;
    AnsiString firstLoss;
    {
        const Snooper snooper(folder_, L"target.txt.saving-");
        for (int i = 1; i <= kSaves; ++i) {
            const AnsiString before = Read("target.txt");
            const TStringList text = Frames(25000, unsigned(i));
            const AnsiString message = SaveMessage(text, Path("target.txt"));
            const AnsiString after = Read("target.txt");
            if (after == "<missing>") {
                if (lost++ == 0)
                    firstLoss = "save " + std::to_string(i) + ": " + message;
                Write("target.txt", before); // each save judged on its own
            } else if (message == "done" && after == text.Text()) {
                ++saved;
            } else if (message != "done" && after == before) {
                ++refused;
            } else {
                ++wrong;
            }
        }
        held = snooper.Held();
    }
    std::ostringstream summary;
    summary << "of " << kSaves << " saves: " << saved << " saved, " << refused
            << " refused with the old text kept, " << lost << " lost the file, " << wrong
            << " left another text; the other program held " << held << " new files"
            << (firstLoss.empty() ? "" : "; first loss, " + firstLoss);
    EXPECT_EQ(lost, 0) << summary.str();
    EXPECT_EQ(wrong, 0) << summary.str();
}

// Another program that opens a name the moment it appears in the folder,
// woken by the folder's own change notice, sharing the file for reading and
// writing but not for deleting, and holds it: what it found there is the
// file's size when it got in.
class Ambush {
public:
    Ambush(const std::wstring& folder, const std::wstring& name)
        : changes_(::FindFirstChangeNotificationW(folder.c_str(), FALSE,
                                                  FILE_NOTIFY_CHANGE_FILE_NAME)),
          path_(folder + L"\\" + name), thread_([this] { Run(); }) {}
    ~Ambush() {
        stop_ = true;
        thread_.join();
        if (file_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(file_);
        if (changes_ != INVALID_HANDLE_VALUE)
            ::FindCloseChangeNotification(changes_);
    }
    bool Watching() const { return changes_ != INVALID_HANDLE_VALUE; }
    // The file's size when it was opened; -1 while it was not.
    long long SizeFound() const { return found_; }

private:
    void Run() {
        while (!stop_ && Watching()) {
            ::WaitForSingleObject(changes_, 5);
            ::FindNextChangeNotification(changes_);
            file_ = ::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
            LARGE_INTEGER size{};
            if (file_ != INVALID_HANDLE_VALUE) {
                found_ = ::GetFileSizeEx(file_, &size) ? size.QuadPart : -2;
                return; // held until the test is done with it
            }
        }
    }

    HANDLE changes_, file_ = INVALID_HANDLE_VALUE;
    const std::wstring path_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> found_{-1};
    std::thread thread_;
};

// A new name is given to the file only once it holds the whole text, so a
// program that opens it the moment it appears finds it whole and cannot
// stand in the save's way; no empty file is ever there under that name.
TEST_F(WinSave, ANewNameOthersOpenTheMomentItAppearsIsSavedWhole) {
    const TStringList text = Frames(100000, 3); // 4 MB: a save that takes a while
    AnsiString message;
    long long found = -1;
    {
        const Ambush ambush(folder_, L"fresh.txt");
        ASSERT_TRUE(ambush.Watching()) << ::GetLastError();
        message = SaveMessage(text, Path("fresh.txt"));
        for (int tenths = 0; tenths < 100 && ambush.SizeFound() == -1; ++tenths)
            ::Sleep(10); // the name was there when the save returned; the other program wakes
        found = ambush.SizeFound();
    }
    EXPECT_EQ(message, "done");
    ASSERT_NE(found, -1) << "the other program never opened the name";
    EXPECT_EQ(found, (long long)text.Text().size()) << "the name came before the whole text";
    EXPECT_EQ(Read("fresh.txt"), message == "done" ? text.Text() : AnsiString("<missing>"));
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"fresh.txt"});
}

// Another program reads the file while it is saved: the name always leads
// to a file, the old one or the new.
TEST_F(WinSave, TheNameIsNeverMissingWhileTheFileIsReplaced) {
    constexpr int kSaves = 20;
    Write("target.txt", Frames(25000, 0).Text()); // 1 MB
    std::atomic<bool> stop{false};
    std::atomic<long> looks{0}, missing{0};
    std::thread looker([&] {
        const std::wstring target = WidePath("target.txt");
        while (!stop) {
            if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
                ++missing;
            ++looks;
        }
    });
    int savesWithAGap = 0;
    for (int i = 1; i <= kSaves; ++i) {
        const long before = missing;
        EXPECT_EQ(SaveMessage(Frames(25000, unsigned(i)), Path("target.txt")), "done");
        savesWithAGap += missing > before;
    }
    stop = true;
    looker.join();
    EXPECT_EQ(missing, 0) << "the name was missing in " << missing << " of " << looks
                          << " looks, during " << savesWithAGap << " of " << kSaves << " saves";
    EXPECT_EQ(Read("target.txt"), Frames(25000, kSaves).Text());
}

// Another program holds the file open, sharing it for reading and writing
// but not for deleting: the save writes in place or is refused, and either
// way leaves no file of its own or the system's behind.
TEST_F(WinSave, AFileOthersHoldOpenGetsNoStrayFileBeside) {
    Write("seq.txt", "old\r\n");
    const HANDLE holder =
        ::CreateFileW(WidePath("seq.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const AnsiString message = SaveMessage(ListOf({"new"}), Path("seq.txt"));
    ::CloseHandle(holder);
    EXPECT_EQ(Read("seq.txt"), message == "done" ? "new\r\n" : "old\r\n") << message;
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"seq.txt"});
}

// ---- what the file keeps

// The file's access list is the same after a save, set on the Unix side as a
// mode or through the system as a list; under Wine each is the other.
TEST_F(WinSave, AFileKeepsItsAccessList) {
    Write("fresh.txt", "");
    const AnsiString fresh = Security("fresh.txt");
    ASSERT_NE(fresh, "<none>");
    const AnsiString owner = fresh.substr(2, fresh.find("G:") - 2); // O:<sid>G:<sid>D:...
    const struct {
        const char* name;
        const char* mode;  // set by chmod, or
        AnsiString access; // set by SetFileSecurityW
    } cases[] = {
        {"mode 600.txt", "600", ""},
        {"owner alone.txt", nullptr, "D:P(A;;FA;;;" + owner + ")"},
        {"everyone writes.txt", nullptr, "D:P(A;;FA;;;" + owner + ")(A;;FRFW;;;WD)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, "old\r\n");
        if (c.mode) {
            OnTheUnixSide(std::string("chmod ") + c.mode + " '" + UnixPath(c.name) + "'");
        } else {
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                Widen(c.access).c_str(), SDDL_REVISION_1, &descriptor, nullptr));
            const bool set =
                ::SetFileSecurityW(WidePath(c.name).c_str(), DACL_SECURITY_INFORMATION, descriptor);
            ::LocalFree(descriptor);
            ASSERT_TRUE(set) << ::GetLastError();
        }
        const AnsiString before = Security(c.name);
        ASSERT_NE(before, fresh) << "a new file would have the same list";
        ASSERT_EQ(SaveMessage(ListOf({"new"}), Path(c.name)), "done");
        EXPECT_EQ(Read(c.name), "new\r\n");
        EXPECT_EQ(Security(c.name), before);
    }
    EXPECT_TRUE(Leftovers().empty());
}

// A Linux symbolic link given as the name: the file it leads to gets the new
// text, and the link stays a link to it.
TEST_F(WinSave, ALinkGivenAsTheNameSavesTheFileItLeadsTo) {
    ASSERT_TRUE(::CreateDirectoryW(WidePath("a").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(WidePath("b").c_str(), nullptr));
    const struct {
        AnsiString link, leadsTo, file;
    } cases[] = {
        {"a\\link.txt", "../b/real.txt", "b\\real.txt"},
        {"b\\beside.txt", "real.txt", "b\\real.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        Write(c.file, "old\r\n");
        Link(c.link, c.leadsTo);
        ASSERT_EQ(Read(c.link), "old\r\n");

        EXPECT_EQ(SaveMessage(ListOf({"new"}), Path(c.link)), "done");
        EXPECT_EQ(Read(c.file), "new\r\n");
        // Still a link: what the file holds next is what the link shows.
        Write(c.file, "later\r\n");
        EXPECT_EQ(Read(c.link), "later\r\n");
    }
    // Nothing else beside the links and the file.
    EXPECT_EQ(Entries("a"), std::vector<std::wstring>{L"link.txt"});
    std::vector<std::wstring> b = Entries("b");
    std::sort(b.begin(), b.end());
    EXPECT_EQ(b, (std::vector<std::wstring>{L"beside.txt", L"real.txt"}));
}

// A name typed in other letters than the file's: the file keeps its name as
// it stands and gets the new text.
TEST_F(WinSave, AFileKeepsTheCaseOfItsName) {
    Write("Seq.TXT", "old\r\n");
    ASSERT_EQ(SaveMessage(ListOf({"new"}), Path("seq.txt")), "done");
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"Seq.TXT"});
    EXPECT_EQ(Read("Seq.TXT"), "new\r\n");
}

} // namespace
