// A folder of its own for a test that reads and writes files, with the files
// in it written, read and listed by name. Names are the program's bytes; the
// folder goes with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Classes.h"

inline const AnsiString kBlank = "db #00,#00,#00,#00,#00,#00,#00,#00,#00";
inline const AnsiString kTopBar = "db #FF,#00,#00,#00,#00,#00,#00,#00,#00";

// A path as the file system takes the program's name: its bytes on Linux,
// and UTF-8, the program's text for names, on Windows.
inline std::filesystem::path FsPath(const AnsiString& name) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name);
#endif
}
inline AnsiString AnsiOf(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return AnsiString(text.begin(), text.end());
#else
    return path.string();
#endif
}

// Names in the order a listing shows them: letters' case aside first.
using Names = std::vector<std::string>;

class TempFolder {
public:
    TempFolder() {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path tmp = fs::temp_directory_path(error);
        if (error)
            return;
        std::mt19937 random{std::random_device{}()};
        const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            std::string name = "vorkan-test-";
            for (int i = 0; i < 8; ++i)
                name += letters[random() % (sizeof letters - 1)];
            const fs::path made = (tmp / name).lexically_normal();
            if (fs::create_directory(made, error))
                folder_ = AnsiOf(made);
            else if (error)
                return;
        }
        // Reachable for the ordinary user some tests run as.
        if (!folder_.empty())
            fs::permissions(FsPath(folder_), fs::perms(0755), error);
    }
    ~TempFolder() {
        if (folder_.empty())
            return;
        // A folder a test closed to writing is opened again, so its files go too.
        std::error_code error;
        if (std::filesystem::remove_all(FsPath(folder_), error) != static_cast<std::uintmax_t>(-1))
            return;
        namespace fs = std::filesystem;
        fs::permissions(FsPath(folder_), fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::recursive_directory_iterator it(FsPath(folder_), error), end; !error && it != end;
             it.increment(error))
            if (it->is_directory(error) && !it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(FsPath(folder_), error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Valid() const { return !folder_.empty(); }
    // The folder's full path.
    const AnsiString& Folder() const { return folder_; }
    // The full path of `name`, its folders parted by '/', written with the
    // system's own separator: the one its file dialogs take and its
    // messages show.
    AnsiString Path(AnsiString name) const {
#ifdef _WIN32
        std::replace(name.begin(), name.end(), '/', '\\');
        return folder_ + "\\" + name;
#else
        return folder_ + "/" + name;
#endif
    }
    // The file's bytes, or "<missing>".
    AnsiString Read(const AnsiString& name) const {
        std::error_code error;
        if (std::filesystem::is_directory(FsPath(Path(name)), error))
            return "<missing>";
        std::ifstream in(FsPath(Path(name)), std::ios::binary);
        if (!in)
            return "<missing>";
        return AnsiString(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const AnsiString& name, const AnsiString& bytes) const {
        std::ofstream out(FsPath(Path(name)), std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out) << name;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.flush()) << name;
    }
    // Makes the subfolder `name`.
    bool MakeFolder(const AnsiString& name) const {
        std::error_code error;
        return std::filesystem::create_directory(FsPath(Path(name)), error);
    }
    // Every name in the folder or its subfolder `sub`, hidden ones and
    // devices, pipes and sockets included.
    Names Entries(const AnsiString& sub = ".") const {
        Names names;
        std::error_code error;
        for (std::filesystem::directory_iterator it(FsPath(Path(sub)), error), end;
             !error && it != end; it.increment(error))
            names.push_back(AnsiOf(it->path().filename()));
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const auto lower = [](std::string s) {
                for (char& c : s)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                return s;
            };
            const std::string la = lower(a), lb = lower(b);
            return la != lb ? la < lb : a < b;
        });
        return names;
    }

private:
    AnsiString folder_;
};

class TempFolderTest : public testing::Test, public TempFolder {
protected:
    void SetUp() override { ASSERT_TRUE(Valid()); }
};
