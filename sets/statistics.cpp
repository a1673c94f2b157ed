#include "statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kelbo_sets {

namespace {

constexpr double z_975 = 1.959963984540054;  // the 97.5 % point of the standard normal

// The ranks of the values of x and y pooled, ties given their mean rank, and the sum over the
// groups of ties of t^3 - t.
struct pooled_ranks {
	double rank_sum_x = 0;
	double tie_term = 0;
};

pooled_ranks rank(const std::vector<double>& x, const std::vector<double>& y)
{
	std::vector<std::pair<double, bool>> all;
	all.reserve(x.size() + y.size());
	for (double v : x)
		all.emplace_back(v, true);
	for (double v : y)
		all.emplace_back(v, false);
	std::sort(all.begin(), all.end());
	pooled_ranks result;
	for (std::size_t i = 0; i < all.size();) {
		std::size_t j = i;
		while (j < all.size() && all[j].first == all[i].first)
			++j;
		const double mean_rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
		const double t = static_cast<double>(j - i);
		result.tie_term += t * t * t - t;
		for (std::size_t k = i; k < j; ++k)
			if (all[k].second)
				result.rank_sum_x += mean_rank;
		i = j;
	}
	return result;
}

void require_finite(const std::vector<double>& values)
{
	if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
		throw std::invalid_argument("statistics of a value that is not a finite number");
}

void require_sorted(const std::vector<double>& values)
{
	require_finite(values);
	if (!std::is_sorted(values.begin(), values.end()))
		throw std::invalid_argument("differences of a set that is not sorted");
}

std::vector<double> sorted(std::vector<double> values)
{
	require_finite(values);
	std::sort(values.begin(), values.end());
	return values;
}

std::uint64_t pair_count(const std::vector<double>& x, const std::vector<double>& y)
{
	const std::uint64_t m = x.size(), n = y.size();
	if (n != 0 && m > std::numeric_limits<std::uint64_t>::max() / n)
		throw std::length_error("more pairs of values than can be counted");
	return m * n;
}

bool any_ties(const std::vector<double>& sorted_x, const std::vector<double>& sorted_y)
{
	std::vector<double> all(sorted_x.size() + sorted_y.size());
	std::merge(sorted_x.begin(), sorted_x.end(), sorted_y.begin(), sorted_y.end(), all.begin());
	return std::adjacent_find(all.begin(), all.end()) != all.end();
}

// With x and y sorted, the rounded difference x_i - y_j never falls as i grows and never rises
// as j grows (rounding keeps order), so each row's differences at most (or below) the value
// are a tail of y that only shortens from one row to the next: two pointers, one pass.
difference_counts count_sorted(const std::vector<double>& x, const std::vector<double>& y, double value)
{
	const std::size_t n = y.size();
	std::size_t first_at_most = 0, first_below = 0;
	std::uint64_t at_most = 0, below = 0;
	for (const double a : x) {
		while (first_at_most < n && a - y[first_at_most] > value)
			++first_at_most;
		first_below = std::max(first_below, first_at_most);
		while (first_below < n && a - y[first_below] >= value)
			++first_below;
		at_most += n - first_at_most;
		below += n - first_below;
	}
	return {below, at_most - below, pair_count(x, y) - at_most};
}

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

// A double's bits as an unsigned number in the order of the doubles (-0 just below +0), and
// back: every number between two such keys of finite doubles is a key of a double, no NaN.
std::uint64_t ordered_key(double v)
{
	const auto bits = std::bit_cast<std::uint64_t>(v);
	return bits & sign_bit ? ~bits : bits | sign_bit;
}

double from_ordered_key(std::uint64_t key)
{
	return std::bit_cast<double>(key & sign_bit ? key & ~sign_bit : ~key);
}

// The smallest double with at least k differences at or below it, found by halving the range
// of keys between the smallest and the largest difference: it is a difference itself.
double kth_sorted(const std::vector<double>& x, const std::vector<double>& y, std::uint64_t k)
{
	std::uint64_t low = ordered_key(x.front() - y.back()), high = ordered_key(x.back() - y.front());
	while (low < high) {
		const std::uint64_t middle = low + (high - low) / 2;
		const difference_counts c = count_sorted(x, y, from_ordered_key(middle));
		if (c.below + c.equal >= k)
			high = middle;
		else
			low = middle + 1;
	}
	// A zero difference is found as -0, which equals it; a - a gives +0.
	return from_ordered_key(low) + 0.0;
}

// U's exact distribution for sets of m and n values without ties. The number of orders of the
// m + n values with U = u is the coefficient of q^u in the Gaussian binomial
// [m + n choose s]_q = prod over i = 1 .. s of (1 - q^(l + i)) / (1 - q^i), s the smaller size
// and l the larger: s factors of O(s l) each. The distribution is symmetric about m n / 2 and
// a factor only moves a coefficient upwards, so the coefficients up to m n / 2 are all that is
// counted. Each factor leaves the counts of [l + i choose i]_q, none negative; those below
// q^(l + 1) are sums without a difference, exact where a double holds them, and the rest lose
// little to the differences (doc/comparing.md gives the figure).
struct u_distribution {
	std::size_t smaller = 0, larger = 0;
	std::vector<double> at_most;  // at_most[u]: the orders with U <= u, for u up to m n / 2
	double orders = 1;            // all of them, C(m + n, m)
};

u_distribution count_u_distribution(std::size_t m, std::size_t n)
{
	u_distribution d;
	d.smaller = std::min(m, n);
	d.larger = std::max(m, n);
	const std::size_t s = d.smaller, l = d.larger;
	for (std::size_t i = 1; i <= s; ++i)
		d.orders = d.orders * static_cast<double>(l + i) / static_cast<double>(i);
	if (!std::isfinite(d.orders))
		throw std::overflow_error("the exact distribution of U for sets this large");
	const std::size_t top = s * l / 2;
	std::vector<double>& c = d.at_most;
	c.assign(top + 1, 0.0);
	c[0] = 1;
	for (std::size_t i = 1; i <= s; ++i) {
		// Times 1 - q^(l + i), from the top down so that each term takes the one below as it was.
		for (std::size_t k = top; k >= l + i; --k)
			c[k] -= c[k - (l + i)];
		// Divided by 1 - q^i: the series 1 + q^i + q^2i ..., a running sum of stride i.
		for (std::size_t k = i; k <= top; ++k)
			c[k] += c[k - i];
	}
	for (std::size_t k = 1; k <= top; ++k)
		c[k] += c[k - 1];
	return d;
}

// compare tests U and bounds the shift on sets of the same two sizes: the last distribution
// is kept, so that it is counted once (kelbo-sets runs on one thread).
const u_distribution& exact_distribution(std::size_t m, std::size_t n)
{
	static u_distribution last;
	if (last.at_most.empty() || last.smaller != std::min(m, n) || last.larger != std::max(m, n))
		last = count_u_distribution(m, n);
	return last;
}

// SciPy's rule for method "auto": the exact distribution where one set has at most 8 values
// and no two values of the pooled sets are equal.
bool exact_applies(std::size_t m, std::size_t n, bool ties)
{
	return (m <= 8 || n <= 8) && !ties;
}

}  // namespace

double median_of(std::vector<double> values)
{
	if (values.empty())
		throw std::invalid_argument("the median of no values");
	std::sort(values.begin(), values.end());
	const std::size_t n = values.size();
	if (n % 2)
		return values[n / 2];
	const double low = values[n / 2 - 1], high = values[n / 2];
	// Two figures near the largest double overflow their sum: then half of each.
	const double mean = (low + high) / 2;
	return std::isfinite(mean) ? mean : low / 2 + high / 2;
}

summary summarise(std::vector<double> values)
{
	summary s;
	s.runs = values.size();
	s.median = median_of(values);
	const auto [low, high] = std::minmax_element(values.begin(), values.end());
	s.minimum = *low;
	s.maximum = *high;
	return s;
}

std::optional<outlier_fences> outlier_fences_of(std::vector<double> seconds)
{
	if (seconds.size() < 5)
		return std::nullopt;
	const std::vector<double> s = sorted(std::move(seconds));
	// The quartile at fraction Q, interpolated between order statistics.
	const auto quartile = [&s](double q) {
		const double at = q * static_cast<double>(s.size() - 1);
		const auto low = static_cast<std::size_t>(std::floor(at));
		const std::size_t high = std::min(low + 1, s.size() - 1);
		return s[low] + (at - static_cast<double>(low)) * (s[high] - s[low]);
	};
	const double q1 = quartile(0.25), q3 = quartile(0.75);
	const double margin = std::max({1.5 * (q3 - q1), 0.01 * median_of(s), 0.015});
	return outlier_fences{q1 - margin, q3 + margin};
}

double exact_u_cdf(std::size_t m, std::size_t n, long long k)
{
	if (k < 0)
		return 0;
	const u_distribution& d = exact_distribution(m, n);
	const auto top = static_cast<unsigned long long>(d.at_most.size() - 1);
	const unsigned long long all = static_cast<unsigned long long>(m) * n, u = static_cast<unsigned long long>(k);
	if (u >= all)
		return 1;
	// Above the middle, from the symmetry: P(U <= u) = 1 - P(U >= u + 1) = 1 - P(U <= m n - u - 1).
	return u <= top ? d.at_most[u] / d.orders : 1 - d.at_most[all - u - 1] / d.orders;
}

difference_counts count_differences(const std::vector<double>& sorted_x, const std::vector<double>& sorted_y,
                                    double value)
{
	require_sorted(sorted_x);
	require_sorted(sorted_y);
	if (std::isnan(value))
		throw std::invalid_argument("differences counted against a value that is not a number");
	return count_sorted(sorted_x, sorted_y, value);
}

double kth_difference(const std::vector<double>& sorted_x, const std::vector<double>& sorted_y, std::uint64_t k)
{
	require_sorted(sorted_x);
	require_sorted(sorted_y);
	if (k < 1 || k > pair_count(sorted_x, sorted_y))
		throw std::out_of_range("a difference past the pairs of the sets");
	return kth_sorted(sorted_x, sorted_y, k);
}

u_test mann_whitney(const std::vector<double>& x, const std::vector<double>& y)
{
	if (x.empty() || y.empty())
		throw std::invalid_argument("a U test of an empty set");
	require_finite(x);
	require_finite(y);
	const double n1 = static_cast<double>(x.size()), n2 = static_cast<double>(y.size());
	const pooled_ranks r = rank(x, y);
	u_test t;
	t.u = r.rank_sum_x - n1 * (n1 + 1) / 2;
	const double larger = std::max(t.u, n1 * n2 - t.u);
	t.exact = exact_applies(x.size(), y.size(), r.tie_term != 0);
	double p;
	if (t.exact) {
		// Twice P(U >= larger), which the symmetry makes P(U <= m n - larger), of the lower half.
		const auto nearer = static_cast<std::size_t>(n1 * n2 - larger);
		const u_distribution& d = exact_distribution(x.size(), y.size());
		p = 2 * d.at_most[nearer] / d.orders;
	} else {
		const double n = n1 + n2;
		const double sd = std::sqrt(n1 * n2 / 12 * ((n + 1) - r.tie_term / (n * (n - 1))));
		// The normal tail as erfc, which keeps its digits where 1 - Phi(z) would round to 0;
		// every value the same: nothing tells the sets apart.
		p = sd > 0 ? std::erfc((larger - n1 * n2 / 2 - 0.5) / sd / std::sqrt(2.0)) : 1;
	}
	t.p = std::clamp(p, 0.0, 1.0);
	return t;
}

shift hodges_lehmann(const std::vector<double>& x, const std::vector<double>& y)
{
	if (x.empty() || y.empty())
		throw std::invalid_argument("a shift of an empty set");
	const std::vector<double> sx = sorted(x), sy = sorted(y);
	const std::uint64_t count = pair_count(sx, sy);
	shift s;
	s.estimate = count % 2 ? kth_sorted(sx, sy, count / 2 + 1)
	                       : (kth_sorted(sx, sy, count / 2) + kth_sorted(sx, sy, count / 2 + 1)) / 2;
	std::uint64_t k = 0;  // the largest k with P(U <= k - 1) <= 2.5 %
	if (exact_applies(sx.size(), sy.size(), any_ties(sx, sy))) {
		// The orders with U <= k - 1 at most a 40th of all, compared as 40 of them against all,
		// which is exact where a double holds the counts.
		const u_distribution& d = exact_distribution(sx.size(), sy.size());
		while (k < d.at_most.size() && 40 * d.at_most[k] <= d.orders)
			++k;
	} else {
		const double mean = static_cast<double>(count) / 2;
		const double sd = std::sqrt(static_cast<double>(count) * static_cast<double>(sx.size() + sy.size() + 1) / 12);
		// P(U <= k - 1) ~ Phi((k - 1 + 0.5 - mean) / sd) <= 2.5 %.
		const double normal_k = std::floor(mean + 0.5 - z_975 * sd);
		k = normal_k >= 1 ? static_cast<std::uint64_t>(normal_k) : 0;
	}
	if (k >= 1 && k <= count / 2) {
		s.lower = kth_sorted(sx, sy, k);
		s.upper = kth_sorted(sx, sy, count - k + 1);
	}
	return s;
}

speed_comparison compare_speeds(const std::vector<double>& a_seconds, const std::vector<double>& b_seconds)
{
	const auto logs = [](const std::vector<double>& seconds) {
		std::vector<double> l;
		l.reserve(seconds.size());
		for (double s : seconds)
			l.push_back(std::log(s));
		return l;
	};
	speed_comparison c;
	// A shift of A's log seconds against B's is the ratio of B's speed to A's.
	const shift s = hodges_lehmann(logs(a_seconds), logs(b_seconds));
	c.ratio = std::exp(s.estimate);
	c.medians = median_of(a_seconds) / median_of(b_seconds);
	c.test = mann_whitney(a_seconds, b_seconds);
	if (s.lower) {
		c.interval = ratio_interval{std::exp(*s.lower), std::exp(*s.upper)};
		c.different = *s.lower > 0 || *s.upper < 0;
	}
	return c;
}

std::optional<std::pair<double, double>> median_interval(std::vector<double> values)
{
	const std::size_t n = values.size();
	// The largest k with P(B <= k - 1) <= 2.5 % for B binomial of n and one half, from the
	// binomial coefficients C(n, j) added up in doubles scaled by 2^-scale, so that nothing
	// underflows however many runs: the sum below k, times 2^(scale - n), against 2.5 %.
	// k stays at most (n + 1) / 2, so that the interval's ends are never reversed.
	const auto limit_at = [n](long long scale) {
		const long long e = static_cast<long long>(n) - scale;
		return std::ldexp(0.025, static_cast<int>(std::clamp<long long>(e, -4096, 4096)));
	};
	double below = 0, term = 1;  // the sum of C(n, j) for j < k, and C(n, k), times 2^-scale
	long long scale = 0;
	double limit = limit_at(scale);
	std::size_t k = 0;
	while (2 * (k + 1) <= n + 1 && below + term <= limit) {
		below += term;
		term = term * static_cast<double>(n - k) / static_cast<double>(k + 1);
		++k;
		if (term > 0x1p512) {
			below = std::ldexp(below, -512);
			term = std::ldexp(term, -512);
			scale += 512;
			limit = limit_at(scale);
		}
	}
	if (k == 0)
		return std::nullopt;
	std::sort(values.begin(), values.end());
	return std::make_pair(values[k - 1], values[n - k]);
}

}  // namespace kelbo_sets
