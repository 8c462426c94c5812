// Reading and writing line lists as files: the reading is
// platform/files/FileReading.cpp, the writing platform/files/FileSaving.cpp.
#include "platform/Classes.h"
#include "platform/files/FileCalls.h"
#include "platform/files/FileReading.h"

void TStrings::LoadFromFile(const AnsiString& fileName) {
    const FileBytes bytes = ReadTextFile(SystemReadCalls(), fileName);
    SetText(bytes.View());
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    SaveFileText(SystemFileCalls(), fileName, Text());
}
