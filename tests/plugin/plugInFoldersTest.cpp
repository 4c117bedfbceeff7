/*
 * The plug-in folder is the folder holding the .rhp file. The parent folder path is two levels
 * above that folder. The instance is reset to null at the end.
 */
#include <gtest/gtest.h>

#include "common/q7PlugInAccess.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "rhinoHost/RhinoHost.h"

namespace {

TEST(PlugInFolders, DeriveFromThePlugInFile)
{
    CQ7TidelinkPlugIn plugIn;
    setPlugInInstance(&plugIn);
    rhinohost::setPlugInFile(&plugIn, "/a/b/c/Q7Conv.rhp");
    EXPECT_EQ(plugInInstance(), &plugIn);
    EXPECT_EQ(getPlugInFolderPath(), L"/a/b/c");
    EXPECT_EQ(getPlugInParentFolderPath(), L"/a");
    setPlugInInstance(nullptr);
}

} // namespace
