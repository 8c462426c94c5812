// Saves the kill tests' new text over a file, as the program saves, and
// ends: the child that the Windows kill tests end at random moments.
//
//   vorkan_save_sequence TARGET
//
// Exit code 0 when saved, 1 when the save was refused, 2 on a wrong command
// line. The text is made before the save starts.
#include <cstdio>

#include "app/Identity.h"
#include "platform/win32/WideText.h"
#include "tests/KilledSaveText.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 2;
    SetProgramIdentity(VorkanIdentity()); // backups go where the program's would
    const TStringList text = Sequence(kNewLines, kNewSeed);
    try {
        text.SaveToFile(Utf8FromWide(argv[1]));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
