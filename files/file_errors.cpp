/*
 * Turns an error number into a German sentence and shows it in a message box. The number is looked
 * up in a fixed table, with the system's text as fallback, and the reason is joined with the
 * headline, the converted file name and an optional closing line. The box has no owner window, and
 * nothing is kept between calls.
 */
#include "files/file_errors.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "files/path_text.h"
#include "host/identity.h"
#include "host/latin1.h"
#include "platform/windows.h"

namespace {

struct Reason {
  int error;
  const char* text;
};

constexpr auto kNoSpace = latin1("Kein Platz mehr auf dem Datenträger");
constexpr auto kTooLarge = latin1("Datei zu groß (Größenbeschränkung)");
constexpr auto kNoFile = latin1("Datei oder Ordner nicht vorhanden");
constexpr auto kDenied = latin1("Zugriff verweigert");
constexpr auto kReadOnly = latin1("Datenträger nur lesbar");
constexpr auto kNameTooLong = latin1("Dateiname zu lang");
constexpr auto kNotAFolder = latin1("Ein Teil des Pfades ist kein Ordner");
constexpr auto kIsAFolder = latin1("Der Name gehört zu einem Ordner");
constexpr auto kLinkLoop = latin1("Zu viele symbolische Verknüpfungen");
constexpr auto kQuota = latin1("Speicherkontingent erschöpft");
constexpr auto kInputOutput = latin1("Ein-/Ausgabefehler");
constexpr auto kNotRegular = latin1("Keine gewöhnliche Datei");
constexpr auto kBusy = latin1("Datei oder Gerät belegt");
constexpr auto kCrossDevice = latin1("Verschiedene Datenträger");

// Searched from the top, one row for each number; two numbers may share a text, as EACCES and
// EPERM do. kNotARegularFile can stand among the errno values because it is negative and they are
// positive.
const Reason kReasons[] = {
    {ENOSPC, kNoSpace},      {EFBIG, kTooLarge},        {ENOENT, kNoFile},
    {EACCES, kDenied},       {EPERM, kDenied},          {EROFS, kReadOnly},
    {ENAMETOOLONG, kNameTooLong}, {ENOTDIR, kNotAFolder}, {EISDIR, kIsAFolder},
    {ELOOP, kLinkLoop},      {EDQUOT, kQuota},          {EIO, kInputOutput},
    {kNotARegularFile, kNotRegular}, {EBUSY, kBusy},    {EXDEV, kCrossDevice},
};

constexpr auto kOldFileKeptText = latin1("Eine vorhandene Datei bleibt unverändert.");

} // namespace

// A const at namespace scope would be local to this file; the extern declaration in the header
// gives it external linkage, so that include must stay.
const char* const kOldFileKept = kOldFileKeptText;

// The fallback text may be overwritten by a later strerror call, so a caller should copy it at
// once, as showFileError does.
const char* fileErrorReason(int error) {
  for (const Reason& reason : kReasons)
    if (reason.error == error) return reason.text;
  // Rare errors keep the system's own words.
  return std::strerror(error);
}

void showFileError(const char* headline, const char* path, int error, const char* closing) {
  // A null path leaves the second line empty, since std::string_view cannot be made from a null
  // pointer.
  std::string text = std::string(headline) + "\n" + latin1FromFileName(path != nullptr ? path : "") + "\n" +
                     fileErrorReason(error);
  if (closing != nullptr) text = text + "\n" + closing;
  MessageBoxA(nullptr, text.c_str(), kProductName, MB_OK | MB_ICONHAND);
}
