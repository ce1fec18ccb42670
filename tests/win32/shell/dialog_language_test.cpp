// The face's own dialogs speak the catalog's language: their titles, labels
// and buttons, and what a field shows for a value the button has not got.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialog_answers.h"
#include "platform/message_catalog.h"
#include "platform/win32/button_dialogs.h"
#include "platform/win32/dialog_captions.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/text.h"
#include "platform/win32/text_fit.h"
#include "platform/win32/user_catalog.h"

namespace qb {
namespace {

using testing::DialogAnswers;

// A dialog's title, then the text of each of its controls.
std::vector<std::wstring> textsOf(HWND dialog) {
  std::vector<std::wstring> texts{DialogAnswers::textOf(dialog)};
  ::EnumChildWindows(
      dialog,
      [](HWND control, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(DialogAnswers::textOf(control));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// The texts of the dialog titled `title` that `open` opens, which is then
// cancelled.
std::vector<std::wstring> textsShownBy(const std::wstring& title, const std::function<void()>& open) {
  std::vector<std::wstring> texts;
  DialogAnswers answers({{title, [&](HWND dialog) {
                            texts = textsOf(dialog);
                            DialogAnswers::press(dialog, IDCANCEL);
                          }}});
  open();
  return texts;
}

// A text with words in it, which must have come from the catalog.
bool hasWords(const std::wstring& text) {
  for (std::size_t i = 1; i < text.size(); ++i)
    if (::IsCharAlphaW(text[i - 1]) && ::IsCharAlphaW(text[i])) return true;
  return false;
}

// A button with nothing of its own but a path without words.
const ButtonProperties kBareButton{"C:\\1\\2.3", "", "", ""};

TEST(DialogLanguage, InThePseudoLanguageEveryTextOfTheFacesDialogsIsBracketed) {
  const auto catalog = catalogForLanguage(kPseudoLanguage);
  Win32Dialogs dialogs([] { return HWND{}; }, *catalog);
  const struct {
    const char* title;
    std::function<void()> open;
  } cases[] = {
      {"Add Button", [&] { chooseItemToAdd(nullptr, {}, *catalog); }},
      {"Button Properties", [&] { dialogs.propertiesDialog(kBareButton); }},
      // Its title and prompt are the program's; its buttons the face's own.
      {"Button Text", [&] { dialogs.inputBox(catalog->tr("Type"), catalog->tr("Button Text"), ""); }},
  };
  for (const auto& one : cases) {
    const std::vector<std::wstring> texts = textsShownBy(shownText(*catalog, one.title), one.open);
    EXPECT_GE(texts.size(), 4u) << one.title;
    for (const std::wstring& text : texts) {
      if (!hasWords(text)) continue;
      EXPECT_EQ(text.front(), L'[') << one.title;
      EXPECT_EQ(text.back(), L']') << one.title;
    }
  }
}

TEST(DialogLanguage, InGermanThePropertiesShowGermanCaptions) {
  const auto catalog = catalogForLanguage("de_DE");
  Win32Dialogs dialogs([] { return HWND{}; }, *catalog);
  const std::vector<std::wstring> texts =
      textsShownBy(L"Eigenschaften des Knopfs", [&] { dialogs.propertiesDialog(kBareButton); });
  for (const wchar_t* caption : {L"&Pfad:", L"Abbrechen", L"(keines)", L"(sein eigenes)"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption;
}

// Each label's and button's caption of the dialog whose lines, measured in
// the font the control really draws it in, run past its place.
std::vector<std::string> captionsNotFitting(HWND dialog) {
  std::vector<std::string> notFitting;
  const HDC dc = ::GetDC(dialog);
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
    UINT flags = 0;
    RECT area{};
    if (!dialogCaptionLayout(control, flags, area)) continue;
    const std::wstring shown = shownDialogCaption(control);
    const HGDIOBJ before =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    if (!textFits(dc, shown, flags, SIZE{area.right - area.left, area.bottom - area.top}))
      notFitting.push_back(narrow(shown) + " in " + std::to_string(area.right - area.left) + " x " +
                           std::to_string(area.bottom - area.top));
    ::SelectObject(dc, before);
  }
  ::ReleaseDC(dialog, dc);
  return notFitting;
}

TEST(DialogLanguage, EveryCaptionOfTheFacesDialogsFitsItsPlace) {
  for (const char* language : {kPseudoLanguage, "de_DE", "ru_RU"}) {
    const auto catalog = catalogForLanguage(language);
    Win32Dialogs dialogs([] { return HWND{}; }, *catalog);
    const struct {
      const char* title;
      std::function<void()> open;
    } cases[] = {
        {"Add Button", [&] { chooseItemToAdd(nullptr, {}, *catalog); }},
        {"Button Properties", [&] { dialogs.propertiesDialog(kBareButton); }},
    };
    for (const auto& one : cases) {
      std::vector<std::string> notFitting{"the dialog did not open"};
      DialogAnswers answers({{shownText(*catalog, one.title), [&](HWND dialog) {
                                notFitting = captionsNotFitting(dialog);
                                DialogAnswers::press(dialog, IDCANCEL);
                              }}});
      one.open();
      EXPECT_EQ(notFitting, std::vector<std::string>()) << language << ": " << one.title;
    }
  }
}

} // namespace
} // namespace qb
