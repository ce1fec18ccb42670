#pragma once
// Runs the whole program headless on a fresh temporary program folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "platform/headless/driver.h"
#include "platform/headless/headless_platform.h"
#include "settings/module1.h"

namespace qb::testing_support {

// The values of one traced coordinate ("Form1.Top"), in order.
inline std::vector<double> tracedMoves(const std::vector<std::string>& lines, const std::string& property) {
  std::vector<double> values;
  const std::string prefix = "move " + property + " = ";
  for (const auto& line : lines) {
    if (line.rfind(prefix, 0) == 0) values.push_back(std::stod(line.substr(prefix.size())));
  }
  return values;
}

// from, from + step, ... as far as `to`, as an inclusive loop runs.
inline std::vector<double> steps(double from, double to, double step) {
  std::vector<double> values;
  for (double v = from; step > 0 ? v <= to : v >= to; v += step) values.push_back(v);
  return values;
}

class BarFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("quillbay-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    driver_ = std::make_unique<ScriptDriver>(out_, err_);
    ASSERT_TRUE(driver_->setFolder(folder_.string()));
  }

  void TearDown() override {
    driver_.reset();
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }

  // A new program on the same folder, as the next start of the bar.
  void restart() {
    driver_ = std::make_unique<ScriptDriver>(out_, err_);
    ASSERT_TRUE(driver_->setFolder(folder_.string()));
  }

  std::string folder() const { return folder_.string(); }
  std::string pathOf(const std::string& name) const { return (folder_ / name).string(); }

  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream file(folder_ / name, std::ios::binary);
    file << bytes;
  }

  std::string readFile(const std::string& name) const {
    std::ifstream file(folder_ / name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // A settings file from lines joined by CR LF.
  void writeSettings(const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    writeFile("Quillbay.ini", bytes);
  }

  // Runs script lines; fails the test on a script error. Returns the
  // transcript lines this call printed.
  std::vector<std::string> run(const std::string& script) {
    const std::size_t before = out_.str().size();
    std::istringstream in(script);
    const int status = driver_->run(in);
    EXPECT_EQ(status, 0) << err_.str();
    std::vector<std::string> lines;
    std::istringstream printed(out_.str().substr(before));
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    return lines;
  }

  Module1& module() {
    Module1* m = driver_->module();
    if (!m) throw std::logic_error("the program has not started");
    return *m;
  }
  Form1& bar() { return module().form1(); }
  HeadlessPlatform& host() { return driver_->platform(); }

  std::string transcript() const { return out_.str(); }

  static bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

private:
  std::filesystem::path folder_;
  std::ostringstream out_;
  std::ostringstream err_;
  std::unique_ptr<ScriptDriver> driver_;
};

} // namespace qb::testing_support
