// tarv-nh with the cover set "_X" on drawings of 10^4, 10^5 and 10^6 lines, run in the real
// cadhost with the real module. Each run also loads the drawing; BM_LoadOnly measures that part
// alone, so the cost of the command is the difference.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The build folder: the benchmark lives in its bench/ subfolder.
fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
fs::path sourceDir() { return fs::path(__FILE__).parent_path().parent_path(); }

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

// A drawing of count lines, made once per size.
const fs::path& drawing(long count) {
  static std::map<long, fs::path> made;
  auto found = made.find(count);
  if (found != made.end()) return found->second;
  const fs::path folder = buildDir() / "bench-tmp";
  fs::create_directories(folder);
  const fs::path path = folder / ("lines-" + std::to_string(count) + ".dxf");
  if (!fs::exists(path))
    run({"/usr/bin/python3", (sourceDir() / "tests/commands/drawings.py").string(), "make", "many",
         path.string(), std::to_string(count)});
  return made.emplace(count, path).first->second;
}

fs::path script(const std::string& name, const std::string& text) {
  const fs::path path = buildDir() / "bench-tmp" / name;
  std::ofstream(path) << text;
  return path;
}

void runCadhost(benchmark::State& state, const std::string& scriptText) {
  const fs::path& dxf = drawing(state.range(0));
  const fs::path scriptPath = script("draw-order.scr", scriptText);
  const std::string cadhost = (buildDir() / "cadhost").string();
  const std::string module = (buildDir() / "Tarvelin.arx").string();
  for (auto _ : state) {
    if (run({cadhost, dxf.string(), "--load", module, "--script", scriptPath.string()}) != 0)
      state.SkipWithError("cadhost failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadOnly(benchmark::State& state) { runCadhost(state, ""); }

// The first line is chosen; Enter at the cover prompt makes the cover set "_X".
void BM_SendToBackAll(benchmark::State& state) { runCadhost(state, "tarv-nh\n1,0.5\n\n\n"); }

BENCHMARK(BM_LoadOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SendToBackAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
