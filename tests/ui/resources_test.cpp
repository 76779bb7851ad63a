/*
 * Checks the dialog templates and bitmaps compiled into kModuleResources against expectations
 * written out by hand. Each dialog is looked up by id, its controls are turned into short readable
 * strings and its Tab groups into one line, and both are compared with a table of cases, so a
 * failure shows the control that differs. Bitmaps are checked header first; the view that comes
 * back then lets the sketch test read single pixels and measure the shape of the cyan figure. The
 * tests share no changing state, so their order does not matter.
 */
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Linear search by id; the result points into the module's own table and is null for an unknown
// id, so callers must test it first.
const DialogTemplate* findDialog(int id) {
  for (std::size_t i = 0; i < kModuleResources.dialogCount; ++i) {
    if (kModuleResources.dialogs[i].id == id) return &kModuleResources.dialogs[i];
  }
  return nullptr;
}

const BitmapResource* findBitmap(int id) {
  for (std::size_t i = 0; i < kModuleResources.bitmapCount; ++i) {
    if (kModuleResources.bitmaps[i].id == id) return &kModuleResources.bitmaps[i];
  }
  return nullptr;
}

// What a person meets in a control: its id, what it is (push buttons, radio buttons and check
// boxes told apart by their class bits), its caption or picture, and what it does with clicks
// and selections.
std::string described(const ControlTemplate& c) {
  std::string kind;
  switch (c.kind) {
  case ControlClass::Button:
    // The low four bits hold one number, not separate flags, so they are compared as a whole:
    // BS_AUTORADIOBUTTON (9) also contains the bit of BS_DEFPUSHBUTTON (1).
    switch (c.style & 0xF) {
    case BS_DEFPUSHBUTTON: kind = "default"; break;
    case BS_AUTOCHECKBOX: kind = "check"; break;
    case BS_GROUPBOX: kind = "frame"; break;
    case BS_AUTORADIOBUTTON: kind = "radio"; break;
    case BS_PUSHBUTTON: kind = "push"; break;
    default: kind = "button " + std::to_string(c.style & 0xF); break;
    }
    break;
  case ControlClass::Static:
    kind = (c.style & 0x1F) == SS_BITMAP ? "picture " + std::to_string(c.bitmapId) : "text";
    if ((c.style & SS_NOTIFY) != 0) kind += ", clicked";
    break;
  case ControlClass::ListBox:
    kind = (c.style & LBS_NOSEL) != 0 ? "list, no selection" : "list";
    if ((c.style & LBS_NOTIFY) != 0) kind += ", notifies";
    break;
  case ControlClass::ListView:
    kind = (c.style & LVS_SINGLESEL) != 0 ? "table, one row" : "table, many rows";
    if ((c.style & LVS_EDITLABELS) != 0) kind += ", editable";
    break;
  }
  std::string text = std::to_string(c.id) + " " + kind;
  // A null caption is left out altogether, while an empty one would still show as a pair of
  // quotes.
  if (c.caption != nullptr) text += " \"" + std::string(c.caption) + "\"";
  return text;
}

// The keyboard's view: a group runs from a WS_GROUP control to the next; each lists its
// controls with ids, those that Tab stops at marked '*'. Groups without ids are left out.
std::string tabGroups(const DialogTemplate& dialog) {
  // Starting with one empty group keeps back() valid from the first control on.
  std::vector<std::string> groups(1);
  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    const ControlTemplate& c = dialog.controls[i];
    // Tested before controls without an id are skipped, so a frame or text carrying WS_GROUP still
    // ends the group before it. A group that is still empty is reused rather than followed by
    // another.
    if ((c.style & WS_GROUP) != 0 && !groups.back().empty()) groups.emplace_back();
    if (c.id == -1) continue;
    if (!groups.back().empty()) groups.back() += " ";
    groups.back() += std::to_string(c.id) + ((c.style & WS_TABSTOP) != 0 ? "*" : "");
  }
  // The last group can still be empty here, when no control after the final WS_GROUP has an id;
  // the filter keeps a stray separator out.
  std::string text;
  for (const std::string& group : groups)
    if (!group.empty()) text += (text.empty() ? "" : " | ") + group;
  return text;
}

struct DialogCase {
  int id;
  const char* caption; // Latin-1
  int width, height;
  bool modalFrame;
  bool toolWindow;
  std::vector<std::string> controls; // described(), in template order
  const char* tabGroups;
};

// Found by GoogleTest through the argument's namespace; failures then name the dialog id instead
// of dumping the struct's bytes.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.id; }

// Literals are split after an escape such as \xFC when a hex digit follows: the "b" of "bersicht"
// would otherwise be read as part of the escape.
const DialogCase kDialogCases[] = {
    {134, "Tarvelin 3 Versioninformation", 270, 167, true, true,
     {"1027 picture 131, clicked", "1026 list, no selection",
      "-1 text \"Klicken Sie auf das Logo, um die Velmora-Software Website aufzurufen.\nAuf der Website finden "
      "Sie aktuelle Produktinformation und haben Zugang zum Onlinesupport f\xFCr Ihr Produkt.\""},
     "1027 1026"},
    {135, "Befehls\xFC" "bersicht", 277, 209, true, false,
     {"1 default \"OK\"", "2 push \"&Abbruch\"", "1000 table, one row, editable", "1001 push \"Hilfe\"",
      "1002 picture 131, clicked", "1004 text \"Version\""},
     "1* 2* | 1000* 1001* 1002* | 1004"},
    {136, "Tarvelin", 292, 279, false, true,
     {"-1 frame \"Transformationstyp\"", "-1 picture 137", "1008 radio \"H&elmert\"", "-1 picture 138",
      "1009 radio \"&XY-Skaliert\"", "-1 picture 139", "1010 radio \"&Parallelogramm\"",
      "1011 push \"< &Bild w\xE4hlen\"", "1012 push \"< &Linien w\xE4hlen\"",
      "1015 push \"<- Transformationsdaten aus &World-Datei ...\"", "-1 frame \"\xDC" "bertragungslinien\"",
      "1005 table, many rows", "-1 frame \"Ergebnis\"", "1017 list, notifies",
      "-1 frame \"\xDC" "bertragungslinien\"", "1021 radio \"nach&f\xFChren\"", "1023 radio \"l&\xF6schen\"",
      "1022 radio \"nicht \xE4ndern\"", "1019 check \"Ziel Beschriften\"", "1014 push \"-> &in World-Datei\"",
      "1016 push \"-> in L&ogfile\"", "1 default \"&Durchf\xFChren\"", "2 push \"&Abbrechen\"",
      "1001 push \"&Hilfe\"", "1002 picture 131, clicked"},
     "1008* 1009 1010 | 1011* 1012* 1015* 1005* 1017* | 1021* 1023 1022 | 1019* 1014* 1016* 1* 2* 1001* 1002"},
};

class DialogTemplates : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogTemplates, HoldTheirControlsInOrderWithTheirCaptionsAndTabGroups) {
  const DialogCase& want = GetParam();
  const DialogTemplate* have = findDialog(want.id);
  // Must stop the test here, since everything below dereferences the pointer.
  ASSERT_NE(have, nullptr);
  EXPECT_STREQ(have->caption, want.caption);
  EXPECT_EQ(have->width, want.width);
  EXPECT_EQ(have->height, want.height);
  EXPECT_STREQ(have->font, "MS Sans Serif");
  EXPECT_EQ(have->pointSize, 8);
  // The two masked bits are excluded from this comparison, the frame bit being checked on its own
  // next; any other extra or missing style bit fails.
  EXPECT_EQ(have->style & ~(DS_SETFONT | DS_MODALFRAME), WS_POPUP | WS_CAPTION | WS_SYSMENU);
  EXPECT_EQ((have->style & DS_MODALFRAME) != 0, want.modalFrame);
  EXPECT_EQ(have->exStyle, want.toolWindow ? WS_EX_TOOLWINDOW : 0u);
  std::vector<std::string> controls;
  for (std::size_t i = 0; i < have->controlCount; ++i) {
    const ControlTemplate& c = have->controls[i];
    controls.push_back(described(c));
    EXPECT_EQ(c.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE) << controls.back();
    // Touching the right or bottom edge is allowed: x + width may equal the dialog's width.
    EXPECT_TRUE(c.width > 0 && c.height > 0 && c.x >= 0 && c.y >= 0 && c.x + c.width <= have->width &&
                c.y + c.height <= have->height)
        << controls.back() << " does not lie inside the dialog";
  }
  EXPECT_EQ(controls, want.controls);
  EXPECT_EQ(tabGroups(*have), want.tabGroups);
}

// The id becomes the test's name suffix, so ids in the table must stay unique.
INSTANTIATE_TEST_SUITE_P(EachDialog, DialogTemplates, testing::ValuesIn(kDialogCases),
                         [](const auto& info) { return std::to_string(info.param.id); });

// A view that does not own its pixels; pixel() checks no bounds, so callers keep x and y inside
// width and height.
struct Bmp {
  int width = 0;
  int height = 0;
  const unsigned char* data = nullptr;
  // Red, green, blue of pixel (x, y), y counted up from the bottom row.
  std::uint32_t pixel(int x, int y) const {
    // Rows are padded to a multiple of four bytes: 50 pixels take 150 bytes and a stride of 152,
    // 32 pixels take 96 and need no padding.
    const int stride = (width * 3 + 3) & ~3;
    // Pixel data starts after 54 bytes of headers (14 + 40), and each pixel is stored blue, green,
    // red.
    const unsigned char* p = data + 54 + y * stride + x * 3;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
};

// Assembled byte by byte, so neither the host's byte order nor alignment matters. The top byte is
// widened to unsigned first, because shifting it as an int could reach the sign bit.
std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Uses EXPECT throughout because ASSERT cannot be used in a function that returns a value. A
// missing bitmap yields a Bmp with null data, which callers must check before reading pixels.
Bmp checkedBmp(int id, int width, int height) {
  const BitmapResource* bitmap = findBitmap(id);
  EXPECT_NE(bitmap, nullptr) << id;
  if (bitmap == nullptr) return {};
  const unsigned char* d = bitmap->data;
  const std::size_t stride = (width * 3 + 3) & ~3;
  // For 50 x 37 this is 54 + 152 * 37 = 5678 bytes, padding included.
  EXPECT_EQ(bitmap->size, 54 + stride * height) << id;
  EXPECT_EQ(std::memcmp(d, "BM", 2), 0) << id;
  EXPECT_EQ(le32(d + 2), bitmap->size) << id;
  EXPECT_EQ(le32(d + 10), 54u) << id;
  EXPECT_EQ(le32(d + 14), 40u) << id;
  EXPECT_EQ(static_cast<int>(le32(d + 18)), width) << id;
  EXPECT_EQ(static_cast<int>(le32(d + 22)), height) << id; // positive: rows bottom-up
  EXPECT_EQ(le16(d + 26), 1) << id;
  EXPECT_EQ(le16(d + 28), 24) << id;
  EXPECT_EQ(le32(d + 30), 0u) << id; // uncompressed
  return {width, height, d};
}

TEST(Resources, BitmapsAre24BitOfTheirSizes) {
  checkedBmp(131, 50, 37);
  for (int id : {137, 138, 139}) checkedBmp(id, 32, 32);
}

// Spread of the cyan copy along its two main axes: equal for a square, unequal for a rectangle.
double cyanAxisRatio(const Bmp& bmp) {
  // Count, sums and products of the cyan pixels' coordinates. With no cyan pixel the divisions
  // give NaN, and both bounds in the test below then fail.
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int y = 0; y < bmp.height; ++y) {
    for (int x = 0; x < bmp.width; ++x) {
      if (bmp.pixel(x, y) != 0x00FFFF) continue;
      n += 1, sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
  }
  const double cxx = sxx / n - (sx / n) * (sx / n), cyy = syy / n - (sy / n) * (sy / n);
  const double cxy = sxy / n - (sx / n) * (sy / n);
  // The two eigenvalues of the covariance matrix are mean + spread and mean - spread, so the ratio
  // does not depend on how the figure is turned. They are variances: a rectangle twice as long as
  // wide gives about 4, not 2.
  const double mean = (cxx + cyy) / 2, spread = std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
  return (mean + spread) / (mean - spread);
}

TEST(Resources, KindSketchesShowABlueSquareAndItsCyanCopy) {
  for (int id : {137, 138, 139}) {
    SCOPED_TRACE(id);
    const Bmp bmp = checkedBmp(id, 32, 32);
    // Guards the pixel reads below when the bitmap was not found.
    ASSERT_NE(bmp.data, nullptr);
    EXPECT_EQ(bmp.pixel(0, 31), 0x000000u); // top left: background
    EXPECT_EQ(bmp.pixel(31, 0), 0x000000u); // bottom right: background
    EXPECT_EQ(bmp.pixel(22, 22), 0x00FFFFu); // the cyan copy up and to the right
    // The blue square at the lower left is whole: the copy does not cover it.
    for (int y = 2; y < 14; ++y) {
      for (int x = 2; x < 14; ++x) EXPECT_EQ(bmp.pixel(x, y), 0x0000FFu) << x << "," << y;
    }
  }
  // The limits leave room for the uneven edges of a small drawn figure: a square need not reach
  // exactly 1.
  EXPECT_LT(cyanAxisRatio(checkedBmp(137, 32, 32)), 1.3);
  EXPECT_GT(cyanAxisRatio(checkedBmp(138, 32, 32)), 2.0);
}

} // namespace
