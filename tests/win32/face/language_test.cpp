// The bar's real windows in another language: in the pseudo-language every
// text they show went through the catalog (it shows bracketed), the user's
// own names excepted; in German known captions are German.

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "help/about.h"
#include "options/frmoptions.h"
#include "platform/message_catalog.h"
#include "platform/win32/built_in_catalogs.h"
#include "platform/win32/dialog_captions.h"
#include "platform/win32/text_fit.h"
#include "platform/win32/user_catalog.h"
#include "win32/face/windows_bar.h"

namespace qb::test {
namespace {

// The catalog of `language`, kept for the whole run: the bar holds on to it.
const Catalog& catalogFor(const std::string& language) {
  static std::map<std::string, std::unique_ptr<const Catalog>> kept;
  auto& catalog = kept[language];
  if (!catalog) catalog = catalogForLanguage(language);
  return *catalog;
}

// A text that must have come from the catalog: one with words in it, which
// is not a name the settings file gave (as shown, or as a caption with its
// "&" doubled) or the program's own name.
bool needsCatalog(std::wstring text) {
  while (!text.empty() && text.front() == L' ') text.erase(0, 1);
  while (!text.empty() && text.back() == L' ') text.pop_back();
  for (const wchar_t* own :
       {L"Tools", L"Docs & Notes", L"Docs && Notes", L"Games", L"Quillbay", L"Ostra Quillbay"})
    if (text == own) return false;
  if (text.rfind(L"Button ", 0) == 0 || text.rfind(L"tip ", 0) == 0) return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (::IsCharAlphaW(text[i - 1]) && ::IsCharAlphaW(text[i])) return true;
  return false;
}

std::wstring textOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

// The tips of a tooltip window's tools.
std::vector<std::wstring> tipsOf(HWND tooltips) {
  std::vector<std::wstring> tips;
  const auto count = static_cast<int>(::SendMessageW(tooltips, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    if (!::SendMessageW(tooltips, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool)))
      continue;
    wchar_t text[1024] = {};
    tool.lpszText = text;
    ::SendMessageW(tooltips, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    tips.emplace_back(text);
  }
  return tips;
}

// Every text the test thread's visible windows show (titles, their
// controls' texts) and every tip of their tooltips.
std::vector<std::wstring> textsShown() {
  std::vector<std::wstring> texts;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        auto& all = *reinterpret_cast<std::vector<std::wstring>*>(found);
        wchar_t kind[64] = {};
        ::GetClassNameW(window, kind, 64);
        if (std::wstring(kind) == TOOLTIPS_CLASSW) {
          for (std::wstring& tip : tipsOf(window)) all.push_back(std::move(tip));
          return TRUE;
        }
        if (!::IsWindowVisible(window)) return TRUE;
        all.push_back(textOf(window));
        ::EnumChildWindows(
            window,
            [](HWND control, LPARAM into) -> BOOL {
              if (::IsWindowVisible(control))
                reinterpret_cast<std::vector<std::wstring>*>(into)->push_back(textOf(control));
              return TRUE;
            },
            found);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// A control's name and default action as a screen reader gets them.
std::vector<std::wstring> accessibleTexts(HWND control) {
  std::vector<std::wstring> texts;
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))))
    return texts;
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  for (const auto ask : {&IAccessible::get_accName, &IAccessible::get_accDefaultAction}) {
    BSTR text = nullptr;
    if (SUCCEEDED((object->*ask)(self, &text)) && text) texts.emplace_back(text, ::SysStringLen(text));
    ::SysFreeString(text);
  }
  object->Release();
  return texts;
}

// The captions of a menu and its submenus.
void collectCaptions(HMENU menu, std::vector<std::wstring>& captions) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t caption[256] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), caption, 256, MF_BYPOSITION);
    captions.emplace_back(caption);
    if (const HMENU submenu = ::GetSubMenu(menu, i)) collectCaptions(submenu, captions);
  }
}

// The captions of the pop-up menu `open` shows, read while it is open; the
// menu is then closed.
std::vector<std::wstring> menuCaptions(const std::function<void()>& open) {
  static std::vector<std::wstring> read;
  static int tries = 0;
  read.clear();
  tries = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    const HWND shown = ::FindWindowW(L"#32768", nullptr);
    if (shown && ::IsWindowVisible(shown)) {
      collectCaptions(reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0)), read);
      ::EndMenu();
    } else if (++tries > 50) {
      ::EndMenu();
    }
  });
  open();
  ::KillTimer(nullptr, timer);
  return read;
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
        notFitting.push_back(control->name() + ": " + narrowForShowing(drawn.text) + " in " +
                             std::to_string(area.cx) + " x " + std::to_string(area.cy));
    }
    for (const HWND label : quietLabels()) {
      UINT flags = 0;
      RECT area{};
      if (!dialogCaptionLayout(label, flags, area)) continue;
      const std::wstring text = shownDialogCaption(label);
      const HGDIOBJ before =
          ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
      if (!textFits(dc, text, flags, SIZE{area.right - area.left, area.bottom - area.top}))
        notFitting.push_back("a form's hint or note: " + narrowForShowing(text));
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

class PseudoLanguageBar : public BarInLanguage {
protected:
  PseudoLanguageBar() : BarInLanguage(catalogFor(kPseudoLanguage)) {}

  static std::vector<std::string> outsideTheCatalog(const std::vector<std::wstring>& texts) {
    std::vector<std::string> outside;
    for (const std::wstring& text : texts)
      if (needsCatalog(text) && text.find(L'[') == std::wstring::npos)
        outside.push_back(narrowForShowing(text));
    return outside;
  }
};

TEST_F(PseudoLanguageBar, EveryTextOfTheBarItsMenusPanelAndHelpPassesTheCatalog) {
  const std::vector<std::string> none;
  EXPECT_EQ(outsideTheCatalog(textsShown()), none) << "the bar";
  const std::vector<std::wstring> spoken = accessibleTexts(child("oButton"));
  EXPECT_EQ(spoken.size(), 2u);
  EXPECT_EQ(outsideTheCatalog(spoken), none) << "what a screen reader hears";
  for (Control* menu : {&form().buttonMenu(), &form().sectionMenu()}) {
    const std::vector<std::wstring> captions = menuCaptions([&] { face->popup(form(), *menu); });
    EXPECT_GE(captions.size(), 3u) << menu->name();
    EXPECT_EQ(outsideTheCatalog(captions), none) << menu->name();
  }

  click(child("oButton"));
  ASSERT_NE(face->windowOf(module->optionsPanel()), nullptr);
  EXPECT_EQ(outsideTheCatalog(textsShown()), none) << "the options panel";
  click(child("oButton"));

  click(child("aButton"));
  click(face->windowOf(module->about().control("Command1")));
  EXPECT_EQ(outsideTheCatalog(textsShown()), none) << "the about window and quick help";
  click(face->windowOf(module->about().control("Command3")));
  EXPECT_EQ(outsideTheCatalog(textsShown()), none) << "the tour";
}

// The tip the form's tooltip shows over one of its controls.
std::wstring tipOver(HWND control) {
  struct Search {
    HWND control;
    std::wstring tip;
  } search{control, {}};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM parameter) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(parameter);
        wchar_t kind[64] = {};
        ::GetClassNameW(window, kind, 64);
        const HWND form = ::GetParent(s.control);
        if (std::wstring(kind) != TOOLTIPS_CLASSW || ::GetWindow(window, GW_OWNER) != form) return TRUE;
        wchar_t text[2048] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = form;
        tool.uId = reinterpret_cast<UINT_PTR>(s.control);
        tool.lpszText = text;
        ::SendMessageW(window, TTM_GETTEXTW, 2048, reinterpret_cast<LPARAM>(&tool));
        s.tip = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.tip;
}

TEST_F(PseudoLanguageBar, EveryCaptionFitsItsControlInTheFontItIsDrawnIn) {
  const std::vector<std::string> none;
  int cut = 0;
  showEveryWindow([&](const char* what) {
    EXPECT_EQ(captionsNotFitting(), none) << what;
    if (std::string(what) == "an empty section's hint") {
      EXPECT_EQ(quietLabels().size(), 1u);
    }
    // A caption cut short shows whole as its control's tooltip, before the
    // control's own tip.
    for (const auto& [control, drawn] : shownCaptions()) {
      if (!drawn.shortened) continue;
      ++cut;
      const std::wstring whole = withoutAccessKeys(widen(control->Caption()));
      EXPECT_EQ(tipOver(face->windowOf(*control)).rfind(whole, 0), 0u) << control->name();
    }
  });
  // The pseudo-language runs a third longer than English: some caption did
  // not fit even wrapped and smaller.
  EXPECT_GT(cut, 0);
}

class GermanBar : public BarInLanguage {
protected:
  GermanBar() : BarInLanguage(catalogFor("de_DE")) {}
};

TEST_F(GermanBar, EveryCaptionFitsItsControlInTheFontItIsDrawnIn) {
  const std::vector<std::string> none;
  showEveryWindow([&](const char* what) { EXPECT_EQ(captionsNotFitting(), none) << what; });
}

TEST_F(GermanBar, TheBarsTipsAndMenusAreGerman) {
  const std::vector<std::wstring> tips = textsShown();
  EXPECT_NE(std::find(tips.begin(), tips.end(), L" Einstellungen "), tips.end());
  const std::vector<std::wstring> captions = menuCaptions([&] { face->popup(form(), form().buttonMenu()); });
  EXPECT_NE(std::find(captions.begin(), captions.end(), L"&Eigenschaften \u2026"), captions.end());
}

// The bar in the language of the user this process runs as, and in the code
// page that goes with it. Wine takes both from the Linux locale: these run
// apart, from tests/win32/language.sh, under a Russian and a Japanese one.
class UsersLanguageBar : public BarInLanguage {
protected:
  UsersLanguageBar() : BarInLanguage(usersCatalog()) {}

  static const Catalog& usersCatalog() {
    static const std::unique_ptr<const Catalog> catalog = userCatalog();
    return *catalog;
  }
  // The translation of `english` as the catalog carried for the user's
  // language writes it, in UTF-16.
  static std::wstring translated(const std::string& english) {
    const std::string language = languageOfUiLanguage(::GetUserDefaultUILanguage());
    for (const BuiltInCatalog& carried : builtInCatalogs()) {
      if (language.rfind(carried.language, 0) != 0) continue;
      const auto catalog = MessageCatalog::fromMo(carried.moBytes);
      if (const auto found = catalog ? catalog->find(english) : std::nullopt)
        return wideFromUtf8(*found).value_or(L"");
    }
    return L"";
  }
};

TEST_F(UsersLanguageBar, EveryCaptionFitsItsControlInTheFontItIsDrawnIn) {
  const std::vector<std::string> none;
  showEveryWindow([&](const char* what) { EXPECT_EQ(captionsNotFitting(), none) << what; });
}

TEST_F(UsersLanguageBar, TipsAndMenusShowTheCatalogsTextsWhole) {
  const std::wstring tip = translated(" Options ");
  const std::wstring properties = translated("&Properties\u2026");
  ASSERT_FALSE(tip.empty()) << "no catalog for " << languageOfUiLanguage(::GetUserDefaultUILanguage());
  ASSERT_FALSE(properties.empty());
  const std::vector<std::wstring> tips = textsShown();
  EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << narrowForShowing(tip);
  const std::vector<std::wstring> captions = menuCaptions([&] { face->popup(form(), form().buttonMenu()); });
  EXPECT_NE(std::find(captions.begin(), captions.end(), properties), captions.end())
      << narrowForShowing(properties);
}

} // namespace
} // namespace qb::test
