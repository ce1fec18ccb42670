#pragma once
// The system's functions that only some features need (sounds, the file,
// colour and font dialogs, screen readers, the shell's starts, copies, icons
// and notification area): each library is loaded when one of its functions
// is first called, so that none of them is loaded, mapped and set up before
// the bar is on the screen. The library is always the
// system folder's: a file of the same name beside quillbay.exe (a portable
// copy's folder anyone may write to) is never loaded instead.
//
// Each function takes and answers what the system's function of its name
// does; when the library or the function cannot be had, it answers as the
// system's does on failure (FALSE, null, an error code), which the callers
// already take.

#include <windows.h>

#include <commdlg.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

namespace qb::onDemand {

// winmm.dll
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

// comdlg32.dll
BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL ChooseColorW(CHOOSECOLORW* request);
BOOL ChooseFontW(CHOOSEFONTW* request);

// oleacc.dll
HRESULT CreateStdAccessibleObject(HWND window, LONG object, REFIID id, void** made);
LRESULT LresultFromObject(REFIID id, WPARAM wParam, IUnknown* object);
HRESULT AccessibleObjectFromWindow(HWND window, DWORD object, REFIID id, void** found);

// oleaut32.dll
BSTR SysAllocString(const OLECHAR* text);

// shell32.dll
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* request);
int SHFileOperationW(SHFILEOPSTRUCTW* operation);
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);
UINT DragQueryFileW(HDROP files, UINT index, LPWSTR name, UINT room);
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
HRESULT SHGetImageList(int which, REFIID id, void** list);
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* request);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);

} // namespace qb::onDemand
