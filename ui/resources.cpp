// The module's dialog templates 134, 135, 136 and bitmaps 131, 137, 138, 139.
#include "ui/resources.h"

#include <iterator>

#include "host/latin1.h"
#include "ui/resource_ids.h"

// kBitmap131, kBitmap137, kBitmap138, kBitmap139: whole BMP files drawn by ui/make_bitmaps.py.
#include "ui/bitmaps.inc"

namespace {

using enum ControlClass;

// Windows creates a child control hidden unless its own style has WS_VISIBLE, so each style here
// builds on this one.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr std::uint32_t kGroupBox = kChild | BS_GROUPBOX;
// A picture control has no text; the last field of its row names the bitmap it shows.
constexpr std::uint32_t kPicture = kChild | SS_BITMAP;
// An auto radio button clears the others of its group when clicked. The group follows table order,
// so a radio button moved past a WS_GROUP control changes sides.
constexpr std::uint32_t kRadio = kChild | BS_AUTORADIOBUTTON;
// A control with WS_GROUP starts a group; the next such control ends it.
constexpr std::uint32_t kFirstRadio = kRadio | WS_GROUP | WS_TABSTOP;
constexpr const char* kFont = "MS Sans Serif";

// --- 136, the transformation dialog. ---
constexpr auto kKindGroup = latin1("Transformationstyp");
// The letter after "&" is the control's Alt key. No two captions of this dialog share one, so a
// new caption needs a letter still free.
constexpr auto kHelmert = latin1("H&elmert");
constexpr auto kScaledXY = latin1("&XY-Skaliert");
constexpr auto kParallelogram = latin1("&Parallelogramm");
constexpr auto kPickImage = latin1("< &Bild wählen");
constexpr auto kPickLines = latin1("< &Linien wählen");
constexpr auto kReadWorld = latin1("<- Transformationsdaten aus &World-Datei ...");
// Used twice: for the frame around the pair list and for the one around the three choices of what
// happens to the lines.
constexpr auto kLinesGroup = latin1("Übertragungslinien");
constexpr auto kResultGroup = latin1("Ergebnis");
constexpr auto kFollow = latin1("nach&führen");
constexpr auto kDelete = latin1("l&öschen");
constexpr auto kUnchanged = latin1("nicht ändern");
constexpr auto kLabel = latin1("Ziel Beschriften");
constexpr auto kWriteWorld = latin1("-> &in World-Datei");
constexpr auto kReport = latin1("-> in L&ogfile");
constexpr auto kConfirm = latin1("&Durchführen");
constexpr auto kCancel = latin1("&Abbrechen");
constexpr auto kHelp = latin1("&Hilfe");

// The fields are id, class, text, x, y, width, height, style and bitmap id. Row order is also tab
// order and sets the radio groups: the model group runs from kHelmertRadio up to the WS_GROUP of
// kPickImageButton, the line group from kFollowRadio up to kLabelCheck. That is why
// kUnchangedRadio comes last in its group though it is drawn on top, at y 171 against 181 and 192.
// Controls with id -1 are not addressed by code.
constexpr ControlTemplate kTransformControls[] = {
    {-1, Button, kKindGroup, 5, 1, 283, 28, kGroupBox, 0},
    {-1, Static, nullptr, 16, 9, 21, 20, kPicture, kHelmertBitmap},
    {kHelmertRadio, Button, kHelmert, 37, 13, 40, 8, kFirstRadio, 0},
    {-1, Static, nullptr, 91, 9, 21, 20, kPicture, kScaledXYBitmap},
    {kScaledXYRadio, Button, kScaledXY, 112, 13, 49, 10, kRadio, 0},
    {-1, Static, nullptr, 165, 9, 21, 20, kPicture, kParallelogramBitmap},
    {kParallelogramRadio, Button, kParallelogram, 189, 13, 64, 10, kRadio, 0},
    {kPickImageButton, Button, kPickImage, 5, 32, 54, 14, kPush | WS_GROUP, 0},
    {kPickLinesButton, Button, kPickLines, 5, 46, 54, 14, kPush, 0},
    {kReadWorldButton, Button, kReadWorld, 68, 46, 138, 14, kPush, 0},
    {-1, Button, kLinesGroup, 5, 62, 283, 93, kGroupBox, 0},
    {kPairList, ListView, nullptr, 7, 71, 278, 83,
     kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 0},
    {-1, Button, kResultGroup, 5, 155, 283, 89, kGroupBox, 0},
    {kResultList, ListBox, nullptr, 7, 165, 202, 76,
     kChild | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0},
    {-1, Button, kLinesGroup, 215, 161, 70, 44, kGroupBox, 0},
    {kFollowRadio, Button, kFollow, 225, 181, 49, 10, kFirstRadio, 0},
    {kDeleteRadio, Button, kDelete, 225, 192, 59, 10, kRadio, 0},
    {kUnchangedRadio, Button, kUnchanged, 225, 171, 52, 10, kRadio, 0},
    {kLabelCheck, Button, kLabel, 220, 207, 68, 8,
     kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {kWriteWorldButton, Button, kWriteWorld, 213, 230, 70, 12, kPush, 0},
    {kReportButton, Button, kReport, 213, 217, 70, 12, kPush, 0},
    {1, Button, kConfirm, 124, 258, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {2, Button, kCancel, 177, 258, 50, 14, kPush, 0},
    {kHelpButton, Button, kHelp, 233, 258, 50, 14, kPush, 0},
    {kLogoPicture, Static, nullptr, 7, 249, 33, 23, kPicture | SS_NOTIFY, kLogoBitmap},
};

// --- 135, the command overview. ---
constexpr auto kOverviewCaption = latin1("Befehlsübersicht");

// LVS_SINGLESEL keeps the selection to one row, so the dialog's search for the selected row has
// one possible answer; the pair list of the transformation dialog lacks it and allows several.
// SS_NOTIFY is what makes the logo, a static control, report clicks. The text "Version" is
// replaced by product name and version when the dialog opens.
constexpr ControlTemplate kOverviewControls[] = {
    {1, Button, "OK", 13, 177, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {2, Button, "&Abbruch", 65, 177, 50, 14, kPush, 0},
    {kCommandList, ListView, nullptr, 7, 20, 263, 146,
     kChild | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_NOSORTHEADER |
         LVS_AUTOARRANGE | LVS_ALIGNLEFT | WS_BORDER | WS_GROUP | WS_TABSTOP,
     0},
    {kHelpButton, Button, "Hilfe", 117, 177, 50, 14, kPush, 0},
    {kLogoPicture, Static, nullptr, 230, 169, 33, 23, kPicture | SS_NOTIFY | WS_TABSTOP,
     kLogoBitmap},
    {kTitleText, Static, "Version", 7, 7, 138, 8, kChild | SS_LEFT | WS_GROUP, 0},
};

// --- 134, the about dialog. ---
constexpr auto kAboutCaption = latin1("Tarvelin 3 Versioninformation");
// The compiler joins the adjacent literals before latin1 sees them. Only the "\n" forces a line
// break; the static control wraps the rest to its width.
constexpr auto kAboutNotice = latin1(
    "Klicken Sie auf das Logo, um die Velmora-Software Website aufzurufen.\n"
    "Auf der Website finden Sie aktuelle Produktinformation und haben Zugang zum Onlinesupport "
    "für Ihr Produkt.");

// There is no button with id 1 or 2, so the close box that WS_SYSMENU gives the caption bar is the
// visible way out. LBS_NOSEL makes the banner lines plain text that can't be selected.
constexpr ControlTemplate kAboutControls[] = {
    {kAboutLogo, Static, nullptr, 37, 10, 33, 23, kPicture | SS_NOTIFY, kLogoBitmap},
    {kBannerList, ListBox, nullptr, 13, 58, 246, 99,
     kChild | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 0},
    {-1, Static, kAboutNotice, 98, 1, 135, 44, kChild | SS_LEFT | WS_GROUP, 0},
};

// DS_SETFONT makes the font name and size of the template count. Dialog units are derived from
// that font, so another font or size rescales every position and width above.
constexpr std::uint32_t kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

// std::size takes each control count from its array, so a control added to a table needs no second
// edit here.
constexpr DialogTemplate kDialogs[] = {
    {kAboutTemplate, kAboutCaption, 270, 167, kFont, 8, kPopup | DS_MODALFRAME, WS_EX_TOOLWINDOW,
     kAboutControls, std::size(kAboutControls)},
    {kOverviewTemplate, kOverviewCaption, 277, 209, kFont, 8, kPopup | DS_MODALFRAME, 0,
     kOverviewControls, std::size(kOverviewControls)},
    {kTransformTemplate, "Tarvelin", 292, 279, kFont, 8, kPopup, WS_EX_TOOLWINDOW,
     kTransformControls, std::size(kTransformControls)},
};

// sizeof gives the byte length of a whole file only because the included arrays are complete here;
// on a pointer it would give the pointer's size.
constexpr BitmapResource kBitmaps[] = {
    {kLogoBitmap, kBitmap131, sizeof kBitmap131},
    {kHelmertBitmap, kBitmap137, sizeof kBitmap137},
    {kScaledXYBitmap, kBitmap138, sizeof kBitmap138},
    {kParallelogramBitmap, kBitmap139, sizeof kBitmap139},
};

} // namespace

// constinit makes the compiler reject any initialiser that needs run-time code, so the table is
// ready before any constructor or start-up code of the module reads it. It holds pointers into the
// arrays above, which last as long as the module.
constinit const ResourceTable kModuleResources{kDialogs, std::size(kDialogs), kBitmaps,
                                               std::size(kBitmaps)};
