#include "files/report.h"

#include <cctype>
#include <cstdio>

#include "host/identity.h"
#include "host/latin1.h"

namespace {

constexpr auto kHeader = latin1("%s %s");
constexpr auto kTitle = latin1("\nBildtransformation");
constexpr auto kKindLine = latin1("\nTransformationstyp: %s");
constexpr auto kImageLine = latin1("\nBilddatei %s");
constexpr auto kPairsLine = latin1("\n%d Punktpaare");
constexpr auto kSigmaLine = latin1("\nStandardabweichung s0:%.3lf");
constexpr auto kSumsLine = latin1("\nVerbesserungssumme ds: %.4lf ds²:%.4lf");
constexpr auto kOriginLine = latin1("\nP: %12.3lf %12.3lf");
constexpr auto kULine = latin1("\nU: %12.3lf %12.3lf");
constexpr auto kVLine = latin1("\nV: %12.3lf %12.3lf");
constexpr auto kPairsHeading = latin1("\n\nÜbertragungspunktpaare:");
constexpr auto kPairLine =
    latin1("\nPA %12.3lf %12.3lf  PE %12.3lf %12.3lf  DIFF %12.3lf %12.3lf");
constexpr auto kHelmertName = latin1("Helmert");
constexpr auto kScaledXYName = latin1("XY-Skaliert");
constexpr auto kParallelogramName = latin1("Parallelogramm");

const char* kindName(TransformKind kind) {
  if (kind == kHelmert) return kHelmertName;
  if (kind == kScaledXY) return kScaledXYName;
  return kParallelogramName;
}

// The identity constants are short ASCII words.
void upperCase(const char* text, char* out, std::size_t size) {
  std::size_t i = 0;
  for (; text[i] != '\0' && i + 1 < size; ++i)
    out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  out[i] = '\0';
}

} // namespace

void writeReport(const TransformState& state, const char* path) {
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;

  char name[64], version[64];
  upperCase(kProductName, name, sizeof name);
  upperCase(kProductVersion, version, sizeof version);
  std::fprintf(file, kHeader, name, version);
  std::fputs(kTitle, file);
  std::fprintf(file, kKindLine, kindName(state.kind));
  if (state.imageData != nullptr) std::fprintf(file, kImageLine, state.imageFileName);

  if (state.pairCount != 0) {
    const ImagePlacement& r = state.result;
    std::fprintf(file, kPairsLine, static_cast<int>(state.pairCount));
    std::fprintf(file, kSigmaLine, state.sigma0);
    std::fprintf(file, kSumsLine, state.sumResiduals, state.sumSquares);
    std::fprintf(file, kOriginLine, r.origin.x, r.origin.y);
    std::fprintf(file, kULine, r.uVector.x, r.uVector.y);
    std::fprintf(file, kVLine, r.vVector.x, r.vVector.y);
    std::fputs(kPairsHeading, file);
    if (state.sourcePoints != nullptr && state.targetPoints != nullptr && state.residuals != nullptr) {
      for (int i = 1; i <= state.pairCount; ++i) {
        const PointRow& s = state.sourcePoints[i];
        const PointRow& t = state.targetPoints[i];
        const PointRow& d = state.residuals[i];
        std::fprintf(file, kPairLine, s.x, s.y, t.x, t.y, d.x, d.y);
      }
    }
  }
  std::fclose(file);
}
