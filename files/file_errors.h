// Telling the user that a file could not be read or written: which file, and why, in German.
#pragma once

// Not an errno value: the name belongs to a folder, a device or another thing that is no file.
constexpr int kNotARegularFile = -1;

// The reason for an errno value (or kNotARegularFile), in Latin-1.
const char* fileErrorReason(int error);

// A message box titled "Tarvelin" with the stop icon: headline, the file (a file-system name,
// UTF-8), the reason and the closing line if there is one, one to a line.
void showFileError(const char* headline, const char* path, int error, const char* closing = nullptr);

// The closing line of a write that failed.
extern const char* const kOldFileKept;
