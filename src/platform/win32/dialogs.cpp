/*
 * Shows the program's dialogs on Windows: message boxes, an input box laid out with DialogLayout,
 * and the system's font, colour and open-file dialogs, each modal to whatever window the owner
 * function gives at the time of the call. A typed text or chosen path that the code page cannot
 * hold is refused with a message box and gives nothing. The input box's state reaches
 * inputProcedure as the dialog's parameter, and the procedure keeps it in DWLP_USER.
 */
#include "platform/win32/dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/win32/button_dialogs.h"
#include "platform/win32/dialog_layout.h"
#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"
#include "platform/win32/user_catalog.h"

namespace qb {

namespace {

constexpr WORD kPromptId = 100;
constexpr WORD kAnswerId = 101;
// The high bit marks a system colour whose index is the low byte: 0x80000005 opens the colour
// dialog on GetSysColor(5).
constexpr std::int32_t kSystemColor = static_cast<std::int32_t>(0x80000000);

// Lives on inputBox's stack; answer is written only when OK is taken with text the code page
// holds.
struct InputState {
  const Catalog& catalog;
  std::wstring prompt;
  std::wstring defaultText;
  std::string answer;
};

INT_PTR CALLBACK inputProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores it; only WM_COMMAND uses it, and that comes later.
  auto* state = reinterpret_cast<InputState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
  case WM_INITDIALOG:
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // From here on, state is the caller's. The default text is then selected whole, so typing
    // replaces it.
    state = reinterpret_cast<InputState*>(lParam);
    ::SetDlgItemTextW(dialog, kPromptId, state->prompt.c_str());
    ::SetDlgItemTextW(dialog, kAnswerId, state->defaultText.c_str());
    ::SendDlgItemMessageW(dialog, kAnswerId, EM_SETSEL, 0, -1);
    ::SetFocus(::GetDlgItem(dialog, kAnswerId));
    // Returning TRUE would let the dialog manager put the focus on the first tab stop, the OK
    // button.
    return FALSE; // the focus is set
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK) {
      // When takeTyped refuses, the dialog stays open, but the message still counts as handled.
      if (takeTyped(dialog, kAnswerId, state->answer, state->catalog)) ::EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      ::EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    return FALSE;
  default:
    return FALSE;
  }
}

// For ChooseFontW's hook, WM_INITDIALOG's lParam is the CHOOSEFONTW, whose lCustData fontDialog
// set to its title; an empty title leaves the system's title.
UINT_PTR CALLBACK titledHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* choice = reinterpret_cast<const CHOOSEFONTW*>(lParam);
    const auto* title = reinterpret_cast<const std::wstring*>(choice->lCustData);
    if (title && !title->empty()) ::SetWindowTextW(dialog, title->c_str());
  }
  return 0; // the dialog does the rest
}

int screenDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi;
}

} // namespace

Win32Dialogs::Win32Dialogs(std::function<HWND()> owner, const Catalog& catalog)
    : owner_(std::move(owner)), catalog_(catalog) {
  // The array is a member, so the custom colours start white and persist across colorDialog calls.
  std::fill(std::begin(customColors_), std::end(customColors_), RGB(255, 255, 255));
}

MessageResult Win32Dialogs::messageBox(const std::string& text, MessageStyle style,
                                       const std::string& title) {
  const HWND window = owner();
  // Without an owner the box still keeps the program's windows waiting.
  UINT type = (style == MessageStyle::YesNo ? MB_YESNO : MB_OK) | MB_SETFOREGROUND;
  if (!window) type |= MB_TASKMODAL;
  const int answer = ::MessageBoxW(window, widen(text).c_str(), widen(title).c_str(), type);
  // An OK box always answers Ok. A yes/no box answers No for anything but Yes, including the 0
  // that MessageBoxW gives when it fails.
  if (style == MessageStyle::Ok) return MessageResult::Ok;
  return answer == IDYES ? MessageResult::Yes : MessageResult::No;
}

std::optional<std::string> Win32Dialogs::inputBox(const std::string& prompt, const std::string& title,
                                                  const std::string& defaultText) {
  // Sizes are in dialog units. The prompt fills the left 170 of 240, the buttons stand from 183 to
  // 233, and the field runs from 7 to 233 below them, leaving 7 at each side.
  DialogLayout layout(widen(title), 240, 88);
  layout.add(DialogLayout::Kind::Static, kPromptId, L"", SS_LEFT | SS_NOPREFIX, 7, 7, 170, 52);
  layout.add(DialogLayout::Kind::Button, IDOK, shownText(catalog_, trLater("OK")),
             BS_DEFPUSHBUTTON | WS_TABSTOP, 183, 7, 50, 14);
  layout.add(DialogLayout::Kind::Button, IDCANCEL, shownText(catalog_, trLater("Cancel")),
             BS_PUSHBUTTON | WS_TABSTOP, 183, 25, 50, 14);
  layout.add(DialogLayout::Kind::Edit, kAnswerId, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 66, 226,
             14);
  InputState state{catalog_, widen(prompt), widen(defaultText), {}};
  // Cancel, the close box, and a dialog that could not be made (-1) all give nothing.
  if (layout.run(owner(), inputProcedure, reinterpret_cast<LPARAM>(&state)) != IDOK) return std::nullopt;
  return state.answer;
}

std::optional<FontChoice> Win32Dialogs::fontDialog(const FontRequest& request) {
  LOGFONTW font{};
  const int dpi = screenDpi();
  // A negative height asks for the character height in pixels: 12 points at 96 dpi gives 12 × 96 /
  // 72 = 16, so -16.
  font.lfHeight = -static_cast<LONG>(std::lround(request.preset.size * dpi / 72.0));
  font.lfWeight = request.preset.bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = request.preset.italic ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  const std::wstring name = widen(request.preset.name);
  // font{} zeroed the face, so copying at most LF_FACESIZE - 1 characters keeps its last NUL; a
  // longer name is cut.
  std::wcsncpy(font.lfFaceName, name.c_str(), LF_FACESIZE - 1);
  const std::wstring title = widen(request.title);
  CHOOSEFONTW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = owner();
  choice.lpLogFont = &font;
  choice.Flags = static_cast<DWORD>(request.flags) | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK;
  choice.nSizeMin = request.minSize;
  choice.nSizeMax = request.maxSize;
  choice.lpfnHook = titledHook;
  choice.lCustData = reinterpret_cast<LPARAM>(&title);
  if (!onDemand::ChooseFontW(&choice)) return std::nullopt;
  FontChoice chosen;
  // Every face the dialog lists writes ANSI text, so the code page holds its name.
  chosen.name = narrowHeld(font.lfFaceName).value_or(request.preset.name);
  // iPointSize is in tenths of a point, so 105 gives 10.5.
  chosen.size = choice.iPointSize / 10.0;
  chosen.bold = font.lfWeight >= FW_BOLD;
  chosen.italic = font.lfItalic != 0;
  return chosen;
}

std::optional<std::int32_t> Win32Dialogs::colorDialog(std::int32_t start) {
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = owner();
  // A value without the high bit is taken as 0x00BBGGRR with its top byte dropped.
  choice.rgbResult =
      (start & kSystemColor) ? ::GetSysColor(start & 0xFF) : static_cast<COLORREF>(start & 0xFFFFFF);
  choice.lpCustColors = customColors_;
  choice.Flags = CC_RGBINIT | CC_ANYCOLOR;
  if (!onDemand::ChooseColorW(&choice)) return std::nullopt;
  // The result is masked to 24 bits, so it never carries the system-colour bit.
  return static_cast<std::int32_t>(choice.rgbResult & 0xFFFFFF);
}

std::optional<std::string> chosenPath(HWND window, const std::wstring& path, const Catalog& catalog) {
  if (const auto held = narrowHeld(path)) return held;
  tellRefusal(
      window,
      path + L"\n\n" +
          shownText(catalog, trLater("Its name holds characters that this system's code page cannot hold.")));
  return std::nullopt;
}

std::wstring fileFilter(const std::vector<std::pair<std::wstring, std::wstring>>& filters) {
  std::wstring filter;
  for (const auto& [name, pattern] : filters) {
    filter += name;
    // Each name and pattern ends with its own NUL: {{"All", "*.*"}} gives "All\0*.*\0".
    filter += L'\0';
    filter += pattern;
    filter += L'\0';
  }
  // The wide string's own end is the NUL after the last pair.
  return filter;
}

std::optional<std::string> openFile(HWND owner, const std::wstring& title, const std::wstring& filter,
                                    const Catalog& catalog) {
  std::wstring file(32768, L'\0');
  OPENFILENAMEW open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = owner;
  open.lpstrFilter = filter.c_str();
  open.nFilterIndex = 1;
  open.lpstrFile = file.data();
  open.nMaxFile = static_cast<DWORD>(file.size());
  open.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // OFN_NOCHANGEDIR puts back the process's current directory if the dialog changed it.
  open.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!onDemand::GetOpenFileNameW(&open)) return std::nullopt;
  // The path ends at its first NUL, since the rest of the buffer stayed zero.
  file.resize(std::wcslen(file.c_str()));
  if (file.empty()) return std::nullopt;
  return chosenPath(owner, file, catalog);
}

std::optional<std::string> Win32Dialogs::fileDialog() {
  const std::wstring filter =
      fileFilter({{shownText(catalog_, trLater("All files (*.*)")), L"*.*"},
                  {shownText(catalog_, trLater("Picture files (*.ico;*.png;*.bmp;*.gif;*.jpg)")),
                   L"*.ico;*.png;*.bmp;*.gif;*.jpg;*.jpeg"}});
  return openFile(owner(), L"", filter, catalog_);
}

std::optional<std::string> Win32Dialogs::addItemDialog() {
  return chooseItemToAdd(owner(), catalog_);
}

std::optional<std::string> Win32Dialogs::propertiesDialog(const ButtonProperties& button) {
  return editProperties(owner(), button, catalog_);
}

} // namespace qb
