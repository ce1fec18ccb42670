#pragma once
// Message boxes, the input box and the common dialogs of Windows, modal to
// the program's window.

#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/services.h"

namespace qb {

class Win32Dialogs final : public Dialogs {
public:
  // `owner` gives the window the dialogs are modal to; it may give null.
  // Their own texts come through `catalog`, which must outlive them.
  explicit Win32Dialogs(std::function<HWND()> owner, const Catalog& catalog = EnglishCatalog::instance());

  MessageResult messageBox(const std::string& text, MessageStyle style, const std::string& title) override;
  // The platform's input box: the prompt over a one-line field, OK and
  // Cancel beside it.
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  // ChooseFontW with the request's flags and size limits; the font dialog
  // itself refuses a size outside them.
  std::optional<FontChoice> fontDialog(const FontRequest& request) override;
  // ChooseColorW opened on `start` (0x00BBGGRR, or a system colour).
  std::optional<std::int32_t> colorDialog(std::int32_t start) override;
  // GetOpenFileNameW over all files, offering a filter for picture files.
  std::optional<std::string> fileDialog() override;
  std::optional<std::string> addItemDialog() override;
  std::optional<std::string> propertiesDialog(const ButtonProperties& button) override;

private:
  HWND owner() const { return owner_ ? owner_() : nullptr; }

  std::function<HWND()> owner_;
  const Catalog& catalog_;
  // The colour dialog's own colours, kept while the program runs.
  COLORREF customColors_[16];
};

// A path the user chose, in UTF-8; when the code page (which the settings
// file is kept in) cannot hold its name, says so over `window` and gives
// nothing.
std::optional<std::string> chosenPath(HWND window, const std::wstring& path, const Catalog& catalog);

// A file dialog's filter as GetOpenFileNameW takes it, from pairs of the
// name shown and the pattern.
std::wstring fileFilter(const std::vector<std::pair<std::wstring, std::wstring>>& filters);

// GetOpenFileNameW for an existing file, titled `title` (the system's title
// when empty), offering `filter` (from fileFilter).
std::optional<std::string> openFile(HWND owner, const std::wstring& title, const std::wstring& filter,
                                    const Catalog& catalog);

} // namespace qb
