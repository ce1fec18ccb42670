// Loading, laying out and starting a bar of 200 buttons, headless.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "bar/form1.h"
#include "platform/headless/headless_platform.h"
#include "settings/module1.h"

namespace {

namespace fs = std::filesystem;

// A program folder whose settings file holds 200 buttons in one section;
// `padding` more bytes in each record's path and tooltip make a fuller file.
class BarFolder {
public:
  explicit BarFolder(std::size_t padding = 0) {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("quillbay-bench-" + std::to_string(random()));
    fs::create_directories(path_);
    std::ofstream file(path_ / "Quillbay.ini", std::ios::binary);
    file << "[Options]\r\nWindowHeight=9000\r\nWindowWidth=6000\r\n[Buttons]\r\n";
    const std::string pad(padding / 2, 'x');
    for (int k = 1; k <= 200; ++k)
      file << "Button" << k << "=/usr/bin/program-" << pad << k
           << "\xFF"
              "1\xFF"
              "Program number "
           << pad << k << "\xFF"
           << "Program " << k << "\xFF\r\n";
  }
  std::uintmax_t settingsSize() const { return fs::file_size(path_ / "Quillbay.ini"); }
  ~BarFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

private:
  fs::path path_;
};

// One started bar on the headless platform.
struct StartedBar {
  explicit StartedBar(const std::string& folder) : transcript(sink), host(transcript) {
    host.setProgramFolder(folder);
    module = std::make_unique<qb::Module1>(host.platform());
    host.attach(module->forms);
    module->form1().Load();
  }
  ~StartedBar() {
    host.detach();
    module.reset();
  }
  std::ostringstream sink;
  qb::Transcript transcript;
  qb::HeadlessPlatform host;
  std::unique_ptr<qb::Module1> module;
};

void BM_LoadButtons200(benchmark::State& state) {
  BarFolder folder;
  StartedBar bar(folder.path());
  for (auto _ : state) bar.module->LoadButtons();
  state.counters["buttons"] = bar.module->ButtonCount;
}
BENCHMARK(BM_LoadButtons200)->Unit(benchmark::kMicrosecond);

void BM_ArrangeButtons200(benchmark::State& state) {
  BarFolder folder;
  StartedBar bar(folder.path());
  for (auto _ : state) bar.module->form1().ArrangeButtons();
}
BENCHMARK(BM_ArrangeButtons200)->Unit(benchmark::kMicrosecond);

// A whole save of the options, sections and colours, as after every shade.
void BM_SaveSettings(benchmark::State& state) {
  BarFolder folder;
  StartedBar bar(folder.path());
  for (auto _ : state) bar.module->SaveSettings();
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

// A whole save of the buttons, as after a deletion or a move: 200 records of
// a 69 KB settings file blanked and written again, in one atomic replacement.
void BM_SaveButtons(benchmark::State& state) {
  BarFolder folder(272);
  StartedBar bar(folder.path());
  for (auto _ : state) bar.module->SaveButtons();
  state.counters["buttons"] = bar.module->ButtonCount;
  state.counters["file_kb"] = static_cast<double>(folder.settingsSize()) / 1000;
}
BENCHMARK(BM_SaveButtons)->Unit(benchmark::kMillisecond);

// The whole start-up: forms loaded, settings read, icons drawn, bar laid out.
void BM_StartUp200(benchmark::State& state) {
  BarFolder folder;
  for (auto _ : state) {
    StartedBar bar(folder.path());
    benchmark::DoNotOptimize(bar.module->ButtonCount);
  }
  state.counters["per_button_us"] =
      benchmark::Counter(200, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StartUp200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
