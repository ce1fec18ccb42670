#pragma once
// What the Win32 face keeps of a form's window and of each control's window,
// shared by its files.

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win32/face.h"
#include "platform/win32/face_accessible.h"

namespace qb {

using SteadyClock = std::chrono::steady_clock;
// Showing a form raised its Form_Activate; the system's activation that
// follows within this time raises none.
constexpr auto kShownActivation = std::chrono::milliseconds(1500);

// The face's own messages to a form's window.
constexpr UINT kShowHintMessage = WM_APP + 1;
constexpr UINT kDestroyMessage = WM_APP + 2;
// To a control's window: an assistive tool pressed it.
constexpr UINT kAssistedPressMessage = WM_APP + 3;
constexpr UINT_PTR kNoteTimer = 1;
// How a command button's caption is drawn: centred, on as many lines as it
// needs.
constexpr UINT kButtonCaptionFlags = DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_NOCLIP;

// A window not on the screen is painted whole when it shows: marking it
// for a repaint would only cost the window system a request.
inline void repaint(HWND window) {
  if (::IsWindowVisible(window)) ::InvalidateRect(window, nullptr, TRUE);
}

constexpr wchar_t kFormClass[] = L"QuillbayForm";
constexpr wchar_t kPictureClass[] = L"QuillbayPicture";
constexpr wchar_t kOutlineClass[] = L"QuillbayOutline";

struct Win32Face::FormView {
  Form* form = nullptr;
  HWND window = nullptr;
  // Made with the form's first tip once its window has shown
  // (Win32Face::tooltipsOf): a form without one, or never shown, has none.
  HWND tooltips = nullptr;
  HWND hint = nullptr;
  HWND note = nullptr;
  std::vector<Control*> controls;
  std::uint64_t generation = 0;
  // Inside placeWindow: its own moves and resizes are no user's.
  bool applying = false;
  bool hintPending = false;
  // The window has been on the screen: it has its icons, its tips and its
  // drop target, none of which a window never shown needs.
  bool everShown = false;
  // The control that gets the focus when the window is next activated: the
  // program gave it the focus while another window was active, or it had
  // the focus when the window lost it.
  HWND focusWanted = nullptr;
  // What lies under the hint and the note: their background.
  COLORREF hintBack = 0;
  COLORREF noteBack = 0;
  std::optional<SteadyClock::time_point> shownActivationUntil;
  // The window's OLE drop target, from its first show while its form takes
  // drops.
  std::unique_ptr<FileDropRegistration> drops;
  // What screen readers read of the window and its groups, made when first
  // asked for, and the groups' names they were last told.
  FormAccessibleObject accessible;
  std::array<GroupAccessibleObject, kAccessibleGroups> groups;
  std::array<std::optional<std::string>, kAccessibleGroups> spokenGroups;
};

struct Win32Face::ControlView {
  Form* form = nullptr;
  Control* control = nullptr;
  HWND window = nullptr;
  // The picture's pixels as a bitmap, made when first painted.
  HBITMAP picture = nullptr;
  SIZE pictureSize{};
  bool pictureMade = false;
  // Moved while its form's window was hidden: put in its place once, when
  // the window shows (the layout moves some controls several times before).
  bool placeHeld = false;
  // The tooltip's text as the tooltip control holds it, once the control
  // has had a tip: a control never given one is no tool of it.
  std::wstring tip;
  bool tipAdded = false;
  // The caption as drawn, fitted to its place, and whether it is cut short.
  std::wstring caption;
  bool captionCut = false;
  // What it was fitted for: the caption, its font and its place's size.
  std::tuple<std::wstring, HFONT, LONG, LONG> fittedFor;
  // What screen readers were last told of it, and the object they read.
  std::optional<AccessibleInfo> spoken;
  AccessibleObject accessible;
  ~ControlView() {
    if (picture) ::DeleteObject(picture);
  }
};

// A control dragged in automatic drag mode: the mouse is captured by the
// form's window from the press on the control to the release, and an
// outline of the control follows the pointer.
struct Win32Face::ControlDrag {
  Form* form = nullptr;
  Control* source = nullptr;
  HWND window = nullptr;
  HWND sourceWindow = nullptr;
  POINT pressedAt{};
  POINT hotSpot{};
  POINT pointer{};
  HWND target = nullptr;
  HWND outline = nullptr;
  HCURSOR cursorBefore = nullptr;
  ~ControlDrag() {
    if (outline) ::DestroyWindow(outline);
  }
};

// Names the form whose Left, Top, Width and Height follow the user's move
// or resize, for as long as it lives.
struct Win32Face::Following {
  Following(const Form*& following, const Form& form) : following_(following), before_(following) {
    following_ = &form;
  }
  ~Following() { following_ = before_; }
  Following(const Following&) = delete;
  Following& operator=(const Following&) = delete;

private:
  const Form*& following_;
  const Form* before_;
};

} // namespace qb
