#include "platform/win32/text.h"

#include <windows.h>

#include <algorithm>

#include "platform/values.h"

namespace qb {

namespace {

// The byte that separates the fields of a button's record; UTF-8 never
// holds it, nor is it part of a two-byte character of a code page.
constexpr char kRecordSeparator = '\xFF';

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::wstring wideOf(unsigned codePage, DWORD flags, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

// UTF-16 in the ANSI code page, when every character has its own bytes there.
std::optional<std::string> ansiExactly(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  // No best fit: "ő" must not quietly become "o" in a code page without it.
  const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                           nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, ansi.data(), length, nullptr,
                        &usedDefault);
  // A character the code page cannot hold round-trips to something else.
  if (usedDefault || wideOf(CP_ACP, 0, ansi) != text) return std::nullopt;
  return ansi;
}

// Bytes of the code page (no separator among them) as UTF-8: whole when they
// read back the same, else character by character, each that does not kept
// as its bytes.
void appendUtf8FromAnsi(std::string_view bytes, std::string& utf8) {
  if (isAscii(bytes)) {
    utf8 += bytes;
    return;
  }
  const std::wstring wide = wideOf(CP_ACP, 0, bytes);
  if (ansiExactly(wide) == bytes) {
    utf8 += narrow(wide);
    return;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = ansiCharLength(CP_ACP, bytes, at);
    const std::string_view one = bytes.substr(at, length);
    const std::wstring character = wideOf(CP_ACP, 0, one);
    utf8 += ansiExactly(character) == one ? narrow(character) : std::string(one);
    at += length;
  }
}

} // namespace

std::wstring widen(std::string_view text) {
  if (text.find(kRecordSeparator) == std::string_view::npos) return wideOf(CP_UTF8, 0, text);
  // The byte 0xFF read from Quillbay.ini outside a record is the code page's
  // letter for it (ÿ in 1252, я in 1251): it shows as that letter.
  const std::wstring letter = wideOf(CP_ACP, MB_ERR_INVALID_CHARS, std::string_view("\xFF", 1));
  std::wstring wide;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find(kRecordSeparator, at), text.size());
    wide += wideOf(CP_UTF8, 0, text.substr(at, end - at));
    if (end < text.size()) wide += letter.empty() ? std::wstring(1, L'\xFFFD') : letter;
    at = end + 1;
  }
  return wide;
}

std::optional<std::wstring> wideFromUtf8(std::string_view text) {
  if (text.empty()) return std::wstring();
  std::wstring wide = wideOf(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  if (wide.empty()) return std::nullopt;
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool codePageHolds(std::wstring_view text) {
  return ansiExactly(text).has_value();
}

bool codePageHoldsUtf8(std::string_view text) {
  const auto wide = wideFromUtf8(text);
  return wide && codePageHolds(*wide);
}

std::optional<std::string> narrowHeld(std::wstring_view text) {
  if (!codePageHolds(text)) return std::nullopt;
  return narrow(text);
}

std::size_t ansiCharLength(unsigned codePage, std::string_view text, std::size_t pos) {
  // The character is copied with a NUL after it, so that the call never
  // reads past the text.
  const char character[3] = {text[pos], pos + 1 < text.size() ? text[pos + 1] : '\0', '\0'};
  const auto length =
      static_cast<std::size_t>(::CharNextExA(static_cast<WORD>(codePage), character, 0) - character);
  return length == 0 ? 1 : length;
}

std::string utf8FromAnsi(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (std::size_t at = 0; at <= bytes.size();) {
    const std::size_t end = std::min(bytes.find(kRecordSeparator, at), bytes.size());
    appendUtf8FromAnsi(bytes.substr(at, end - at), utf8);
    if (end < bytes.size()) utf8 += kRecordSeparator;
    at = end + 1;
  }
  return utf8;
}

std::optional<std::string> ansiFromUtf8(std::string_view text) {
  std::string ansi;
  ansi.reserve(text.size());
  std::size_t run = 0; // where the characters not yet written start
  const auto writeRun = [&](std::size_t end) {
    const std::string_view characters = text.substr(run, end - run);
    if (isAscii(characters)) {
      ansi += characters;
      return true;
    }
    const auto held = ansiExactly(widen(characters));
    if (held) ansi += *held;
    return held.has_value();
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8CharLength(text, at);
    // A byte that is no UTF-8 (the separator, or one the code page did not
    // read as a character) is written as it is.
    if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) {
      if (!writeRun(at)) return std::nullopt;
      ansi += text[at];
      run = at + 1;
    }
    at += length;
  }
  if (!writeRun(text.size())) return std::nullopt;
  return ansi;
}

std::string firstAnsiBytes(std::string_view text, std::size_t maxBytes) {
  // No character takes more bytes in the code page than in UTF-8.
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t at = 0;
  for (std::size_t used = 0; at < text.size();) {
    const std::size_t length = utf8CharLength(text, at);
    const auto held = length == 1 ? std::nullopt : ansiFromUtf8(text.substr(at, length));
    used += held ? held->size() : length;
    if (used > maxBytes) break;
    at += length;
  }
  return std::string(text.substr(0, at));
}

} // namespace qb
