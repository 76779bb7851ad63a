// The scratch files of the benchmarks (drawings, scripts): written beside their place and renamed
// into it, so that a short or failed write is never measured; a failure ends the benchmark.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

inline void writeScratchFile(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path part = file.string() + ".part";
  std::ofstream out(part, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  std::error_code renamed;
  if (out) std::filesystem::rename(part, file, renamed);
  if (!out || renamed) {
    std::fprintf(stderr, "%s: cannot be written: %s\n", file.c_str(),
                 renamed ? renamed.message().c_str() : std::strerror(errno));
    std::exit(1);
  }
}
