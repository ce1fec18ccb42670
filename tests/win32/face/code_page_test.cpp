// Quillbay.ini in the code page the old versions wrote: the bar keeps its
// texts in UTF-8 inside, shows them through the wide calls, and writes
// them back as the bytes they were. Run with code page 1252 here and, from
// tests/win32/language.sh, with 1251 and 932.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win32/face/windows_bar.h"

namespace qb::test {
namespace {

// A name beyond ASCII that the code page this process runs with holds.
std::wstring codePageName() {
  switch (::GetACP()) {
  case 1251:
    return L"\u0420\u0430\u0431\u043E\u0442\u0430"; // "Работа" (Work)
  case 932:
    return L"\u4F5C\u696D\u30C4\u30FC\u30EB"; // "作業ツール" (work tools)
  default:
    return L"Caf\u00E9 \u20AC";
  }
}

// `text` as the bytes of the code page.
std::string inCodePage(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// The settings file's lines that hold the name.
std::string sectionLine() {
  return "Section1Name=" + inCodePage(codePageName());
}
std::string buttonLine(const std::string& firstButton) {
  const std::string name = inCodePage(codePageName());
  return "Button1=" + record(firstButton, 1, name, name);
}

// The bar's usual settings with the name as the first section's and the
// first button's tip and text.
std::string codePageSettings(const std::string& firstButton) {
  std::string ini = settingsFile(firstButton);
  ini.replace(ini.find("Section1Name=Tools"), std::string("Section1Name=Tools").size(), sectionLine());
  const std::size_t button = ini.find("Button1=");
  ini.replace(button, ini.find('\n', button) - button, buttonLine(firstButton));
  return ini;
}

std::wstring textOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

class CodePageSettingsBar : public WindowsBar {
protected:
  CodePageSettingsBar() : WindowsBar(codePageSettings) {}

  std::string settingsBytes() {
    std::ifstream in(std::filesystem::path(widen(windowsPathOf(folder.path()) + "\\Quillbay.ini")),
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(CodePageSettingsBar, NamesInTheCodePageShowWholeAndAreSavedAsTheyWere) {
  const std::wstring name = codePageName();
  EXPECT_EQ(textOf(child("sectionButton", 0)), name);
  EXPECT_EQ(textOf(child("buttonObj", 0)), name);
  EXPECT_EQ(module->SectionName[0], narrow(name));

  module->SaveSettings();
  const std::string saved = settingsBytes();
  // Each line that held the name holds the same bytes, and no more.
  for (const std::string& line : {sectionLine(), buttonLine(printer + " \"two words\" plain")}) {
    const std::size_t at = saved.find(line);
    ASSERT_NE(at, std::string::npos) << saved;
    EXPECT_TRUE(saved.compare(at + line.size(), 2, "\r\n") == 0 || saved[at + line.size()] == '\n') << saved;
  }
}

} // namespace
} // namespace qb::test
