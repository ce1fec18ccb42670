/*
 * Tests InstalledApps, which reads desktop entries from an ordered list of application folders and
 * finds the entry that starts a given program, along with applicationFolders, which builds that
 * list from the data-folder environment variables, and shownInDesktops. The fixture puts small
 * executable scripts in a temporary bin folder placed first on PATH, and writes entries under
 * "user" and "system" data folders inside the same temporary folder. Each test writes its entries
 * before it builds or queries an InstalledApps. The last test rewrites, adds and removes entries
 * between queries on one object, to show that later calls see the changes.
 */
#include "platform/posix/installed_apps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace qb {
namespace {

using test::TempFolder;

// Sets an environment variable for one test and puts it back after.
class ScopedEnv {
public:
  // The old value is kept only when the variable was set, so the destructor can tell "unset" (an
  // empty optional) from "set to an empty string" and either restore the value or unset the
  // variable.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Copying is deleted so that two destructors never restore the same variable.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  // Keeps the caller's pointer, not a copy; each caller here passes a string literal, which
  // outlives the object.
  const char* name_;
  std::optional<std::string> old_;
};

class InstalledAppsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(bin());
    // Each name gets a shell script that the owner may run, so it counts as a program on PATH; the
    // names match the Exec and TryExec values of the entries the tests write.
    for (const char* name : {"xterm", "prog", "tool", "wrapper", "editor", "gone", "lonely", "shown"}) {
      const std::string program = folder.write("bin/" + std::string(name), "#!/bin/sh\n");
      std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // A symbolic link to xterm, so one case can check that a program reached through a link still
    // finds xterm's entry.
    std::filesystem::create_symlink(bin() + "/xterm", bin() + "/xterm-link");
  }

  std::string bin() const { return folder.file("bin"); }

  // A desktop entry in the data folder `data` ("user" or "system").
  void entry(const std::string& data, const std::string& name, const std::string& lines) {
    // Makes the vendor subfolder every time, so entries named "vendor/..." have a parent and the
    // applications folder itself exists.
    std::filesystem::create_directories(folder.file(data + "/applications/vendor"));
    folder.write(data + "/applications/" + name, "[Desktop Entry]\n" + lines);
  }

  TempFolder folder;
  // Declared after `folder`, so the folder exists when this initializer calls folder.file. Because
  // members are destroyed in reverse order, PATH is restored before the folder is removed.
  ScopedEnv path{"PATH", folder.file("bin") + ":/usr/bin:/bin"};
};

TEST_F(InstalledAppsTest, AProgramFindsTheEntryThatStartsIt) {
  entry("system", "xterm.desktop", "Type=Application\nName=XTerm\nExec=xterm\nIcon=xterm-color\n");
  entry("system", "prog.desktop",
        "Type=Application\nName=Prog\nExec=env LANG=C -u DISPLAY FOO=bar prog %U\nIcon=prog-icon\n");
  entry("system", "tool.desktop",
        "Type=Application\nName=Tool\nTryExec=tool\nExec=sh -c \"tool --fast\"\nIcon=tool-icon\n");
  entry("system", "wrapper.desktop",
        "Type=Application\nName=Work\nExec=" + bin() + "/wrapper --profile work %F\nIcon=wrapper-work\n");
  // An entry the wrapper merely starts is not the wrapper's.
  entry("system", "org.example.Game.desktop",
        "Type=Application\nName=Game\nExec=wrapper run org.example.Game\nIcon=game\n");
  // Of two entries for one program, the one that starts it as it is.
  entry("system", "editor-window.desktop",
        "Type=Application\nName=New window\nExec=editor --new-window\nIcon=editor-window\n");
  entry("system", "vendor/editor.desktop", "Type=Application\nName=Editor\nExec=editor %F\nIcon=editor\n");
  entry("system", "gone.desktop", "Type=Application\nName=Gone\nExec=gone\nIcon=gone\nHidden=true\n");
  entry("system", "link.desktop", "Type=Link\nName=Site\nURL=https://example.org\nExec=lonely\nIcon=web\n");
  entry("system", "shown.desktop", "Type=Application\nName=System\nExec=shown\nIcon=system-shown\n");
  // The user's entry hides the system's of the same id.
  entry("user", "shown.desktop",
        "Type=Application\nName=Mine\nExec=shown\nIcon=user-shown\nNoDisplay=true\n");

  // The user folder comes first; the "user's entry" case expects its shown.desktop to win over the
  // system one with the same id.
  InstalledApps apps({folder.file("user/applications"), folder.file("system/applications")});
  struct Case {
    const char* what;
    std::string program;
    const char* icon; // null: no entry starts it
  };
  // Traced cases: "env LANG=C -u DISPLAY FOO=bar prog %U" must lead to prog, so env, its
  // assignments, -u and the operand of -u are skipped. The Game entry's "wrapper run ..." must not
  // win over the wrapper's own entry. tool.desktop runs "sh -c", yet only tool (its TryExec)
  // matches, not sh.
  for (const Case& c : {Case{"Exec program on PATH", bin() + "/xterm", "xterm-color"},
                        Case{"a link to the program", bin() + "/xterm-link", "xterm-color"},
                        Case{"a bare name", "xterm", "xterm-color"},
                        Case{"Exec with env and its settings", bin() + "/prog", "prog-icon"},
                        Case{"TryExec", bin() + "/tool", "tool-icon"},
                        Case{"a wrapper with arguments", bin() + "/wrapper", "wrapper-work"},
                        Case{"the entry without arguments first", bin() + "/editor", "editor"},
                        Case{"the user's entry", bin() + "/shown", "user-shown"},
                        Case{"a hidden entry", bin() + "/gone", nullptr},
                        Case{"an entry of another type", bin() + "/lonely", nullptr},
                        Case{"no entry", "/usr/bin/no-such-program-here", nullptr},
                        Case{"sh, which an entry only wraps", "sh", nullptr}}) {
    const std::optional<InstalledApp> found = apps.starting(c.program);
    if (!c.icon) {
      // On a wrong match, prints the path of the entry that was found.
      EXPECT_FALSE(found) << c.what << ": " << (found ? found->entry : "");
      continue;
    }
    ASSERT_TRUE(found) << c.what;
    EXPECT_EQ(found->icon, c.icon) << c.what;
  }
  const auto shown = apps.starting(bin() + "/shown");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->name, "Mine");
  // Found through starting(), yet not listed, because the user's entry that hides the system one
  // sets NoDisplay=true.
  EXPECT_FALSE(shown->listed);
  // Eight of the eleven entry files: the hidden one, the Type=Link one and the system
  // shown.desktop hidden by the user's are all left out of all().
  EXPECT_EQ(apps.all().size(), 8u);
}

TEST_F(InstalledAppsTest, TheFoldersComeFromTheDataFolderVariables) {
  {
    ScopedEnv home("XDG_DATA_HOME", folder.file("user"));
    // The empty element between "::" is skipped, so the expected list has three folders, with
    // XDG_DATA_HOME's first.
    ScopedEnv dirs("XDG_DATA_DIRS", folder.file("a") + "::" + folder.file("b"));
    EXPECT_EQ(applicationFolders(),
              (std::vector<std::string>{folder.file("user/applications"), folder.file("a/applications"),
                                        folder.file("b/applications")}));
  }
  // Set but empty counts as unset here: the home folder falls back to HOME/.local/share, and the
  // data dirs fall back to /usr/local/share and /usr/share.
  ScopedEnv home("XDG_DATA_HOME", "");
  ScopedEnv user("HOME", folder.file("home"));
  ScopedEnv dirs("XDG_DATA_DIRS", "");
  EXPECT_EQ(applicationFolders(),
            (std::vector<std::string>{folder.file("home/.local/share/applications"),
                                      "/usr/local/share/applications", "/usr/share/applications"}));

  // Read from a private data folder.
  ScopedEnv privateDirs("XDG_DATA_DIRS", folder.file("system"));
  entry("system", "xterm.desktop", "Type=Application\nName=XTerm\nExec=xterm\nIcon=xterm-color\n");
  // Built with no folders, it takes them from the same variables, so the entry under the private
  // XDG_DATA_DIRS is found and its full path is reported.
  InstalledApps apps;
  ASSERT_TRUE(apps.starting(bin() + "/xterm"));
  EXPECT_EQ(apps.starting(bin() + "/xterm")->entry, folder.file("system/applications/xterm.desktop"));
}

TEST(ShownInDesktops, TheFirstCurrentDesktopEitherListNamesDecides) {
  struct Case {
    const char* only;
    const char* never;
    const char* current;
    bool shown;
  };
  // XDG_CURRENT_DESKTOP is split at ':' and the lists at ';', and a trailing ';' is optional
  // ("GNOME" works too). For "ubuntu:GNOME", with OnlyShowIn=ubuntu; and NotShowIn=GNOME;, ubuntu
  // is named first and matches OnlyShowIn, so the entry is shown. With no current desktop, any
  // OnlyShowIn list hides the entry.
  for (const Case& c :
       {Case{"", "", "", true}, Case{"", "", "LXQt", true}, Case{"GNOME;", "", "LXQt", false},
        Case{"GNOME;LXQt;", "", "LXQt", true}, Case{"GNOME;", "", "", false},
        Case{"", "LXQt;", "LXQt", false}, Case{"", "KDE;", "LXQt", true},
        Case{"", "GNOME;", "ubuntu:GNOME", false}, Case{"ubuntu;", "GNOME;", "ubuntu:GNOME", true},
        Case{"", "GNOME", "GNOME-Flashback:GNOME", false}}) {
    EXPECT_EQ(shownInDesktops(c.only, c.never, c.current), c.shown)
        << c.only << " / " << c.never << " in " << c.current;
  }
}

// The menu of the desktop running leaves out the entries of other desktops
// and those that ask not to be shown; the chooser lists what the menu does.
TEST_F(InstalledAppsTest, OnlyTheEntriesTheDesktopsMenuShowsAreListed) {
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "LXQt");
  entry("system", "plain.desktop", "Type=Application\nName=Plain\nExec=prog\n");
  entry("system", "gnome.desktop", "Type=Application\nName=Saver\nExec=prog\nOnlyShowIn=GNOME;\n");
  entry("system", "lxqt.desktop", "Type=Application\nName=Panel\nExec=prog\nOnlyShowIn=GNOME;LXQt;\n");
  entry("system", "notlxqt.desktop", "Type=Application\nName=Other\nExec=prog\nNotShowIn=LXQt;\n");
  entry("system", "nodisplay.desktop", "Type=Application\nName=Quiet\nExec=prog\nNoDisplay=true\n");
  entry("system", "hidden.desktop", "Type=Application\nName=Gone\nExec=prog\nHidden=true\n");
  // All six entries run prog; they differ only in the keys that decide whether the entry is
  // listed.
  InstalledApps apps({folder.file("system/applications")});
  std::vector<std::string> listed;
  for (const InstalledApp& app : apps.all())
    if (app.listed) listed.push_back(app.name);
  std::sort(listed.begin(), listed.end());
  // Plain has no restriction and Panel names LXQt in OnlyShowIn; GNOME-only, NotShowIn=LXQt and
  // NoDisplay entries stay in all() but are not listed.
  EXPECT_EQ(listed, (std::vector<std::string>{"Panel", "Plain"}));
  EXPECT_EQ(apps.all().size(), 5u); // the hidden entry is none at all
}

// A program installed or removed while the bar runs is seen at the next use:
// in the folder, in a folder below it, or in a folder made since.
TEST_F(InstalledAppsTest, TheEntriesAreReadAgainWhenTheirFoldersOrTheyChange) {
  entry("system", "xterm.desktop", "Type=Application\nName=XTerm\nExec=xterm\n");
  // Folders and entries last changed an hour ago, as those of an installed
  // system.
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  // The folders and the first entry are dated an hour back, so every later write gives a time
  // different from the one recorded at the first read, even on a file system with coarse
  // timestamps.
  for (const char* changed :
       {"system/applications", "system/applications/vendor", "system/applications/xterm.desktop"})
    std::filesystem::last_write_time(folder.file(changed), anHourAgo);
  InstalledApps apps({folder.file("user/applications"), folder.file("system/applications")});
  ASSERT_EQ(apps.all().size(), 1u);
  EXPECT_FALSE(apps.starting(bin() + "/tool"));
  // An entry edited in place is read again, though its folder is unchanged.
  entry("system", "xterm.desktop", "Type=Application\nName=Terminal\nExec=xterm\n");
  // Puts the folder's time back, so only the entry's own time shows the edit.
  std::filesystem::last_write_time(folder.file("system/applications"), anHourAgo);
  EXPECT_EQ(apps.all().front().name, "Terminal");

  // A new file changes the folder's time, and the next all() picks it up.
  entry("system", "tool.desktop", "Type=Application\nName=Tool\nExec=tool\nIcon=tool-icon\n");
  EXPECT_EQ(apps.all().size(), 2u);
  ASSERT_TRUE(apps.starting(bin() + "/tool"));
  EXPECT_EQ(apps.starting(bin() + "/tool")->icon, "tool-icon");

  // Written in the vendor subfolder, whose time was also set back, so a change below the top
  // folder must be noticed.
  entry("system", "vendor/editor.desktop", "Type=Application\nName=Editor\nExec=editor\n");
  EXPECT_EQ(apps.all().size(), 3u);
  // user/applications did not exist when apps was built; entry() creates it now, and the next call
  // must read it.
  entry("user", "prog.desktop", "Type=Application\nName=Prog\nExec=prog\n");
  EXPECT_EQ(apps.all().size(), 4u);

  // A removed entry drops out of both all() and starting(), while the edited xterm entry keeps its
  // new name.
  std::filesystem::remove(folder.file("system/applications/tool.desktop"));
  EXPECT_EQ(apps.all().size(), 3u);
  EXPECT_FALSE(apps.starting(bin() + "/tool"));
  EXPECT_EQ(apps.starting(bin() + "/xterm")->name, "Terminal");
}

} // namespace
} // namespace qb
