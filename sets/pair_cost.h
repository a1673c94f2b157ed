// What a longer pair costs: each step of one in fib_arg costs about 1.618 times as much, the
// golden ratio by which the calls of the doubly recursive fib grow.
#pragma once

#include <algorithm>
#include <cmath>

namespace kelbo_sets {

constexpr double cost_per_fib_arg_step = 1.618;

// The fewest steps of one in fib_arg that take runs of FROM seconds to at least TO (both
// positive).
inline int fib_arg_steps(double from_seconds, double to_seconds)
{
	return std::max(0, static_cast<int>(std::ceil(std::log(to_seconds / from_seconds) / std::log(cost_per_fib_arg_step))));
}

}  // namespace kelbo_sets
