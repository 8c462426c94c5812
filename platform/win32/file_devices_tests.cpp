// Devices and pipes on Windows are never waited on: a load or a save that
// would block on one is refused at once, with the system's reason, and the
// system's texts for such reasons are its own, trimmed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <vector>

#include "platform/win32/WinFilesFixture.h"
#include "tests/AllLines.h"

namespace {

using win32files::Widen;

const AnsiString kTopBar = "db #FF,#00,#00,#00,#00,#00,#00,#00,#00";

// Runs `body` on a thread of its own. One that is still blocked after a
// minute (in a read that waits on a device, say) has its read cancelled and
// fails the test, instead of hanging the whole run.
void WithoutHanging(const std::function<void()>& body) {
    struct Call {
        std::function<void()> body;
        static DWORD WINAPI Run(void* self) {
            static_cast<Call*>(self)->body();
            return 0;
        }
    };
    auto call = std::make_unique<Call>(Call{body});
    const HANDLE thread = ::CreateThread(nullptr, 0, &Call::Run, call.get(), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    if (::WaitForSingleObject(thread, 60000) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "blocked on a device or pipe";
        ::CancelSynchronousIo(thread);
        if (::WaitForSingleObject(thread, 10000) == WAIT_TIMEOUT)
            (void)call.release(); // the thread may still use it
    }
    ::CloseHandle(thread);
}

// ---- devices and pipes: never waited on

// NUL reads as an empty file; the console and a serial port (Wine has one
// whether or not the machine does) are refused rather than read, as a read
// could wait for ever; none of them is saved to.
TEST_F(WinFiles, DevicesAreNeverWaitedOn) {
    const struct {
        const char* name;
        bool readsEmpty;
    } devices[] = {{"NUL", true}, {"CON", false}, {"CONIN$", false}, {"COM1", false}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.name);
        WithoutHanging([&] {
            TStringList list = ListOf({"older"});
            const AnsiString message = LoadMessage(list, d.name);
            if (d.readsEmpty) {
                EXPECT_EQ(message, "done");
                EXPECT_EQ(All(list), std::vector<AnsiString>{});
            } else {
                EXPECT_EQ(message.rfind("Cannot open file \"", 0), 0u) << message;
                EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
            }
            const AnsiString saved = SaveMessage(ListOf({kTopBar}), d.name);
            EXPECT_EQ(saved.rfind("Cannot create file \"", 0), 0u) << saved;
        });
    }
    WithoutHanging([] {
        EXPECT_EQ(SaveMessage(ListOf({kTopBar}), "NUL"),
                  CreateMessage("\\\\.\\NUL", ERROR_NOT_SUPPORTED));
    });
}

// A named pipe's server that never writes: the load finds nothing ready
// and is refused at once, and a save does not write to it; with no server
// there is no such file.
TEST_F(WinFiles, APipeWithNothingReadyIsRefusedAtOnce) {
    const AnsiString name = "\\\\.\\pipe\\vorkan-files-" + std::to_string(::GetCurrentProcessId());
    WithoutHanging([&] {
        TStringList list = ListOf({"older"});
        EXPECT_EQ(LoadMessage(list, name), OpenMessage(name, ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    });
    // One instance of the pipe for each client.
    const auto serve = [&] {
        return ::CreateNamedPipeW(Widen(name).c_str(), PIPE_ACCESS_DUPLEX,
                                  PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096, 4096,
                                  0, nullptr);
    };
    const HANDLE forLoad = serve();
    ASSERT_NE(forLoad, INVALID_HANDLE_VALUE) << ::GetLastError();
    WithoutHanging([&] {
        TStringList list = ListOf({"older"});
        EXPECT_EQ(LoadMessage(list, name), OpenMessage(name, ERROR_NOT_READY));
        EXPECT_EQ(All(list), std::vector<AnsiString>{"older"});
    });
    const HANDLE forSave = serve();
    ASSERT_NE(forSave, INVALID_HANDLE_VALUE) << ::GetLastError();
    WithoutHanging([&] {
        EXPECT_EQ(SaveMessage(ListOf({kTopBar}), name), CreateMessage(name, ERROR_NOT_SUPPORTED));
    });
    // The save has let go of the pipe having written nothing into it.
    WithoutHanging([&] {
        char byte;
        DWORD got = 0;
        EXPECT_FALSE(::ReadFile(forSave, &byte, 1, &got, nullptr));
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    });
    ::CloseHandle(forSave);
    ::CloseHandle(forLoad);
}

// ---- the system's texts

TEST(SysErrors, AreTheSystemsOwnTextsTrimmed) {
    const struct {
        DWORD code;
        const char* pattern;
    } cases[] = {
        // Windows says "Access is denied.", Wine "Access denied.".
        {ERROR_ACCESS_DENIED, "Access (is )?denied"},
        {ERROR_FILE_NOT_FOUND, "(The system cannot find the file specified|File not found)"},
        {ERROR_PATH_NOT_FOUND, "(The system cannot find the path specified|Path not found)"},
    };
    for (const auto& c : cases) {
        const AnsiString text = SysErrorMessage(int(c.code));
        EXPECT_TRUE(std::regex_match(text, std::regex(c.pattern))) << c.code << ": " << text;
    }
    // A code the system has no text for still gives a reason.
    EXPECT_FALSE(SysErrorMessage(0x2FFFFFFF).empty());
}

} // namespace
