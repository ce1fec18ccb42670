// A button's properties: its path, which can be changed, and what it shows.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/button_dialogs.h"
#include "platform/win32/dialog_layout.h"
#include "platform/win32/text.h"
#include "platform/win32/user_catalog.h"

namespace qb {

namespace {

// What a shortcut copy starts: its name and its program.
std::string startsOf(const ButtonProperties& button) {
  // When either part is empty, the other is returned alone, or "" when both are empty; a button
  // with neither part then gets no Starts row.
  if (button.startsName.empty() || button.startsProgram.empty())
    return button.startsName + button.startsProgram;
  return button.startsName + " (" + button.startsProgram + ")";
}

// The dialog procedure reaches this state through DWLP_USER. It lives on editProperties' stack for
// the dialog's whole run, and `path` receives what was typed.
struct PropertiesState {
  const Catalog& catalog;
  const ButtonProperties* button;
  std::string path;
};

INT_PTR CALLBACK propertiesProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state is null for any message before WM_INITDIALOG stores it, and the check below turns
  // such messages away.
  auto* state = reinterpret_cast<PropertiesState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const auto& opened = *reinterpret_cast<PropertiesState*>(lParam);
    const ButtonProperties& button = *opened.button;
    const auto show = [dialog](int id, const std::string& text, const std::wstring& none) {
      ::SetDlgItemTextW(dialog, id, text.empty() ? none.c_str() : widen(text).c_str());
    };
    show(kPathField, button.path, L"");
    show(kStartsField, startsOf(button), L"");
    show(kTextField, button.text, shownText(opened.catalog, trLater("(none)")));
    show(kTooltipField, button.tooltip, shownText(opened.catalog, trLater("(none)")));
    show(kIconField, button.icon, shownText(opened.catalog, trLater("(its own)")));
    ::SendDlgItemMessageW(dialog, kPathField, EM_SETSEL, 0, -1);
    ::SetFocus(::GetDlgItem(dialog, kPathField));
    // Returns FALSE because focus was set by hand on the path field; TRUE would let the dialog
    // give focus to its first tab stop instead.
    return FALSE;
  }
  if (message != WM_COMMAND || !state) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    // When takeTyped answers false the dialog stays open, so the path can be corrected.
    if (takeTyped(dialog, kPathField, state->path, state->catalog)) ::EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    ::EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

} // namespace

std::optional<std::string> editProperties(HWND owner, const ButtonProperties& button,
                                          const Catalog& catalog) {
  struct Row {
    const char* label;
    WORD id;
    DWORD style;
  };
  // The path row comes first and is the only row that can be edited.
  std::vector<Row> rows{{trLater("&Path:"), kPathField, WS_TABSTOP}};
  if (!startsOf(button).empty()) rows.push_back({trLater("Starts:"), kStartsField, ES_READONLY});
  rows.insert(rows.end(), {{trLater("Text:"), kTextField, ES_READONLY},
                           {trLater("Tooltip:"), kTooltipField, ES_READONLY},
                           {trLater("Icon:"), kIconField, ES_READONLY}});
  // Each row takes 18 units below a top of 7, plus 2 before the buttons. Five rows give 7 + 90 + 2
  // = 99, and the dialog is 21 taller, at 120.
  const auto buttonsTop = static_cast<short>(7 + 18 * rows.size() + 2);
  DialogLayout layout(shownText(catalog, trLater("Button Properties")), 260,
                      static_cast<short>(buttonsTop + 21));
  using Kind = DialogLayout::Kind;
  short top = 7;
  for (const Row& row : rows) {
    // Every label shares the id 0xFFFF, since none of them is looked up by id.
    layout.add(Kind::Static, 0xFFFF, shownText(catalog, row.label), SS_LEFT, 7, static_cast<short>(top + 3),
               40, 8);
    layout.add(Kind::Edit, row.id, L"", ES_AUTOHSCROLL | WS_BORDER | row.style, 50, top, 203, 14);
    top = static_cast<short>(top + 18);
  }
  layout.add(Kind::Button, IDOK, shownText(catalog, trLater("OK")), BS_DEFPUSHBUTTON | WS_TABSTOP, 149,
             buttonsTop, 50, 14);
  layout.add(Kind::Button, IDCANCEL, shownText(catalog, trLater("Cancel")), BS_PUSHBUTTON | WS_TABSTOP, 203,
             buttonsTop, 50, 14);
  PropertiesState state{catalog, &button, {}};
  // Any answer other than IDOK gives no path.
  if (layout.run(owner, propertiesProcedure, reinterpret_cast<LPARAM>(&state)) != IDOK) return std::nullopt;
  return state.path;
}

} // namespace qb
