#pragma once
// What an assistive tool reads of the bar's accessible objects under Wine,
// through the system's own calls, for the tests of the Win32 face.

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace qb::test {

// What an assistive tool reads of an object.
struct Read {
  bool found = false;
  std::wstring name;
  LONG role = 0;
  LONG state = 0;
  std::wstring action;
  std::wstring description;
};

inline VARIANT self() {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = CHILDID_SELF;
  return child;
}

inline std::wstring taken(BSTR text) {
  std::wstring copy = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return copy;
}

// Asks anew each time, as a screen reader that comes to the window does.
inline IAccessible* objectOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

inline Read readObject(IAccessible* object) {
  Read seen;
  if (!object) return seen;
  seen.found = true;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self(), &text))) seen.name = taken(text);
  VARIANT value;
  ::VariantInit(&value);
  if (SUCCEEDED(object->get_accRole(self(), &value)) && value.vt == VT_I4) seen.role = value.lVal;
  ::VariantInit(&value);
  if (SUCCEEDED(object->get_accState(self(), &value)) && value.vt == VT_I4) seen.state = value.lVal;
  text = nullptr;
  if (SUCCEEDED(object->get_accDefaultAction(self(), &text))) seen.action = taken(text);
  text = nullptr;
  if (SUCCEEDED(object->get_accDescription(self(), &text))) seen.description = taken(text);
  return seen;
}

inline Read read(HWND window) {
  IAccessible* object = objectOf(window);
  const Read seen = readObject(object);
  if (object) object->Release();
  return seen;
}

// The events screen readers were sent, with the object each names.
struct Heard {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
};
inline std::vector<Heard>* heardEvents = nullptr;

inline void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (heardEvents) heardEvents->push_back(Heard{event, window, object, child});
}

// Listens to the focus, selection and name events of this process while it
// lives.
class Listening {
public:
  explicit Listening(std::vector<Heard>& events)
      : hook_(::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, heard,
                                ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT)) {
    heardEvents = &events;
  }
  ~Listening() {
    heardEvents = nullptr;
    if (hook_) ::UnhookWinEvent(hook_);
  }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;
  bool listens() const { return hook_ != nullptr; }

private:
  HWINEVENTHOOK hook_;
};

inline std::vector<Heard> only(const std::vector<Heard>& events, DWORD event) {
  std::vector<Heard> found;
  for (const Heard& one : events) {
    if (one.event == event) found.push_back(one);
  }
  return found;
}

} // namespace qb::test
