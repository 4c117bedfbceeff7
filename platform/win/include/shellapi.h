// Opening documents and addresses through the shell.
#pragma once

#include "windows.h"

// Results of ShellExecuteA at or below 32 are errors.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

extern "C" HINSTANCE ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                                   const char* directory, int showCommand);
