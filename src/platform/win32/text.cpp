#include "platform/win32/text.h"

#include <windows.h>

#include <cstdint>

#include "platform/values.h"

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

std::optional<std::wstring> wideFromUtf8(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

std::optional<std::string> ansiFromUtf8(std::string_view text) {
  const auto wide = wideFromUtf8(text);
  if (!wide) return std::nullopt;
  return narrowExactly(*wide);
}

std::size_t ansiCharLength(unsigned codePage, std::string_view text, std::size_t pos) {
  // The character is copied with a NUL after it, so that the call never
  // reads past the text.
  const char character[3] = {text[pos], pos + 1 < text.size() ? text[pos + 1] : '\0', '\0'};
  const auto length =
      static_cast<std::size_t>(::CharNextExA(static_cast<WORD>(codePage), character, 0) - character);
  return length == 0 ? 1 : length;
}

std::size_t hostCharLength(std::string_view text, std::size_t pos) {
  return ansiCharLength(CP_ACP, text, pos);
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
