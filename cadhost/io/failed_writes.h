// Writes that failed in a batch run: a script or piped input whose save, plot or other write
// failed has not done its job, even where it went on, and its exit status says so.
#pragma once

#include <string>
#include <string_view>

namespace cadhost {

// A save, plot or other write failed. In a script or piped input the first such message is
// kept for the end of the run; at a terminal the message shown is enough.
void noteFailedWrite(std::string_view message);

// A module showed a message box (Latin-1 text, MB_ flags): the stop box in which it says that a
// file of its own (a world file, a report) was not written counts as a failed write.
void noteModuleMessageBox(std::string_view latin1Text, unsigned type);

// The first failed write of the run, empty if none.
const std::string& firstFailedWrite();

} // namespace cadhost
