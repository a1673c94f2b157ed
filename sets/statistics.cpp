#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

// How many arrangements of m values of one set among n of the other give each U, 0 to m n:
// f(j, n, k) = f(j - 1, n, k - n) + f(j, n - 1, k), built up over n for every j <= m.
std::vector<double> u_frequencies(std::size_t m, std::size_t n)
{
	if (m > n)
		std::swap(m, n);
	const std::size_t top = m * n;
	// f[j][k] for the current n; with no values of the other set, only U = 0.
	std::vector<std::vector<double>> f(m + 1, std::vector<double>(top + 1, 0.0));
	for (auto& row : f)
		row[0] = 1;
	for (std::size_t width = 1; width <= n; ++width)
		for (std::size_t j = 1; j <= m; ++j)
			// f(j - 1, width) is already this width's; f(j, width - 1) is still in f[j].
			for (std::size_t k = j * width; k >= width; --k) {
				f[j][k] += f[j - 1][k - width];
				if (k == width)
					break;
			}
	return f[m];
}

}  // namespace

double median_of(std::vector<double> values)
{
	if (values.empty())
		throw std::invalid_argument("the median of no values");
	std::sort(values.begin(), values.end());
	const std::size_t n = values.size();
	return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

double exact_u_cdf(std::size_t m, std::size_t n, long long k)
{
	if (k < 0)
		return 0;
	const std::vector<double> f = u_frequencies(m, n);
	double below = 0, total = 0;
	for (std::size_t u = 0; u < f.size(); ++u) {
		total += f[u];
		if (static_cast<long long>(u) <= k)
			below += f[u];
	}
	return below / total;
}

u_test mann_whitney(const std::vector<double>& x, const std::vector<double>& y)
{
	if (x.empty() || y.empty())
		throw std::invalid_argument("a U test of an empty set");
	const double n1 = static_cast<double>(x.size()), n2 = static_cast<double>(y.size());
	const pooled_ranks r = rank(x, y);
	u_test t;
	t.u = r.rank_sum_x - n1 * (n1 + 1) / 2;
	const double larger = std::max(t.u, n1 * n2 - t.u);
	t.exact = (x.size() <= 8 || y.size() <= 8) && r.tie_term == 0;
	double p;
	if (t.exact) {
		// P(U >= larger), from the symmetry of the distribution.
		const auto complement = static_cast<long long>(n1 * n2 - larger);
		p = 2 * exact_u_cdf(x.size(), y.size(), complement);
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
	std::vector<double> d;
	d.reserve(x.size() * y.size());
	for (double a : x)
		for (double b : y)
			d.push_back(a - b);
	if (d.empty())
		throw std::invalid_argument("a shift of an empty set");
	std::sort(d.begin(), d.end());
	shift s;
	s.estimate = median_of(d);
	const std::size_t m = x.size(), n = y.size(), count = d.size();
	const bool ties = rank(x, y).tie_term != 0;
	long long k = 0;  // the largest k with P(U <= k - 1) <= 2.5 %
	if ((m <= 8 || n <= 8) && !ties) {
		const std::vector<double> f = u_frequencies(m, n);
		double total = 0;
		for (double v : f)
			total += v;
		double below = 0;
		while (static_cast<std::size_t>(k) < f.size() && (below + f[k]) / total <= 0.025)
			below += f[k++];
	} else {
		const double mean = static_cast<double>(count) / 2;
		const double sd = std::sqrt(static_cast<double>(count) * static_cast<double>(m + n + 1) / 12);
		// P(U <= k - 1) ~ Phi((k - 1 + 0.5 - mean) / sd) <= 2.5 %.
		k = static_cast<long long>(std::floor(mean + 0.5 - z_975 * sd));
	}
	if (k >= 1 && static_cast<std::size_t>(k) <= count / 2) {
		s.lower = d[k - 1];
		s.upper = d[count - k];
	}
	return s;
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
