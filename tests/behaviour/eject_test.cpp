// What the user is told of an eject that was refused after the eject
// button's handler had returned, how long a press waits for drives, and how
// the button follows the drives plugged in and pulled out.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bar_fixture.h"

namespace qb::testing_support {
namespace {

class EjectTest : public BarFixture {};

TEST_F(EjectTest, ALateRefusalIsToldAsOneRefusedAtOnceIs) {
  run("drive e 2 16000000000\n"
      "refuse eject e \"Error unmounting /dev/sdb1: target is busy\"\n"
      "start\n");
  const std::string message = R"(msgbox "The drive E: could not be ejected: Error unmounting /dev/sdb1: )"
                              R"(target is busy" ok "Ostra Quillbay" -> ok)";
  EXPECT_TRUE(contains(run("MinBut_MouseDown 1 0 0 0\n"), message));

  const std::size_t before = transcript().size();
  module().EjectRefusedLate('E', "Error unmounting /dev/sdb1: target is busy");
  EXPECT_EQ(transcript().substr(before), message + "\n");
}

// Only the start-up waits for a drive whose type is not known yet: a press
// of the eject button, or eject-all, asks once and goes on without it.
TEST_F(EjectTest, ARescanAsksADriveThatDoesNotAnswerOnlyOnce) {
  run("drive e 2 16000000000\n"
      "drive f 5 700000000\n"
      "start\n");
  EXPECT_EQ(module().EjectDriveCount, 2);
  struct Press {
    const char* what;
    std::function<void()> press;
  };
  const Press presses[] = {
      {"a right press", [&] { run("MinBut_MouseDown 2 0 0 0\n"); }},
      {"a left press", [&] { run("MinBut_MouseDown 1 0 0 0\n"); }},
      {"eject-all", [&] { module().EjectAllDrives(); }},
  };
  for (const Press& p : presses) {
    host().setDriveLate('e', 1000000);
    const std::int64_t before = host().platform().clock.monotonicMilliseconds();
    p.press();
    EXPECT_LT(host().platform().clock.monotonicMilliseconds() - before, 1000) << p.what;
    EXPECT_EQ(module().EjectDriveCount, 1) << p.what;
    EXPECT_EQ(module().EjectDrives[0], "f: cd") << p.what;
    host().setDriveLate('e', 0);
  }
}

// A bar without a drive shows a blank, disabled eject button whose tooltip
// says why, and a click on it does nothing (it does not roll the bar up); a
// drive plugged in enables it by itself, showing the drive, and the last one
// pulled out disables it again. Rolled up to the top, the bar keeps the
// button disabled until it comes back.
TEST_F(EjectTest, TheButtonIsEnabledOnlyWhileThereIsADrive) {
  constexpr const char* kNoDrive = "No drive to eject: plug one in and it shows here.";
  constexpr const char* kEject = "Right-click to change drive, left click to eject that drive";
  run("start\n");
  struct Step {
    const char* what;
    const char* script;
    const char* caption;
    bool enabled;
    const char* tooltip;
    bool rolledUp;
  };
  for (const Step& step : {
           Step{"no drive at the start", "", "", false, kNoDrive, false},
           // The faces hand a click on a disabled control to its form.
           Step{"a click on the blank button", "MinBut_MouseDown 1 0 100 100\nForm_Click\n", "", false,
                kNoDrive, false},
           Step{"a drive plugged in", "drive e 2 16000000000\ndriveschanged\n", "e: disk", true, kEject,
                false},
           Step{"another one", "drive f 5\ndriveschanged\n", "e: disk", true, kEject, false},
           Step{"the one shown pulled out", "undrive e\ndriveschanged\n", "f: cd", true, kEject, false},
           Step{"the last one pulled out", "undrive f\ndriveschanged\n", "", false, kNoDrive, false},
           Step{"rolled up to the top", "Form_Click\n", "", false, kNoDrive, true},
           Step{"a drive plugged in meanwhile", "drive g 2\ndriveschanged\n", "g: disk", false, kEject, true},
           Step{"back down", "Form_Click\n", "g: disk", true, kEject, false},
       }) {
    run(step.script);
    EXPECT_EQ(bar().MinBut().Caption(), step.caption) << step.what;
    EXPECT_EQ(bar().MinBut().Enabled(), step.enabled) << step.what;
    EXPECT_EQ(bar().MinBut().ToolTipText(), step.tooltip) << step.what;
    EXPECT_EQ(module().WindowShade != 0, step.rolledUp) << step.what;
  }
}

} // namespace
} // namespace qb::testing_support
