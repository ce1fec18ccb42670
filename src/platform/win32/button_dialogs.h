#pragma once
// The dialogs of one button: the chooser of something to add (a program of
// the Start menu, a file or a folder) and a button's properties.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qb {

// A program the Start menu lists: its shortcut and the name shown.
struct StartMenuItem {
  std::wstring name;
  std::wstring path;
};

// The shortcuts of the user's and everyone's Start menu programs, by name.
std::vector<StartMenuItem> startMenuItems();

// The Start menu's programs, each with its icon, under a labelled search
// field, and buttons that open the file and folder choosers. The path
// chosen (a shortcut, a file or a folder), nothing on Cancel. The programs
// are read again whenever the Start menu's folders change while it is open
// (a program installed or removed meanwhile), the search and the selection
// kept.
// Its texts come through `catalog`, as those of the properties below.
std::optional<std::string> chooseItemToAdd(HWND owner, const Catalog& catalog = EnglishCatalog::instance());
// The same chooser for a fixed list of programs.
std::optional<std::string> chooseItemToAdd(HWND owner, const std::vector<StartMenuItem>& items,
                                           const Catalog& catalog = EnglishCatalog::instance());

// A button's stored path, what a shortcut copy starts, text, tooltip and
// icon; the path can be changed.
// The path as the user left it, nothing on Cancel.
std::optional<std::string> editProperties(HWND owner, const ButtonProperties& button,
                                          const Catalog& catalog = EnglishCatalog::instance());

// The ids of their fields and buttons, for tests.
enum ButtonDialogId : WORD {
  kSearchField = 200,
  kProgramList = 201,
  kFileButton = 202,
  kFolderButton = 203,
  kPathField = 300,
  kTextField = 301,
  kTooltipField = 302,
  kIconField = 303,
  kStartsField = 304,
};

} // namespace qb
