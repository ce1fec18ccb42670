// From the release of the mouse on a button to the started process, with the
// real process starter and without the two sound cues (sound off).

#include <benchmark/benchmark.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "bar/form1.h"
#include "platform/headless/headless_platform.h"
#include "platform/posix/shell.h"
#include "settings/module1.h"

namespace {

namespace fs = std::filesystem;

void BM_ReleaseToStartedProcess(benchmark::State& state) {
  // The started programs are detached from the bar (a double fork); as their
  // reaper this process can wait for every one of them before it deletes
  // the folder they run in.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::random_device random;
  const fs::path folder = fs::temp_directory_path() / ("quillbay-launch-bench-" + std::to_string(random()));
  fs::create_directories(folder);
  // A program that ends at once: the measure is the start, not its work.
  const fs::path program = folder / "quick";
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  ::chmod(program.c_str(), 0755);
  std::ofstream(folder / "Quillbay.ini", std::ios::binary)
      << "[Options]\r\nEnableSound=0\r\nUseHomeSection=0\r\n[Buttons]\r\nButton1=" << program.string()
      << "\xFF"
         "1\xFF\xFF\xFF\r\n";

  std::ostringstream sink;
  qb::Transcript transcript(sink);
  qb::HeadlessPlatform host(transcript);
  host.setProgramFolder(folder.string());
  qb::PosixShell shell;
  const qb::Platform& recorded = host.platform();
  qb::Platform platform{recorded.programFolder,
                        recorded.loop,
                        recorded.clock,
                        recorded.session,
                        recorded.drives,
                        recorded.ejector,
                        shell,
                        recorded.shortcuts,
                        recorded.icons,
                        recorded.sound,
                        recorded.tray,
                        recorded.dialogs,
                        recorded.instance,
                        recorded.files,
                        recorded.environment};
  auto module = std::make_unique<qb::Module1>(platform);
  host.attach(module->forms);
  module->form1().Load();
  qb::Form1& bar = module->form1();

  for (auto _ : state) {
    bar.buttonObj_MouseDown(0, 1, 0, 0, 0);
    bar.buttonObj_MouseUp(0, 1, 0, 0, 0);
    state.PauseTiming();
    // Reap the started programs so that they do not pile up.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
    state.ResumeTiming();
  }
  host.detach();
  module.reset();
  // Every program started, however detached, has ended before its folder goes.
  while (::waitpid(-1, nullptr, 0) > 0) {}
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_ReleaseToStartedProcess)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
