#include <gtest/gtest.h>

#include "HostLocale.h"
#include "winSim.h"

// Documents are built on the host's user-interface thread, with the host's locale.
int main(int argc, char** argv)
{
    winsim::setUiThread();
    useUtf8Locale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
