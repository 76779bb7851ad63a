// Ids of the module's dialog templates, bitmaps and dialog controls.
#pragma once

// Templates.
constexpr int kAboutTemplate = 134;
constexpr int kOverviewTemplate = 135;
constexpr int kTransformTemplate = 136;

// Bitmaps.
constexpr int kLogoBitmap = 131;
constexpr int kHelmertBitmap = 137;
constexpr int kScaledXYBitmap = 138;
constexpr int kParallelogramBitmap = 139;

// Shared by several dialogs: 1 and 2 are OK and Cancel.
constexpr int kHelpButton = 1001;
constexpr int kLogoPicture = 1002;

// The transformation dialog.
constexpr int kPairList = 1005;
constexpr int kHelmertRadio = 1008;
constexpr int kScaledXYRadio = 1009;
constexpr int kParallelogramRadio = 1010;
constexpr int kPickImageButton = 1011;
constexpr int kPickLinesButton = 1012;
constexpr int kWriteWorldButton = 1014;
constexpr int kReadWorldButton = 1015;
constexpr int kReportButton = 1016;
constexpr int kResultList = 1017;
constexpr int kLabelCheck = 1019;
constexpr int kFollowRadio = 1021;
constexpr int kUnchangedRadio = 1022;
constexpr int kDeleteRadio = 1023;

// The command overview.
constexpr int kCommandList = 1000;
constexpr int kTitleText = 1004;

// The about dialog.
constexpr int kBannerList = 1026;
constexpr int kAboutLogo = 1027;
