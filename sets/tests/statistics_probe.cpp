// Prints the statistics of kelbo-sets for each line of standard input, nan for a figure that
// is not there:
//   x1 x2 ... | y1 y2 ...             U, the two-sided p, whether p is exact (1 or 0), the
//                                     Hodges-Lehmann shift of x against y, its interval's ends
//                                     and whether each is closed (1 or 0), and the interval's
//                                     kind: 0 an interval, 1 unbounded, 2 every shift rejected
//   speeds a1 a2 ... | b1 b2 ...      compare_speeds of A's seconds and B's: U, p, exact, the
//                                     ratio, the interval's ends and whether each is closed,
//                                     whether the speeds differ, too few runs, no ratio fits
//   groups a1 a2 ; a3 a4 | b1 ; b2    compare_groups of A's sets and B's (";" between sets):
//                                     the ratio, the interval's ends, t, the degrees of
//                                     freedom, p, whether the machines differ
//   student t df q                    P(T > t) for Student's t of df degrees of freedom, and
//                                     the t with an upper tail of q
//   median v1 v2 ...                  the 95 % interval of the median
//   location v1 v2 ...                the Hodges-Lehmann location
//   count v x1 x2 ... | y1 y2 ...     how many differences x_i - y_j are below, equal to and
//                                     above v
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "statistics.h"

namespace {

const double none = 0.0 / 0.0;

void print_interval(const std::optional<kelbo_sets::interval_ends>& i)
{
	std::printf(" %.17g %.17g %d %d", i ? i->lower : none, i ? i->upper : none, i && i->lower_closed ? 1 : 0,
	            i && i->upper_closed ? 1 : 0);
}

}  // namespace

int main()
{
	for (std::string line; std::getline(std::cin, line);) {
		std::istringstream in(line);
		std::string verb;
		in >> verb;
		if (verb == "student") {
			double t = 0, df = 0, q = 0;
			in >> t >> df >> q;
			std::printf("%.17g %.17g\n", kelbo_sets::student_t_upper_tail(t, df),
			            kelbo_sets::student_t_quantile_upper(q, df));
			continue;
		}
		const bool known =
			verb == "median" || verb == "count" || verb == "speeds" || verb == "groups" || verb == "location";
		if (!known)
			in = std::istringstream(line);
		double value = 0;
		if (verb == "count") {
			std::string word;
			in >> word;
			value = std::stod(word);
		}
		// The sets of each side, a new one after each ";".
		std::vector<std::vector<double>> sides[2] = {{{}}, {{}}};
		int side = 0;
		for (std::string word; in >> word;) {
			if (word == "|")
				side = 1;
			else if (word == ";")
				sides[side].emplace_back();
			else
				sides[side].back().push_back(std::stod(word));
		}
		std::vector<double> x = sides[0].front(), y = sides[1].front();
		if (verb == "groups") {
			const auto g = kelbo_sets::compare_groups(sides[0], sides[1]);
			std::printf("%.17g", g.ratio);
			print_interval(g.interval);
			std::printf(" %.17g %.17g %.17g %d\n", g.t, g.degrees_of_freedom, g.p, g.different ? 1 : 0);
		} else if (verb == "count") {
			std::sort(x.begin(), x.end());
			std::sort(y.begin(), y.end());
			const auto c = kelbo_sets::count_differences(x, y, value);
			std::printf("%llu %llu %llu\n", static_cast<unsigned long long>(c.below),
			            static_cast<unsigned long long>(c.equal), static_cast<unsigned long long>(c.above));
		} else if (verb == "location") {
			std::printf("%.17g\n", kelbo_sets::hodges_lehmann_location(x));
		} else if (verb == "median") {
			const auto interval = kelbo_sets::median_interval(x);
			std::printf("%.17g %.17g\n", interval ? interval->first : none, interval ? interval->second : none);
		} else if (verb == "speeds") {
			const auto c = kelbo_sets::compare_speeds(x, y);
			std::printf("%.17g %.17g %d %.17g", c.test.u, c.test.p, c.test.exact ? 1 : 0, c.ratio);
			print_interval(c.interval);
			std::printf(" %d %d %d\n", c.different ? 1 : 0, c.too_few_runs ? 1 : 0, c.no_ratio_fits ? 1 : 0);
		} else {
			const auto t = kelbo_sets::mann_whitney(x, y);
			const auto s = kelbo_sets::hodges_lehmann(x, y);
			std::printf("%.17g %.17g %d %.17g", t.u, t.p, t.exact ? 1 : 0, s.estimate);
			print_interval(s.interval);
			std::printf(" %d\n", s.interval ? 0 : s.unbounded ? 1 : 2);
		}
	}
	return std::fflush(stdout) == 0 ? 0 : 1;
}
