/*
 * Builds the whole report in one string and hands it to replaceFile in a single call, so no file
 * is touched until the text is complete. The header, title and kind of transformation are written
 * for every state; the image, the figures of the fit and the point pairs follow only as far as the
 * state holds them.
 */
#include "files/report.h"

#include <cctype>
#include <string>

#include "files/atomic_file.h"
#include "files/file_errors.h"
#include "files/text_format.h"
#include "host/identity.h"
#include "host/latin1.h"
#include "transform/printed_zero.h"

namespace {

// The conversions in each template must match, in order and type, the arguments that writeReport
// passes with it.
constexpr auto kHeader = latin1("%s %s");
constexpr auto kTitle = latin1("\nBildtransformation");
constexpr auto kKindLine = latin1("\nTransformationstyp: %s");
constexpr auto kImageLine = latin1("\nBilddatei %s");
constexpr auto kRefusedLine =
    latin1("\nTransformation nicht bestimmbar! Keine Ausgleichung, DIFF zur bisherigen Bildlage.");
constexpr auto kPairsLine = latin1("\n%d Punktpaare");
constexpr auto kSigmaLine = latin1("\nStandardabweichung s0:%.3lf");
constexpr auto kSumsLine = latin1("\nVerbesserungssumme ds: %.4lf ds²:%.4lf");
constexpr auto kOriginLine = latin1("\nP: %12.3lf %12.3lf");
constexpr auto kULine = latin1("\nU: %12.3lf %12.3lf");
constexpr auto kVLine = latin1("\nV: %12.3lf %12.3lf");
constexpr auto kPairsHeading = latin1("\n\nÜbertragungspunktpaare:");
constexpr auto kPairLine =
    latin1("\nPA %12.3lf %12.3lf  PE %12.3lf %12.3lf  DIFF %12.3lf %12.3lf");
constexpr auto kNotWritten = latin1("Logfile konnte nicht geschrieben werden!");
constexpr auto kHelmertName = latin1("Helmert");
constexpr auto kScaledXYName = latin1("XY-Skaliert");
constexpr auto kParallelogramName = latin1("Parallelogramm");

const char* kindName(TransformKind kind) {
  if (kind == kHelmert) return kHelmertName;
  if (kind == kScaledXY) return kScaledXYName;
  // Any kind other than the two tested above gets this name.
  return kParallelogramName;
}

// The identity constants are short ASCII words.
void upperCase(const char* text, char* out, std::size_t size) {
  std::size_t i = 0;
  // Stops one short of size to leave room for the terminator: with 64, at most 63 characters are
  // copied. size must be at least 1.
  for (; text[i] != '\0' && i + 1 < size; ++i)
    out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  out[i] = '\0';
}

} // namespace

bool writeReport(const TransformState& state, const char* path) {
  if (path == nullptr) return false;
  std::string text;
  char name[64], version[64];
  upperCase(kProductName, name, sizeof name);
  upperCase(kProductVersion, version, sizeof version);
  appendFormat(text, kHeader, name, version);
  text += kTitle;
  appendFormat(text, kKindLine, kindName(state.kind));
  if (state.imageData != nullptr) appendFormat(text, kImageLine, state.imageFileName.c_str());

  // Without pairs the report ends here and is still written.
  if (state.pairCount != 0) {
    const ImagePlacement& r = state.result;
    // A refused fit has no standard deviation and no sums to show.
    if (state.fitRefused) text += kRefusedLine;
    appendFormat(text, kPairsLine, static_cast<int>(state.pairCount));
    if (!state.fitRefused) {
      appendFormat(text, kSigmaLine, state.sigma0);
      appendFormat(text, kSumsLine, unsignedIfZero(state.sumResiduals, 4),
                   unsignedIfZero(state.sumSquares, 4));
    }
    // The 3 must equal the decimals in the templates it serves: under %.3lf a plain -0.0004 would
    // print as -0.000.
    const auto three = [](double value) { return unsignedIfZero(value, 3); };
    // The placement is written for a refused fit too.
    appendFormat(text, kOriginLine, three(r.origin.x), three(r.origin.y));
    appendFormat(text, kULine, three(r.uVector.x), three(r.uVector.y));
    appendFormat(text, kVLine, three(r.vVector.x), three(r.vVector.y));
    text += kPairsHeading;
    if (state.sourcePoints != nullptr && state.targetPoints != nullptr && state.residuals != nullptr) {
      // Rows count from 1: row 0 is not read, so each array needs pairCount + 1 rows.
      for (int i = 1; i <= state.pairCount; ++i) {
        const PointRow& s = state.sourcePoints[i];
        const PointRow& t = state.targetPoints[i];
        const PointRow& d = state.residuals[i];
        appendFormat(text, kPairLine, three(s.x), three(s.y), three(t.x), three(t.y), three(d.x),
                     three(d.y));
      }
    }
  }
  int error = 0;
  if (replaceFile(path, text, error)) return true;
  showFileError(kNotWritten, path, error, kOldFileKept);
  return false;
}
