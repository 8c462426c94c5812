// The memory a load takes on Windows: the text ends at its first zero byte,
// so a huge file of zeros costs only the bytes before it, not its size. A
// program of its own, so that nothing before the load has raised the
// process's peaks.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Classes.h"
#include "platform/win32/FilePaths.h"
#include "tests/AllLines.h"

#include <psapi.h>
#include <winioctl.h>
#include <winternl.h>

namespace {

// The process's commit charge and address space, now and at their peaks.
// Windows counts committed memory against its commit limit when it is
// committed, touched or not; Wine reports as "page file usage" the memory
// in use now and the same figure as its peak, but its address space's peak
// is the system's own, and a commit takes address space.
struct Memory {
    SIZE_T committed = 0, peakCommitted = 0;
    SIZE_T addressSpace = 0, peakAddressSpace = 0;
};

Memory MemoryNow() {
    Memory m;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    EXPECT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters));
    m.committed = counters.PagefileUsage;
    m.peakCommitted = counters.PeakPagefileUsage;
    VM_COUNTERS vm{};
    EXPECT_EQ(::NtQueryInformationProcess(::GetCurrentProcess(), ProcessVmCounters, &vm, sizeof vm,
                                          nullptr),
              0);
    m.addressSpace = vm.VirtualSize;
    m.peakAddressSpace = vm.PeakVirtualSize;
    return m;
}

// A file of `size` bytes that holds `text` and then zeros, sparse where the
// file system can make it so: it takes the disk space of its text only.
class SparseFile {
public:
    SparseFile(const std::string& text, uint64_t size) {
        wchar_t temp[MAX_PATH];
        EXPECT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        path_ = std::wstring(temp) + L"vorkan-sparse-" + std::to_wstring(::GetCurrentProcessId()) +
                L".txt";
        const win32files::Handle file(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        made_ = file.Valid();
        EXPECT_TRUE(made_) << ::GetLastError();
        if (!made_)
            return;
        DWORD unused = 0;
        // Where the file system has no sparse files the call fails: the size
        // is still set, with the zeros the system adds.
        (void)::DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused,
                                nullptr);
        DWORD wrote = 0;
        EXPECT_TRUE(::WriteFile(file.Get(), text.data(), DWORD(text.size()), &wrote, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = LONGLONG(size);
        EXPECT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
        EXPECT_TRUE(::SetEndOfFile(file.Get())) << ::GetLastError();
    }
    ~SparseFile() {
        if (made_)
            ::DeleteFileW(path_.c_str());
    }
    SparseFile(const SparseFile&) = delete;
    SparseFile& operator=(const SparseFile&) = delete;

    AnsiString Path() const { return Utf8FromWide(path_); }

private:
    std::wstring path_;
    bool made_ = false;
};

constexpr uint64_t kGiB = uint64_t(1) << 30;

TEST(LoadMemory, AHugeFileOfZerosCostsOnlyTheBytesBeforeTheFirstZero) {
    const uint64_t size = 8 * kGiB;
    const SparseFile file(std::string("a\r\nb\0c", 6), size);
    // Far below the file's size, and room enough for the reading's first
    // block, the line and the heap's own bookkeeping.
    const SIZE_T bound = 256u << 20;
    const Memory before = MemoryNow();
    // Nothing before the load came near the bound: its rise is the load's.
    ASSERT_LT(before.peakAddressSpace - before.addressSpace, bound / 4);
    ASSERT_LT(before.peakCommitted - before.committed, bound / 4);

    TStringList list;
    list.LoadFromFile(file.Path());
    const Memory after = MemoryNow();
    EXPECT_EQ(All(list), (std::vector<AnsiString>{"a", "b"}));
    const SIZE_T committed = after.peakCommitted - before.committed;
    const SIZE_T addressSpace = after.peakAddressSpace - before.addressSpace;
    std::printf("a file of %llu MiB: the load's peak %zu MiB committed, %zu MiB of address "
                "space\n",
                (unsigned long long)(size >> 20), committed >> 20, addressSpace >> 20);
    EXPECT_LT(committed, bound);
    EXPECT_LT(addressSpace, bound);
}

} // namespace
