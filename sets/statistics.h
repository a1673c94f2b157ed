// The statistics of a set and of two sets: order statistics, the Mann-Whitney U test and the
// Hodges-Lehmann estimate of the shift between two sets, with the interval of the shifts that
// the test does not reject; and of two groups of sets, Welch's t on the sets' locations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelbo_sets {

struct summary {
	std::size_t runs = 0;
	double minimum = 0, median = 0, maximum = 0;
};

// The minimum, median and maximum of a non-empty set.
summary summarise(std::vector<double> values);

double median_of(std::vector<double> values);

// The fences of a set's outliers, in seconds: a run above the upper or below the lower is one.
struct outlier_fences {
	double lower = 0, upper = 0;
};

// The fences 1.5 interquartile ranges beyond the quartiles (interpolated between order
// statistics), and at least 1 % of the median and 0.015 s beyond them, so that a hundredth
// more than ties is no outlier; none for a set of fewer than 5 runs.
std::optional<outlier_fences> outlier_fences_of(std::vector<double> seconds);

struct u_test {
	double u = 0;            // U of the first set: the pairs (x, y) with x > y, ties counting half
	double p = 1;            // two-sided
	bool exact = false;      // the exact distribution of U, else the normal approximation
};

// The two-sided Mann-Whitney U test with SciPy's method "auto": the exact distribution where
// one set has at most 8 values and there are no ties, else the normal approximation with the
// tie correction and a continuity correction.
u_test mann_whitney(const std::vector<double>& x, const std::vector<double>& y);

// The differences x_i - y_j of two sets, as doubles, against one value.
struct difference_counts {
	std::uint64_t below = 0, equal = 0, above = 0;
};

// Counts the differences x_i - y_j below, equal to and above a value in O(m + n), without
// forming them; x and y sorted ascending, finite.
difference_counts count_differences(const std::vector<double>& sorted_x, const std::vector<double>& sorted_y,
                                    double value);

// The k-th smallest (from 1) of the m n differences x_i - y_j, the very double that sorting
// them all would put there, in at most 64 counts and no memory beyond x and y; x and y
// sorted ascending, finite.
double kth_difference(const std::vector<double>& sorted_x, const std::vector<double>& sorted_y, std::uint64_t k);

// The level of every test and interval here: 5 %, two-sided.
constexpr double test_level = 0.05;

// An interval whose ends may each belong to it or not.
struct interval_ends {
	double lower = 0, upper = 0;
	bool lower_closed = true, upper_closed = true;
};

struct shift {
	double estimate = 0;                   // the median of the differences x - y
	std::optional<interval_ends> interval;  // the shifts d that the U test of x - d against y does not reject
	bool unbounded = false;                // no interval: the test rejects no shift however large (too few values)
	// With neither an interval nor unbounded, the test rejects every shift: the sets differ in
	// more than a shift.
};

// The Hodges-Lehmann estimate of the shift of x against y, the median of all differences
// x_i - y_j, and the shifts d for which mann_whitney(x - d, y), its U and its ties counted
// from the differences against d, gives p of at least test_level; its ends are differences,
// each selected by kth_difference, in time and memory that grow as m + n. The test of x
// against y has p below test_level exactly where the interval holds no 0. (Where the exact
// test applies between the differences, a tie near an end takes the normal approximation and
// may decide otherwise than the shifts about it: the interval follows the shifts between the
// differences and its ends, but for 0, which its own test decides.)
shift hodges_lehmann(const std::vector<double>& x, const std::vector<double>& y);

// The 95 % interval of a ratio of speeds; an open end is a ratio that the interval comes
// arbitrarily close to but does not hold.
using ratio_interval = interval_ends;

// B's speed against A's, from the seconds of their runs (each positive).
struct speed_comparison {
	double ratio = 1;    // B's speed over A's: the shift of the log seconds, A's less B's, raised back
	double medians = 1;  // A's median over B's
	u_test test;         // of the log seconds, A against B: the test that the interval inverts
	std::optional<ratio_interval> interval;  // the ratios the test does not reject; see shift
	bool too_few_runs = false;               // no interval: the test rejects no ratio at all
	bool no_ratio_fits = false;              // no interval: the test rejects every ratio
	bool different = false;                  // p below test_level: exactly when the interval holds no 1
	std::string method;                      // how, in a few words
};

speed_comparison compare_speeds(const std::vector<double>& a_seconds, const std::vector<double>& b_seconds);

// The Hodges-Lehmann location of a set: the median of its Walsh averages (x_i + x_j) / 2,
// i <= j, each selected from the sorted set in at most 64 counts of O(n), as the differences
// are; robust to a few runs that something else disturbed, and finer than the median.
double hodges_lehmann_location(const std::vector<double>& values);

// Machines compared by several sets a side: each set's location is the Hodges-Lehmann
// location of its runs' log seconds, and the two sides' mean locations are compared by Welch's
// t, so that the spread between a machine's own sets, its drift, widens the interval.
struct group_comparison {
	std::vector<double> a_locations, b_locations;  // each set's location of its log seconds
	double ratio = 1;                     // B's speed over A's: the mean locations, A's less B's, raised back
	std::optional<ratio_interval> interval;  // none when neither side's sets differ at all
	double t = 0, degrees_of_freedom = 0;  // Welch's t of A's locations against B's, Welch-Satterthwaite
	double p = 1;                          // two-sided
	bool different = false;                // the interval holds no 1
	std::string method;
};

// Each side at least 2 sets, each set at least one positive figure.
group_comparison compare_groups(const std::vector<std::vector<double>>& a_sets,
                                const std::vector<std::vector<double>>& b_sets);

// P(T > t) for Student's t of DF degrees of freedom (DF above 0), and the t with that upper
// tail of Q (Q in (0, 0.5]).
double student_t_upper_tail(double t, double df);
double student_t_quantile_upper(double q, double df);

// The 95 % interval of the median of a set, from its order statistics and the binomial
// distribution; none when the set has fewer than 6 values.
std::optional<std::pair<double, double>> median_interval(std::vector<double> values);

}  // namespace kelbo_sets
