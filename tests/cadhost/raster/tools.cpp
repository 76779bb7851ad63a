/*
 * Gives the raster tests a picture to attach and a way to read a saved drawing back. readDrawing
 * runs a Python script through runPython and turns each output line into a key, the first word,
 * and a value, the rest.
 */
#include "tests/cadhost/raster/tools.h"

#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "tests/support/run_cadhost.h"

namespace workflow {

void writeTwoColourPng(const std::filesystem::path& file, int width, int height) {
  std::vector<unsigned char> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool top = y < height / 2;
      rgb.insert(rgb.end(), {static_cast<unsigned char>(top ? 255 : 0), 0, static_cast<unsigned char>(top ? 0 : 255)});
    }
  stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3);
}

ToolRun runPython(const std::filesystem::path& script, const std::vector<std::string>& args) {
  char pattern[] = "/tmp/workflow-tool-XXXXXX";
  const int fd = mkstemp(pattern);
  ToolRun run;
  // Without a temporary file nothing is run, and the caller gets the default ToolRun.
  if (fd < 0) return run;
  std::vector<std::string> argv{"/usr/bin/python3", script.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    // Reached only if execv fails; _exit keeps the child from flushing buffers copied from the
    // test process.
    _exit(127);
  }
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // 128 stands for a script that did not exit by itself, so it counts as failed.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  run.output = testsupport::readFile(pattern);
  unlink(pattern);
  return run;
}

std::multimap<std::string, std::string> readDrawing(const std::filesystem::path& dxf, std::string* raw) {
  const ToolRun run = runPython(testsupport::sourceDir() / "tests/cadhost/raster/read_drawing.py", {dxf.string()});
  if (raw) *raw = run.output;
  std::multimap<std::string, std::string> facts;
  // Tests look for this key before they rely on the other facts.
  if (run.status != 0) facts.emplace("failed", run.output);
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    facts.emplace(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
  }
  return facts;
}

} // namespace workflow
