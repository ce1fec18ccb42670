#pragma once
// The bar in real Qt windows on a program folder of its own, with the
// headless services behind it: only the windows are real.

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bar/form1.h"
#include "fixtures.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/face.h"
#include "settings/module1.h"

namespace qb::testing {

class HeadlessBar : public ::testing::Test {
protected:
  // `environment`: variables the bar sees from its start (the language).
  explicit HeadlessBar(const std::string& settings,
                       const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    folder.write("Quillbay.ini", settings);
    host.setProgramFolder(folder.path());
    for (const auto& [name, value] : environment) host.setEnvironment(name, value);
    module = std::make_unique<Module1>(host.platform());
    host.attach(module->forms);
    face = std::make_unique<QtFace>(module->forms);
    module->form1().Load();
    pumpEvents();
  }
  ~HeadlessBar() override {
    face.reset();
    host.detach();
    module.reset();
  }

  Form1& form() { return module->form1(); }
  QWidget& window() { return *face->windowOf(form()); }
  QWidget& widget(const char* name, int index = -1) { return *face->widgetOf(form().control(name, index)); }

  TempFolder folder;
  std::ostringstream log;
  Transcript transcript{log};
  HeadlessPlatform host{transcript};
  std::unique_ptr<Module1> module;
  std::unique_ptr<QtFace> face;
};

} // namespace qb::testing
