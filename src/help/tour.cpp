// The tour: the bar as it looks now, with a note on each of its parts
// around it, and a leader line from each note to its part.

#include "help/tour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bar/form1.h"
#include "bar/system_letters.h"
#include "help/tour_geometry.h"
#include "help/tour_notes.h"
#include "platform/text_measures.h"
#include "platform/values.h"
#include "settings/module1.h"

namespace qb {

namespace {

using tour::kNoteCount;
using tour::kNotes;
using tour::Note;
using tour::Part;
using tour::partOnBar;
using tour::Point;
using tour::Rect;
using tour::Side;

// Twips. The frame allowance covers a tool window's title bar and borders.
constexpr double kMargin = 150;
constexpr double kLeaderRoom = 450;
constexpr double kNoteGap = 150;
constexpr double kPadding = 75;
constexpr double kHeadingHeight = 240;
constexpr double kTextLineHeight = 165;
constexpr double kLeaderThickness = 15;
constexpr double kLeaderEndSize = 90;
constexpr double kMaxPictureWidth = 3000;
constexpr double kMaxPictureHeight = 5400;
constexpr double kFrameWidth = 120;
constexpr double kFrameHeight = 480;
// The picture gives up room down to this part of its size before the whole
// tour is made smaller.
constexpr double kSmallestPictureShare = 0.5;
constexpr double kHeadingFontSize = 8;
constexpr double kTextFontSize = 7;
constexpr int kEscapeKey = 27;

// Windows RGB values (red in the low byte).
constexpr std::int32_t kNoteColor = 0xE1FFFF;   // pale yellow
constexpr std::int32_t kLeaderColor = 0xA05020; // the bar's blue
constexpr std::int32_t kPictureBackColor = 0x808080;

// The tour's measures at one zoom: all of them shrink together when the
// tour would not fit its monitor even with a smaller picture. The heights of
// lines of text shrink only when the tour is too tall: type made a little
// smaller needs lines about as high as before.
struct Measures {
  double zoom = 1;
  double lineZoom = 1;
  double margin() const { return kMargin * zoom; }
  double leaderRoom() const { return kLeaderRoom * zoom; }
  double noteGap() const { return kNoteGap * zoom; }
  double padding() const { return kPadding * zoom; }
  double headingHeight() const { return kHeadingHeight * lineZoom; }
  double textLineHeight() const { return kTextLineHeight * lineZoom; }
  double textWidth(const Note& note) const { return note.textWidth * zoom; }
  double noteWidth(const Note& note) const { return textWidth(note) + 2 * padding(); }
};

// The heights of a note's heading and text, in twips.
struct Room {
  double heading = 0;
  double text = 0;
};

// A note's text in the user's language; the one on the system buttons names
// their letters as the buttons show them.
std::string noteText(const Module1& m, const Note& note) {
  if (!note.text) return {};
  if (note.part != Part::System) return m.tr(note.text);
  return withArguments(m.tr(note.text), {m.tr(kSystemLetters.logoff), m.tr(kSystemLetters.shutdown),
                                         m.tr(kSystemLetters.restart)});
}

// Places a row of notes left to right in the order of their targets, each as
// near above or below its target as its neighbours allow, within the width.
void placeRow(std::vector<int>& row, std::vector<Rect>& boxes, const std::vector<Point>& targets, double top,
              double width, const Measures& at) {
  std::sort(row.begin(), row.end(), [&](int a, int b) { return targets[a].x < targets[b].x; });
  double next = at.margin();
  for (int i : row) {
    Rect& box = boxes[i];
    box.top = top;
    box.left = std::max(targets[i].x - box.width / 2, next);
    next = box.right() + at.noteGap();
  }
  double limit = width - at.margin();
  for (auto it = row.rbegin(); it != row.rend(); ++it) {
    Rect& box = boxes[*it];
    box.left = std::min(box.left, limit - box.width);
    limit = box.left - at.noteGap();
  }
}

} // namespace

frmTour::frmTour(Module1& module, Forms& forms) : Form(forms, "frmTour"), m(module) {
  on("Form_Load", [this] { Form_Load(); });
  on("Form_KeyDown", HandlerShape::Key, false,
     [this](const EventArgs& a) { Form_KeyDown(a.keyCode, a.shift); });
}

void frmTour::design() {
  setBorder(Border::FixedToolWindow);
  setShowInTaskbar(false);
  setDesignGeometry(0, 0, 9000, 7000);
  setDesignCaption(m.tr(" Quillbay Tour"));

  Control& picture = add(ControlKind::PictureBox, "Picture1");
  picture.setBackColor(kPictureBackColor);
  for (int i = 0; i < kNoteCount; ++i) add(ControlKind::PictureBox, "noteBox", i).setBackColor(kNoteColor);
  for (int i = 0; i < 3 * kNoteCount; ++i)
    add(ControlKind::PictureBox, "leader", i).setBackColor(kLeaderColor);
  for (int i = 0; i < kNoteCount; ++i)
    add(ControlKind::PictureBox, "leaderEnd", i).setBackColor(kLeaderColor);
  for (int i = 0; i < kNoteCount; ++i) {
    const Note& note = kNotes[i];
    Control& heading = add(ControlKind::Label, "noteHeading", i);
    heading.setFontName("Arial");
    heading.setFontSize(kHeadingFontSize);
    heading.setFontBold(true);
    heading.setCaption(m.tr(note.heading));
    Control& text = add(ControlKind::Label, "noteText", i);
    text.setFontName("Arial");
    text.setFontSize(kTextFontSize);
    text.setCaption(noteText(m, note));
    text.setVisible(note.text != nullptr);
  }
}

void frmTour::Form_Load() {
  Arrange();
}

void frmTour::Form_KeyDown(int KeyCode, int) {
  if (KeyCode == kEscapeKey) Unload();
}

void frmTour::Arrange() {
  Form1& bar = m.form1();
  const Picture shot = bar.Snapshot();
  const double barWidth = shot.empty() ? bar.Width() : shot.width * shot.twipsPerPixel;
  const double barHeight = shot.empty() ? bar.Height() : shot.height * shot.twipsPerPixel;

  // The tour fits the bar's monitor: first its picture gives up the room
  // that is missing, down to a part of its size; then the whole tour,
  // notes and their type too, is made smaller.
  const ScreenRect screen = bar.Screen();
  const double roomWidth = screen.Width - kFrameWidth;
  const double roomHeight = screen.Height - kFrameHeight;
  const double fitting = std::min(
      {1.0, kMaxPictureWidth / std::max(barWidth, 1.0), kMaxPictureHeight / std::max(barHeight, 1.0)});
  TourSize size = Place(shot, barWidth, barHeight, fitting, 1, 1);
  if (size.width > roomWidth || size.height > roomHeight) {
    const double pictureWidth = barWidth * fitting;
    const double pictureHeight = barHeight * fitting;
    const double narrower = (pictureWidth - std::max(0.0, size.width - roomWidth)) / pictureWidth;
    const double lower = (pictureHeight - std::max(0.0, size.height - roomHeight)) / pictureHeight;
    const double smaller = fitting * std::max(kSmallestPictureShare, std::min(narrower, lower));
    size = Place(shot, barWidth, barHeight, smaller, 1, 1);
    // In whole thousandths, so that rounding never leaves it a hair too large.
    if (size.width > roomWidth || size.height > roomHeight) {
      const double zoom =
          std::floor(1000 * std::min(roomWidth / size.width, roomHeight / size.height)) / 1000;
      size = Place(shot, barWidth, barHeight, smaller, zoom, size.height > roomHeight ? zoom : 1);
    }
  }

  setWidth(size.width + kFrameWidth);
  setHeight(size.height + kFrameHeight);
  // Centred on the bar's monitor, its title bar never above it.
  setLeft(std::max(screen.Left, screen.Left + (screen.Width - Width()) / 2));
  setTop(std::max(screen.Top, screen.Top + (screen.Height - Height()) / 2));
}

frmTour::TourSize frmTour::Place(Picture shot, double barWidth, double barHeight, double pictureScale,
                                 double zoom, double lineZoom) {
  Form1& bar = m.form1();
  const Measures at{zoom, lineZoom};
  const double scale = pictureScale * zoom;
  shot.twipsPerPixel *= scale;
  Rect picture{0, 0, barWidth * scale, barHeight * scale};

  // Each note's heading and text get the room their English is given, or
  // more where the face that draws the windows measures them taller.
  auto* measures = dynamic_cast<TextMeasures*>(forms().windowPictures());
  std::vector<Room> rooms(kNoteCount);
  for (int i = 0; i < kNoteCount; ++i) {
    const Note& note = kNotes[i];
    Control& heading = control("noteHeading", i);
    Control& text = control("noteText", i);
    heading.setFontSize(kHeadingFontSize * zoom);
    text.setFontSize(kTextFontSize * zoom);
    rooms[i] = {at.headingHeight(), note.lines * at.textLineHeight()};
    if (!measures) continue;
    rooms[i].heading = std::max(rooms[i].heading, measures->captionHeight(heading, at.textWidth(note)));
    if (note.text) rooms[i].text = std::max(rooms[i].text, measures->captionHeight(text, at.textWidth(note)));
  }

  std::vector<Rect> boxes(kNoteCount);
  std::vector<int> top, bottom, left, right;
  double topHeight = 0, bottomHeight = 0, leftWidth = 0, rightWidth = 0, middleHeight = picture.height;
  for (int i = 0; i < kNoteCount; ++i) {
    const Note& note = kNotes[i];
    boxes[i].width = at.noteWidth(note);
    boxes[i].height = at.padding() + rooms[i].heading + rooms[i].text + at.padding();
    switch (note.side) {
    case Side::Top:
      top.push_back(i);
      topHeight = std::max(topHeight, boxes[i].height);
      break;
    case Side::Bottom:
      bottom.push_back(i);
      bottomHeight = std::max(bottomHeight, boxes[i].height);
      break;
    case Side::Left:
      left.push_back(i);
      leftWidth = std::max(leftWidth, boxes[i].width);
      break;
    case Side::Right:
      right.push_back(i);
      rightWidth = std::max(rightWidth, boxes[i].width);
      break;
    }
  }
  for (const auto* side : {&left, &right}) {
    double stacked = -at.noteGap();
    for (int i : *side) stacked += boxes[i].height + at.noteGap();
    middleHeight = std::max(middleHeight, stacked);
  }
  auto rowWidth = [&](const std::vector<int>& row) {
    double total = 2 * at.margin() - at.noteGap();
    for (int i : row) total += boxes[i].width + at.noteGap();
    return total;
  };

  // The middle band: notes, room for leaders, the picture, room, notes.
  const double middleWidth =
      at.margin() + leftWidth + at.leaderRoom() + picture.width + at.leaderRoom() + rightWidth + at.margin();
  const double width = std::max({middleWidth, rowWidth(top), rowWidth(bottom)});
  const double middleTop = at.margin() + topHeight + at.leaderRoom();
  picture.left = (width - middleWidth) / 2 + at.margin() + leftWidth + at.leaderRoom();
  picture.top = middleTop + (middleHeight - picture.height) / 2;
  const double bottomTop = middleTop + middleHeight + at.leaderRoom();
  const double height = bottomTop + bottomHeight + at.margin();

  std::vector<Point> targets(kNoteCount);
  for (int i = 0; i < kNoteCount; ++i) {
    const Point onBar = partOnBar(m, bar, kNotes[i].part, barWidth);
    targets[i] = {picture.left + onBar.x * scale, picture.top + onBar.y * scale};
  }
  placeRow(top, boxes, targets, at.margin(), width, at);
  placeRow(bottom, boxes, targets, bottomTop, width, at);
  for (const auto* side : {&left, &right}) {
    const bool onLeft = side == &left;
    double next = middleTop;
    for (int i : *side) {
      Rect& box = boxes[i];
      box.left = onLeft ? picture.left - at.leaderRoom() - box.width : picture.right() + at.leaderRoom();
      box.top = std::clamp(targets[i].y - box.height / 2, next, middleTop + middleHeight - box.height);
      next = box.bottom() + at.noteGap();
    }
  }

  Control& pictureBox = control("Picture1");
  pictureBox.Move(picture.left, picture.top);
  pictureBox.setWidth(picture.width);
  pictureBox.setHeight(picture.height);
  pictureBox.setPicture(shot);

  for (int i = 0; i < kNoteCount; ++i) {
    const Rect& box = boxes[i];
    const Room& room = rooms[i];
    Control& background = control("noteBox", i);
    background.Move(box.left, box.top);
    background.setWidth(box.width);
    background.setHeight(box.height);
    Control& heading = control("noteHeading", i);
    heading.Move(box.left + at.padding(), box.top + at.padding());
    heading.setWidth(at.textWidth(kNotes[i]));
    heading.setHeight(room.heading);
    Control& text = control("noteText", i);
    text.Move(box.left + at.padding(), box.top + at.padding() + room.heading);
    text.setWidth(at.textWidth(kNotes[i]));
    text.setHeight(room.text);
  }

  // Leaders: three straight segments from the note's edge to its part. The
  // longer a row's leader runs across, the nearer the picture it turns, so
  // that no two cross.
  auto segment = [&](int index, Point from, Point to) {
    Control& line = control("leader", index);
    const double thickness = kLeaderThickness * zoom;
    line.Move(std::min(from.x, to.x) - thickness / 2, std::min(from.y, to.y) - thickness / 2);
    line.setWidth(std::abs(to.x - from.x) + thickness);
    line.setHeight(std::abs(to.y - from.y) + thickness);
  };
  auto turns = [&](std::vector<int> row, double from, double towardPicture) {
    std::vector<double> turnAt(kNoteCount);
    std::sort(row.begin(), row.end(), [&](int a, int b) {
      return std::abs(boxes[a].centreX() - targets[a].x) < std::abs(boxes[b].centreX() - targets[b].x);
    });
    for (std::size_t rank = 0; rank < row.size(); ++rank)
      turnAt[row[rank]] = from + towardPicture * at.leaderRoom() * static_cast<double>(rank + 1) /
                                     static_cast<double>(row.size() + 1);
    return turnAt;
  };
  const std::vector<double> topTurns = turns(top, middleTop - at.leaderRoom(), 1);
  const std::vector<double> bottomTurns = turns(bottom, bottomTop, -1);
  for (int i = 0; i < kNoteCount; ++i) {
    const Rect& box = boxes[i];
    const Point target = targets[i];
    Point start, first, second;
    switch (kNotes[i].side) {
    case Side::Top:
      start = {box.centreX(), box.bottom()};
      first = {start.x, topTurns[i]};
      second = {target.x, topTurns[i]};
      break;
    case Side::Bottom:
      start = {box.centreX(), box.top};
      first = {start.x, bottomTurns[i]};
      second = {target.x, bottomTurns[i]};
      break;
    case Side::Left:
    case Side::Right: {
      const bool onLeft = kNotes[i].side == Side::Left;
      start = {onLeft ? box.right() : box.left,
               std::clamp(target.y, box.top + at.padding(), box.bottom() - at.padding())};
      const double turnX =
          onLeft ? picture.left - at.leaderRoom() / 2 : picture.right() + at.leaderRoom() / 2;
      first = {turnX, start.y};
      second = {turnX, target.y};
      break;
    }
    }
    segment(3 * i, start, first);
    segment(3 * i + 1, first, second);
    segment(3 * i + 2, second, target);
    Control& end = control("leaderEnd", i);
    const double endSize = kLeaderEndSize * zoom;
    end.Move(target.x - endSize / 2, target.y - endSize / 2);
    end.setWidth(endSize);
    end.setHeight(endSize);
  }
  return {width, height};
}

} // namespace qb
