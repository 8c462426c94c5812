// Reading and writing line lists as files: the reading is
// platform/FileReading.cpp, the writing platform/FileSaving.cpp.
#include "platform/Classes.h"
#include "platform/FileCalls.h"
#include "platform/FileReading.h"

void TStrings::LoadFromFile(const AnsiString& fileName) {
    const FileBytes bytes = ReadTextFile(SystemReadCalls(), fileName);
    SetText(bytes.View());
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    ReplaceFileText(fileName, Text());
}
