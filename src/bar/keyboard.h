#pragma once
// The bar's keyboard rules that need no window: where an arrow key moves in
// the grid of buttons, and the text typed to find a button.

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// The grid the layout fills with a section's buttons, column by column:
// `rows` buttons to a column, `columns` columns to a page.
struct ButtonGrid {
  int rows = 1;
  int columns = 1;
};

enum class GridMove { Up, Down, Left, Right };

// Where an arrow key moves from `place` (0-based, in the section's order)
// among `count` buttons. Up and Down follow the order, on into the next or
// previous column; Left and Right keep the row and cross to the next or
// previous page at a page's edge; Right towards a shorter last column lands
// on the last button. At an edge the place stays.
int moveInGrid(int place, int count, ButtonGrid grid, GridMove move);
// The page (the scroll bar's position) that shows `place`.
int pageOf(int place, ButtonGrid grid);

// Whether `text` contains `search`, letters of either case alike (ASCII
// letters; other characters as they are).
bool containsIgnoringCase(std::string_view text, std::string_view search);

// What the user types to find a button: each key adds to it, and after a
// pause of kPauseMilliseconds the next key starts a new search.
class TypedSearch {
public:
  static constexpr std::int64_t kPauseMilliseconds = 1500;

  // Adds `typed`, at `now` on a steady clock in milliseconds.
  void type(std::string_view typed, std::int64_t now);
  // Takes the last character (not byte) away; false when no search is on.
  bool backspace(std::int64_t now);
  // The search, or empty once the pause after its last key has passed.
  std::string text(std::int64_t now) const;
  // How long the search shows yet, in milliseconds; 0 once it has gone.
  int remaining(std::int64_t now) const;
  void clear() { text_.clear(); }
  // True when nothing was typed since the last clear (the pause aside).
  bool empty() const { return text_.empty(); }

private:
  std::string text_;
  std::int64_t lastKey_ = 0;
};

} // namespace qb
