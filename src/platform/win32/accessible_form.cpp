// A form's window as a screen reader reads it on the Win32 face: a frame,
// or a dialog where the form says so, whose children are its child windows
// with each group of shown controls (accessible_groups.cpp) in their place,
// and without the controls kept from the user.

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/win32/accessible_objects.h"
#include "platform/win32/face.h"
#include "platform/win32/face_accessible.h"
#include "platform/win32/face_view.h"

namespace qb {

class FormAccessible final : public ForwardingAccessible {
public:
  FormAccessible(Win32Face& face, HWND window, IAccessible* standard)
      : ForwardingAccessible(standard), face_(&face), window_(window) {}

  void disconnect() { face_ = nullptr; }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const Win32Face::FormView* view = isSelf(child) ? shown() : nullptr;
    if (!view || !view->form->readsAsDialog()) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_DIALOG;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    if (!shown()) return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(children().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    Win32Face::FormView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    const std::vector<Child> read = children();
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<LONG>(read.size()))
      return E_INVALIDARG;
    const Child& found = read[static_cast<std::size_t>(child.lVal - 1)];
    if (found.group) {
      *object = face_->groupObject(*view, *found.group);
      return *object ? S_OK : E_FAIL;
    }
    return onDemand::AccessibleObjectFromWindow(found.window, static_cast<DWORD>(OBJID_WINDOW),
                                                __uuidof(IDispatch), reinterpret_cast<void**>(object));
  }

protected:
  // Its children are read through accChild, where groups take their
  // controls' place.
  bool keepsSystemChildren() const override { return false; }

private:
  struct Child {
    HWND window = nullptr;
    std::optional<AccessibleGroup> group;
  };

  Win32Face::FormView* shown() const { return face_ ? face_->viewOf(window_) : nullptr; }

  // The window's child windows in the system's order, each group's
  // controls replaced by the group where the first of them stands; the
  // controls kept from the user (the off-screen focus holder) left out.
  std::vector<Child> children() const {
    std::vector<Child> read;
    for (HWND child = ::GetWindow(window_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      std::optional<AccessibleGroup> group;
      if (const Win32Face::ControlView* control = face_->controlViewOf(child)) {
        const AccessibleInfo info = control->form->accessibleOf(*control->control);
        if (info.role == AccessibleInfo::Role::Hidden) continue;
        group = Win32Face::groupOf(child, info);
      }
      if (group &&
          std::any_of(read.begin(), read.end(), [&](const Child& seen) { return seen.group == group; }))
        continue;
      read.push_back(Child{child, group});
    }
    return read;
  }

  Win32Face* face_;
  HWND window_;
};

void ReleaseAccessible::operator()(FormAccessible* accessible) const {
  accessible->disconnect();
  accessible->Release();
}

LRESULT Win32Face::formAccessibleObject(FormView& view, WPARAM wParam, LPARAM object) {
  const auto id = static_cast<LONG>(static_cast<DWORD>(object));
  IDispatch* answer = nullptr;
  if (id == OBJID_CLIENT) {
    if (!view.accessible) {
      IAccessible* standard = nullptr;
      if (FAILED(onDemand::CreateStdAccessibleObject(view.window, OBJID_CLIENT, __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&standard))) ||
          !standard)
        return 0;
      view.accessible.reset(new FormAccessible(*this, view.window, standard));
    }
    view.accessible->AddRef();
    answer = view.accessible.get();
  } else if (id == static_cast<LONG>(AccessibleGroup::Tabs) ||
             id == static_cast<LONG>(AccessibleGroup::Others)) {
    answer = groupObject(view, static_cast<AccessibleGroup>(id));
  }
  if (!answer) return 0;
  const LRESULT result = onDemand::LresultFromObject(__uuidof(IAccessible), wParam, answer);
  answer->Release();
  return result;
}

} // namespace qb
