// A message that names something (a section's number, a drive, the session's
// reason) is one text of the catalog with the names as its arguments, so
// that each language puts them where its sentence has them: in the
// pseudo-language each shows as one bracketed text with the names inside.

#include <gtest/gtest.h>

#include <string>

#include "bar_fixture.h"
#include "platform/message_catalog.h"
#include "platform/values.h"
#include "support/transcript_text.h"

namespace qb::testing_support {
namespace {

using WholeMessages = BarFixture;

bool holds(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(WholeMessages, NamesStandInsideTheirTranslatedMessage) {
  run("env LANGUAGE qps\n"
      "drive e 2 16000000000\n"
      "refuse eject e busy\n"
      "start\n");
  struct Case {
    const char* script;
    std::string shown;
  };
  for (const Case& c : {
           // The default name of a new section, given as if the user had typed it.
           Case{"answer input cancel\naddsection_Click\n", withArguments(pseudoText("Section %s"), {"2"})},
           Case{"MinBut_MouseDown 1 0 0 0\n",
                withArguments(pseudoText("The drive %1$s: could not be ejected: %2$s"), {"E", "busy"})},
           Case{"refuse exitwindows locked\nbuttonLogoff_Click\n",
                withArguments(pseudoText("The log-off was refused: %s"), {"locked"})},
       }) {
    const auto lines = run(c.script);
    EXPECT_TRUE(holds(lines, test::transcriptText(c.shown))) << c.script << transcript();
  }
}

} // namespace
} // namespace qb::testing_support
