#include "cadhost/io/failed_writes.h"

#include "cadhost/io/console.h"

namespace cadhost {
namespace {

std::string& firstFailure() {
  static std::string first;
  return first;
}

} // namespace

void noteFailedWrite(std::string_view message) {
  if (inputSource() != InputSource::terminal && firstFailure().empty()) firstFailure() = message;
}

void noteModuleMessageBox(std::string_view latin1Text, unsigned type) {
  // The module ends the box of a file it could not write with this line (the old file, if any,
  // is as it was), after the headline and the file's name.
  constexpr std::string_view kNotWrittenEnd = "\nEine vorhandene Datei bleibt unver\xE4ndert.";
  constexpr unsigned kIconMask = 0xF0, kStopIcon = 0x10;
  if ((type & kIconMask) != kStopIcon || !latin1Text.ends_with(kNotWrittenEnd)) return;
  const std::size_t fileStart = latin1Text.find('\n') + 1;
  const std::size_t fileEnd = latin1Text.find('\n', fileStart);
  const std::string file = latin1ToUtf8(latin1Text.substr(fileStart, fileEnd - fileStart));
  noteFailedWrite(file + ": " + latin1ToUtf8(latin1Text.substr(0, fileStart - 1)));
}

const std::string& firstFailedWrite() { return firstFailure(); }

} // namespace cadhost
