// Runs the cadhost program as a user would, with a script, and captures its transcript.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
  int status = -1;        // exit status of cadhost
  std::string transcript; // standard output
  std::string errors;     // standard error
};

// Writes script to a file in folder and runs `cadhost args... --script FILE` in folder.
// Environment entries "NAME=value" are added to cadhost's environment.
RunResult runCadhost(const std::filesystem::path& folder, const std::vector<std::string>& args,
                     const std::string& script, const std::vector<std::string>& environment = {});

// A fresh empty folder below the build folder, removed when the object goes.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
// The real drawings of tests/drawings: their paths relative to that folder, in name order.
std::vector<std::filesystem::path> realDrawings();
// What a command of the test tools (python checks) prints on standard output and error.
std::string commandOutput(const std::string& command);
void writeFile(const std::filesystem::path& path, const std::string& contents);

// The environment that preloads the write fault library (tests/support/write_faults.cpp) with
// its settings ("WRITE_FAULTS_PATH=...", ...).
std::vector<std::string> writeFaults(const std::vector<std::string>& settings);

inline const char* cadhostExe() { return CADHOST_EXE; }
inline const char* tarvelinArx() { return TARVELIN_ARX; }
inline std::filesystem::path sourceDir() { return SOURCE_DIR; }

} // namespace testsupport
