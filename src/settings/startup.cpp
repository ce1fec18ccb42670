// Start-up and shut-down of the bar.

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/convert_notice.h"
#include "settings/module1.h"
#include "settings/records.h"
#include "settings/splash.h"
#include "window/frmtray.h"

namespace qb {

namespace {

// From the temporary-file clean-up on, a failing start-up step is abandoned
// and the next one runs, so the window is shown whatever the file holds.
template <class Step> void ignoringErrors(Module1& m, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    if (m.forms.faultReporter) m.forms.faultReporter(std::string("start-up step abandoned: ") + e.what());
  }
}

} // namespace

void Form1::registerStartupHandlers() {
  on("Form_Load", [this] { Form_Load(); });
  on("Form_Unload", [this] { Form_Unload(); });
}

void Form1::Form_Load() {
  if (m.platform.instance.previousInstance()) {
    // This copy gives up the title so that activating by title finds the
    // running one; then it ends without loading, showing or writing anything.
    const std::string runningTitle = kAppTitle;
    m.AppTitle = "... duplicate instance.";
    setCaption(m.AppTitle);
    m.platform.instance.activate(runningTitle);
    m.ended = true;
    m.platform.loop.quit();
    return;
  }
  IsNT = (m.platform.session.version() & 0x80000000u) == 0 ? 1 : 0;
  m.HomeSection = 1;
  m.StartUp();
}

void Module1::StartUp() {
  Form1& form = form1();

  // Ejectable drives, in drive-list order; the first is shown.
  EjectIndex = 0;
  RefreshEjectDrives(true);

  ignoringErrors(*this, [&] { DeleteTempFiles(); });
  // Copies of the settings file left by a save that a crash cut short.
  ignoringErrors(*this, [&] { profile.removeStaleTemporaries(settingsPath()); });
  // Shortcut copies of a drop that a crash cut short.
  ignoringErrors(*this, [&] { SettlePendingCopies(); });
  ignoringErrors(*this, [&] {
    for (std::size_t i = 0; i < 12; ++i) SectionSize[i] = -1;
  });
  ignoringErrors(*this, [&] {
    SettingsLoaded = 0;
    platform.loop.yield();
    // A bar with buttons draws their icons for its first paint: what drawing
    // them needs is made ready over the pauses from here on (not before the
    // yield, whose round trip to the window system it would hold up).
    ignoringErrors(*this, [&] {
      if (!ended && parseButtonRecord(ReadKey("Buttons", "Button1", "", kRecordBuffer)))
        platform.icons.prepare();
    });
    platform.loop.sleep(5);
  });
  // A close that came during a yield has ended the program: nothing more is
  // loaded or shown.
  if (ended) return;
  if (findOldSettings() && !OldFileWasConverted()) {
    ignoringErrors(*this, [&] {
      convertNotice().Show();
      platform.loop.sleep(5);
      platform.loop.yield();
    });
    if (!ended) ignoringErrors(*this, [&] { ConvertOldSettings(); });
    ignoringErrors(*this, [&] { convertNotice().Unload(); });
  } else {
    ignoringErrors(*this, [&] { LoadSettings(); });
  }
  ignoringErrors(*this, [&] { splash().Unload(); });
  if (ended) return;
  ignoringErrors(*this, [&] { SettingsLoaded = 1; });
  ignoringErrors(*this, [&] {
    AppTitle = kAppTitle;
    form.setCaption(AppTitle);
  });
  ignoringErrors(*this, [&] { tray().Load(); });
  ignoringErrors(*this, [&] { form.Show(); });
  // The keyboard starts where a summons puts it, not on the window's first
  // control in creation order.
  ignoringErrors(*this, [&] { form.FocusFirstButton(); });
  ignoringErrors(*this, [&] { LinkCopyCounter = 1; });
}

// A bar left wholly off its monitor to the left, above or below (a stale or
// hand-edited position) comes back 100 twips inside the edge it went past, as
// the layout brings back one beyond the right edge. A bar on no monitor
// counts as standing on the primary one.
void Module1::BringBackOnScreen() {
  Form1& form = form1();
  constexpr double kMargin = 100;
  const ScreenRect screen = form.Screen();
  if (form.Left() + form.Width() <= screen.Left) form.setLeft(screen.Left + kMargin);
  if (form.Top() + form.Height() <= screen.Top)
    form.setTop(screen.Top + kMargin);
  else if (form.Top() >= screen.Bottom())
    form.setTop(std::max(screen.Top + kMargin, screen.Bottom() - form.Height() - kMargin));
}

void Module1::ActivatedByLaterCopy(const std::string& title) {
  if (title != AppTitle) return;
  // The user's summons, as a click on the tray icon is.
  const Forms::Action action(forms);
  tray().BringBack();
  // Before start-up has shown the bar there is nothing to focus yet.
  if (!tray().Loaded() || ended) return;
  // The keyboard on the open section's first button, or on its section
  // button when it has none: where a reader starts.
  form1().FocusFirstButton();
}

bool Module1::ToggledByLaterCopy(const std::string& title, bool inFront) {
  if (title != AppTitle) return false;
  const Forms::Action action(forms);
  Form1& bar = form1();
  if (inFront && tray().Loaded() && bar.Visible() && bar.WindowState() != 1 && WindowShade == 0) {
    bar.Form_Click();
    return false;
  }
  ActivatedByLaterCopy(title);
  return true;
}

void Module1::DeleteTempFiles() {
  // Without a TEMP folder nothing is deleted: falling back to another folder
  // would delete files in a place the user never named.
  const auto temp = platform.environment.get("TEMP");
  if (!temp || temp->empty()) return;
  platform.files.deleteMatching(*temp, "~*.tmp");
}

void Module1::LoadOptions() {
  auto flag = [&](const char* key, const char* defaultValue) {
    return roundToInt16(leadingNumber(ReadOption(key, defaultValue)));
  };
  EnableSound = flag("EnableSound", "1");
  EnableColors = flag("EnableColors", "0");
  EnableOnTop = flag("EnableOnTop", "0");
  EnableHide = flag("EnableHide", "0");
  EnableShade = flag("EnableShade", "0");
  EnableSystemButtons = flag("EnableSystemButtons", "1");
  SetOnTop(form1(), EnableOnTop != 0);
}

void Module1::ShowWelcome() {
  splash().Show();
  platform.loop.yield();
  platform.loop.yield();
  platform.loop.sleep(5);
  platform.loop.yield();
  platform.loop.yield();
  if (ended) return;
  PlaySoundCue("welcome", false);
}

void Module1::LoadSettings() {
  Form1& form = form1();
  // What is read from here on is what the bar holds.
  profile.settle(settingsPath());
  if (profile.readFailure(settingsPath()) == EFBIG)
    platform.dialogs.messageBox(
        withArguments(tr("%s is larger than 8 MB, far larger than any settings of the bar, and is not "
                         "read.\n\nThe bar starts without it and does not write over it."),
                      {kSettingsFileName}),
        MessageStyle::Ok, kAppTitle);
  // Each stretch of reads with no event loop inside looks at the file once;
  // the welcome window and the shade run the loop.
  std::optional<ProfileReads> reads(std::in_place, profile, settingsPath());
  LoadOptions();
  reads.reset();

  if (SettingsLoaded == 0) ShowWelcome();
  if (ended) return;
  reads.emplace(profile, settingsPath());

  const std::string ejectDefault = trimSpaces(ReadOption("EjectDefault", "a"));
  EjectIndex = 0;
  if (!ejectDefault.empty()) {
    const std::string wanted = toLowerAscii(firstChars(ejectDefault, 1));
    for (int i = 0; i < EjectDriveCount; ++i) {
      if (toLowerAscii(firstChars(EjectDrives[static_cast<std::size_t>(i)], 1)) == wanted) {
        EjectIndex = static_cast<std::int16_t>(i);
        break;
      }
    }
  }
  form.MinBut().setCaption(EjectDrives[static_cast<std::size_t>(EjectIndex)]);

  form.setLeft(leadingNumber(ReadOption("WindowLeft", "10")));
  form.setTop(leadingNumber(ReadOption("WindowTop", "10")));
  form.setWidth(leadingNumber(ReadOption("WindowWidth", "2500")));
  form.setHeight(leadingNumber(ReadOption("WindowHeight", "5000")));

  WindowShade = roundToInt16(leadingNumber(ReadOption("WindowShade", "0")));
  WindowShadeMode = roundToInt16(leadingNumber(ReadOption("WindowShadeMode", "0")));
  LoadHomeAndFonts();
  if (WindowShade == 0) BringBackOnScreen();

  SavedHeight = roundToInt32(form.Height());
  SavedWidth = roundToInt32(form.Width());
  SavedLeft = roundToInt32(form.Left());
  SavedTop = roundToInt32(form.Top());

  CurrentSection = 1;
  LoadSections();
  LoadButtons();
  reads.reset();

  ArrangeAsSaved();
}

void Module1::ArrangeAsSaved() {
  Form1& form = form1();
  // A bar saved shaded comes up shaded again, without the shade cue.
  if (WindowShade != 0) {
    const std::int16_t sound = EnableSound;
    EnableSound = 0;
    WindowShade = 0;
    form.ArrangeButtons();
    ShadeToggle();
    EnableSound = sound;
  } else {
    form.ArrangeButtons();
  }
}

void Module1::LoadHomeAndFonts() {
  auto integer = [&](const char* key, const char* defaultValue) {
    return roundToInt16(leadingNumber(ReadOption(key, defaultValue)));
  };
  EjectAll = integer("EjectAll", "0");
  UseHomeSection = integer("UseHomeSection", "1");
  HomeSection = integer("HomeSection", "0");
  sFontName = trimSpaces(ReadOption("sFontName", ""));
  sFontSize = integer("sFontSize", "8");
  sFontBold = integer("sFontBold", "0");
  sFontItalic = integer("sFontItalic", "0");
  bFontName = trimSpaces(ReadOption("bFontName", ""));
  bFontSize = integer("bFontSize", "8");
  bFontBold = integer("bFontBold", "0");
  bFontItalic = integer("bFontItalic", "0");
}

void Form1::Form_Unload() {
  // The options panel stores what the user ticked in it, as it does on any
  // closing, before the settings are saved.
  m.CloseOptionsPanel();
  // Closed during start-up, before the settings were loaded: the model does
  // not hold the file yet, and saving it would overwrite what the user kept.
  m.ending = true;
  if (m.SettingsLoaded != 0) {
    m.SaveSettings();
    if (m.ButtonsMoved)
      m.SaveButtons();
    else
      m.SaveSettings();
  }
  m.tray().Unload();
  m.DeleteTempFiles();
  m.ended = true;
  m.platform.loop.quit();
}

} // namespace qb
