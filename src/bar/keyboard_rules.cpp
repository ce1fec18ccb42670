// The bar's keyboard rules that need no window: grid moves and the typed search.

#include <algorithm>

#include "bar/keyboard.h"
#include "platform/values.h"

namespace qb {

namespace {

int columnOf(int place, ButtonGrid grid) {
  return place / std::max(grid.rows, 1);
}

} // namespace

int moveInGrid(int place, int count, ButtonGrid grid, GridMove move) {
  if (count <= 0 || place < 0 || place >= count) return place;
  const int rows = std::max(grid.rows, 1);
  switch (move) {
  case GridMove::Up:
    return place > 0 ? place - 1 : place;
  case GridMove::Down:
    return place + 1 < count ? place + 1 : place;
  case GridMove::Left:
    return place - rows >= 0 ? place - rows : place;
  case GridMove::Right:
    if (place + rows < count) return place + rows;
    // The last column is shorter than this one's row.
    return columnOf(count - 1, grid) > columnOf(place, grid) ? count - 1 : place;
  }
  return place;
}

int pageOf(int place, ButtonGrid grid) {
  return columnOf(std::max(place, 0), grid) / std::max(grid.columns, 1);
}

bool containsIgnoringCase(std::string_view text, std::string_view search) {
  if (search.empty()) return true;
  return toLowerAscii(text).find(toLowerAscii(search)) != std::string::npos;
}

void TypedSearch::type(std::string_view typed, std::int64_t now) {
  if (text(now).empty()) text_.clear();
  text_ += typed;
  lastKey_ = now;
}

bool TypedSearch::backspace(std::int64_t now) {
  if (text(now).empty()) {
    text_.clear();
    return false;
  }
  // Back over the continuation bytes of a UTF-8 character to its first byte.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  text_.erase(end);
  lastKey_ = now;
  return true;
}

std::string TypedSearch::text(std::int64_t now) const {
  return remaining(now) > 0 ? text_ : std::string();
}

int TypedSearch::remaining(std::int64_t now) const {
  if (text_.empty()) return 0;
  const std::int64_t left = lastKey_ + kPauseMilliseconds - now;
  return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace qb
