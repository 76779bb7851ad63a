// The file name the transformation dialog proposes for a world file or a report.
#pragma once

#include <string>

// imageFileName cut at its last "." with extension appended; without a "." the name unchanged.
std::string defaultFileName(const char* imageFileName, const char* extension);
