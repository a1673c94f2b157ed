// How kelbo-sets writes a number, in every text, table, JSON and picture alike.
#pragma once

#include <cstddef>
#include <string>

namespace kelbo_sets {

// VALUE with DECIMALS decimals, rounded as printf's %.*f rounds it: "2.09".
std::string fixed_text(double value, int decimals);
// VALUE to DIGITS significant digits, as printf's %.*g writes it: a p-value such as "0.000183".
std::string significant_text(double value, int digits);
// VALUE as the shortest decimal that reads back as the same double, for JSON: "2.09", "1e-300".
std::string shortest_text(double value);
// N and the NOUN, plural but for one: "1 run", "2 runs".
std::string count_text(std::size_t n, const std::string& noun);

}  // namespace kelbo_sets
