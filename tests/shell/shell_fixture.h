// Runs cadhost on a copy of the shell tests' drawing plan.dxf.
//   31 LINE (0,0)-(10,0) layer Plan        32 LINE (0,5)-(10,5) layer Gesperrt (locked)
//   33 CIRCLE (20,0) r 2                   34 TEXT "Label" at (30,0) height 2
//   38 IMAGE at (40,0), 100 x 50 pixels of 0.1   3A LINE (40,0)-(50,5) over the image
//   3B LINE (0,0)-(5,5) in paper space (Layout1)
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cadhost.h"

namespace shelltest {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempFolder;

inline fs::path fixture(const std::string& name) { return fs::path(SHELL_FIXTURES) / name; }

// Copies plan.dxf into the folder and runs `cadhost plan.dxf args... --script`.
inline RunResult runOnPlan(const TempFolder& folder, const std::string& script,
                           std::vector<std::string> args = {}, const std::vector<std::string>& env = {}) {
  fs::copy_file(fixture("plan.dxf"), folder / "plan.dxf", fs::copy_options::overwrite_existing);
  args.insert(args.begin(), "plan.dxf");
  return testsupport::runCadhost(folder.path(), args, script, env);
}

inline std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs Debian's Python on a script with arguments; returns its exit status and output.
inline std::pair<int, std::string> runPython(const TempFolder& folder, const std::string& code,
                                             const std::vector<std::string>& args) {
  testsupport::writeFile(folder / "check.py", code);
  std::string command = "/usr/bin/python3 " + (folder / "check.py").string();
  for (const auto& a : args) command += " '" + a + "'";
  command += " > " + (folder / "check.out").string() + " 2>&1";
  const int status = std::system(command.c_str());
  return {WEXITSTATUS(status), testsupport::readFile(folder / "check.out")};
}

} // namespace shelltest
