#include "platform/win32/text_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qb {

namespace {

// The smallest fitted font keeps this share of the control's own; below 6
// points a text is no longer readable, and a font already smaller keeps its
// size.
constexpr double kSmallestShare = 0.8;
constexpr double kReadablePoints = 6;
constexpr wchar_t kEllipsis[] = L"\u2026";

// How the text is measured: as drawn, but a word too wide for a line
// widens the measure instead of being broken between its letters.
UINT measuring(UINT flags) {
  return (flags & ~static_cast<UINT>(DT_EDITCONTROL | DT_NOCLIP | DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT;
}

bool wraps(UINT flags) {
  return (flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE);
}

int lineHeight(HDC dc, UINT flags) {
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  return std::max(
      1, static_cast<int>(metrics.tmHeight + ((flags & DT_EXTERNALLEADING) ? metrics.tmExternalLeading : 0)));
}

int widthOf(HDC dc, const std::wstring& text) {
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

std::wstring trimmedEnd(std::wstring text) {
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return text;
}

// Letters of scripts written without spaces: a line may break on either side.
bool breaksAround(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// A paragraph's lines at `width`, broken between words (a word wider than
// that keeps a line of its own).
void wrapParagraph(HDC dc, const std::wstring& paragraph, int width, std::vector<std::wstring>& lines) {
  std::wstring line;
  for (std::size_t start = 0; start < paragraph.size();) {
    std::size_t end = start;
    if (breaksAround(paragraph[end]))
      ++end;
    else
      while (end < paragraph.size() && paragraph[end] != L' ' && !breaksAround(paragraph[end])) ++end;
    while (end < paragraph.size() && paragraph[end] == L' ') ++end;
    const std::wstring word = paragraph.substr(start, end - start);
    if (!line.empty() && widthOf(dc, trimmedEnd(line + word)) > width) {
      lines.push_back(trimmedEnd(line));
      line = word;
    } else {
      line += word;
    }
    start = end;
  }
  lines.push_back(trimmedEnd(line));
}

std::vector<std::wstring> wrappedLines(HDC dc, const std::wstring& text, int width, bool wrapping) {
  std::vector<std::wstring> lines;
  std::wstring paragraph;
  for (const wchar_t c : text + L'\n') {
    if (c == L'\r') continue;
    if (c != L'\n') {
      paragraph += c;
    } else if (wrapping) {
      wrapParagraph(dc, paragraph, width, lines);
      paragraph.clear();
    } else {
      paragraph += L' ';
    }
  }
  if (!wrapping) lines.push_back(trimmedEnd(paragraph));
  return lines;
}

// `line` within `width`, cut short with "…" where it is wider or where
// `more` follows it.
std::wstring elided(HDC dc, const std::wstring& line, int width, bool more) {
  if (!more && widthOf(dc, line) <= width) return line;
  for (std::size_t length = line.size(); length > 0; --length) {
    if (IS_LOW_SURROGATE(line[length])) continue;
    std::wstring cut = trimmedEnd(line.substr(0, length)) + kEllipsis;
    if (widthOf(dc, cut) <= width) return cut;
  }
  return kEllipsis;
}

} // namespace

int smallestFittedPixels(int pixels, int dpi) {
  const int share = static_cast<int>(std::ceil(pixels * kSmallestShare - 1e-9));
  const int readable = static_cast<int>(std::ceil(kReadablePoints * dpi / 72.0 - 1e-9));
  return std::min(pixels, std::max(share, readable));
}

bool textFits(HDC dc, const std::wstring& text, UINT flags, SIZE area) {
  RECT drawn{0, 0, area.cx, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &drawn, measuring(flags));
  const LONG height = drawn.bottom - drawn.top;
  return drawn.right - drawn.left <= area.cx && (height <= area.cy || height <= lineHeight(dc, flags));
}

std::wstring withoutAccessKeys(std::wstring_view caption) {
  std::wstring letters;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && ++i == caption.size()) break;
    letters += caption[i];
  }
  return letters;
}

CaptionFit fitCaption(HDC dc, const std::wstring& caption, int pixels, int dpi, SIZE area, UINT flags,
                      const FontOfPixels& fontOf) {
  if (caption.find_first_not_of(L" \r\n") == std::wstring::npos) return CaptionFit{pixels, caption, false};
  const HGDIOBJ before = ::GetCurrentObject(dc, OBJ_FONT);
  const int smallest = smallestFittedPixels(pixels, dpi);
  for (int size = pixels; size >= smallest; --size) {
    ::SelectObject(dc, fontOf(size));
    if (textFits(dc, caption, flags, area)) {
      ::SelectObject(dc, before);
      return CaptionFit{size, caption, false};
    }
  }
  // At the smallest size: the lines there is room for, the last one ending
  // the text, and any line still too wide, cut short with "…".
  ::SelectObject(dc, fontOf(smallest));
  const bool accessKeys = !(flags & DT_NOPREFIX);
  const std::vector<std::wstring> lines =
      wrappedLines(dc, accessKeys ? withoutAccessKeys(caption) : caption, area.cx, wraps(flags));
  const std::size_t room =
      wraps(flags) ? static_cast<std::size_t>(std::max(1L, area.cy / lineHeight(dc, flags))) : 1;
  std::wstring shown;
  for (std::size_t i = 0; i < std::min(room, lines.size()); ++i) {
    const bool lastOfMore = i + 1 == room && lines.size() > room;
    std::wstring line = lines[i];
    for (std::size_t next = i + 1; lastOfMore && next < lines.size(); ++next) line += L' ' + lines[next];
    if (i > 0) shown += L"\r\n";
    shown += elided(dc, line, area.cx, lastOfMore);
  }
  ::SelectObject(dc, before);
  // Drawn as it stands: no "&" of it marks an access key.
  if (accessKeys)
    for (std::size_t at = shown.find(L'&'); at != std::wstring::npos; at = shown.find(L'&', at + 2))
      shown.insert(at, 1, L'&');
  return CaptionFit{smallest, shown, true};
}

} // namespace qb
