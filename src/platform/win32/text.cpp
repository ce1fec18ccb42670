#include "platform/win32/text.h"

#include <windows.h>

#include <cstdint>

namespace qb {

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::optional<std::string> narrowExactly(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  // No best fit: "ő" must not quietly become "o" in a code page without it.
  const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                           nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, narrow.data(), length, nullptr,
                        &usedDefault);
  // A character the code page cannot hold round-trips to something else.
  if (usedDefault || widen(narrow) != text) return std::nullopt;
  return narrow;
}

std::optional<std::string> ansiFromUtf8(std::string_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return narrowExactly(wide);
}

std::string narrowForShowing(std::wstring_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A surrogate pair stays together.
    std::size_t count = 1;
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) count = 2;
    const std::wstring_view one = text.substr(i, count);
    if (const auto held = narrowExactly(one)) {
      shown += *held;
    } else {
      std::uint32_t code = one[0];
      if (count == 2) code = 0x10000 + ((code - 0xD800) << 10) + (one[1] - 0xDC00);
      char written[16];
      wsprintfA(written, "U+%04X", static_cast<unsigned>(code));
      shown += written;
    }
    i += count - 1;
  }
  return shown;
}

} // namespace qb
