// The module's fit through its dialog, on a drawing made from the input: an image of any
// placement and size in pixels and up to eight lines with any ends, then picks, line modes,
// labels and double clicks in the order the input gives, every kind of fit, and Durchführen.
// The real module (Tarvelin.arx) is loaded into this process once. After each run every point
// of the drawing is finite, a fit that is not refused shows finite residuals, sum and spread,
// and the command ended neither by a fault nor an exception.
// Nothing here writes a file: the world file and report buttons are never pressed.
#include "cadhost/io/console.h"
#include "cadhost/db/database.h"
#include "cadhost/modules/loader.h"
#include "cadhost/session/session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace cadhost;

// The input read from the front; zeros once it is used up.
class Bytes {
public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int16_t word() { return static_cast<std::int16_t>(byte() | byte() << 8); }
  // Small whole numbers, fractions, raw doubles (non-finite ones as the largest) and huge ones.
  double number() {
    switch (byte() % 4) {
    case 0: return static_cast<std::int8_t>(byte());
    case 1: return word() / 8.0;
    case 2: {
      std::uint8_t raw[8];
      for (auto& b : raw) b = byte();
      double value;
      std::memcpy(&value, raw, sizeof value);
      return std::isfinite(value) ? value : std::copysign(1.7e308, value);
    }
    default: return word() * 1e9;
    }
  }

private:
  const std::uint8_t* data_;
  std::size_t size_, pos_ = 0;
};

std::string fileText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The transcript goes to a file in memory, read back after each run.
int transcriptFile() {
  static const int fd = [] {
    const int memory = memfd_create("transcript", 0);
    if (memory < 0 || dup2(memory, 1) < 0) std::abort();
    usePlainTranscript();
    return memory;
  }();
  return fd;
}

std::string takeTranscript() {
  std::fflush(stdout);
  const int fd = transcriptFile();
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  if (!text.empty() && pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  if (ftruncate(fd, 0) != 0 || lseek(1, 0, SEEK_SET) != 0) std::abort();
  return text;
}

// fit.dxf: image #32 and the lines #34 to #37, read once; every run starts from its own copy.
std::unique_ptr<Database> fixture() {
  static const std::string text = fileText(TARVELIN_SOURCE_DIR "/tests/ui/fixtures/fit.dxf");
  LoadResult loaded = Database::parse(text, "fit.dxf");
  if (!loaded.drawing) std::abort();
  return std::move(loaded.drawing);
}

struct Drawing {
  std::unique_ptr<Database> db;
  std::string image;              // handle
  std::vector<std::string> lines; // handles
};

Drawing drawingFrom(Bytes& in) {
  Drawing d{fixture(), "32", {}};
  Database& db = *d.db;
  const EntityName image = *db.byHandle("32");
  const double x = in.number(), y = in.number(), ux = in.number(), uy = in.number(), vx = in.number(),
               vy = in.number(), width = in.number(), height = in.number();
  db.setField(image, Field{10, Vector3{x, y, 0}});
  db.setField(image, Field{11, Vector3{ux, uy, 0}});
  db.setField(image, Field{12, Vector3{vx, vy, 0}});
  db.setField(image, Field{13, Vector3{width, height, 0}, false});
  const std::size_t count = in.byte() % 9;
  const char* const kept[] = {"34", "35", "36", "37"};
  for (std::size_t i = 0; i < 4; ++i) {
    const EntityName line = *db.byHandle(kept[i]);
    if (i >= count) {
      db.erase(line);
      continue;
    }
    const double sx = in.number(), sy = in.number(), ex = in.number(), ey = in.number();
    db.setField(line, Field{10, Vector3{sx, sy, 0}});
    db.setField(line, Field{11, Vector3{ex, ey, 0}});
    d.lines.emplace_back(kept[i]);
  }
  for (std::size_t i = 4; i < count; ++i) {
    const double sx = in.number(), sy = in.number(), ex = in.number(), ey = in.number();
    const auto line = db.makeEntity(std::vector<Field>{
        {0, std::string("LINE")}, {8, std::string("0")}, {10, Vector3{sx, sy, 0}}, {11, Vector3{ex, ey, 0}}});
    if (!line) std::abort();
    d.lines.push_back(db.handle(*line));
  }
  return d;
}

// A pick of lines: those of the mask, in order, one of them twice when asked.
std::string linePick(const Drawing& d, std::uint8_t mask, bool twice) {
  std::string lines = "click 1012\n";
  for (std::size_t i = 0; i < d.lines.size(); ++i)
    if (mask & (1u << i)) lines += "#" + d.lines[i] + "\n";
  if (twice && !d.lines.empty()) lines += "#" + d.lines.front() + "\n";
  return lines + "\n";
}

// The dialog's input: the picks first where asked, then the actions the input gives, then every
// kind of fit and Durchführen (Escape where it is disabled).
std::string dialogInput(Bytes& in, const Drawing& d) {
  const std::uint8_t start = in.byte();
  std::string script;
  if ((start & 1) == 0) script += "click 1011\n#" + d.image + "\n";
  if ((start & 2) == 0) script += linePick(d, 0xFF, false);
  for (int actions = 0; actions < 12 && !in.empty(); ++actions) {
    const std::uint8_t action = in.byte(), detail = in.byte();
    switch (action % 9) {
    case 0: script += "click " + std::to_string(1008 + detail % 3) + "\n"; break; // a kind
    case 1: script += "click " + std::to_string(1021 + detail % 3) + "\n"; break; // a line mode
    case 2: script += "click 1019\n"; break;                                      // labels
    case 3: // the image again, or a line or nothing in its place
      script += "click 1011\n" +
                (detail % 3 == 0   ? "#" + d.image + "\n"
                 : detail % 3 == 1 ? (d.lines.empty() ? "\n" : "#" + d.lines.front() + "\n")
                                   : "^C\n");
      break;
    case 4: script += linePick(d, detail, (detail & 0x80) != 0); break;
    case 5: // a pair shown in the drawing, and back with Return
      script += "select 1005 " + std::to_string(detail % 10) + "\ndblclick 1005\n\n";
      break;
    case 6: script += "click 1012\n^C\n"; break;
    case 7: script += "select 1005 " + std::to_string(detail % 10) + "," + std::to_string(detail / 10 % 10) + "\n"; break;
    default: script += "{tab}\n"; break;
    }
  }
  script += "click 1010\nclick 1009\nclick 1008\n";
  script += "click " + std::to_string(1008 + in.byte() % 3) + "\n";
  return script + "click 1\n{esc}\n";
}

void checkFinite(const Database& db) {
  for (const EntityName& name : db.entities())
    db.visitFields(name, [](const FieldView& field) {
      if (const auto* point = std::get_if<Vector3>(&field.value)) {
        if (!std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(point->z)) std::abort();
      } else if (const auto* real = std::get_if<double>(&field.value)) {
        if (!std::isfinite(*real)) std::abort();
      }
    });
}

bool hasNonFiniteNumber(std::string_view line) {
  std::string lower(line);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

// A fit's lines on the command line: "Transformation Typ:N", a row of residuals a pair, then the
// sum and the spread, or the refusal in their place. A refused fit still lists the residuals of
// the placement it keeps, which can be anything; an accepted one has finite numbers only.
void checkTranscript(const std::string& transcript) {
  if (transcript.find("ended by a fault") != std::string::npos ||
      transcript.find("ended by an exception") != std::string::npos)
    std::abort();
  bool inFit = false, nonFinite = false;
  for (std::size_t start = 0; start < transcript.size();) {
    std::size_t end = transcript.find('\n', start);
    if (end == std::string::npos) end = transcript.size();
    const std::string_view line(transcript.data() + start, end - start);
    start = end + 1;
    if (line.starts_with("Transformation Typ:")) {
      inFit = true;
      nonFinite = false;
      continue;
    }
    if (!inFit) continue;
    nonFinite = nonFinite || hasNonFiniteNumber(line);
    if (line.starts_with("Transformation nicht bestimmbar!")) inFit = false;
    if (line.starts_with("Standardabweichung")) {
      inFit = false;
      if (nonFinite) {
        std::fprintf(stderr, "an accepted fit shows a number that is not finite:\n%s\n", transcript.c_str());
        std::abort();
      }
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = [] {
    transcriptFile();
    setDrawing(Database::createEmpty());
    if (!modules::loadModule(TARVELIN_ARX).ok) std::abort();
    return true;
  }();
  (void)loaded;
  Bytes in(data, size);
  Drawing d = drawingFrom(in);
  const std::string script = dialogInput(in, d);
  setDrawing(std::move(d.db));
  modules::drawingOpened();
  session().quitRequested = false;
  useScriptText(script);
  (void)takeTranscript();
  runCommand("tarv");
  checkTranscript(takeTranscript());
  checkFinite(drawing());
  return 0;
}
