#include <gtest/gtest.h>

#include "winSim.h"

// The tests run on the user-interface thread: the one that iterates GLib's default context.
int main(int argc, char** argv)
{
    winsim::setUiThread();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
