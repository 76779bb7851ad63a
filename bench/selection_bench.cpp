// Selection sets of 10^6 members: lookup by index and by member, removal, and the
// "remove every chosen member from the cover set" pattern of the draw-order commands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "cadhost/editor/selection_sets.h"

namespace {

using cadhost::NameWords;
using cadhost::SelectionSet;

NameWords entity(std::int64_t n) { return {n * 16 + 0x1000, 0}; }

SelectionSet makeSet(std::int64_t size) {
  SelectionSet set;
  for (std::int64_t i = 0; i < size; ++i) set.add(entity(i));
  return set;
}

void BM_IndexLookup(benchmark::State& state) {
  const auto size = state.range(0);
  SelectionSet set = makeSet(size);
  // A few holes so that index lookup goes through the tree, not the plain vector.
  for (std::int64_t i = 0; i < size; i += 1000) set.remove(entity(i));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.at(i));
    i = (i + 7919) % set.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MemberLookup(benchmark::State& state) {
  const auto size = state.range(0);
  const SelectionSet set = makeSet(size);
  std::mt19937_64 random(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.contains(entity(static_cast<std::int64_t>(random() % size))));
  }
  state.SetItemsProcessed(state.iterations());
}

// Removes every member in random order, then walks what is left by index: the whole cost.
void BM_RemoveAll(benchmark::State& state) {
  const auto size = state.range(0);
  std::vector<std::int64_t> order(static_cast<std::size_t>(size));
  for (std::int64_t i = 0; i < size; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937_64(2));
  for (auto _ : state) {
    state.PauseTiming();
    SelectionSet set = makeSet(size);
    state.ResumeTiming();
    for (const auto n : order) set.remove(entity(n));
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(state.iterations() * size);
}

// Removes half of the members (as a chosen set taken out of a cover set), then reads the rest
// by index in order, as the erasure after a copy does.
void BM_RemoveHalfThenWalk(benchmark::State& state) {
  const auto size = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    SelectionSet set = makeSet(size);
    state.ResumeTiming();
    for (std::int64_t i = 0; i < size; i += 2) set.remove(entity(i));
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < set.size(); ++i) sum += (*set.at(i))[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * size);
}

// Takes member 0 and removes it until the set is empty.
void BM_RemoveFirstRepeatedly(benchmark::State& state) {
  const auto size = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    SelectionSet set = makeSet(size);
    state.ResumeTiming();
    while (const auto first = set.at(0)) set.remove(*first);
  }
  state.SetItemsProcessed(state.iterations() * size);
}

} // namespace

BENCHMARK(BM_IndexLookup)->Arg(1'000'000);
BENCHMARK(BM_MemberLookup)->Arg(1'000'000);
BENCHMARK(BM_RemoveAll)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveHalfThenWalk)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveFirstRepeatedly)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
