// What the tests of saving on Linux share: the message a save gives, saves
// in a child process (as another user, under a file size limit), and what a
// save must leave of a file besides its text.
#pragma once

#include <csignal>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/Classes.h"
#include "tests/ChildOutput.h"
#include "tests/FileSizeLimit.h"
#include "tests/TempFolder.h"

namespace file_saving_testing {

using FileSaving = TempFolderTest;

// The error message of a save, or "saved".
inline AnsiString SaveMessage(const TStrings& list, const AnsiString& path) {
    try {
        list.SaveToFile(path);
        return "saved";
    } catch (const Exception& e) {
        return e.Message();
    }
}

// The error message of saving the one line kTopBar over `path`, with the
// user's cache folder (where the backup goes when the file's own folder
// takes none) at `cache`.
inline AnsiString SaveTopBar(const AnsiString& path, const AnsiString& cache) {
    TStringList list;
    list.Add(kTopBar);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const AnsiString message = SaveMessage(list, path);
    unsetenv("XDG_CACHE_HOME");
    return message;
}

// Runs `body` in a child process; gives what it gives.
inline AnsiString InChild(const std::function<AnsiString()>& body) {
    return ChildOutput([&](int out) {
        const AnsiString said = body();
        (void)!write(out, said.data(), said.size());
        return 0;
    });
}

// The error message of a save while no file may grow beyond `bytes`, made in
// a child process where SIGXFSZ ends the process as it does by default, as
// in a program started under such a limit: "killed" when it did.
inline AnsiString SaveMessageUnderSizeLimit(const TStrings& list, const AnsiString& path,
                                            rlim_t bytes) {
    const AnsiString said = InChild([&] {
        const FileSizeLimit limit(bytes);
        if (!limit.Set())
            return AnsiString("the size limit was not taken");
        std::signal(SIGXFSZ, SIG_DFL);
        return SaveMessage(list, path);
    });
    return said.empty() ? "killed" : said;
}

// Runs `body` with the rights of an ordinary user, whom permissions do stop:
// as the superuser in a child process that gives its rights up first,
// otherwise right here. Gives what `body` gives.
inline AnsiString AsOrdinaryUser(const std::function<AnsiString()>& body) {
    if (geteuid() != 0)
        return body();
    return InChild([&] {
        return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0
                   ? body()
                   : "could not become an ordinary user";
    });
}

// A file's attributes by name and value.
inline std::map<AnsiString, AnsiString> Attributes(const AnsiString& path) {
    std::map<AnsiString, AnsiString> found;
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const AnsiString name(names + at);
        char value[4096];
        const ssize_t n = getxattr(path.c_str(), name.c_str(), value, sizeof value);
        found[name] = n < 0 ? "<unreadable>" : AnsiString(value, size_t(n));
        at += ssize_t(name.size()) + 1;
    }
    return found;
}

// What a save must leave of a file besides its text.
struct Kept {
    ino_t inode;
    nlink_t links;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::map<AnsiString, AnsiString> attributes;
    bool operator==(const Kept&) const = default;
};
inline Kept KeptOf(const AnsiString& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return {info.st_ino, info.st_nlink,        info.st_uid,
            info.st_gid, info.st_mode & 07777, Attributes(path)};
}
inline std::ostream& operator<<(std::ostream& out, const Kept& k) {
    out << "links " << k.links << ", " << k.owner << ":" << k.group << " " << std::oct << k.mode
        << std::dec << ",";
    for (const auto& [name, value] : k.attributes)
        out << " " << name << " (" << value.size() << " bytes)";
    return out;
}

} // namespace file_saving_testing
