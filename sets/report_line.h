// The report line of kelbo, read exactly.
#pragma once

#include <optional>
#include <string>

namespace kelbo_sets {

// The report's figure is a whole number of hundredths of a second: no figure is finer.
constexpr double report_step_seconds = 0.01;

// The seconds of OUTPUT when it is exactly the one report line of the pair FIB_ARG REPETS,
// " 10 iteracji fib(40) trwalo 4.080000 sek. " ended by CR LF; else nothing.
std::optional<double> read_report_line(const std::string& output, int fib_arg, int repets);

}  // namespace kelbo_sets
