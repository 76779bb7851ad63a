// U after tarv-nv ALL and after COPY ALL, on drawings of 10^4 to 10^6 lines, in whole cadhost
// runs with the real module, beside the same commands without U. Each side is a median of whole
// runs; a run that only starts cadhost and loads the drawing is measured beside them, so that
// undo_per_command is what U adds over what the command adds (goal: at most 2), and the same
// for the peak memory (rss_undo_per_command, goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

fs::path drawing(long count) {
  const fs::path folder = buildDir() / "bench-tmp";
  fs::create_directories(folder);
  const fs::path path = folder / ("lines-" + std::to_string(count) + ".dxf");
  if (!fs::exists(path))
    runProcess({"/usr/bin/python3", (sourceDir() / "tests/commands/drawings.py").string(), "make", "many", path.string(),
         std::to_string(count)});
  return path;
}

fs::path script(const std::string& name, const std::string& text) {
  const fs::path path = buildDir() / "bench-tmp" / name;
  writeScratchFile(path, text);
  return path;
}

ProcessRun runCadhost(const fs::path& dxf, const fs::path& scriptPath) {
  return runProcess({(buildDir() / "cadhost").string(), dxf.string(), "--load", (buildDir() / "Tarvelin.arx").string(),
              "--script", scriptPath.string()});
}

// Timed: the command followed by U. Beside it, untimed, the command alone and the load alone.
void undoAfter(benchmark::State& state, const std::string& command) {
  const fs::path dxf = drawing(state.range(0));
  const fs::path withUndo = script("undo.scr", command + "u\n");
  const fs::path alone = script("command.scr", command);
  const fs::path loadOnly = script("load-only.scr", "");
  runCadhost(dxf, loadOnly);
  std::vector<double> undone, commands, loads, undoneMb, commandMb, loadMb;
  for (auto _ : state) {
    const ProcessRun u = runCadhost(dxf, withUndo);
    const ProcessRun c = runCadhost(dxf, alone);
    const ProcessRun l = runCadhost(dxf, loadOnly);
    if (u.seconds < 0 || c.seconds < 0 || l.seconds < 0) {
      state.SkipWithError("cadhost failed");
      break;
    }
    state.SetIterationTime(u.seconds);
    undone.push_back(u.seconds);
    commands.push_back(c.seconds);
    loads.push_back(l.seconds);
    undoneMb.push_back(u.peakMegabytes);
    commandMb.push_back(c.peakMegabytes);
    loadMb.push_back(l.peakMegabytes);
  }
  if (undone.empty()) return;
  const double load = medianOf(loads), cmd = medianOf(commands), und = medianOf(undone);
  state.counters["command_ms"] = (cmd - load) * 1e3;
  state.counters["undo_ms"] = (und - cmd) * 1e3;
  state.counters["undo_per_command"] = (und - cmd) / std::max(cmd - load, 1e-9);
  const double loadPeak = medianOf(loadMb), cmdPeak = medianOf(commandMb), undoPeak = medianOf(undoneMb);
  state.counters["command_extra_mb"] = cmdPeak - loadPeak;
  state.counters["undo_extra_mb"] = undoPeak - cmdPeak;
  state.counters["rss_undo_per_command"] = (undoPeak - loadPeak) / std::max(cmdPeak - loadPeak, 1e-9);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UndoBringToFrontAll(benchmark::State& state) { undoAfter(state, "tarv-nv\nALL\n\n"); }
void BM_UndoCopyAll(benchmark::State& state) { undoAfter(state, "copy\nALL\n\n0,0\n3,4\n"); }

int runsFor(long objects) { return objects >= 1000000 ? 3 : objects >= 100000 ? 5 : 11; }

void add(const char* name, void (*body)(benchmark::State&)) {
  registerWholeRuns(name, body, {10000L, 100000L, 1000000L}, runsFor);
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  add("BM_UndoBringToFrontAll", BM_UndoBringToFrontAll);
  add("BM_UndoCopyAll", BM_UndoCopyAll);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
