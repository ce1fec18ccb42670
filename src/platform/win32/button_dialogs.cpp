/*
 * Builds and runs the chooser of something to add. The Start menu's shortcuts are gathered from
 * both program folders, sorted by name, and held with the dialog's catalog in an AddState, which
 * the dialog procedure reads back through DWLP_USER. The owner-drawn list box keeps each item's
 * index in AddState::items as its row data, and it is refilled from the search field's words on
 * every change. When the chooser follows the Start menu, a FolderNotices posts kStartMenuChanged
 * and the items are read again; it is reset once the dialog has ended. Every choice, whether from
 * the list, the file chooser or the folder chooser, passes through chosenPath before the dialog
 * ends with IDOK.
 */
#include "platform/win32/button_dialogs.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "platform/win32/dialog_layout.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/folder_notices.h"
#include "platform/win32/on_demand.h"
#include "platform/win32/text.h"
#include "platform/win32/user_catalog.h"

namespace qb {

namespace {

// Start menu folders are shallow; a loop of links is cut here.
constexpr int kDeepestFolder = 4;
// Posted to the chooser when the Start menu's folders changed.
constexpr UINT kStartMenuChanged = WM_APP + 0x53;

// The user's and everyone's Start menu programs.
std::vector<std::wstring> startMenuFolders() {
  // A folder whose path the shell cannot give is left out, so the result holds zero, one or two
  // paths, the user's first.
  std::vector<std::wstring> folders;
  for (const int folder : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(onDemand::SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)))
      folders.emplace_back(path);
  }
  return folders;
}

std::wstring lowered(std::wstring text) {
  if (!text.empty()) ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Appends every .lnk file under `folder`, with its name stripped of the extension, descending
// through subfolders; the order is the file system's, and startMenuItems sorts it afterwards.
void collectShortcuts(const std::wstring& folder, int depth, std::vector<StartMenuItem>& items) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The top folder has depth 0, so folders down to depth 4 are read and anything below depth 4
      // is skipped.
      if (depth < kDeepestFolder) collectShortcuts(path, depth + 1, items);
    } else if (name.size() > 4 && lowered(name.substr(name.size() - 4)) == L".lnk") {
      items.push_back({name.substr(0, name.size() - 4), path});
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Shared by the dialog procedure and its helpers for the whole time the dialog is open; it lives
// on the caller's stack in runAddChooser.
struct AddState {
  explicit AddState(const Catalog& shownIn) : catalog(shownIn) {}
  const Catalog& catalog;
  std::vector<StartMenuItem> items;
  std::string chosen;
  bool followsStartMenu = false;
  std::unique_ptr<FolderNotices> notices;
  // Each item's place in the shell's small icons, looked up when its row is
  // first drawn; -1 until then.
  std::vector<int> icons;
  // The image list returned by the last successful icon lookup; every drawn icon index refers to
  // it.
  HIMAGELIST shellIcons = nullptr;
};

// The rows hold a small icon and the name, in the dialog's font.
void measureRow(HWND dialog, MEASUREITEMSTRUCT& row) {
  const HDC dc = ::GetDC(dialog);
  const HGDIOBJ before =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, before);
  ::ReleaseDC(dialog, dc);
  // The taller of the font and a small icon, plus 4 pixels of room: with a 16-pixel font and
  // 16-pixel icons, each row is 20 pixels.
  row.itemHeight = static_cast<UINT>(std::max<LONG>(metrics.tmHeight, ::GetSystemMetrics(SM_CYSMICON)) + 4);
}

// Paints one list row: the highlight or window colour, then the item's icon and its name shortened
// with an ellipsis, then a focus frame when needed.
void drawRow(AddState& state, const DRAWITEMSTRUCT& row) {
  const HDC dc = row.hDC;
  const bool selected = (row.itemState & ODS_SELECTED) != 0;
  ::FillRect(dc, &row.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An id of -1 means the list is empty and only the focus frame is drawn.
  if (row.itemID != static_cast<UINT>(-1)) {
    const auto index = static_cast<std::size_t>(row.itemData);
    const int side = ::GetSystemMetrics(SM_CXSMICON);
    if (index < state.icons.size()) {
      if (state.icons[index] < 0) {
        SHFILEINFOW info{};
        const auto list = reinterpret_cast<HIMAGELIST>(onDemand::SHGetFileInfoW(
            state.items[index].path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        if (list) state.shellIcons = list;
        // A failed lookup stores 0, so the lookup is not repeated on every redraw of that row.
        state.icons[index] = list ? info.iIcon : 0;
      }
      // The icon is centred in the row's height: in a 20-pixel row with 16-pixel icons, it starts
      // 2 pixels below the top.
      if (state.shellIcons)
        ::ImageList_Draw(state.shellIcons, state.icons[index], dc, row.rcItem.left + 2,
                         row.rcItem.top + (row.rcItem.bottom - row.rcItem.top - side) / 2, ILD_TRANSPARENT);
    }
    // The length comes from the list box, clamped at zero so that LB_ERR cannot size the buffer.
    std::wstring name(static_cast<std::size_t>(
                          std::max<LRESULT>(0, ::SendMessageW(row.hwndItem, LB_GETTEXTLEN, row.itemID, 0))),
                      L'\0');
    ::SendMessageW(row.hwndItem, LB_GETTEXT, row.itemID, reinterpret_cast<LPARAM>(name.data()));
    RECT text = row.rcItem;
    // The text begins 6 pixels after the icon's column, whether or not an icon was drawn.
    text.left += side + 6;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (row.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &row.rcItem);
}

// Lists the items whose name holds every word searched for, and selects the
// one of path `kept`, else the first.
void filter(HWND dialog, const AddState& state, const std::wstring& kept = {}) {
  const std::wstring searched = lowered(controlText(dialog, kSearchField));
  std::vector<std::wstring> words;
  // Splits on single spaces and drops empty pieces, so "  word  pad" gives "word" and "pad"; an
  // empty search gives no words and matches every item.
  for (std::size_t start = 0; start < searched.size();) {
    const std::size_t end = std::min(searched.find(L' ', start), searched.size());
    if (end > start) words.push_back(searched.substr(start, end - start));
    start = end + 1;
  }
  const HWND list = ::GetDlgItem(dialog, kProgramList);
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Row 0 stays selected when `kept` is empty or no longer listed.
  LRESULT keptRow = 0;
  for (std::size_t i = 0; i < state.items.size(); ++i) {
    const StartMenuItem& item = state.items[i];
    const std::wstring name = lowered(item.name);
    // Each word must appear somewhere in the lowered name, in any order, so both "pad word" and
    // "word pad" match "WordPad".
    if (!std::all_of(words.begin(), words.end(),
                     [&name](const std::wstring& word) { return name.find(word) != std::wstring::npos; }))
      continue;
    const LRESULT row = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.name.c_str()));
    // The row data is the item's index in state.items, which is how selectedItem and drawRow find
    // the item again.
    if (row >= 0) ::SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
    if (row >= 0 && !kept.empty() && item.path == kept) keptRow = row;
  }
  ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(keptRow), 0);
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  ::EnableWindow(::GetDlgItem(dialog, IDOK), ::SendMessageW(list, LB_GETCOUNT, 0, 0) > 0);
}

// The folder browser, limited to file system folders; nothing if it is cancelled, if the choice
// has no path, or if chosenPath refuses it.
std::optional<std::string> chooseFolder(HWND owner, const Catalog& catalog) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  const std::wstring title = shownText(catalog, trLater("Add a Folder"));
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE chosen = onDemand::SHBrowseForFolderW(&browse);
  if (!chosen) return std::nullopt;
  // The shell writes at most MAX_PATH characters here; the string is cut at the terminator
  // afterwards.
  std::wstring path(MAX_PATH, L'\0');
  const bool named = onDemand::SHGetPathFromIDListW(chosen, path.data());
  ::CoTaskMemFree(chosen);
  if (!named) return std::nullopt;
  path.resize(std::wcslen(path.c_str()));
  return chosenPath(owner, path, catalog);
}

// The item selected in the list, if any.
const StartMenuItem* selectedItem(HWND dialog, const AddState& state) {
  const HWND list = ::GetDlgItem(dialog, kProgramList);
  const LRESULT row = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row < 0) return nullptr;
  const auto index =
      static_cast<std::size_t>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
  // An index from before the items were replaced can be out of range, and such an index gives no
  // item.
  return index < state.items.size() ? &state.items[index] : nullptr;
}

bool takeSelected(HWND dialog, AddState& state) {
  const StartMenuItem* selected = selectedItem(dialog, state);
  if (!selected) return false;
  const auto path = chosenPath(dialog, selected->path, state.catalog);
  // A path refused by chosenPath keeps the dialog open.
  if (!path) return false;
  state.chosen = *path;
  return true;
}

// The state is null until WM_INITDIALOG stores it, so each handler that needs it checks for it.
INT_PTR CALLBACK addProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<AddState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& opened = *reinterpret_cast<AddState*>(lParam);
    filter(dialog, opened);
    if (opened.followsStartMenu)
      opened.notices = std::make_unique<FolderNotices>(startMenuFolders(), dialog, kStartMenuChanged);
    ::SetFocus(::GetDlgItem(dialog, kSearchField));
    // FALSE because the focus was just set to the search field by hand.
    return FALSE;
  }
  if (message == kStartMenuChanged && state) {
    // Read again; the search stays as typed, the selection where it was.
    const StartMenuItem* selected = selectedItem(dialog, *state);
    const std::wstring kept = selected ? selected->path : std::wstring();
    // The list's row data indexes the old items until the filter below fills the rows again.
    state->items = startMenuItems();
    // The indices change with the new items, so every cached icon is looked up again.
    state->icons.assign(state->items.size(), -1);
    filter(dialog, *state, kept);
    return TRUE;
  }
  // Handled without the state: a fixed owner-drawn list box asks for its row height before
  // WM_INITDIALOG.
  if (message == WM_MEASUREITEM) {
    measureRow(dialog, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (message == WM_DRAWITEM && state) {
    drawRow(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  // Everything else, and commands arriving before the state is stored, goes to the default dialog
  // handling.
  if (message != WM_COMMAND || !state) return FALSE;
  const WORD id = LOWORD(wParam);
  const WORD notice = HIWORD(wParam);
  if (id == kSearchField && notice == EN_CHANGE) {
    filter(dialog, *state);
  } else if ((id == IDOK && notice == BN_CLICKED) || (id == kProgramList && notice == LBN_DBLCLK)) {
    if (takeSelected(dialog, *state)) ::EndDialog(dialog, IDOK);
  } else if (id == IDCANCEL) {
    ::EndDialog(dialog, IDCANCEL);
  } else if (id == kFileButton || id == kFolderButton) {
    const Catalog& catalog = state->catalog;
    const auto chosen =
        id == kFileButton
            ? openFile(dialog, shownText(catalog, trLater("Add a File")),
                       fileFilter({{shownText(catalog, trLater("All files (*.*)")), L"*.*"}}), catalog)
            : chooseFolder(dialog, catalog);
    // A cancelled or refused file or folder leaves the chooser open.
    if (!chosen) return TRUE;
    state->chosen = *chosen;
    ::EndDialog(dialog, IDOK);
  } else {
    return FALSE;
  }
  return TRUE;
}

} // namespace

// Items with equal names under any case keep the user's folder before everyone's, because the sort
// is stable and that folder is read first.
std::vector<StartMenuItem> startMenuItems() {
  std::vector<StartMenuItem> items;
  for (const std::wstring& folder : startMenuFolders()) collectShortcuts(folder, 0, items);
  // CompareStringW with the user's locale orders the names as the user's language does, ignoring
  // case.
  std::stable_sort(items.begin(), items.end(), [](const StartMenuItem& a, const StartMenuItem& b) {
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.name.c_str(), -1, b.name.c_str(), -1) ==
           CSTR_LESS_THAN;
  });
  return items;
}

namespace {

std::optional<std::string> runAddChooser(HWND owner, AddState& state) {
  const auto shown = [&state](const char* english) { return shownText(state.catalog, english); };
  // The dialog is laid out in DialogLayout's units; static labels all share the id 0xFFFF, as they
  // are never looked up.
  DialogLayout layout(shown(trLater("Add Button")), 260, 216);
  using Kind = DialogLayout::Kind;
  // Each field after its label, which names it for screen readers.
  layout.add(Kind::Static, 0xFFFF, shown(trLater("&Search:")), SS_LEFT, 7, 10, 40, 8);
  layout.add(Kind::Edit, kSearchField, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 203, 14);
  layout.add(Kind::Static, 0xFFFF, shown(trLater("&Programs:")), SS_LEFT, 7, 26, 246, 8);
  layout.add(Kind::ListBox, kProgramList, L"",
             LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL |
                 WS_BORDER | WS_TABSTOP,
             7, 36, 246, 152);
  layout.add(Kind::Button, kFileButton, shown(trLater("&File…")), BS_PUSHBUTTON | WS_TABSTOP, 7, 195, 50, 14);
  layout.add(Kind::Button, kFolderButton, shown(trLater("F&older…")), BS_PUSHBUTTON | WS_TABSTOP, 61, 195, 50,
             14);
  layout.add(Kind::Button, IDOK, shown(trLater("&Add")), BS_DEFPUSHBUTTON | WS_TABSTOP, 149, 195, 50, 14);
  layout.add(Kind::Button, IDCANCEL, shown(trLater("Cancel")), BS_PUSHBUTTON | WS_TABSTOP, 203, 195, 50, 14);
  // Every icon starts unknown, to be looked up when its row is first drawn.
  state.icons.assign(state.items.size(), -1);
  const INT_PTR ended = layout.run(owner, addProcedure, reinterpret_cast<LPARAM>(&state));
  // Stops the folder notices once the dialog is gone, so no more kStartMenuChanged messages are
  // posted to it.
  state.notices.reset();
  if (ended != IDOK) return std::nullopt;
  return state.chosen;
}

} // namespace

std::optional<std::string> chooseItemToAdd(HWND owner, const Catalog& catalog) {
  AddState state(catalog);
  state.items = startMenuItems();
  // Only this chooser watches the Start menu folders; the fixed-list chooser keeps its items.
  state.followsStartMenu = true;
  return runAddChooser(owner, state);
}

std::optional<std::string> chooseItemToAdd(HWND owner, const std::vector<StartMenuItem>& items,
                                           const Catalog& catalog) {
  AddState state(catalog);
  state.items = items;
  return runAddChooser(owner, state);
}

} // namespace qb
