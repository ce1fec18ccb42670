// The bar's real windows in another language: in the pseudo-language every
// text they show went through the catalog (it shows bracketed), the user's
// own names excepted; in German known captions are German; in the user's
// language every caption fits where it is drawn.

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "options/frmoptions.h"
#include "platform/message_catalog.h"
#include "platform/win32/built_in_catalogs.h"
#include "platform/win32/user_catalog.h"
#include "win32/face/bar_in_language.h"

namespace qb::test {
namespace {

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

class PseudoLanguageBar : public BarInLanguage {
protected:
  PseudoLanguageBar() : BarInLanguage(catalogFor(kPseudoLanguage)) {}

  static std::vector<std::string> outsideTheCatalog(const std::vector<std::wstring>& texts) {
    std::vector<std::string> outside;
    for (const std::wstring& text : texts)
      if (needsCatalog(text) && text.find(L'[') == std::wstring::npos) outside.push_back(narrow(text));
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

class GermanBar : public BarInLanguage {
protected:
  GermanBar() : BarInLanguage(catalogFor("de_DE")) {}
};

TEST_F(GermanBar, TheBarsTipsAndMenusAreGerman) {
  const std::vector<std::wstring> tips = textsShown();
  EXPECT_NE(std::find(tips.begin(), tips.end(), L" Einstellungen "), tips.end());
  const std::vector<std::wstring> captions = menuCaptions([&] { face->popup(form(), form().buttonMenu()); });
  EXPECT_NE(std::find(captions.begin(), captions.end(), L"&Eigenschaften \u2026"), captions.end());
}

// The bar in a language of its own, with the check of its texts.
class TranslatedBar : public BarInLanguage {
protected:
  explicit TranslatedBar(const Catalog& catalog) : BarInLanguage(catalog) {}

  // The translation of `english` as the catalog carried for `language`
  // writes it, in UTF-16.
  static std::wstring translated(const std::string& language, const std::string& english) {
    for (const BuiltInCatalog& carried : builtInCatalogs()) {
      if (language.rfind(carried.language, 0) != 0) continue;
      const auto catalog = MessageCatalog::fromMo(carried.moBytes);
      if (const auto found = catalog ? catalog->find(english) : std::nullopt)
        return wideFromUtf8(*found).value_or(L"");
    }
    return L"";
  }
  // The options button's tip and the Properties item of a button's menu
  // show the texts of the catalog of `language` whole, read back in UTF-16.
  void expectTipAndMenuIn(const std::string& language) {
    const std::wstring tip = translated(language, " Options ");
    const std::wstring properties = translated(language, "&Properties\u2026");
    ASSERT_FALSE(tip.empty()) << "no catalog for " << language;
    ASSERT_FALSE(properties.empty());
    const std::vector<std::wstring> tips = textsShown();
    EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << narrow(tip);
    const std::vector<std::wstring> captions =
        menuCaptions([&] { face->popup(form(), form().buttonMenu()); });
    EXPECT_NE(std::find(captions.begin(), captions.end(), properties), captions.end()) << narrow(properties);
  }
};

// Russian and Japanese on the code page the tests run with, 1252, which
// holds neither: the wide calls show them whole all the same.
class AnyCodePageBar : public TranslatedBar, public ::testing::WithParamInterface<const char*> {
protected:
  AnyCodePageBar() : TranslatedBar(catalogFor(GetParam())) {}
};

TEST_P(AnyCodePageBar, TipsAndMenusShowTheCatalogsTextsWhole) {
  expectTipAndMenuIn(GetParam());
}

INSTANTIATE_TEST_SUITE_P(RussianAndJapanese, AnyCodePageBar, ::testing::Values("ru_RU", "ja_JP"));

// The bar in the language of the user this process runs as, and in the code
// page that goes with it. Wine takes both from the Linux locale: these run
// apart, from tests/win32/language.sh, under a Russian and a Japanese one.
class UsersLanguageBar : public TranslatedBar {
protected:
  UsersLanguageBar() : TranslatedBar(usersCatalog()) {}

  static const Catalog& usersCatalog() {
    static const std::unique_ptr<const Catalog> catalog = userCatalog();
    return *catalog;
  }
};

TEST_F(UsersLanguageBar, EveryCaptionFitsItsControlInTheFontItIsDrawnIn) {
  const std::vector<std::string> none;
  showEveryWindow([&](const char* what) { EXPECT_EQ(captionsNotFitting(), none) << what; });
}

TEST_F(UsersLanguageBar, TipsAndMenusShowTheCatalogsTextsWhole) {
  expectTipAndMenuIn(languageOfUiLanguage(::GetUserDefaultUILanguage()));
}

} // namespace
} // namespace qb::test
