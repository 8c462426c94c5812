// A save killed at any moment: the target holds its old bytes or all the new
// ones, and at most one new file is left, named after the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Classes.h"
#include "tests/KilledSaveText.h"

namespace {

namespace fs = std::filesystem;

AnsiString ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    AnsiString bytes(size_t(fs::file_size(path)), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

void WriteFile(const fs::path& path, const AnsiString& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A child that saves `list` over `target` and ends; the parent gets its id.
pid_t SaveInChild(const TStringList& list, const fs::path& target) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            list.SaveToFile(target.string());
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    return child;
}

unsigned EnvOr(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value && *value ? unsigned(std::strtoul(value, nullptr, 10)) : fallback;
}

size_t EntryCount(const fs::path& dir) {
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// When, after the fork, the new file appeared and the save ended; the save
// is left to finish. Looking for the new file takes processor time from the
// save, so only the moment it ends is known when `look` is false.
struct Phases {
    double fileMade = 0, ended = 0;
};
Phases Watch(const TStringList& list, const fs::path& target, bool look) {
    using Clock = std::chrono::steady_clock;
    const size_t entries = EntryCount(target.parent_path());
    const auto start = Clock::now();
    const pid_t child = SaveInChild(list, target);
    Phases phases;
    int status = 0;
    while (look && waitpid(child, &status, WNOHANG) == 0) {
        if (phases.fileMade == 0 && EntryCount(target.parent_path()) > entries)
            phases.fileMade = std::chrono::duration<double>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!look)
        waitpid(child, &status, 0);
    phases.ended = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a plain save failed";
    return phases;
}

// Saves `list` over `target` in a child killed `seconds` after the fork:
// whether the kill came before the save ended, or nothing when the save
// ended by failing.
std::optional<bool> KilledSave(const TStringList& list, const fs::path& target, double seconds) {
    const pid_t child = SaveInChild(list, target);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return false;
    return std::nullopt;
}

// What `dir` holds besides the files named in `known`.
std::vector<fs::path> OtherEntries(const fs::path& dir, std::initializer_list<fs::path> known) {
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(dir))
        if (std::find(known.begin(), known.end(), entry.path()) == known.end())
            others.push_back(entry.path());
    return others;
}

// Saves over `target` once more, in this process, and counts the files named
// after it as a save's new file that are still in `dir` afterwards.
int CleanSaveLeaves(const fs::path& dir, const fs::path& target) {
    TStringList list;
    list.Add("db #00,#00,#00,#00,#00,#00,#00,#00,#00");
    list.SaveToFile(target.string());
    int left = 0;
    const std::string saving = target.filename().string() + ".saving-";
    for (const auto& entry : fs::directory_iterator(dir))
        left += entry.path().filename().string().rfind(saving, 0) == 0;
    EXPECT_EQ(left, 0) << "a clean save leaves a new file of a killed one";
    return left;
}

// A folder of its own, removed with what it holds.
struct Folder {
    fs::path path;
    Folder() {
        // A memory file system when there is one: a kill ends the process,
        // not the system, so what the program leaves is the same as on a
        // disk, and hundreds of synced saves of several MB would only wear
        // the disk.
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string made = (base / "vorkan-kill-XXXXXX").string();
        if (mkdtemp(made.data()))
            path = made;
    }
    ~Folder() {
        if (!path.empty())
            fs::remove_all(path);
    }
};

// The target's bytes, or kMissing when there is no file of that name.
const AnsiString kMissing = "<no file>";
AnsiString ReadIfThere(const fs::path& path) {
    return fs::exists(path) ? ReadFile(path) : kMissing;
}

// A child saving a sequence over an existing file, or to a name with no
// file yet, is killed at random moments: a third of the kills aimed before
// the new file appears, a third while it is written, a third around the end
// of the save, by times measured on saves left to finish (only used to aim,
// never checked). The name holds what it held before (the old file, or no
// file at all) or the whole new text: never a file cut short or empty.
class SaveKilledByRename : public testing::TestWithParam<bool> {};

TEST_P(SaveKilledByRename, LeavesTheOldOrTheNewFileAndAtMostOneSavingFile) {
    const bool newName = GetParam();
    const Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const fs::path dir = folder.path;
    const fs::path target = dir / "sequence.txt";
    const AnsiString savingPrefix = "sequence.txt.saving-";

    const TStringList older = Sequence(kOldLines, kOldSeed);
    const TStringList newer = Sequence(kNewLines, kNewSeed); // 4 MB, a different size
    const AnsiString oldBytes = newName ? kMissing : older.Text();
    const AnsiString newBytes = newer.Text();
    ASSERT_NE(oldBytes.size(), newBytes.size());

    auto reset = [&] {
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove(entry.path());
        if (!newName)
            WriteFile(target, oldBytes);
    };

    // The share of the save spent before the new file appears, from watched
    // saves; the length of a save, from saves left alone.
    std::vector<double> shares, lengths;
    for (bool look : {true, true, true, false, false, false}) {
        reset();
        const Phases phases = Watch(newer, target, look);
        ASSERT_EQ(ReadFile(target), newBytes);
        ASSERT_EQ(EntryCount(dir), 1u);
        if (look)
            shares.push_back(phases.fileMade > 0 ? phases.fileMade / phases.ended : 0.5);
        else
            lengths.push_back(phases.ended);
    }
    std::sort(shares.begin(), shares.end());
    std::sort(lengths.begin(), lengths.end());
    const double ended = lengths[1], made = shares[1] * ended;
    const std::uniform_real_distribution<double> aims[] = {
        std::uniform_real_distribution<double>(0, made),
        std::uniform_real_distribution<double>(made, ended),
        std::uniform_real_distribution<double>(ended * 0.9, ended * 1.2),
    };

    const unsigned seed = EnvOr("VORKAN_KILL_SEED", 1);
    const unsigned rounds = EnvOr("VORKAN_KILL_ROUNDS", 200);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 2);
    int before = 0, during = 0, after = 0, finished = 0, leftovers = 0;
    for (unsigned round = 0; round < rounds; ++round) {
        reset();
        auto aim = aims[pick(random)];
        const std::optional<bool> outcome = KilledSave(newer, target, aim(random));
        ASSERT_TRUE(outcome) << "round " << round << ": the save failed";
        const bool killed = *outcome;

        const AnsiString now = ReadIfThere(target);
        const bool old = now == oldBytes;
        ASSERT_TRUE(old || now == newBytes)
            << "round " << round << ": the target holds " << now.size() << " bytes, neither file";
        const std::vector<fs::path> others = OtherEntries(dir, {target});
        ASSERT_LE(others.size(), 1u) << "round " << round;
        if (!others.empty()) {
            const AnsiString name = others[0].filename().string();
            EXPECT_EQ(name.substr(0, savingPrefix.size()), savingPrefix) << "round " << round;
            EXPECT_EQ(name.size(), savingPrefix.size() + 6) << name;
            const AnsiString left = ReadFile(others[0]);
            EXPECT_EQ(newBytes.compare(0, left.size(), left), 0)
                << "round " << round << ": the file left holds other than the start of the text";
            EXPECT_TRUE(old) << "round " << round << ": a new file remains after the rename";
        }
        if (!killed)
            ++finished;
        else if (!old)
            ++after;
        else if (others.empty())
            ++before;
        else
            ++during;
        leftovers += CleanSaveLeaves(dir, target);
    }
    std::printf("seed %u, %u kills of a %zu-byte save over %s (%.1f ms, the new file "
                "made at %.1f ms): %d before the new file, %d while it was written, %d after "
                "the rename, %d saves finished first; the old state left %d times, the new "
                "text %d, neither 0; %d files left after the next clean save\n",
                seed, rounds, newBytes.size(),
                newName ? "no file" : (std::to_string(oldBytes.size()) + " bytes").c_str(),
                ended * 1000, made * 1000, before, during, after, finished, before + during,
                after + finished, leftovers);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveKilledByRename, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ToANewName" : "OverAFile");
                         });

// A file with a second link is written in place after a backup of its old
// bytes: killed at any moment, it holds its old or its new bytes, or else
// the one backup beside it holds all the old bytes; a backup left is always
// whole; both names stay one file.
TEST(SaveKilled, InPlaceLeavesTheOldOrTheNewFileOrAWholeBackup) {
    const Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const fs::path dir = folder.path;
    const fs::path target = dir / "sequence.txt", second = dir / "second name.txt";
    const AnsiString backupPrefix = "sequence.txt.backup-";

    const AnsiString oldBytes = Sequence(kOldLines, kOldSeed).Text();
    const TStringList newer = Sequence(kNewLines, kNewSeed);
    const AnsiString newBytes = newer.Text();

    auto reset = [&] {
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove(entry.path());
        WriteFile(target, oldBytes);
        fs::create_hard_link(target, second);
    };
    // The length of a save, from saves left alone; only used to aim.
    std::vector<double> lengths;
    for (int i = 0; i < 3; ++i) {
        reset();
        lengths.push_back(Watch(newer, target, false).ended);
        ASSERT_EQ(ReadFile(second), newBytes);
        ASSERT_EQ(EntryCount(dir), 2u);
    }
    std::sort(lengths.begin(), lengths.end());
    std::uniform_real_distribution<double> aim(0, lengths[1] * 1.2);

    const unsigned seed = EnvOr("VORKAN_KILL_SEED", 1);
    const unsigned rounds = EnvOr("VORKAN_KILL_ROUNDS", 200);
    std::mt19937 random(seed);
    int untouched = 0, backingUp = 0, writing = 0, removing = 0, finished = 0, leftovers = 0;
    for (unsigned round = 0; round < rounds; ++round) {
        reset();
        const std::optional<bool> outcome = KilledSave(newer, target, aim(random));
        ASSERT_TRUE(outcome) << "round " << round << ": the save failed";
        const bool killed = *outcome;

        ASSERT_TRUE(fs::equivalent(target, second)) << "round " << round << ": a link was split";
        const AnsiString now = ReadFile(target);
        const std::vector<fs::path> others = OtherEntries(dir, {target, second});
        ASSERT_LE(others.size(), 1u) << "round " << round;
        AnsiString backup;
        if (!others.empty()) {
            const AnsiString name = others[0].filename().string();
            EXPECT_EQ(name.substr(0, backupPrefix.size()), backupPrefix) << "round " << round;
            EXPECT_EQ(name.size(), backupPrefix.size() + 6) << name;
            // A backup is named only once it is whole.
            backup = ReadFile(others[0]);
            ASSERT_EQ(backup, oldBytes)
                << "round " << round << ": the backup holds other than all the old bytes";
        }
        if (!killed)
            ++finished;
        if (now == oldBytes) {
            ++(others.empty() ? untouched : backingUp);
        } else if (now == newBytes) {
            if (killed)
                ++removing;
            ASSERT_TRUE(others.empty() || backup == oldBytes) << "round " << round;
        } else {
            ++writing;
            ASSERT_EQ(backup, oldBytes) << "round " << round << ": the file holds " << now.size()
                                        << " bytes, neither text, and no whole backup";
        }
        leftovers += CleanSaveLeaves(dir, target);
    }
    std::printf("seed %u, %u kills of a %zu-byte save in place over %zu bytes (%.1f ms): %d "
                "before the backup, %d while it was made, %d while the file was written (a "
                "mixture beside a whole backup), %d after, %d saves finished first; no file "
                "named a backup was ever cut short; %d files left after the next clean save\n",
                seed, rounds, newBytes.size(), oldBytes.size(), lengths[1] * 1000, untouched,
                backingUp, writing, removing, finished, leftovers);
}

} // namespace
