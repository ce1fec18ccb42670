#pragma once
// Runs the whole program headless on a fresh temporary program folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "platform/headless/driver.h"
#include "platform/headless/headless_platform.h"
#include "platform/paths.h"
#include "settings/module1.h"
#include "support/transcript_text.h"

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
  // A file in the program folder; "/" in `name` stands for the host's
  // separator, so that the path reads as the program writes it.
  std::string pathOf(std::string name) const {
    std::replace(name.begin(), name.end(), '/', pathSeparator());
    return joinPath(folder(), name);
  }
  // A dropped path as the host keeps it: as dropped where case counts in
  // names, lowered where it does not (the headless host's short form of a
  // path being the path itself).
  static std::string keptDropForm(std::string path) {
    if (kHostPathRules == PathRules::Windows)
      std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    return path;
  }
  // A path outside the program folder, written in Linux' form
  // ("/usr/bin/editor"), in the host's own: on Windows on drive C:.
  static std::string outside(std::string path) {
    if (kHostPathRules != PathRules::Windows) return path;
    std::replace(path.begin(), path.end(), '/', pathSeparator());
    return "C:" + path;
  }
  // A path a script names, as the driver puts it in the program folder: its
  // "/" kept as written, which Windows accepts too.
  std::string scriptPathOf(const std::string& name) const { return resolveInFolder(folder(), name); }
  // The same path as the transcript writes it, quoted.
  std::string writtenPathOf(const std::string& name) const { return test::transcriptText(pathOf(name)); }
  // A path written with "/" as its separators and "<f>" for the program
  // folder, in the host's own form.
  std::string inFolder(const std::string& text) const {
    return replaced(replaced(text, "/", std::string(1, pathSeparator())), "<f>", folder());
  }
  // The same inside a transcript line, whose quoted texts are written
  // escaped: `text` is already as the transcript writes it but for the
  // separators and the folder.
  std::string writtenInFolder(const std::string& text) const {
    return replaced(replaced(text, "/", test::transcriptEscaped(std::string(1, pathSeparator()))), "<f>",
                    test::transcriptEscaped(folder()));
  }
  // A transcript line from a pattern whose texts stand raw in braces, read
  // as inFolder reads them: "opendocument {<f>/a b.txt}".
  std::string lineOf(const std::string& pattern) const {
    std::string line;
    std::size_t from = 0;
    for (std::size_t open; (open = pattern.find('{', from)) != std::string::npos;) {
      const std::size_t close = pattern.find('}', open);
      line += pattern.substr(from, open - from);
      line += test::transcriptText(inFolder(pattern.substr(open + 1, close - open - 1)));
      from = close + 1;
    }
    return line + pattern.substr(from);
  }
  // The line of a cue from the program folder that plays to its end.
  std::string cueLine(const std::string& wave) const { return "sound " + writtenPathOf(wave) + " 1"; }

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

  static std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
    return text;
  }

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
