/*
 * Hands both drawing tasks to one Python script, so the tests read a saved drawing through ezdxf.
 * The two public functions only build arguments; runPython throws when the script fails, so
 * neither returns an error.
 */
#include "tests/commands/drawing_check.h"

#include <cstdio>
#include <stdexcept>

#include "tests/support/run_cadhost.h"

namespace drawingcheck {

namespace {

std::filesystem::path script() { return testsupport::sourceDir() / "tests/commands/drawings.py"; }

std::string runPython(const std::string& arguments) {
  // Merging the error stream into the output puts a Python traceback into the exception text.
  const std::string command = "/usr/bin/python3 " + script().string() + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // The pipe is read to its end first; the exit status is known only after pclose.
  if (pclose(pipe) != 0) throw std::runtime_error(command + " failed:\n" + output);
  return output;
}

} // namespace

void makeFixture(const std::string& kind, const std::filesystem::path& path, long count) {
  runPython("make " + kind + " '" + path.string() + "' " + std::to_string(count));
}

std::vector<std::string> listDrawing(const std::filesystem::path& path) {
  const std::string output = runPython("list '" + path.string() + "'");
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text ended by a newline becomes a line.
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  return lines;
}

} // namespace drawingcheck
