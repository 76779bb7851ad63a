// The banner printed when the module starts; the about dialog shows its first three texts.
#pragma once

// Four texts in printing order, then a null entry. None contains a per-cent sign: each is
// handed to acutPrintf as its own format.
extern const char* const kBannerLines[5];
