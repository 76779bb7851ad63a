// Targets whose code reads files: the input is written to a file of this process's own, which
// each input overwrites and which goes when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzinput {

struct InputFile {
  std::filesystem::path path;
  explicit InputFile(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("tarvelin-fuzz-" + std::to_string(::getpid()) + "-" + name)) {}
  ~InputFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
};

// Writes the bytes to the process's file called name and returns its path. A file that cannot be
// written ends the run: that is no finding of the target.
inline const std::filesystem::path& writeInput(const char* name, const std::uint8_t* data, std::size_t size) {
  static const InputFile file(name);
  std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::perror(file.path.c_str());
    std::exit(2);
  }
  return file.path;
}

} // namespace fuzzinput
