// Renders a page in headless Chromium and reads the screenshot back, for the plot checks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plotcheck {

// The chromium program on PATH, or nullopt (the browser checks are skipped then).
std::optional<std::filesystem::path> findChromium();

struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb; // row by row from the top, three bytes a pixel

  const unsigned char* at(int x, int y) const { return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
};

// Shows the file at width x height pixels and takes a screenshot; nullopt (and why in error)
// when the browser fails.
std::optional<Screenshot> screenshot(const std::filesystem::path& chromium, const std::filesystem::path& page,
                                     int width, int height, const std::filesystem::path& workFolder,
                                     std::string& error);

} // namespace plotcheck
