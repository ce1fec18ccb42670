// Edit mode: application buttons dragged to another place of their section or
// onto another section, and section buttons dragged to another place in the
// row of sections. Button moves stay in the model until edit mode ends or the
// bar closes, when every button record is written again; a section move
// writes the sections and every button record at once.

#include <algorithm>

#include "bar/form1.h"
#include "settings/module1.h"

namespace qb {

namespace {

constexpr int kLastDraggedButton = kMaxButtons - 1;
constexpr const char* kSectionButton = "sectionButton";

bool isSectionButton(const Control* control) {
  return control && control->name() == kSectionButton;
}

// Only the buttons of the section shown can be dragged or dropped on; any
// other slot is no case of a drop and changes nothing.
bool isShownSlot(const Module1& m, int slot) {
  return slot >= 0 && slot < m.ButtonCount &&
         m.ButtonSection[static_cast<std::size_t>(slot)] == m.CurrentSection;
}

} // namespace

void Form1::registerEditModeHandlers() {
  on("reOrgBut_Click", [this] { reOrgBut_Click(); });
  on("buttonObj_DragDrop", HandlerShape::Drag, true,
     [this](const EventArgs& a) { buttonObj_DragDrop(a.index, a.source, a.x, a.y); });
  on("sectionButton_DragDrop", HandlerShape::Drag, true,
     [this](const EventArgs& a) { sectionButton_DragDrop(a.index, a.source, a.x, a.y); });
  on("buttonObj_DragOver", HandlerShape::DragOver, true,
     [this](const EventArgs& a) { buttonObj_DragOver(a.index, a.source, a.x, a.y, a.state); });
  on("sectionButton_DragOver", HandlerShape::DragOver, true,
     [this](const EventArgs& a) { sectionButton_DragOver(a.index, a.source, a.x, a.y, a.state); });
  on("buttonBG_DragOver", HandlerShape::DragOver, false,
     [this](const EventArgs& a) { buttonBG_DragOver(a.source, a.x, a.y, a.state); });
  on("Form_DragOver", HandlerShape::DragOver, false,
     [this](const EventArgs& a) { Form_DragOver(a.source, a.x, a.y, a.state); });
}

void Form1::reOrgBut_Click() {
  if (m.ShadeBusy != 0) return;
  m.PlaySoundCue("bleep", false);
  hider().SetFocus();
  m.EditMode = !m.EditMode;
  if (!m.EditMode) {
    // Read back inside the save, so that the bar keeps the moves even when
    // the file cannot take them.
    SettingsSave save(m);
    m.SaveButtons();
    m.LoadButtons();
    m.EditMovesPending = false;
  }
  const int mode = m.EditMode ? 1 : 0;
  for (int i = 0; i <= kLastDraggedButton; ++i) buttonObj(i).setDragMode(mode);
  for (int i = 0; i < kMaxSections; ++i) sectionButton(i).setDragMode(mode);
  ArrangeButtons();
}

void Form1::buttonObj_DragDrop(int Index, Control* Source, double, double) {
  if (!Source || isSectionButton(Source)) return;
  if (!isShownSlot(m, Source->index()) || !isShownSlot(m, Index)) return;
  m.MoveButton(static_cast<std::int16_t>(Source->index()), static_cast<std::int16_t>(Index));
  m.ButtonsMoved = true;
  m.EditMovesPending = true;
  ArrangeButtons();
}

void Form1::sectionButton_DragDrop(int Index, Control* Source, double, double) {
  if (!Source || Index < 0 || Index >= m.SectionCount) return;
  if (isSectionButton(Source)) {
    m.MoveSection(static_cast<std::int16_t>(Source->index()), static_cast<std::int16_t>(Index));
    return;
  }
  if (!isShownSlot(m, Source->index())) return;
  // The button leaves the view; the section shown stays.
  m.ButtonSection[static_cast<std::size_t>(Source->index())] = static_cast<std::int16_t>(Index + 1);
  m.ButtonsMoved = true;
  m.EditMovesPending = true;
  ArrangeButtons();
}

void Form1::buttonObj_DragOver(int Index, Control* Source, double, double, int) {
  if (Index < 0 || Index > kMaxButtons || isSectionButton(Source)) return;
  buttonObj(Index).SetFocus();
}

void Form1::sectionButton_DragOver(int Index, Control*, double, double, int) {
  if (Index >= 0 && Index < kMaxSections) sectionButton(Index).SetFocus();
}

void Form1::buttonBG_DragOver(Control*, double, double, int) {
  buttonBG().SetFocus();
}

void Form1::Form_DragOver(Control*, double, double, int) {
  SetFocus();
}

std::int16_t Module1::PrevInSection(std::int16_t From, std::int16_t Limit) const {
  for (int i = std::min<int>(From - 1, kMaxButtons); i >= Limit && i >= 0; --i) {
    if (ButtonSection[static_cast<std::size_t>(i)] == CurrentSection) return static_cast<std::int16_t>(i);
  }
  return Limit;
}

std::int16_t Module1::NextInSection(std::int16_t From, std::int16_t Limit) const {
  for (int i = std::max(From + 1, 0); i <= Limit && i <= kMaxButtons; ++i) {
    if (ButtonSection[static_cast<std::size_t>(i)] == CurrentSection) return static_cast<std::int16_t>(i);
  }
  return Limit;
}

void Module1::MoveButton(std::int16_t From, std::int16_t To) {
  if (From < 0 || From > kMaxButtons || To < 0 || To > kMaxButtons) return;
  Form1& form = form1();
  const auto from = static_cast<std::size_t>(From);
  const std::string path = ButtonPath[from];
  const std::int16_t section = ButtonSection[from];
  const std::string text = ButtonText[from];
  const std::string icon = ButtonIcon[from];
  Control& held = form.tempButton();
  held.setCaption(form.buttonObj(From).Caption());
  held.setToolTipText(form.buttonObj(From).ToolTipText());
  held.setPicture(form.buttonObj(From).Picture());

  auto take = [&](int i, int j) {
    const auto to = static_cast<std::size_t>(i);
    const auto source = static_cast<std::size_t>(j);
    ButtonText[to] = ButtonText[source];
    ButtonPath[to] = ButtonPath[source];
    ButtonSection[to] = ButtonSection[source];
    ButtonIcon[to] = ButtonIcon[source];
    Control& taker = form.buttonObj(i);
    const Control& giver = form.buttonObj(j);
    taker.setCaption(giver.Caption());
    taker.setToolTipText(giver.ToolTipText());
    taker.setPicture(giver.Picture());
  };
  // Only the current section's slots between the two places rotate; the
  // other sections' slots stay where they are.
  if (From > To) {
    for (int i = From; i >= To; --i) {
      if (ButtonSection[static_cast<std::size_t>(i)] == CurrentSection)
        take(i, PrevInSection(static_cast<std::int16_t>(i), To));
    }
  } else {
    for (int i = From; i <= To; ++i) {
      if (ButtonSection[static_cast<std::size_t>(i)] == CurrentSection)
        take(i, NextInSection(static_cast<std::int16_t>(i), To));
    }
  }

  const auto to = static_cast<std::size_t>(To);
  ButtonPath[to] = path;
  ButtonSection[to] = section;
  ButtonIcon[to] = icon;
  ButtonText[to] = text;
  Control& target = form.buttonObj(To);
  target.setCaption(held.Caption());
  target.setToolTipText(held.ToolTipText());
  target.setPicture(held.Picture());
}

void Module1::MoveSection(std::int16_t from, std::int16_t to) {
  if (from < 0 || from >= SectionCount || to < 0 || to >= SectionCount) return;
  // Every place is written from the model as it was before the drop.
  const auto names = SectionName;
  const auto sizes = SectionSize;
  const auto colors = SectionColor;
  auto writePlace = [&](int place, int section) {
    const std::string n = std::to_string(place);
    const auto index = static_cast<std::size_t>(section - 1);
    WriteKey("Options", "Section" + n + "Name", names[index]);
    WriteKey("Options", "Section" + n + "Size", std::to_string(sizes[index]));
    WriteKey("Sections", "Color" + n, std::to_string(colors[index + 1]));
  };
  const int S = from;
  const int T = to;
  {
    // One replacement of the file for the sections, the home section and
    // every button's section, read back before it is made: the bar shows the
    // new order even when the file cannot take it, and the file never holds
    // buttons under another section's name.
    SettingsSave save(*this);
    if (T < S) {
      writePlace(T + 1, S + 1);
      for (int p = T + 2; p <= S + 1; ++p) writePlace(p, p - 1);
    } else if (T > S) {
      writePlace(T + 1, S + 1);
      for (int p = T; p >= S + 1; --p) writePlace(p, p + 1);
    }
    // The places outside the move keep their own values: the read-back must
    // not lose a size or colour that only the next full save would write.
    const int low = std::min(S, T) + 1;
    const int high = std::max(S, T) + 1;
    for (int p = 1; p <= SectionCount; ++p) {
      if (p < low || p > high || S == T) writePlace(p, p);
    }

    auto moved = [&](std::int16_t& section) {
      if (section == S + 1)
        section = static_cast<std::int16_t>(T + 1);
      else if (T < S && section >= T + 1 && section <= S)
        ++section;
      else if (T > S && section >= S + 2 && section <= T + 1)
        --section;
    };
    for (int s = 0; s < ButtonCount; ++s) moved(ButtonSection[static_cast<std::size_t>(s)]);
    moved(HomeSection);
    WriteKey("Options", "SectionNum", std::to_string(SectionCount));
    WriteKey("Options", "HomeSection", std::to_string(HomeSection));
    WriteButtonRecords();
    LoadSections();
  }
  MarkCurrentSection(0);
  CurrentSection = static_cast<std::int16_t>(T + 1);
  MarkCurrentSection(-1);
  ButtonsMoved = true;
  form1().ArrangeButtons();
}

} // namespace qb
