// What the user is told of an eject that was refused after the eject
// button's handler had returned, and how long a press waits for drives.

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

// A bar without a drive shows a blank eject button: its tooltip says why,
// and a click that finds a drive shows it.
TEST_F(EjectTest, WithoutADriveTheButtonSaysSoAndAClickLooksAgain) {
  run("start\n");
  EXPECT_EQ(bar().MinBut().Caption(), "");
  EXPECT_EQ(bar().MinBut().ToolTipText(), "No drive to eject. Plug one in, then click here to look again.");
  run("drive e 2 16000000000\nMinBut_MouseDown 2 0 0 0\n");
  EXPECT_EQ(bar().MinBut().Caption(), "e: disk");
  EXPECT_EQ(bar().MinBut().ToolTipText(), "Right-click to change drive, left click to eject that drive");
}

} // namespace
} // namespace qb::testing_support
