// Pictures read from files, or from the program's built-in ones.
#include "platform/files/FileReading.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"

namespace {

// Far beyond any picture the program shows: a file of 1 GiB or more is
// refused by its size, before a byte of it is read.
constexpr size_t kPictureLimit = (size_t(1) << 30) - 1;

} // namespace

void TBitmap::LoadFromFile(const AnsiString& fileName) {
    if (const TResource* builtIn = FindBuiltInResource(fileName)) {
        LoadFromBmpData(builtIn->Data, builtIn->Size);
        return;
    }
    const FileBytes bytes = ReadWholeFile(SystemReadCalls(), fileName,
                                          ReadRule{.endsAtZero = false, .limit = kPictureLimit});
    const std::string_view view = bytes.View();
    LoadFromBmpData(reinterpret_cast<const unsigned char*>(view.data()), view.size());
}
