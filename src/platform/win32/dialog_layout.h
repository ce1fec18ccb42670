#pragma once
// Small dialogs laid out in code, in dialog units, without a resource file:
// an in-memory dialog template run as a modal dialog box.

#include <windows.h>

#include <string>
#include <vector>

namespace qb {

class DialogLayout {
public:
  // The system's own controls, by their class atoms.
  enum class Kind : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082, ListBox = 0x0083 };

  DialogLayout(const std::wstring& title, short width, short height);

  // A child control; WS_CHILD and WS_VISIBLE are added.
  void add(Kind kind, WORD id, const std::wstring& text, DWORD style, short x, short y, short width,
           short height);

  // Runs the dialog modal to `owner` (may be null); `procedure` gets
  // `parameter` with WM_INITDIALOG. The value EndDialog gave, or -1 when the
  // dialog could not be made.
  INT_PTR run(HWND owner, DLGPROC procedure, LPARAM parameter) const;

private:
  void text(const std::wstring& text);
  void align();

  std::vector<WORD> words_;
};

// The program's name, the title of every message box it shows.
inline constexpr wchar_t kProgramTitle[] = L"Ostra Quillbay";

class Catalog;

// Tells the user why what they gave was not taken, in a message box over
// `owner` under the program's title.
void tellRefusal(HWND owner, const std::wstring& text);

// The text of a dialog's control.
std::wstring controlText(HWND dialog, int id);

// Text the user typed, in UTF-8; when the code page (which the settings file
// is kept in) cannot hold it, says so over `dialog` and gives nothing, so
// the dialog stays open.
bool takeTyped(HWND dialog, int id, std::string& typed, const Catalog& catalog);

} // namespace qb
