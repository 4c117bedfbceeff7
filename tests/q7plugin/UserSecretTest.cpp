// The user's secret for the renderer's port: made private on first use, agreed on by processes
// making it at once, and refused with a reason when the file is not what it must be.
#include "NamedPipe.h"
#include "TempDir.h"
#include "q7wire/UserSecret.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Returns the SecretError message, or "accepted" if the load succeeds; any other exception passes
// through to the test.
std::string refusal(const std::filesystem::path& file)
{
    try {
        q7wire::loadUserSecret(file);
    } catch (const q7wire::SecretError& e) {
        return e.what();
    }
    return "accepted";
}

} // namespace

TEST(UserSecret, MadePrivateOnFirstUseAndTheSameForEveryone)
{
    TempDir dir;
    // The config/q7 folders do not exist yet, so the stat below only succeeds if loading creates
    // both the folders and the file.
    const auto file = dir / "config" / "q7" / "renderer.secret";
    std::vector<std::string> seen(8);
    std::vector<std::thread> makers;
    // Each thread writes only its own element of seen, and the vector is never resized, so the
    // references the threads capture stay valid until join.
    for (auto& secret : seen)
        makers.emplace_back([&] { secret = q7wire::loadUserSecret(file); });
    for (auto& t : makers)
        t.join();
    for (const auto& secret : seen)
        EXPECT_EQ(secret, seen[0]);
    // Every thread must have read the same 64-character secret, whichever of them created the
    // file.
    EXPECT_EQ(seen[0].size(), 64u);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Exactly one entry in the folder: whatever the racing makers wrote on the way has been
    // renamed or removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1) << "no part file left";
    EXPECT_TRUE(q7wire::sameSecret(q7wire::loadUserSecret(file), seen[0]));
    // Neither a string of zeros of the right length nor the empty string compares equal to the
    // real secret.
    EXPECT_FALSE(q7wire::sameSecret(seen[0], std::string(64, '0')));
    EXPECT_FALSE(q7wire::sameSecret(seen[0], ""));
}

TEST(UserSecret, FilesThatCannotHoldItAreRefusedWithTheReason)
{
    TempDir dir;
    const std::string good(64, 'e');
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    };
    // Each case builds a bad file at its own path and gives a part of the message that the refusal
    // must contain.
    const Case cases[] = {
        {"others may read it", [&](const auto& f) { std::ofstream(f) << good; ::chmod(f.c_str(), 0644); }, "others may read the secret (mode 644)"},
        {"a link to another file", [&](const auto& f) {
             std::ofstream(dir / "elsewhere") << good;
             ::chmod((dir / "elsewhere").c_str(), 0600);
             // The target file is private and holds 64 characters, so the refusal can only come
             // from the path being a link.
             std::filesystem::create_symlink(dir / "elsewhere", f);
         }, "cannot read the secret"},
        {"a folder", [](const auto& f) { std::filesystem::create_directory(f); }, "not a regular file"},
        {"not a secret", [](const auto& f) { std::ofstream(f) << "password"; ::chmod(f.c_str(), 0600); }, "holds no secret"},
        {"empty", [](const auto& f) { std::ofstream{f}; ::chmod(f.c_str(), 0600); }, "holds no secret"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // One fresh path per case: secret-0 through secret-4.
        const auto file = dir / ("secret-" + std::to_string(n++));
        c.make(file);
        // refusal runs twice, once for the check and once to print the message when the check
        // fails.
        EXPECT_NE(refusal(file).find(c.reason), std::string::npos) << c.name << ": " << refusal(file);
    }
    // A named pipe in its place is refused at once, not waited on for a writer.
    const auto pipe = dir / "secret-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string reason;
    // Opening a FIFO for reading blocks until a writer appears, so this checks that the load
    // returns on its own.
    EXPECT_TRUE(q7test::endsWithoutWaitingOn(pipe, [&] { reason = refusal(pipe); }));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    // An empty path has no parent folder and is refused with its own message.
    EXPECT_NE(refusal({}).find("no configuration folder"), std::string::npos);
}
