// Prints the statistics of kelbo-sets for the two sets of each line of standard input,
// "x1 x2 ... | y1 y2 ...": U, the two-sided p, whether p is exact, the Hodges-Lehmann shift of
// x against y and its 95 % interval (nan where there is none).
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "statistics.h"

int main()
{
	for (std::string line; std::getline(std::cin, line);) {
		std::istringstream in(line);
		std::vector<double> x, y;
		bool second = false;
		for (std::string word; in >> word;) {
			if (word == "|")
				second = true;
			else
				(second ? y : x).push_back(std::stod(word));
		}
		const auto t = kelbo_sets::mann_whitney(x, y);
		const auto s = kelbo_sets::hodges_lehmann(x, y);
		std::printf("%.17g %.17g %d %.17g %.17g %.17g\n", t.u, t.p, t.exact ? 1 : 0, s.estimate,
		            s.lower ? *s.lower : 0.0 / 0.0, s.upper ? *s.upper : 0.0 / 0.0);
	}
	return std::fflush(stdout) == 0 ? 0 : 1;
}
