// The about window: the program's name and version, the quick help that the
// "Help" button rolls open and closed, and the "Tour" button.

#include "help/about.h"

#include "bar/form1.h"
#include "help/tour.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// Measures are in twips. The window is designed at the expanded height so that every help line has
// its place, and Form_Load then cuts it to the collapsed height, which hides the lines below it.
constexpr double kWidth = 4215;
constexpr double kCollapsedHeight = 1815;
constexpr double kExpandedHeight = 5850;
constexpr int kRollStep = 200;
constexpr int kRollSleepMilliseconds = 5;
// The about window is centred as if it were this high, whatever its height.
constexpr double kCentringHeight = 5500;
constexpr int kEscapeKey = 27;

constexpr double kLineLeft = 150;
constexpr double kContinuationIndent = 90;
constexpr double kLineHeight = 195;

// One line of the quick help: its top in twips, and whether it continues the line before, which
// indents it by kContinuationIndent.
struct HelpLine {
  double top;
  bool continuation;
  const char* text;
};

constexpr HelpLine kHelpLines[] = {
    {1950, false, trLater("- Drag and Drop files below the section button(s)")},
    {2130, true, trLater("to create buttons for them")},
    {2400, false, trLater("- Right-click on sections and buttons for options")},
    {2670, false, trLater("- Create up to 12 sections && 200 total buttons")},
    {2955, false, trLater("- For objects other than programs and documents,")},
    {3135, true, trLater("try creating a shortcut to it, drag that to the")},
    {3330, true, trLater("Quillbay, then delete the shortcut if you like")},
    {3630, false, trLater("- Drag document(s) onto buttons to launch")},
    {3930, false, trLater("- Drag files && folders onto buttons that are drives or")},
    {4110, true, trLater("folders, and Quillbay will copy them for you!")},
    {4410, false, trLater("- WindowShade - Click any empty window area")},
    {4725, false, trLater("- Click the tray icon to bring up Quillbay")},
    {5025, false, trLater("- Control-Click a button to keep Quillbay visible")},
    {5205, true, trLater("(When auto-windowshade is turned on)")},
};

// Gives a label Arial type, its font size and weight, and its place, then returns the control so
// that its caption can be set in the same statement.
Control& label(Control& control, double left, double top, double width, double height, double points,
               bool bold) {
  control.setFontName("Arial");
  control.setFontSize(points);
  control.setFontBold(bold);
  control.setLeft(left);
  control.setTop(top);
  control.setWidth(width);
  control.setHeight(height);
  return control;
}

} // namespace

frmAbout::frmAbout(Module1& module, Forms& forms) : Form(forms, "frmAbout"), m(module) {
  on("Form_Load", [this] { Form_Load(); });
  on("Form_KeyDown", HandlerShape::Key, false,
     [this](const EventArgs& a) { Form_KeyDown(a.keyCode, a.shift); });
  on("Command1_Click", [this] { Command1_Click(); });
  on("Command3_Click", [this] { Command3_Click(); });
}

void frmAbout::design() {
  setBorder(Border::FixedToolWindow);
  setShowInTaskbar(false);
  setDesignGeometry(0, 0, kWidth, kExpandedHeight);
  setDesignCaption(m.tr(" About..."));

  label(add(ControlKind::Label, "Label1"), 1035, 135, 1290, 240, 8, true).setCaption(kAppTitle);
  label(add(ControlKind::Label, "Label2"), 2340, 135, 1650, 240, 8, false)
      .setCaption(withArguments(m.tr("Version %s"), {kVersion}));

  Control& tour = add(ControlKind::CommandButton, "Command3");
  tour.setCaption(m.tr("Tour"));
  tour.setLeft(2970);
  tour.setTop(1065);
  tour.setWidth(495);
  tour.setHeight(345);
  Control& help = add(ControlKind::CommandButton, "Command1");
  help.setCaption(m.tr("Help"));
  help.setLeft(3465);
  help.setTop(1065);
  help.setWidth(525);
  help.setHeight(345);
  for (Control* button : {&tour, &help}) {
    button->setFontName("Arial");
    button->setFontSize(8);
  }

  label(add(ControlKind::Label, "Label3"), kLineLeft, 1620, kWidth - 2 * kLineLeft, 240, 8, true)
      .setCaption(m.tr("Quick-Help..."));
  // Each help line becomes a "helpLine" control indexed in table order. Its width runs from its
  // own left edge to kLineLeft short of the window's right side, so a continuation is narrower by
  // its indent: left 150 + 90 = 240, width 4215 - 150 - 240 = 3825.
  int index = 0;
  for (const HelpLine& line : kHelpLines) {
    const double left = kLineLeft + (line.continuation ? kContinuationIndent : 0);
    label(add(ControlKind::Label, "helpLine", index++), left, line.top, kWidth - kLineLeft - left,
          kLineHeight, 7, false)
        .setCaption(m.tr(line.text));
  }
}

void frmAbout::Form_Load() {
  setHeight(kCollapsedHeight);
}

void frmAbout::Form_KeyDown(int KeyCode, int) {
  if (KeyCode == kEscapeKey) Unload();
}

void frmAbout::Command1_Click() {
  m.PlaySoundCue("scroll", false);
  // Each step yields, so the window may be closed while it rolls: then the
  // roll ends rather than load it again.
  auto step = [&](int height) {
    setHeight(height);
    m.platform.loop.yield();
    m.platform.loop.sleep(kRollSleepMilliseconds);
    return Loaded();
  };
  const int collapsed = static_cast<int>(kCollapsedHeight);
  const int expanded = static_cast<int>(kExpandedHeight);
  // At or below the collapsed height the help rolls open; any taller window rolls it closed.
  if (Height() <= kCollapsedHeight) {
    for (int h = collapsed; h <= expanded; h += kRollStep) {
      if (!step(h)) return;
    }
    // Steps of 200 from 1815 stop at 5815, the last one not above 5850, so this final call lands
    // exactly on the expanded height.
    setHeight(kExpandedHeight);
  } else {
    for (int h = expanded; h >= collapsed; h -= kRollStep) {
      if (!step(h)) return;
    }
    // Closing steps down from 5850 stop at 1850, so this call sets the exact collapsed height.
    setHeight(kCollapsedHeight);
  }
}

void frmAbout::Command3_Click() {
  m.PlaySoundCue("clickdown", false);
  m.tour().Show();
  // A tour already open comes to the front.
  m.tour().SetFocus();
}

void Form1::registerHelpHandlers() {
  on("aButton_Click", [this] { aButton_Click(); });
}

void Form1::aButton_Click() {
  // The click is ignored while the shade is busy.
  if (m.ShadeBusy != 0) return;
  m.PlaySoundCue("clickdown", false);
  frmAbout& about = m.about();
  // Loading first makes Width() the about window's own width before it is centred. With
  // kCentringHeight fixed, the top stays the same however far the help is rolled. For example, a
  // screen 11520 twips high puts the top 3010 twips below the screen's top.
  about.Load();
  const ScreenRect screen = Screen();
  about.setTop(screen.Top + (screen.Height - kCentringHeight) / 2);
  about.setLeft(screen.Left + (screen.Width - about.Width()) / 2);
  about.Show();
  // A window already open comes to the front.
  about.SetFocus();
}

} // namespace qb
