#pragma once
// The system's functions that only some features need (sounds, the file,
// colour and font dialogs, screen readers): each library is loaded when one
// of its functions is first called, so that none of them is loaded, mapped
// and set up before the bar is on the screen. The library is always the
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

// oleaut32.dll
BSTR SysAllocString(const OLECHAR* text);

} // namespace qb::onDemand
