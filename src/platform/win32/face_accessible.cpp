// Screen readers on the Win32 face: each control's window answers an
// assistive tool's request for its object with one of the face's own, which
// wraps the system's object for the window and tells the name the form gives
// the control, its role (a push button, one that stays pressed while its
// mode is on, a page tab with the current one selected, a radio button),
// what it is after its name, whether it is out of reach, and presses it as
// the keyboard does.

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <optional>
#include <string>

#include "platform/win32/face.h"
#include "platform/win32/face_accessible.h"
#include "platform/win32/face_view.h"
#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"
#include "platform/win32/user_catalog.h"

namespace qb {

namespace {

bool isSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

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

HRESULT answerText(const std::string& text, BSTR* answer) {
  if (!answer) return E_POINTER;
  *answer = nullptr;
  if (text.empty()) return S_FALSE;
  *answer = onDemand::SysAllocString(widen(text).c_str());
  return *answer ? S_OK : E_OUTOFMEMORY;
}

} // namespace

class ControlAccessible final : public IAccessible {
public:
  ControlAccessible(Win32Face& face, HWND window, IAccessible* standard)
      : face_(&face), window_(window), standard_(standard) {}
  ~ControlAccessible() { standard_->Release(); }
  ControlAccessible(const ControlAccessible&) = delete;
  ControlAccessible& operator=(const ControlAccessible&) = delete;

  void disconnect() { face_ = nullptr; }

  // IUnknown. Only the system object's window and children are its own:
  // marshalling asks for the rest, which must be this object's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    if (id == IID_IEnumVARIANT || id == IID_IOleWindow) return standard_->QueryInterface(id, object);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch, on this object's own methods.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* wrongArgument) override {
    ITypeInfo* info = nullptr;
    const HRESULT found = standard_->GetTypeInfo(0, locale, &info);
    if (FAILED(found) || !info) return FAILED(found) ? found : E_NOTIMPL;
    const HRESULT done = info->Invoke(static_cast<IAccessible*>(this), member, flags, parameters, result,
                                      exception, wrongArgument);
    info->Release();
    return done;
  }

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

  // The rest is the system's, for the window.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  // What the control is, after its name: a button's kind and tooltip.
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    if (!isSelf(child)) return standard_->get_accDescription(child, text);
    const Win32Face::ControlView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    return answerText(view->form->accessibleDescriptionOf(*view->control), text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return standard_->get_accHelp(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return standard_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override {
    return standard_->accSelect(how, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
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
  IAccessible* standard_;
  std::atomic<ULONG> references_{1};
};

void ReleaseAccessible::operator()(ControlAccessible* accessible) const {
  accessible->disconnect();
  accessible->Release();
}

LRESULT Win32Face::accessibleObject(ControlView& view, WPARAM wParam) {
  if (!view.accessible) {
    IAccessible* standard = nullptr;
    if (FAILED(onDemand::CreateStdAccessibleObject(view.window, OBJID_CLIENT, __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&standard))) ||
        !standard)
      return 0;
    view.accessible.reset(new ControlAccessible(*this, view.window, standard));
  }
  return onDemand::LresultFromObject(__uuidof(IAccessible), wParam,
                                     static_cast<IAccessible*>(view.accessible.get()));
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

void Win32Face::refreshAccessible(FormView& view) {
  if (ended()) return;
  for (Control* control : view.controls) {
    ControlView* shown = controlViewOf(*control);
    if (!shown) continue;
    AccessibleInfo info = view.form->accessibleOf(*control);
    const std::optional<AccessibleInfo> before = std::move(shown->spoken);
    shown->spoken = info;
    if (!before) continue;
    if (before->name != info.name)
      ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, shown->window, OBJID_CLIENT, CHILDID_SELF);
    if (before->role != info.role || before->selected != info.selected)
      ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, shown->window, OBJID_CLIENT, CHILDID_SELF);
  }
}

} // namespace qb
