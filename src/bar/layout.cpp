// The layout of the bar: one routine places every control of Form1.

#include <algorithm>

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

// The least width ArrangeButtons allows: a narrower window is widened to this before anything is
// placed.
constexpr double kMinimumWidth = 1600;
// When the window's Left lies past the screen's right edge, it is pulled back so that its right
// edge sits this far inside the screen, and its top this far below the screen's top.
constexpr double kOffScreenMargin = 100;
constexpr double kSectionButtonHeight = 350;
constexpr double kMinimumHeightSlack = 900;
// A button shows only while its left edge is below Width minus its cell width minus this margin.
constexpr double kScrollBarRightMargin = 150;

// A button's size and the gap between its rows for the current section's size; the gap between
// columns is always 100. A size outside the switch below leaves this default of zero width and
// height.
struct Cell {
  double width = 0;
  double height = 0;
  double rowGap = 100;
};

// How many of start, start + step, start + 2 step ... lie below `limit`. The
// count stops where more rows or columns could change nothing (a page then
// holds every button), so a window of any size costs the same few steps.
int countBelow(double start, double step, double limit) {
  // Counting never goes past one more than the most buttons, since no grid needs more rows or
  // columns than that.
  constexpr int kEnough = kMaxButtons + 1;
  int count = 0;
  for (double x = start; x < limit && count < kEnough; x += step) ++count;
  return count;
}

} // namespace

void Form1::registerLayoutHandlers() {
  on("Form_Resize", [this] { Form_Resize(); });
  on("HScroll1_Change", [this] { HScroll1_Change(); });
  on("LargeIcons_Click", [this] { LargeIcons_Click(); });
  on("SmallIcons_Click", [this] { SmallIcons_Click(); });
  on("fullwidth_Click", [this] { fullwidth_Click(); });
  on("textonly_Click", [this] { textonly_Click(); });
}

// Re-entered from Form_Resize (Width and Height setters) and HScroll1_Change
// (Value setter): every pass recomputes everything from the current sizes.
void Form1::ArrangeButtons() {
  // A face may show the whole new page at once when this ends.
  const Arrangement arranging(*this);
  // While the window is shaded, only the saved geometry is put back and no control is placed.
  if (m.WindowShade != 0) {
    setHeight(m.SavedHeight);
    setWidth(m.SavedWidth);
    setLeft(m.SavedLeft);
    setTop(m.SavedTop);
    return;
  }

  // Twice its width to the left of the window's edge keeps each spare control wholly out of sight.
  for (Control* spare : {&hider(), &tempButton(), &tempButton2()}) spare->setLeft(-2 * spare->Width());

  if (Width() < kMinimumWidth) setWidth(kMinimumWidth);

  const ScreenRect screen = Screen();
  // Example: a screen whose right edge is 19200 and a window 3000 wide puts Left at 19200 - 3000 -
  // 100 = 16100.
  if (Left() > screen.Right()) {
    setLeft(screen.Right() - Width() - kOffScreenMargin);
    setTop(screen.Top + kOffScreenMargin);
  }

  // With no section, the section buttons, buttons, scroll bar and bottom row keep the places they
  // had.
  if (m.WindowShade == 1 || m.SectionCount == 0) return;

  Control& background = buttonBG();
  // Hidden when colours are off, the background still frames the layout: every position below is
  // taken from it.
  background.setVisible(m.EnableColors != 0);

  // The first section button is 350 narrower and starts at 225 so that oButton fits at 25 on its
  // left and aButton starts at its right edge, W - 350 for a window W wide.
  for (int k = 1; k <= m.SectionCount; ++k) {
    Control& section = sectionButton(k - 1);
    section.setHeight(kSectionButtonHeight);
    const double h = section.Height();
    // 1.15 as 115/100 keeps the tops exact: 52.5, 455, 857.5 ...
    section.setTop((k - 1) * h + k * (h * 115 / 100 - h));
    if (k == 1) {
      section.setWidth(Width() - 575);
      section.setLeft(225);
    } else {
      section.setWidth(Width() - 175);
      section.setLeft(25);
    }
    section.setCaption(literalCaption(m.SectionName[static_cast<std::size_t>(k - 1)]));
    section.setVisible(true);
    if (k == 1) {
      oButton().setTop(section.Top());
      aButton().setTop(section.Top());
      oButton().setLeft(25);
      aButton().setLeft(section.Left() + section.Width());
    }
  }

  // The background's Top read here is from the previous pass, since it is only set below.
  if (background.Top() + buttonObj(0).Height() + HScroll1().Height() + kMinimumHeightSlack > Height())
    setHeight(background.Top() + buttonObj(0).Height() + HScroll1().Height() + kMinimumHeightSlack);

  const Control& lastSection = sectionButton(m.SectionCount - 1);
  const double sectionsBottom = lastSection.Top() + lastSection.Height();
  background.setLeft(10);
  background.setTop(sectionsBottom + 100);
  background.setWidth(Width() - 155);
  // The background stops 700 above the window's bottom, leaving room for the bottom row, which is
  // placed 40 below it.
  background.setHeight(Height() - sectionsBottom - 700);

  // SizeOfSection gives -1 for a section out of range, so that case gets the large icons of size
  // 1.
  const std::int16_t size = m.SizeOfSection(m.CurrentSection);
  Cell cell;
  // Example: a background 5845 wide with oButton at 25 gives 5845 - 2 × 125 + 25 = 5620.
  const double fullWidth = roundToInt32(background.Width() - 2 * (oButton().Left() + 100) + 25);
  switch (size) {
  case -1:
  case 1:
    cell = {870, 870, 100};
    break;
  case 0:
    cell = {660, 660, 100};
    break;
  case 2:
    cell = {fullWidth, 870, 50};
    break;
  case 3:
    cell = {fullWidth, 285, 100};
    break;
  default:
    break;
  }

  // The first column needs its width plus 150 and each further one its width plus 100. Example:
  // 870-wide cells in a background 5000 wide count 1020, 1990, 2960, 3930 and 4900, so 5 columns.
  int columns = countBelow(cell.width + 150, cell.width + 100, background.Width());
  int rows = countBelow(cell.height + 200, cell.height + cell.rowGap,
                        background.Height() - HScroll1().Height() + 50);
  // A window tall enough for no row still pages by one row.
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  // The keyboard's grid moves and paging read this grid, so they match what this pass laid out.
  shownGrid_ = {rows, columns};

  int count = 0;
  for (int s = 0; s < m.ButtonCount; ++s) {
    if (m.ButtonSection[static_cast<std::size_t>(s)] == m.CurrentSection) ++count;
  }
  const int cells = rows * columns;
  Control& scroll = HScroll1();
  double offset = 0;
  if (count > cells) {
    scroll.setLeft(background.Left() + 35);
    scroll.setTop(background.Top() + background.Height() - scroll.Height() - 30);
    scroll.setWidth(background.Width() - 50);
    scroll.setMin(0);
    // The last page's index. Example: 10 cells to a page and 25 buttons give 2 (pages 0 to 2); 20
    // buttons give 1.
    scroll.setMax(count / cells - (count % cells == 0 ? 1 : 0));
    // Each page moves every button left by columns × (width + 100). Example: 870-wide cells, 5
    // columns, page 2: -970 × 5 × 2 = -9700. The product is worked in 64 bits before it is
    // narrowed.
    const auto pitch = static_cast<std::int64_t>(cell.width) + 100;
    offset = static_cast<double>(
        static_cast<std::int32_t>(-pitch * columns * static_cast<std::int64_t>(scroll.Value())));
  }
  scroll.setVisible(count > cells);

  int row = 0;
  int column = 0;
  // Buttons fill a column top to bottom before the next column. Buttons of earlier pages get a
  // negative Left and those of later ones land past the right edge, so the check on visibility
  // hides both.
  for (int s = 0; s < m.ButtonCount; ++s) {
    const auto slot = static_cast<std::size_t>(s);
    Control& button = buttonObj(s);
    // A button that stays shown is never hidden on the way: each one shown
    // again would make the face ask the window system where the pointer is.
    if (m.ButtonSection[slot] != m.CurrentSection) {
      button.setVisible(false);
      continue;
    }
    button.setHeight(cell.height);
    button.setWidth(cell.width);
    button.setLeft(oButton().Left() + 100 + (cell.width + 100) * column + offset);
    button.setTop(sectionsBottom + 200 + (cell.height + cell.rowGap) * row);
    button.setVisible(button.Left() > 0 && button.Left() < Width() - cell.width - kScrollBarRightMargin);
    if (size == 3) button.setPicture({});
    const std::string& text = m.ButtonText[slot];
    // Small icons show no caption, the full-width and text-only sizes show the whole text, and the
    // large icons show its first 9 characters.
    if (size == 0)
      button.setCaption("");
    else if (size >= 2)
      button.setCaption(literalCaption(text));
    else
      button.setCaption(literalCaption(firstChars(text, 9)));
    if (++row == rows) {
      row = 0;
      ++column;
    }
  }

  const double bottomRow = roundToInt32(background.Top() + background.Height() + 40);
  Control& eject = MinBut();
  eject.setLeft(15);
  eject.setWidth(600);
  eject.setTop(bottomRow);
  Control& edit = reOrgBut();
  edit.setLeft(eject.Left() + eject.Width());
  edit.setWidth(200);
  edit.setTop(bottomRow);
  edit.setCaption(m.EditMode ? "E" : " ");

  Control& restart = buttonRestart();
  Control& shutdown = buttonShutdown();
  Control& logoff = buttonLogoff();
  if (m.EnableSystemButtons != 0) {
    restart.setVisible(true);
    shutdown.setVisible(true);
    logoff.setVisible(true);
    // Each Left comes from the button's width before that width is set.
    restart.setLeft(Width() - restart.Width() - 150);
    restart.setWidth(200);
    restart.setTop(eject.Top());
    shutdown.setLeft(restart.Left() - shutdown.Width());
    shutdown.setWidth(200);
    shutdown.setTop(eject.Top());
    logoff.setLeft(shutdown.Left() - logoff.Width());
    logoff.setWidth(200);
    logoff.setTop(eject.Top());
  } else {
    restart.setVisible(false);
    shutdown.setVisible(false);
    logoff.setVisible(false);
  }

  // These are the values the shaded case at the top puts back.
  m.SavedHeight = roundToInt32(Height());
  m.SavedWidth = roundToInt32(Width());
  m.SavedLeft = roundToInt32(Left());
}

// Every resize shows the first page again; setting the Value can itself raise HScroll1_Change and
// arrange once more.
void Form1::Form_Resize() {
  HScroll1().setValue(0);
  ArrangeButtons();
}

// True when the wheel turned the page. No control under the pointer counts as over the buttons.
// Each notch is one page, and a positive count goes back: at page 2, one notch gives page 1. The
// clamp holds whichever of Min and Max is smaller.
bool Form1::MouseWheel(Control* over, int notches) {
  const bool overButtons = !over || over->name() == "buttonBG" || over->name() == "buttonObj";
  Control& scroll = HScroll1();
  if (!overButtons || notches == 0 || m.ShadeBusy != 0 || !scroll.Visible() || !scroll.Enabled())
    return false;
  const double low = std::min(scroll.Min(), scroll.Max());
  const double high = std::max(scroll.Min(), scroll.Max());
  // Setting the Value raises HScroll1_Change when the page changes.
  scroll.setValue(std::clamp(scroll.Value() - notches, low, high));
  return true;
}

// Arranges from the new Value, which sets the offset that brings that page into view.
void Form1::HScroll1_Change() {
  m.CloseOptionsPanel();
  m.PlaySoundCue("scroll", false);
  ArrangeButtons();
}

namespace {

// MenuIndex is 0-based, set when a section button is pressed.
bool validMenuSection(std::int16_t index) {
  return index >= 0 && index < kMaxSections;
}

} // namespace

// SetSectionSize reloads the buttons, and LoadButtons arranges them already; choosing the size a
// section has changes nothing.
void Form1::LargeIcons_Click() {
  if (!validMenuSection(m.MenuIndex)) return;
  if (m.SectionSize[static_cast<std::size_t>(m.MenuIndex)] != -1) {
    m.SetSectionSize(m.MenuIndex, -1);
    ArrangeButtons();
  }
}

void Form1::SmallIcons_Click() {
  if (!validMenuSection(m.MenuIndex)) return;
  if (m.SectionSize[static_cast<std::size_t>(m.MenuIndex)] != 0) {
    m.SetSectionSize(m.MenuIndex, 0);
    ArrangeButtons();
  }
}

void Form1::fullwidth_Click() {
  if (!validMenuSection(m.MenuIndex)) return;
  if (m.SectionSize[static_cast<std::size_t>(m.MenuIndex)] != 2) {
    m.SetSectionSize(m.MenuIndex, 2);
    ArrangeButtons();
  }
}

// Unlike the other sizes, this one is set even when it is already the size; LoadButtons inside
// SetSectionSize does the arranging.
void Form1::textonly_Click() {
  if (!validMenuSection(m.MenuIndex)) return;
  m.SetSectionSize(m.MenuIndex, 3);
}

} // namespace qb
