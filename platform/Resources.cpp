/*
 * Scans the program's table in order: the first exact, case-sensitive match wins, and the result
 * points into that table.
 */
#include "platform/Resources.h"

#include "platform/ProgramIdentity.h"

const TResource* FindBuiltInResource(const AnsiString& name) {
    const TProgramIdentity& program = ProgramIdentity();
    for (size_t i = 0; i < program.BuiltInFileCount; ++i)
        if (name == program.BuiltInFiles[i].Name)
            return &program.BuiltInFiles[i];
    return nullptr;
}
