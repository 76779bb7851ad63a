// The font a text style gives its texts on the page: a CSS font family that headless Chromium
// has, for the style's TrueType font or, since SHX fonts cannot be drawn here, one like it.
#pragma once

#include <string>
#include <string_view>

#include "cadhost/db/database.h"

namespace cadhost::view {

struct TextFont {
  std::string family = "'Liberation Sans', sans-serif"; // as CSS's font-family takes it
  bool bold = false, italic = false;
  double widthFactor = 1;
  double oblique = 0; // degrees, positive slants to the right
  int generation = 0;  // TEXT's flags: kBackward, kUpsideDown
};

inline constexpr int kBackward = 2;   // mirrored in X: it reads from right to left
inline constexpr int kUpsideDown = 4; // mirrored in Y

// The family for a font file name ("arial.ttf", "C:\\Fonts\\TIMES.TTF", "romans.shx") or a
// TrueType family name ("Times New Roman").
TextFont fontForName(std::string_view name);

// The font of a text style by its name (7), with the flags its texts are made with; the drawing's
// STANDARD look when it has no such style.
TextFont textStyleFont(const Database& db, std::string_view style);

} // namespace cadhost::view
