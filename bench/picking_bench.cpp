// Point picks and W/C windows on drawings of 10^4, 10^5 and 10^6 mixed entities (lines, circles,
// arcs, light polylines with bulges and widths, texts), as the selection prompt runs them: the
// pick tolerance (PICKBOX, or when it is 0 one from the neighbourhood of the point, at most a
// thousandth of the drawing's extents) and the search of the current space. A drawing is loaded
// once per size; picks and windows repeat on it with points spread over the drawing, so that most
// picks miss and walk every entity.
// before_ms beside each figure is what the same case took before picks and windows passed over
// far objects by a rough box and kept the default tolerance (Release build, on the machine the
// figures were first taken on).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/picking.h"
#include "cadhost/editor/system_variables.h"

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
    std::ofstream("/proc/self/clear_refs") << "5";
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

} // namespace

BENCHMARK(BM_LongPolylinePick)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PointPick)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_PointPickAfterEdit)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Window)->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WindowAll)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The drawings belong to drawingOf's table, not to the session.
  (void)cadhost::session().drawing.release();
  return 0;
}
