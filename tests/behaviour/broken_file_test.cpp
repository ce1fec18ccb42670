// A settings file that breaks under the running bar (deleted, replaced by
// something that is no file, emptied of the bar's keys, grown far too large)
// is not read into the bar: it keeps what it shows, tells the user once, and
// the next save puts its state back; a file put back is read as put back.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

namespace fs = std::filesystem;

class BrokenFile : public BarFixture {
protected:
  void startBar() {
    writeSettings({"[Options]", "SectionNum=3", "HomeSection=2", "Section1Name=Work", "Section2Name=Play",
                   "Section3Name=Tools", "[Buttons]",
                   "Button1=/bin/a\xFF"
                   "1\xFF\xFF"
                   "Aa\xFF",
                   "Button2=/bin/b\xFF"
                   "2\xFF\xFF"
                   "Bb\xFF",
                   "Button3=/bin/c\xFF"
                   "3\xFF\xFF"
                   "Cc\xFF"});
    run("start\n");
  }
  // The bar shows the three sections and buttons it started with.
  void expectBarAsStarted() {
    Module1& m = module();
    EXPECT_EQ(m.SectionCount, 3);
    EXPECT_EQ(m.SectionName[2], "Tools");
    EXPECT_EQ(bar().sectionButton(2).Caption(), "Tools");
    EXPECT_EQ(m.ButtonCount, 3);
    EXPECT_EQ(m.ButtonPath[2], "/bin/c");
    EXPECT_EQ(m.HomeSection, 2);
  }
  // The file in the folder is a regular one and holds the bar as started.
  void expectFileAsStarted() {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pathOf("Quillbay.ini"))));
    const std::string bytes = readFile("Quillbay.ini");
    for (const char* line : {"\r\nSectionNum=3\r\n", "\r\nSection3Name=Tools\r\n", "\r\nHomeSection=2\r\n",
                             "\r\nButton3=/bin/c\xFF"
                             "3\xFF\xFF"
                             "Cc\xFF\r\n"})
      EXPECT_NE(bytes.find(line), std::string::npos) << line << " in " << bytes;
  }
  static std::ptrdiff_t messages(const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.starts_with("msgbox "); });
  }
  void replaceFile(const std::function<void(const std::string&)>& put) {
    fs::remove_all(pathOf("Quillbay.ini"));
    put(pathOf("Quillbay.ini"));
  }
};

struct Breakage {
  const char* what;
  std::function<void(const std::string&)> put; // what now stands at the path
  const char* told;                            // the start of the message
  bool replacedAtClose;                        // else what stands there stays
};

const std::string kTooLarge(ProfileStore::kLargestFile + 1, ';');

const Breakage kBreakages[] = {
    {"deleted", [](const std::string&) {}, "Quillbay.ini was deleted while the bar ran.", true},
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "Something that is not a file now stands where Quillbay.ini belongs.", true},
    {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "Something that is not a file now stands where Quillbay.ini belongs.", true},
    {"a loop of links",
     [](const std::string& p) {
       fs::create_symlink(p + ".other", p);
       fs::create_symlink(p, p + ".other");
     },
     "Something that is not a file now stands where Quillbay.ini belongs.", true},
    {"a folder", [](const std::string& p) { fs::create_directory(p); },
     "A folder now stands where Quillbay.ini belongs.", false},
    {"a file of none of the bar's keys",
     [](const std::string& p) { std::ofstream(p, std::ios::binary) << "[Other]\r\nName=value\r\n"; },
     "Quillbay.ini no longer holds any of the bar's sections or buttons.", true},
    {"an emptied file", [](const std::string& p) { std::ofstream(p, std::ios::binary) << ""; },
     "Quillbay.ini no longer holds any of the bar's sections or buttons.", true},
    {"a file far too large",
     [](const std::string& p) {
       std::ofstream(p, std::ios::binary) << "[Options]\r\nSectionNum=1\r\n" + kTooLarge;
     },
     "Quillbay.ini has grown larger than 8 MB", false},
};

TEST_F(BrokenFile, IsNotReadIntoTheBarWhichTellsOnceAndSavesItsStateBack) {
  for (const Breakage& c : kBreakages) {
    SCOPED_TRACE(c.what);
    restart();
    startBar();
    replaceFile(c.put);
    const auto noticed = run("changed Quillbay.ini\n");
    EXPECT_EQ(messages(noticed), 1) << transcript();
    EXPECT_TRUE(std::any_of(noticed.begin(), noticed.end(), [&](const std::string& line) {
      return line.starts_with(std::string("msgbox \"") + c.told);
    })) << transcript();
    expectBarAsStarted();
    // Told once: a second notice, or an action, says nothing more of it.
    EXPECT_EQ(messages(run("changed Quillbay.ini\nsectionButton_Click 1\n")), 0) << transcript();
    expectBarAsStarted();
    const fs::file_type before = fs::symlink_status(pathOf("Quillbay.ini")).type();
    run("close\n");
    if (c.replacedAtClose) {
      expectFileAsStarted();
    } else {
      EXPECT_EQ(fs::symlink_status(pathOf("Quillbay.ini")).type(), before);
    }
    EXPECT_EQ(fs::status("/dev/zero").type(), fs::file_type::character);
    fs::remove_all(pathOf("Quillbay.ini"));
    fs::remove(pathOf("Quillbay.ini.other"));
  }
}

TEST_F(BrokenFile, ADeletedFilePutBackIsReadAsPutBack) {
  startBar();
  fs::remove(pathOf("Quillbay.ini"));
  run("changed Quillbay.ini\n");
  writeSettings({"[Options]", "SectionNum=1", "Section1Name=Back", "[Buttons]",
                 "Button1=/bin/z\xFF"
                 "1\xFF\xFF\xFF"});
  const auto lines = run("changed Quillbay.ini\n");
  EXPECT_EQ(messages(lines), 0) << transcript();
  EXPECT_EQ(module().SectionCount, 1);
  EXPECT_EQ(module().SectionName[0], "Back");
  EXPECT_EQ(module().ButtonCount, 1);
  run("close\n");
  EXPECT_NE(readFile("Quillbay.ini").find("Section1Name=Back"), std::string::npos);
  EXPECT_EQ(readFile("Quillbay.ini").find("Tools"), std::string::npos);
}

TEST_F(BrokenFile, AFileDeletedJustBeforeTheCloseIsWrittenWhole) {
  // No notice has come yet: the close's own save finds the file gone.
  startBar();
  fs::remove(pathOf("Quillbay.ini"));
  run("close\n");
  expectFileAsStarted();
}

TEST_F(BrokenFile, AFileBrokenBeforeAnActionsReadBackKeepsTheBar) {
  // A section's size read back from a file that holds nothing of the bar
  // would show it empty.
  startBar();
  writeFile("Quillbay.ini", "[Other]\r\n");
  run("set MenuIndex 2\nSmallIcons_Click\n");
  expectBarAsStarted();
  expectFileAsStarted();
}

TEST_F(BrokenFile, AFileFarTooLargeAtTheStartIsNeitherReadNorWrittenOver) {
  const std::string bytes = "[Options]\r\nSectionNum=2\r\n" + kTooLarge;
  writeFile("Quillbay.ini", bytes);
  const auto lines = run("start\n");
  EXPECT_TRUE(contains(lines,
                       "msgbox \"Quillbay.ini is larger than 8 MB, far larger than any settings of the bar, "
                       "and is not read.\\x0A\\x0AThe bar starts without it and does not write over "
                       "it.\" ok \"Ostra Quillbay\" -> ok"))
      << transcript();
  EXPECT_EQ(module().SectionCount, 1);
  EXPECT_EQ(module().profile.parseCount(), 0u);
  run("answer input Games\naddsection_Click\nclose\n");
  EXPECT_EQ(readFile("Quillbay.ini"), bytes);
}

TEST_F(BrokenFile, MovesWaitingInEditModeThatAHandEditDropsAreTold) {
  startBar();
  run("sectionButton_Click 2\nreOrgBut_Click\ndrag buttonObj(2) sectionButton(0)\n");
  writeSettings({"[Options]", "SectionNum=1", "Section1Name=Edited"});
  const auto lines = run("changed Quillbay.ini\n");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("msgbox \"Quillbay.ini was changed outside the bar while buttons moved in edit "
                            "mode were not saved yet.");
  })) << transcript();
  EXPECT_EQ(module().SectionName[0], "Edited");
  // Without a move waiting, an edit in edit mode is taken in without a word.
  writeSettings({"[Options]", "SectionNum=1", "Section1Name=Again"});
  EXPECT_EQ(messages(run("changed Quillbay.ini\n")), 0) << transcript();
}

} // namespace
} // namespace qb::testing_support
