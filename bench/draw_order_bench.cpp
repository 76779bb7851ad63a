// tarv-nh, tarv-nv and ERASE on everything, on drawings of 10^3 to 10^6 lines, with and without
// a SORTENTSTABLE that lists every line, run in the real cadhost with the real module, beside the
// host's own COPY and ERASE of the same set; and tarv-nv on images that share one definition. Each run also starts cadhost and loads the
// drawing; that part is measured alone, run for run, and us_per_object is what the command adds
// per object.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "bench/scratch_file.h"
#include "bench/whole_runs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The build folder: the benchmark lives in its bench/ subfolder.
fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
// A compiler launcher may make the source's path relative to the build folder.
fs::path sourceDir() {
  const fs::path source(__FILE__);
  return (source.is_relative() ? buildDir() / source : source).parent_path().parent_path();
}

int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// A drawing of count lines (with a SORTENTSTABLE: "sorted"; or images sharing one definition),
// made once per size.
const fs::path& drawing(const std::string& kind, long count) {
  static std::map<std::pair<std::string, long>, fs::path> made;
  auto found = made.find({kind, count});
  if (found != made.end()) return found->second;
  const fs::path folder = buildDir() / "bench-tmp";
  fs::create_directories(folder);
  const fs::path path = folder / (kind + "-" + std::to_string(count) + ".dxf");
  if (!fs::exists(path)) {
    const bool lines = kind != "images";
    const std::string generator = lines ? "tests/commands/drawings.py" : "bench/many_images.py";
    run({"/usr/bin/python3", (sourceDir() / generator).string(), "make", kind == "sorted" ? "manysorted" : "many",
         path.string(), std::to_string(count)});
  }
  return made.emplace(std::pair{kind, count}, path).first->second;
}

// The handle of the first entity, to choose it without a point pick (whose cost is the pick's).
std::string firstHandle(const fs::path& dxf) {
  std::ifstream in(dxf);
  std::string line;
  bool entities = false;
  bool entity = false;
  while (std::getline(in, line)) {
    if (line == "ENTITIES") entities = true;
    if (entities && (line == "LINE" || line == "IMAGE")) entity = true;
    if (entity && line == "  5" && std::getline(in, line)) return line;
  }
  return "";
}

fs::path script(const std::string& name, const std::string& text) {
  const fs::path path = buildDir() / "bench-tmp" / name;
  writeScratchFile(path, text);
  return path;
}

double runOnce(const fs::path& dxf, const fs::path& scriptPath) {
  const std::string cadhost = (buildDir() / "cadhost").string();
  const std::string module = (buildDir() / "Tarvelin.arx").string();
  const auto start = std::chrono::steady_clock::now();
  if (run({cadhost, dxf.string(), "--load", module, "--script", scriptPath.string()}) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration is one whole cadhost run (start, load, the command, end), and beside it, not
// timed, a run that only starts cadhost and loads the drawing: both sides see the same machine.
// us_per_object is the median command run minus the median load run, per object; its spread
// (us_min, us_max) is the fastest and the slowest command run less the same median load.
void runCadhost(benchmark::State& state, const std::string& kind, const std::string& scriptText) {
  const fs::path& dxf = drawing(kind, state.range(0));
  std::string text = scriptText;
  if (const auto at = text.find("FIRST"); at != std::string::npos) text.replace(at, 5, firstHandle(dxf));
  const fs::path scriptPath = script("draw-order.scr", text);
  const fs::path loadOnly = script("load-only.scr", "");
  runOnce(dxf, loadOnly); // the drawing's file in the page cache before anything is timed
  std::vector<double> runs;
  std::vector<double> loads;
  for (auto _ : state) {
    const double seconds = runOnce(dxf, scriptPath);
    if (seconds < 0) {
      state.SkipWithError("cadhost failed");
      break;
    }
    state.SetIterationTime(seconds);
    runs.push_back(seconds);
    loads.push_back(runOnce(dxf, loadOnly));
  }
  if (runs.empty()) return;
  const double load = median(loads);
  const double perObject = 1e6 / static_cast<double>(state.range(0));
  state.counters["us_per_object"] = (median(runs) - load) * perObject;
  state.counters["us_min"] = (*std::min_element(runs.begin(), runs.end()) - load) * perObject;
  state.counters["us_max"] = (*std::max_element(runs.begin(), runs.end()) - load) * perObject;
  state.counters["goal_us_per_object"] = kind == "images" ? 0.0 : 3.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadOnly(benchmark::State& state) { runCadhost(state, "lines", ""); }

// The first line is chosen; Enter at the cover prompt makes the cover set "_X".
void BM_SendToBackAll(benchmark::State& state) { runCadhost(state, "lines", "tarv-nh\n#FIRST\n\n\n"); }
void BM_BringToFrontAll(benchmark::State& state) { runCadhost(state, "lines", "tarv-nv\nALL\n\n"); }
// The host's own floor: COPY of everything in place, then ERASE of the previous selection (the
// originals), as the draw-order commands do it through the host, without finding the copies.
void BM_HostCopyEraseFloor(benchmark::State& state) {
  runCadhost(state, "lines", "copy\nALL\n\n0,0\n0,0\nerase\nP\n\n");
}
// The same under a SORTENTSTABLE, each within 1.5 times the cost without one.
void BM_SendToBackAllSorted(benchmark::State& state) { runCadhost(state, "sorted", "tarv-nh\n#FIRST\n\n\n"); }
void BM_BringToFrontAllSorted(benchmark::State& state) { runCadhost(state, "sorted", "tarv-nv\nALL\n\n"); }
void BM_EraseAll(benchmark::State& state) { runCadhost(state, "lines", "erase\nALL\n\n"); }
void BM_EraseAllSorted(benchmark::State& state) { runCadhost(state, "sorted", "erase\nALL\n\n"); }
// Images sharing one definition: each copy and erasure keeps the definition's reactor list.
void BM_BringToFrontImages(benchmark::State& state) { runCadhost(state, "images", "tarv-nv\nALL\n\n"); }

// Runs per size, odd for a plain median: a small drawing's run is short, so its figure carries
// the jitter of starting a process, and more runs keep its median steady.
int runsFor(long objects) { return objects >= 1000000 ? 5 : objects >= 100000 ? 9 : objects >= 10000 ? 21 : 41; }

void add(const char* name, void (*body)(benchmark::State&), std::initializer_list<long> sizes) {
  registerWholeRuns(name, body, sizes, runsFor);
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::initializer_list<long> sizes = {1000, 10000, 100000, 1000000};
  add("BM_LoadOnly", BM_LoadOnly, sizes);
  add("BM_SendToBackAll", BM_SendToBackAll, sizes);
  add("BM_SendToBackAllSorted", BM_SendToBackAllSorted, sizes);
  add("BM_BringToFrontAll", BM_BringToFrontAll, sizes);
  add("BM_BringToFrontAllSorted", BM_BringToFrontAllSorted, sizes);
  add("BM_EraseAll", BM_EraseAll, sizes);
  add("BM_EraseAllSorted", BM_EraseAllSorted, sizes);
  add("BM_HostCopyEraseFloor", BM_HostCopyEraseFloor, sizes);
  add("BM_BringToFrontImages", BM_BringToFrontImages, {10000, 40000});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
