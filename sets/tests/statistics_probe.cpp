// Prints the statistics of kelbo-sets for each line of standard input. For two sets,
// "x1 x2 ... | y1 y2 ...": U, the two-sided p, whether p is exact, the Hodges-Lehmann shift of
// x against y and its 95 % interval; for one, "median v1 v2 ...": the 95 % interval of its
// median (nan where there is none); for a value and two sets, "count v x1 x2 ... | y1 y2 ...":
// how many differences x_i - y_j are below, equal to and above v.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "statistics.h"

int main()
{
	const double none = 0.0 / 0.0;
	for (std::string line; std::getline(std::cin, line);) {
		std::istringstream in(line);
		std::vector<double> x, y;
		bool second = false, median = false, count = false;
		double value = 0;
		for (std::string word; in >> word;) {
			if (word == "|")
				second = true;
			else if (word == "median" && x.empty())
				median = true;
			else if (word == "count" && x.empty() && in >> word) {
				count = true;
				value = std::stod(word);
			}
			else
				(second ? y : x).push_back(std::stod(word));
		}
		if (count) {
			std::sort(x.begin(), x.end());
			std::sort(y.begin(), y.end());
			const auto c = kelbo_sets::count_differences(x, y, value);
			std::printf("%llu %llu %llu\n", static_cast<unsigned long long>(c.below),
			            static_cast<unsigned long long>(c.equal), static_cast<unsigned long long>(c.above));
			continue;
		}
		if (median) {
			const auto interval = kelbo_sets::median_interval(x);
			std::printf("%.17g %.17g\n", interval ? interval->first : none, interval ? interval->second : none);
			continue;
		}
		const auto t = kelbo_sets::mann_whitney(x, y);
		const auto s = kelbo_sets::hodges_lehmann(x, y);
		std::printf("%.17g %.17g %d %.17g %.17g %.17g\n", t.u, t.p, t.exact ? 1 : 0, s.estimate,
		            s.lower ? *s.lower : none, s.upper ? *s.upper : none);
	}
	return std::fflush(stdout) == 0 ? 0 : 1;
}
