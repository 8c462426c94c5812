// The yardstick of the Windows Load figure: a plain reader, what any Windows
// program would write to take a text file's lines. It reads the file whole
// with ReadFile into a buffer of its size and splits it at LF (dropping a CR
// before it) into a std::vector<std::string>, as the Linux figure's yardstick
// does with std::getline. Each run is timed from opening the file to the last
// line made; freeing the lines is not timed, as Load's freeing of the
// previous sequence is not. Prints the median of the runs, after one run that
// brings the file into the system's cache.
//   vorkan_plain_reader FILE [runs]     (under Wine: wine vorkan_plain_reader.exe)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The file's lines; false when it cannot be read.
bool ReadLines(const wchar_t* path, std::vector<std::string>& lines) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string text(size_t(size.QuadPart), '\0');
    size_t done = 0;
    while (done < text.size()) {
        DWORD got = 0;
        const DWORD want = DWORD(std::min<size_t>(text.size() - done, 1u << 24));
        if (!ReadFile(file, text.data() + done, want, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    CloseHandle(file);
    text.resize(done);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        lines.emplace_back(p, size_t(stop - p - (stop > p && stop[-1] == '\r')));
        p = lf ? lf + 1 : end;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vorkan_plain_reader FILE [runs]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    std::vector<double> times;
    size_t count = 0;
    for (int i = 0; i <= runs; ++i) {
        std::vector<std::string> lines;
        const auto start = std::chrono::steady_clock::now();
        if (!ReadLines(argv[1], lines)) {
            std::fprintf(stderr, "cannot read the file (error %lu)\n", GetLastError());
            return 1;
        }
        const auto stop = std::chrono::steady_clock::now();
        if (i > 0)
            times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        count = lines.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("plain reader: %zu lines, median of %d runs %8.1f ms\n", count, runs,
                times[times.size() / 2]);
    return 0;
}
