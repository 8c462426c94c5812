// Reading and writing line lists as files: the reading is
// platform/files/FileReading.cpp, the writing platform/files/FileSaving.cpp.
#include "platform/Classes.h"
#include "platform/files/FileCalls.h"
#include "platform/files/FileReading.h"

void TStrings::LoadFromFile(const AnsiString& fileName) {
    FileBytes bytes = ReadTextFile(SystemReadCalls(), fileName);
    // The lines are read where the reading put them: the list keeps the
    // file's bytes, and no byte is copied again.
    TStringList staged;
    staged.TakeFileBytes(bytes);
    TakeLines(staged);
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    SaveFileText(SystemFileCalls(), fileName, Text());
}
