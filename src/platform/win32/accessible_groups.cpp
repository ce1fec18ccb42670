// The groups a form's shown controls are read in on the Win32 face (the row
// of section buttons, the page of buttons shown): each sits in an object of
// its group's, so that a reader says which of how many a control is and
// names the group when the focus comes into it. The system has no window
// for a group: each is an object the form's window gives under an id of its
// own (see accessible_form.cpp).

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/accessible_objects.h"
#include "platform/win32/face.h"
#include "platform/win32/face_accessible.h"
#include "platform/win32/face_view.h"

namespace qb {

namespace {

// A group's value less one is its index in the view's group slots. The values start at 1 because
// they are also the object ids the form's window answers under.
std::size_t slotOf(AccessibleGroup group) {
  return static_cast<std::size_t>(group) - 1;
}

// Tests the style bit, not IsWindowVisible, so a control counts as shown even while its form is
// hidden; get_accState tests the form on its own.
bool hasVisibleStyle(HWND window) {
  return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

HRESULT answerNothing(VARIANT* answer) {
  return answerObject(nullptr, answer);
}

} // namespace

// Answers for itself alone: the form's object it wraps lends it only the
// window it lives in.
class GroupAccessible final : public ForwardingAccessible {
public:
  GroupAccessible(Win32Face& face, HWND form, AccessibleGroup group, IAccessible* standard)
      : ForwardingAccessible(standard), face_(&face), form_(form), group_(group) {}

  // ReleaseAccessible calls this before Release. From then on shown() is null, so a tool that
  // still holds the object gets RPC_E_DISCONNECTED instead of reading through face_.
  void disconnect() { face_ = nullptr; }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!shown()) return RPC_E_DISCONNECTED;
    // The parent is the form window's client object, which lists this group among its children.
    return onDemand::AccessibleObjectFromWindow(form_, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IDispatch),
                                                reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    const Win32Face::FormView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(face_->groupMembers(*view, group_).size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    const Win32Face::FormView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    const std::vector<Win32Face::ControlView*> members = face_->groupMembers(*view, group_);
    // Children are numbered from 1 in groupMembers' order, that is, by position.
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<LONG>(members.size()))
      return E_INVALIDARG;
    *object = face_->controlObject(*members[static_cast<std::size_t>(child.lVal - 1)]);
    return *object ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const Win32Face::FormView* view = shown();
    // Only CHILDID_SELF is taken; members are reached as objects of their own, never as child ids
    // of the group.
    if (const HRESULT refused = refusal(view, child)) return refused;
    return answerText(face_->groupName(*view, group_), name);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (const HRESULT refused = refusal(shown(), child)) return refused;
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = group_ == AccessibleGroup::Tabs ? ROLE_SYSTEM_PAGETABLIST : ROLE_SYSTEM_GROUPING;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const Win32Face::FormView* view = shown();
    if (const HRESULT refused = refusal(view, child)) return refused;
    if (!state) return E_POINTER;
    state->vt = VT_I4;
    // A group is invisible while its form is not visible or while none of its members is shown.
    const bool seen = ::IsWindowVisible(form_) && !face_->groupMembers(*view, group_).empty();
    state->lVal = seen ? 0 : STATE_SYSTEM_INVISIBLE;
    return S_OK;
  }
  // The group offers no value, description, help, keys or action; each of these answers with an
  // empty text.
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override { return answerText({}, value); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override { return answerText({}, text); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* text) override { return answerText({}, text); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (!file || !topic) return E_POINTER;
    *file = nullptr;
    *topic = 0;
    // S_FALSE with no file: there is no help topic.
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override {
    return answerText({}, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override {
    return answerText({}, action);
  }
  // The member with the focus; of a row of tabs, the chosen one.
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return answerMember([](const Win32Face::ControlView& member) { return ::GetFocus() == member.window; },
                        child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return answerMember(
        [](const Win32Face::ControlView& member) {
          const AccessibleInfo info = member.form->accessibleOf(*member.control);
          return info.role == AccessibleInfo::Role::Tab && info.selected;
        },
        children);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    const Win32Face::FormView* view = shown();
    if (const HRESULT refused = refusal(view, child)) return refused;
    if (!left || !top || !width || !height) return E_POINTER;
    // The union of the members' window rectangles in screen coordinates; a group with no members
    // gives an all-zero area.
    const RECT area = areaOf(face_->groupMembers(*view, group_));
    *left = area.left;
    *top = area.top;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    const Win32Face::FormView* view = shown();
    if (const HRESULT refused = refusal(view, start)) return refused;
    if (!end) return E_POINTER;
    const std::vector<Win32Face::ControlView*> members = face_->groupMembers(*view, group_);
    // Only first-child and last-child navigation is answered; every other direction, and any
    // navigation in an empty group, answers nothing.
    if (members.empty() || (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD))
      return answerNothing(end);
    Win32Face::ControlView& member = direction == NAVDIR_FIRSTCHILD ? *members.front() : *members.back();
    return answerObject(face_->controlObject(member), end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    const Win32Face::FormView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    const POINT at{left, top};
    // Members are tested first, in position order. Any answer but S_FALSE (a member found, or an
    // error such as a null `child`) is final.
    const HRESULT member = answerMember(
        [&](const Win32Face::ControlView& shownMember) {
          RECT place{};
          return ::GetWindowRect(shownMember.window, &place) && ::PtInRect(&place, at);
        },
        child);
    if (member != S_FALSE) return member;
    const RECT area = areaOf(face_->groupMembers(*view, group_));
    // A point in a gap between members, still inside their union, is the group itself.
    if (!::PtInRect(&area, at)) return S_FALSE;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

protected:
  // Children are given only through accChild, never as the standard object's own.
  bool keepsSystemChildren() const override { return false; }

private:
  // The view is looked up again at each call, so a form window the face no longer knows gives
  // null.
  Win32Face::FormView* shown() const { return face_ ? face_->viewOf(form_) : nullptr; }

  static HRESULT refusal(const Win32Face::FormView* view, const VARIANT& child) {
    if (!view) return RPC_E_DISCONNECTED;
    return isSelf(child) ? S_OK : E_INVALIDARG;
  }

  // UnionRect of the empty starting area with a rectangle gives that rectangle; windows whose
  // rectangle cannot be read are skipped.
  static RECT areaOf(const std::vector<Win32Face::ControlView*>& members) {
    RECT area{};
    for (const Win32Face::ControlView* member : members) {
      RECT place{};
      if (::GetWindowRect(member->window, &place)) ::UnionRect(&area, &area, &place);
    }
    return area;
  }

  // The first member `chosen` picks, as the variant a tool reads.
  template <typename Choice> HRESULT answerMember(Choice chosen, VARIANT* answer) {
    if (!answer) return E_POINTER;
    // The variant is emptied before any check that can fail, so every error leaves it defined.
    emptyVariant(answer);
    const Win32Face::FormView* view = shown();
    if (!view) return RPC_E_DISCONNECTED;
    for (Win32Face::ControlView* member : face_->groupMembers(*view, group_)) {
      if (chosen(*member)) return answerObject(face_->controlObject(*member), answer);
    }
    return answerNothing(answer);
  }

  Win32Face* face_;
  HWND form_;
  AccessibleGroup group_;
};

// Disconnects before releasing, so a reference a tool still holds finds the object disconnected.
void ReleaseAccessible::operator()(GroupAccessible* accessible) const {
  accessible->disconnect();
  accessible->Release();
}

std::optional<AccessibleGroup> Win32Face::groupOf(const ControlView& view) const {
  // Checks the style before asking the form, so a hidden control's accessible info is never read.
  if (!hasVisibleStyle(view.window)) return std::nullopt;
  return groupOf(view.window, view.form->accessibleOf(*view.control));
}

std::optional<AccessibleGroup> Win32Face::groupOf(HWND window, const AccessibleInfo& info) {
  // A control with no group name is in no group; a tab goes into Tabs and any other named control
  // into Others, so a form has at most two groups.
  if (info.group.empty() || !hasVisibleStyle(window)) return std::nullopt;
  return info.role == AccessibleInfo::Role::Tab ? AccessibleGroup::Tabs : AccessibleGroup::Others;
}

std::vector<Win32Face::ControlView*> Win32Face::groupMembers(const FormView& view,
                                                             AccessibleGroup group) const {
  std::vector<std::pair<int, ControlView*>> placed;
  for (Control* control : view.controls) {
    ControlView* shown = controlViewOf(*control);
    // Hidden controls are in no group: what the form tells is not asked.
    if (!shown || !hasVisibleStyle(shown->window)) continue;
    const AccessibleInfo info = view.form->accessibleOf(*control);
    // Controls start in view.controls order; the stable sort by position keeps that order among
    // equal positions.
    if (groupOf(shown->window, info) == group) placed.emplace_back(info.position, shown);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ControlView*> members;
  for (const auto& [position, member] : placed) members.push_back(member);
  return members;
}

std::string Win32Face::groupName(const FormView& view, AccessibleGroup group) const {
  const std::vector<ControlView*> members = groupMembers(view, group);
  // The name is the first member's by position; a group with no members has an empty name.
  return members.empty() ? std::string() : view.form->accessibleOf(*members.front()->control).group;
}

// Made once per slot and reused, wrapping the form window's standard client object. Null when that
// object cannot be made.
IDispatch* Win32Face::groupObject(FormView& view, AccessibleGroup group) {
  GroupAccessibleObject& held = view.groups[slotOf(group)];
  if (!held) {
    IAccessible* standard = nullptr;
    if (FAILED(onDemand::CreateStdAccessibleObject(view.window, OBJID_CLIENT, __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&standard))) ||
        !standard)
      return nullptr;
    held.reset(new GroupAccessible(*this, view.window, group, standard));
  }
  // The reference is the caller's; view.groups keeps its own, and ReleaseAccessible disconnects
  // and releases it.
  held->AddRef();
  return held.get();
}

} // namespace qb
