#pragma once
// The tour's notes: what each says and which part of the bar it points at.

#include <iterator>

#include "platform/services.h"

namespace qb::tour {

enum class Side { Top, Left, Right, Bottom };
enum class Part { Buttons, Sections, Shade, System, EditMode, Eject, About, Options };

struct Note {
  const char* heading;
  const char* text; // null for a heading alone
  Side side;
  Part part;
  double textWidth; // twips
  int lines;        // room for this many lines of text, wrapped at textWidth
};

// Each text ends with a line break; its other line breaks stand as written.
// The note on the system buttons names their letters (kSystemLetters).
inline constexpr Note kNotes[] = {
    {trLater("Application Buttons"),
     trLater("You can create up to 200 buttons to launch your favorite applications, folders, drives, and "
             "more - by "
             "simply dragging and dropping them onto the Quillbay.  You can even drop directly onto section "
             "buttons "
             "to "
             "put them there!  In addition, you can drop files onto buttons to launch the program with that "
             "file.  "
             "If "
             "your button represents a location (like a directory or drive) you can drop other files/folders "
             "onto it "
             "to copy them there!  Right-click buttons to change icon, delete, add tooltip, and more.\n"),
     Side::Left, Part::Buttons, 3600, 12},
    {trLater("Section Buttons"),
     trLater("You can create up to 12 sections to organize your buttons.  Right-click the sections to "
             "rename, add, "
             "delete, and more.\n"),
     Side::Top, Part::Sections, 3000, 5},
    {trLater(" Window Shade"),
     // Translators: the line breaks fit the English to its note; the note
     // breaks longer lines itself, so break yours only where they read well.
     // Keep the one at the end.
     trLater("Click anywhere in the window area to shade Quillbay.  \n"
             "You can select top or left/right shading in the options dialog. If \n"
             "left/right is selected, Quillbay will shade to whichever side \n"
             "of the screen it is closest to.  To restore Quillbay, click the \n"
             "tray icon, or the edge that is still showing.\n"),
     Side::Right, Part::Shade, 3975, 7},
    {trLater(" System Buttons"),
     // Translators: %s are the letters on the log-off, shut-down and restart
     // buttons, as translated for them, in that order (%1$s, %2$s and %3$s put
     // them in another); keep the line break at the end.
     trLater(" %s - Logoff Network\n"
             " %s - Shutdown System\n"
             " %s - Force Restart system\n"
             " (you will NOT be prompted for these)\n"),
     Side::Bottom, Part::System, 2550, 6},
    {trLater("Edit Mode Button"),
     trLater(
         "Click here to turn edit mode on/off.  When on, you can drag and drop buttons to move them around - "
         "even "
         "onto other section buttons to put them there.  You can also drag/move section buttons to reorder "
         "them.\n"),
     Side::Bottom, Part::EditMode, 3000, 7},
    {trLater("Eject Disk Button"),
     // Translators: the line breaks fit the English to its narrow note; the
     // note breaks longer lines itself, so break yours only where they read
     // well. Keep the one at the end.
     trLater("Keep right-clicking to cycle \n"
             "through all of your ejectable \n"
             "disks, then left-click to eject \n"
             "that disk.  Your last disk \n"
             "ejected is saved between\n"
             "sessions.  Disk write cache\n"
             "is flushed before ejecting.\n"),
     Side::Bottom, Part::Eject, 1950, 9},
    {trLater(" About Box and Help"), nullptr, Side::Top, Part::About, 1800, 0},
    {trLater("Options Dialog Box"), nullptr, Side::Top, Part::Options, 1800, 0},
};
inline constexpr int kNoteCount = static_cast<int>(std::size(kNotes));

} // namespace qb::tour
