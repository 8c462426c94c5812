// Widget tests run the real main window on the offscreen platform.
#include <gtest/gtest.h>

#include "tests/OffscreenApplication.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    OffscreenApplication application(argv);
    application.Title = "VORKAN";
    return RUN_ALL_TESTS();
}
