// One running copy per user and program folder; a later copy hands over.

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/qt/instance.h"

namespace qb {
namespace {

using testing::TempFolder;

// Runs events until `done` holds, for at most two seconds.
template <class Done> bool waitFor(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(QtInstance, ASecondCopyFindsTheFirstAndActivatesIt) {
  TempFolder folder;
  std::vector<std::string> activated;
  QtInstance first(folder.path(), [&](const std::string& title) { activated.push_back(title); });
  EXPECT_FALSE(first.previousInstance());
  // Asking again does not find itself.
  EXPECT_FALSE(first.previousInstance());

  QtInstance second(folder.path(),
                    [](const std::string&) { ADD_FAILURE() << "the second copy was activated"; });
  EXPECT_TRUE(second.previousInstance());
  EXPECT_TRUE(second.activate("Ostra Quillbay"));
  EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
  EXPECT_EQ(activated, std::vector<std::string>{"Ostra Quillbay"});
}

TEST(QtInstance, CopiesOfOtherFoldersAreNotPrevious) {
  TempFolder one;
  TempFolder two;
  QtInstance first(one.path(), {});
  EXPECT_FALSE(first.previousInstance());
  QtInstance other(two.path(), {});
  EXPECT_FALSE(other.previousInstance());
  EXPECT_NE(QtInstance::socketName(one.path()), QtInstance::socketName(two.path()));
}

TEST(QtInstance, TheFirstCopyEndingLetsTheNextOneRun) {
  TempFolder folder;
  {
    QtInstance first(folder.path(), {});
    EXPECT_FALSE(first.previousInstance());
  }
  QtInstance next(folder.path(), {});
  EXPECT_FALSE(next.previousInstance());
  QtInstance after(folder.path(), {});
  EXPECT_TRUE(after.previousInstance());
}

TEST(QtInstance, ActivatingWithNoCopyRunningFails) {
  TempFolder folder;
  QtInstance lone(folder.path(), {});
  EXPECT_FALSE(lone.activate("Ostra Quillbay"));
}

} // namespace
} // namespace qb
