#pragma once
// The captions of a dialog laid out for its English texts, fitted to their
// places in the user's language: a label's or button's caption that does not
// fit is drawn smaller, and only then cut short with "…", its whole text the
// tooltip. A label cut short is drawn by the dialog and keeps its whole text
// as its window's, which names the field after it and marks its access key.

#include <windows.h>

#include <map>
#include <string>

namespace qb {

class DialogCaptions {
public:
  DialogCaptions() = default;
  ~DialogCaptions();
  DialogCaptions(const DialogCaptions&) = delete;
  DialogCaptions& operator=(const DialogCaptions&) = delete;

  // Fits the captions of the dialog's labels and buttons, once its
  // controls are made.
  void fit(HWND dialog);
  // Draws a label cut short; false for any other item.
  bool draw(const DRAWITEMSTRUCT& item) const;

private:
  struct Cut {
    std::wstring shown;
    std::wstring whole;
    UINT flags = 0;
  };
  HFONT fontOfHeight(const LOGFONTW& like, int pixels);
  void addTip(HWND dialog, HWND control, const std::wstring& tip);

  std::map<int, HFONT> fonts_;
  HWND tooltips_ = nullptr;
  std::map<HWND, Cut> cut_;
};

// How the system draws the caption of a dialog's label or button: the
// DrawTextW flags and the place inside the control; false for controls
// without a caption.
bool dialogCaptionLayout(HWND control, UINT& flags, RECT& area);

// The caption a dialog's label or button shows, as drawn.
std::wstring shownDialogCaption(HWND control);

} // namespace qb
