/*
 * Wraps system functions so that each library is loaded from the system folder only when one of
 * its functions is first called. systemLibrary builds the library's full path from
 * GetSystemDirectoryW and loads it, and systemFunction looks a named export up and casts it to the
 * type the header declares. Each wrapper keeps its pointer in a function-local static, set at its
 * first call, and forwards its arguments. When that pointer is null, the wrapper returns the
 * failure value of the system's function, and some wrappers also clear an out pointer or set the
 * last error.
 */
#include "platform/win32/on_demand.h"

#include <mmsystem.h>

#include <string>

namespace qb::onDemand {

namespace {

// The system folder's library of that name, loaded by the first function of
// it that is called (the later ones only count it again) and never freed;
// null when it cannot be loaded.
HMODULE systemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  // Zero means the call failed. A length of MAX_PATH or more is the size the buffer would need, so
  // the folder did not fit and is not used.
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  // A full path, so LoadLibraryW does not search the program's own folder for this name.
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return ::LoadLibraryW(path.c_str());
}

// The function `name` of the system's `library`, as the type its header
// declares; null when either is missing.
template <class Function> Function* systemFunction(const wchar_t* library, const char* name) {
  const HMODULE module = systemLibrary(library);
  if (!module) return nullptr;
  // A missing export gives null, which each wrapper checks before calling.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

} // namespace

// Each function looks its library's function up at its first call; the
// libraries stay loaded, so the address stays good.
#define QB_SYSTEM_FUNCTION(LIBRARY, NAME)                                                                    \
  static auto* const loaded = systemFunction<decltype(::NAME)>(LIBRARY, #NAME)

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags) {
  // The static is initialised once, at the first call; the language makes that initialisation
  // thread-safe, so two threads arriving together look the function up only once.
  QB_SYSTEM_FUNCTION(L"winmm.dll", PlaySoundW);
  return loaded ? loaded(sound, module, flags) : FALSE;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* request) {
  QB_SYSTEM_FUNCTION(L"comdlg32.dll", GetOpenFileNameW);
  return loaded ? loaded(request) : FALSE;
}

BOOL ChooseColorW(CHOOSECOLORW* request) {
  QB_SYSTEM_FUNCTION(L"comdlg32.dll", ChooseColorW);
  return loaded ? loaded(request) : FALSE;
}

BOOL ChooseFontW(CHOOSEFONTW* request) {
  QB_SYSTEM_FUNCTION(L"comdlg32.dll", ChooseFontW);
  return loaded ? loaded(request) : FALSE;
}

HRESULT CreateStdAccessibleObject(HWND window, LONG object, REFIID id, void** made) {
  QB_SYSTEM_FUNCTION(L"oleacc.dll", CreateStdAccessibleObject);
  // Without the function, the out pointer is still set to null, as COM asks of a failed call, so a
  // caller that releases it releases nothing.
  if (!loaded) {
    if (made) *made = nullptr;
    return E_NOTIMPL;
  }
  return loaded(window, object, id, made);
}

LRESULT LresultFromObject(REFIID id, WPARAM wParam, IUnknown* object) {
  QB_SYSTEM_FUNCTION(L"oleacc.dll", LresultFromObject);
  return loaded ? loaded(id, wParam, object) : E_NOTIMPL;
}

HRESULT AccessibleObjectFromWindow(HWND window, DWORD object, REFIID id, void** found) {
  QB_SYSTEM_FUNCTION(L"oleacc.dll", AccessibleObjectFromWindow);
  if (!loaded) {
    if (found) *found = nullptr;
    return E_NOTIMPL;
  }
  return loaded(window, object, id, found);
}

BSTR SysAllocString(const OLECHAR* text) {
  QB_SYSTEM_FUNCTION(L"oleaut32.dll", SysAllocString);
  return loaded ? loaded(text) : nullptr;
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* request) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", ShellExecuteExW);
  // Sets the last error as the system's call does on failure, so a caller reading GetLastError
  // sees a module that could not be found.
  if (loaded) return loaded(request);
  ::SetLastError(ERROR_MOD_NOT_FOUND);
  return FALSE;
}

int SHFileOperationW(SHFILEOPSTRUCTW* operation) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", SHFileOperationW);
  // SHFileOperationW reports failure by a nonzero code rather than FALSE, so the error code itself
  // is returned.
  return loaded ? loaded(operation) : ERROR_MOD_NOT_FOUND;
}

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", Shell_NotifyIconW);
  return loaded ? loaded(message, data) : FALSE;
}

UINT DragQueryFileW(HDROP files, UINT index, LPWSTR name, UINT room) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", DragQueryFileW);
  return loaded ? loaded(files, index, name, room) : 0;
}

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", SHGetFileInfoW);
  return loaded ? loaded(path, attributes, info, size, flags) : 0;
}

HRESULT SHGetImageList(int which, REFIID id, void** list) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", SHGetImageList);
  if (loaded) return loaded(which, id, list);
  if (list) *list = nullptr;
  return E_NOTIMPL;
}

HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", SHGetFolderPathW);
  return loaded ? loaded(owner, folder, token, flags, path) : E_NOTIMPL;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* request) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", SHBrowseForFolderW);
  return loaded ? loaded(request) : nullptr;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
  QB_SYSTEM_FUNCTION(L"shell32.dll", SHGetPathFromIDListW);
  return loaded ? loaded(list, path) : FALSE;
}

} // namespace qb::onDemand
