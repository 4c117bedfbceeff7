// The subset of the Windows API this product calls, for a Linux build.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <pthread.h>

#include "winTypes.h"

using ULONG_PTR = std::uintptr_t;

// Code pages
constexpr UINT CP_ACP = 0;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

// Message boxes
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Errors
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// Window styles
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD DS_MODALFRAME = 0x80;

// Show commands
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

constexpr int MAX_PATH = 260;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

// The header of an in-memory dialog template. Three words follow it: menu, window class and title
// (zero for none), so a template without items takes 24 bytes.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);

#define CALLBACK
#define WINAPI

using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time);

struct SECURITY_ATTRIBUTES;

// A slim reader-writer lock: any number of shared owners or one exclusive owner, not recursive.
// It needs no clean-up. SRWLOCK_INIT initialises it statically, as InitializeSRWLock does.
struct SRWLOCK {
    pthread_rwlock_t lock;
};
#define SRWLOCK_INIT {PTHREAD_RWLOCK_INITIALIZER}
using PSRWLOCK = SRWLOCK*;

extern "C" {

DWORD GetLastError();
void SetLastError(DWORD error);
DWORD GetTickCount();
DWORD GetCurrentThreadId();

LANGID GetSystemDefaultLangID();

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int byteCount, wchar_t* chars,
                        int charCapacity);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* chars, int charCount, char* bytes,
                        int byteCapacity, const char* defaultChar, BOOL* usedDefaultChar);

HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, const wchar_t* name);
BOOL CloseHandle(HANDLE handle);

void InitializeSRWLock(PSRWLOCK lock);
void AcquireSRWLockShared(PSRWLOCK lock);
void AcquireSRWLockExclusive(PSRWLOCK lock);
void ReleaseSRWLockShared(PSRWLOCK lock);
void ReleaseSRWLockExclusive(PSRWLOCK lock);

HMODULE LoadLibraryW(const wchar_t* fileName);
FARPROC GetProcAddress(HMODULE module, const char* procName);
BOOL FreeLibrary(HMODULE module);

UINT_PTR SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC timerProc);
BOOL KillTimer(HWND hwnd, UINT_PTR idEvent);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL SetWindowTextW(HWND hwnd, const wchar_t* text);

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

} // extern "C"

// MSVC's bounded wide printf: "%s" in a wide format takes a wide string, "%S" and "%hs" a narrow one.
int swprintf_s(wchar_t* buffer, size_t capacity, const wchar_t* format, ...);
int vswprintf_s(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args);
