// Reading files into line lists, line ends and bytes as they come, files
// that cannot be read, and files that are no regular files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/ListBoxStrings.h"
#include "tests/TempFolder.h"
#include "tests/ChildOutput.h"
#include "tests/AllLines.h"
#include "tests/PeakMemory.h"

namespace {

using StringsFile = TempFolderTest;

// Builds a string from numbers, each cut to one byte by the cast, so a test can state file
// contents without going through the string constants that the code under test also uses.
AnsiString Bytes(std::initializer_list<unsigned> bytes) {
    AnsiString s;
    for (unsigned b : bytes)
        s += char(b);
    return s;
}

// ---- what is written and read

TEST_F(StringsFile, TheTwoFrameExampleIsWrittenByteForByteAndReadBack) {
    // The bytes are spelled out instead of being put together from kBlank and kTopBar: a change to
    // those constants or to the line ends then fails here, where a computed expectation would
    // change along with the output.
    const AnsiString expected = Bytes({
        0x64, 0x62, 0x20, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30,
        0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23,
        0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x0D, 0x0A, 0x64, 0x62,
        0x20, 0x23, 0x46, 0x46, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23,
        0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30,
        0x2C, 0x23, 0x30, 0x30, 0x2C, 0x23, 0x30, 0x30, 0x0D, 0x0A,
    });
    // Guards the table itself: a byte dropped or doubled while editing it shows here, before any
    // save is compared with it.
    ASSERT_EQ(expected.size(), 80u);
    TListBoxStrings list;
    list.Add(kBlank);
    list.Add(kTopBar);
    // Made current so that the check after the save can show that saving does not move it.
    list.SetItemIndex(1);
    list.SaveToFile(Path("two.txt"));
    EXPECT_EQ(Read("two.txt"), expected);
    EXPECT_EQ(list.ItemIndex(), 1);

    TListBoxStrings loaded;
    // An older line, also made current, shows that loading replaces the contents instead of
    // appending, and that the old index does not survive.
    loaded.Add("older");
    loaded.SetItemIndex(0);
    loaded.LoadFromFile(Path("two.txt"));
    EXPECT_EQ(All(loaded), (std::vector<AnsiString>{kBlank, kTopBar}));
    EXPECT_EQ(loaded.ItemIndex(), -1) << "loading leaves no line current";
    loaded.SaveToFile(Path("again.txt"));
    EXPECT_EQ(Read("again.txt"), expected);
}

// CR LF counts as one line end, while LF CR counts as two: in "a\n\rb" the LF ends "a" and the CR
// then ends an empty line, which gives "a", "", "b". Each case is loaded, compared and saved
// again.
TEST_F(StringsFile, EveryLineEndRuleWhenReading) {
    struct Case {
        const char* what;
        // Cases holding a NUL pass their length too, because a plain C string would stop at it: 9
        // counts a, CR, LF, b, NUL, c, CR, LF and d.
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
        // Must be gone after each load, also for the files that give no lines at all.
        list.Add("old");
        list.LoadFromFile(Path("in.txt"));
        EXPECT_EQ(All(list), c.lines) << c.what;
        // Whatever was read is written back with CR LF after every line.
        list.SaveToFile(Path("out.txt"));
        // Built from the expected lines, not from the input, so "a\r\nb" has to come back as
        // "a\r\nb\r\n", and a list without lines as an empty file.
        AnsiString form;
        for (const AnsiString& line : c.lines)
            form += line + "\r\n";
        EXPECT_EQ(Read("out.txt"), form) << c.what;
    }
}

// Covers lines that are no data lines at all: they must pass through saving and loading without
// being trimmed, converted or cut.
TEST_F(StringsFile, OtherTextAndEveryByteValuePassUnchanged) {
    AnsiString everyByte;
    // Zero is left out because it ends the text when read, CR and LF because they end a line; the
    // other 253 values remain. The counter is an int, since an unsigned char could not reach 256.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            everyByte += char(b);
    // The empty last line is an edge case of its own: it is stored as a bare CR LF after the long
    // line's, and must come back as a line instead of being taken for the end of the file.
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

// Here the source grows while it is being appended. A loop that runs up to the list's current
// count would not end, so the count or the lines must be settled before the first one is added.
TEST_F(StringsFile, AppendingAListToItselfDoublesIt) {
    TStringList list;
    list.Add("a");
    list.Add("b");
    list.AddStrings(list);
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"a", "b", "a", "b"}));
}

// ---- reading failures

TEST_F(StringsFile, AFileThatCannotBeOpenedChangesNothing) {
    ASSERT_TRUE(MakeFolder("folder"));
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.txt", "No such file or directory"},
        {"no folder/x.txt", "No such file or directory"},
        {"folder", "Is a directory"},
    };
    // The list starts with two lines and a current one, so that a load which clears it before
    // finding out that the file cannot be opened is caught.
    for (const Case& c : cases) {
        TListBoxStrings list;
        list.Add("keep");
        list.Add("this");
        list.SetItemIndex(1);
        try {
            list.LoadFromFile(Path(c.name));
            // Without this, a load that returns normally would skip the handler and its message
            // check.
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
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is kept in `before` and put back
    // ahead of the check, for the tests that run later.
    std::filesystem::current_path(FsPath(Folder()));
    TStringList list;
    // Stays empty if nothing is thrown, which makes the comparison at the end fail.
    AnsiString message;
    try {
        // No folder "sub" is made here: the name is shortened as text, "sub" and ".." cancel out,
        // and the message shows missing.txt directly in the current folder.
        list.LoadFromFile("sub/../missing.txt");
    } catch (const EFOpenError& e) {
        message = e.Message();
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(message,
              "Cannot open file \"" + Path("missing.txt") + "\". No such file or directory");
}

// In "./a/../b//seq.txt" the dot goes, "a" and ".." cancel out and the double slash becomes one,
// which leaves b/seq.txt under /home/u. "../../../x" climbs three levels from a folder two deep
// and stops at the root, giving /x.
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

// Trimming goes on from the end as long as it finds something to drop: "Disk full. . " loses a
// blank, a stop, a blank and a stop. The stop inside "v1.0 failed" stays, and a text of stops
// alone becomes empty.
TEST(ErrorDescription, LosesTrailingBlanksControlCharactersAndFullStops) {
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

// ---- whole or nothing

// What a view of the list hears.
struct Heard : TListBoxObserver {
    // One counter for all notifications is enough, since the test asks just whether the view heard
    // anything.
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
    // The list starts with three lines. A load or SetText replaces them, so four new lines break a
    // limit of 3 but fit 4. An append adds to them: 3 + 2 = 5 breaks 4 but fits 5, and appending
    // the list to itself needs 3 + 3 = 6, over its limit of 5.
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
        // Set after the three lines are in; no case has a limit below 3, so the starting state is
        // itself within it.
        list.SetMaxCount(c.limit);
        Heard heard;
        // Attached last, so that the calls made while setting the list up are not counted.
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
        // `heard` is declared after `list` and so is destroyed first; detaching it keeps the list
        // from holding a pointer to a dead observer.
        list.SetObserver(nullptr);
    }
}

// ---- files that are no regular files

// A named pipe that holds `bytes` and whose writer stays, or with no writer
// when `bytes` is null.
struct Pipe {
    // Stays -1 when there is no writer, which tells the destructor that there is nothing to close.
    int writer = -1;
    Pipe(const AnsiString& path, const AnsiString* bytes) {
        // The pipe is made before `bytes` is looked at, so a null `bytes` still leaves a pipe at
        // `path`.
        if (mkfifo(path.c_str(), 0644) != 0 || !bytes)
            return;
        // The reader has to come first: opening a pipe for writing with O_NONBLOCK fails with
        // ENXIO while nobody has it open for reading, whereas the opening for reading succeeds at
        // once.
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
        // Asking for a free number does not reserve it, so another program may take the device
        // before it is configured. Up to five numbers are tried, and the loop ends as soon as `fd`
        // holds a configured device.
        for (int tries = 0; control >= 0 && file >= 0 && tries < 5 && fd < 0; ++tries) {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0)
                break;
            const AnsiString device = "/dev/loop" + std::to_string(number);
            fd = open(device.c_str(), O_RDONLY | O_CLOEXEC);
            // Zeroed, so offset and size limit stay unset and the device shows the whole backing
            // file.
            loop_config config{};
            config.fd = unsigned(file);
            // With autoclear the kernel detaches the file at the last close of the device. `fd`
            // must therefore stay open as long as the device is needed, and closing it is all the
            // cleanup there is.
            config.info.lo_flags = LO_FLAGS_READ_ONLY | LO_FLAGS_AUTOCLEAR;
            if (fd >= 0 && ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
                // Set on success alone, so an empty path is how the caller learns that there is no
                // device.
                path = device;
            } else if (fd >= 0) {
                close(fd); // taken meanwhile by another program
                fd = -1;
            }
        }
        // The configured device keeps its own reference to the backing file, so this descriptor is
        // no longer needed.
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
// The text ends at the first zero byte, so a huge file of zeros (sparse, 8 GiB)
// costs only what comes before it: it loads with little memory to spare. In
// a child process with a limit on its address space.
TEST_F(StringsFile, AHugeFileOfZerosCostsOnlyTheBytesBeforeTheFirstZero) {
    // The second line has no line end, so the first zero byte is what ends it.
    const AnsiString text = "db #01\r\ndb #02";
    Write("zeros.txt", text);
    // Extends the file with a hole that reads as zeros and takes no disk space. The cast comes
    // before the shift because 8 << 30 does not fit an int.
    ASSERT_EQ(truncate(Path("zeros.txt").c_str(), off_t(8) << 30), 0);
    const AnsiString path = Path("zeros.txt");
    // The limit applies to a whole process, and an unprivileged one cannot raise its hard limit
    // again, so it is set in a child and not in the test program.
    const std::string out = ChildOutput([&](int report) {
        // What the child already uses, turned from KiB into bytes, plus 64 MiB: room for ordinary
        // work, but far too little to hold or map 8 GiB.
        const rlim_t limit = rlim_t(StatusKiB("VmSize") * 1024 + (rlim_t(64) << 20));
        const rlimit value{limit, limit};
        if (setrlimit(RLIMIT_AS, &value) != 0)
            return 1;
        AnsiString said;
        try {
            TStringList list;
            list.LoadFromFile(path);
            said = std::to_string(list.Count()) + " lines, the last \"" + list.Get(1) + "\"";
        } catch (const Exception& e) {
            // The error text goes to the parent as well, so a failed load shows its reason in the
            // mismatch.
            said = e.Message();
        }
        (void)!write(report, said.data(), said.size());
        return 0;
    });
    EXPECT_EQ(out, "2 lines, the last \"db #02\"");
}

TEST_F(StringsFile, PipesAndDevicesAreNeverWaitedOn) {
    // `ready` has no zero byte, so its reader would have to wait for more; `ended` has one, which
    // completes the text although the writer is still there.
    const AnsiString ready = "a\r\nb", ended = AnsiString("a\r\nb\0c", 6);
    // These live until the end of the test, which keeps their writers open during the loads.
    // Without a writer, "empty.txt" reports its end at once and loads as no lines.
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
    // Strictly less, so that at least one byte of the zeroed address is left to end the path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the socket file; opening such a file by name fails with ENXIO, the
    // code expected below.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    // This device has no end, but its first byte is zero, so it loads as an empty list.
    ASSERT_EQ(symlink("/dev/zero", Path("zero.txt").c_str()), 0);

    struct Case {
        AnsiString name;
        std::vector<AnsiString> lines; // when read
        int refused;                   // else the error code given
    } cases[] = {
        {"zero.txt", {}, 0},         {"empty.txt", {}, 0},    {"ends.txt", {"a", "b"}, 0},
        {"waiting.txt", {}, EAGAIN}, {"huge.txt", {}, EFBIG}, {"socket.txt", {}, ENXIO},
    };
    for (const Case& c : cases) {
        // Loop devices often need rights a test run does not have; the case is then reported as
        // not tried instead of failing.
        if (c.name == "huge.txt" && huge.path.empty()) {
            std::printf("no loop device here: a device beyond the bound not tried\n");
            continue;
        }
        TStringList list;
        list.Add("old");
        // Stays "read" unless the load throws, so both outcomes are checked through one variable.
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

} // namespace
