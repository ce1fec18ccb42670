// The answers command: what the modal dialogs answer, queued before they open.

#include "platform/headless/driver_impl.h"

#include <cstdint>
#include <functional>
#include <map>

namespace qb {

void ScriptDriver::Impl::answerCommand(const std::vector<ScriptWord>& words) {
  if (words.size() < 2) throw ScriptError("answer takes a dialog kind and its answer");
  const std::string& kind = words[1].text;
  // cancel counts only as an unquoted third word, so "cancel" in quotes queues the text cancel;
  // "answer font cancel" also relies on this.
  const bool cancel = words.size() == 3 && words[2].text == "cancel" && !words[2].quoted;
  if (kind == "input") {
    arity(words, 2, 2, "input TEXT or input cancel");
    host.queueInput(cancel ? std::nullopt : std::optional(words[2].text));
  } else if (kind == "msgbox") {
    arity(words, 2, 2, "msgbox ok, yes or no");
    static const std::map<std::string, MessageResult, std::less<>> results = {
        {"ok", MessageResult::Ok}, {"yes", MessageResult::Yes}, {"no", MessageResult::No}};
    auto it = results.find(words[2].text);
    // ok, yes and no must match exactly and in lower case.
    if (it == results.end()) throw ScriptError("answer msgbox takes ok, yes or no");
    host.queueMessage(it->second);
  } else if (kind == "font") {
    if (cancel) {
      host.queueFont(std::nullopt);
      return;
    }
    arity(words, 5, 5, "font NAME SIZE BOLD ITALIC or font cancel");
    host.queueFont(FontChoice{words[2].text, numberOf(words[3]), flagOf(words[4]), flagOf(words[5])});
  } else if (kind == "color") {
    arity(words, 2, 2, "color RGB or color cancel");
    // For example, &HFF queues 255.
    host.queueColor(cancel ? std::nullopt : std::optional(static_cast<std::int32_t>(wholeOf(words[2]))));
  } else if (kind == "file") {
    arity(words, 2, 2, "file PATH or file cancel");
    // The path is resolved against the program folder, which is made first when needed.
    host.queueFile(cancel ? std::nullopt : std::optional(pathOf(words[2])));
  } else if (kind == "add") {
    arity(words, 2, 2, "add PATH or add cancel");
    host.queueAdd(cancel ? std::nullopt : std::optional(pathOf(words[2])));
  } else if (kind == "properties") {
    // The path as typed: a stored path may be relative to the program folder.
    arity(words, 2, 2, "properties PATH or properties cancel");
    host.queueProperties(cancel ? std::nullopt : std::optional(words[2].text));
  } else if (kind == "copy") {
    arity(words, 2, 3, "copy CODE [aborted]");
    if (words.size() > 3 && words[3].text != "aborted") throw ScriptError("answer copy takes CODE [aborted]");
    // The copy is marked aborted exactly when a fourth word is given.
    host.queueCopy(CopyResult{wholeOf(words[2]), words.size() > 3});
  } else if (kind == "start") {
    arity(words, 2, 3, "start ok or start REASON [reported]");
    // Only an unquoted ok means success; a quoted "ok" becomes a failure reason.
    if (words.size() == 3 && words[2].text == "ok" && !words[2].quoted) {
      host.queueStart(StartResult::success());
      return;
    }
    if (words.size() > 3 && words[3].text != "reported")
      throw ScriptError("answer start takes ok or REASON [reported]");
    // The failure is marked reported when the fourth word is "reported".
    host.queueStart(StartResult::failure(words[2].text, words.size() > 3));
  } else {
    throw ScriptError("no dialog " + kind +
                      " (input, msgbox, font, color, file, add, properties, copy, start)");
  }
}

} // namespace qb
