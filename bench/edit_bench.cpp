// What COPY ALL and tarv-nv ALL cost beside the load, in whole cadhost runs with the real module,
// on drawings of lines and on the mixed drawings of dxf_bench, 10^4 to 10^6 entities. The time
// given is the command's: the median whole run less the median run that only loads. Beside it:
// the load, the command's time per load (goals: COPY 2, tarv-nv 2.5), and the peak memory the
// command adds per megabyte of the file (goal for COPY: 1.2, a copy packed as the loaded ones).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/cadhost_run.h"
#include "bench/scratch_file.h"
#include "bench/whole_runs.h"

namespace {

namespace fs = std::filesystem;

fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
fs::path sourceDir() {
  const fs::path source(__FILE__);
  return (source.is_relative() ? buildDir() / source : source).parent_path().parent_path();
}
fs::path scratch() {
  const fs::path folder = buildDir() / "bench-tmp";
  fs::create_directories(folder);
  return folder;
}

fs::path drawing(const std::string& kind, long count) {
  const fs::path path = scratch() / (kind + "-" + std::to_string(count) + ".dxf");
  if (fs::exists(path)) return path;
  if (kind == "lines")
    runProcess({"/usr/bin/python3", (sourceDir() / "tests/commands/drawings.py").string(), "make", "many",
                path.string(), std::to_string(count)});
  else
    runProcess({(buildDir() / "bench/dxf_bench").string(), "--make-drawing", std::to_string(count), path.string()});
  return path;
}

ProcessRun runCadhost(const fs::path& dxf, const fs::path& script) {
  return runProcess({(buildDir() / "cadhost").string(), dxf.string(), "--load", (buildDir() / "Tarvelin.arx").string(),
                     "--script", script.string()});
}

void command(benchmark::State& state, const std::string& kind, const std::string& text) {
  const fs::path dxf = drawing(kind, state.range(0));
  if (!fs::exists(dxf)) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  const fs::path script = scratch() / "edit.scr";
  const fs::path loadOnly = scratch() / "edit-load-only.scr";
  writeScratchFile(script, text);
  writeScratchFile(loadOnly, "");
  runCadhost(dxf, loadOnly); // the file in the page cache
  std::vector<double> whole, loads, wholeMb, loadMb;
  for (auto _ : state) {
    const ProcessRun c = runCadhost(dxf, script);
    const ProcessRun l = runCadhost(dxf, loadOnly);
    if (c.seconds < 0 || l.seconds < 0) {
      state.SkipWithError("cadhost failed");
      return;
    }
    state.SetIterationTime(std::max(c.seconds - l.seconds, 1e-6));
    whole.push_back(c.seconds);
    loads.push_back(l.seconds);
    wholeMb.push_back(c.peakMegabytes);
    loadMb.push_back(l.peakMegabytes);
  }
  const double load = medianOf(loads), cmd = medianOf(whole) - load;
  const double fileMb = static_cast<double>(fs::file_size(dxf)) / (1024.0 * 1024.0);
  const double extraMb = medianOf(wholeMb) - medianOf(loadMb);
  state.counters["load_ms"] = load * 1e3;
  state.counters["command_ms"] = cmd * 1e3;
  state.counters["per_load"] = cmd / load;
  state.counters["file_mb"] = fileMb;
  state.counters["extra_mb"] = extraMb;
  state.counters["extra_per_file"] = extraMb / fileMb;
}

constexpr const char* kCopyAll = "copy\nALL\n\n0,0\n3,4\n";
constexpr const char* kBringToFrontAll = "tarv-nv\nALL\n\n";

void BM_CopyAllLines(benchmark::State& state) { command(state, "lines", kCopyAll); }
void BM_CopyAllMixed(benchmark::State& state) { command(state, "mixed", kCopyAll); }
void BM_BringToFrontAllLines(benchmark::State& state) { command(state, "lines", kBringToFrontAll); }
void BM_BringToFrontAllMixed(benchmark::State& state) { command(state, "mixed", kBringToFrontAll); }

int runsFor(long objects) { return objects >= 1000000 ? 3 : objects >= 100000 ? 5 : 11; }

void add(const char* name, void (*body)(benchmark::State&)) {
  registerWholeRuns(name, body, {10000L, 100000L, 1000000L}, runsFor);
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  add("BM_CopyAllLines", BM_CopyAllLines);
  add("BM_CopyAllMixed", BM_CopyAllMixed);
  add("BM_BringToFrontAllLines", BM_BringToFrontAllLines);
  add("BM_BringToFrontAllMixed", BM_BringToFrontAllMixed);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
