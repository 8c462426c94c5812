// Pictures read from files: the picture a file holds is the one its bytes
// give as a built-in file, and a file that cannot be read is refused as the
// same file is for a line list, the picture kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/ProgramIdentity.h"
#include "platform/Graphics.h"

namespace {

namespace fs = std::filesystem;

class BitmapFile : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("vorkan-bitmap-" + std::to_string(std::random_device()()));
        ASSERT_TRUE(fs::create_directory(folder_));
    }
    void TearDown() override { fs::remove_all(folder_); }

    AnsiString Path(const std::string& name) const { return (folder_ / name).string(); }
    void Write(const std::string& name, const void* bytes, size_t size) const {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(static_cast<const char*>(bytes), std::streamsize(size));
    }

    fs::path folder_;
};

// Everything a picture shows: its size, its format and its rows.
std::vector<std::string> Shown(const TBitmap& picture) {
    const size_t rowBytes =
        size_t(picture.Width()) * (picture.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3);
    std::vector<std::string> shown = {std::to_string(picture.Width()) + "x" +
                                      std::to_string(picture.Height()) + " format " +
                                      std::to_string(int(picture.PixelFormat()))};
    for (int row = 0; row < picture.Height(); ++row)
        shown.emplace_back(reinterpret_cast<const char*>(picture.ScanLine(row)), rowBytes);
    return shown;
}

TEST_F(BitmapFile, AFileGivesThePictureOfItsBytes) {
    const TProgramIdentity& identity = ProgramIdentity();
    ASSERT_GT(identity.BuiltInFileCount, 0u);
    for (size_t i = 0; i < identity.BuiltInFileCount; ++i) {
        const TResource& builtIn = identity.BuiltInFiles[i];
        SCOPED_TRACE(builtIn.Name);
        Write("picture.bmp", builtIn.Data, builtIn.Size);
        TBitmap fromFile, fromBuiltIn;
        fromFile.LoadFromFile(Path("picture.bmp"));
        fromBuiltIn.LoadFromFile(builtIn.Name);
        EXPECT_GT(fromFile.Width(), 0);
        EXPECT_EQ(Shown(fromFile), Shown(fromBuiltIn));
    }
}

// Another program writing the file does not keep it from being read, as it
// does not keep a text from being read.
TEST_F(BitmapFile, AFileAnotherProgramHasOpenForWritingIsRead) {
    const TResource& builtIn = ProgramIdentity().BuiltInFiles[0];
    std::ofstream writer(folder_ / "open.bmp", std::ios::binary);
    writer.write(reinterpret_cast<const char*>(builtIn.Data), std::streamsize(builtIn.Size));
    writer.flush();
    TBitmap picture;
    try {
        picture.LoadFromFile(Path("open.bmp"));
    } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
    }
    EXPECT_GT(picture.Width(), 0);
}

TEST_F(BitmapFile, AFileThatCannotBeReadIsRefusedAsForALineListAndThePictureStays) {
    fs::create_directory(folder_ / "folder");
    const TResource& builtIn = ProgramIdentity().BuiltInFiles[0];
    for (const char* name : {"missing.bmp", "no folder/x.bmp", "folder"}) {
        SCOPED_TRACE(name);
        TBitmap picture;
        picture.LoadFromFile(builtIn.Name);
        const std::vector<std::string> before = Shown(picture);
        AnsiString refused = "read", refusedAsText = "read";
        try {
            picture.LoadFromFile(Path(name));
        } catch (const EFOpenError& e) {
            refused = e.Message();
        }
        try {
            TStringList lines;
            lines.LoadFromFile(Path(name));
        } catch (const EFOpenError& e) {
            refusedAsText = e.Message();
        }
        EXPECT_EQ(refused.rfind("Cannot open file \"", 0), 0u) << refused;
        EXPECT_EQ(refused, refusedAsText);
        EXPECT_EQ(Shown(picture), before);
    }
}

} // namespace
