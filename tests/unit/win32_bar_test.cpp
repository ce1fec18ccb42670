// The bar with Windows' own files and shortcut reader, in real folders: the
// copy of a shortcut is found wherever the bar was started from, and
// shortcuts are read as the system reads them.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "bar/form1.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/transcript.h"
#include "platform/paths.h"
#include "platform/shortcut.h"
#include "platform/win32/files.h"
#include "platform/win32/shortcut_reader.h"
#include "platform/win32/text.h"
#include "settings/module1.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

// The headless bar with Windows' own files, started from another working
// folder than its program folder, as a start-up shortcut or a Run key does.
class Win32BarTest : public ::testing::Test {
protected:
  void SetUp() override {
    wchar_t system[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    DWORD length = ::GetCurrentDirectoryW(MAX_PATH, saved_);
    ASSERT_GT(length, 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(system));
    host.setProgramFolder(folder.path());
    const Platform& headless = host.platform();
    platform = std::make_unique<Platform>(
        Platform{headless.programFolder, headless.loop, headless.clock, headless.session, headless.drives,
                 headless.ejector, headless.shell, headless.shortcuts, headless.icons, headless.sound,
                 headless.tray, headless.dialogs, headless.instance, files, headless.environment});
    module = std::make_unique<Module1>(*platform);
    host.attach(module->forms);
    module->form1().Load();
    source.write("Word.lnk", "a shortcut's bytes");
    shortcut = source.path() + "\\Word.lnk";
  }
  void TearDown() override {
    host.detach();
    module.reset();
    ::SetCurrentDirectoryW(saved_);
  }

  // The one button's copy: a bare name that is a file of the program folder.
  void expectTheCopyIsKept() {
    ASSERT_EQ(module->ButtonCount, 1) << said.str();
    const std::string kept = module->ButtonPath[0];
    EXPECT_TRUE(isBareFileName(kept)) << kept;
    EXPECT_TRUE(files.exists(joinPath(folder.path(), kept))) << kept;
    EXPECT_EQ(said.str().find("msgbox"), std::string::npos) << said.str();
  }

  std::ostringstream said;
  Transcript transcript{said};
  HeadlessPlatform host{transcript};
  Win32Files files;
  test::TempFolder folder;
  test::TempFolder source;
  std::string shortcut;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Module1> module;

private:
  wchar_t saved_[MAX_PATH] = {};
};

TEST_F(Win32BarTest, ADroppedShortcutIsCopiedAndKept) {
  DropData data;
  data.hasFiles = true;
  data.files = {shortcut};
  module->form1().buttonBG_OLEDragDrop(&data);
  expectTheCopyIsKept();
}

TEST_F(Win32BarTest, AShortcutChosenToAddIsCopiedAndKept) {
  host.queueAdd(shortcut);
  module->MenuIndex = 0;
  module->form1().addbutton_Click();
  expectTheCopyIsKept();
}

// A link as the shell writes one for a target typed with a variable: the
// target only in its environment block (no LinkInfo).
std::string linkWithVariables(const std::wstring& target) {
  const auto u32 = [](std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
    return out;
  };
  constexpr std::uint32_t kIsUnicode = 0x80, kHasExpString = 0x200;
  std::string link = u32(0x4C) +
                     std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16) +
                     u32(kIsUnicode | kHasExpString);
  link.resize(0x4C, '\0');
  std::string block = u32(0x314) + u32(0xA0000001) + std::string(260, '\0');
  for (wchar_t unit : target) {
    block += static_cast<char>(unit & 0xFF);
    block += static_cast<char>(unit >> 8);
  }
  block.resize(0x314, '\0');
  return link + block + u32(0);
}

// A link to an item of the shell that has no path (This PC): an ID list only.
std::string linkWithIdListOnly() {
  std::string link = std::string("\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46\x01\0\0\0", 24);
  link.resize(0x4C, '\0');
  // One item of 20 bytes (a CLSID item), then the terminating empty item.
  std::string item = std::string("\x14\0\x1F\x50", 4) + std::string(16, '\x20');
  link += std::string("\x16\0", 2) + item + std::string(2, '\0');
  return link + std::string(4, '\0');
}

std::string windowsFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
  return narrow(std::wstring_view(folder, length));
}

TEST_F(Win32BarTest, AShortcutsVariablesAreExpandedAsTheSystemDoes) {
  folder.write("notepad.lnk", linkWithVariables(L"%windir%\\notepad.exe"));
  const ShortcutInfo tool = Win32ShortcutReader().read(folder.path() + "\\notepad.lnk");
  EXPECT_EQ(tool.target, windowsFolder() + "\\notepad.exe");
  EXPECT_EQ(tool.fault, "");
  folder.write("unset.lnk", linkWithVariables(L"%QUILLBAY_NO_SUCH_VARIABLE%\\a.exe"));
  EXPECT_EQ(Win32ShortcutReader().read(folder.path() + "\\unset.lnk").target,
            "%QUILLBAY_NO_SUCH_VARIABLE%\\a.exe");

  // A drop on a shortcut to %windir% copies into that folder.
  folder.write("windows.lnk", linkWithVariables(L"%windir%"));
  module->ButtonPath[0] = "windows.lnk";
  module->ButtonSection[0] = 1;
  module->ButtonCount = 1;
  module->CopySourceList = shortcut + std::string(2, '\0');
  module->LaunchButton(0, shortcut);
  EXPECT_NE(said.str().find("shellcopy " + quoteText(shortcut) + " -> " + quoteText(windowsFolder())),
            std::string::npos)
      << said.str();
}

TEST_F(Win32BarTest, AShortcutWhoseArgumentsTheCodePageCannotHoldIsRefused) {
  const std::string notepad = windowsFolder() + "\\notepad.exe";
  // A file named in Cyrillic: started without it, notepad would open an empty page.
  folder.write("notes.lnk", makeShellLink(notepad, {}, "\xD0\x9F\xD1\x80\xD0\xBE.txt"));
  const ShortcutInfo read = Win32ShortcutReader().read(folder.path() + "\\notes.lnk");
  EXPECT_EQ(read.target, "");
  EXPECT_EQ(read.fault, "The shortcut's arguments hold characters that this system's code page cannot hold");
  folder.write("plain.lnk", makeShellLink(notepad, {}, "plain.txt"));
  EXPECT_EQ(Win32ShortcutReader().read(folder.path() + "\\plain.lnk").arguments, "plain.txt");
}

TEST_F(Win32BarTest, AShortcutsFolderAndIconTheCodePageCannotHoldAreNamedByTheirShortNames) {
  // "Programs" in Cyrillic, which code page 1252 cannot hold.
  const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B";
  const std::string place = folder.path() + "\\" + cyrillic;
  const std::wstring widePlace = wideFromUtf8(place).value();
  ASSERT_TRUE(::CreateDirectoryW(widePlace.c_str(), nullptr));
  const std::wstring wideIcon = widePlace + L"\\tool.ico";
  ::CloseHandle(::CreateFileW(wideIcon.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_FALSE(narrowHeld(widePlace));
  const auto heldPlace = heldPathName(widePlace);
  const auto heldIcon = heldPathName(wideIcon);
  ASSERT_TRUE(heldPlace && heldIcon);

  folder.write("tool.lnk",
               makeShellLink(windowsFolder() + "\\notepad.exe", place, {}, {}, place + "\\tool.ico"));
  const ShortcutInfo read = Win32ShortcutReader().read(folder.path() + "\\tool.lnk");
  EXPECT_EQ(read.workingFolder, *heldPlace);
  EXPECT_EQ(read.icon, *heldIcon);
  EXPECT_NE(read.icon, "");
}

TEST_F(Win32BarTest, AShortcutToAShellItemIsOpenedByTheShell) {
  folder.write("This PC.lnk", linkWithIdListOnly());
  const ShortcutInfo read = Win32ShortcutReader().read(folder.path() + "\\This PC.lnk");
  EXPECT_EQ(read.target, "");
  EXPECT_TRUE(read.shellItem);
  EXPECT_EQ(read.fault, "");
  module->ButtonPath[0] = "This PC.lnk";
  module->ButtonSection[0] = 1;
  module->ButtonCount = 1;
  module->LaunchButton(0, "");
  EXPECT_NE(said.str().find("opendocument " + quoteText(joinPath(folder.path(), "This PC.lnk"))),
            std::string::npos)
      << said.str();
  EXPECT_EQ(said.str().find("msgbox"), std::string::npos) << said.str();
}

} // namespace
} // namespace qb
