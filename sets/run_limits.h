// The pair, the core and the warm-ups that kelbo-sets runs kelbo with: the ranges that its
// command line takes and that a record must hold.
#pragma once

namespace kelbo_sets {

constexpr int min_fib_arg = 0, max_fib_arg = 10000;
constexpr int min_repets = 1, max_repets = 2147483647;
// The cores are numbered from 0; a record of no pinned core says -1.
constexpr int max_cpu = 4095;
// The most warm-up runs before a set.
constexpr int max_warm_ups = 1000;

}  // namespace kelbo_sets
