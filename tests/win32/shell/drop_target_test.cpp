// Files dragged onto a window reach its sink through the IDropTarget that
// OLE keeps for the window, as a drag from the shell would.

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/win32/drop_target.h"
#include "platform/win32/text.h"
#include "support/temp_folder.h"
#include "test_window.h"
#include "win32/drop_data.h"

namespace qb {
namespace {

using test::fileList;
using test::OneFormatData;

// One sink call: its phase and its own copy of the drop, kept for checking after the calls.
struct Seen {
  DropPhase phase;
  FileDrop drop;
};

// Every call is logged in order. Each call returns whatever answer the test set before it, so a
// test can give a different answer per phase.
class RecordingSink final : public FileDropSink {
public:
  DWORD fileDrag(HWND window, DropPhase phase, const FileDrop& drop) override {
    windows.push_back(window);
    seen.push_back({phase, drop});
    return answer;
  }
  DWORD answer = DROPEFFECT_COPY;
  std::vector<HWND> windows;
  std::vector<Seen> seen;
};

class FileDrops : public ::testing::Test {
protected:
  void SetUp() override {
    // OLE must be initialised on this thread before a window can be registered for drops. TearDown
    // resets the registration before OleUninitialize, so revoking happens while OLE is still up.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ASSERT_NE(window.handle(), nullptr);
    registration = registerFileDrops(window.handle(), sink);
    ASSERT_NE(registration, nullptr);
    // OLE keeps the registered target with the window, where a drag source finds it.
    target = static_cast<IDropTarget*>(::GetPropW(window.handle(), L"OleDropTargetInterface"));
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    registration.reset();
    ::OleUninitialize();
  }

  testing::TestWindow window;
  RecordingSink sink;
  std::unique_ptr<FileDropRegistration> registration;
  // The pointer is not AddRef'd here; it stays usable only while registration lives.
  IDropTarget* target = nullptr;
};

TEST_F(FileDrops, AFileListReachesTheSinkWithEachMoveAndTheDrop) {
  OneFormatData data(CF_HDROP, fileList({L"C:\\Programs\\Editor.exe", L"C:\\Notes\\caf\u00e9.txt"}));
  // All three effects are allowed and the sink answers COPY, so COPY is the effect that comes
  // back.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, POINTL{100, 120}, &effect), S_OK);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY});
  sink.answer = DROPEFFECT_NONE;
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // DragOver carries no data object, so for Over the target has to pass on the files it took at
  // Enter.
  ASSERT_EQ(target->DragOver(MK_LBUTTON | MK_SHIFT, POINTL{110, 130}, &effect), S_OK);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE}) << "the sink's refusal is shown";
  sink.answer = DROPEFFECT_LINK;
  effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  // The sink's LINK is allowed here, so it comes back as the drop's effect.
  ASSERT_EQ(target->Drop(&data, 0, POINTL{111, 131}, &effect), S_OK);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_LINK});

  ASSERT_EQ(sink.seen.size(), 3u);
  const std::vector<std::string> files = {"C:\\Programs\\Editor.exe", "C:\\Notes\\caf\xC3\xA9.txt"};
  const DropPhase phases[] = {DropPhase::Enter, DropPhase::Over, DropPhase::Drop};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sink.seen[i].phase, phases[i]) << i;
    EXPECT_TRUE(sink.seen[i].drop.hasFiles) << i;
    // The same two files reach the sink in all three phases, with the non-ASCII name converted to
    // its narrow form.
    EXPECT_EQ(sink.seen[i].drop.files, files) << i;
    EXPECT_EQ(sink.windows[i], window.handle());
  }
  // The drag's screen point and key state are passed through unchanged.
  EXPECT_EQ(sink.seen[1].drop.screen.x, 110);
  EXPECT_EQ(sink.seen[1].drop.screen.y, 130);
  EXPECT_EQ(sink.seen[1].drop.keyState, DWORD{MK_LBUTTON | MK_SHIFT});
  EXPECT_EQ(sink.seen[2].drop.screen.x, 111);
}

TEST_F(FileDrops, TheSinkCannotShowAnEffectTheSourceDoesNotAllow) {
  OneFormatData data(CF_HDROP, fileList({L"C:\\a.txt"}));
  sink.answer = DROPEFFECT_MOVE;
  // The source allows only COPY, so the sink's MOVE is masked off and NONE is shown.
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, POINTL{1, 1}, &effect), S_OK);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
}

TEST_F(FileDrops, DataWithoutAFileListIsADropWithoutFiles) {
  const std::wstring text = L"just some text";
  // The text is copied with its terminator as CF_UNICODETEXT bytes, so the data holds no CF_HDROP
  // file list.
  std::vector<char> bytes(reinterpret_cast<const char*>(text.c_str()),
                          reinterpret_cast<const char*>(text.c_str() + text.size() + 1));
  OneFormatData data(CF_UNICODETEXT, bytes);
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, POINTL{5, 5}, &effect), S_OK);
  ASSERT_EQ(target->DragLeave(), S_OK);
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target->Drop(&data, 0, POINTL{5, 5}, &effect), S_OK);
  // The Leave is reported to the sink as well, so the three calls are Enter, Leave and Drop.
  ASSERT_EQ(sink.seen.size(), 3u);
  EXPECT_EQ(sink.seen[1].phase, DropPhase::Leave);
  for (const Seen& seen : sink.seen) {
    EXPECT_FALSE(seen.drop.hasFiles);
    EXPECT_TRUE(seen.drop.files.empty());
  }
}

TEST_F(FileDrops, NamesTheCodePageCannotHoldAreSetApartNeverRenamed) {
  // The first name holds a character outside the code page. It goes to unheldFiles in narrow form,
  // unchanged, while the plain name goes to files.
  OneFormatData data(CF_HDROP, fileList({L"C:\\\u0151r.txt", L"C:\\plain.txt"}));
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(target->Drop(&data, 0, POINTL{5, 5}, &effect), S_OK);
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].drop.files, std::vector<std::string>{"C:\\plain.txt"});
  EXPECT_EQ(sink.seen[0].drop.unheldFiles, std::vector<std::string>{"C:\\\xC5\x91r.txt"});
}

TEST_F(FileDrops, TheShellsOwnDataObjectForFilesGivesTheirPaths) {
  test::TempFolder folder;
  const std::vector<std::string> files = {folder.path() + "\\caf\xC3\xA9.txt",
                                          folder.path() + "\\Editor.exe"};
  IShellFolder* parent = nullptr;
  std::vector<PIDLIST_ABSOLUTE> items;
  std::vector<PCUITEMID_CHILD> children;
  // Both files are in one folder, so the parent bound for the last file serves for all of the
  // children. Each child points into its absolute PIDL in items, which stays alive until after the
  // drop.
  for (const std::string& file : files) {
    ::CloseHandle(::CreateFileW(widen(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    PIDLIST_ABSOLUTE item = nullptr;
    ASSERT_EQ(::SHParseDisplayName(widen(file).c_str(), nullptr, &item, 0, nullptr), S_OK) << file;
    items.push_back(item);
    PCUITEMID_CHILD child = nullptr;
    // The parent from the previous file is released before it is bound again.
    if (parent) parent->Release();
    ASSERT_EQ(::SHBindToParent(item, __uuidof(IShellFolder), reinterpret_cast<void**>(&parent), &child),
              S_OK);
    children.push_back(child);
  }
  IDataObject* data = nullptr;
  ASSERT_EQ(parent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(),
                                  __uuidof(IDataObject), nullptr, reinterpret_cast<void**>(&data)),
            S_OK);
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  EXPECT_EQ(target->Drop(data, 0, POINTL{7, 7}, &effect), S_OK);
  data->Release();
  parent->Release();
  // The PIDLs are freed only after the data object and the parent are released, since the children
  // point into them.
  for (PIDLIST_ABSOLUTE item : items) ::CoTaskMemFree(item);
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_TRUE(sink.seen[0].drop.hasFiles);
  EXPECT_EQ(sink.seen[0].drop.files, files);
}

TEST_F(FileDrops, ARevokedWindowHasNoTargetLeft) {
  registration.reset();
  // Revoking removes the property OLE keeps for the window, so no target is left to find.
  EXPECT_EQ(::GetPropW(window.handle(), L"OleDropTargetInterface"), nullptr);
  // Registered again, it takes drops again.
  registration = registerFileDrops(window.handle(), sink);
  EXPECT_NE(registration, nullptr);
}

} // namespace
} // namespace qb
