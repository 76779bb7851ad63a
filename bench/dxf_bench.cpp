// Loading and saving mixed R2018 drawings (LINE, LWPOLYLINE, TEXT, CIRCLE, INSERT with ATTRIBs,
// HATCH) of 10^4 to 10^6 entities, as a user waits for them: the file on disk (from the page
// cache) through to the database, and the database into a file. dxflib's parse of the same file
// runs beside the load as the peer, and the machine's limit (the file mapped and its line ends
// counted) beside both. After the runs a table gives, for each size, the median
// throughput of both over every timed run with its spread, their ratio, the load's multiple of the
// machine's limit, and the growth of the
// peak resident memory of one load in a fresh process, as a multiple of the file's size: once after the process made a new drawing (as cadhost
// does at its start), once from a cold start, where the program's own pages count too.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/dxf/byte_count.h"

#if __has_include(<dl_dxf.h>)
#include <dl_creationadapter.h>
#include <dl_dxf.h>
// Without this macro the parse benchmark is neither compiled nor registered, so no "dxflib"
// figures are kept: the table then shows 0.0 for the peer, "-" for the ratio and a note below.
#define BENCH_WITH_DXFLIB 1
#endif

namespace {

// Both the registration in sizes and the rows of printTable take their sizes from here, so a new
// size appears in both.
const long kSizes[] = {10000, 100000, 1000000};

std::filesystem::path folder() {
  // The process id keeps two runs at the same time apart. The folder is made on the first call,
  // and main deletes it after the table.
  static const auto path = [] {
    auto p = std::filesystem::temp_directory_path() / ("tarvelin_dxf_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return path;
}

// Appends one entity of the mix; handles advance by what it uses.
void appendEntity(std::string& out, long i, unsigned long& handle) {
  // snprintf returns the length the whole text would have, and the append at the end trusts it, so
  // each template must stay below this size. INSERT with its two ATTRIBs is the longest.
  char buffer[2048];
  // The entities lie on a grid 1000 columns wide; i / 1000 is an integer division and gives the
  // row. For i = 2345, x = 345 * 12.5 + 0.123456 = 4312.623456 and y = 2 * 7.25 + 0.654321 =
  // 15.154321.
  const double x = static_cast<double>(i % 1000) * 12.5 + 0.123456, y = static_cast<double>(i / 1000) * 7.25 + 0.654321;
  int n = 0;
  switch (i % 6) {
  case 0:
    n = std::snprintf(buffer, sizeof buffer,
                      "  0\nLINE\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\nLinien\n100\nAcDbLine\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n"
                      " 11\n%.6f\n 21\n%.6f\n 31\n0.0\n",
                      handle++, x, y, x + 10.5, y + 3.125);
    break;
  case 1:
    // A closed rectangle of 4 by 3 units; the count after group 90 must match the number of 10/20
    // pairs that follow.
    n = std::snprintf(buffer, sizeof buffer,
                      "  0\nLWPOLYLINE\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n4\n 70\n1\n 43\n0.0\n"
                      " 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n",
                      handle++, x, y, x + 4, y, x + 4, y + 3, x, y + 3);
    break;
  case 2:
    // The two escaped bytes are the UTF-8 form of one umlaut, so the text is not plain ASCII. The
    // escape ends at the h, which is no hex digit.
    n = std::snprintf(buffer, sizeof buffer,
                      "  0\nTEXT\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\nTexte\n100\nAcDbText\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n"
                      " 40\n2.5\n  1\nPunkt %ld H\xC3\xB6he %.3f\n 50\n30.0\n100\nAcDbText\n",
                      handle++, x, y, i, y / 3);
    break;
  case 3:
    // The radius runs from 0.5 to 2.5 in steps of 0.125; i = 3 gives 0.875.
    n = std::snprintf(buffer, sizeof buffer,
                      "  0\nCIRCLE\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n3\n100\nAcDbCircle\n 10\n%.6f\n 20\n%.6f\n"
                      " 30\n0.0\n 40\n%.6f\n",
                      handle++, x, y, 0.5 + static_cast<double>(i % 17) / 8);
    break;
  case 4: {
    // Kept because the ATTRIBs and the SEQEND name the INSERT as their owner. With the INSERT at
    // 1004 they get 1005, 1006 and 1007, and the next entity starts at 1008.
    const unsigned long insert = handle++;
    n = std::snprintf(buffer, sizeof buffer,
                      "  0\nINSERT\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\nPunkte\n100\nAcDbBlockReference\n 66\n1\n  2\nMARK\n"
                      " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n"
                      "  0\nATTRIB\n  5\n%lX\n330\n%lX\n100\nAcDbEntity\n  8\nPunkte\n100\nAcDbText\n 10\n%.6f\n 20\n%.6f\n"
                      " 30\n0.0\n 40\n1.0\n  1\nP%ld\n100\nAcDbAttribute\n  2\nNR\n 70\n0\n"
                      "  0\nATTRIB\n  5\n%lX\n330\n%lX\n100\nAcDbEntity\n  8\nPunkte\n100\nAcDbText\n 10\n%.6f\n 20\n%.6f\n"
                      " 30\n0.0\n 40\n1.0\n  1\n%.3f\n100\nAcDbAttribute\n  2\nZ\n 70\n0\n"
                      "  0\nSEQEND\n  5\n%lX\n330\n%lX\n100\nAcDbEntity\n  8\nPunkte\n",
                      insert, x, y, handle, insert, x + 1, y, i, handle + 1, insert, x + 1, y - 1.5, y / 7, handle + 2, insert);
    // The INSERT took its handle above; these three are for both ATTRIBs and the SEQEND. It stands
    // after the call because the arguments count on from the old value.
    handle += 3;
    break;
  }
  default:
    // A solid square of 2 by 2 units with one closed boundary of four vertices; the last point is
    // the seed, in the middle of the square.
    n = std::snprintf(buffer, sizeof buffer,
                      "  0\nHATCH\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\nFlaechen\n100\nAcDbHatch\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                      "210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n 92\n7\n 72\n0\n 73\n1\n 93\n4\n"
                      " 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n 10\n%.6f\n 20\n%.6f\n 97\n0\n"
                      " 75\n1\n 76\n1\n 98\n1\n 10\n%.6f\n 20\n%.6f\n",
                      handle++, x, y, x + 2, y, x + 2, y + 2, x, y + 2, x + 1, y + 1);
    break;
  }
  out.append(buffer, static_cast<std::size_t>(n));
}

// Writes a mixed drawing of this many entities: the empty drawing with them in its ENTITIES,
// streamed, so that drawings larger than memory can be made. False if the file cannot be written.
bool writeDrawing(long entities, const std::filesystem::path& path) {
  const std::string text = cadhost::Database::createEmpty()->serialize();
  const std::string marker = "ENTITIES\n  0\nENDSEC\n";
  const std::size_t at = text.find(marker) + std::string("ENTITIES\n").size();
  unsigned long handle = 0x1000;
  for (long i = 0; i < entities; ++i) handle += i % 6 == 4 ? 4 : 1; // an INSERT brings its ATTRIBs and SEQEND
  std::string head = text.substr(0, at);
  const std::string seedKey = "$HANDSEED\n  5\n";
  const std::size_t seed = head.find(seedKey) + seedKey.size();
  char seedText[32];
  std::snprintf(seedText, sizeof seedText, "%lX", handle);
  head.replace(seed, head.find('\n', seed) - seed, seedText);
  // A scratch drawing for the benchmark alone; a short write would measure a broken file.
  std::ofstream out(path, std::ios::binary);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::string body;
  handle = 0x1000;
  for (long i = 0; i < entities && out; ++i) {
    appendEntity(body, i, handle);
    if (body.size() >= (1u << 20) || i + 1 == entities) {
      out.write(body.data(), static_cast<std::streamsize>(body.size()));
      body.clear();
    }
  }
  out.write(text.data() + at, static_cast<std::streamsize>(text.size() - at));
  out.close();
  return static_cast<bool>(out);
}

const std::filesystem::path& drawingFile(long entities) {
  static std::map<long, std::filesystem::path> made;
  if (const auto found = made.find(entities); found != made.end()) return found->second;
  const auto path = folder() / ("mixed_" + std::to_string(entities) + ".dxf");
  if (!writeDrawing(entities, path)) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    std::exit(1);
  }
  return made.emplace(entities, path).first->second;
}

// Every timed run of each kind and size: the table shows their median and spread, which is what a
// user waits for, rather than the luckiest run.
struct Figures {
  std::vector<double> seconds;
  double fileBytes = 0;
};
// Keyed by "load", "dxflib" or "save", then by the number of entities. The names given to keepBest
// and to rate in printTable must agree, or the table shows 0.0.
std::map<std::string, std::map<long, Figures>> figures; // what the table after the runs shows

void keep(const char* what, long entities, double seconds, double bytes) {
  Figures& f = figures[what][entities];
  f.seconds.push_back(seconds);
  f.fileBytes = bytes;
}

struct Rate {
  double median = 0, slowest = 0, fastest = 0; // MB/s
};

Rate rateOf(const Figures& f) {
  if (f.seconds.empty()) return {};
  std::vector<double> sorted = f.seconds;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  const auto mb = [&](double s) { return f.fileBytes / s / 1e6; };
  return {mb(median), mb(sorted.back()), mb(sorted.front())};
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_Load(benchmark::State& state) {
  const long entities = state.range(0);
  const auto& file = drawingFile(entities);
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto loaded = cadhost::Database::load(file);
    const double took = seconds(start);
    if (!loaded.drawing) {
      state.SkipWithError(loaded.error.c_str());
      break;
    }
    state.PauseTiming();
    loaded.drawing.reset(); // freeing is not what the user waits for
    keep("load", entities, took, bytes);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetComplexityN(entities);
}

// The machine's limit for a load: the file mapped and its line ends counted, which every reader
// of the text must do at least.
void BM_MachineLimit(benchmark::State& state) {
  const long entities = state.range(0);
  const auto& file = drawingFile(entities);
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    void* mapped = fd < 0 ? MAP_FAILED : ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      if (fd >= 0) ::close(fd);
      state.SkipWithError("the file cannot be mapped");
      break;
    }
    const std::size_t lines =
        cadhost::countByte(std::string_view(static_cast<const char*>(mapped), static_cast<std::size_t>(bytes)), '\n');
    ::munmap(mapped, static_cast<std::size_t>(bytes));
    ::close(fd);
    benchmark::DoNotOptimize(lines);
    keep("limit", entities, seconds(start), bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetComplexityN(entities);
}

#ifdef BENCH_WITH_DXFLIB
// dxflib hands each entity to an adapter that keeps nothing.
void BM_DxflibParse(benchmark::State& state) {
  const long entities = state.range(0);
  const auto& file = drawingFile(entities);
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    DL_CreationAdapter adapter;
    DL_Dxf dxf;
    if (!dxf.in(file.string(), &adapter)) {
      state.SkipWithError("dxflib cannot read the file");
      break;
    }
    keep("dxflib", entities, seconds(start), bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetComplexityN(entities);
}
#endif

void BM_Save(benchmark::State& state) {
  const long entities = state.range(0);
  const auto& file = drawingFile(entities);
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  auto loaded = cadhost::Database::load(file);
  if (!loaded.drawing) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  const auto target = folder() / "saved.dxf";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string error = loaded.drawing->save(target);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    keep("save", entities, seconds(start), bytes);
  }
  std::filesystem::remove(target);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetComplexityN(entities);
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The colon makes the whole field name match. From "VmRSS:  2048 kB" stod skips the blanks and
  // stops at the unit, which gives 2048 * 1024 = 2097152 bytes.
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) * 1024.0;
  return 0;
}

// Run as "dxf_bench --peak-of FILE [warm]": loads the file in a fresh process and prints how much
// the peak resident memory grew (and on stderr how long the load took). Warm, the process has opened a small drawing before, as a session
// that opens another one has: the program's own pages that every load touches are then in, and
// what grows is the memory of the drawing.
int peakOfOneLoad(const char* file, bool warm) {
  if (warm) {
    const auto small = std::filesystem::path(file).parent_path() / ("small_" + std::to_string(getpid()) + ".dxf");
    std::ofstream out(small, std::ios::binary);
    out << cadhost::Database::createEmpty()->serialize();
    out.close();
    const bool opened = out && cadhost::Database::load(small).drawing != nullptr;
    std::filesystem::remove(small);
    if (!opened) {
      std::fprintf(stderr, "%s: cannot be written or opened\n", small.c_str());
      return 1;
    }
    // The peak starts again from here; where it cannot, it holds the small drawing's too.
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.close();
    if (!reset) std::fprintf(stderr, "the peak of the small drawing could not be reset\n");
  }
  const double before = statusBytes("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  auto loaded = cadhost::Database::load(file);
  const double took = seconds(start);
  if (!loaded.drawing) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 1;
  }
  std::printf("%.0f\n", statusBytes("VmHWM") - before);
  std::fprintf(stderr, "loaded in %.3f s\n", took);
  return 0;
}

double loadPeakBytes(const std::filesystem::path& file, bool warm) {
  const std::string command =
      "/proc/" + std::to_string(getpid()) + "/exe --peak-of '" + file.string() + "'" + (warm ? " warm" : "");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return 0;
  double added = 0;
  if (std::fscanf(pipe, "%lf", &added) != 1) added = 0;
  ::pclose(pipe);
  return added;
}

void printTable() {
  std::printf("\nDXF load and save (the whole save: temporary file, fsync, rename), mixed R2018 drawings,\n"
              "median of every timed run [slowest-fastest] (MB/s = 10^6 bytes a second):\n");
  std::printf("%10s %9s %23s %23s %7s %9s %10s %10s %23s\n", "entities", "file MB", "load MB/s", "dxflib MB/s", "ratio",
              "x limit", "peak/file", "cold start", "save MB/s");
  const auto cell = [](const Rate& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f [%.1f-%.1f]", r.median, r.slowest, r.fastest);
    return std::string(text);
  };
  for (const long n : kSizes) {
    const auto rate = [&](const char* what) {
      const auto found = figures[what].find(n);
      return found == figures[what].end() ? Rate{} : rateOf(found->second);
    };
    if (rate("load").median == 0 && rate("save").median == 0) continue; // filtered out
    const auto& file = drawingFile(n);
    const double bytes = static_cast<double>(std::filesystem::file_size(file));
    const Rate load = rate("load"), peer = rate("dxflib"), limit = rate("limit");
    // How many times the machine's limit the median load takes.
    char fromLimit[16] = "-";
    if (limit.median > 0 && load.median > 0) std::snprintf(fromLimit, sizeof fromLimit, "%.2fx", limit.median / load.median);
    std::printf("%10ld %9.1f %23s %23s %7s %9s %10.2f %10.2f %23s\n", n, bytes / 1e6, cell(load).c_str(),
                cell(peer).c_str(),
                peer.median > 0 ? (std::to_string(load.median / peer.median).substr(0, 4) + "x").c_str() : "-", fromLimit,
                loadPeakBytes(file, true) / bytes, loadPeakBytes(file, false) / bytes, cell(rate("save")).c_str());
  }
#ifndef BENCH_WITH_DXFLIB
  std::printf("(dxflib's development files are missing: no peer figures)\n");
#endif
}

void sizes(benchmark::internal::Benchmark* b) {
  for (const long n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->MinTime(0.5)->UseRealTime()->Repetitions(5);
}

} // namespace

BENCHMARK(BM_Load)->Apply(sizes);
BENCHMARK(BM_MachineLimit)->Apply(sizes);
#ifdef BENCH_WITH_DXFLIB
BENCHMARK(BM_DxflibParse)->Apply(sizes);
#endif
BENCHMARK(BM_Save)->Apply(sizes);

int main(int argc, char** argv) {
  // "dxf_bench --make-drawing ENTITIES FILE" writes the mixed drawing for other programs to read.
  if (argc == 4 && std::string(argv[1]) == "--make-drawing") {
    if (writeDrawing(std::atol(argv[2]), argv[3])) return 0;
    std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
    return 1;
  }
  if (argc >= 3 && std::string(argv[1]) == "--peak-of") return peakOfOneLoad(argv[2], argc == 4 && std::string(argv[3]) == "warm");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  std::filesystem::remove_all(folder());
  return 0;
}
