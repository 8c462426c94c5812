// The promises of a save, kept through a fault at every file call it makes:
// each call in turn fails (refused, or failing outright), or the program is
// killed there (that call and every later one does nothing, a write stops
// half way). Run over the system's own calls, on Linux and on Windows.
//
// After each: the file holds its old text or the new one, whole (in place, a
// mixture only beside a whole backup); every file named a backup holds all
// the old text; no other file changed. A clean save after it leaves none of
// the new files the faulted save left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "platform/files/FileCalls.h"
#include "platform/ProgramIdentity.h"

namespace {

namespace fs = std::filesystem;

// The system's calls with a fault put in at one of them (a "step").
class FaultyCalls final : public FileCalls {
public:
    enum class Fault { None, Refuse, Fail, Kill };

    explicit FaultyCalls(FileCalls& real) : real_(real) {
        // A code after which a save may write in place, and one that is
        // just a failure: found among the system's own.
        for (int code = 1; code < 1000 && unsupported_ == 0; ++code)
            if (real.IsUnsupported(code))
                unsupported_ = code;
        for (int code = 1; code < 1000 && (refused_ == 0 || failed_ == 0); ++code) {
            const bool special =
                real.IsExisting(code) || real.IsUnsupported(code) || real.MayWriteInPlace(code);
            if (refused_ == 0 && real.MayWriteInPlace(code))
                refused_ = code;
            else if (failed_ == 0 && !special)
                failed_ = code;
        }
    }
    void Arm(Fault fault, int step) {
        fault_ = fault;
        at_ = step;
        steps_ = 0;
        killed_ = false;
        trail_.clear();
        faulted_.clear();
    }
    int Steps() const { return steps_; }
    // The call the fault was put in.
    const std::string& Faulted() const { return faulted_; }
    const std::string& Trail() const { return trail_; }
    // New files in this folder are refused, as a folder the user may not
    // write gives them.
    void RefuseNewFilesIn(const AnsiString& folderPath) { noNewFiles_ = folderPath; }
    // No file without a name, as on a file system that makes none.
    void MakeNoUnnamedFiles() { noUnnamed_ = true; }

    int Find(const AnsiString& name, SaveTarget& target) override {
        return Step("Find") ? Code() : real_.Find(name, target);
    }
    int Reopen(const SaveTarget& target, bool write, SysHandle& file) override {
        return Step("Reopen") ? Code() : real_.Reopen(target, write, file);
    }
    AnsiString FullPath(const AnsiString& name) override { return real_.FullPath(name); }
    size_t NameMax(const FilePlace& folder) override { return real_.NameMax(folder); }
    int MakeNew(const FilePlace& folder, const AnsiString& name, NewFileUse use,
                SysHandle& file) override {
        if (Step("MakeNew"))
            return Code();
        return Refused(folder) ? refused_ : real_.MakeNew(folder, name, use, file);
    }
    int MakeUnnamed(const FilePlace& folder, SysHandle& file) override {
        if (Step("MakeUnnamed"))
            return Code();
        if (noUnnamed_)
            return unsupported_;
        return Refused(folder) ? refused_ : real_.MakeUnnamed(folder, file);
    }
    int GiveName(SysHandle file, const FilePlace& folder, const AnsiString& from,
                 const AnsiString& to) override {
        return Step("GiveName") ? Code() : real_.GiveName(file, folder, from, to);
    }
    bool GiveWhatTheFileHad(SysHandle from, SysHandle to) override {
        return !Step("GiveWhatTheFileHad") && real_.GiveWhatTheFileHad(from, to);
    }
    int Replace(SysHandle file, const AnsiString& name, const FilePlace& target) override {
        return Step("Replace") ? Code() : real_.Replace(file, name, target);
    }
    int Write(SysHandle file, std::string_view bytes, uint64_t at) override {
        if (Step("Write")) {
            // Killed while writing: the first half is on the disk.
            if (fault_ == Fault::Kill && steps_ == at_)
                (void)real_.Write(file, bytes.substr(0, bytes.size() / 2), at);
            return Code();
        }
        return real_.Write(file, bytes, at);
    }
    int Read(SysHandle file, char* buffer, size_t size, uint64_t at, size_t& got) override {
        return Step("Read") ? Code() : real_.Read(file, buffer, size, at, got);
    }
    int SetSize(SysHandle file, uint64_t size) override {
        return Step("SetSize") ? Code() : real_.SetSize(file, size);
    }
    int Flush(SysHandle file) override { return Step("Flush") ? Code() : real_.Flush(file); }
    void FlushFolder(const FilePlace& folder) override {
        if (!Step("FlushFolder"))
            real_.FlushFolder(folder);
    }
    // Closing changes no file: a killed program's files are closed too.
    void Close(SysHandle handle) override { real_.Close(handle); }
    int Remove(const FilePlace& folder, const AnsiString& name) override {
        return Step("Remove") ? Code() : real_.Remove(folder, name);
    }
    std::vector<AnsiString> List(const FilePlace& folder) override {
        return Step("List") ? std::vector<AnsiString>() : real_.List(folder);
    }
    void RemoveIfUnused(const FilePlace& folder, const AnsiString& name) override {
        if (!Step("RemoveIfUnused"))
            real_.RemoveIfUnused(folder, name);
    }
    int SpareFolder(FilePlace& folder, std::vector<AnsiString>& made) override {
        return Step("SpareFolder") ? Code() : real_.SpareFolder(folder, made);
    }
    void RemoveFolder(const AnsiString& path) override {
        if (!Step("RemoveFolder"))
            real_.RemoveFolder(path);
    }
    bool IsExisting(int code) override { return real_.IsExisting(code); }
    bool IsUnsupported(int code) override { return real_.IsUnsupported(code); }
    bool MayWriteInPlace(int code) override { return real_.MayWriteInPlace(code); }

private:
    // Counts a call; true when it is not to be done.
    bool Step(const char* name) {
        ++steps_;
        trail_ += trail_.empty() ? name : std::string(" ") + name;
        if (steps_ == at_)
            faulted_ = name;
        if (steps_ == at_ && fault_ == Fault::Kill)
            killed_ = true;
        return killed_ || (steps_ == at_ && fault_ != Fault::None);
    }
    int Code() const { return fault_ == Fault::Refuse ? refused_ : failed_; }
    bool Refused(const FilePlace& folder) const {
        return !noNewFiles_.empty() && folder.folderPath == noNewFiles_;
    }

    FileCalls& real_;
    Fault fault_ = Fault::None;
    int at_ = 0, steps_ = 0, refused_ = 0, failed_ = 0, unsupported_ = 0;
    bool killed_ = false, noUnnamed_ = false;
    std::string trail_, faulted_;
    AnsiString noNewFiles_;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// `count` lines made from `seed`: more than one block of a backup's copy.
std::string Text(int count, int seed) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "db #" + IntToHex(unsigned(i * seed) & 0xFF, 2) + ",#" +
                IntToHex(unsigned(i + seed) & 0xFF, 2) + "\r\n";
    return text;
}

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

#ifdef _WIN32
constexpr const char* kSpareVariable = "LOCALAPPDATA";
#else
constexpr const char* kSpareVariable = "XDG_CACHE_HOME";
#endif

// In place: beside the file, or in the cache folder; and where the system
// makes no file without a name, so a backup has another name until whole.
enum class Way { Rename, NewFile, InPlace, InPlaceSpare, InPlaceNamed };

std::string WayName(const testing::TestParamInfo<Way>& info) {
    static const char* const names[] = {"Rename", "NewFile", "InPlace", "InPlaceInTheCacheFolder",
                                        "InPlaceWithNoUnnamedFiles"};
    return names[int(info.param)];
}

class SaveFaults : public testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("vorkan-faults-" + std::to_string(std::random_device()()) + "-" + std::to_string(++serial));
        fs::create_directories(root_ / "files");
        fs::create_directories(root_ / "cache");
        const char* had = std::getenv(kSpareVariable);
        hadSpare_ = had ? std::optional<std::string>(had) : std::nullopt;
        SetVariable(kSpareVariable, (root_ / "cache").string());
    }
    void TearDown() override {
        SetVariable(kSpareVariable, hadSpare_.value_or(""));
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path Files() const { return root_ / "files"; }
    fs::path Target() const { return Files() / "seq.txt"; }
    // The folder's path as the calls give it, for RefuseNewFilesIn.
    AnsiString FolderPath() const { return Files().string() + char(fs::path::preferred_separator); }

    void Prepare(Way way) {
        for (const fs::path& folder : {Files(), root_ / "cache"})
            for (const auto& entry : fs::directory_iterator(folder))
                fs::remove_all(entry.path());
        WriteAll(Files() / "other.txt", "another file\r\n");
        // A killed save of another file left this: not this file's to remove.
        WriteAll(Files() / "other.txt.saving-a1B2c3", "part of");
        if (way != Way::NewFile)
            WriteAll(Target(), old_);
        if (way == Way::InPlace || way == Way::InPlaceSpare || way == Way::InPlaceNamed)
            fs::create_hard_link(Target(), Files() / "second name.txt");
    }

    // Every file below the root but the target, by path, with its bytes.
    std::map<std::string, std::string> Others() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.is_regular_file() && entry.path() != Target() &&
                entry.path().filename() != "second name.txt")
                files[fs::relative(entry.path(), root_).generic_string()] = ReadAll(entry.path());
        return files;
    }

    // Checks what one faulted save left.
    void CheckAfter(Way way, const FaultyCalls& calls, FaultyCalls::Fault fault,
                    const std::map<std::string, std::string>& before, const std::string& trace) {
        const bool exists = fs::exists(Target());
        const std::string now = exists ? ReadAll(Target()) : "<missing>";
        bool wholeBackup = false;
        for (const auto& [path, bytes] : Others()) {
            if (before.count(path)) {
                EXPECT_EQ(bytes, before.at(path)) << trace << ": " << path << " changed";
                continue;
            }
            const std::string name = fs::path(path).filename().string();
            const bool backup = name.rfind("seq.txt.backup-", 0) == 0;
            const bool note = backup && name.size() > 5 && name.substr(name.size() - 5) == ".file";
            if (backup && !note) {
                EXPECT_EQ(bytes, old_) << trace << ": " << path << " is named a backup";
                wholeBackup = wholeBackup || bytes == old_;
            } else if (note) {
                EXPECT_EQ(path.rfind("cache/", 0), 0u) << trace << ": " << path;
            } else {
                EXPECT_EQ(name.rfind("seq.txt.saving-", 0), 0u) << trace << ": " << path << " left";
            }
        }
        if (way == Way::NewFile) {
            // A new name holds the whole text or no file at all, whatever
            // the fault: never an empty or a partly written file.
            EXPECT_TRUE(!exists || now == new_)
                << trace << ": the new file holds " << now.size() << " bytes";
        } else if (fault == FaultyCalls::Fault::Kill && way != Way::Rename) {
            EXPECT_TRUE(now == old_ || now == new_ || wholeBackup)
                << trace << ": the file holds " << now.size() << " bytes and no whole backup";
        } else {
            EXPECT_TRUE(now == old_ || now == new_)
                << trace << ": the file holds " << (exists ? std::to_string(now.size()) : now)
                << " bytes, neither text";
        }
        if (way == Way::InPlace || way == Way::InPlaceSpare || way == Way::InPlaceNamed) {
            EXPECT_TRUE(fs::equivalent(Target(), Files() / "second name.txt")) << trace;
        }
        // The cache folder a save made goes with its backup, unless killed
        // or refused its removal.
        const fs::path spare = root_ / "cache" / ProgramIdentity().Name;
        if (fault != FaultyCalls::Fault::Kill && calls.Faulted() != "RemoveFolder" &&
            fs::exists(spare)) {
            EXPECT_FALSE(fs::is_empty(spare)) << trace << ": an empty cache folder is left";
        }
    }

    fs::path root_;
    std::optional<std::string> hadSpare_;
    const std::string old_ = Text(9000, 3), new_ = Text(7000, 5), later_ = Text(100, 7);
};

TEST_P(SaveFaults, EveryCallFailingOrKilledKeepsTheOldOrTheNewText) {
    const Way way = GetParam();
    FaultyCalls calls(SystemFileCalls());
    if (way == Way::InPlaceSpare)
        calls.RefuseNewFilesIn(FolderPath());
    if (way == Way::InPlaceNamed)
        calls.MakeNoUnnamedFiles();

    // The calls of a save with no fault, counted.
    Prepare(way);
    calls.Arm(FaultyCalls::Fault::None, 0);
    ASSERT_NO_THROW(SaveFileText(calls, Target().string(), new_));
    ASSERT_EQ(ReadAll(Target()), new_);
    const int steps = calls.Steps();
    const std::string trail = calls.Trail();
    ASSERT_GT(steps, 4) << trail;
    if (way == Way::InPlaceSpare) {
        ASSERT_NE(trail.find("SpareFolder"), std::string::npos) << trail;
    }

    for (const auto fault :
         {FaultyCalls::Fault::Refuse, FaultyCalls::Fault::Fail, FaultyCalls::Fault::Kill}) {
        for (int step = 1; step <= steps; ++step) {
            const std::string trace = "fault " + std::to_string(int(fault)) + " at step " +
                                      std::to_string(step) + " of: " + trail;
            Prepare(way);
            const auto before = Others();
            calls.Arm(fault, step);
            try {
                SaveFileText(calls, Target().string(), new_);
            } catch (const Exception& e) {
                EXPECT_FALSE(e.Message().empty()) << trace;
            }
            CheckAfter(way, calls, fault, before, trace);
            // The next save that succeeds removes the new files this one left.
            calls.Arm(FaultyCalls::Fault::None, 0);
            ASSERT_NO_THROW(SaveFileText(calls, Target().string(), later_)) << trace;
            EXPECT_EQ(ReadAll(Target()), later_) << trace;
            for (const auto& entry : fs::directory_iterator(Files()))
                EXPECT_NE(entry.path().filename().string().rfind("seq.txt.saving-", 0), 0u)
                    << trace << ": " << entry.path() << " stays after a clean save";
            EXPECT_EQ(ReadAll(Files() / "other.txt.saving-a1B2c3"), "part of") << trace;
        }
    }
}

// A backup that has nowhere to go refuses the save before the file is
// touched, and the message names the cache folder that failed: here a file
// stands where the program's folder would be.
TEST_F(SaveFaults, ABackupWithNoFolderToGoToNamesTheCacheFolder) {
    FaultyCalls calls(SystemFileCalls());
    calls.RefuseNewFilesIn(FolderPath());
    Prepare(Way::InPlace);
    const fs::path spare = root_ / "cache" / ProgramIdentity().Name;
    WriteAll(spare, "not a folder");
    const auto before = Others();
    calls.Arm(FaultyCalls::Fault::None, 0);
    try {
        SaveFileText(calls, Target().string(), new_);
        ADD_FAILURE() << "saved with nowhere to keep the backup";
    } catch (const EFCreateError& e) {
        const AnsiString named = "Cannot create file \"" + calls.FullPath(spare.string()) + "\". ";
        EXPECT_EQ(e.Message().substr(0, named.size()), named) << e.Message();
    }
    EXPECT_EQ(ReadAll(Target()), old_);
    EXPECT_EQ(Others(), before);
}

// The program's cache folder, there and empty before the save (another
// program's run made it), is not the save's to remove: not after a save that
// kept its backup there, nor after one that failed at any call.
TEST_F(SaveFaults, ACacheFolderTheSaveDidNotMakeStays) {
    FaultyCalls calls(SystemFileCalls());
    calls.RefuseNewFilesIn(FolderPath());
    const fs::path spare = root_ / "cache" / ProgramIdentity().Name;
    Prepare(Way::InPlace);
    calls.Arm(FaultyCalls::Fault::None, 0);
    fs::create_directories(spare);
    ASSERT_NO_THROW(SaveFileText(calls, Target().string(), new_));
    ASSERT_NE(calls.Trail().find("SpareFolder"), std::string::npos) << calls.Trail();
    EXPECT_TRUE(fs::is_directory(spare)) << "removed after a clean save";
    const int steps = calls.Steps();
    for (int step = 1; step <= steps; ++step) {
        Prepare(Way::InPlace);
        fs::create_directories(spare);
        calls.Arm(FaultyCalls::Fault::Fail, step);
        try {
            SaveFileText(calls, Target().string(), new_);
        } catch (const Exception&) {
        }
        EXPECT_TRUE(fs::is_directory(spare))
            << "removed after a failure at step " << step << " of: " << calls.Trail();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveFaults,
                         testing::Values(Way::Rename, Way::NewFile, Way::InPlace,
                                         Way::InPlaceSpare, Way::InPlaceNamed),
                         WayName);

} // namespace
