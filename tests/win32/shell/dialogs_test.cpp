// The dialogs are real Windows dialogs: a second thread finds each one,
// fills it in and presses its button, and the program gets the answer in its
// own ANSI bytes.

#include <windows.h>

#include <oleacc.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dialog_answers.h"
#include "platform/win32/button_dialogs.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/text.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

using testing::DialogAnswers;

// Control ids of Windows' own dialogs.
constexpr int kMessageText = 0xFFFF;
// The Open dialog's file name field is looked up under both ids: the file tests type into the
// combo's id when the dialog has that control, and into the edit's id otherwise.
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
// The face combo is only read, to see which face the dialog opened on; the size combo is where
// pick chooses a size.
constexpr int kFontFaceCombo = 0x470;
constexpr int kFontSizeCombo = 0x472;

// Replaces the control's whole text at once, without keystrokes; the tests then press the dialog's
// button so that the dialog takes what was typed.
void typeInto(HWND dialog, int id, const wchar_t* text) {
  ::SetWindowTextW(::GetDlgItem(dialog, id), text);
}

// Picks an entry of a combo box's list as a click on it would.
void pick(HWND dialog, int id, const wchar_t* entry) {
  // A start row of -1 makes CB_FINDSTRINGEXACT search the whole list. An entry that is not listed
  // gives CB_ERR, and CB_SETCURSEL with that value clears the selection.
  const HWND combo = ::GetDlgItem(dialog, id);
  // CB_SETCURSEL does not notify the owner, so CBN_SELCHANGE is then sent by hand. Without it the
  // dialog would not react to the change, as it would after a real click.
  const LRESULT row =
      ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Each test gets a fresh Win32Dialogs whose owner callback returns a null window handle.
class Dialogs : public ::testing::Test {
protected:
  Win32Dialogs dialogs{[] { return HWND{}; }};
};

TEST_F(Dialogs, AMessageBoxShowsTheTextAndGivesTheButtonPressed) {
  // One modal box per case: the style shown, the button the answering thread presses, and the
  // result messageBox must map that button to.
  struct Case {
    MessageStyle style;
    int pressed;
    MessageResult result;
  };
  // YesNo runs twice, so that both of its buttons are checked against their results.
  for (const Case c :
       {Case{MessageStyle::Ok, IDOK, MessageResult::Ok}, Case{MessageStyle::YesNo, IDYES, MessageResult::Yes},
        Case{MessageStyle::YesNo, IDNO, MessageResult::No}}) {
    std::wstring shown;
    // The title is matched in its wide form while messageBox is given narrow bytes, so finding the
    // box also shows that the title was converted.
    DialogAnswers answers({{L"Caf\u00e9", [&](HWND box) {
                              // kMessageText is the id of the box's static text, read before the
                              // button is pressed.
                              shown = DialogAnswers::textOf(::GetDlgItem(box, kMessageText));
                              DialogAnswers::press(box, c.pressed);
                            }}});
    // The box is modal, so messageBox returns only after the answer thread has pressed. answers is
    // declared inside the loop, so its thread is joined before the next case opens a box.
    EXPECT_EQ(dialogs.messageBox("Delete \"Na\xC3\xAFve\"?", c.style, "Caf\xC3\xA9"), c.result) << c.pressed;
    EXPECT_EQ(shown, L"Delete \"Na\u00efve\"?");
  }
}

TEST_F(Dialogs, TheInputBoxGivesWhatWasTypedOrNothingOnCancel) {
  std::wstring prompt, preset;
  {
    // The braces end answers, joining its thread, before its captures are checked and before the
    // second answers starts, so two searches for the same title never run at once.
    DialogAnswers answers({{L"Button Text", [&](HWND dialog) {
                              // As the checks after the block expect, id 100 holds the prompt and
                              // id 101 the preset text, which is then replaced.
                              prompt = DialogAnswers::textOf(::GetDlgItem(dialog, 100));
                              preset = DialogAnswers::textOf(::GetDlgItem(dialog, 101));
                              typeInto(dialog, 101, L"Na\u00efve notes");
                              DialogAnswers::press(dialog, IDOK);
                            }}});
    EXPECT_EQ(dialogs.inputBox("Type the button's text", "Button Text", "Editor"), "Na\xC3\xAFve notes");
  }
  EXPECT_EQ(prompt, L"Type the button's text");
  EXPECT_EQ(preset, L"Editor");
  DialogAnswers answers({{L"Button Text", [](HWND dialog) { DialogAnswers::press(dialog, IDCANCEL); }}});
  // Cancel gives nullopt, not an empty string, so an emptied field and a cancelled box stay
  // distinct.
  EXPECT_EQ(dialogs.inputBox("Type the button's text", "Button Text", "Editor"), std::nullopt);
}

// What a screen reader reads of the open dialog, from the dialog's own
// thread, as a tool in the same process reads it.
LONG roleReadOf(Win32Dialogs& dialogs, const wchar_t* title) {
  // These are statics because the timer callback is a lambda without captures, converted to a
  // TIMERPROC, so it can reach no locals.
  static const wchar_t* wanted = nullptr;
  static LONG read = 0;
  wanted = title;
  read = 0;
  // A timer with no window fires through the message loop that the modal input box runs on this
  // thread. The callback therefore runs on the dialog's own thread, every 100 ms, while the box is
  // open.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    const HWND dialog = ::FindWindowW(L"#32770", wanted);
    // Once read is non-zero, later ticks that fire before the posted cancel closes the box do
    // nothing.
    if (!dialog || read != 0) return;
    IAccessible* object = nullptr;
    if (SUCCEEDED(::AccessibleObjectFromWindow(dialog, static_cast<DWORD>(OBJID_CLIENT),
                                               __uuidof(IAccessible), reinterpret_cast<void**>(&object)))) {
      // CHILDID_SELF asks for the role of the dialog's client object itself rather than of one of
      // its controls.
      VARIANT self;
      ::VariantInit(&self);
      self.vt = VT_I4;
      self.lVal = CHILDID_SELF;
      VARIANT role;
      ::VariantInit(&role);
      if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) read = role.lVal;
      object->Release();
    }
    // A failed read becomes -1, so it still counts as done and still cancels the box; the test
    // then fails on the role check instead of hanging.
    read = read == 0 ? -1 : read;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // This blocks until the posted cancel closes the box. The timer is killed only afterwards, so it
  // keeps firing for as long as the box stays open.
  dialogs.inputBox("Text", narrow(title), "");
  ::KillTimer(nullptr, timer);
  return read;
}

TEST_F(Dialogs, TheDialogsLaidOutInCodeReadAsDialogs) {
  EXPECT_EQ(roleReadOf(dialogs, L"Button Text"), ROLE_SYSTEM_DIALOG);
}

TEST_F(Dialogs, TextTheCodePageCannotHoldIsRefusedAndTheInputBoxStaysOpen) {
  // After the first step, DialogAnswers waits for the refusal box over the input box. After the
  // refusal box, it waits for the same input box, which it finds again only once the box above it
  // is gone.
  DialogAnswers answers({{L"Button Text",
                          [](HWND dialog) {
                            typeInto(dialog, 101, L"\u0151r");
                            DialogAnswers::press(dialog, IDOK);
                          }},
                         // Under the program's title, as every box it shows.
                         {L"Ostra Quillbay", [](HWND box) { DialogAnswers::press(box, IDOK); }},
                         {L"Button Text", [](HWND dialog) {
                            typeInto(dialog, 101, L"or");
                            DialogAnswers::press(dialog, IDOK);
                          }}});
  EXPECT_EQ(dialogs.inputBox("Text", "Button Text", ""), "or");
  // A count of 3 shows that the refusal box really came and that the input box was answered a
  // second time.
  EXPECT_EQ(answers.answered(), 3);
}

// A TrueType face that writes ANSI text, as the font dialog lists them.
std::string anAnsiFace() {
  // With ANSI_CHARSET and an empty face name, the enumeration lists one face per family that has
  // that character set.
  LOGFONTW wanted{};
  wanted.lfCharSet = ANSI_CHARSET;
  std::wstring face;
  const HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM found) -> int {
        // Raster and vector faces are skipped, as are the '@' vertical-writing variants; returning
        // 0 stops the enumeration at the first TrueType face.
        if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == L'@') return 1;
        *reinterpret_cast<std::wstring*>(found) = font->lfFaceName;
        return 0;
      },
      reinterpret_cast<LPARAM>(&face), 0);
  ::ReleaseDC(nullptr, screen);
  // Empty if no face qualified; the callers assert or rely on a real face.
  return narrow(face);
}

TEST_F(Dialogs, TheFontDialogOpensOnThePresetUnderItsTitleAndGivesTheChoice) {
  const std::string face = anAnsiFace();
  ASSERT_FALSE(face.empty());
  FontRequest request;
  request.title = "Set Button Font";
  // The preset is bold and not italic; both are expected back unchanged. The preset size 8 and the
  // picked size 7 both lie within the 4 to 9 range set below.
  request.preset = FontChoice{face, 8, true, false};
  request.minSize = 4;
  request.maxSize = 9;
  request.flags = 0x2403;
  struct Case {
    const wchar_t* pickedSize; // nothing: left as preset
    double size;
  };
  // With no picked size, OK is pressed at once and the preset's 8 must come back; the second case
  // picks 7 from the size list.
  for (const Case c : {Case{nullptr, 8}, Case{L"7", 7}}) {
    std::wstring shownFace;
    DialogAnswers answers({{L"Set Button Font", [&](HWND dialog) {
                              shownFace = DialogAnswers::textOf(::GetDlgItem(dialog, kFontFaceCombo));
                              // pick needs the entry's exact text in the size list, so the size is
                              // given as "7".
                              if (c.pickedSize) pick(dialog, kFontSizeCombo, c.pickedSize);
                              DialogAnswers::press(dialog, IDOK);
                            }}});
    const auto chosen = dialogs.fontDialog(request);
    ASSERT_TRUE(chosen);
    // The face the dialog shows must be the preset's face, in wide form; the chosen name comes
    // back narrow.
    EXPECT_EQ(shownFace, widen(face));
    EXPECT_EQ(chosen->name, face);
    EXPECT_DOUBLE_EQ(chosen->size, c.size);
    EXPECT_TRUE(chosen->bold);
    EXPECT_FALSE(chosen->italic);
  }
}

TEST_F(Dialogs, TheFontDialogGivesNothingOnCancel) {
  FontRequest request;
  request.title = "Set Section Button Font";
  request.preset = FontChoice{anAnsiFace(), 8, false, false};
  request.flags = 0x2403;
  DialogAnswers answers(
      {{L"Set Section Button Font", [](HWND dialog) { DialogAnswers::press(dialog, IDCANCEL); }}});
  EXPECT_EQ(dialogs.fontDialog(request), std::nullopt);
}

TEST_F(Dialogs, TheColourDialogOpensOnTheStartColour) {
  struct Case {
    std::int32_t start;
    std::int32_t chosen;
  };
  // OK is pressed without changes, so the result is the colour the dialog opened on. The plain
  // value comes back as given; 0x8000000F comes back as GetSysColor(15) rather than as its raw
  // value.
  for (const Case c : {Case{0x00336699, 0x00336699}, Case{static_cast<std::int32_t>(0x8000000F),
                                                          static_cast<std::int32_t>(::GetSysColor(15))}}) {
    // The dialog is found by the title "Color"; the request passes no title of its own.
    DialogAnswers answers({{L"Color", [](HWND dialog) { DialogAnswers::press(dialog, IDOK); }}});
    EXPECT_EQ(dialogs.colorDialog(c.start), c.chosen) << std::hex << c.start;
  }
  DialogAnswers answers({{L"Color", [](HWND dialog) { DialogAnswers::press(dialog, IDCANCEL); }}});
  EXPECT_EQ(dialogs.colorDialog(0x00336699), std::nullopt);
}

TEST_F(Dialogs, TheFileDialogGivesTheFileChosen) {
  // The file must exist, and its name holds a non-ASCII character; the full path is typed and must
  // come back as the same narrow path.
  test::TempFolder folder;
  const std::string file = folder.path() + "\\caf\xC3\xA9.ico";
  std::ofstream(std::filesystem::path(widen(file))) << "icon";
  const std::wstring typed = widen(file);
  DialogAnswers answers({{L"Open", [&](HWND dialog) {
                            // Which id the name field has depends on the dialog's layout, so the
                            // combo's id is tried first.
                            const int field =
                                ::GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
                            typeInto(dialog, field, typed.c_str());
                            DialogAnswers::press(dialog, IDOK);
                          }}});
  EXPECT_EQ(dialogs.fileDialog(), file);
}

TEST_F(Dialogs, AFileWhoseNameTheCodePageCannotHoldIsRefusedUnderTheProgramsTitle) {
  test::TempFolder folder;
  // The file is created empty with CREATE_NEW and its handle closed at once; its name uses
  // characters the code page cannot hold.
  const std::wstring file = widen(folder.path()) + L"\\\u0444\u0430\u0439\u043B.ico";
  ::CloseHandle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  DialogAnswers answers({{L"Open",
                          [&](HWND dialog) {
                            const int field =
                                ::GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
                            typeInto(dialog, field, file.c_str());
                            DialogAnswers::press(dialog, IDOK);
                          }},
                         {L"Ostra Quillbay", [](HWND box) { DialogAnswers::press(box, IDOK); }}});
  EXPECT_EQ(dialogs.fileDialog(), std::nullopt);
  EXPECT_EQ(answers.answered(), 2);
}

TEST_F(Dialogs, ThePropertiesDialogShowsTheButtonAndGivesThePathAsLeft) {
  std::wstring path, text, tooltip, icon;
  {
    DialogAnswers answers({{L"Button Properties", [&](HWND dialog) {
                              // The four field ids come from the properties dialog's header; each
                              // field is read before the path is changed.
                              path = DialogAnswers::textOf(::GetDlgItem(dialog, kPathField));
                              text = DialogAnswers::textOf(::GetDlgItem(dialog, kTextField));
                              tooltip = DialogAnswers::textOf(::GetDlgItem(dialog, kTooltipField));
                              icon = DialogAnswers::textOf(::GetDlgItem(dialog, kIconField));
                              typeInto(dialog, kPathField, L"C:\\Tools\\caf\u00e9.exe");
                              DialogAnswers::press(dialog, IDOK);
                            }}});
    // Only the path field is changed, and the result is that path as left, in narrow form.
    EXPECT_EQ(dialogs.propertiesDialog({"C:\\Tools\\old.exe", "Old", "", ""}), "C:\\Tools\\caf\xC3\xA9.exe");
  }
  EXPECT_EQ(path, L"C:\\Tools\\old.exe");
  EXPECT_EQ(text, L"Old");
  // An empty tooltip or icon is shown as a placeholder caption, not as an empty field.
  EXPECT_EQ(tooltip, L"(none)");
  EXPECT_EQ(icon, L"(its own)");
  DialogAnswers answers(
      {{L"Button Properties", [](HWND dialog) { DialogAnswers::press(dialog, IDCANCEL); }}});
  EXPECT_EQ(dialogs.propertiesDialog({"C:\\Tools\\old.exe", "Old", "", ""}), std::nullopt);
}

TEST_F(Dialogs, TheAddChooserFindsAProgramByTheWordsSearchedFor) {
  const std::vector<StartMenuItem> items = {{L"Editor", L"C:\\Menu\\Editor.lnk"},
                                            {L"Notes Caf\u00e9", L"C:\\Menu\\Notes Caf\u00e9.lnk"},
                                            {L"Notes Viewer", L"C:\\Menu\\Notes Viewer.lnk"}};
  int listed = -1;
  {
    DialogAnswers answers({{L"Add Button", [&](HWND dialog) {
                              // Matching ignores case: "Notes Viewer" holds "notes" but not "caf",
                              // and "Editor" holds neither, so exactly one row is expected to
                              // remain.
                              typeInto(dialog, kSearchField, L"notes CAF");
                              listed = static_cast<int>(
                                  ::SendDlgItemMessageW(dialog, kProgramList, LB_GETCOUNT, 0, 0));
                              DialogAnswers::press(dialog, IDOK);
                            }}});
    // OK with only that row listed gives its path in narrow form.
    EXPECT_EQ(chooseItemToAdd(nullptr, items), "C:\\Menu\\Notes Caf\xC3\xA9.lnk");
  }
  EXPECT_EQ(listed, 1);
  DialogAnswers answers({{L"Add Button", [](HWND dialog) { DialogAnswers::press(dialog, IDCANCEL); }}});
  EXPECT_EQ(chooseItemToAdd(nullptr, items), std::nullopt);
}

// A program installed while the chooser is open appears in it, the search
// and the selection kept.
TEST_F(Dialogs, TheAddChooserFollowsTheStartMenuWhileItIsOpen) {
  wchar_t programs[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs)));
  // A folder under the user's Start Menu Programs folder, removed again after the chooser closes.
  const std::wstring folder = std::wstring(programs) + L"\\Quillbay chooser test";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  // An empty file with a .lnk name is all the chooser needs in order to list an item.
  const auto install = [&folder](const wchar_t* name) {
    const HANDLE file = ::CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(file);
  };
  // Beta exists before the chooser opens, so before is 1; Alpha arrives only while the chooser is
  // open.
  install(L"Zyx Beta.lnk");
  const auto listed = [](HWND dialog) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, kProgramList, LB_GETCOUNT, 0, 0));
  };
  int before = -1;
  int after = -1;
  std::wstring search;
  std::wstring selected;
  {
    DialogAnswers answers({{L"Add Button", [&](HWND dialog) {
                              typeInto(dialog, kSearchField, L"zyx");
                              before = listed(dialog);
                              install(L"Zyx Alpha.lnk");
                              // Polls for up to about 3 seconds, in 50 ms steps, for the chooser
                              // to pick up the new file by itself.
                              for (int waited = 0; listed(dialog) < 2 && waited < 3000; waited += 50)
                                ::Sleep(50);
                              after = listed(dialog);
                              search = DialogAnswers::textOf(::GetDlgItem(dialog, kSearchField));
                              const HWND list = ::GetDlgItem(dialog, kProgramList);
                              // With no selection, LB_GETCURSEL gives LB_ERR, which is -1; the
                              // guard then leaves selected empty, and the check at the end fails.
                              const LRESULT row = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
                              const LRESULT length =
                                  ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
                              if (row >= 0 && length >= 0) {
                                // One extra character of room for the terminator that LB_GETTEXT
                                // writes, trimmed off after the call.
                                selected.assign(static_cast<std::size_t>(length) + 1, L'\0');
                                ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                                               reinterpret_cast<LPARAM>(selected.data()));
                                selected.resize(static_cast<std::size_t>(length));
                              }
                              DialogAnswers::press(dialog, IDCANCEL);
                            }}});
    EXPECT_EQ(chooseItemToAdd(nullptr), std::nullopt);
  }
  // The files and folder come out of the user's Start Menu before the results are judged.
  for (const wchar_t* name : {L"Zyx Alpha.lnk", L"Zyx Beta.lnk"})
    ::DeleteFileW((folder + L"\\" + name).c_str());
  ::RemoveDirectoryW(folder.c_str());
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 2);
  EXPECT_EQ(search, L"zyx");
  // The selection stays on Zyx Beta, the only row listed before Alpha was installed.
  EXPECT_EQ(selected, L"Zyx Beta");
}

// The chooser names its search field with a label, as screen readers and
// Alt+S find it, and shows each program's own icon before its name: two
// items of the same name, a folder and a program, differ in their rows.
TEST_F(Dialogs, TheAddChooserLabelsItsSearchFieldAndShowsEachProgramsIcon) {
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  // Two items share the same name: the Windows folder and notepad.exe inside it. Only their icons
  // can tell their rows apart.
  const std::vector<StartMenuItem> items = {{L"Same", windows},
                                            {L"Same", std::wstring(windows) + L"\\notepad.exe"}};
  std::wstring label;
  LONG_PTR listStyle = 0;
  LRESULT rowHeight = 0;
  std::vector<COLORREF> firstRow, secondRow;
  DialogAnswers answers(
      {{L"Add Button", [&](HWND dialog) {
          // The label is the window just before the search field in the dialog's window order.
          label = DialogAnswers::textOf(::GetWindow(::GetDlgItem(dialog, kSearchField), GW_HWNDPREV));
          const HWND list = ::GetDlgItem(dialog, kProgramList);
          listStyle = ::GetWindowLongPtrW(list, GWL_STYLE);
          rowHeight = ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
          ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
          ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
          const HDC dc = ::GetDC(list);
          const int side = ::GetSystemMetrics(SM_CXSMICON);
          for (int row = 0; row < 2; ++row) {
            RECT place{};
            ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place));
            // Pixels are sampled from x 3 up to the small icon's width, with a 3-pixel inset from
            // each row's top and bottom, where the icon is drawn.
            for (int y = place.top + 3; y < place.bottom - 3; ++y) {
              for (int x = 3; x < side; ++x)
                (row == 0 ? firstRow : secondRow).push_back(::GetPixel(dc, x, y));
            }
          }
          ::ReleaseDC(list, dc);
          DialogAnswers::press(dialog, IDCANCEL);
        }}});
  EXPECT_EQ(chooseItemToAdd(nullptr, items), std::nullopt);
  EXPECT_EQ(label, L"&Search:");
  EXPECT_TRUE(listStyle & LBS_OWNERDRAWFIXED);
  // Rows must be at least as tall as a small icon, or the icons would be clipped.
  EXPECT_GE(rowHeight, ::GetSystemMetrics(SM_CYSMICON));
  ASSERT_FALSE(firstRow.empty());
  EXPECT_NE(firstRow, secondRow) << "the folder's and the program's icons";
}

} // namespace
} // namespace qb
