/*
 * Rotates the starting contender between iterations while summing each one's time under its own
 * index.
 */
#include "InTurn.h"

void MeasureInTurn(benchmark::State& state, const std::vector<Contender>& contenders,
                   int callsPerBlock) {
  const std::size_t count = contenders.size();
  std::vector<double> nanoseconds(count, 0.0);
  std::size_t first = 0;
  for (auto _ : state) {
    double iteration = 0;
    for (std::size_t turn = 0; turn < count; ++turn) {
      // With three contenders and first = 1, the order is 1, 2, 0.
      const std::size_t index = (first + turn) % count;
      const double spent = contenders[index].block(callsPerBlock);
      nanoseconds[index] += spent;
      iteration += spent;
    }
    // Needs at least one contender, since count is the divisor.
    first = (first + 1) % count;
    // Nanoseconds become the seconds that SetIterationTime expects.
    state.SetIterationTime(iteration * 1e-9);
  }
  const double calls = static_cast<double>(state.iterations()) * callsPerBlock;
  for (std::size_t index = 0; index < count; ++index)
    state.counters[contenders[index].name + "_ns"] = nanoseconds[index] / calls;
}
