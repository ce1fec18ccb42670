/*
 * Turns OLE drag and drop over a window into file lists for a FileDropSink. registerFileDrops
 * registers a reference-counted DropTarget, and the Registration it returns revokes it and drops
 * the creation reference when destroyed. DragEnter and Drop read the dragged paths with
 * readFileDrop, while DragOver and DragLeave reuse them. Each phase is told to the sink, whose
 * answer limits the effect shown.
 */
#include "platform/win32/drop_target.h"

#include <ole2.h>
#include <shellapi.h>

#include <atomic>

#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"

namespace qb {

namespace {

class DropTarget final : public IDropTarget {
public:
  DropTarget(HWND window, FileDropSink& sink) : window_(window), sink_(sink) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDropTarget))) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    // The count is returned from a local, because after delete the members are gone.
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                      DWORD* effect) override {
    current_ = readFileDrop(data);
    return report(DropPhase::Enter, keyState, point, effect);
  }
  // DragOver gets no data object, so the files read at DragEnter are reported again.
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override {
    return report(DropPhase::Over, keyState, point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    sink_.fileDrag(window_, DropPhase::Leave, current_);
    current_ = {};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
    current_ = readFileDrop(data);
    const HRESULT result = report(DropPhase::Drop, keyState, point, effect);
    current_ = {};
    return result;
  }

private:
  HRESULT report(DropPhase phase, DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    current_.keyState = keyState;
    current_.screen = POINT{point.x, point.y};
    // Only what the source allows can be shown.
    *effect &= sink_.fileDrag(window_, phase, current_);
    return S_OK;
  }

  HWND window_;
  FileDropSink& sink_;
  FileDrop current_;
  // Starts at 1: the reference registerFileDrops takes and Registration later releases.
  std::atomic<ULONG> references_{1};
};

class Registration final : public FileDropRegistration {
public:
  Registration(HWND window, DropTarget* target) : window_(window), target_(target) {}
  // RevokeDragDrop gives back OLE's own reference, and the Release that follows drops the creation
  // reference, deleting the target.
  ~Registration() override {
    ::RevokeDragDrop(window_);
    target_->Release();
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

private:
  HWND window_;
  DropTarget* target_;
};

} // namespace

FileDrop readFileDrop(IDataObject* data) {
  FileDrop drop;
  if (!data) return drop;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  // When the data holds no CF_HDROP, the drop keeps hasFiles false, and the medium, never filled,
  // is not released.
  if (data->GetData(&format, &medium) != S_OK) return drop;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    // The medium's memory is the HDROP itself.
    const auto files = static_cast<HDROP>(medium.hGlobal);
    drop.hasFiles = true;
    const UINT count = onDemand::DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // Lengths leave out the NUL, so one more place is given, then cut off.
      const UINT length = onDemand::DragQueryFileW(files, i, nullptr, 0);
      std::wstring name(length + 1, L'\0');
      onDemand::DragQueryFileW(files, i, name.data(), length + 1);
      name.resize(length);
      // Names the code page cannot hold go to unheldFiles instead of files.
      if (const auto held = narrowHeld(name))
        drop.files.push_back(*held);
      else
        drop.unheldFiles.push_back(narrow(name));
    }
  }
  ::ReleaseStgMedium(&medium);
  return drop;
}

std::unique_ptr<FileDropRegistration> registerFileDrops(HWND window, FileDropSink& sink) {
  auto* target = new DropTarget(window, sink);
  // On failure the creation reference is the only one, so releasing it deletes the target.
  if (::RegisterDragDrop(window, target) != S_OK) {
    target->Release();
    return nullptr;
  }
  return std::make_unique<Registration>(window, target);
}

} // namespace qb
