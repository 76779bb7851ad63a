// Point picks and W/C windows on drawings of 10^4, 10^5 and 10^6 mixed entities (lines, circles,
// arcs, light polylines with bulges and widths, texts), as the selection prompt runs them: the
// pick tolerance (PICKBOX, or when it is 0 one from the neighbourhood of the point, at most a
// thousandth of the drawing's extents) and the search of the current space. A drawing is loaded
// once per size; picks and windows repeat on it with points spread over the drawing, so that most
// picks miss and walk every entity.
// before_ms beside each figure is what the same case took before picks and windows passed over
// far objects by a rough box and kept the default tolerance (Release build, on the machine the
// figures were first taken on).
//
// BM_Session runs the real cadhost on drawings that also hold inserts of a block of 20 entities
// and hatches, its input and output through pipes, and times what the user waits for at the
// prompt: the open, the first pick, a pick after an ERASE, a small window and a window over
// everything (medians of the runs). BM_Walked times the same on the same drawings in this process
// the way every pick and window walked the whole drawing before the spatial index (the walk is
// kept to check the index against), and BM_IndexCost what the index adds to opening the drawing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <vector>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "bench/scratch_file.h"
#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/system_variables.h"
#include "cadhost/editor/spatial/spatial_index.h"

namespace {

using cadhost::Database;
using cadhost::Point3;

constexpr double kCell = 10; // one entity per cell of a square grid

long side(long count) { return static_cast<long>(std::ceil(std::sqrt(static_cast<double>(count)))); }

void appendEntity(std::string& out, long i, long count, std::mt19937_64& random) {
  std::uniform_real_distribution<double> offset(1, 9);
  const long n = side(count);
  const double x = static_cast<double>(i % n) * kCell + offset(random);
  const double y = static_cast<double>(i / n) * kCell + offset(random);
  const auto num = [](double v) { return std::to_string(v); };
  const auto head = [&](const char* type, const char* subclass) {
    char handle[32];
    std::snprintf(handle, sizeof handle, "%lX", 0x1000 + i);
    out += std::string("  0\n") + type + "\n  5\n" + handle + "\n100\nAcDbEntity\n  8\n0\n100\n" + subclass + "\n";
  };
  switch (i % 5) {
  case 0:
    head("LINE", "AcDbLine");
    out += " 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 11\n" + num(x + 0.8) + "\n 21\n" + num(y + 0.6) +
           "\n 31\n0.0\n";
    break;
  case 1:
    head("CIRCLE", "AcDbCircle");
    out += " 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 40\n0.9\n";
    break;
  case 2:
    head("ARC", "AcDbCircle");
    out += " 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 40\n0.7\n100\nAcDbArc\n 50\n30.0\n 51\n250.0\n";
    break;
  case 3:
    head("LWPOLYLINE", "AcDbPolyline");
    out += " 90\n4\n 70\n1\n 43\n0.05\n";
    for (int k = 0; k < 4; ++k) {
      out += " 10\n" + num(x + (k == 1 || k == 2 ? 0.9 : 0)) + "\n 20\n" + num(y + (k >= 2 ? 0.5 : 0)) + "\n";
      if (k == 1) out += " 42\n0.4\n";
    }
    break;
  default:
    head("TEXT", "AcDbText");
    out += " 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 40\n0.25\n  1\nLabel " + std::to_string(i) +
           "\n 50\n15.0\n100\nAcDbText\n";
  }
}

// The drawing of this many entities, made once and then current.
Database& drawingOf(long count) {
  static std::map<long, std::unique_ptr<Database>> made;
  auto& slot = made[count];
  if (!slot) {
    std::string text = Database::createEmpty()->serialize();
    std::string entities;
    std::mt19937_64 random(static_cast<unsigned long>(count));
    for (long i = 0; i < count; ++i) appendEntity(entities, i, count, random);
    const auto section = text.find("ENTITIES\n");
    const auto end = text.find("  0\nENDSEC", section);
    text.insert(end, entities);
    auto loaded = Database::parse(std::move(text), "picking.dxf");
    if (!loaded.drawing) throw std::runtime_error(loaded.error);
    slot = std::move(loaded.drawing);
  }
  cadhost::setCurrentDatabase(slot.get());
  // The session borrows it; main takes it back before the table frees it.
  (void)cadhost::session().drawing.release();
  cadhost::session().drawing.reset(slot.get());
  return *slot;
}

// Milliseconds per pick or window before, by benchmark and arguments.
struct Before {
  const char* name;
  long count, variant;
  double ms;
};
constexpr Before kBefore[] = {
    {"PointPick", 10'000, 0, 18.4},     {"PointPick", 100'000, 0, 129},    {"PointPick", 1'000'000, 0, 1092},
    {"PointPick", 10'000, 1, 10.4},     {"PointPick", 100'000, 1, 104},    {"PointPick", 1'000'000, 1, 1041},
    {"AfterEdit", 10'000, 0, 18.9},     {"AfterEdit", 100'000, 0, 158},    {"AfterEdit", 1'000'000, 0, 1599},
    {"Window", 10'000, 0, 10.7},        {"Window", 100'000, 0, 107},       {"Window", 1'000'000, 0, 1065},
    {"Window", 10'000, 1, 11.4},        {"Window", 100'000, 1, 112},       {"Window", 1'000'000, 1, 1126},
    {"WindowAll", 10'000, 0, 9.37},     {"WindowAll", 100'000, 0, 92.5},   {"WindowAll", 1'000'000, 0, 913},
};

void reportBefore(benchmark::State& state, std::string_view name, long variant = 0) {
  for (const Before& b : kBefore)
    if (b.name == name && b.count == state.range(0) && b.variant == variant) state.counters["before_ms"] = b.ms;
}

Point3 somewhere(long count, std::mt19937_64& random) {
  std::uniform_real_distribution<double> along(0, static_cast<double>(side(count)) * kCell);
  return {along(random), along(random), 0};
}

// One pick: the tolerance as the prompt takes it, then the search.
void BM_PointPick(benchmark::State& state) {
  const long count = state.range(0);
  const bool pickbox = state.range(1) != 0;
  Database& db = drawingOf(count);
  cadhost::systemVariables().pickbox = pickbox ? 0.05 : 0;
  std::mt19937_64 random(7);
  long found = 0;
  benchmark::DoNotOptimize(cadhost::pickTolerance({})); // what a first pick works out (see below)
  for (auto _ : state) {
    const Point3 at = somewhere(count, random);
    const auto hit = cadhost::pickEntity(db, at, cadhost::pickTolerance(at));
    found += hit.has_value();
  }
  cadhost::systemVariables().pickbox = 0;
  state.counters["hit_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetLabel(pickbox ? "PICKBOX 0.05" : "default tolerance");
  reportBefore(state, "PointPick", pickbox);
}

// The first pick after each change of the drawing, with the default tolerance: the extents are
// worked out anew each time.
void BM_PointPickAfterEdit(benchmark::State& state) {
  const long count = state.range(0);
  Database& db = drawingOf(count);
  const cadhost::EntityName first = db.entities().front(); // a LINE
  std::mt19937_64 random(13);
  double shift = 0;
  for (auto _ : state) {
    shift = 0.5 - shift;
    db.setField(first, cadhost::Field{11, cadhost::Vector3{shift, shift, 0}});
    const Point3 at = somewhere(count, random);
    benchmark::DoNotOptimize(cadhost::pickEntity(db, at, cadhost::pickTolerance(at)));
  }
  reportBefore(state, "AfterEdit");
}

// A window (W) or crossing (C) of 40x30 units somewhere in the drawing.
void BM_Window(benchmark::State& state) {
  const long count = state.range(0);
  const bool crossing = state.range(1) != 0;
  Database& db = drawingOf(count);
  std::mt19937_64 random(11);
  long found = 0;
  for (auto _ : state) {
    const Point3 a = somewhere(count, random);
    const auto chosen = cadhost::windowSelection(db, a, {a.x + 40, a.y + 30, 0}, crossing);
    found += static_cast<long>(chosen.size());
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetLabel(crossing ? "C" : "W");
  reportBefore(state, "Window", crossing);
}

// A window over the whole drawing: every object is read whole and chosen.
void BM_WindowAll(benchmark::State& state) {
  const long count = state.range(0);
  Database& db = drawingOf(count);
  const double size = static_cast<double>(side(count)) * kCell;
  for (auto _ : state) benchmark::DoNotOptimize(cadhost::windowSelection(db, {-1, -1, 0}, {size + 1, size + 1, 0}, false));
  reportBefore(state, "WindowAll");
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) * 1024.0;
  return 0;
}

// A point pick with the default tolerance on a drawing of one light polyline of this many
// vertices (a zigzag, every seventh segment bulged): the time, and how far the peak of resident
// memory rises above what the drawing holds (peak_MB). Walked segment by segment, a pick needs no
// memory for the vertices; before, one took about 150 bytes per vertex (10^7: 1.5 GB and 5 s).
void BM_LongPolylinePick(benchmark::State& state) {
  const long vertices = state.range(0);
  static std::map<long, std::unique_ptr<Database>> made;
  auto& slot = made[vertices];
  if (!slot) {
    std::string text = Database::createEmpty()->serialize();
    std::string entity = "  0\nLWPOLYLINE\n  5\nABC\n  8\n0\n 90\n" + std::to_string(vertices) + "\n 70\n0\n";
    for (long i = 0; i < vertices; ++i) {
      entity += " 10\n" + std::to_string(i) + "\n 20\n" + std::to_string(i % 2) + "\n";
      if (i % 7 == 0) entity += " 42\n0.5\n";
    }
    text.insert(text.find("  0\nENDSEC", text.find("ENTITIES\n")), entity);
    auto loaded = Database::parse(std::move(text), "long.dxf");
    if (!loaded.drawing) throw std::runtime_error(loaded.error);
    slot = std::move(loaded.drawing);
  }
  cadhost::setCurrentDatabase(slot.get());
  (void)cadhost::session().drawing.release();
  cadhost::session().drawing.reset(slot.get());
  cadhost::systemVariables().pickbox = 0;
  double shift = 0, peak = 0;
  for (auto _ : state) {
    // A new revision each time, so that the extents behind the tolerance are walked too; the
    // edit itself is neither timed nor measured.
    state.PauseTiming();
    shift = 0.5 - shift;
    slot->setField(slot->entities().front(), cadhost::Field{38, shift});
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.close();
    if (!reset) {
      state.SkipWithError("the peak memory cannot be reset (/proc/self/clear_refs)");
      state.ResumeTiming();
      break;
    }
    const double before = statusBytes("VmRSS");
    state.ResumeTiming();
    const Point3 at{static_cast<double>(vertices) - 9.5, 0.5, 0};
    benchmark::DoNotOptimize(cadhost::pickEntity(*slot, at, cadhost::pickTolerance(at)));
    state.PauseTiming();
    peak = std::max(peak, statusBytes("VmHWM") - before);
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak / 1e6;
}

// Drawings with every kind the issue of speed was found on: lines, light polylines with a bulge,
// arcs, texts, inserts of one block of 20 entities (lines and arcs) and solid hatches whose
// boundary has an arc, one per cell of a square grid. The midpoints of the lines, to pick at.
struct Mixed {
  std::filesystem::path file;
  std::vector<Point3> lines;
  double size = 0;
};

std::filesystem::path benchFolder() {
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench-tmp";
  std::filesystem::create_directories(folder);
  return folder;
}

const Mixed& mixedDrawing(long count) {
  static std::map<long, Mixed> made;
  auto found = made.find(count);
  if (found != made.end()) return found->second;
  Mixed m;
  m.file = benchFolder() / ("mixed-" + std::to_string(count) + ".dxf");
  const long n = side(count);
  m.size = static_cast<double>(n) * kCell;
  std::mt19937_64 random(static_cast<unsigned long>(count));
  std::uniform_real_distribution<double> offset(1, 8);
  const auto num = [](double v) { return std::to_string(v); };
  std::string entities, block;
  long handle = 0x1000;
  const auto head = [&](std::string& out, const char* type, const char* subclass) {
    char text[32];
    std::snprintf(text, sizeof text, "%lX", handle++);
    out += std::string("  0\n") + type + "\n  5\n" + text + "\n100\nAcDbEntity\n  8\n0\n100\n" + subclass + "\n";
  };
  for (int k = 0; k < 20; ++k) {
    const double a = k * 0.05;
    if (k % 2 == 0) {
      head(block, "LINE", "AcDbLine");
      block += " 10\n" + num(a) + "\n 20\n0.0\n 30\n0.0\n 11\n" + num(a + 0.3) + "\n 21\n0.8\n 31\n0.0\n";
    } else {
      head(block, "ARC", "AcDbCircle");
      block += " 10\n" + num(a) + "\n 20\n0.4\n 30\n0.0\n 40\n0.2\n100\nAcDbArc\n 50\n0.0\n 51\n180.0\n";
    }
  }
  for (long i = 0; i < count; ++i) {
    const double x = static_cast<double>(i % n) * kCell + offset(random);
    const double y = static_cast<double>(i / n) * kCell + offset(random);
    switch (i % 6) {
    case 0:
      head(entities, "LINE", "AcDbLine");
      entities += " 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 11\n" + num(x + 0.8) + "\n 21\n" +
                  num(y + 0.6) + "\n 31\n0.0\n";
      m.lines.push_back({x + 0.4, y + 0.3, 0});
      break;
    case 1:
      head(entities, "LWPOLYLINE", "AcDbPolyline");
      entities += " 90\n3\n 70\n0\n 10\n" + num(x) + "\n 20\n" + num(y) + "\n 42\n0.4\n 10\n" + num(x + 0.9) +
                  "\n 20\n" + num(y) + "\n 10\n" + num(x + 0.9) + "\n 20\n" + num(y + 0.7) + "\n";
      break;
    case 2:
      head(entities, "ARC", "AcDbCircle");
      entities += " 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 40\n0.7\n100\nAcDbArc\n 50\n30.0\n 51\n250.0\n";
      break;
    case 3:
      head(entities, "TEXT", "AcDbText");
      entities += " 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 40\n0.25\n  1\nLabel " + std::to_string(i) +
                  "\n100\nAcDbText\n";
      break;
    case 4:
      head(entities, "INSERT", "AcDbBlockReference");
      entities += "  2\nCELL\n 10\n" + num(x) + "\n 20\n" + num(y) + "\n 30\n0.0\n 50\n20.0\n";
      break;
    default:
      head(entities, "HATCH", "AcDbHatch");
      entities += " 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n"
                  " 92\n3\n 72\n1\n 73\n1\n 93\n3\n 10\n" + num(x) + "\n 20\n" + num(y) + "\n 42\n0.5\n 10\n" +
                  num(x + 0.8) + "\n 20\n" + num(y) + "\n 42\n0.0\n 10\n" + num(x + 0.4) + "\n 20\n" + num(y + 0.7) +
                  "\n 42\n0.0\n 97\n0\n 75\n0\n 76\n1\n 98\n0\n";
    }
  }
  std::string text = Database::createEmpty()->serialize();
  const auto blocks = text.find("  0\nENDSEC", text.find("BLOCKS\n"));
  text.insert(blocks, "  0\nBLOCK\n  5\n" + std::to_string(0xF00) + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n"
                      "  2\nCELL\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nCELL\n  1\n\n" + block +
                      "  0\nENDBLK\n  5\nF01\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n");
  text.insert(text.find("  0\nENDSEC", text.find("ENTITIES\n")), entities);
  writeScratchFile(m.file, text);
  return made.emplace(count, std::move(m)).first->second;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// cadhost on a drawing, its standard input and output through pipes.
class Cadhost {
public:
  explicit Cadhost(const std::filesystem::path& drawing) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "cadhost").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      // What cadhost says on its standard error is no part of the figure.
      if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 2);
      ::close(in[1]);
      ::close(out[0]);
      std::string a = program, b = drawing.string();
      char* argv[] = {a.data(), b.data(), nullptr};
      ::execv(argv[0], argv);
      _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Cadhost() {
    ::close(input_); // the end of the input cancels what waits and ends the program
    char buffer[65536];
    while (::read(output_, buffer, sizeof buffer) > 0) {
    }
    ::close(output_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  Cadhost(const Cadhost&) = delete;
  Cadhost& operator=(const Cadhost&) = delete;

  // Seconds from writing the line until the prompt comes again (the echo of the line aside).
  double answer(const std::string& line, std::string_view prompt) {
    const auto start = std::chrono::steady_clock::now();
    const std::string text = line + "\n";
    if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("write");
    waitFor(prompt);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Seconds until the prompt shows, from the start of the program or the last answer.
  double waitFor(std::string_view prompt) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const auto at = seen_.find(prompt, from_);
      if (at != std::string::npos) {
        from_ = at + prompt.size();
        if (seen_.size() > (1u << 20)) {
          seen_.erase(0, from_);
          from_ = 0;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      char buffer[65536];
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) throw std::runtime_error("cadhost ended before \"" + std::string(prompt) + "\"");
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
  }

private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  std::string seen_;
  std::size_t from_ = 0;
};

std::string pointText(const Point3& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// At 10^6 before the index (the default build, as first measured): the first pick after opening
// 1.93 s, the first after an edit 3.94 s, a small window 1.88 s.
void BM_Session(benchmark::State& state) {
  const long count = state.range(0);
  const Mixed& m = mixedDrawing(count);
  std::vector<double> open, first, afterEdit, small, all;
  for (auto _ : state) {
    Cadhost cadhost(m.file);
    open.push_back(cadhost.waitFor("Command: "));
    cadhost.answer("ERASE", "Select objects: ");
    first.push_back(cadhost.answer(pointText(m.lines[m.lines.size() / 2]), "Select objects: "));
    cadhost.answer("", "Command: "); // the line is erased: an edit
    cadhost.answer("ERASE", "Select objects: ");
    afterEdit.push_back(cadhost.answer(pointText(m.lines[m.lines.size() / 3]), "Select objects: "));
    const Point3 a = m.lines[m.lines.size() / 4];
    small.push_back(cadhost.answer("W " + pointText(a) + " " + pointText({a.x + 40, a.y + 30, 0}), "Select objects: "));
    all.push_back(cadhost.answer("W -1,-1 " + pointText({m.size + 1, m.size + 1, 0}), "Select objects: "));
    state.SetIterationTime(first.back());
  }
  state.counters["open_ms"] = median(open) * 1e3;
  state.counters["first_pick_ms"] = median(first) * 1e3;
  state.counters["after_edit_ms"] = median(afterEdit) * 1e3;
  state.counters["small_window_ms"] = median(small) * 1e3;
  state.counters["all_window_ms"] = median(all) * 1e3;
  if (count == 1'000'000) {
    state.counters["before_first_pick_ms"] = 1930;
    state.counters["before_after_edit_ms"] = 3940;
    state.counters["before_small_window_ms"] = 1880;
  }
}

// The same picks and windows on the same drawings walking every entity, as before the index:
// the tolerance from the extents worked out anew after each change and from the neighbourhood.
void BM_Walked(benchmark::State& state) {
  const long count = state.range(0);
  const Mixed& m = mixedDrawing(count);
  auto loaded = Database::load(m.file);
  if (!loaded.drawing) throw std::runtime_error(loaded.error);
  const Database& db = *loaded.drawing;
  std::vector<double> pick, small, all;
  const auto seconds = [](auto&& what) {
    const auto start = std::chrono::steady_clock::now();
    what();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    const Point3 p = m.lines[m.lines.size() / 3];
    pick.push_back(seconds([&] {
      const cadhost::Extents box = cadhost::currentSpaceExtents(db);
      const double most = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) / 1000;
      benchmark::DoNotOptimize(cadhost::pickEntityByWalk(db, p, cadhost::neighbourhoodToleranceByWalk(db, p, most)));
    }));
    const Point3 a = m.lines[m.lines.size() / 4];
    small.push_back(seconds([&] { benchmark::DoNotOptimize(cadhost::windowSelectionByWalk(db, a, {a.x + 40, a.y + 30, 0}, false)); }));
    all.push_back(seconds([&] { benchmark::DoNotOptimize(cadhost::windowSelectionByWalk(db, {-1, -1, 0}, {m.size + 1, m.size + 1, 0}, false)); }));
    state.SetIterationTime(pick.back());
  }
  state.counters["pick_after_edit_ms"] = median(pick) * 1e3;
  state.counters["small_window_ms"] = median(small) * 1e3;
  state.counters["all_window_ms"] = median(all) * 1e3;
}

// Opening the drawing and then building its index: the time and the memory of each. The build
// reads the boxes on several threads; cadhost does it while the first prompt waits, so that
// BM_Session's open_ms no longer holds it (before: 130 % of the load at 10^6, on one thread, before
// the prompt showed; then 31-63 % on up to 8 threads, 105-137 ms against loads of 223-495 ms,
// while each block was read per reference, each thread read a fixed share into a list of its
// own, and the keys were sorted and the tree packed on one thread).
void BM_IndexCost(benchmark::State& state) {
  const long count = state.range(0);
  const Mixed& m = mixedDrawing(count);
  std::vector<double> load, build;
  double loadBytes = 0, indexBytes = 0;
  for (auto _ : state) {
    const double before = statusBytes("VmRSS");
    auto start = std::chrono::steady_clock::now();
    auto loaded = Database::load(m.file);
    load.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!loaded.drawing) throw std::runtime_error(loaded.error);
    // The first load shows the memory it takes; later ones reuse what the last one gave back.
    loadBytes = std::max(loadBytes, statusBytes("VmRSS") - before);
    start = std::chrono::steady_clock::now();
    const cadhost::SpatialIndex& index = cadhost::spatialIndex(*loaded.drawing);
    build.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    indexBytes = static_cast<double>(index.bytes());
    state.SetIterationTime(build.back());
  }
  state.counters["load_ms"] = median(load) * 1e3;
  state.counters["index_ms"] = median(build) * 1e3;
  state.counters["index_time_share"] = median(build) / median(load);
  if (loadBytes > 0) state.counters["index_memory_share"] = indexBytes / loadBytes;
  if (count == 1'000'000) {
    state.counters["before_index_time_share"] = 1.30;
    state.counters["before_index_memory_share"] = 0.125;
  }
}

} // namespace

BENCHMARK(BM_LongPolylinePick)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PointPick)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_PointPickAfterEdit)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Window)->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WindowAll)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Session)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Walked)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexCost)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The drawings belong to drawingOf's table, not to the session.
  (void)cadhost::session().drawing.release();
  return 0;
}
