#pragma once
// The bar in real Win32 windows in a language: each of its windows shown in
// turn, and what of their captions does not fit where the face draws them.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "help/about.h"
#include "platform/message_catalog.h"
#include "platform/win32/dialog_captions.h"
#include "platform/win32/text_fit.h"
#include "platform/win32/user_catalog.h"
#include "win32/face/windows_bar.h"

namespace qb::test {

// The catalog of `language`, kept for the whole run: the bar holds on to it.
inline const Catalog& catalogFor(const std::string& language) {
  static std::map<std::string, std::unique_ptr<const Catalog>> kept;
  auto& catalog = kept[language];
  if (!catalog) catalog = catalogForLanguage(language);
  return *catalog;
}

// The bar in a language: each of its windows shown in turn, and what of
// their captions does not fit.
class BarInLanguage : public WindowsBar {
protected:
  explicit BarInLanguage(const Catalog& catalog) : WindowsBar(settingsFile, catalog) {}

  void click(HWND button) {
    ::SendMessageW(button, BM_CLICK, 0, 0);
    pump(500);
  }
  // Shows the bar, its options panel, the about window with its quick help,
  // the tour and an empty section's hint in turn: `look` checks each.
  void showEveryWindow(const std::function<void(const char* what)>& look) {
    look("the bar");
    click(child("oButton"));
    look("the options panel");
    click(child("oButton"));
    click(child("aButton"));
    click(face->windowOf(module->about().control("Command1")));
    look("the about window and quick help");
    click(face->windowOf(module->about().control("Command3")));
    look("the tour");
    // The third section's only button moves to the first: the third, shown,
    // is empty and shows its hint.
    module->ButtonSection[9] = 1;
    module->ShowSection(3);
    pump();
    look("an empty section's hint");
  }
  // The shown captions with what the face tells of how each is drawn.
  std::vector<std::pair<Control*, Win32Face::DrawnCaption>> shownCaptions() {
    std::vector<std::pair<Control*, Win32Face::DrawnCaption>> shown;
    for (Form* form : module->forms.all()) {
      const HWND formWindow = face->windowOf(*form);
      if (!formWindow || !::IsWindowVisible(formWindow)) continue;
      for (Control* control : form->all()) {
        const HWND window = face->windowOf(*control);
        if (!window || !::IsWindowVisible(window)) continue;
        if (auto drawn = face->drawnCaption(*control)) shown.emplace_back(control, std::move(*drawn));
      }
    }
    return shown;
  }
  // Every shown caption whose lines, measured in the font its control
  // really draws it in, run past the control's place for them, or that is
  // drawn smaller than can be read.
  std::vector<std::string> captionsNotFitting() {
    std::vector<std::string> notFitting;
    const HDC dc = ::GetDC(nullptr);
    const int readable = ::MulDiv(6, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    for (const auto& [control, drawn] : shownCaptions()) {
      const HGDIOBJ before = ::SelectObject(dc, drawn.font);
      TEXTMETRICW metrics{};
      ::GetTextMetricsW(dc, &metrics);
      const SIZE area{drawn.area.right - drawn.area.left, drawn.area.bottom - drawn.area.top};
      const bool fits = textFits(dc, drawn.text, drawn.flags, area);
      ::SelectObject(dc, before);
      if (!fits || metrics.tmHeight - metrics.tmInternalLeading < readable)
        notFitting.push_back(control->name() + ": " + narrow(drawn.text) + " in " + std::to_string(area.cx) +
                             " x " + std::to_string(area.cy));
    }
    for (const HWND label : quietLabels()) {
      UINT flags = 0;
      RECT area{};
      if (!dialogCaptionLayout(label, flags, area)) continue;
      const std::wstring text = shownDialogCaption(label);
      const HGDIOBJ before =
          ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
      if (!textFits(dc, text, flags, SIZE{area.right - area.left, area.bottom - area.top}))
        notFitting.push_back("a form's hint or note: " + narrow(text));
      ::SelectObject(dc, before);
    }
    ::ReleaseDC(nullptr, dc);
    return notFitting;
  }
  // The shown labels of the forms' windows that are no control's: their
  // hints and notes.
  std::vector<HWND> quietLabels() {
    struct Search {
      std::vector<HWND> controls;
      std::vector<HWND> found;
    } search;
    for (Form* form : module->forms.all())
      for (Control* control : form->all())
        if (const HWND window = face->windowOf(*control)) search.controls.push_back(window);
    for (Form* form : module->forms.all()) {
      const HWND window = face->windowOf(*form);
      if (!window || !::IsWindowVisible(window)) continue;
      ::EnumChildWindows(
          window,
          [](HWND child, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            wchar_t kind[16] = {};
            ::GetClassNameW(child, kind, 16);
            if (lstrcmpiW(kind, L"Static") == 0 && ::IsWindowVisible(child) &&
                std::find(s.controls.begin(), s.controls.end(), child) == s.controls.end())
              s.found.push_back(child);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
  }
};

// The tip the form's tooltip shows over one of its controls.
inline std::wstring tipOver(HWND control) {
  const HWND form = ::GetParent(control);
  for (HWND tooltips : tooltipsOf(form)) {
    wchar_t text[2048] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageW(tooltips, TTM_GETTEXTW, 2048, reinterpret_cast<LPARAM>(&tool));
    return text;
  }
  return {};
}

} // namespace qb::test
