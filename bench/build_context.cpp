// Every benchmark names the build it was measured in: a figure of a debug build compared with one
// of an optimised build says nothing.
#include <benchmark/benchmark.h>

namespace {

const bool named = [] {
  benchmark::AddCustomContext("build type", TARVELIN_BUILD_TYPE);
  return true;
}();

} // namespace
