// The banner's bytes and layout.
#include <gtest/gtest.h>

#include <string>

#include "host/banner.h"
#include "host/identity.h"

namespace {

// The banner is an array of strings closed by a null entry. The pointer check comes first because
// the comparisons below need real strings.
TEST(Banner, LayoutAndBytes) {
  ASSERT_NE(kBannerLines[0], nullptr);
  EXPECT_STREQ(kBannerLines[0], "\n                TARVELIN 3.0 AC2004 \n");

  const std::string rights = kBannerLines[1];
  // One newline and exactly ten blanks: the next line shows that the eleventh blank is absent.
  EXPECT_EQ(rights.substr(0, 11), "\n          ");
  EXPECT_NE(rights[11], ' ');
  EXPECT_NE(rights.find("Velmora-Software"), std::string::npos);
  EXPECT_EQ(rights.back(), '\n');

  EXPECT_EQ(std::string(kBannerLines[2]), std::string("\n    ") + kMakerWebAddress + "\n");
  EXPECT_STREQ(kBannerLines[3], "\nEine Liste der verf\xFC" "gbaren Funktionen k\xF6" "nnen Sie mit dem "
                                "Befehl:Tarvelin? aufrufen\n");
  EXPECT_EQ(kBannerLines[4], nullptr);
  // A percent sign would start a conversion if a line served as a printf format.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(kBannerLines[i]).find('%'), std::string::npos) << i;
}

} // namespace
