/*
 * Builds what a drag source offers a drop target in the file-drop tests. OneFormatData is a
 * minimal IDataObject that serves one clipboard format from a byte buffer, and fileList produces
 * such a buffer in the shell's DROPFILES layout. A test passes fileList's bytes with the file-list
 * format to OneFormatData and hands the object to the drop target.
 */
#pragma once
// What a drag source hands to a drop target, for the tests of file drops:
// a data object of one format, and the shell's file list.

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace qb::test {

// A data object that offers one format, as a drag source does.
class OneFormatData final : public IDataObject {
public:
  OneFormatData(CLIPFORMAT format, std::vector<char> bytes) : format_(format), bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDataObject))) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Release only counts down from the starting count of one and never deletes, so the object lives
  // as long as its owner keeps it.
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* wanted, STGMEDIUM* medium) override {
    if (QueryGetData(wanted) != S_OK) return DV_E_FORMATETC;
    // Each call allocates a fresh copy; with pUnkForRelease null, the receiver frees it through
    // ReleaseStgMedium.
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    std::memcpy(::GlobalLock(memory), bytes_.data(), bytes_.size());
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* wanted) override {
    // Only the format and an HGLOBAL medium are checked; aspect, index and target device are
    // ignored.
    return wanted->cfFormat == format_ && (wanted->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
  CLIPFORMAT format_;
  std::vector<char> bytes_;
  std::atomic<ULONG> references_{1};
};

// A DROPFILES block with wide names, as the shell writes it.
std::vector<char> fileList(const std::vector<std::wstring>& names) {
  std::wstring list;
  // Each name is followed by its own terminator, and one more ends the list. For example,
  // {L"a.txt"} gives 7 wide chars, so the block is sizeof(DROPFILES) plus 14 bytes.
  for (const std::wstring& name : names) list += name + L'\0';
  list += L'\0';
  std::vector<char> bytes(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  DROPFILES header{};
  // The names start right after the header, and fWide marks them as UTF-16.
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  return bytes;
}

} // namespace qb::test
