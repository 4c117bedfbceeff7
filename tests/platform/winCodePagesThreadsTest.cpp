// The converters a thread caches are its own and are closed when it ends. Every iconv descriptor
// this test binary opens and closes is counted, by standing in front of the C library's.
#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <iconv.h>
#include <string>
#include <thread>
#include <vector>

#include "windows.h"

namespace {

std::atomic<int> opened{0};
std::atomic<int> closed{0};

} // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from)
{
    using Open = iconv_t (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "iconv_open"));
    const iconv_t cd = real(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1))
        ++opened;
    return cd;
}

extern "C" int iconv_close(iconv_t cd)
{
    using Close = int (*)(iconv_t);
    static const auto real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "iconv_close"));
    ++closed;
    return real(cd);
}

TEST(CodePages, ThreadsCloseTheirConvertersWhenTheyEnd)
{
    const int openBefore = opened;
    const int closedBefore = closed;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (const UINT cp : {UINT{CP_UTF8}, UINT{936}}) {
                wchar_t wide[16] = {};
                char narrow[16] = {};
                EXPECT_GT(MultiByteToWideChar(cp, 0, "abc", 3, wide, 16), 0);
                EXPECT_GT(WideCharToMultiByte(cp, 0, L"abc", 3, narrow, 16, nullptr, nullptr), 0);
                // Cached: a second conversion opens nothing new.
                EXPECT_GT(MultiByteToWideChar(cp, 0, "abc", 3, wide, 16), 0);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(opened - openBefore, 8 * 4) << "one converter per thread, code page and direction";
    EXPECT_EQ(closed - closedBefore, opened - openBefore);
}
