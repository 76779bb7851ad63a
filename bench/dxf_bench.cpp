// Loading and saving DXF drawings of 10^5 and 10^6 LINE entities: throughput (bytes and
// entities per second), the heap a loaded drawing keeps per entity (file buffer included), and
// the process's peak memory so far per entity (sizes run in ascending order, so it is the peak of
// the largest drawing loaded yet). The complexity fit over the sizes shows whether the cost
// grows linearly.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "cadhost/db/database.h"

namespace {

// An R2018 drawing with this many lines: the empty drawing with the lines in its ENTITIES.
const std::string& drawingOf(long entities) {
  static std::map<long, std::string> made;
  auto found = made.find(entities);
  if (found != made.end()) return found->second;
  std::string text = cadhost::Database::createEmpty()->serialize();
  const std::string marker = "ENTITIES\n  0\nENDSEC\n";
  const std::size_t at = text.find(marker) + std::string("ENTITIES\n").size();
  std::string lines;
  lines.reserve(static_cast<std::size_t>(entities) * 150);
  char record[256];
  for (long i = 0; i < entities; ++i) {
    const int n = std::snprintf(record, sizeof record,
                                "  0\nLINE\n  5\n%lX\n330\n17\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                                " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 11\n%.6f\n 21\n%.6f\n 31\n0.0\n",
                                0x1000 + i, i * 0.5, i * 0.25, i * 0.5 + 10, i * 0.25 + 3.125);
    lines.append(record, static_cast<std::size_t>(n));
  }
  text.insert(at, lines);
  // A seed beyond the lines' handles, as a real file would have.
  const std::string seedKey = "$HANDSEED\n  5\n";
  const std::size_t seed = text.find(seedKey) + seedKey.size();
  text.replace(seed, text.find('\n', seed) - seed, "FFFFFFF");
  return made.emplace(entities, std::move(text)).first->second;
}

std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_Load(benchmark::State& state) {
  const long entities = state.range(0);
  const std::string& text = drawingOf(entities);
  std::size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    const std::size_t before = heapInUse();
    state.ResumeTiming();
    auto loaded = cadhost::Database::parse(std::move(copy), "bench.dxf");
    state.PauseTiming();
    if (!loaded.drawing) state.SkipWithError(loaded.error.c_str());
    // Counts the file buffer too: it is what the tags point into.
    kept = heapInUse() - before + text.size();
    loaded.drawing.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetComplexityN(entities);
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["kept_bytes_per_entity"] = static_cast<double>(kept) / static_cast<double>(entities);
  state.counters["peak_rss_bytes_per_entity"] = peakResidentBytes() / static_cast<double>(entities);
}

void BM_Save(benchmark::State& state) {
  const long entities = state.range(0);
  const std::string& text = drawingOf(entities);
  auto loaded = cadhost::Database::parse(text, "bench.dxf");
  if (!loaded.drawing) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  const auto target = std::filesystem::temp_directory_path() / ("dxf_bench_" + std::to_string(getpid()) + ".dxf");
  for (auto _ : state) {
    const std::string error = loaded.drawing->save(target);
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  std::filesystem::remove(target);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetComplexityN(entities);
}

// Writing the text alone, without the file and its fsync.
void BM_Serialize(benchmark::State& state) {
  const long entities = state.range(0);
  const std::string& text = drawingOf(entities);
  auto loaded = cadhost::Database::parse(text, "bench.dxf");
  for (auto _ : state) benchmark::DoNotOptimize(loaded.drawing->serialize());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetComplexityN(entities);
}

} // namespace

BENCHMARK(BM_Load)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Save)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Serialize)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
