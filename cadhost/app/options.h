// The command line of the program:
//   cadhost [DRAWING.dxf] [--load MODULE.arx]... [--script FILE] [--save-as OUT.dxf] [--registry FILE.reg]
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cadhost {

struct ProgramOptions {
  std::optional<std::filesystem::path> drawing;
  std::vector<std::filesystem::path> modules;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> saveAs;
  std::optional<std::filesystem::path> registry;
  bool view = false; // --view: the live view starts with the program
  int viewPort = 0;  // --view-port N, 0 for a free port
};

struct ParsedOptions {
  std::optional<ProgramOptions> options;
  std::string error; // why the command line was refused
};

ParsedOptions parseProgramOptions(const std::vector<std::string>& arguments);

extern const char* const kUsage;

} // namespace cadhost
