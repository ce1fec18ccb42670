// The about window, its quick help and its roll, and the tour.

#include "bar_fixture.h"
#include "help/about.h"
#include "help/tour.h"

namespace qb::testing_support {
namespace {

using Help = BarFixture;

// On a 19200 by 14400 screen, Top is worked out from a height of 5500 rather than the real 1815:
// (14400 - 5500) / 2 = 4450. Left centres the window's actual width.
TEST_F(Help, TheAboutWindowOpensCentredAsIfItWere5500TwipsHigh) {
  run("screen 19200 14400\nstart\n");
  const auto lines = run("aButton_Click\n");
  EXPECT_TRUE(contains(lines, cueLine("clickdown.wav")));
  EXPECT_TRUE(contains(lines, "show frmAbout"));
  frmAbout& about = module().about();
  EXPECT_TRUE(about.Visible());
  EXPECT_EQ(about.Caption(), " About...");
  EXPECT_EQ(about.border(), Form::Border::FixedToolWindow);
  EXPECT_EQ(about.Height(), 1815);
  EXPECT_EQ(about.Top(), (14400 - 5500) / 2);
  EXPECT_EQ(about.Left(), (19200 - about.Width()) / 2);
}

TEST_F(Help, TheAboutButtonDoesNothingWhileTheBarShades) {
  // With ShadeBusy set, aButton_Click must not even load frmAbout.
  run("start\nset ShadeBusy -1\n");
  const auto lines = run("aButton_Click\n");
  EXPECT_FALSE(contains(lines, "load frmAbout"));
  EXPECT_FALSE(module().about().Loaded());
}

TEST_F(Help, TheWindowShowsTheNameTheVersionAndTheQuickHelp) {
  run("start\naButton_Click\n");
  frmAbout& about = module().about();
  EXPECT_EQ(about.control("Label1").Caption(), "Ostra Quillbay");
  EXPECT_EQ(about.control("Label2").Caption(), "Version 1.33");
  struct Expected {
    const char* name;
    const char* caption;
    double left, top, width, height;
  };
  for (const Expected& e : {Expected{"Command3", "Tour", 2970, 1065, 495, 345},
                            Expected{"Command1", "Help", 3465, 1065, 525, 345}}) {
    const Control& button = about.control(e.name);
    EXPECT_EQ(button.Caption(), e.caption);
    EXPECT_EQ(button.Left(), e.left);
    EXPECT_EQ(button.Top(), e.top);
    EXPECT_EQ(button.Width(), e.width);
    EXPECT_EQ(button.Height(), e.height);
  }
  EXPECT_EQ(about.control("Label1").Left(), 1035);
  EXPECT_EQ(about.control("Label2").Left(), 2340);
  EXPECT_EQ(about.control("Label3").Caption(), "Quick-Help...");
  EXPECT_EQ(about.control("Label3").Top(), 1620);
  // Fourteen help lines: a line that carries on the one before sits 90 twips to the right of the
  // first line and does not begin with '-', while each new point begins with '-' at the first
  // line's left.
  const double tops[] = {1950, 2130, 2400, 2670, 2955, 3135, 3330, 3630, 3930, 4110, 4410, 4725, 5025, 5205};
  const bool continuation[] = {false, true,  false, false, false, true,  true,
                               false, false, true,  false, false, false, true};
  for (int i = 0; i < 14; ++i) {
    const Control& line = about.control("helpLine", i);
    EXPECT_EQ(line.Top(), tops[i]) << i;
    const Control& first = about.control("helpLine", 0);
    EXPECT_EQ(line.Left() - first.Left(), continuation[i] ? 90 : 0) << i;
    EXPECT_EQ(line.Caption().front() == '-', !continuation[i]) << i;
  }
  EXPECT_EQ(about.control("helpLine", 3).Caption(), "- Create up to 12 sections && 200 total buttons");
}

TEST_F(Help, HelpRollsTheWindowOpenAndClosedWithTheScrollCue) {
  run("start\naButton_Click\ntrace on move\ntrace on sleep\n");
  const auto open = run("frmAbout.Command1_Click\n");
  // The scroll cue sounds once per roll, not once per step.
  EXPECT_EQ(std::count(open.begin(), open.end(), cueLine("scroll.wav")), 1);
  // The expected heights are the 200-twip steps from 1815 toward 5850, plus the final 5850; there
  // is one "sleep 5" between successive moves, so the count of sleeps is one fewer than the moves.
  auto expected = steps(1815, 5850, 200);
  expected.push_back(5850);
  EXPECT_EQ(tracedMoves(open, "frmAbout.Height"), expected);
  EXPECT_EQ(std::count(open.begin(), open.end(), "sleep 5"), static_cast<long>(expected.size() - 1));
  EXPECT_EQ(module().about().Height(), 5850);

  const auto close = run("frmAbout.Command1_Click\n");
  EXPECT_EQ(std::count(close.begin(), close.end(), cueLine("scroll.wav")), 1);
  // Closing runs the same roll backwards, with steps of -200 down to 1815.
  expected = steps(5850, 1815, -200);
  expected.push_back(1815);
  EXPECT_EQ(tracedMoves(close, "frmAbout.Height"), expected);
  EXPECT_EQ(module().about().Height(), 1815);
}

TEST_F(Help, ClosingTheWindowWhileItRollsEndsTheRoll) {
  // The script queues an Escape key press (27) to frmAbout on the third yield, so it arrives in
  // the middle of the roll; the roll must end without loading the window again.
  run("start\naButton_Click\natyield 3 frmAbout.Form_KeyDown 27 0\n");
  const auto lines = run("frmAbout.Command1_Click\n");
  EXPECT_FALSE(module().about().Loaded());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "load frmAbout"), 0) << transcript();
}

TEST_F(Help, EscapeClosesBothHelpWindowsAndOtherKeysDoNot) {
  run("start\naButton_Click\nfrmAbout.Command3_Click\n");
  // Enter (13) on the tour and 'A' (65) on the about window close neither; only Escape (27) closes
  // them.
  run("frmTour.Form_KeyDown 13 0\nfrmAbout.Form_KeyDown 65 0\n");
  EXPECT_TRUE(module().tour().Loaded());
  EXPECT_TRUE(module().about().Loaded());
  const auto lines = run("frmTour.Form_KeyDown 27 0\nfrmAbout.Form_KeyDown 27 0\n");
  EXPECT_TRUE(contains(lines, "unload frmTour"));
  EXPECT_TRUE(contains(lines, "unload frmAbout"));
}

TEST_F(Help, TourOpensWithAPictureOfTheBarAndItsNotes) {
  writeSettings({"[Options]", "SectionNum=2", "[Buttons]",
                 "Button1=/bin/sh\xFF"
                 "1\xFF\xFF\xFF"});
  run("start\naButton_Click\n");
  const auto lines = run("frmAbout.Command3_Click\n");
  EXPECT_TRUE(contains(lines, cueLine("clickdown.wav")));
  // The tour takes a snapshot of Form1 and shows it in Picture1 at the bar's width; notes 6 and 7
  // show only their headings, with their text hidden.
  EXPECT_TRUE(contains(lines, "snapshot Form1"));
  EXPECT_TRUE(contains(lines, "show frmTour"));
  frmTour& tour = module().tour();
  EXPECT_EQ(tour.Caption(), " Quillbay Tour");
  EXPECT_EQ(tour.border(), Form::Border::FixedToolWindow);
  EXPECT_EQ(tour.control("Picture1").Picture().source, "Form1");
  EXPECT_EQ(tour.control("Picture1").Width(), bar().Width());
  const char* headings[] = {"Application Buttons", "Section Buttons",   " Window Shade",
                            " System Buttons",     "Edit Mode Button",  "Eject Disk Button",
                            " About Box and Help", "Options Dialog Box"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tour.control("noteHeading", i).Caption(), headings[i]);
  EXPECT_EQ(
      tour.control("noteText", 1).Caption(),
      "You can create up to 12 sections to organize your buttons.  Right-click the sections to rename, add, "
      "delete, and more.\n");
  EXPECT_EQ(
      tour.control("noteText", 3).Caption(),
      " L - Logoff Network\n S - Shutdown System\n R - Force Restart system\n (you will NOT be prompted for "
      "these)\n");
  EXPECT_FALSE(tour.control("noteText", 6).Visible());
  EXPECT_FALSE(tour.control("noteText", 7).Visible());
}

struct Box {
  double left, top, width, height;
  // Edges count as inside, so a point on the border is contained.
  bool contains(double x, double y) const {
    return x >= left && x <= left + width && y >= top && y <= top + height;
  }
  bool overlaps(const Box& o) const {
    // The comparisons are strict, so boxes that only touch along an edge do not overlap.
    return left < o.left + o.width && o.left < left + width && top < o.top + o.height && o.top < top + height;
  }
};

Box boxOf(const Control& c) {
  return {c.Left(), c.Top(), c.Width(), c.Height()};
}

// Each leader ends on the part of the bar its note describes, the notes stand
// apart from each other and from the picture, all of it fits the window, and
// the window fits the bar's monitor.
TEST_F(Help, TheNotesPointAtThePartsTheyDescribe) {
  struct Layout {
    const char* settings;
    const char* screen;
    // 1 puts the picture at the bar's width and 0.5 at half of it; for 0, the test only asks that
    // it be smaller than the bar and keep its shape.
    double scale; // of the picture; 0 where the monitor decides it
  };
  for (const Layout& layout :
       {Layout{"[Options]\r\nSectionNum=3\r\n[Buttons]\r\nButton1=/bin/sh\xFF"
               "1\xFF\xFF\xFF\r\n",
               "", 1},
        Layout{"[Options]\r\nWindowWidth=6000\r\nWindowHeight=10800\r\nEnableSystemButtons=0\r\n", "", 0.5},
        // 1280 x 1024 pixels at scale 2, and a monitor smaller still.
        Layout{"[Options]\r\nSectionNum=3\r\n[Buttons]\r\nButton1=/bin/sh\xFF"
               "1\xFF\xFF\xFF\r\n",
               "screen 9600 7680\n", 0},
        Layout{"[Options]\r\nWindowWidth=6000\r\nWindowHeight=10800\r\nWindowLeft=0\r\nWindowTop=0\r\n",
               "screen 6000 4500\n", 0}}) {
    restart();
    writeFile("Quillbay.ini", layout.settings);
    // The layouts cover three sections with one button, a tall window with the system buttons off,
    // and both of those on screens too small for the picture at full size.
    run(std::string(layout.screen) + "start\naButton_Click\nfrmAbout.Command3_Click\n");
    frmTour& tour = module().tour();
    Form1& form = bar();
    const Box picture = boxOf(tour.control("Picture1"));
    const ScreenRect screen = form.Screen();
    EXPECT_GE(tour.Left(), screen.Left) << layout.screen;
    EXPECT_GE(tour.Top(), screen.Top) << layout.screen;
    EXPECT_LE(tour.Left() + tour.Width(), screen.Left + screen.Width) << layout.screen;
    EXPECT_LE(tour.Top() + tour.Height(), screen.Top + screen.Height) << layout.screen;
    if (layout.scale != 0) {
      EXPECT_EQ(picture.width, form.Width() * layout.scale);
    } else {
      // The picture is made smaller, and keeps the bar's shape.
      EXPECT_LT(picture.width, form.Width());
      EXPECT_NEAR(picture.height / picture.width, form.Height() / form.Width(), 0.01);
    }
    // A leader end's centre is mapped back into bar coordinates: subtract the picture's origin,
    // then divide by the scale. At scale 0.5, a centre 300 twips right of the picture's left edge
    // is x 600 on the bar.
    const double scale = picture.width / form.Width();
    // The notes at 0 and 2 have no single control here; note 0 is checked after the loop, only
    // when there is a button.
    const char* parts[] = {nullptr,    "sectionButton", nullptr,   "buttonLogoff",
                           "reOrgBut", "MinBut",        "aButton", "oButton"};
    for (int i = 0; i < 8; ++i) {
      const Box end = boxOf(tour.control("leaderEnd", i));
      const double x = (end.left + end.width / 2 - picture.left) / scale;
      const double y = (end.top + end.height / 2 - picture.top) / scale;
      // Only sectionButton uses index 0; the other parts are looked up with -1. A part is checked
      // only when it is visible, so the system buttons are skipped when they are turned off.
      if (parts[i] && form.control(parts[i], std::string(parts[i]) == "sectionButton" ? 0 : -1).Visible()) {
        Box part = boxOf(form.control(parts[i], std::string(parts[i]) == "sectionButton" ? 0 : -1));
        // The system-buttons note may point at any of the three, so its box is widened from
        // buttonLogoff's left to buttonRestart's right edge.
        if (i == 3) part.width = form.buttonRestart().Left() + form.buttonRestart().Width() - part.left;
        EXPECT_TRUE(part.contains(x, y))
            << tour.control("noteHeading", i).Caption() << " at " << x << "," << y;
      }
      // Each note must miss the picture and lie within the window, and it is compared with every
      // earlier note, so no two notes overlap.
      const Box note = boxOf(tour.control("noteBox", i));
      EXPECT_FALSE(note.overlaps(picture)) << i;
      EXPECT_GE(note.left, 0) << i;
      EXPECT_GE(note.top, 0) << i;
      EXPECT_LE(note.left + note.width, tour.Width()) << i;
      EXPECT_LE(note.top + note.height, tour.Height()) << i;
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(note.overlaps(boxOf(tour.control("noteBox", j)))) << i << " " << j;
    }
    // The application buttons' note points at a button when the section has one.
    if (module().ButtonCount > 0) {
      const Box end = boxOf(tour.control("leaderEnd", 0));
      EXPECT_TRUE(boxOf(form.buttonObj(0))
                      .contains((end.left + end.width / 2 - picture.left) / scale,
                                (end.top + end.height / 2 - picture.top) / scale));
    }
    // Closing before the next layout's restart keeps each layout's bar separate.
    run("close\n");
  }
}

} // namespace
} // namespace qb::testing_support
