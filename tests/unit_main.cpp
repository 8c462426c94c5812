// Unit tests run without a window; the layer still knows whose files it
// saves, so a backup goes where the program's own would.
#include <gtest/gtest.h>

#include "app/Identity.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetProgramIdentity(VorkanIdentity());
    return RUN_ALL_TESTS();
}
