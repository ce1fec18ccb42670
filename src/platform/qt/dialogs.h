#pragma once
// Modal boxes and the common dialogs, in front of the program's active window.

#include "platform/services.h"

namespace qb {

class QtDialogs final : public Dialogs {
public:
  MessageResult messageBox(const std::string& text, MessageStyle style, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  // Sizes outside the request's range are refused with a note, and the
  // dialog asks again.
  std::optional<FontChoice> fontDialog(const FontRequest& request) override;
  // 0x00BBGGRR.
  std::optional<std::int32_t> colorDialog() override;
  std::optional<std::string> fileDialog() override;
};

} // namespace qb
