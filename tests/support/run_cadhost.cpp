/*
 * Runs cadhost in a forked child whose standard streams are redirected, then reads its exit status
 * and output back into a RunResult. The other functions support such runs with scratch folders,
 * whole-file reading and writing, an environment for write faults, a list of drawings and the
 * output of shell commands. Each run writes input.scr, transcript.out and transcript.err into its
 * folder, so a second run there overwrites the first one's.
 */
#include "tests/support/run_cadhost.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempFolder::TempFolder() {
  std::random_device rd;
  const fs::path base = fs::path(BUILD_DIR) / "test-tmp";
  fs::create_directories(base);
  for (;;) {
    path_ = base / ("t" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    // False means the name is already taken, so another random number is drawn; other failures
    // throw.
    if (fs::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  if (!std::getenv("TARVELIN_KEEP_TEST_FILES")) fs::remove_all(path_, ec);
}

std::vector<std::string> writeFaults(const std::vector<std::string>& settings) {
  std::vector<std::string> environment = settings;
  environment.push_back(std::string("LD_PRELOAD=") + WRITE_FAULTS);
  // A sanitized program wants its runtime first; the preloaded library uses none.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Options already set are kept in front: detect_leaks=0 becomes
  // detect_leaks=0:verify_asan_link_order=0. Being last in the list, this entry replaces an
  // ASAN_OPTIONS given in settings.
  environment.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : std::string()) +
                        "verify_asan_link_order=0");
  return environment;
}

RunResult runCadhost(const fs::path& folder, const std::vector<std::string>& args,
                     const std::string& script, const std::vector<std::string>& environment) {
  const fs::path scriptPath = folder / "input.scr";
  writeFile(scriptPath, script);
  const fs::path outPath = folder / "transcript.out";
  const fs::path errPath = folder / "transcript.err";

  std::vector<std::string> argv{CADHOST_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("--script");
  argv.push_back(scriptPath.string());

  const pid_t pid = fork();
  if (pid == 0) {
    // _exit ends the forked copy without running the test program's exit handlers or flushing its
    // buffered output a second time.
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The default registry file lies in the test's folder, never in the user's configuration.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // Applied after XDG_CONFIG_HOME, so an entry can override it. putenv keeps the pointer itself,
    // and the strings live until execv.
    for (const auto& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  RunResult result;
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as shells do: SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.transcript = readFile(outPath);
  result.errors = readFile(errPath);
  return result;
}

std::vector<fs::path> realDrawings() {
  const fs::path root = sourceDir() / "tests/drawings";
  std::vector<fs::path> all;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".dxf") all.push_back(fs::relative(entry.path(), root));
  // Directory iteration has no fixed order, so sorting makes the list repeatable.
  std::sort(all.begin(), all.end());
  return all;
}

std::string commandOutput(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "cannot run " + command;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

} // namespace testsupport
