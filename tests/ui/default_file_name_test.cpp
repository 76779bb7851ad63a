#include "ui/default_file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultFileName, CutsAtTheLastDotOrKeepsTheName) {
  struct Case {
    const char* imageFileName;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Karten\\blatt12.tif", ".tfw", "C:\\Karten\\blatt12.tfw"},
      {"C:\\Karten\\blatt12.tif", ".rep", "C:\\Karten\\blatt12.rep"},
      {"karte.neu.tif", ".tfw", "karte.neu.tfw"},
      {"Nicht verf\xFC" "gbar", ".tfw", "Nicht verf\xFC" "gbar"}, // no "." at all
      {"C:\\alt.v2\\blatt", ".tfw", "C:\\alt.tfw"},               // "." only in a folder name
      {"", ".tfw", ""},                                          // no image picked
      {"blatt.", ".rep", "blatt.rep"},
      {".tif", ".tfw", ".tfw"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaultFileName(c.imageFileName, c.extension), c.expected) << c.imageFileName;
  }
}

} // namespace
