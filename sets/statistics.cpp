#include "statistics.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kelbo_sets {

namespace {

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

// x - y as a double, also where the processor computes in wider registers (x87, whose
// FLT_EVAL_METHOD is 2): a difference compared here is the double that sorting them all would
// give, so that a shift which is a difference ties its own pair.
double difference(double x, double y)
{
#if FLT_EVAL_METHOD != 0
	const volatile double d = x - y;
	return d;
#else
	return x - y;
#endif
}

// x + y as a double, as difference is.
double sum(double x, double y)
{
#if FLT_EVAL_METHOD != 0
	const volatile double s = x + y;
	return s;
#else
	return x + y;
#endif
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
		while (first_at_most < n && difference(a, y[first_at_most]) > value)
			++first_at_most;
		first_below = std::max(first_below, first_at_most);
		while (first_below < n && difference(a, y[first_below]) >= value)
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
	std::uint64_t low = ordered_key(difference(x.front(), y.back())), high = ordered_key(difference(x.back(), y.front()));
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

// The Walsh sums x_i + x_j, i <= j, of a sorted set at or below a value: for each i, the j
// from i to the last whose sum is at most the value, a bound that only falls as i grows.
std::uint64_t walsh_sums_at_most(const std::vector<double>& x, double value)
{
	std::uint64_t count = 0;
	std::size_t end = x.size();  // one past the last j whose sum with x_i is at most the value
	for (std::size_t i = 0; i < x.size(); ++i) {
		while (end > i && sum(x[i], x[end - 1]) > value)
			--end;
		if (end <= i)
			break;
		count += end - i;
	}
	return count;
}

// The k-th smallest Walsh sum, found as kth_sorted finds a difference.
double kth_walsh_sum(const std::vector<double>& x, std::uint64_t k)
{
	std::uint64_t low = ordered_key(sum(x.front(), x.front())), high = ordered_key(sum(x.back(), x.back()));
	while (low < high) {
		const std::uint64_t middle = low + (high - low) / 2;
		if (walsh_sums_at_most(x, from_ordered_key(middle)) >= k)
			high = middle;
		else
			low = middle + 1;
	}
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
	std::vector<double> at_most;  // at_most[u]: the orders with U <= u, for u up to m n / 2
	double orders = 1;            // all of them, C(m + n, m)
};

u_distribution count_u_distribution(std::size_t m, std::size_t n)
{
	u_distribution d;
	const std::size_t s = std::min(m, n), l = std::max(m, n);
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

// SciPy's rule for method "auto": the exact distribution where one set has at most 8 values
// and no two values of the pooled sets are equal.
bool exact_applies(std::size_t m, std::size_t n, bool ties)
{
	return (m <= 8 || n <= 8) && !ties;
}

// A value of a sorted set, and how many times the set holds it.
struct value_group {
	double value = 0;
	double count = 0;
};

std::vector<value_group> groups_of(const std::vector<double>& sorted_values)
{
	std::vector<value_group> groups;
	for (const double v : sorted_values) {
		if (!groups.empty() && groups.back().value == v)
			++groups.back().count;
		else
			groups.push_back({v, 1});
	}
	return groups;
}

// The sum over groups of equal values of t^3 - t, t the group's size: what ties take from U's
// variance.
double tie_term_of(const std::vector<value_group>& groups)
{
	double term = 0;
	for (const value_group& g : groups)
		term += g.count * g.count * g.count - g.count;
	return term;
}

// Two sets sorted, with what every U test of X shifted against Y shares, counted once: each
// set's groups of equal values and their tie term, which no shift changes, and U's exact
// distribution where the exact test applies to a shift that ties no value of X with one of Y
// (one set of at most 8 values and no ties within either).
struct shiftable_sets {
	std::vector<double> x, y;
	std::vector<value_group> x_groups, y_groups;
	double within_tie_term = 0;
	std::optional<u_distribution> exact;
};

shiftable_sets prepare(const std::vector<double>& x, const std::vector<double>& y)
{
	if (x.empty() || y.empty())
		throw std::invalid_argument("a U test of an empty set");
	shiftable_sets s;
	s.x = sorted(x);
	s.y = sorted(y);
	pair_count(s.x, s.y);
	s.x_groups = groups_of(s.x);
	s.y_groups = groups_of(s.y);
	s.within_tie_term = tie_term_of(s.x_groups) + tie_term_of(s.y_groups);
	const bool ties_within = s.x_groups.size() < s.x.size() || s.y_groups.size() < s.y.size();
	if (exact_applies(s.x.size(), s.y.size(), ties_within))
		s.exact = count_u_distribution(s.x.size(), s.y.size());
	return s;
}

// The two-sided p of a U of the sets: from U's exact distribution, or by the normal
// approximation with the ties' term and a continuity correction of one half.
double p_of(const shiftable_sets& s, double u, double tie_term, bool exact)
{
	const double n1 = static_cast<double>(s.x.size()), n2 = static_cast<double>(s.y.size());
	const double larger = std::max(u, n1 * n2 - u);
	double p;
	if (exact) {
		// Twice P(U >= larger), which the symmetry makes P(U <= m n - larger), of the lower half.
		const auto nearer = static_cast<std::size_t>(n1 * n2 - larger);
		p = 2 * s.exact->at_most[nearer] / s.exact->orders;
	} else {
		const double n = n1 + n2;
		const double sd = std::sqrt(n1 * n2 / 12 * ((n + 1) - tie_term / (n * (n - 1))));
		// The normal tail as erfc, which keeps its digits where 1 - Phi(z) would round to 0;
		// every value tied: nothing tells the sets apart.
		p = sd > 0 ? std::erfc((larger - n1 * n2 / 2 - 0.5) / sd / std::sqrt(2.0)) : 1;
	}
	return std::clamp(p, 0.0, 1.0);
}

// What the ties of x - D with y add to the tie term: a group of a values of X and one of b
// values of Y that meet make one group of a + b, whose (a + b)^3 - (a + b) exceeds the two
// groups' own terms by 3 a b (a + b). A group of X meets the groups of Y whose difference from
// it is D: as X's value grows, they lie further along Y, so one pass finds them all.
double meeting_tie_term(const shiftable_sets& s, double d)
{
	double term = 0;
	std::size_t first = 0;
	for (const value_group& gx : s.x_groups) {
		while (first < s.y_groups.size() && difference(gx.value, s.y_groups[first].value) > d)
			++first;
		for (std::size_t k = first; k < s.y_groups.size() && difference(gx.value, s.y_groups[k].value) == d; ++k) {
			const double a = gx.count, b = s.y_groups[k].count;
			term += 3 * a * b * (a + b);
		}
	}
	return term;
}

// The test of X shifted by D against Y, its U and its ties counted from the differences
// x - y against D, the way the interval's candidate shifts are: at D = 0 it is the test of X
// against Y.
u_test test_at(const shiftable_sets& s, double d)
{
	const difference_counts c = count_sorted(s.x, s.y, d);
	u_test t;
	t.u = static_cast<double>(c.above) + static_cast<double>(c.equal) / 2;
	t.exact = c.equal == 0 && s.exact;
	const double ties = c.equal == 0 ? s.within_tie_term : s.within_tie_term + meeting_tie_term(s, d);
	t.p = p_of(s, t.u, ties, t.exact);
	return t;
}

// The shifts that the test does not reject. A shift D between two differences ties no value
// of X with one of Y: its U, the differences above D, counts down from m n to 0 as D grows,
// and its p rises as U nears m n / 2, so the shifts between differences that the test takes
// are those whose U is at least j and at most m n - j, for the smallest j that it takes: all
// above the j-th smallest difference and below the j-th largest. Those two differences are the
// interval's ends; at each, x - D ties y, U is halfway between its neighbours' and the ties
// shrink its variance, so the test at the end itself decides whether it belongs.
// Where the exact test applies between the differences, a difference inside or just outside
// may decide otherwise, as the normal approximation that a tie takes: of those, only 0 is
// decided by its own test (AT_ZERO), so that the interval holds 0 exactly when p is at least
// test_level: an interval that 0 would leave is cut there, on the side of U's lean, and one
// that it would join reaches out to it.
shift inverted_test(const shiftable_sets& s, const u_test& at_zero)
{
	const std::uint64_t count = pair_count(s.x, s.y);
	shift h;
	h.estimate = count % 2 ? kth_sorted(s.x, s.y, count / 2 + 1)
	                       : (kth_sorted(s.x, s.y, count / 2) + kth_sorted(s.x, s.y, count / 2 + 1)) / 2;
	const auto takes = [&s](std::uint64_t u) {
		return p_of(s, static_cast<double>(u), s.within_tie_term, s.exact.has_value()) >= test_level;
	};
	// U = m n / 2, rounded down, has p = 1: the search ends there at the latest.
	std::uint64_t low = 0, high = count / 2;
	while (low < high) {
		const std::uint64_t middle = low + (high - low) / 2;
		if (takes(middle))
			high = middle;
		else
			low = middle + 1;
	}
	if (low == 0) {
		h.unbounded = true;
		return h;
	}
	const double lower = kth_sorted(s.x, s.y, low), upper = kth_sorted(s.x, s.y, count - low + 1);
	const bool lower_in = test_at(s, lower).p >= test_level, upper_in = test_at(s, upper).p >= test_level;
	// Ends that are one difference leave no shift between differences: that one, or none.
	if (lower < upper)
		h.interval = interval_ends{lower, upper, lower_in, upper_in};
	else if (lower_in)
		h.interval = interval_ends{lower, upper, true, true};
	const bool zero_taken = at_zero.p >= test_level;
	const auto& i = h.interval;
	const bool zero_held = i && (i->lower < 0 || (i->lower == 0 && i->lower_closed)) &&
	                       (0 < i->upper || (i->upper == 0 && i->upper_closed));
	if (zero_taken && !zero_held) {
		if (!i)
			h.interval = interval_ends{0, 0, true, true};
		else if (0 < i->lower)
			h.interval = interval_ends{0, i->upper, true, i->upper_closed};
		else
			h.interval = interval_ends{i->lower, 0, i->lower_closed, true};
	} else if (!zero_taken && zero_held) {
		const bool leans_up = 2 * at_zero.u > static_cast<double>(count), above = i->upper > 0, below = i->lower < 0;
		if (above && (leans_up || !below))
			h.interval = interval_ends{0, i->upper, false, i->upper_closed};
		else if (below)
			h.interval = interval_ends{i->lower, 0, i->lower_closed, false};
		else
			h.interval.reset();
	}
	return h;
}

std::vector<double> logs_of(const std::vector<double>& seconds)
{
	std::vector<double> l;
	l.reserve(seconds.size());
	for (const double s : seconds)
		l.push_back(std::log(s));
	return l;
}

double mean_of(const std::vector<double>& values)
{
	double sum = 0;
	for (const double v : values)
		sum += v;
	return sum / static_cast<double>(values.size());
}

// The mean and the sample variance (over n - 1) of at least two values.
std::pair<double, double> mean_and_variance(const std::vector<double>& values)
{
	const double n = static_cast<double>(values.size()), mean = mean_of(values);
	double squares = 0;
	for (const double v : values)
		squares += (v - mean) * (v - mean);
	return {mean, squares / (n - 1)};
}

// The continued fraction of the incomplete beta function by the modified Lentz method,
// for x below (a + 1) / (a + b + 2), where it converges in a few dozen terms.
double beta_continued_fraction(double a, double b, double x)
{
	constexpr double tiny = 1e-300;
	const auto kept_from_zero = [](double v) { return std::fabs(v) < tiny ? tiny : v; };
	double c = 1, d = 1 / kept_from_zero(1 - (a + b) * x / (a + 1)), fraction = d;
	for (int m = 1; m <= 10000; ++m) {
		const double even = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
		d = 1 / kept_from_zero(1 + even * d);
		c = kept_from_zero(1 + even / c);
		fraction *= d * c;
		const double odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
		d = 1 / kept_from_zero(1 + odd * d);
		c = kept_from_zero(1 + odd / c);
		const double step = d * c;
		fraction *= step;
		if (std::fabs(step - 1) < 1e-16)
			break;
	}
	return fraction;
}

// The regularised incomplete beta function I_x(a, b), given x and 1 - x each as exactly as
// the caller has them.
double regularised_beta(double a, double b, double x, double one_less_x)
{
	if (x <= 0)
		return 0;
	if (one_less_x <= 0)
		return 1;
	const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
	                              b * std::log(one_less_x));
	if (x < (a + 1) / (a + b + 2))
		return front * beta_continued_fraction(a, b, x) / a;
	return 1 - front * beta_continued_fraction(b, a, one_less_x) / b;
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
	return test_at(prepare(x, y), 0.0);
}

shift hodges_lehmann(const std::vector<double>& x, const std::vector<double>& y)
{
	const shiftable_sets s = prepare(x, y);
	return inverted_test(s, test_at(s, 0.0));
}

speed_comparison compare_speeds(const std::vector<double>& a_seconds, const std::vector<double>& b_seconds)
{
	// A shift of A's log seconds against B's is the ratio of B's speed to A's; the log keeps
	// the seconds' order and their ties, so the test of the logs is the test of the seconds.
	const shiftable_sets s = prepare(logs_of(a_seconds), logs_of(b_seconds));
	speed_comparison c;
	c.method = "Hodges-Lehmann, the Mann-Whitney U test inverted";
	c.test = test_at(s, 0.0);
	const shift h = inverted_test(s, c.test);
	c.ratio = std::exp(h.estimate);
	c.medians = median_of(a_seconds) / median_of(b_seconds);
	if (h.interval)
		c.interval = ratio_interval{std::exp(h.interval->lower), std::exp(h.interval->upper), h.interval->lower_closed,
		                            h.interval->upper_closed};
	c.too_few_runs = h.unbounded;
	c.no_ratio_fits = !h.interval && !h.unbounded;
	c.different = c.test.p < test_level;
	return c;
}

double hodges_lehmann_location(const std::vector<double>& values)
{
	if (values.empty())
		throw std::invalid_argument("the location of no values");
	const std::vector<double> x = sorted(values);
	const std::uint64_t n = x.size(), count = n * (n + 1) / 2;
	// Halved one by one, as the averages themselves are: halving a double is exact.
	return count % 2 ? kth_walsh_sum(x, count / 2 + 1) / 2
	                 : (kth_walsh_sum(x, count / 2) / 2 + kth_walsh_sum(x, count / 2 + 1) / 2) / 2;
}

double student_t_upper_tail(double t, double df)
{
	if (!(df > 0) || std::isnan(t))
		throw std::invalid_argument("Student's t of no degrees of freedom");
	if (t < 0)
		return 1 - student_t_upper_tail(-t, df);
	// P(|T| > t) = I_x(df / 2, 1 / 2) with x = df / (df + t^2), 1 - x = t^2 / (df + t^2).
	const double t2 = t * t;
	return regularised_beta(df / 2, 0.5, df / (df + t2), t2 / (df + t2)) / 2;
}

double student_t_quantile_upper(double q, double df)
{
	if (!(q > 0 && q <= 0.5))
		throw std::invalid_argument("a quantile of Student's t outside its upper half");
	double high = 1;
	while (student_t_upper_tail(high, df) > q)
		high *= 2;
	// The smallest t whose tail is at most Q, halving over the doubles from 0 to HIGH in their
	// order, as kth_sorted does: to the last bit in at most 64 steps, where halving the doubles
	// themselves could loop for ever in wider registers (x87).
	std::uint64_t low_key = ordered_key(0.0), high_key = ordered_key(high);
	while (low_key < high_key) {
		const std::uint64_t middle = low_key + (high_key - low_key) / 2;
		if (student_t_upper_tail(from_ordered_key(middle), df) > q)
			low_key = middle + 1;
		else
			high_key = middle;
	}
	return from_ordered_key(high_key);
}

group_comparison compare_groups(const std::vector<std::vector<double>>& a_sets,
                                const std::vector<std::vector<double>>& b_sets)
{
	if (a_sets.size() < 2 || b_sets.size() < 2)
		throw std::invalid_argument("a comparison of groups of sets with fewer than 2 a side");
	const auto locations = [](const std::vector<std::vector<double>>& sets) {
		std::vector<double> l;
		for (const std::vector<double>& set : sets) {
			if (set.empty())
				throw std::invalid_argument("the location of an empty set");
			l.push_back(hodges_lehmann_location(logs_of(set)));
		}
		return l;
	};
	group_comparison g;
	g.method = "Welch's t on each set's Hodges-Lehmann location of its log seconds";
	g.a_locations = locations(a_sets);
	g.b_locations = locations(b_sets);
	const auto [a_mean, a_variance] = mean_and_variance(g.a_locations);
	const auto [b_mean, b_variance] = mean_and_variance(g.b_locations);
	const double a_share = a_variance / static_cast<double>(a_sets.size());
	const double b_share = b_variance / static_cast<double>(b_sets.size());
	const double difference = a_mean - b_mean, error = std::sqrt(a_share + b_share);
	g.ratio = std::exp(difference);
	// Sets alike to the last bit on both sides show no spread to judge a difference by.
	if (!(error > 0))
		return g;
	g.degrees_of_freedom = (a_share + b_share) * (a_share + b_share) /
	                       (a_share * a_share / static_cast<double>(a_sets.size() - 1) +
	                        b_share * b_share / static_cast<double>(b_sets.size() - 1));
	g.t = difference / error;
	g.p = std::min(1.0, 2 * student_t_upper_tail(std::fabs(g.t), g.degrees_of_freedom));
	const double half_width = student_t_quantile_upper(test_level / 2, g.degrees_of_freedom) * error;
	g.interval = ratio_interval{std::exp(difference - half_width), std::exp(difference + half_width), true, true};
	g.different = difference - half_width > 0 || difference + half_width < 0;
	return g;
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
