// The REAL operations every numeric expression goes through: each result is rounded to
// the 6-byte format, and every number WRITELN shows passes through the standard form.

#include <benchmark/benchmark.h>

#include <string>

#include "values/real.h"

namespace {

using tarnwell::Real;

void realAdd(benchmark::State& state) {
  Real sum;
  const Real step = Real::fromDouble(0.1);
  for (auto _ : state) {
    sum = sum + step;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(realAdd);

void realMultiply(benchmark::State& state) {
  Real product = Real::fromInteger(1);
  const Real factor = Real::fromDouble(1.0000001);
  for (auto _ : state) {
    product = product * factor;
    benchmark::DoNotOptimize(product);
  }
}
BENCHMARK(realMultiply);

// A value of many digits, a whole number and an exact halfway case (which needs the
// exact decimal expansion).
void formatStandard(benchmark::State& state) {
  const double values[] = {3.14159265358979, 42.0, 12345678902.5};
  const Real value = Real::fromDouble(values[state.range(0)]);
  for (auto _ : state) {
    std::string text = tarnwell::formatStandard(value);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(formatStandard)->DenseRange(0, 2);

}  // namespace
