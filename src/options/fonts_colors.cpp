// Fonts and colours: one font for all application buttons, one for all
// section buttons, and a background colour per section.

#include "bar/form1.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr int kRightButton = 2;
constexpr int kSmallestFontSize = 4;
constexpr int kLargestFontSize = 9;
// Screen and printer fonts, ANSI character sets only, sizes limited to the range.
constexpr int kFontDialogFlags = 0x2403;

// The four stored values of one font.
struct FontValues {
  std::string& name;
  std::int16_t& size;
  std::int16_t& bold;
  std::int16_t& italic;
};

void chooseFont(Module1& m, const char* title, FontValues font) {
  FontRequest request;
  request.title = m.tr(title);
  request.preset = FontChoice{font.name, static_cast<double>(font.size), font.bold != 0, font.italic != 0};
  request.minSize = kSmallestFontSize;
  request.maxSize = kLargestFontSize;
  request.flags = kFontDialogFlags;
  // Cancel keeps every stored value.
  const auto chosen = m.platform.dialogs.fontDialog(request);
  if (!chosen) return;
  font.name = chosen->name;
  font.size = roundToInt16(chosen->size);
  font.bold = chosen->bold ? -1 : 0;
  font.italic = chosen->italic ? -1 : 0;
  m.ApplyFonts();
}

} // namespace

void Form1::registerFontColorHandlers() {
  on("bFont_Click", [this] { bFont_Click(); });
  on("fonts_Click", [this] { fonts_Click(); });
  on("buttonBG_MouseDown", HandlerShape::Mouse, false,
     [this](const EventArgs& a) { buttonBG_MouseDown(a.button, a.shift, a.x, a.y); });
  on("colors_Click", HandlerShape::Index, true, [this](const EventArgs& a) { colors_Click(a.index); });
}

void Form1::bFont_Click() {
  chooseFont(m, trLater("Set Button Font"), {m.bFontName, m.bFontSize, m.bFontBold, m.bFontItalic});
}

void Form1::fonts_Click() {
  chooseFont(m, trLater("Set Section Button Font"), {m.sFontName, m.sFontSize, m.sFontBold, m.sFontItalic});
}

void Form1::buttonBG_MouseDown(int Button, int, double, double) {
  m.ButtonDown = false;
  if (Button != kRightButton) return;
  // The colour dialog opens on the colour the user sees.
  ChosenColor = buttonBG().BackColor();
  PopupMenu(colormenu());
}

void Form1::colors_Click(int) {
  if (m.CurrentSection < 1 || m.CurrentSection > kMaxSections) return;
  // Cancel leaves the section's colour as it was.
  const auto chosen = m.platform.dialogs.colorDialog(ChosenColor);
  if (!chosen) return;
  ChosenColor = *chosen;
  m.SectionColor[static_cast<std::size_t>(m.CurrentSection)] = *chosen;
  buttonBG().setBackColor(*chosen);
  ArrangeButtons();
}

void Module1::ApplyFonts() {
  if (sFontName.empty() && bFontName.empty()) return;
  Form1& form = form1();
  auto apply = [](Control& control, const std::string& name, std::int16_t size, std::int16_t bold,
                  std::int16_t italic) {
    control.setFontName(name);
    control.setFontSize(size);
    control.setFontBold(bold != 0);
    control.setFontItalic(italic != 0);
  };
  if (!sFontName.empty()) {
    for (int i = 0; i < kMaxSections; ++i)
      apply(form.sectionButton(i), sFontName, sFontSize, sFontBold, sFontItalic);
    // The current section's button stays bold whatever the font.
    MarkCurrentSection(-1);
  }
  if (!bFontName.empty()) {
    // Only the 200 buttons a slot can show; the control past them keeps its design font.
    for (int i = 0; i < kMaxButtons; ++i)
      apply(form.buttonObj(i), bFontName, bFontSize, bFontBold, bFontItalic);
  }
}

} // namespace qb
