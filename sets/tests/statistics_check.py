#!/usr/bin/env python3
"""Checks kelbo-sets' statistics, through its probe, on tables of cases:

- U and the two-sided p-value against SciPy's scipy.stats.mannwhitneyu(x, y,
  alternative="two-sided", method="auto"), whose defaults (use_continuity=True) are the ones
  kelbo-sets follows;
- the Hodges-Lehmann shift against the median of all pairwise differences, and its interval
  against a direct inversion of the test: SciPy's test of x shifted by each candidate shift d
  against y, on ranks that order x_i - d against y_j as the difference x_i - y_j stands against
  d (every distinct difference, and every gap between two, for small sets; those near the ends,
  around 0 and a sample of the rest for large ones), each accepted exactly where the reported
  interval holds it;
- compare_speeds on seconds: p below 5 % exactly where its interval holds no ratio of 1, on a
  table and on pairs drawn log-normal in hundredths as kelbo prints them;
- a set's Hodges-Lehmann location against the median of all its Walsh averages;
  compare_groups against scipy.stats.ttest_ind(equal_var=False) on each set's location of its
  log seconds, the Welch-Satterthwaite degrees of freedom and scipy.stats.t's quantile;
  Student's t tail and quantile against scipy.stats.t;
- the counts of differences against a value against all the differences; the 95 % interval
  of a set's median against scipy.stats.binom.

usage: statistics_check.py PROBE [EMULATOR WORD...]
"""
import bisect
import collections
import functools
import math
import random
import statistics
import subprocess
import sys
import warnings

try:
    from scipy import special, stats
except ImportError:
    print("SKIP: SciPy is not installed (Debian's python3-scipy)")
    sys.exit(77)

# A figure agrees within both: 1e-9 absolute, and 1e-9 of itself (1 % where it is subnormal,
# whose last bits a double no longer holds), so that a p of 1e-18 is checked as closely as 0.5.
ABSOLUTE = 1e-9
RELATIVE = 1e-9
RELATIVE_SUBNORMAL = 1e-2
LEVEL = 0.05


def lognormal(count, median, seed, decimals=None, sigma=0.05):
    draw = random.Random(seed)
    values = [median * draw.lognormvariate(0, sigma) for _ in range(count)]
    return [round(v, decimals) for v in values] if decimals is not None else values


# The problem that the inversion mends: in hundredths, U = 18.0, p = 0.0149, 14 of the 100
# differences of the log seconds exactly 0, and the interval's upper end one of them: an
# interval of the k-th differences, 0.970-1.000, held a ratio of 1 beside p < 0.05.
TIED_AT_ONE = ([1.01, 1.01, 1.01, 0.98, 1.03, 1.04, 0.98, 1.01, 1.0, 1.0],
               [1.02, 1.04, 1.01, 1.04, 1.01, 1.03, 1.03, 1.02, 1.03, 1.04])
A = [2.00, 2.02, 2.04, 2.06, 2.08, 2.10, 2.12, 2.14, 2.16, 2.18]


def logs(values):
    return [math.log(v) for v in values]


def tied_at_zero_exact(m, n, shift, seed):
    """M values drawn normal about SHIFT against N about 0, in millionths, one of them equal
    to one of the first: no ties within a set, one across, at the difference 0."""
    draw = random.Random(seed)
    x = [round(draw.gauss(shift, 1), 6) for _ in range(m)]
    return x, [round(draw.gauss(0, 1), 6) for _ in range(n - 1)] + [x[0]]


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
    # Ties at the interval's ends. The log seconds of the problem above: the upper end is the
    # difference 0, where p < 0.05, so it is open.
    "tied_at_zero_upper_end_open": (logs(TIED_AT_ONE[0]), logs(TIED_AT_ONE[1])),
    # A against A / 1.03 in hundredths: the lower end is the difference 0, where p = 0.058,
    # so it is closed and holds 0.
    "tied_at_zero_lower_end_closed": (logs(A), logs([round(s / 1.03, 2) for s in A])),
    # Whole numbers, many differences equal at each end: the ends' p with the ties of a group
    # of x meeting a group of y.
    "whole_numbers_ties_at_both_ends": ([1.0, 1, 2, 2, 2, 3, 3, 4, 5, 5, 6], [3.0, 3, 4, 4, 5, 5, 5, 6, 7, 7, 8, 9]),
    # Every value of each set the same: the shifts the test takes are one difference alone.
    "one_value_a_side": ([2.0] * 10, [1.0] * 10),
    # 45 equal values against 9 of them and one more: the test rejects 0, and every other
    # shift, since no shift makes the two sets alike: the sets differ in shape.
    "no_shift_fits": ([0.0] * 45, [0.0] * 9 + [0.05]),
    # The exact test between the differences, the normal approximation with the tie at each
    # end: 5 against 5, one difference tied at each end.
    "five_against_five_exact_gaps": ([1.0, 2.0, 3.0, 4.0, 5.0], [3.5, 4.5, 5.5, 6.5, 7.0]),
    # 2 against 40, exact between the differences, where those about 0 are rejected (p below
    # 5 %) but 0 itself, a tie, takes the normal approximation and p = 0.0513: the interval
    # reaches out to 0, closed there.
    "tied_at_zero_exact_between_reaches_zero": tied_at_zero_exact(2, 40, 1.4, 32),
}

# compare_speeds of seconds: (A, B, the interval's expected ends as (value, closed) where the
# end is a ratio of exactly 1, else None)
SPEEDS = {
    "tied_at_one_is_different": (TIED_AT_ONE[0], TIED_AT_ONE[1], (None, (1.0, False))),
    "tied_at_one_holds_one": (A, [round(s / 1.03, 2) for s in A], ((1.0, True), None)),
    "known_ratio": (A, [round(s / 1.25, 2) for s in A], (None, None)),
    "same_figures": (A, list(reversed(A)), (None, None)),
    "three_against_three": ([2.0, 2.1, 2.2], [1.0, 1.1, 1.2], (None, None)),
    "no_ratio_fits": ([0.55] * 45, [0.55] * 9 + [0.58], (None, None)),
}

# Pairs of sets of 10 runs drawn log-normal, rounded to hundredths: (median, CV, shift, seed)
RANDOM_SPEEDS = [(median, cv, shift, seed) for median in (0.55, 2.0) for cv in (0.015, 0.03)
                 for shift in (1.0, 1.01, 1.02, 1.05) for seed in range(12)]
# Of those, the ones whose interval is also checked by the direct inversion.
INVERTED_RANDOM = 40


def random_pair(median, cv, shift, seed):
    draw = random.Random(f"{median} {cv} {shift} {seed}")
    sigma = math.sqrt(math.log(1 + cv * cv))
    a = [round(median * draw.lognormvariate(0, sigma), 2) for _ in range(10)]
    b = [round(median / shift * draw.lognormvariate(0, sigma), 2) for _ in range(10)]
    return a, b


# Sets whose Hodges-Lehmann location is checked: one value, two, ties in hundredths, an
# outlier, an even and an odd number of Walsh averages, many values.
LOCATIONS = {
    "one": [2.4],
    "two": [2.4, 2.6],
    "three_tied": [2.4, 2.4, 2.41],
    "ten_with_an_outlier": [0.8, 0.8, 0.81, 0.8, 0.79, 1.4, 0.8, 0.8, 0.81, 0.8],
    "logs_in_hundredths": logs(lognormal(10, 0.55, 70, 2, 0.015)),
    "eleven_apart": [float(v) for v in range(11)],
    "hundreds_no_ties": lognormal(700, 2.0, 71),
    "hundreds_in_hundredths": lognormal(701, 2.0, 72, 2),
}


def walsh_location(values):
    return statistics.median((values[i] + values[j]) / 2 for i in range(len(values)) for j in range(i, len(values)))


# compare_groups: (A's sets, B's sets)
GROUPS = {
    "three_against_three_drifting": ([lognormal(10, 0.88, 1, 2, 0.02), lognormal(10, 0.85, 2, 2, 0.02),
                                      lognormal(10, 0.80, 3, 2, 0.02)],
                                     [lognormal(10, 0.80, 4, 2, 0.02), lognormal(10, 0.80, 5, 2, 0.02),
                                      lognormal(10, 0.81, 6, 2, 0.02)]),
    # One set with a run of 1.4 s among runs of 0.80 s: its location stays at 0.80 s.
    "an_outlier_in_a_set": ([LOCATIONS["ten_with_an_outlier"], [0.8] * 9 + [0.79], [0.81] + [0.8] * 9],
                            [[0.78] * 5 + [0.79] * 5, [0.79] * 10, [0.78] * 4 + [0.79] * 6]),
    "two_against_two_apart": ([lognormal(10, 2.0, 7, 2), lognormal(10, 2.02, 8, 2)],
                              [lognormal(10, 1.6, 9, 2), lognormal(10, 1.61, 10, 2)]),
    "two_against_five": ([lognormal(12, 1.2, 11, 2), lognormal(8, 1.22, 12, 2)],
                         [lognormal(10, 1.19, 13 + i, 2) for i in range(5)]),
    # One side's sets alike: its spread is 0, the degrees of freedom the other side's.
    "one_side_alike": ([[2.40] * 10, [2.40] * 10, [2.40] * 10],
                       [lognormal(10, 2.3, 20, 2), lognormal(10, 2.32, 21, 2), lognormal(10, 2.28, 22, 2)]),
    # Both sides alike: no spread to judge by, no interval.
    "both_sides_alike": ([[2.40] * 10, [2.40] * 10], [[2.50] * 6, [2.50] * 6]),
}

# Student's t: (t, degrees of freedom, upper tail of the quantile)
STUDENT = [(t, df, q) for df in (1, 1.5, 2, 2.7, 4, 7.3, 10, 30, 120, 1000)
           for t, q in ((0.0, 0.4), (0.6, 0.25), (2.1, 0.025), (12.7, 0.005), (60.0, 0.0005))]
# SciPy 1.10's quantile of Student's t (stdtrit) stops its search within about 1e-9 of the
# root, where its own tail says 2e-10 more than it was asked: a quantile is checked by
# SciPy's tail of it, to 1e-11, and against SciPy's quantile to 1e-8.
QUANTILE_BY_TAIL = 1e-11
QUANTILE = 1e-8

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


def expected_test(x, y):
    """SciPy's U, p and method for x against y, p = 1 where every value is the same."""
    scipy = stats.mannwhitneyu(x, y, alternative="two-sided", method="auto")
    exact = (len(x) <= 8 or len(y) <= 8) and len(set(x + y)) == len(x + y)
    # Every value the same: SciPy's normal approximation divides by a spread of 0 and gives
    # nan; nothing tells such sets apart, and kelbo-sets says p = 1.
    p = 1.0 if math.isnan(scipy.pvalue) else scipy.pvalue
    if p == 0 and not exact:
        p = deep_normal_tail(x, y)
    return scipy.statistic, p, exact


def shifted_p(x, y, sign):
    """SciPy's p of x shifted by d against y, where SIGN(v) is the sign of the difference v
    less d: x_i - d stands against y_j as x_i - y_j against d, and the pooled values are
    ranked by that order, equal ones tied."""
    items = [(v, 0) for v in x] + [(v, 1) for v in y]

    def order(p, q):
        if p[1] == q[1]:
            return (p[0] > q[0]) - (p[0] < q[0])
        return sign(p[0] - q[0]) if p[1] == 0 else -sign(q[0] - p[0])

    ranked = sorted(items, key=functools.cmp_to_key(order))
    ranks, rank = ([], []), 0
    for i, item in enumerate(ranked):
        if i == 0 or order(ranked[i - 1], item) != 0:
            rank += 1
        ranks[item[1]].append(float(rank))
    p = stats.mannwhitneyu(ranks[0], ranks[1], alternative="two-sided", method="auto").pvalue
    return 1.0 if math.isnan(p) else p


def check_inversion(x, y, reported, sample_seed):
    """Whether the test accepts each candidate shift exactly where REPORTED holds it:
    (lower, upper, lower_closed, upper_closed, kind), kind 0 an interval, 1 unbounded, 2 none.
    Returns the disagreements."""
    lower, upper, lower_closed, upper_closed, kind = reported
    d = sorted(set(a - b for a in x for b in y))
    # Candidates: ("gap", i) between d[i - 1] and d[i] (i = 0 below all, len(d) above all), and
    # ("at", i), d[i] itself.
    if len(d) <= 400:
        wanted = range(len(d) + 1)
    else:
        near = set()
        for end in (lower, upper, 0.0):
            if not math.isnan(end):
                at = bisect.bisect_left(d, end)
                near.update(range(max(at - 4, 0), min(at + 5, len(d) + 1)))
        near.update(random.Random(sample_seed).sample(range(len(d) + 1), 30))
        near.update({0, len(d)})
        wanted = sorted(near)
    if kind == 0 and not (lower in d and upper in d):
        return [f"an end {lower!r} or {upper!r} is no difference"]

    def holds_gap(i):
        if kind != 0:
            return kind == 1
        below = d[i - 1] if i > 0 else -math.inf
        above = d[i] if i < len(d) else math.inf
        return below >= lower and above <= upper

    def holds_point(v):
        if kind != 0:
            return kind == 1
        return ((lower < v or (v == lower and lower_closed)) and (v < upper or (v == upper and upper_closed)))

    # Where the exact test applies between the differences, a tie takes the normal
    # approximation and may decide otherwise than its neighbours: only the ends and 0 must
    # agree there, and where 0 is an end that the shifts about it do not reach, the interval
    # reaches out to it over the gaps between.
    exact_between = (len(x) <= 8 or len(y) <= 8) and len(set(x)) == len(x) and len(set(y)) == len(y)
    decided = {lower, upper, 0.0}
    gaps = {i: shifted_p(x, y, lambda v, i=i: 1 if i < len(d) and v >= d[i] else -1) >= LEVEL for i in wanted}
    taken = [i for i, yes in gaps.items() if yes]
    # The gap whose upper bound is d[i] lies below 0 when d[i] <= 0, above it when d[i - 1] >= 0.
    bridged = set()
    if exact_between and kind == 0 and taken and 0.0 in (lower, upper):
        bridged = {i for i in wanted if (i < min(taken) and i > 0 and d[i - 1] >= 0.0)
                   or (i > max(taken) and i < len(d) and d[i] <= 0.0)}
    wrong, left_out = [], 0
    for i in wanted:
        if gaps[i] != holds_gap(i):
            if i in bridged:
                left_out += 1
            else:
                wrong.append(f"the gap below difference {i} ({d[i] if i < len(d) else 'none'})")
        if i < len(d):
            point_sign = (lambda v, at=d[i]: (v > at) - (v < at))
            if (shifted_p(x, y, point_sign) >= LEVEL) != holds_point(d[i]):
                if exact_between and d[i] not in decided:
                    left_out += 1
                else:
                    wrong.append(f"the difference {d[i]!r}")
    return wrong, left_out


def interval_text(lower, upper, lower_closed, upper_closed, kind):
    if kind == 1:
        return "unbounded"
    if kind == 2:
        return "no shift fits"
    return f"{'[' if lower_closed else '('}{lower:.6g}, {upper:.6g}{']' if upper_closed else ')'}"


def median_interval(n):
    """The k-th smallest and largest of 1 .. n: k the largest with P(B <= k - 1) <= 2.5 %, B
    binomial of n and one half, which is the smallest j with P(B <= j) above it."""
    j = max(int(stats.binom.ppf(0.025, n, 0.5)) - 2, 0)
    while stats.binom.cdf(j, n, 0.5) <= 0.025:
        j += 1
    return (float(j), float(n - j + 1)) if j >= 1 else (math.nan, math.nan)


def numbers(values):
    return " ".join(map(repr, values))


def two_sets(x, y):
    return numbers(x) + " | " + numbers(y)


class Check:
    """The probe's lines, asked all at once, and the failures counted as they are read."""

    def __init__(self):
        self.lines, self.failures = [], 0

    def ask(self, line):
        self.lines.append(line)

    def answers(self, probe):
        out = subprocess.run(probe, input="".join(line + "\n" for line in self.lines), capture_output=True, text=True,
                             check=True).stdout.split("\n")
        if len(out) < len(self.lines):
            print("FAIL: the probe answered fewer lines than it was asked")
            self.failures += 1
        return iter(out)

    def result(self, ok, text):
        print(text + ("" if ok else "  FAIL"))
        self.failures += not ok
        return ok


def main():
    probe = sys.argv[2:] + [sys.argv[1]]
    check = Check()
    for x, y in CASES.values():
        check.ask(two_sets(x, y))
    for a, b, _ in SPEEDS.values():
        check.ask("speeds " + two_sets(a, b))
    pairs = [random_pair(*drawn) for drawn in RANDOM_SPEEDS]
    for a, b in pairs:
        check.ask("speeds " + two_sets(a, b))
        check.ask(two_sets(logs(a), logs(b)))
    for values in LOCATIONS.values():
        check.ask("location " + numbers(values))
    for a_sets, b_sets in GROUPS.values():
        check.ask("groups " + " ; ".join(map(numbers, a_sets)) + " | " + " ; ".join(map(numbers, b_sets)))
    for t, df, q in STUDENT:
        check.ask(f"student {t!r} {df!r} {q!r}")
    for n in MEDIAN_SIZES:
        values = [float(v) for v in range(1, n + 1)]
        random.Random(n).shuffle(values)
        check.ask("median " + numbers(values))
    counted = []
    for name, values_of in COUNTED:
        x, y = CASES[name]
        differences = sorted(a - b for a in x for b in y)
        for v in values_of(differences):
            counted.append((name, v, (sum(d < v for d in differences), sum(d == v for d in differences),
                                      sum(d > v for d in differences))))
            check.ask(f"count {v!r} " + two_sets(x, y))
    out = check.answers(probe)

    print(f"{'case':48} {'U':>6} {'p (kelbo-sets)':>24} {'p (SciPy)':>24} method  shift, and the shifts the test takes")
    for seed, ((name, (x, y)), line) in enumerate(zip(CASES.items(), out)):
        fields = line.split()
        u, p, exact, estimate, lower, upper = (float(v) for v in fields[:6])
        lower_closed, upper_closed, kind = (int(v) for v in fields[6:9])
        want_u, want_p, want_exact = expected_test(x, y)
        wrong, left_out = check_inversion(x, y, (lower, upper, lower_closed, upper_closed, kind), seed)
        # The property: p below the level exactly where the shifts the test takes hold no 0.
        holds_zero = kind == 1 or kind == 0 and (lower < 0 < upper or (lower == 0 and lower_closed) or
                                                 (upper == 0 and upper_closed))
        ok = (close(u, want_u) and close(p, want_p) and bool(exact) == want_exact
              and close(estimate, statistics.median(a - b for a in x for b in y)) and not wrong
              and (p < LEVEL) == (not holds_zero))
        check.result(ok, f"{name:48} {u:6g} {p:24.17g} {want_p:24.17g} {'exact' if exact else 'normal':7} "
                         f"{estimate:.6g} {interval_text(lower, upper, lower_closed, upper_closed, kind)}"
                         + (f" ({left_out} shifts decided otherwise, exact between the differences)" if left_out else ""))
        if not ok:
            print(f"  want U {want_u}, p {want_p!r}, exact {want_exact}; the test's own verdict differs at: {wrong[:5]}")

    print(f"\n{'compare_speeds':48} {'p':>24} ratio   interval of the ratio      different")
    for (name, (a, b, ends)), line in zip(SPEEDS.items(), out):
        fields = line.split()
        u, p, exact, ratio, lower, upper = (float(v) for v in fields[:6])
        lower_closed, upper_closed, different, too_few, no_fit = (int(v) for v in fields[6:11])
        want_u, want_p, _ = expected_test(logs(a), logs(b))
        holds_one = not no_fit and (too_few or lower < 1 < upper or (lower == 1 and lower_closed) or
                                    (upper == 1 and upper_closed))
        ok = close(u, want_u) and close(p, want_p) and bool(different) == (p < LEVEL) == (not holds_one)
        for end, value, closed in ((ends[0], lower, lower_closed), (ends[1], upper, upper_closed)):
            if end is not None:
                ok = ok and value == end[0] and bool(closed) == end[1]
        if name == "no_ratio_fits":
            ok = ok and no_fit and different
        if name == "three_against_three":
            ok = ok and too_few and not different
        kind = 1 if too_few else 2 if no_fit else 0
        check.result(ok, f"{name:48} {p:24.17g} {ratio:.4f}  "
                         f"{interval_text(lower, upper, lower_closed, upper_closed, kind):26} {different}")

    agreeing, inverted = 0, 0
    for i, ((a, b), drawn) in enumerate(zip(pairs, RANDOM_SPEEDS)):
        speeds, shifted = next(out).split(), next(out).split()
        u, p, _, ratio, lower, upper = (float(v) for v in speeds[:6])
        lower_closed, upper_closed, different, too_few, no_fit = (int(v) for v in speeds[6:11])
        s_lower, s_upper = (float(v) for v in shifted[4:6])
        s_lower_closed, s_upper_closed, kind = (int(v) for v in shifted[6:9])
        want_u, want_p, _ = expected_test(logs(a), logs(b))
        holds_one = not no_fit and (too_few or lower < 1 < upper or (lower == 1 and lower_closed) or
                                    (upper == 1 and upper_closed))
        # The ratios are the shifts of the same logs raised back.
        ok = (close(u, want_u) and close(p, want_p) and bool(different) == (p < LEVEL) == (not holds_one)
              and (kind != 0 or close(lower, math.exp(s_lower)) and close(upper, math.exp(s_upper))))
        if ok and i % (len(pairs) // INVERTED_RANDOM) == 0:
            inverted += 1
            wrong, _ = check_inversion(logs(a), logs(b), (s_lower, s_upper, s_lower_closed, s_upper_closed, kind), i)
            ok = not wrong
        if not ok:
            check.result(False, f"drawn {drawn}: {a} | {b}: p {p!r} (SciPy {want_p!r}), {speeds[4:]}")
        agreeing += ok
    check.result(agreeing == len(pairs), f"{agreeing} of {len(pairs)} pairs drawn in hundredths: p < 5 % exactly where "
                                          f"the interval holds no 1 ({inverted} of them inverted directly)")

    print(f"\n{'Hodges-Lehmann location':48} {'kelbo-sets':>24} {'all Walsh averages':>24}")
    for (name, values), line in zip(LOCATIONS.items(), out):
        got, want = float(line), walsh_location(values)
        check.result(got == want, f"{name:48} {got:24.17g} {want:24.17g}")

    print(f"\n{'compare_groups':48} {'t':>10} {'df':>8} {'p':>12}  ratio  interval")
    for (name, (a_sets, b_sets)), line in zip(GROUPS.items(), out):
        ratio, lower, upper, _, _, t, df, p, different = (float(v) for v in line.split())
        la, lb = [walsh_location(logs(s)) for s in a_sets], [walsh_location(logs(s)) for s in b_sets]
        wa, wb = statistics.variance(la) / len(la), statistics.variance(lb) / len(lb)
        want_ratio = math.exp(statistics.fmean(la) - statistics.fmean(lb))
        if wa + wb == 0:
            ok = close(ratio, want_ratio) and math.isnan(lower) and p == 1 and not different
        else:
            with warnings.catch_warnings():
                # A side of sets alike: SciPy warns of its variance of 0, which is exact here.
                warnings.simplefilter("ignore", RuntimeWarning)
                scipy = stats.ttest_ind(la, lb, equal_var=False)
            want_df = (wa + wb) ** 2 / (wa ** 2 / (len(la) - 1) + wb ** 2 / (len(lb) - 1))
            half = stats.t.ppf(1 - LEVEL / 2, want_df) * math.sqrt(wa + wb)
            centre = statistics.fmean(la) - statistics.fmean(lb)
            ok = (close(ratio, want_ratio) and close(t, scipy.statistic) and close(p, scipy.pvalue) and close(df, want_df)
                  and close(lower, math.exp(centre - half)) and close(upper, math.exp(centre + half))
                  and bool(different) == (not lower <= 1 <= upper))
        check.result(ok, f"{name:48} {t:10.4g} {df:8.4g} {p:12.4g}  {ratio:.4f} [{lower:.4f}, {upper:.4f}]")

    print(f"\n{'t':>6} {'df':>6}  P(T > t) (kelbo-sets, SciPy)  quantile of the upper tail q (kelbo-sets, SciPy)")
    for (t, df, q), line in zip(STUDENT, out):
        tail, quantile = (float(v) for v in line.split())
        want_tail, want_quantile = stats.t.sf(t, df), stats.t.isf(q, df)
        ok = (close(tail, want_tail) and abs(stats.t.sf(quantile, df) - q) <= QUANTILE_BY_TAIL * q
              and abs(quantile - want_quantile) <= QUANTILE * want_quantile)
        check.result(ok, f"{t:6g} {df:6g}  {tail:.12g} {want_tail:.12g}  q = {q:g}: {quantile:.12g} {want_quantile:.12g}")

    print(f"\n{'runs':>8}  median's 95 % interval (kelbo-sets)  (scipy.stats.binom)")
    for n, line in zip(MEDIAN_SIZES, out):
        got = tuple(float(v) for v in line.split())
        want = median_interval(n)
        check.result(len(got) == 2 and all(close(a, b) for a, b in zip(got, want)), f"{n:8}  {str(got):34}  {want}")
    print(f"\n{'case':48} {'value':>22}  below, equal, above (kelbo-sets)  (all differences)")
    for (name, v, want), line in zip(counted, out):
        got = tuple(int(c) for c in line.split())
        check.result(got == want, f"{name:48} {v:22.17g}  {str(got):33}  {want}")
    sys.exit(1 if check.failures else 0)


main()
