// The modal dialogs, answered from the queues the script fills.

#include "platform/headless/headless_services.h"

#include "platform/values.h"

namespace qb {

// Answers the modal dialogs from the answer queues in the shared state s, recording one transcript
// line per call with its arguments and the answer given. Each call takes the front of its own
// queue with takeFront. Those queues hold optional answers, so value_or(std::nullopt) makes an
// empty queue answer Cancel just as a queued nullopt does. messageBox instead maps whatever it
// took onto the buttons the style offers.
MessageResult HeadlessDialogs::messageBox(const std::string& text, MessageStyle style,
                                          const std::string& title) {
  // Taken for every style, so an Ok box also uses up a queued answer.
  const auto answer = takeFront(s.messageAnswers);
  MessageResult result = MessageResult::Ok;
  // Yes only for a queued Yes; a queued No or Ok, or an empty queue, gives No. An Ok-style box
  // always answers Ok.
  if (style == MessageStyle::YesNo)
    result = answer == MessageResult::Yes ? MessageResult::Yes : MessageResult::No;
  // Indexed by the enum's underlying value, so its order has to match MessageResult's Ok, Yes, No.
  static constexpr const char* kResults[] = {"ok", "yes", "no"};
  // Any style other than Ok is written as yesno.
  s.record("msgbox " + quoteText(text) + (style == MessageStyle::Ok ? " ok " : " yesno ") + quoteText(title) +
           " -> " + kResults[static_cast<int>(result)]);
  return result;
}

std::optional<std::string> HeadlessDialogs::inputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultText) {
  // The outer optional is empty when the queue is, and the inner one when the script queued
  // Cancel.
  auto answer = takeFront(s.inputAnswers).value_or(std::nullopt);
  s.record("input " + quoteText(prompt) + " " + quoteText(title) + " " + quoteText(defaultText) + " -> " +
           (answer ? quoteText(*answer) : "cancel"));
  return answer;
}

std::optional<FontChoice> HeadlessDialogs::fontDialog(const FontRequest& request) {
  auto answer = takeFront(s.fontAnswers).value_or(std::nullopt);
  // The preset and the answer use the same font() form, so a transcript shows what was offered
  // beside what came back.
  s.record("fontdialog " + quoteText(request.title) + " " + font(request.preset) + " " +
           std::to_string(request.minSize) + " " + std::to_string(request.maxSize) + " " +
           std::to_string(request.flags) + " -> " + (answer ? font(*answer) : "cancel"));
  return answer;
}

std::optional<std::int32_t> HeadlessDialogs::colorDialog(std::int32_t start) {
  auto answer = takeFront(s.colorAnswers).value_or(std::nullopt);
  s.record("colordialog " + std::to_string(start) + " -> " + (answer ? std::to_string(*answer) : "cancel"));
  return answer;
}

std::optional<std::string> HeadlessDialogs::fileDialog() {
  auto answer = takeFront(s.fileAnswers).value_or(std::nullopt);
  s.record("filedialog -> " + (answer ? quoteText(*answer) : "cancel"));
  return answer;
}

std::optional<std::string> HeadlessDialogs::addItemDialog() {
  auto answer = takeFront(s.addAnswers).value_or(std::nullopt);
  s.record("adddialog -> " + (answer ? quoteText(*answer) : "cancel"));
  return answer;
}

std::optional<std::string> HeadlessDialogs::propertiesDialog(const ButtonProperties& button) {
  auto answer = takeFront(s.propertiesAnswers).value_or(std::nullopt);
  std::string starts;
  // The starts part appears only when the button names a program or a starts name; otherwise the
  // line leaves it out.
  if (!button.startsName.empty() || !button.startsProgram.empty())
    starts = " starts " + quoteText(button.startsName) + " " + quoteText(button.startsProgram);
  s.record("properties " + quoteText(button.path) + " " + quoteText(button.text) + " " +
           quoteText(button.tooltip) + " " + quoteText(button.icon) + starts + " -> " +
           (answer ? quoteText(*answer) : "cancel"));
  return answer;
}

// Name, size, then the bold and italic flags, in the form the transcript uses for every font.
std::string HeadlessDialogs::font(const FontChoice& choice) {
  return quoteText(choice.name) + " " + number(choice.size) + " " + formatFlag(choice.bold) + " " +
         formatFlag(choice.italic);
}

} // namespace qb
