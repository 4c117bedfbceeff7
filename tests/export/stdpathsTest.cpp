/*
 * Checks that stdpaths::makeDirExists accepts an existing folder or file, creates a missing chain
 * of nested folders (one with a non-ASCII name), and returns false with a logged warning naming
 * the path when a file stands in the way.
 */
#include "common/stdpaths.h"

#include <fstream>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"

namespace fs = std::filesystem;

TEST(MakeDirExists, AcceptsWhatIsThereAndCreatesWhatIsMissing)
{
    TempDir dir;
    std::ofstream(dir / "file.txt") << "x";

    EXPECT_TRUE(stdpaths::makeDirExists(dir.path()));
    // An existing regular file also counts as success, and the call leaves it a file.
    EXPECT_TRUE(stdpaths::makeDirExists(dir / "file.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "file.txt"));

    const fs::path nested = dir / "a" / "модель" / "c";
    EXPECT_TRUE(stdpaths::makeDirExists(nested));
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST(MakeDirExists, WarnsWhenTheFolderCannotBeMade)
{
    TempDir dir;
    std::ofstream(dir / "file.txt") << "x";
    q7test::LogCapture log;

    // A folder cannot be made below a regular file, so the call fails.
    EXPECT_FALSE(stdpaths::makeDirExists(dir / "file.txt" / "below"));
    // The warning must hold the full path followed by a period and a space.
    EXPECT_TRUE(log.contains("[warning] Failed to create directory: " + (dir / "file.txt" / "below").string() + ". "));
}
