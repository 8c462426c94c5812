// The entry routine: no command line is read, and a run that got its window
// ends with exit code 0 (one that cannot open a display fails in TApplication).
#include "app/Identity.h"
#include "app/UnitMain.h"

int main(int argc, char** argv) {
    // The toolkit sees the program name only: no option of the command line counts.
    (void)argc;
    int toolkitArgc = 1;
    TApplication app(toolkitArgc, argv, VorkanIdentity());
    try {
        Application->Initialize();
        Application->Title = VORKAN_DISPLAY_NAME;
        Application->CreateForm(FormMain);
        Application->Run();
    } catch (...) {
        Application->ShowException(CurrentException());
    }
    return 0;
}
