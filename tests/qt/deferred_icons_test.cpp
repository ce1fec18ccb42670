// Icons drawn when first shown or in idle time: nothing off the first page is
// drawn before the bar's first paint, a page shown later shows its icons at
// once, and idle time draws the rest a short slice at a time.

#include <QImage>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "bar/form1.h"
#include "fixtures.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/deferred_drawings.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/face.h"
#include "platform/qt/icons.h"
#include "platform/qt/units.h"
#include "settings/module1.h"
#include "shown_picture.h"

namespace qb {
namespace {

using testing::pumpEvents;
using testing::shownPicture;
using testing::TempFolder;

TEST(DeferredDrawings, EachPictureIsDrawnOnceWhenFirstWantedOrInItsTurn) {
  DeferredDrawings drawings;
  int draws[3] = {0, 0, 0};
  const auto drawing = [&draws](int which) {
    return [&draws, which] {
      ++draws[which];
      QImage image(2, 1, QImage::Format_ARGB32);
      // The pixel is opaque black with the blue byte set to which, so the three drawings give
      // 0xFF000000, 0xFF000001 and 0xFF000002 and can be told apart.
      image.fill(0xFF000000u + static_cast<unsigned>(which));
      return image;
    };
  };
  const Picture first = drawings.defer("first", 2, 1, drawing(0));
  Picture second = drawings.defer("second", 2, 1, drawing(1));
  const Picture third = drawings.defer("third", 2, 1, drawing(2));
  Picture gone = drawings.defer("gone", 2, 1, [] {
    ADD_FAILURE() << "a picture no control holds is never drawn";
    return QImage();
  });
  // Dropping the only holder before anything is drawn leaves three drawings waiting, not four. Its
  // drawing function would add a failure if it were ever run.
  gone = {};
  // Defer only queues each drawing. None of the three functions has run yet, so every entry in
  // draws is still zero.
  EXPECT_EQ(drawings.waiting(), 3u);
  EXPECT_EQ(draws[1], 0) << "nothing is drawn before it is wanted";

  // Shown first: drawn now, and its copies share the pixels.
  EXPECT_EQ(imageFromPicture(second).pixel(0, 0), 0xFF000001u);
  // Copying an already drawn picture draws nothing. The copy reads the same pixels, and the
  // waiting count stays at two.
  const Picture copy = second;
  EXPECT_EQ(imageFromPicture(copy).pixel(1, 0), 0xFF000001u);
  EXPECT_EQ(drawings.waiting(), 2u);

  // A zero budget still draws one picture per slice. Two slices therefore empty the queue, and all
  // three counters end at one.
  drawings.drawFor(std::chrono::microseconds(0));
  EXPECT_EQ(drawings.waiting(), 1u) << "a slice draws at least one";
  drawings.drawFor(std::chrono::microseconds(0));
  EXPECT_EQ(drawings.waiting(), 0u);
  EXPECT_EQ(imageFromPicture(first).pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(imageFromPicture(third).pixel(0, 0), 0xFF000002u);
  for (int count : draws) EXPECT_EQ(count, 1);
}

TEST(DeferredDrawings, PicturesDrawnAlikeShareTheirPixels) {
  DeferredDrawings drawings;
  const auto filled = [](QRgb colour) {
    return [colour] {
      QImage image(3, 2, QImage::Format_ARGB32);
      image.fill(colour);
      return image;
    };
  };
  // The first two have different names but produce identical images. The third produces an image
  // in another colour.
  const Picture grey = drawings.defer("one folder", 3, 2, filled(0xFFC0C0C0u));
  const Picture sameGrey = drawings.defer("another folder", 3, 2, filled(0xFFC0C0C0u));
  const Picture red = drawings.defer("a program", 3, 2, filled(0xFFFF0000u));
  // One drawn when shown, the others in idle time.
  EXPECT_EQ(imageFromPicture(sameGrey).pixel(2, 1), 0xFFC0C0C0u);
  drawings.drawFor(std::chrono::seconds(1));
  ASSERT_EQ(drawings.waiting(), 0u);

  // The pixels() values compared here are the shared storage. Equal images from different names
  // end up in one store, and a different image gets its own.
  EXPECT_EQ(grey.drawing->pixels(), sameGrey.drawing->pixels()) << "one copy for the two";
  EXPECT_NE(grey.drawing->pixels(), red.drawing->pixels());
  EXPECT_EQ(imageFromPicture(grey).pixel(0, 0), 0xFFC0C0C0u);
  EXPECT_EQ(imageFromPicture(red).pixel(2, 1), 0xFFFF0000u);
}

// A bar of 200 buttons of real items in four sections, with its icons drawn
// as the program draws them.
class DeferredIcons : public ::testing::Test {
protected:
  // The target folder, document and executable are created before the settings refer to them. The
  // executable bit is set so the bar treats run.sh as a program.
  DeferredIcons() {
    std::filesystem::create_directory(items.file("folder"));
    const std::string document = items.write("notes.txt", "words");
    const std::string program = items.write("run.sh", "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string targets[] = {items.file("folder"), document, program};
    std::string settings = "[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\nWindowWidth=2500\n"
                           "WindowHeight=5000\nSectionNum=4\n[Buttons]\n";
    // Button k points at targets[k % 3]: k=1 is the document, k=2 the program, k=3 the folder. Its
    // section is (k-1)/50+1, so buttons 1 to 50 fall in section 1 and button 200 in section 4.
    // Fields are separated by the byte 0xFF, and three empty fields close each line.
    for (int k = 1; k <= kButtons; ++k) {
      const char sep = '\xFF';
      settings += "Button" + std::to_string(k) + "=" + targets[k % 3] + sep +
                  std::to_string((k - 1) / 50 + 1) + sep + sep + sep + "\n";
    }
    // The settings file must exist before Module1 is built from the platform whose folder holds
    // it.
    folder.write("Quillbay.ini", settings);
    module = std::make_unique<Module1>(platform);
    host.attach(module->forms);
    face = std::make_unique<QtFace>(module->forms);
    face->setEndedQuery([this] { return loop.ended() || module->ended; });
    module->form1().Load();
  }
  // Teardown runs in the reverse order of setup. The face and the host both use module->forms, so
  // they are released before the module that owns them.
  ~DeferredIcons() override {
    face.reset();
    host.detach();
    module.reset();
  }

  Form1& form() { return module->form1(); }
  QWidget& button(int slot) { return *face->widgetOf(form().buttonObj(slot)); }
  QWidget& window() { return *face->windowOf(form()); }
  // The buttons shown now, each checked to show an icon on its grey ground.
  int checkShownButtons() {
    // Grabbing the window forces a paint. That paint draws the deferred pictures of the buttons
    // now visible, and only those.
    window().grab();
    int shown = 0;
    for (int slot = 0; slot < kButtons; ++slot) {
      if (!form().buttonObj(slot).Visible()) continue;
      ++shown;
      // A visible button passes only if more than 40 of its pixels are icon pixels rather than the
      // grey ground.
      EXPECT_GT(shownPicture(button(slot)).iconPixels, 40) << "slot " << slot << " shows no icon";
    }
    return shown;
  }

  static constexpr int kButtons = 200;
  // Members are initialised in declaration order. The folders, host, loop and drawings therefore
  // exist before the platform lambda uses them, and the module is built after the platform.
  TempFolder folder;
  TempFolder items;
  std::ostringstream log;
  Transcript transcript{log};
  HeadlessPlatform host{transcript};
  QtEventLoop loop;
  DeferredDrawings drawings;
  QtIcons icons{{}, &drawings};
  // The platform is the host's recorded one, with three parts swapped in: the temporary program
  // folder, this Qt event loop, and icons that go through the deferred drawings.
  Platform platform{[this] {
    host.setProgramFolder(folder.path());
    const Platform& recorded = host.platform();
    return Platform{folder.path(),
                    loop,
                    recorded.clock,
                    recorded.session,
                    recorded.drives,
                    recorded.ejector,
                    recorded.shell,
                    recorded.shortcuts,
                    icons,
                    recorded.sound,
                    recorded.tray,
                    recorded.dialogs,
                    recorded.instance,
                    recorded.files,
                    recorded.environment};
  }()};
  std::unique_ptr<Module1> module;
  std::unique_ptr<QtFace> face;
};

TEST_F(DeferredIcons, OnlyTheFirstPageIsDrawnForTheFirstPaint) {
  ASSERT_EQ(module->ButtonCount, kButtons);
  // Loading the form queues one picture per button and draws none of them.
  EXPECT_EQ(drawings.waiting(), static_cast<std::size_t>(kButtons)) << "nothing drawn before the first paint";
  const int firstPage = checkShownButtons();
  ASSERT_GT(firstPage, 0);
  // The first section holds 50 buttons. If fewer than 50 are visible, the section spans more than
  // one page.
  ASSERT_LT(firstPage, 50) << "the first section has more than one page";
  EXPECT_EQ(drawings.waiting(), static_cast<std::size_t>(kButtons - firstPage));
}

TEST_F(DeferredIcons, ASectionOrPageShownBeforeIdleTimeDrewItShowsItsIconsAtOnce) {
  checkShownButtons();
  // The argument is zero-based, so 2 opens the third section, whose icons no paint has drawn yet.
  form().sectionButton_Click(2);
  EXPECT_GT(checkShownButtons(), 0) << "section 3";
  // The scroll value 1 is the section's second page.
  form().HScroll1().setValue(1);
  EXPECT_GT(checkShownButtons(), 0) << "its second page";
  // Pictures from the fourth section and the unvisited pages are still waiting, so only what was
  // shown has been drawn.
  EXPECT_GT(drawings.waiting(), 0u);
}

TEST_F(DeferredIcons, AfterTheFirstPaintIdleTimeDrawsTheRestASliceATime) {
  // Idle drawing is started by the window's first paint, so the getter hands over the window to
  // watch.
  drawings.startAfterFirstPaint([this]() -> QWidget* { return &window(); });
  int firstPage = 0;
  for (int slot = 0; slot < kButtons; ++slot) firstPage += form().buttonObj(slot).Visible() ? 1 : 0;
  // The first turn paints the bar (or not yet), and draws nothing else.
  QCoreApplication::processEvents();
  // A lower bound is used because this first turn may or may not have painted the bar. Either way,
  // nothing beyond the first page has been drawn.
  EXPECT_GE(drawings.waiting(), static_cast<std::size_t>(kButtons - firstPage));
  checkShownButtons();
  // Each turn of the event loop draws one slice, so input waits no longer.
  int slices = 0;
  // The turn limit keeps the loop finite if drawing were ever to stall.
  for (int turn = 0; turn < 100000 && drawings.waiting() > 0; ++turn) {
    const std::size_t before = drawings.waiting();
    QCoreApplication::processEvents();
    if (drawings.waiting() < before) ++slices;
  }
  EXPECT_EQ(drawings.waiting(), 0u);
  EXPECT_GT(slices, 1) << "one slice drew all " << kButtons - firstPage << " icons";
  // After idle time has drawn everything, the fourth section shows its icons without any new
  // drawing.
  form().sectionButton_Click(3);
  EXPECT_GT(checkShownButtons(), 0);
}

} // namespace
} // namespace qb
