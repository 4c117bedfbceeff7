#include <gtest/gtest.h>

#include "winSim.h"

int main(int argc, char** argv)
{
    // Documents and views belong to the user-interface thread: this one.
    winsim::setUiThread();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
