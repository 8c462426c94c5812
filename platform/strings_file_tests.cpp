/*
 * Saves and loads string lists through real files and checks the bytes, the lines, the error texts
 * and what is left in the folder. The fixture gives a test its own temporary folder, and its
 * helpers write, read and list files there, so a stray new file or backup shows. Failures come
 * from the system itself: permissions, a size limit, a full disk, pipes and devices. Work that
 * needs other rights or mounts can run in a forked child, which sends its result to the test as
 * text through a pipe.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <linux/loop.h>
#include <map>
#include <ostream>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/ListBoxStrings.h"

namespace {

std::vector<AnsiString> All(const TStrings& s) {
    std::vector<AnsiString> v;
    for (int i = 0; i < s.Count(); ++i)
        v.push_back(s.Get(i));
    return v;
}

AnsiString Bytes(std::initializer_list<unsigned> bytes) {
    AnsiString s;
    for (unsigned b : bytes)
        s += char(b);
    return s;
}

// The folder is deleted with the fixture, so the tests share no files. Tests that close a folder
// to writing open it again, as an ordinary user could not empty it otherwise.
class StringsFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Reachable for the ordinary user some tests run as.
        chmod(dir.path().toLocal8Bit().constData(), 0755);
    }
    AnsiString Path(const char* name) const {
        return dir.filePath(name).toLocal8Bit().toStdString();
    }
    // The marker sets a file that cannot be opened apart from an empty one. QIODevice::Text is
    // left out because it would drop the CR of a line end when reading.
    AnsiString Read(const char* name) const {
        QFile f(QString::fromLocal8Bit(Path(name).c_str()));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        const QByteArray b = f.readAll();
        return AnsiString(b.constData(), size_t(b.size()));
    }
    void Write(const char* name, const AnsiString& bytes) {
        QFile f(QString::fromLocal8Bit(Path(name).c_str()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // Hidden and System bring in dot files, pipes, sockets and dangling links, so that leftovers
    // are seen. QDir sorts by name by default, which lets the tests compare with a fixed list.
    QStringList Entries(const char* sub = ".") const {
        return QDir(dir.filePath(sub))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }
    QTemporaryDir dir;
};

// The error message of a save, or "saved".
AnsiString SaveMessage(const TStrings& list, const AnsiString& path) {
    try {
        list.SaveToFile(path);
        return "saved";
    } catch (const Exception& e) {
        return e.Message();
    }
}

// Runs `body` with the rights of an ordinary user, whom permissions do stop:
// as the superuser in a child process that gives its rights up first,
// otherwise right here. Gives what `body` gives.
AnsiString AsOrdinaryUser(const std::function<AnsiString()>& body) {
    // Here body runs in this process and what it changes stays changed; in the child it ends with
    // the child. Bodies therefore report through the string they return: a failed expectation in
    // the child would not reach the parent.
    if (geteuid() != 0)
        return body();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // The groups go before the user: after setuid the process no longer has the right to
        // change them. Should a step fail, body is not run and the text sent back fails the
        // caller's comparison.
        const AnsiString out =
            setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0
                ? body()
                : "could not become an ordinary user";
        (void)!write(pipeFds[1], out.data(), out.size());
        // Ends the child on the spot. Returning would run the rest of the tests twice and delete
        // the temporary folder the parent still uses; exit() would flush buffers copied from the
        // parent.
        _exit(0);
    }
    // The parent's copy of the write end must go, or the read loop would wait for ever: a pipe
    // ends only when its last writer has closed it.
    close(pipeFds[1]);
    AnsiString out;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(pipeFds[0]);
    // Waiting comes after the pipe is drained, as a child with more to say than the pipe holds
    // would otherwise block in its write.
    waitpid(child, nullptr, 0);
    return out;
}

// A line has 38 characters: 3 for "db ", 27 for nine values and 8 commas. Saving adds CR LF, which
// makes 40 bytes, so the two-line example comes to 80.
const AnsiString kBlank = "db #00,#00,#00,#00,#00,#00,#00,#00,#00";
const AnsiString kTopBar = "db #FF,#00,#00,#00,#00,#00,#00,#00,#00";

// ---- what is written and read

TEST_F(StringsFile, TheTwoFrameExampleIsWrittenByteForByteAndReadBack) {
    const AnsiString expected = Bytes({
        0x64, 0x62, 0x20, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30,
        0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23,
        0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x0D, 0x0A, 0x64, 0x62,
        0x20, 0x23, 0x46, 0x46, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23,
        0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30,
        0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x0D, 0x0A,
    });
    ASSERT_EQ(expected.size(), 80u);
    TListBoxStrings list;
    list.Add(kBlank);
    list.Add(kTopBar);
    list.SetItemIndex(1);
    list.SaveToFile(Path("two.txt"));
    EXPECT_EQ(Read("two.txt"), expected);
    EXPECT_EQ(list.ItemIndex(), 1);

    TListBoxStrings loaded;
    loaded.Add("older");
    loaded.SetItemIndex(0);
    loaded.LoadFromFile(Path("two.txt"));
    EXPECT_EQ(All(loaded), (std::vector<AnsiString>{kBlank, kTopBar}));
    EXPECT_EQ(loaded.ItemIndex(), -1) << "loading leaves no line current";
    loaded.SaveToFile(Path("again.txt"));
    EXPECT_EQ(Read("again.txt"), expected);
}

TEST_F(StringsFile, EveryLineEndRuleWhenReading) {
    // CR directly followed by LF is one line end; another CR or LF is one by itself. So "a\n\rb"
    // has an empty line between LF and CR. The two texts with a zero byte pass their lengths, 9
    // and 4, as a string made from the bare literal would stop at the zero.
    struct Case {
        const char* what;
        AnsiString bytes;
        std::vector<AnsiString> lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"LF CR", "a\n\rb", {"a", "", "b"}},
        {"CR CR", "a\r\rb", {"a", "", "b"}},
        {"empty line between", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"empty first line", "\r\na\r\n", {"", "a"}},
        {"only a line end", "\r\n", {""}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"final line end adds no line", "a\r\n", {"a"}},
        {"NUL ends the text", AnsiString("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {"zero bytes", "", {}},
        {"first byte NUL", AnsiString("\0a\r\n", 4), {}},
        {"blanks and tabs kept", " a \t\r\n\t", {" a \t", "\t"}},
    };
    for (const Case& c : cases) {
        Write("in.txt", c.bytes);
        TStringList list;
        list.Add("old");
        list.LoadFromFile(Path("in.txt"));
        EXPECT_EQ(All(list), c.lines) << c.what;
        // Whatever was read is written back with CR LF after every line.
        list.SaveToFile(Path("out.txt"));
        // The form the lines take on the way back: "a\n\rb" was read as three lines and is written
        // as "a\r\n\r\nb\r\n", while no lines give an empty file.
        AnsiString form;
        for (const AnsiString& line : c.lines)
            form += line + "\r\n";
        EXPECT_EQ(Read("out.txt"), form) << c.what;
    }
}

TEST_F(StringsFile, OtherTextAndEveryByteValuePassUnchanged) {
    // Zero, CR and LF are left out because they end the text or a line; the other 253 values must
    // come through as they are.
    AnsiString everyByte;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            everyByte += char(b);
    // The empty last line survives because it gets a CR LF of its own: the text then ends in two
    // line ends, and the final one adds no line.
    const std::vector<AnsiString> lines = {everyByte, "db #3f,#06", "  free text  ",
                                           AnsiString(100000, 'x'), ""};
    TStringList list;
    for (const AnsiString& l : lines)
        list.Add(l);
    list.SaveToFile(Path("odd.txt"));
    EXPECT_EQ(Read("odd.txt"), list.Text());
    TStringList loaded;
    loaded.LoadFromFile(Path("odd.txt"));
    EXPECT_EQ(All(loaded), lines);
}

TEST_F(StringsFile, AppendingAListToItselfDoublesIt) {
    // Source and target are one object, which grows while it is read. A loop up to the live
    // Count() would not end, so the append has to settle on the first two lines.
    TStringList list;
    list.Add("a");
    list.Add("b");
    list.AddStrings(list);
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"a", "b", "a", "b"}));
}

// ---- reading failures

TEST_F(StringsFile, AFileThatCannotBeOpenedChangesNothing) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // The first two names fail on opening, but Linux opens a folder for reading without complaint,
    // so that refusal has to come from a later step, with the old lines still in the list.
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.txt", "No such file or directory"},
        {"no folder/x.txt", "No such file or directory"},
        {"folder", "Is a directory"},
    };
    for (const Case& c : cases) {
        TListBoxStrings list;
        list.Add("keep");
        list.Add("this");
        list.SetItemIndex(1);
        try {
            list.LoadFromFile(Path(c.name));
            ADD_FAILURE() << c.name << " loaded";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(),
                      "Cannot open file \"" + Path(c.name) + "\". " + AnsiString(c.reason));
        }
        EXPECT_EQ(All(list), (std::vector<AnsiString>{"keep", "this"})) << c.name;
        EXPECT_EQ(list.ItemIndex(), 1) << c.name;
    }
}

TEST_F(StringsFile, ARelativeNameIsReportedWithItsFullPath) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TStringList list;
    AnsiString message;
    try {
        list.LoadFromFile("sub/../missing.txt");
    } catch (const EFOpenError& e) {
        message = e.Message();
    }
    // The current folder belongs to the whole process, so it is put back before the check; later
    // tests must not start in a folder that is gone.
    QDir::setCurrent(before);
    EXPECT_EQ(message,
              "Cannot open file \"" + Path("missing.txt") + "\". No such file or directory");
}

// The result follows from the two strings, so the folders need not exist. A single dot and doubled
// slashes vanish, and ".." removes the part before it or, at the root, nothing: from /home/u,
// "../../../x" goes up twice, stays at / and gives /x.
TEST(FilePath, AbsoluteFormIsWorkedOutFromTheText) {
    struct Case {
        const char *cwd, *name, *full;
    } cases[] = {
        {"/home/u", "seq.txt", "/home/u/seq.txt"},
        {"/home/u", "/tmp/seq.txt", "/tmp/seq.txt"},
        {"/home/u", "./a/../b//seq.txt", "/home/u/b/seq.txt"},
        {"/", "seq.txt", "/seq.txt"},
        {"/home/u", "../../../x", "/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteFilePath(c.cwd, c.name), c.full) << c.cwd << " + " << c.name;
}

TEST(SavingFile, IsNamedAfterTheTargetWithinTheNameLimit) {
    // The ending takes 14 bytes, so 255 - 14 = 241 are left for the name. The six X are what
    // mkstemp requires at the end of its template.
    const AnsiString ending = ".saving-XXXXXX";
    // A cut at 241 that would split a UTF-8 character drops that character: 240 letters and a
    // two-byte one keep 240, 239 and the same one keep 241, 238 and a four-byte one keep 238. A
    // run of 0xA9 looks like nothing but middles of characters; the step back ends after three
    // bytes, so 241 becomes 238, which is 200 + 38.
    struct Case {
        const char* what;
        AnsiString name;
        AnsiString kept; // of the name, before the ending
    } cases[] = {
        {"short name", "seq.txt", "seq.txt"},
        {"just fits", AnsiString(241, 'n'), AnsiString(241, 'n')},
        {"longest name", AnsiString(255, 'n'), AnsiString(241, 'n')},
        {"cut before a UTF-8 character", AnsiString(240, 'a') + "\xC3\xA9" + AnsiString(20, 'b'),
         AnsiString(240, 'a')},
        {"cut after a UTF-8 character", AnsiString(239, 'a') + "\xC3\xA9" + AnsiString(20, 'b'),
         AnsiString(239, 'a') + "\xC3\xA9"},
        {"a four-byte character", AnsiString(238, 'a') + "\xF0\x9F\x98\x80" + "bbbbbbbbbbbbbbbb",
         AnsiString(238, 'a')},
        {"Latin-1 bytes lose at most three", AnsiString(200, 'a') + AnsiString(60, '\xA9'),
         AnsiString(200, 'a') + AnsiString(38, '\xA9')},
    };
    for (const Case& c : cases) {
        const AnsiString pattern = SavingFilePattern(c.name, 255);
        EXPECT_EQ(pattern, c.kept + ending) << c.what;
        EXPECT_LE(pattern.size(), 255u) << c.what;
    }
}

TEST(ErrorDescription, LosesTrailingBlanksControlCharactersAndFullStops) {
    // Trimming works from the end and mixes its kinds: "Disk full. . " loses two blanks and two
    // stops, while the stop inside "v1.0" stays.
    struct Case {
        const char *given, *shown;
    } cases[] = {
        {"Access is denied.\r\n", "Access is denied"},
        {"Disk full. . ", "Disk full"},
        {"No such file", "No such file"},
        {"v1.0 failed\t", "v1.0 failed"},
        {"...", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimErrorDescription(c.given), c.shown) << c.given;
    EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
}

// ---- saving: the old file stays whole on every failure

TEST_F(StringsFile, SaveThatCannotCreateTheFileKeepsEverything) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    Write("plain", "a file, not a folder");
    TStringList list;
    list.Add(kTopBar);
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"no folder/seq.txt", "No such file or directory"},
        {"folder.txt", "Is a directory"},
        {"plain/seq.txt", "Not a directory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveMessage(list, Path(c.name)),
                  "Cannot create file \"" + Path(c.name) + "\". " + AnsiString(c.reason));
    EXPECT_EQ(Entries(), (QStringList{"folder.txt", "plain"}));
    EXPECT_TRUE(Entries("folder.txt").isEmpty());
}

TEST_F(StringsFile, AReadOnlyFileOrFolderIsNotReplaced) {
    // A file nobody but its owner may write, in a folder open to everybody;
    // a file anybody may write, in a folder where nobody may make a new one,
    // when the user's cache folder takes no backup either (writing in place
    // with no backup could lose the file); and a new file in that folder.
    Write("readonly.txt", "old text\r\n");
    ASSERT_EQ(chmod(Path("readonly.txt").c_str(), 0444), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("closed"));
    Write("closed/seq.txt", "old text\r\n");
    ASSERT_EQ(chmod(Path("closed/seq.txt").c_str(), 0666), 0);
    ASSERT_EQ(chmod(Path("closed").c_str(), 0555), 0);
    // With the folder open to everybody, a new file could be renamed over readonly.txt whatever
    // the mode of that file. The refusal must therefore come from a look at the file itself.
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0777), 0);

    for (const char* name : {"readonly.txt", "closed/seq.txt", "closed/new.txt"}) {
        const AnsiString path = Path(name);
        // The cache is pointed at the closed folder, so an attempt to put a backup there fails
        // too.
        const AnsiString noCache = Path("closed");
        const AnsiString message = AsOrdinaryUser([&] {
            TStringList list;
            list.Add(kTopBar);
            setenv("XDG_CACHE_HOME", noCache.c_str(), 1);
            const AnsiString said = SaveMessage(list, path);
            unsetenv("XDG_CACHE_HOME");
            return said;
        });
        EXPECT_EQ(message, "Cannot create file \"" + path + "\". Permission denied");
        EXPECT_EQ(Read(name), AnsiString(name) == "closed/new.txt" ? "<missing>" : "old text\r\n")
            << name;
    }
    chmod(Path("closed").c_str(), 0755);
    EXPECT_EQ(Entries(), (QStringList{"closed", "readonly.txt"}));
    EXPECT_EQ(Entries("closed"), QStringList{"seq.txt"});
}

TEST_F(StringsFile, AWriteThatFailsKeepsTheOldFile) {
    const AnsiString old = "old text\r\n";
    Write("seq.txt", old);
    TStringList list;
    for (int i = 0; i < 100; ++i)
        list.Add(kTopBar);
    // The system lets no file grow beyond 64 bytes while this is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The soft limit alone is lowered, so it can be raised again without special rights. The list
    // comes to 100 * 40 = 4000 bytes, far over 64. With SIGXFSZ ignored, going over makes the
    // write fail instead of ending the process.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const AnsiString message = SaveMessage(list, Path("seq.txt"));
    // Put back before the first expectation: the limit holds for the whole process, and a test log
    // written to a file would hit it as well.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(Read("seq.txt"), old);
    EXPECT_EQ(Entries(), QStringList{"seq.txt"}) << "the new file was left behind";
}

// A full disk: a small file system of its own, filled up, in a child process
// with its own view of the mounts. Needs the right to mount.
TEST_F(StringsFile, AFullDiskKeepsTheOldFile) {
    const AnsiString root = Path("small");
    ASSERT_TRUE(QDir(dir.path()).mkdir("small"));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        AnsiString out;
        // The child gets its own table of mounts and makes it private all the way down, so the
        // small file system does not spread to the parent. It goes away with the child, with no
        // unmounting.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0) {
            out = "skip";
        } else {
            const AnsiString old = "old text\r\n";
            const AnsiString seq = root + "/seq.txt";
            const int fd = open(seq.c_str(), O_WRONLY | O_CREAT, 0644);
            (void)!write(fd, old.data(), old.size());
            close(fd);
            const int fill = open((root + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
            const AnsiString block(4096, 'f');
            while (write(fill, block.data(), block.size()) > 0) {
            }
            close(fill);
            TStringList list;
            for (int i = 0; i < 1000; ++i)
                list.Add(kTopBar);
            // The result has three parts joined by a bar: the message, whether the old text is
            // intact, and the names in the folder, where a new file left behind would stand beside
            // fill and seq.txt.
            out = SaveMessage(list, seq);
            QFile back(QString::fromStdString(seq));
            back.open(QIODevice::ReadOnly);
            out += back.readAll() == QByteArray(old.c_str()) ? "|old file whole" : "|old file lost";
            out += "|" + QDir(QString::fromStdString(root))
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                             .join(",")
                             .toStdString();
        }
        (void)!write(pipeFds[1], out.data(), out.size());
        _exit(0);
    }
    close(pipeFds[1]);
    AnsiString out;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    if (out == "skip")
        GTEST_SKIP() << "no right to mount a small file system here";
    EXPECT_EQ(out, "Stream write error|old file whole|fill,seq.txt");
}

// The new file is named after the target: a target whose name has the
// longest length the folder allows is saved all the same.
TEST_F(StringsFile, TheLongestNameIsSaved) {
    const long nameMax = pathconf(dir.path().toLocal8Bit().constData(), _PC_NAME_MAX);
    // 14 is the length of the ending that a new file's name gets. pathconf gives -1 where there is
    // no fixed limit, which stops the test here too.
    ASSERT_GT(nameMax, 14);
    // With a limit of 255 the names have 255 and 241 characters: the first must be cut to make
    // room for the ending, the second is the longest that fits with it whole, 241 + 14 = 255.
    for (const AnsiString& name :
         {AnsiString(size_t(nameMax), 'n'), AnsiString(size_t(nameMax) - 14, 'm')}) {
        Write(name.c_str(), "old\r\n");
        TStringList list;
        list.Add(kTopBar);
        EXPECT_EQ(SaveMessage(list, Path(name.c_str())), "saved") << name.size();
        EXPECT_EQ(Read(name.c_str()), kTopBar + "\r\n") << name.size();
        EXPECT_EQ(Entries().size(), 1) << name.size();
        QFile::remove(QString::fromLocal8Bit(Path(name.c_str()).c_str()));
    }
}

TEST_F(StringsFile, SaveKeepsPermissionsAndFollowsLinks) {
    TStringList list;
    list.Add(kTopBar);

    Write("kept.txt", "old\r\n");
    ASSERT_EQ(chmod(Path("kept.txt").c_str(), 0640), 0);
    list.SaveToFile(Path("kept.txt"));
    struct stat info {};
    ASSERT_EQ(stat(Path("kept.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // 0666 less the mask 027 is 0640. A file made by mkstemp starts at 0600, so such a file would
    // need its mode worked out from the mask. The mask belongs to the process and is put back at
    // once.
    const mode_t oldMask = umask(027);
    list.SaveToFile(Path("new.txt"));
    umask(oldMask);
    ASSERT_EQ(stat(Path("new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "a new file gets what the umask allows";

    ASSERT_EQ(symlink("kept.txt", Path("link.txt").c_str()), 0);
    list.Add("more");
    list.SaveToFile(Path("link.txt"));
    EXPECT_EQ(Read("kept.txt"), list.Text());
    struct stat linkInfo {};
    ASSERT_EQ(lstat(Path("link.txt").c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(Entries(), (QStringList{"kept.txt", "link.txt", "new.txt"}));
}

} // namespace

namespace {

// ---- whole or nothing

// What a view of the list hears.
struct Heard : TListBoxObserver {
    int calls = 0;
    void BeginInsert(int) override { ++calls; }
    void EndInsert() override { ++calls; }
    void BeginRemove(int) override { ++calls; }
    void EndRemove() override { ++calls; }
    void BeginReset() override { ++calls; }
    void EndReset() override { ++calls; }
    void LineChanged(int) override { ++calls; }
    void CurrentChanged(int, bool) override { ++calls; }
};

// Lines that the list cannot all take leave it as it was, and its view hears
// nothing; lines it can take come in whole.
TEST_F(StringsFile, LinesTheListCannotAllTakeChangeNothing) {
    Write("four.txt", "1\r\n2\r\n3\r\n4\r\n");
    TStringList two;
    two.Add("x");
    two.Add("y");
    // A load replaces, so its own 4 lines count against the limit and not the 3 already there; an
    // append adds, 3 + 2 = 5, or 3 + 3 = 6 for the list itself. Reaching the limit exactly is
    // allowed, as the last two rows show.
    struct Case {
        const char* what;
        int limit;
        std::function<void(TListBoxStrings&)> act;
        std::vector<AnsiString> after; // empty: unchanged, "Unable to insert a line"
    } cases[] = {
        {"load", 3, [&](TListBoxStrings& l) { l.LoadFromFile(Path("four.txt")); }, {}},
        {"text", 3, [](TListBoxStrings& l) { l.SetText("1\n2\n3\n4\n"); }, {}},
        {"append", 4, [&](TListBoxStrings& l) { l.AddStrings(two); }, {}},
        {"append itself", 5, [](TListBoxStrings& l) { l.AddStrings(l); }, {}},
        {"load within",
         4,
         [&](TListBoxStrings& l) { l.LoadFromFile(Path("four.txt")); },
         {"1", "2", "3", "4"}},
        {"append within",
         5,
         [&](TListBoxStrings& l) { l.AddStrings(two); },
         {"a", "b", "c", "x", "y"}},
    };
    for (const Case& c : cases) {
        TListBoxStrings list;
        for (const char* line : {"a", "b", "c"})
            list.Add(line);
        list.SetItemIndex(1);
        list.SetMaxCount(c.limit);
        Heard heard;
        // Attached after the lines, the current index and the limit are set, so the counter hears
        // what act causes and not the preparation.
        list.SetObserver(&heard);
        AnsiString message = "done";
        try {
            c.act(list);
        } catch (const EOutOfResources& e) {
            message = e.Message();
        }
        if (c.after.empty()) {
            EXPECT_EQ(message, "Unable to insert a line") << c.what;
            EXPECT_EQ(All(list), (std::vector<AnsiString>{"a", "b", "c"})) << c.what;
            EXPECT_EQ(list.ItemIndex(), 1) << c.what;
            EXPECT_EQ(heard.calls, 0) << c.what;
        } else {
            EXPECT_EQ(message, "done") << c.what;
            EXPECT_EQ(All(list), c.after) << c.what;
            EXPECT_GT(heard.calls, 0) << c.what;
        }
        // The observer is declared after the list and so is destroyed first; the list must not
        // keep a pointer to it.
        list.SetObserver(nullptr);
    }
}

// ---- files that are no regular files

// A named pipe that holds `bytes` and whose writer stays, or with no writer
// when `bytes` is null.
struct Pipe {
    int writer = -1;
    Pipe(const AnsiString& path, const AnsiString* bytes) {
        if (mkfifo(path.c_str(), 0644) != 0 || !bytes)
            return;
        // The reading end comes first: a non-blocking open for writing fails with ENXIO while a
        // pipe has no reader. O_NONBLOCK also lets both opens return at once.
        const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        (void)!write(writer, bytes->data(), bytes->size());
        close(reader); // what was written stays while the writer is there
    }
    ~Pipe() {
        if (writer >= 0)
            close(writer);
    }
};

// A block device that reads as the file `backing` (a loop device, gone when
// closed); the path is empty where the system offers none.
struct LoopDevice {
    AnsiString path;
    int fd = -1;
    explicit LoopDevice(const AnsiString& backing) {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        const int file = open(backing.c_str(), O_RDONLY | O_CLOEXEC);
        // Between asking for a free number and claiming it, another program may take the device,
        // so the claim is tried up to five times. It ends early when a claim succeeds or the
        // system has no number to give.
        for (int tries = 0; control >= 0 && file >= 0 && tries < 5 && fd < 0; ++tries) {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0)
                break;
            const AnsiString device = "/dev/loop" + std::to_string(number);
            fd = open(device.c_str(), O_RDONLY | O_CLOEXEC);
            loop_config config{};
            config.fd = unsigned(file);
            // With AUTOCLEAR the kernel releases the device at its last close, so closing fd in
            // the destructor is enough.
            config.info.lo_flags = LO_FLAGS_READ_ONLY | LO_FLAGS_AUTOCLEAR;
            if (fd >= 0 && ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
                path = device;
            } else if (fd >= 0) {
                close(fd); // taken meanwhile by another program
                fd = -1;
            }
        }
        if (file >= 0)
            close(file);
        if (control >= 0)
            close(control);
    }
    ~LoopDevice() {
        if (fd >= 0)
            close(fd);
    }
};

// Each is read without waiting, up to its first zero byte and within a bound,
// or refused; the list stays as it was when it is refused.
TEST_F(StringsFile, PipesAndDevicesAreNeverWaitedOn) {
    const AnsiString ready = "a\r\nb", ended = AnsiString("a\r\nb\0c", 6);
    // The first pipe has no writer, so a read finds its end at once. The second keeps its writer
    // and has no zero byte: after its four bytes a reader would have to wait. The third keeps its
    // writer too, but its zero byte ends the text.
    const Pipe empty(Path("empty.txt"), nullptr), waiting(Path("waiting.txt"), &ready),
        ends(Path("ends.txt"), &ended);
    // More than a pipe or device may hold, with no zero byte to end it.
    Write("big", AnsiString(size_t(17) << 20, 'x'));
    const LoopDevice huge(Path("big"));
    if (!huge.path.empty()) {
        ASSERT_EQ(symlink(huge.path.c_str(), Path("huge.txt").c_str()), 0);
    }
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const AnsiString socketPath = Path("socket.txt");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("zero.txt").c_str()), 0);

    // A refused of 0 means that the load succeeds. EAGAIN stands for a writer that is there but
    // silent, EFBIG for passing the bound, and ENXIO is what Linux gives for opening a socket
    // file. /dev/zero begins with a zero byte and so reads as no lines.
    struct Case {
        AnsiString name;
        std::vector<AnsiString> lines; // when read
        int refused;                   // else the error code given
    } cases[] = {
        {"zero.txt", {}, 0},         {"empty.txt", {}, 0},    {"ends.txt", {"a", "b"}, 0},
        {"waiting.txt", {}, EAGAIN}, {"huge.txt", {}, EFBIG}, {"socket.txt", {}, ENXIO},
    };
    for (const Case& c : cases) {
        if (c.name == "huge.txt" && huge.path.empty()) {
            std::printf("no loop device here: a device beyond the bound not tried\n");
            continue;
        }
        TStringList list;
        list.Add("old");
        AnsiString message = "read";
        try {
            list.LoadFromFile(Path(c.name.c_str()));
        } catch (const Exception& e) {
            message = e.Message();
        }
        if (c.refused) {
            EXPECT_EQ(message, "Cannot open file \"" + Path(c.name.c_str()) + "\". " +
                                   SysErrorMessage(c.refused));
            EXPECT_EQ(All(list), std::vector<AnsiString>{"old"}) << c.name;
        } else {
            EXPECT_EQ(message, "read") << c.name;
            EXPECT_EQ(All(list), c.lines) << c.name;
        }
    }
    close(listener);
}

// Writing a pipe or a device could wait for ever on its reader: such a file
// is refused, and nothing reaches the reader.
TEST_F(StringsFile, APipeOrDeviceIsNotSavedTo) {
    ASSERT_EQ(mkfifo(Path("pipe.txt").c_str(), 0644), 0);
    // With a reader in place the pipe could be opened for writing, so the refusal cannot come from
    // a missing reader.
    const int reader = open(Path("pipe.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(symlink("/dev/null", Path("null.txt").c_str()), 0);
    TStringList list;
    list.Add(kTopBar);
    for (const char* name : {"pipe.txt", "null.txt"})
        EXPECT_EQ(SaveMessage(list, Path(name)),
                  "Cannot create file \"" + Path(name) + "\". Operation not supported");
    char buffer[64];
    // With no writer the read gives 0, with one that wrote nothing -1; more than 0 would mean that
    // bytes got through.
    EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "the reader was given bytes";
    close(reader);
}

// ---- what a save keeps

// A file's attributes by name and value.
std::map<AnsiString, AnsiString> Attributes(const AnsiString& path) {
    std::map<AnsiString, AnsiString> found;
    char names[4096];
    // The names come back to back, each closed by a zero byte: after "user.tag", 8 characters, the
    // next begins 9 further on. On failure the size is -1 and the map stays empty.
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

// An access list of the system's own form: owner rw, user `uid` r, group r,
// mask rw, others nothing.
AnsiString AccessList(uid_t uid) {
    AnsiString bytes;
    // Puts the lowest byte first, as the stored form wants it: put(2, 4) gives 02 00 00 00.
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    put(2, 4); // version
    // An entry takes 8 bytes, so the whole is 4 + 5 * 8 = 44. The permissions are bits, 4 to read
    // and 2 to write. The kernel wants the tags in rising order and a mask whenever a user is
    // named; ~0u fills an id that is not used.
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } entries[] = {
        {0x01, 6, ~0u}, {0x02, 4, uint32_t(uid)}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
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
Kept KeptOf(const AnsiString& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return {info.st_ino, info.st_nlink,        info.st_uid,
            info.st_gid, info.st_mode & 07777, Attributes(path)};
}
std::ostream& operator<<(std::ostream& out, const Kept& k) {
    out << "links " << k.links << ", " << k.owner << ":" << k.group << " " << std::oct << k.mode
        << std::dec << ",";
    for (const auto& [name, value] : k.attributes)
        out << " " << name << " (" << value.size() << " bytes)";
    return out;
}

// Saves by the superuser and by an ordinary user (nobody) over files whose
// links, owner, group, mode or attributes a new file renamed over them would
// not keep, in folders where a new file cannot take their place: each keeps
// all of it, holds the new text, and no backup or new file stays behind.
TEST_F(StringsFile, ASaveKeepsWhatTheFileWas) {
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    const bool root = geteuid() == 0;
    // The rows by nobody differ in what stands in the way: a group the user is not in, an owner
    // other than the user, a 0555 folder that takes no new file, and a sticky folder that takes
    // one but does not let it replace another user's file.
    struct Case {
        const char* what;
        bool byNobody;
        // Folder owner, folder mode; file owner, group, mode.
        uid_t folderOwner;
        mode_t folderMode;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool secondLink, attributes;
    } cases[] = {
        {"a second link", false, 0, 0755, 0, 0, 0644, true, false},
        {"attributes and an access list", false, 0, 0755, 0, 0, 0640, false, true},
        {"a second link and attributes", false, 0, 0755, 0, 0, 0640, true, true},
        {"a group the user may not give", true, nobody, 0755, nobody, 0, 0660, false, false},
        {"an owner the user may not give", true, nobody, 0755, 0, nogroup, 0664, false, false},
        {"a folder that takes no new file", true, 0, 0555, 0, 0, 0666, false, false},
        {"another user's file in a sticky folder", true, 0, 01777, 0, 0, 0666, false, false},
        {"the user's own file with attributes", true, nobody, 0755, nobody, nogroup, 0600, false,
         true},
    };
    // The backup of a file whose folder takes none goes to the user's cache.
    ASSERT_TRUE(QDir(dir.path()).mkdir("cache"));
    ASSERT_EQ(chown(Path("cache").c_str(), nobody, nogroup), 0);
    int number = 0;
    for (const Case& c : cases) {
        if (c.byNobody && !root) {
            std::printf("not the superuser: \"%s\" not tried\n", c.what);
            continue;
        }
        const AnsiString folder = "f" + std::to_string(++number);
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromStdString(folder)));
        const AnsiString file = folder + "/seq.txt", other = folder + "/other.txt";
        Write(file.c_str(), "old text\r\n");
        if (c.secondLink) {
            ASSERT_EQ(link(Path(file.c_str()).c_str(), Path(other.c_str()).c_str()), 0);
        }
        if (c.attributes) {
            const AnsiString tag = "a tag", list = AccessList(nobody);
            ASSERT_EQ(setxattr(Path(file.c_str()).c_str(), "user.tag", tag.data(), tag.size(), 0),
                      0);
            ASSERT_EQ(setxattr(Path(file.c_str()).c_str(), "system.posix_acl_access", list.data(),
                               list.size(), 0),
                      0);
        }
        if (root) {
            ASSERT_EQ(chown(Path(file.c_str()).c_str(), c.owner, c.group), 0) << c.what;
            ASSERT_EQ(chown(Path(folder.c_str()).c_str(), c.folderOwner, 0), 0) << c.what;
        }
        // Changing the mode also rewrites the mask of an access list: 0640 turns it from rw into
        // r. The state to compare with is therefore read after this.
        ASSERT_EQ(chmod(Path(file.c_str()).c_str(), c.mode), 0) << c.what;
        ASSERT_EQ(chmod(Path(folder.c_str()).c_str(), c.folderMode), 0) << c.what;
        const Kept before = KeptOf(Path(file.c_str()));

        const AnsiString path = Path(file.c_str()), cache = Path("cache");
        auto save = [&] {
            TStringList list;
            list.Add(kTopBar);
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            const AnsiString message = SaveMessage(list, path);
            unsetenv("XDG_CACHE_HOME");
            return message;
        };
        EXPECT_EQ(c.byNobody ? AsOrdinaryUser(save) : save(), "saved") << c.what;
        EXPECT_EQ(Read(file.c_str()), kTopBar + "\r\n") << c.what;
        // The other name shows the new text only if the same file was written in place; a new file
        // renamed over seq.txt would leave the old text here.
        if (c.secondLink) {
            EXPECT_EQ(Read(other.c_str()), kTopBar + "\r\n") << c.what;
        }
        Kept after = KeptOf(path);
        // Four rows have one link and a 0755 folder, and there the inode may differ. With a second
        // link, a 0555 folder or a sticky one it must be the same.
        if (!c.secondLink && c.folderMode == 0755)
            after.inode = before.inode; // a new file renamed over it may keep all of it
        EXPECT_EQ(after, before) << c.what;
        chmod(Path(folder.c_str()).c_str(), 0755);
        EXPECT_EQ(Entries(folder.c_str()),
                  c.secondLink ? (QStringList{"other.txt", "seq.txt"}) : QStringList{"seq.txt"})
            << c.what;
    }
    EXPECT_TRUE(Entries("cache/vorkan").isEmpty()) << "a backup was left";
}

// When the writing in place fails, the old bytes go back and the backup goes.
TEST_F(StringsFile, AFailingWriteInPlacePutsTheOldBytesBack) {
    const AnsiString old = "old text\r\n";
    Write("seq.txt", old);
    ASSERT_EQ(link(Path("seq.txt").c_str(), Path("other.txt").c_str()), 0);
    TStringList list;
    for (int i = 0; i < 100; ++i)
        list.Add(kTopBar);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 64 bytes stop the new text of 4000 partway, yet leave room for the 10 old bytes, both in a
    // backup and when they are put back.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const AnsiString message = SaveMessage(list, Path("seq.txt"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(Read("seq.txt"), old);
    EXPECT_EQ(Read("other.txt"), old);
    EXPECT_EQ(KeptOf(Path("seq.txt")).links, 2u);
    EXPECT_EQ(Entries(), (QStringList{"other.txt", "seq.txt"})) << "the backup was left";
}

// A link to a file that is not there yet: the file is made where the link
// points, and the link stays a link.
TEST_F(StringsFile, ADanglingLinkGetsItsFileMade) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_EQ(symlink("sub/first.txt", Path("relative.txt").c_str()), 0);
    ASSERT_EQ(symlink(Path("sub/second.txt").c_str(), Path("absolute.txt").c_str()), 0);
    // This one leads through relative.txt, so two links have to be followed to reach
    // sub/first.txt. The next points at itself, and following it has to end with ELOOP.
    ASSERT_EQ(symlink("relative.txt", Path("chain.txt").c_str()), 0);
    ASSERT_EQ(symlink("loop.txt", Path("loop.txt").c_str()), 0);
    TStringList list;
    list.Add(kTopBar);
    EXPECT_EQ(SaveMessage(list, Path("chain.txt")), "saved");
    EXPECT_EQ(SaveMessage(list, Path("absolute.txt")), "saved");
    EXPECT_EQ(Read("sub/first.txt"), kTopBar + "\r\n");
    EXPECT_EQ(Read("sub/second.txt"), kTopBar + "\r\n");
    for (const char* name : {"relative.txt", "absolute.txt", "chain.txt"}) {
        struct stat info {};
        ASSERT_EQ(lstat(Path(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name << " was replaced by a file";
    }
    EXPECT_EQ(SaveMessage(list, Path("loop.txt")),
              "Cannot create file \"" + Path("loop.txt") + "\". " + SysErrorMessage(ELOOP));
    EXPECT_EQ(Entries("sub"), (QStringList{"first.txt", "second.txt"}));
}

} // namespace
