// The layer's own tests: the real native controls of the system the program
// is built for, driven through its own events, with no screen needed.
#include <gtest/gtest.h>

#include "platform/testing/Driver.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    drive::UseNoScreen();
    // The system sees the program's name only, no option of the command line.
    static int systemArgc = 1;
    TApplication application(systemArgc, argv,
                             {"vorkan_layer_contract", "test.layer.contract", "1.0", nullptr, 0});
    application.Title = "Layer";
    return RUN_ALL_TESTS();
}
