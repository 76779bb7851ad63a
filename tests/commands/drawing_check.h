// Fixture drawings made with ezdxf, and ezdxf's reading of a drawing cadhost saved.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace drawingcheck {

// Writes the fixture KIND to path: "image" (an IMAGE and a LINE), "image0" (the same with a pixel
// width of 0), "fit" (an IMAGE and three control lines), "order" (lines, one locked, one in paper
// space, and an IMAGE), "many" (count lines).
void makeFixture(const std::string& kind, const std::filesystem::path& path, long count = 0);

// One line per entity, model space then paper space, each in database order, e.g.
// "model LINE locked 6"; then "IMAGEDEF reactors=N" per image definition and "audit errors=N".
std::vector<std::string> listDrawing(const std::filesystem::path& path);

} // namespace drawingcheck
