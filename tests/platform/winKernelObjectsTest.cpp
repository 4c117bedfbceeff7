#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "windows.h"

namespace {

std::wstring uniqueName(const wchar_t* base) { return base + std::to_wstring(::getpid()); }

TEST(NamedMutex, SecondCreatorOpensTheExistingObject)
{
    const std::wstring name = uniqueName(L"Q7 test mutex/../x ");
    HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // The object lives while a handle is open anywhere.
    CloseHandle(first);
    HANDLE third = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    CloseHandle(third);

    HANDLE fresh = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST(Libraries, MissingLibraryGivesNullAndAnError)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(L"/nonexistent/Ravelin.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(nullptr, "InitGA"), nullptr);
}

} // namespace
