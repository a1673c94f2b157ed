// The statistics of a set and of two sets: order statistics, the Mann-Whitney U test and the
// Hodges-Lehmann estimate of the shift between two sets, with its confidence interval.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// P(U <= k) for sets of sizes m and n without ties, from the exact distribution; an error for
// sets whose C(m + n, m) orders are more than a double holds.
double exact_u_cdf(std::size_t m, std::size_t n, long long k);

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

struct shift {
	double estimate = 0;                 // the median of the differences x - y
	std::optional<double> lower, upper;  // the 95 % interval; none when the sets are too small
};

// The Hodges-Lehmann estimate of the shift of x against y, the median of all differences
// x_i - y_j, and its 95 % interval: the k-th smallest and the k-th largest difference, where
// k is the largest with P(U < k) <= 2.5 % (exactly where the test is exact, else by the
// normal approximation with a continuity correction); each selected by kth_difference, in
// time and memory that grow as m + n.
shift hodges_lehmann(const std::vector<double>& x, const std::vector<double>& y);

// The 95 % interval of a ratio of speeds.
struct ratio_interval {
	double lower = 0, upper = 0;
};

// B's speed against A's, from the seconds of their runs (each positive).
struct speed_comparison {
	double ratio = 1;    // B's speed over A's: the shift of the log seconds, A's less B's, raised back
	double medians = 1;  // A's median over B's
	u_test test;         // of the seconds, A against B
	std::optional<ratio_interval> interval;  // none when the sets are too small
	bool different = false;                  // the interval holds no ratio of 1
};

speed_comparison compare_speeds(const std::vector<double>& a_seconds, const std::vector<double>& b_seconds);

// The 95 % interval of the median of a set, from its order statistics and the binomial
// distribution; none when the set has fewer than 6 values.
std::optional<std::pair<double, double>> median_interval(std::vector<double> values);

}  // namespace kelbo_sets
