// The transformation dialog's world-file and report buttons.
#pragma once

#include "platform/dialog.h"

// Message-map handlers of the buttons 1015 (read a world file), 1014 (write one) and 1016
// (write a report). None ends the dialog.
void readWorldFileClicked(CDialog& dialog, NMHDR* header, LRESULT* result);
void writeWorldFileClicked(CDialog& dialog, NMHDR* header, LRESULT* result);
void writeReportClicked(CDialog& dialog, NMHDR* header, LRESULT* result);
