/*
 * Turns the image name held by the drawing into a proposed path for a world file or report, and
 * picks the world-file extensions that suit the raster. The extension functions work on the name's
 * last part and one table, without touching the disk. defaultFileName decodes and filters the name
 * first, then places it beside the drawing unless it is absolute, and swaps the extension last. A
 * folder is read only when the resulting path contains a "?".
 */
#include "ui/default_file_name.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "files/path_text.h"

namespace {

// Both members are lower case and without the dot; the callers add the dot and any capitals.
struct WorldExtension {
  const char* image;
  const char* world;
};
constexpr WorldExtension kWorldExtensions[] = {
    {"tif", "tfw"}, {"tiff", "tfw"}, {"png", "pgw"}, {"jpg", "jgw"},
    {"jpeg", "jgw"}, {"bmp", "bpw"}, {"gif", "gfw"},
};
constexpr const char* kOtherWorldExtension = "wld";

bool isWindowsPath(std::string_view name) {
  // A drive counts even without a backslash, as in "C:blatt12.tif". The cast matters because
  // std::isalpha is undefined for negative char values.
  const bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
  return drive || name.find('\\') != std::string_view::npos;
}

// The part after the last separator, "/" (and on Windows paths also "\" and the drive's ":").
std::string_view lastPart(std::string_view name) {
  // The result is a view into name, so it must not outlive the text behind it.
  const std::size_t at = name.find_last_of(isWindowsPath(name) ? "/\\:" : "/");
  return at == std::string_view::npos ? name : name.substr(at + 1);
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A name that lost characters to Latin-1: the one entry of its folder that reads the same.
std::string realName(const std::string& path) {
  namespace fs = std::filesystem;
  const std::size_t slash = path.rfind('/');
  // The "." serves only to list the current folder; the returned path leaves it out again.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string wanted = slash == std::string::npos ? path : path.substr(slash + 1);
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  std::string found;
  int matches = 0;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (latin1FromFileName(name) != latin1FromFileName(wanted)) continue;
    found = name;
    ++matches;
  }
  // With no match, or with several that read alike, the choice would be a guess, so the path keeps
  // its "?".
  if (matches != 1) return path;
  return (slash == std::string::npos ? "" : folder) + found;
}

// The length of the UTF-8 sequence at text[i] and its code point; 0 for a byte that starts none.
std::size_t utf8Sequence(std::string_view text, std::size_t i, char32_t& point) {
  const auto byte = static_cast<unsigned char>(text[i]);
  // C0 and C1 could only start overlong forms, and F5 upwards would lie beyond U+10FFFF, so none
  // of them starts a sequence.
  const std::size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3
                             : byte >= 0xF0 && byte < 0xF5 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // The shifted mask keeps the payload bits of the lead byte. E2 80 AE gives 0x02, then 0x80, then
  // 0x202E, which drivesTerminal rejects.
  point = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3F);
  }
  return length;
}

bool drivesTerminal(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Without what would drive a terminal where the name is shown: C0 and C1 controls, DEL and the
// bidirectional overrides; a byte that is no UTF-8 in the C1 range goes too.
std::string withoutControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t point = 0;
    const std::size_t length = utf8Sequence(utf8, i, point);
    // A stray byte is judged by its own value: 0x9B is dropped, 0xE4 stays. Advancing by one byte
    // lets a valid sequence right after it still be recognised.
    if (length == 0) point = static_cast<unsigned char>(utf8[i]);
    const std::size_t taken = length == 0 ? 1 : length;
    if (!drivesTerminal(point)) out.append(utf8, i, taken);
    i += taken;
  }
  return out;
}

} // namespace

std::string worldFileExtension(std::string_view imageFileName) {
  const std::string_view part = lastPart(imageFileName);
  const std::size_t dot = part.rfind('.');
  const std::string_view given = dot == std::string_view::npos ? std::string_view{} : part.substr(dot + 1);
  std::string world = kOtherWorldExtension;
  for (const WorldExtension& e : kWorldExtensions)
    if (lowerAscii(given) == e.image) world = e.world;
  // One lower-case letter is enough for lower case: "TIF" gives ".TFW", but "Tif" gives ".tfw".
  bool capitals = !given.empty();
  for (char c : given) capitals = capitals && !std::islower(static_cast<unsigned char>(c));
  if (capitals)
    for (char& c : world) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "." + world;
}

std::vector<std::string> worldFileExtensions(std::string_view imageFileName) {
  const std::string own = worldFileExtension(imageFileName);
  const bool capitals = own != lowerAscii(own);
  std::vector<std::string> all{own};
  const auto add = [&](std::string world) {
    if (capitals)
      for (char& c : world) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    world = "." + world;
    // The table names some extensions twice and repeats those added before it, hence the search. A
    // .png image yields .pgw, .wld, .tfw, .jgw, .bpw, .gfw.
    if (std::find(all.begin(), all.end(), world) == all.end()) all.push_back(world);
  };
  // existingWorldFile tries only the first three entries, so moving these two behind the table
  // loop would change which file is proposed for reading.
  add(kOtherWorldExtension);
  add("tfw");
  for (const WorldExtension& e : kWorldExtensions) add(e.world);
  return all;
}

std::string defaultFileName(std::string_view imageFileName, std::string_view drawingFolder,
                            std::string_view extension) {
  if (imageFileName.empty()) return "";
  // The escapes first: their "\" separates nothing.
  const std::string name = withoutControls(fileNameFromLatin1(imageFileName, true));
  std::string path;
  if (isWindowsPath(name)) {
    // The Windows folder is discarded: "C:\Karten\blatt12.tif" with the drawing folder "/plans/"
    // becomes "/plans/blatt12.tif".
    path = std::string(drawingFolder) + std::string(lastPart(name));
  } else if (name.front() != '/') {
    path = std::string(drawingFolder) + name;
  } else {
    path = name;
  }
  // This has to happen before the extension is replaced, because the folder is searched for the
  // image itself.
  if (path.find('?') != std::string::npos) path = realName(path);

  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // Only the file's own extension: a "." in a folder name is not one.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  // The dot is cut off too, so extension must bring its own, as ".tfw" does.
  path.resize(dot);
  path += extension;
  return path;
}
