#!/usr/bin/env python3
"""Checks kelbo-sets' statistics, through its probe, on a table of cases: U and the two-sided
p-value against SciPy's scipy.stats.mannwhitneyu(x, y, alternative="two-sided",
method="auto"), whose defaults (use_continuity=True) are the ones kelbo-sets follows; the
Hodges-Lehmann shift and its 95 % interval against a direct computation from all pairwise
differences and the quantiles of U's distribution (counted exactly where the test is exact);
the counts of differences against a value against all the differences; the 95 % interval
of a set's median against scipy.stats.binom.

usage: statistics_check.py PROBE [EMULATOR WORD...]
"""
import collections
import math
import random
import statistics
import subprocess
import sys

try:
    import numpy
    from scipy import special, stats
except ImportError:
    print("SKIP: SciPy is not installed (Debian's python3-scipy)")
    sys.exit(77)

# A figure agrees within both: 1e-9 absolute, and 1e-9 of itself (1 % where it is subnormal,
# whose last bits a double no longer holds), so that a p of 1e-18 is checked as closely as 0.5.
ABSOLUTE = 1e-9
RELATIVE = 1e-9
RELATIVE_SUBNORMAL = 1e-2


def lognormal(count, median, seed, decimals=None):
    draw = random.Random(seed)
    values = [median * draw.lognormvariate(0, 0.05) for _ in range(count)]
    return [round(v, decimals) for v in values] if decimals is not None else values


# name: (x, y)
CASES = {
    "one_against_one": ([1.0], [2.0]),
    "tiny_two_against_three": ([1.0, 3.0], [2.0, 4.0, 5.0]),
    "equal_sets": ([4.1, 4.2, 4.3, 4.4, 4.5], [4.1, 4.2, 4.3, 4.4, 4.5]),
    "interleaved_small": ([1.0, 3.0, 5.0, 7.0], [2.0, 4.0, 6.0, 8.0]),
    "shifted_small_exact": ([4.08, 4.10, 4.12, 4.15, 4.18, 4.20], [3.30, 3.31, 3.35, 3.36, 3.40, 3.42]),
    "shifted_eight_exact": ([2.0 + 0.01 * i for i in range(8)], [2.055 + 0.013 * i for i in range(8)]),
    "eight_against_fourteen_exact": ([1.0 + 0.1 * i for i in range(8)], [0.553 + 0.07 * i for i in range(14)]),
    "nine_against_nine_normal": ([1.0 + 0.1 * i for i in range(9)], [1.05 + 0.1 * i for i in range(9)]),
    "ties_in_hundredths": ([0.30, 0.31, 0.31, 0.32, 0.30, 0.34, 0.31], [0.31, 0.33, 0.33, 0.32, 0.34, 0.33, 0.32]),
    "ties_across_sets_large": ([round(4.0 + 0.01 * ((7 * i) % 13), 2) for i in range(20)],
                               [round(4.05 + 0.01 * ((5 * i) % 11), 2) for i in range(30)]),
    "large_shifted_one_percent": ([10.0 + 0.013 * ((17 * i) % 29) for i in range(40)],
                                  [10.1 + 0.013 * ((11 * i) % 31) for i in range(40)]),
    "all_values_the_same": ([4.08] * 5, [4.08] * 6),
    # Fully apart: p is 7.07e-18, which 1 - Phi(z) rounds to 0; apart by 960 each, p is
    # subnormal, below SciPy's normal tail (0 there).
    "separated_fifty": ([2.0 + 0.01 * i for i in range(50)], [1.0 + 0.01 * i for i in range(50)]),
    "separated_nine_hundred_sixty": ([3.0 + 0.001 * i for i in range(960)], [1.0 + 0.001 * i for i in range(960)]),
    # Hundreds of runs a side, every difference's order statistic selected without forming
    # them: ties in hundredths (many differences exactly 0 where the sets are alike), and full
    # precision across 0.
    "hundredths_three_hundred_against_four_hundred": (lognormal(300, 2.0, 300, 2), lognormal(400, 2.0 / 1.01, 400, 2)),
    "hundredths_alike_four_hundred": (lognormal(400, 2.0, 41, 2), lognormal(400, 2.0, 42, 2)),
    "no_ties_five_hundred_against_four_hundred_fifty": (lognormal(500, 2.0, 500), lognormal(450, 2.0, 450)),
    # Exact with one set far larger: U's distribution of 8 against 300, and its tail at
    # U = 0, 2 / C(308, 8) = 1.1e-15.
    "eight_against_three_hundred_exact": (lognormal(8, 2.0 * 1.06, 18), lognormal(300, 2.0, 301)),
    "three_hundred_against_eight_separated_exact": (lognormal(300, 3.0, 302), lognormal(8, 2.0, 9)),
}

# The differences of a case counted against values: a difference itself where many are equal
# (in hundredths), zero, and values past either end.
COUNTED = [
    ("hundredths_three_hundred_against_four_hundred", lambda d: [d[len(d) // 2], d[7], 0.0, d[0] - 1, d[-1] + 1]),
    ("no_ties_five_hundred_against_four_hundred_fifty", lambda d: [d[len(d) // 3], d[-1], d[0], 0.0]),
    ("ties_in_hundredths", lambda d: [d[0], d[-1], -0.0, 0.01]),
]

# The sizes of sets whose median's interval is checked: none below 6, and past 1074, where
# 2^-n is below the smallest double.
MEDIAN_SIZES = [5, 6, 10, 1074, 1075, 1500, 100000]


def u_frequencies(m, n):
    """How many orders of m and n values give each U, by Mann and Whitney's recurrence over
    the largest value, an x or a y: f(j, w, u) = f(j - 1, w, u - w) + f(j, w - 1, u)."""
    f = [numpy.zeros(m * n + 1, dtype=numpy.int64) for _ in range(m + 1)]
    for row in f:
        row[0] = 1
    for w in range(1, n + 1):
        for j in range(1, m + 1):
            f[j][w:] += f[j - 1][: m * n + 1 - w]
    counts = [int(v) for v in f[m]]
    assert sum(counts) == math.comb(m + n, m), "the counts overflowed 64 bits"
    return counts


def hodges_lehmann(x, y, exact):
    d = sorted(a - b for a in x for b in y)
    estimate = statistics.median(d)
    m, n, count = len(x), len(y), len(d)
    if exact:
        counts = u_frequencies(m, n)
        total = sum(counts)
        k, below = 0, 0
        while 40 * (below + counts[k]) <= total:
            below += counts[k]
            k += 1
    else:
        k = math.floor(count / 2 + 0.5 + stats.norm.ppf(0.025) * math.sqrt(count * (m + n + 1) / 12))
    if k < 1:
        return estimate, math.nan, math.nan
    return estimate, d[k - 1], d[count - k]


def deep_normal_tail(x, y):
    """The two-sided p of the normal approximation from the logarithm of the tail, for where
    SciPy's own tail underflows to 0."""
    m, n = len(x), len(y)
    u = sum(1.0 if a > b else 0.5 if a == b else 0.0 for a in x for b in y)
    ties = sum(t ** 3 - t for t in collections.Counter(x + y).values())
    sd = math.sqrt(m * n / 12 * ((m + n + 1) - ties / ((m + n) * (m + n - 1))))
    z = (max(u, m * n - u) - m * n / 2 - 0.5) / sd
    return 2 * math.exp(special.log_ndtr(-z))


def close(a, b):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    relative = RELATIVE_SUBNORMAL if 0 < abs(b) < sys.float_info.min else RELATIVE
    return abs(a - b) <= ABSOLUTE and abs(a - b) <= relative * abs(b)


def median_interval(n):
    """The k-th smallest and largest of 1 .. n: k the largest with P(B <= k - 1) <= 2.5 %, B
    binomial of n and one half, which is the smallest j with P(B <= j) above it."""
    j = max(int(stats.binom.ppf(0.025, n, 0.5)) - 2, 0)
    while stats.binom.cdf(j, n, 0.5) <= 0.025:
        j += 1
    return (float(j), float(n - j + 1)) if j >= 1 else (math.nan, math.nan)


def main():
    probe = sys.argv[2:] + [sys.argv[1]]
    lines = "".join(" ".join(map(repr, x)) + " | " + " ".join(map(repr, y)) + "\n" for x, y in CASES.values())
    for n in MEDIAN_SIZES:
        values = [float(v) for v in range(1, n + 1)]
        random.Random(n).shuffle(values)
        lines += "median " + " ".join(map(repr, values)) + "\n"
    counted = []
    for name, values_of in COUNTED:
        x, y = CASES[name]
        differences = sorted(a - b for a in x for b in y)
        for v in values_of(differences):
            counted.append((name, v, (sum(d < v for d in differences), sum(d == v for d in differences),
                                      sum(d > v for d in differences))))
            lines += f"count {v!r} " + " ".join(map(repr, x)) + " | " + " ".join(map(repr, y)) + "\n"
    out = subprocess.run(probe, input=lines, capture_output=True, text=True, check=True).stdout.split("\n")
    failures = 0
    print(f"{'case':48} {'U':>6} {'p (kelbo-sets)':>24} {'p (SciPy)':>24} method  HL shift and 95 % interval")
    for (name, (x, y)), line in zip(CASES.items(), out):
        u, p, exact, estimate, lower, upper = (float(v) for v in line.split())
        scipy = stats.mannwhitneyu(x, y, alternative="two-sided", method="auto")
        ties = len(set(x + y)) < len(x + y)
        expected_exact = (len(x) <= 8 or len(y) <= 8) and not ties
        # Every value the same: SciPy's normal approximation divides by a spread of 0 and
        # gives nan; nothing tells such sets apart, and kelbo-sets says p = 1.
        expected_p = 1.0 if math.isnan(scipy.pvalue) else scipy.pvalue
        if expected_p == 0 and not expected_exact:
            expected_p = deep_normal_tail(x, y)
        want = hodges_lehmann(x, y, expected_exact)
        ok = (close(u, scipy.statistic) and close(p, expected_p) and bool(exact) == expected_exact
              and all(close(a, b) for a, b in zip((estimate, lower, upper), want)))
        print(f"{name:48} {u:6g} {p:24.17g} {scipy.pvalue:24.17g} {'exact' if exact else 'normal':7} "
              f"{estimate:.6g} [{lower:.6g}, {upper:.6g}]{'' if ok else '  FAIL'}")
        if not ok:
            failures += 1
            print(f"  want U {scipy.statistic}, p {expected_p!r}, exact {expected_exact}, HL {want}")
    print(f"\n{'runs':>8}  median's 95 % interval (kelbo-sets)  (scipy.stats.binom)")
    for n, line in zip(MEDIAN_SIZES, out[len(CASES):]):
        got = tuple(float(v) for v in line.split())
        want = median_interval(n)
        ok = len(got) == 2 and all(close(a, b) for a, b in zip(got, want))
        print(f"{n:8}  {str(got):34}  {want}{'' if ok else '  FAIL'}")
        failures += not ok
    print(f"\n{'case':48} {'value':>22}  below, equal, above (kelbo-sets)  (all differences)")
    for (name, v, want), line in zip(counted, out[len(CASES) + len(MEDIAN_SIZES):]):
        got = tuple(int(c) for c in line.split())
        ok = got == want
        print(f"{name:48} {v:22.17g}  {str(got):33}  {want}{'' if ok else '  FAIL'}")
        failures += not ok
    if len(out) < len(CASES) + len(MEDIAN_SIZES) + len(counted):
        print("FAIL: the probe answered fewer cases than it was given")
        failures += 1
    sys.exit(1 if failures else 0)


main()
