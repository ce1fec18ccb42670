#pragma once
// The Win32 face of the forms: a top-level window for every loaded form, a
// child window for every control, and real input delivered to the handlers
// by name ("buttonObj_MouseDown", "Form_OLEDragDrop"). Geometry goes from
// twips to pixels at 15 twips a pixel for 96 dpi, scaled by the dpi.

#include <windows.h>

#include <oaidl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/forms.h"
#include "platform/services.h"
#include "platform/text_measures.h"
#include "platform/win32/drop_target.h"
#include "platform/win32/face_accessible.h"
#include "platform/win32/program_icon.h"

namespace qb {

class Win32Face final : public FormsObserver,
                        public MenuPresenter,
                        public WindowPictures,
                        public TextMeasures,
                        public FileDropSink {
public:
  // Watches `forms`, presents their menus and keeps their monitors current;
  // the few texts of its own come through `catalog`.
  explicit Win32Face(Forms& forms, const Catalog& catalog = EnglishCatalog::instance());
  ~Win32Face() override;
  Win32Face(const Win32Face&) = delete;
  Win32Face& operator=(const Win32Face&) = delete;

  // Once `ended` answers true, no input reaches a handler any more.
  void setEndedQuery(std::function<bool()> ended) { ended_ = std::move(ended); }
  // Closing this form's window also ends the message loop.
  void setMainForm(const Form* form) { mainForm_ = form; }
  // Told when a later copy of the program asked for a form's window, with
  // the window's title; from the message loop, outside any handler.
  void setLaterCopyHandler(std::function<void(const std::string&)> handler) {
    laterCopy_ = std::move(handler);
  }

  double twipsPerPixel() const { return twipsPerPixel_; }
  // The window of a loaded form and that of one of its controls; null when
  // there is none. A button hidden when its form's window was made gets its
  // window when first shown, or when it first takes the focus.
  HWND windowOf(const Form& form) const;
  HWND windowOf(const Control& control) const;
  // How many control windows the face has made for a form.
  std::size_t controlWindowsOf(const Form& form) const;
  // A control's caption as the face has it drawn: the text, its font, the
  // place inside the control's window it is drawn in and DrawTextW's flags.
  struct DrawnCaption {
    std::wstring text;
    HFONT font = nullptr;
    RECT area{};
    UINT flags = 0;
    bool shortened = false;
  };
  // Nothing for a control without a shown caption.
  std::optional<DrawnCaption> drawnCaption(const Control& control);
  // Shows, raises and activates the loaded form whose caption is `title`;
  // false when there is none.
  bool activateByTitle(const std::string& title);
  // Before a later copy's summons: the window in the foreground now gets
  // the keyboard back when the form rolls up or hides.
  void rememberKeyboardOwner();

  // FormsObserver
  void formLoaded(Form& form) override;
  void formUnloaded(Form& form) override;
  void formChanged(Form& form, FormProperty property) override;
  void formMoved(Form& form, FormProperty property, double value) override;
  void controlChanged(Control& control, Property property) override;
  void topMostRequested(Form& form, bool onTop) override;
  void focusRequested(Form& form, Control* control) override;
  void focusReleased(Form& form) override;

  // MenuPresenter: the menu at the pointer; the chosen item's Click runs
  // after the menu has closed.
  void popup(Form& form, Control& menu) override;

  // WindowPictures: the window's inside as drawn now.
  Picture pictureOf(Form& form) override;

  // TextMeasures: as the label's window draws its caption, in its font at
  // the screen's dpi.
  double captionHeight(Control& label, double width) override;

  // FileDropSink: files dragged from other programs over a form's window
  // reach the OLEDragOver and OLEDragDrop handlers of the control under the
  // pointer, or of the form; shown as a copy where a handler takes them.
  DWORD fileDrag(HWND window, DropPhase phase, const FileDrop& drop) override;

private:
  struct FormView;
  struct ControlView;
  struct ControlDrag;
  struct Following;
  friend class ControlAccessible;
  friend class FormAccessible;
  friend class GroupAccessible;

  static LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR face);
  static void registerClasses();

  bool ended() const { return ended_ && ended_(); }
  FormView* viewOf(const Form& form) const;
  FormView* viewOf(HWND window) const;
  ControlView* controlViewOf(HWND window) const;
  ControlView* controlViewOf(const Control& control) const;
  void feedMonitors();

  // Windows (face_windows.cpp).
  void createWindow(Form& form);
  void destroyWindow(Form& form);
  void styleFor(const Form& form, bool onTop, DWORD& style, DWORD& exStyle) const;
  void applyVisibility(FormView& view);
  void showFirstTime(FormView& view);
  void applyWindowState(FormView& view);
  LRESULT formMessage(FormView& view, UINT message, WPARAM wParam, LPARAM lParam);
  void activated(FormView& view);

  // Where a window goes (face_placement.cpp).
  SIZE frameOf(const FormView& view) const;
  SIZE frameTaken(const FormView& view) const;
  void placeWindow(FormView& view);
  void followUser(FormView& view);

  // The focus (face.cpp): a control hidden with the focus keeps it until the
  // run of changes is over, when the form's window takes what no control
  // took meanwhile.
  void hideControl(ControlView& view);
  void settleFocus(FormView& view);

  // Controls (face_controls.cpp).
  HWND createControl(FormView& view, Control& control);
  HWND createLateControl(Control& control);
  RECT controlPlace(const Control& control) const;
  void applyControl(ControlView& view, Property property);
  // A control moved while its form's window is hidden is placed once, when
  // the window shows.
  void applyControlGeometry(ControlView& view);
  void placeHeldControls(const FormView& form);
  void placeControl(ControlView& view);
  void applyFont(ControlView& view);
  void applyScrollBar(ControlView& view);
  void scrolled(ControlView& view, WPARAM request);
  enum class Rounding { Nearest, Down };
  HFONT fontFor(const std::string& name, double size, bool bold, bool italic,
                Rounding rounding = Rounding::Nearest);
  int fontPixels(double size, Rounding rounding) const;
  HFONT fontOfPixels(const std::string& name, int pixels, bool bold, bool italic);
  HBRUSH brushFor(COLORREF color);
  HBRUSH controlColors(HWND child, HDC dc);
  void updateTooltip(ControlView& view);
  HWND tooltipsOf(FormView& view);

  // Captions fitted to their controls (face_captions.cpp).
  void fitCaption(ControlView& view);
  RECT captionArea(ControlView& view);
  std::wstring tipOf(const ControlView& view) const;

  // Drawing (face_drawing.cpp).
  void drawButton(const DRAWITEMSTRUCT& item);
  void paintPicture(ControlView& view, HDC dc);
  void paintBackground(FormView& view, HDC dc);
  void scheduleHint(FormView& view);
  void showHint(FormView& view);
  void showNote(FormView& view);
  // The hint or the note: a static label over its place, made when first
  // shown, with its text and the colour under it (`back`) for its painting.
  void placeQuietLabel(FormView& view, HWND& label, DWORD alignment, COLORREF& back, const FormHint& shown);
  HBRUSH hintColors(const FormView& view, HWND child, HDC dc);
  COLORREF colorUnder(const FormView& view, const RECT& place) const;
  bool ensurePicture(ControlView& view);
  // The size a control's picture is drawn at, without drawing it.
  std::optional<SIZE> pictureExtent(const Control& control) const;
  void drawPicture(ControlView& view, HDC dc, int left, int top, bool faded);

  // Input (face_input.cpp).
  LRESULT controlMessage(ControlView& view, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool mouseEvent(Form& form, Control* control, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool keyEvent(Form& form, WPARAM key);
  bool wheelEvent(Form& form, Control* control, WPARAM wParam);
  void raiseClick(ControlView& view);
  void toControlUnits(const Form& form, POINT pixels, double& x, double& y) const;

  // Screen readers (face_accessible.cpp, accessible_form.cpp,
  // accessible_groups.cpp and accessible_events.cpp). The objects come as
  // new references.
  LRESULT accessibleObject(ControlView& view, WPARAM wParam);
  IDispatch* controlObject(ControlView& view);
  void assistedPress(ControlView& view);
  // A form window's answer to WM_GETOBJECT for `object`; 0 leaves it to
  // the system.
  LRESULT formAccessibleObject(FormView& view, WPARAM wParam, LPARAM object);
  IDispatch* groupObject(FormView& view, AccessibleGroup group);
  std::optional<AccessibleGroup> groupOf(const ControlView& view) const;
  // The same, for a control's window and what its form tells of it.
  static std::optional<AccessibleGroup> groupOf(HWND window, const AccessibleInfo& info);
  // A group's shown controls by their place in it.
  std::vector<ControlView*> groupMembers(const FormView& view, AccessibleGroup group) const;
  std::string groupName(const FormView& view, AccessibleGroup group) const;
  void refreshAccessible(FormView& view);

  // File drops (face_drops.cpp).
  HWND dropTargetAt(FormView& view, POINT screen) const;
  void raiseFileDrag(HWND target, const FileDrop& drop, DropPhase phase, int state);
  // The control a drop in progress lands on is framed, so that the user
  // sees it before letting go; a new target repaints the old and the new.
  void setDropTarget(HWND target);
  void frameDropTarget(HWND window, HDC dc, RECT rect) const;

  // Control drags (face_drags.cpp).
  // What a drag over `target` raises: the form, the handlers' prefix (the
  // control's name, or "Form" for the form's own window), and the control's
  // index and the pointer's place in the arguments. No form when the window
  // is none of the face's.
  struct DragTarget {
    Form* form = nullptr;
    std::string prefix;
    EventArgs args;
  };
  DragTarget dragTargetOf(HWND target, POINT screen) const;
  void startControlDrag(Form& form, Control& control, HWND window, POINT pressed);
  bool controlDragInput(UINT message, WPARAM wParam);
  void moveControlDrag(POINT screen);
  void dropControlDrag(POINT screen);
  void cancelControlDrag();
  void endControlDrag();
  HWND controlDragTargetAt(POINT screen) const;
  void raiseControlDragEvent(HWND target, Control& source, POINT screen, const char* event, int state);

  Forms& forms_;
  const Catalog& catalog_;
  double twipsPerPixel_ = 15;
  unsigned dpi_ = 96;
  // Captions are measured here, not on their windows: a control's own
  // device context costs the window system a round trip (more under Wine,
  // before its form is on the screen), a memory one of the screen's kind
  // measures the same.
  HDC measuring_ = nullptr;
  std::function<bool()> ended_;
  const Form* mainForm_ = nullptr;
  std::function<void(const std::string&)> laterCopy_;
  UINT laterCopyMessage_ = 0;
  const Form* following_ = nullptr;
  const Form* activeForm_ = nullptr;
  std::map<const Form*, std::unique_ptr<FormView>> views_;
  std::map<HWND, FormView*> windows_;
  std::map<const Control*, std::unique_ptr<ControlView>> controls_;
  std::map<HWND, ControlView*> controlWindows_;
  std::map<std::tuple<std::wstring, int, bool, bool>, HFONT> fonts_;
  std::map<COLORREF, HBRUSH> brushes_;
  ProgramIcons programIcons_;
  // The window and button of the last press, for the Click of controls that
  // are not buttons.
  HWND pressedWindow_ = nullptr;
  int pressedButton_ = 0;
  int wheelTurned_ = 0;
  std::unique_ptr<ControlDrag> controlDrag_;
  // The target of the file drag in progress, and what it carries, for the
  // leave, which carries nothing.
  HWND dropTarget_ = nullptr;
  FileDrop dragged_;
  // While a key's handler runs: the window its menus open at.
  HWND keyAnchor_ = nullptr;
  // The window that had the keyboard before the bar was summoned.
  HWND keyboardOwner_ = nullptr;
  std::uint64_t generations_ = 0;
};

} // namespace qb
