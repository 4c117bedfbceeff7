// The shell's folder browser.
#pragma once

#include "windows.h"

struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using LPITEMIDLIST = ITEMIDLIST*;

using BFFCALLBACK = int(CALLBACK*)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

struct BROWSEINFOW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    wchar_t* pszDisplayName;
    const wchar_t* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

extern "C" {
// The chosen folder, or null when the user chose none. Free it with CoTaskMemFree.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
// Copies the item's path into path (MAX_PATH characters); FALSE when it does not fit.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, wchar_t* path);
void CoTaskMemFree(void* memory);
}
