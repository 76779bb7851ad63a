// Helpers of the workflow tests: test rasters, and Debian's Python with ezdxf reading a drawing.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace workflow {

// A PNG of width x height, the upper half red and the lower half blue.
void writeTwoColourPng(const std::filesystem::path& file, int width, int height);

struct ToolRun {
  int status = -1;
  std::string output; // standard output and error
};
// Runs /usr/bin/python3 with the script and arguments (no shell in between).
ToolRun runPython(const std::filesystem::path& script, const std::vector<std::string>& args);

// The output of read_drawing.py as lines grouped by their first word.
std::multimap<std::string, std::string> readDrawing(const std::filesystem::path& dxf, std::string* raw = nullptr);

} // namespace workflow
