// Screen readers on the Win32 face: each control's window answers an
// assistive tool's request for its object with one of the face's own, which
// wraps the system's object for the window and tells the name the form gives
// the control, its role (a push button, one that stays pressed while its
// mode is on, a page tab with the current one selected, a radio button),
// what it is after its name, whether it is out of reach, and presses it as
// the keyboard does. A control read in one of its form's groups has that
// group's object as its parent.

#include <windows.h>

#include <oleacc.h>

#include <optional>
#include <string>

#include "platform/win32/accessible_objects.h"
#include "platform/win32/face.h"
#include "platform/win32/face_accessible.h"
#include "platform/win32/face_view.h"
#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"
#include "platform/win32/user_catalog.h"

namespace qb {

namespace {

LONG roleOf(const Control& control, const AccessibleInfo& info) {
  switch (control.kind()) {
  case ControlKind::CommandButton:
    return info.role == AccessibleInfo::Role::Tab ? ROLE_SYSTEM_PAGETAB : ROLE_SYSTEM_PUSHBUTTON;
  case ControlKind::OptionButton:
    return ROLE_SYSTEM_RADIOBUTTON;
  case ControlKind::CheckBox:
    return ROLE_SYSTEM_CHECKBUTTON;
  case ControlKind::PictureBox:
  case ControlKind::Image:
    return ROLE_SYSTEM_PANE;
  case ControlKind::Label:
    return ROLE_SYSTEM_STATICTEXT;
  case ControlKind::HScrollBar:
    return ROLE_SYSTEM_SCROLLBAR;
  case ControlKind::DriveListBox:
    return ROLE_SYSTEM_COMBOBOX;
  case ControlKind::Menu:
  case ControlKind::MenuItem:
    break;
  }
  return ROLE_SYSTEM_MENUITEM;
}

// Controls an assistive tool presses through the face; the others keep the
// system's default action.
bool pressable(ControlKind kind) {
  return kind == ControlKind::CommandButton || kind == ControlKind::OptionButton ||
         kind == ControlKind::CheckBox;
}

// What pressing it does, in English; null when it cannot be pressed now.
const char* actionOf(const Control& control, const AccessibleInfo& info) {
  if (!control.Enabled() || info.role == AccessibleInfo::Role::Hidden) return nullptr;
  if (control.kind() == ControlKind::CheckBox)
    return control.Value() == 1 ? trLater("Uncheck") : trLater("Check");
  if (control.kind() == ControlKind::OptionButton) return trLater("Check");
  return info.role == AccessibleInfo::Role::Tab ? trLater("Switch") : trLater("Press");
}

} // namespace

class ControlAccessible final : public ForwardingAccessible {
public:
  ControlAccessible(Win32Face& face, HWND window, IAccessible* standard)
      : ForwardingAccessible(standard), face_(&face), window_(window) {}

  void disconnect() { face_ = nullptr; }

  // IAccessible: the name, role, state and default action of the control.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!isSelf(child)) return standard_->get_accName(child, name);
    const Win32Face::ControlView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    return answerText(view->form->accessibleOf(*view->control).name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!isSelf(child)) return standard_->get_accRole(child, role);
    const Win32Face::ControlView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = roleOf(*view->control, view->form->accessibleOf(*view->control));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!isSelf(child)) return standard_->get_accState(child, state);
    const Win32Face::ControlView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    if (!state) return E_POINTER;
    VARIANT system{}; // VT_EMPTY, as the standard object expects it
    const LONG before =
        SUCCEEDED(standard_->get_accState(child, &system)) && system.vt == VT_I4 ? system.lVal : 0;
    state->vt = VT_I4;
    state->lVal = stateOf(*view, before);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    const Win32Face::ControlView* view = isSelf(child) ? shown() : nullptr;
    if (!view || !pressable(view->control->kind())) return standard_->get_accDefaultAction(child, action);
    if (!action) return E_POINTER;
    *action = nullptr;
    const char* what = actionOf(*view->control, view->form->accessibleOf(*view->control));
    if (!what) return S_FALSE;
    *action = onDemand::SysAllocString(shownText(face_->catalog_, what).c_str());
    return *action ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const Win32Face::ControlView* view = isSelf(child) ? shown() : nullptr;
    if (!view || !pressable(view->control->kind())) return standard_->accDoDefaultAction(child);
    if (!actionOf(*view->control, view->form->accessibleOf(*view->control))) return DISP_E_MEMBERNOTFOUND;
    // As the system's buttons do: the press runs from the message loop, not
    // inside the assistive tool's call.
    return ::PostMessageW(window_, kAssistedPressMessage, 0, 0) ? S_OK : E_FAIL;
  }

  // The group it is read in, else the system's parent, its window.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    const Win32Face::ControlView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    if (const std::optional<AccessibleGroup> group = face_->groupOf(*view)) {
      if (Win32Face::FormView* form = face_->viewOf(*view->form)) {
        *parent = face_->groupObject(*form, *group);
        if (*parent) return S_OK;
      }
    }
    return standard_->get_accParent(parent);
  }
  // What the control is, after its name: a button's kind and tooltip.
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    if (!isSelf(child)) return standard_->get_accDescription(child, text);
    const Win32Face::ControlView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    return answerText(view->form->accessibleDescriptionOf(*view->control), text);
  }

private:
  const Win32Face::ControlView* shown() const { return face_ ? face_->controlViewOf(window_) : nullptr; }

  static LONG stateOf(const Win32Face::ControlView& view, LONG system) {
    const Control& control = *view.control;
    const AccessibleInfo info = view.form->accessibleOf(control);
    LONG state = system & ~(STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED | STATE_SYSTEM_SELECTED);
    // Buttons keep their windows enabled when disabled, for the form's mouse.
    if (!control.Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
    switch (info.role) {
    case AccessibleInfo::Role::Tab:
      state |= STATE_SYSTEM_SELECTABLE | (info.selected ? STATE_SYSTEM_SELECTED : 0);
      break;
    case AccessibleInfo::Role::Toggle:
      state = (state & ~STATE_SYSTEM_PRESSED) | (info.selected ? STATE_SYSTEM_PRESSED : 0);
      break;
    case AccessibleInfo::Role::Hidden:
      state |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
      break;
    case AccessibleInfo::Role::OfItsKind:
      break;
    }
    if (control.kind() == ControlKind::OptionButton && control.OptionValue()) state |= STATE_SYSTEM_CHECKED;
    if (control.kind() == ControlKind::CheckBox)
      state |= control.Value() == 1 ? STATE_SYSTEM_CHECKED : control.Value() == 2 ? STATE_SYSTEM_MIXED : 0;
    return state;
  }

  Win32Face* face_;
  HWND window_;
};

void ReleaseAccessible::operator()(ControlAccessible* accessible) const {
  accessible->disconnect();
  accessible->Release();
}

IDispatch* Win32Face::controlObject(ControlView& view) {
  if (!view.accessible) {
    IAccessible* standard = nullptr;
    if (FAILED(onDemand::CreateStdAccessibleObject(view.window, OBJID_CLIENT, __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&standard))) ||
        !standard)
      return nullptr;
    view.accessible.reset(new ControlAccessible(*this, view.window, standard));
  }
  view.accessible->AddRef();
  return view.accessible.get();
}

LRESULT Win32Face::accessibleObject(ControlView& view, WPARAM wParam) {
  IDispatch* object = controlObject(view);
  if (!object) return 0;
  const LRESULT answer = onDemand::LresultFromObject(__uuidof(IAccessible), wParam, object);
  object->Release();
  return answer;
}

void Win32Face::assistedPress(ControlView& view) {
  Form& form = *view.form;
  Control& control = *view.control;
  if (ended() || !control.Enabled()) return;
  if (control.kind() != ControlKind::CommandButton || !form.KeyPreview()) {
    raiseClick(view);
    return;
  }
  // As the keyboard presses it: the form hears Enter on the control, which
  // takes the focus as a toolkit gives it inside a window that may not be
  // active.
  form.setActiveControl(&control);
  if (FormView* shownForm = viewOf(form)) {
    if (::GetActiveWindow() == shownForm->window)
      ::SetFocus(view.window);
    else
      shownForm->focusWanted = view.window;
  }
  keyEvent(form, VK_RETURN);
}

} // namespace qb
