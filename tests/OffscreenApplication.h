// The application of a program that drives the real window with no screen:
// the benchmarks, the widget tests and the memory measurements.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "app/Identity.h"

// Runs on the offscreen platform unless QT_QPA_PLATFORM names another; the
// toolkit sees the program name only, no option of the command line.
class OffscreenApplication : public TApplication {
public:
    explicit OffscreenApplication(char** argv) : TApplication(ToolkitArgc(), argv, VorkanIdentity()) {}

private:
    // Chooses the platform before the toolkit starts. The toolkit keeps the
    // count for as long as it runs.
    static int& ToolkitArgc() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        static int argc = 1;
        return argc;
    }
};
