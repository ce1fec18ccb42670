// Startup notices of started desktop entries: the ID the started program
// finds in its environment, what the notifier is told, and the text the
// window system carries.

#include "platform/posix/startup_notice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/shell.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The input time the notifier reports. It shows up as the _TIME suffix of each ID, as _TIME4321.
constexpr std::uint32_t kClickTime = 4321;

// Records each begin and cancel the shell asks for, in call order.
class RecordingNotifier : public StartupNotifier {
public:
  struct Notice {
    std::string id;
    StartupFields fields;
  };
  // Fixed, so IDs can be checked exactly.
  std::uint32_t inputTime() override { return kClickTime; }
  void begin(const std::string& id, const StartupFields& fields) override { begun.push_back({id, fields}); }
  void cancel(const std::string& id) override { cancelled.push_back(id); }

  std::vector<Notice> begun;
  std::vector<std::string> cancelled;
};

std::string field(const StartupFields& fields, const std::string& key) {
  for (const auto& [name, value] : fields)
    if (name == key) return value;
  return "<none>";
}

class StartupNoticeTest : public ::testing::Test {
protected:
  void SetUp() override {
    marker = folder.file("seen");
    program = folder.file("record-startup-id");
    folder.write("record-startup-id", "#!/bin/sh\nprintf '%s' \"${DESKTOP_STARTUP_ID-<none>}\" > '" + marker +
                                          ".tmp' && /bin/mv '" + marker + ".tmp' '" + marker + "'\n");
    // 0700 lets the owner run the script.
    chmod(program.c_str(), 0700);
    // notifier is declared before shell, so it is destroyed after it and outlives the pointer
    // handed over here.
    shell.setStartupNotifier(&notifier);
  }

  // Starts an entry of `program` with the extra `keys`.
  StartResult start(const std::string& keys) {
    // Rewrites the same entry on each call. The keys follow the Exec line, so each start sees only
    // the keys of that call.
    entry = folder.write("editor.desktop", "[Desktop Entry]\nType=Application\nName=Text Editor\n"
                                           "Icon=accessories-text-editor\nExec=" +
                                               program + "\n" + keys);
    return shell.startEntry(entry, "");
  }

  // The DESKTOP_STARTUP_ID the started program saw.
  std::string seenId() {
    // Polls every 20 ms for up to 10 s, since the program runs on its own.
    for (auto waited = 0ms; waited < 10s && !fs::exists(marker); waited += 20ms)
      std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(fs::exists(marker)) << "the program did not run";
    const std::string id = test::fileBytes(marker);
    // Removed so the next call waits for the next start rather than reading this one again.
    fs::remove(marker);
    return id;
  }

  test::TempFolder folder;
  std::string marker, program, entry;
  RecordingNotifier notifier;
  PosixShell shell;
};

TEST_F(StartupNoticeTest, AnEntryThatTakesPartGetsItsIdAndTheDesktopIsToldWhatStarts) {
  ASSERT_TRUE(start("StartupNotify=true\n").started);
  const std::string id = seenId();
  ASSERT_EQ(notifier.begun.size(), 1u);
  EXPECT_EQ(notifier.begun[0].id, id);
  // rfind from position 0 is a prefix test: the ID starts with quillbay-, the process ID and a
  // dash.
  EXPECT_EQ(id.rfind("quillbay-" + std::to_string(getpid()) + "-", 0), 0u) << id;
  // The ID ends with the time from inputTime(), here _TIME4321.
  EXPECT_TRUE(id.ends_with("_TIME" + std::to_string(kClickTime))) << id;
  const StartupFields& fields = notifier.begun[0].fields;
  EXPECT_EQ(field(fields, "NAME"), "Text Editor");
  EXPECT_EQ(field(fields, "BIN"), "record-startup-id");
  EXPECT_EQ(field(fields, "ICON"), "accessories-text-editor");
  // The application ID is the entry's full path.
  EXPECT_EQ(field(fields, "APPLICATION_ID"), entry);
  EXPECT_TRUE(notifier.cancelled.empty());

  // Each start has an ID of its own.
  ASSERT_TRUE(start("StartupNotify=true\n").started);
  const std::string second = seenId();
  // A second start of the same entry gets a different ID.
  EXPECT_NE(second, id);
  ASSERT_EQ(notifier.begun.size(), 2u);
  EXPECT_EQ(notifier.begun[1].id, second);
}

TEST_F(StartupNoticeTest, AnEntryThatDoesNotTakePartGetsNoId) {
  // No StartupNotify key and StartupNotify=false behave the same.
  for (const char* keys : {"", "StartupNotify=false\n"}) {
    ASSERT_TRUE(start(keys).started) << keys;
    EXPECT_EQ(seenId(), "<none>") << keys;
  }
  EXPECT_TRUE(notifier.begun.empty());
}

// A StartupWMClass key alone opens a notice but puts no ID in the program's environment.
TEST_F(StartupNoticeTest, AWindowClassAloneGetsANoticeButNoId) {
  ASSERT_TRUE(start("StartupWMClass=Editor\n").started);
  EXPECT_EQ(seenId(), "<none>");
  ASSERT_EQ(notifier.begun.size(), 1u);
  EXPECT_EQ(field(notifier.begun[0].fields, "WMCLASS"), "Editor");
  EXPECT_TRUE(notifier.cancelled.empty());
}

TEST_F(StartupNoticeTest, AStartThatFailsCancelsItsNotice) {
  // A Path to a folder that does not exist makes the start fail after its notice has begun.
  const std::string nowhere = "Path=" + folder.file("no such folder") + "\n";
  for (const std::string& keys : {"StartupNotify=true\n" + nowhere, "StartupWMClass=Editor\n" + nowhere}) {
    // Cleared per case, so the checks see only this start.
    notifier.begun.clear();
    notifier.cancelled.clear();
    EXPECT_FALSE(start(keys).started) << keys;
    ASSERT_EQ(notifier.begun.size(), 1u) << keys;
    // The one cancel carries the ID that was begun.
    EXPECT_EQ(notifier.cancelled, std::vector<std::string>{notifier.begun[0].id}) << keys;
  }
}

TEST_F(StartupNoticeTest, WithoutANotifierNothingIsAsked) {
  // A shell with no notifier set.
  PosixShell plain;
  entry =
      folder.write("editor.desktop", "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=" + program +
                                         "\nStartupNotify=true\n");
  ASSERT_TRUE(plain.startEntry(entry, "").started);
  EXPECT_EQ(seenId(), "<none>");
}

// Values with a space, a double quote or a backslash are wrapped in double quotes, with each quote
// and backslash escaped. say "hi" becomes "say \"hi\"", and an empty value becomes two quotes.
// Non-ASCII text and = stay bare.
TEST(StartupMessage, ValuesAreQuotedWhereTheyHoldSpacesQuotesOrBackslashes) {
  struct Case {
    std::string value;
    std::string written;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"Text Editor", "\"Text Editor\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\Temp", "\"C:\\\\Temp\""},
      {"", "\"\""},
      {"caf\u00e9=1", "caf\u00e9=1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(startupMessage("new", "id-1", {{"NAME", c.value}}), "new: ID=id-1 NAME=" + c.written)
        << c.value;
  // With no fields, the message is the type, a colon and the ID alone.
  EXPECT_EQ(startupMessage("remove", "quillbay-7-1_TIME0", {}), "remove: ID=quillbay-7-1_TIME0");
}

TEST(StartupMessage, PiecesCarryTheMessageAndItsClosingNulInTwenties) {
  // Lengths around each 20-byte boundary. The closing NUL is always carried, so 19 fits one piece
  // and 20 needs two. 95 plus the NUL is 96 bytes, which takes five pieces, 100 bytes.
  for (const std::size_t length : {0u, 1u, 19u, 20u, 21u, 39u, 40u, 95u}) {
    std::string message;
    for (std::size_t i = 0; i < length; ++i) message += static_cast<char>('a' + i % 26);
    const auto pieces = startupMessagePieces(message);
    EXPECT_EQ(pieces.size(), length / 20 + 1) << length;
    std::string joined;
    for (const auto& piece : pieces) joined.append(piece.data(), piece.size());
    EXPECT_EQ(joined.substr(0, length), message) << length;
    // Everything after the message is NUL: the closing NUL plus the padding of the last piece.
    EXPECT_EQ(joined.substr(length), std::string(joined.size() - length, '\0')) << length;
  }
}

} // namespace
} // namespace qb
