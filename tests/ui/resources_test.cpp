/*
 * Compares the dialog templates and bitmaps in kModuleResources with values written out by hand.
 * Dialogs and bitmaps are looked up by id, but the controls of a dialog are compared by position,
 * so moving one in the template fails the test even if nothing else changes. The radio groups are
 * then read from that same order and the WS_GROUP bits. Bitmaps go through checkedBmp first, which
 * checks the header that the pixel reads rely on; the sketches are then judged by the colours and
 * the shape found in them.
 */
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const DialogTemplate* findDialog(int id) {
  for (std::size_t i = 0; i < kModuleResources.dialogCount; ++i) {
    if (kModuleResources.dialogs[i].id == id) return &kModuleResources.dialogs[i];
  }
  return nullptr;
}

// Null for an unknown id; checkedBmp reports that as a failure and hands back an empty Bmp.
const BitmapResource* findBitmap(int id) {
  for (std::size_t i = 0; i < kModuleResources.bitmapCount; ++i) {
    if (kModuleResources.bitmaps[i].id == id) return &kModuleResources.bitmaps[i];
  }
  return nullptr;
}

// One control as the template must hold it. Style bits named in neither mask are not compared,
// except that a Button's low four bits must always match those in required. The id -1 occurs
// several times in a dialog, so it cannot serve to find a control.
struct ExpectedControl {
  int id;
  ControlClass kind;
  const char* caption; // Latin-1; null for none
  int x, y, width, height;
  std::uint32_t required;  // style bits that must be set
  std::uint32_t forbidden; // style bits that must be clear
  int bitmapId;
};

// Unlike a control's style, a dialog's style and exStyle are compared whole, so one extra bit
// fails; only DS_SETFONT is left out.
struct ExpectedDialog {
  int id;
  const char* caption;
  int width, height;
  std::uint32_t style;
  std::uint32_t exStyle;
  std::vector<ExpectedControl> controls;
};

using enum ControlClass;
constexpr std::uint32_t kRadioStyle = BS_AUTORADIOBUTTON;

// Captions are Latin-1 bytes. A literal is split after an escape such as "\xDC" when the next
// letter is a hex digit: in "\xDCbertragungslinien" the b and e would be read as part of the
// escape.
const std::vector<ExpectedDialog>& expectedDialogs() {
  static const std::vector<ExpectedDialog> dialogs = {
      {134,
       "Tarvelin 3 Versioninformation",
       270,
       167,
       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
       WS_EX_TOOLWINDOW,
       {
           {1027, Static, nullptr, 37, 10, 33, 23, SS_BITMAP | SS_NOTIFY, 0, 131},
           {1026, ListBox, nullptr, 13, 58, 246, 99,
            WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, LBS_NOTIFY, 0},
           {-1, Static,
            "Klicken Sie auf das Logo, um die Velmora-Software Website aufzurufen.\nAuf der Website "
            "finden Sie aktuelle Produktinformation und haben Zugang zum Onlinesupport f\xFCr Ihr "
            "Produkt.",
            98, 1, 135, 44, SS_LEFT | WS_GROUP, 0, 0},
       }},
      {135,
       "Befehls\xFC" "bersicht",
       277,
       209,
       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
       0,
       {
           {1, Button, "OK", 13, 177, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0},
           {2, Button, "&Abbruch", 65, 177, 50, 14, WS_TABSTOP, 0, 0},
           {1000, ListView, nullptr, 7, 20, 263, 146,
            LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_NOSORTHEADER |
                LVS_AUTOARRANGE | LVS_ALIGNLEFT | WS_BORDER | WS_GROUP | WS_TABSTOP,
            0, 0},
           {1001, Button, "Hilfe", 117, 177, 50, 14, WS_TABSTOP, 0, 0},
           {1002, Static, nullptr, 230, 169, 33, 23, SS_BITMAP | SS_NOTIFY | WS_TABSTOP, 0, 131},
           {1004, Static, "Version", 7, 7, 138, 8, SS_LEFT | WS_GROUP, 0, 0},
       }},
      {136,
       "Tarvelin",
       292,
       279,
       WS_POPUP | WS_CAPTION | WS_SYSMENU,
       WS_EX_TOOLWINDOW,
       {
           {-1, Button, "Transformationstyp", 5, 1, 283, 28, BS_GROUPBOX, 0, 0},
           {-1, Static, nullptr, 16, 9, 21, 20, SS_BITMAP, 0, 137},
           {1008, Button, "H&elmert", 37, 13, 40, 8, kRadioStyle | WS_GROUP, 0, 0},
           {-1, Static, nullptr, 91, 9, 21, 20, SS_BITMAP, 0, 138},
           {1009, Button, "&XY-Skaliert", 112, 13, 49, 10, kRadioStyle, WS_GROUP, 0},
           {-1, Static, nullptr, 165, 9, 21, 20, SS_BITMAP, 0, 139},
           {1010, Button, "&Parallelogramm", 189, 13, 64, 10, kRadioStyle, WS_GROUP, 0},
           {1011, Button, "< &Bild w\xE4hlen", 5, 32, 54, 14, 0, 0, 0},
           {1012, Button, "< &Linien w\xE4hlen", 5, 46, 54, 14, 0, 0, 0},
           {1015, Button, "<- Transformationsdaten aus &World-Datei ...", 68, 46, 138, 14, 0, 0, 0},
           {-1, Button, "\xDC" "bertragungslinien", 5, 62, 283, 93, BS_GROUPBOX, 0, 0},
           {1005, ListView, nullptr, 7, 71, 278, 83, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER,
            LVS_SINGLESEL, 0},
           {-1, Button, "Ergebnis", 5, 155, 283, 89, BS_GROUPBOX, 0, 0},
           {1017, ListBox, nullptr, 7, 165, 202, 76,
            WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, LBS_NOSEL, 0},
           {-1, Button, "\xDC" "bertragungslinien", 215, 161, 70, 44, BS_GROUPBOX, 0, 0},
           {1021, Button, "nach&f\xFChren", 225, 181, 49, 10, kRadioStyle | WS_GROUP, 0, 0},
           {1023, Button, "l&\xF6schen", 225, 192, 59, 10, kRadioStyle, WS_GROUP, 0},
           {1022, Button, "nicht \xE4ndern", 225, 171, 52, 10, kRadioStyle, WS_GROUP, 0},
           {1019, Button, "Ziel Beschriften", 220, 207, 68, 8, BS_AUTOCHECKBOX, 0, 0},
           {1014, Button, "-> &in World-Datei", 213, 230, 70, 12, 0, 0, 0},
           {1016, Button, "-> in L&ogfile", 213, 217, 70, 12, 0, 0, 0},
           {1, Button, "&Durchf\xFChren", 124, 258, 50, 14, BS_DEFPUSHBUTTON, 0, 0},
           {2, Button, "&Abbrechen", 177, 258, 50, 14, 0, 0, 0},
           {1001, Button, "&Hilfe", 233, 258, 50, 14, 0, 0, 0},
           {1002, Static, nullptr, 7, 249, 33, 23, SS_BITMAP | SS_NOTIFY, 0, 131},
       }},
  };
  return dialogs;
}

TEST(Resources, DialogTemplatesHoldEveryControlInOrder) {
  for (const ExpectedDialog& want : expectedDialogs()) {
    SCOPED_TRACE(want.id);
    const DialogTemplate* have = findDialog(want.id);
    ASSERT_NE(have, nullptr);
    EXPECT_STREQ(have->caption, want.caption);
    EXPECT_EQ(have->width, want.width);
    EXPECT_EQ(have->height, want.height);
    EXPECT_STREQ(have->font, "MS Sans Serif");
    EXPECT_EQ(have->pointSize, 8);
    // DS_SETFONT may be set or clear here, as the font name and size have their own checks.
    EXPECT_EQ(have->style & ~DS_SETFONT, want.style); // 136 has no modal frame
    EXPECT_EQ(have->exStyle, want.exStyle);
    // Must be fatal: the loop below indexes have->controls by the expected count and would read
    // past the end of a shorter template.
    ASSERT_EQ(have->controlCount, want.controls.size());
    for (std::size_t i = 0; i < want.controls.size(); ++i) {
      const ExpectedControl& w = want.controls[i];
      const ControlTemplate& h = have->controls[i];
      SCOPED_TRACE(testing::Message() << "control " << i << " id " << w.id);
      EXPECT_EQ(h.id, w.id);
      EXPECT_EQ(h.kind, w.kind);
      // No caption means a null pointer; an empty string fails.
      if (w.caption == nullptr) {
        EXPECT_EQ(h.caption, nullptr);
      } else {
        EXPECT_STREQ(h.caption, w.caption);
      }
      EXPECT_EQ(h.x, w.x);
      EXPECT_EQ(h.y, w.y);
      EXPECT_EQ(h.width, w.width);
      EXPECT_EQ(h.height, w.height);
      // Asked of every control, so the table does not repeat these two bits.
      EXPECT_EQ(h.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
      EXPECT_EQ(h.style & w.required, w.required);
      EXPECT_EQ(h.style & w.forbidden, 0u);
      // Push buttons and radio buttons are told apart by their class bits, not by single bits.
      if (w.kind == Button) {
        // BS_AUTORADIOBUTTON is 9 and BS_DEFPUSHBUTTON is 1, so a radio button has the bit a
        // default push button requires (9 & 1 = 1). Comparing all four bits, 9 against 1, tells
        // them apart.
        const std::uint32_t wantClass = w.required & 0xF;
        EXPECT_EQ(h.style & 0xF, wantClass);
      }
      EXPECT_EQ(h.bitmapId, w.bitmapId);
    }
  }
}

// The radio buttons between a WS_GROUP control and the next one, in template order.
std::vector<int> radioGroupFrom(const DialogTemplate& dialog, int firstId) {
  std::vector<int> ids;
  bool inGroup = false;
  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    const ControlTemplate& c = dialog.controls[i];
    // Tested before inGroup is set, because the first control carries WS_GROUP itself and would
    // otherwise end its own group at once.
    if (inGroup && (c.style & WS_GROUP) != 0) break;
    if (c.id == firstId) inGroup = true;
    // Pictures, check boxes and push buttons inside the group are passed over without ending it.
    if (inGroup && c.kind == Button && (c.style & 0xF) == BS_AUTORADIOBUTTON) ids.push_back(c.id);
  }
  return ids;
}

// The order counts, not the ids or the place on screen: 1022 is the topmost of its three buttons
// (y 171) but comes last in its group, at index 2, after 1021 and 1023.
TEST(Resources, RadioGroupsGiveTheChoiceValues) {
  const DialogTemplate* dialog = findDialog(136);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(radioGroupFrom(*dialog, 1008), (std::vector<int>{1008, 1009, 1010}));
  EXPECT_EQ(radioGroupFrom(*dialog, 1021), (std::vector<int>{1021, 1023, 1022}));
}

// A view of a bitmap's bytes, which it does not own. data stays null when the bitmap was not
// found. pixel() checks no bounds: x must be below width and y below height.
struct Bmp {
  int width = 0;
  int height = 0;
  const unsigned char* data = nullptr;
  // Red, green, blue of pixel (x, y), y counted up from the bottom row.
  std::uint32_t pixel(int x, int y) const {
    // Rows are padded to a multiple of four bytes: 50 pixels take 150 bytes and a stride of 152,
    // 32 pixels take 96 and need no padding.
    const int stride = (width * 3 + 3) & ~3;
    // The pixels start after 54 bytes, the 14 of the file header and the 40 of the info header.
    const unsigned char* p = data + 54 + y * stride + x * 3;
    // Bytes are stored blue first; the result reads 0xRRGGBB, so cyan is 0x00FFFF.
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
};

// Put together byte by byte, so neither alignment nor the machine's byte order matters. The top
// byte is widened first, since as an int a value from 0x80 up would be shifted into the sign bit.
std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Uses EXPECT throughout, as a fatal ASSERT cannot stand in a function that returns a value. The
// Bmp returned carries the size asked for, not the one read from the header.
Bmp checkedBmp(int id, int width, int height) {
  const BitmapResource* bitmap = findBitmap(id);
  EXPECT_NE(bitmap, nullptr) << id;
  if (bitmap == nullptr) return {};
  const unsigned char* d = bitmap->data;
  const std::size_t stride = (width * 3 + 3) & ~3;
  // For 131 this is 54 + 152 * 37 = 5678 bytes, for a 32 by 32 sketch 54 + 96 * 32 = 3126.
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
  // Sums for the mean and covariance of the cyan pixels' positions. With no cyan pixel n stays 0,
  // the result is NaN, and either comparison in the test below fails.
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int y = 0; y < bmp.height; ++y) {
    for (int x = 0; x < bmp.width; ++x) {
      if (bmp.pixel(x, y) != 0x00FFFF) continue;
      n += 1, sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
  }
  const double cxx = sxx / n - (sx / n) * (sx / n), cyy = syy / n - (sy / n) * (sy / n);
  const double cxy = sxy / n - (sx / n) * (sy / n);
  // mean + spread and mean - spread are the eigenvalues of the covariance matrix, the variances
  // along the main axes, so turning the shape hardly changes the ratio. A square has equal
  // variances and gives about 1; a rectangle twice as long as wide gives about 4, the square of
  // its side ratio.
  const double mean = (cxx + cyy) / 2, spread = std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
  return (mean + spread) / (mean - spread);
}

TEST(Resources, KindSketchesShowABlueSquareAndItsCyanCopy) {
  for (int id : {137, 138, 139}) {
    SCOPED_TRACE(id);
    const Bmp bmp = checkedBmp(id, 32, 32);
    // Stops here if the bitmap is missing, before pixel() would read through a null pointer.
    ASSERT_NE(bmp.data, nullptr);
    EXPECT_EQ(bmp.pixel(0, 31), 0x000000u); // top left: background
    EXPECT_EQ(bmp.pixel(31, 0), 0x000000u); // bottom right: background
    EXPECT_EQ(bmp.pixel(22, 22), 0x00FFFFu); // the cyan copy up and to the right
    // The blue square at the lower left is whole: the copy does not cover it.
    for (int y = 2; y < 14; ++y) {
      for (int x = 2; x < 14; ++x) EXPECT_EQ(bmp.pixel(x, y), 0x0000FFu) << x << "," << y;
    }
  }
  // Helmert has one scale for both axes, so its copy stays a square; 1.3 leaves room for the pixel
  // raster. The XY-Skaliert copy must be stretched: above 2.0 means sides differing by more than
  // about 1.4 times.
  EXPECT_LT(cyanAxisRatio(checkedBmp(137, 32, 32)), 1.3);
  EXPECT_GT(cyanAxisRatio(checkedBmp(138, 32, 32)), 2.0);
}

} // namespace
