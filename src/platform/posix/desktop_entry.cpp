#include "platform/posix/desktop_entry.h"

#include <glib.h>

#include <memory>

namespace qb {

namespace {

constexpr const char* kGroup = "Desktop Entry";

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
using GOwned = std::unique_ptr<char, GFreeDeleter>;

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

struct StrvDeleter {
  void operator()(char** strings) const { g_strfreev(strings); }
};

std::string take(char* owned) {
  const GOwned holder(owned);
  return owned ? std::string(owned) : std::string();
}

// Field codes are '%' and an ASCII letter; they stand for files, URLs and
// the entry's own details, none of which a shortcut passes on.
struct Stripped {
  std::string word;
  bool onlyFieldCodes = false; // the word was made of field codes and nothing else
};

Stripped stripFieldCodes(std::string_view word) {
  Stripped result;
  bool hadCode = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char next = i + 1 < word.size() ? word[i + 1] : '\0';
    if (word[i] == '%' && next == '%') {
      result.word += '%';
      ++i;
    } else if (word[i] == '%' && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
      hadCode = true;
      ++i;
    } else {
      result.word += word[i];
    }
  }
  result.onlyFieldCodes = hadCode && result.word.empty();
  return result;
}

bool needsQuoting(std::string_view word) {
  if (word.empty()) return true;
  for (char c : word) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       u >= 0x80 || std::string_view("_-+=.,:/@%").find(c) != std::string_view::npos;
    if (!plain) return true;
  }
  return false;
}

std::string shellWord(const std::string& word) {
  return needsQuoting(word) ? take(g_shell_quote(word.c_str())) : word;
}

std::string findProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  std::string found = take(g_find_program_in_path(program.c_str()));
  return found.empty() ? program : found;
}

// GLib warns (and leaks an error) when a value holding a bad escape also
// ends in a lone backslash. It drops that backslash either way, so dropping
// it first changes no result and keeps hostile files quiet.
void dropLoneTrailingBackslashes(GKeyFile* file) {
  const std::unique_ptr<char*, StrvDeleter> keys(g_key_file_get_keys(file, kGroup, nullptr, nullptr));
  if (!keys) return;
  for (char** key = keys.get(); *key; ++key) {
    std::string value = take(g_key_file_get_value(file, kGroup, *key, nullptr));
    std::size_t backslashes = 0;
    while (backslashes < value.size() && value[value.size() - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) continue;
    value.pop_back();
    g_key_file_set_value(file, kGroup, *key, value.c_str());
  }
}

} // namespace

ShortcutInfo readDesktopEntry(std::string_view bytes, const std::string& locale) {
  ShortcutInfo info;
  if (bytes.size() > kMaxDesktopEntrySize) return info;
  const std::unique_ptr<GKeyFile, KeyFileDeleter> file(g_key_file_new());
  // Every translation is kept so that an explicit locale can be asked for.
  if (!g_key_file_load_from_data(file.get(), bytes.empty() ? "" : bytes.data(), bytes.size(),
                                 G_KEY_FILE_KEEP_TRANSLATIONS, nullptr) ||
      !g_key_file_has_group(file.get(), kGroup)) {
    return info;
  }
  dropLoneTrailingBackslashes(file.get());
  const char* language = locale.empty() ? nullptr : locale.c_str();
  info.name = take(g_key_file_get_locale_string(file.get(), kGroup, "Name", language, nullptr));
  info.icon = take(g_key_file_get_locale_string(file.get(), kGroup, "Icon", language, nullptr));
  info.workingFolder = take(g_key_file_get_string(file.get(), kGroup, "Path", nullptr));
  // The entry's own actions that have a group and a name, in the order the
  // Actions key lists them.
  gsize count = 0;
  const std::unique_ptr<char*, StrvDeleter> ids(
      g_key_file_get_string_list(file.get(), kGroup, "Actions", &count, nullptr));
  for (gsize i = 0; ids && i < count; ++i) {
    const std::string group = std::string("Desktop Action ") + ids.get()[i];
    std::string name =
        take(g_key_file_get_locale_string(file.get(), group.c_str(), "Name", language, nullptr));
    if (!name.empty()) info.actions.push_back({ids.get()[i], std::move(name)});
  }

  const std::string exec = take(g_key_file_get_string(file.get(), kGroup, "Exec", nullptr));
  int argc = 0;
  char** argv = nullptr;
  if (exec.empty() || !g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) return info;
  const std::unique_ptr<char*, StrvDeleter> words(argv);

  const std::string program = stripFieldCodes(argv[0]).word;
  if (program.empty()) return info;
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    const Stripped stripped = stripFieldCodes(argv[i]);
    if (stripped.onlyFieldCodes) continue;
    if (!arguments.empty()) arguments += ' ';
    arguments += shellWord(stripped.word);
  }
  info.target = findProgram(program);
  info.arguments = std::move(arguments);
  return info;
}

} // namespace qb
