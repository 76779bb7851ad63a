/*
 * Chooses a CSS font for a drawing's text style. textStyleFont looks up the style's record, takes
 * a family name from its extended data or else the font file name, and passes it to fontForName,
 * which reduces it with plainName and matches it against the prefix table. The style's width,
 * slant and mirroring are then laid over that result. Whatever is missing or unusable leaves the
 * default of TextFont in place.
 */
#include "cadhost/view/text_style.h"

#include <cmath>

#include "cadhost/db/entity_fields.h"

namespace cadhost::view {
namespace {

// Each list ends in a generic CSS family, so the browser still has a font to draw with when none
// of the named ones is installed.
constexpr const char* kSans = "'Liberation Sans', 'DejaVu Sans', sans-serif";
constexpr const char* kNarrow = "'Liberation Sans Narrow', 'Liberation Sans', sans-serif";
constexpr const char* kSerif = "'Liberation Serif', 'DejaVu Serif', serif";
constexpr const char* kMono = "'Liberation Mono', 'DejaVu Sans Mono', monospace";

// Font names by how they begin (lower case, no folder or extension), first match wins; the
// flags are those the file's name stands for (arialbd is Arial bold).
struct FontRow {
  const char* prefix;
  const char* family;
  bool bold, italic;
};
// A prefix that extends another must stand before it: arialbd.ttf also begins with "arial", and
// would lose its bold if that row came first.
constexpr FontRow kFonts[] = {
    {"arialbi", kSans, true, true},  {"arialbd", kSans, true, false},  {"ariali", kSans, false, true},
    {"arialn", kNarrow, false, false}, {"arial narrow", kNarrow, false, false},
    {"arial", kSans, false, false},  {"helvetica", kSans, false, false}, {"verdana", kSans, false, false},
    {"tahoma", kSans, false, false}, {"calibri", kSans, false, false},  {"segoe", kSans, false, false},
    {"timesbi", kSerif, true, true}, {"timesbd", kSerif, true, false},  {"timesi", kSerif, false, true},
    {"times", kSerif, false, false}, {"georgia", kSerif, false, false}, {"cambria", kSerif, false, false},
    {"garamond", kSerif, false, false}, {"book antiqua", kSerif, false, false},
    {"courbi", kMono, true, true},   {"courbd", kMono, true, false},    {"couri", kMono, false, true},
    {"cour", kMono, false, false},   {"consola", kMono, false, false},  {"lucida console", kMono, false, false},
    // SHX fonts by their look: the script and italic strokes slant, monotxt keeps one width.
    {"monotxt", kMono, false, false}, {"italic", kSans, false, true},   {"script", kSerif, false, true},
    {"romant", kSerif, false, false}, {"romanc", kSerif, false, false}, {"romand", kSans, false, false},
    {"romans", kSans, false, false}, {"simplex", kSans, false, false},  {"txt", kSans, false, false},
};

std::string plainName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  // Only a dot with at most three characters after it counts as an extension: in "arial.ttf" the
  // size is 9 and the dot is at 5, so 4 characters go. A longer tail stays part of the name.
  if (dot != std::string_view::npos && name.size() - dot <= 4) name = name.substr(0, dot);
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

constexpr std::int64_t kBoldFlag = 0x1000000, kItalicFlag = 0x2000000; // of the style's ACAD data

} // namespace

// An empty or unknown name matches no row and returns the default font.
TextFont fontForName(std::string_view name) {
  TextFont font;
  const std::string plain = plainName(name);
  for (const FontRow& row : kFonts)
    if (plain.starts_with(row.prefix)) {
      font.family = row.family;
      font.bold = row.bold;
      font.italic = row.italic;
      break;
    }
  return font;
}

TextFont textStyleFont(const Database& db, std::string_view style) {
  const auto record = db.tableEntry("STYLE", style.empty() ? "STANDARD" : style);
  if (!record) return {};
  const EntityFields f(db, *record);
  // A TrueType style may name its family in the ACAD data; that says more than the file.
  std::string family;
  std::int64_t flags = 0;
  bool acad = false;
  for (const Field& field : f.all()) {
    // Each 1001 names the application that owns the values after it, so this switches reading on
    // at ACAD and off again at the next application's name.
    if (field.code == 1001) acad = std::get_if<std::string>(&field.value) && *std::get_if<std::string>(&field.value) == "ACAD";
    if (!acad) continue;
    if (field.code == 1000 && family.empty())
      if (const auto* text = std::get_if<std::string>(&field.value)) family = *text;
    if (field.code == 1071) flags = integerOf(field);
  }
  TextFont font = fontForName(family.empty() ? f.text(3) : family);
  // The flags count only together with a family name from the same data; otherwise bold and italic
  // come from the file name alone. They can add a trait, never remove one the table gave.
  if (!family.empty()) {
    font.bold = font.bold || (flags & kBoldFlag) != 0;
    font.italic = font.italic || (flags & kItalicFlag) != 0;
  }
  const double width = f.real(41, 1), oblique = f.real(50);
  // Zero, negative and non-finite widths keep the factor at 1.
  if (width > 0 && std::isfinite(width)) font.widthFactor = width;
  if (std::isfinite(oblique)) font.oblique = oblique;
  // The mask keeps bits 2 and 4 and drops the others, so a 71 of 7 is stored as 6.
  font.generation = static_cast<int>(f.integer(71) & (kBackward | kUpsideDown));
  return font;
}

} // namespace cadhost::view
