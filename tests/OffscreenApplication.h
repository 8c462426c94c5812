// The application of a program that drives the real window with no screen:
// the benchmarks, the widget tests and the memory measurements.
#pragma once

#include "app/Identity.h"
#include "platform/testing/Driver.h"

// Needs no screen unless the user names one (platform/testing/Driver.h);
// the system sees the program name only, no option of the command line.
class OffscreenApplication : public TApplication {
public:
    explicit OffscreenApplication(char** argv)
        : TApplication(SystemArgc(), argv, VorkanIdentity()) {}

private:
    // Chooses where windows go before the system starts. The system keeps
    // the count for as long as it runs.
    static int& SystemArgc() {
        drive::UseNoScreen();
        static int argc = 1;
        return argc;
    }
};
