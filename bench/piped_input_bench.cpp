// The cadhost program reading 10^5 AutoLISP lines from a pipe on its standard input, beside the
// same lines read from a --script file (the peer figure: input that is read whole). Each run is
// the whole program, start to end; the transcript goes to /dev/null.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr long kLines = 100000;

std::filesystem::path cadhostProgram() {
  // The benchmarks are built in bench/ below the folder that holds the program.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "cadhost";
}

const std::string& input() {
  static const std::string text = [] {
    std::string lines;
    for (long i = 0; i < kLines; ++i) lines += "(setq a " + std::to_string(i) + ")\n";
    return lines;
  }();
  return text;
}

// Runs cadhost with these arguments; with piped, the input is written to its standard input.
int runCadhost(const std::vector<std::string>& args, bool piped) {
  int fds[2] = {-1, -1};
  if (piped && ::pipe(fds) != 0) return -1;
  std::vector<std::string> argv{cadhostProgram().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(piped ? fds[0] : null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (piped) ::close(fds[1]);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    _exit(127);
  }
  if (piped) {
    ::close(fds[0]);
    const std::string& text = input();
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void report(benchmark::State& state) {
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PipedInput(benchmark::State& state) {
  for (auto _ : state)
    if (runCadhost({}, true) != 0) state.SkipWithError("cadhost failed");
  report(state);
}

void BM_ScriptInput(benchmark::State& state) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / ("piped_input_bench_" + std::to_string(::getpid()) + ".scr");
  {
    const int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, input().data(), input().size()) != static_cast<ssize_t>(input().size())) {
      state.SkipWithError("cannot write the script");
      return;
    }
    ::close(fd);
  }
  for (auto _ : state)
    if (runCadhost({"--script", script.string()}, false) != 0) state.SkipWithError("cadhost failed");
  report(state);
  std::filesystem::remove(script);
}

BENCHMARK(BM_PipedInput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ScriptInput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
