#!/usr/bin/env python3
"""How often kelbo-sets compare calls two sets different (its verdict) and how often its U test
gives p < 0.05, for sets of 10 runs drawn log-normal and rounded to hundredths as kelbo prints
them: medians of 0.55 s and 2.00 s, coefficients of variation of 1.5 % and 3 %, B faster by
1.00, 1.01, 1.02 and 1.05.

usage: verdict_power.py simulate PROBE [--before] [--pairs N]
       verdict_power.py command-line KELBO_SETS STAND_IN [--pairs N] [--folder DIR] [--records DIR]

simulate sends N pairs a cell (2,000 by default) to kelbo-sets' statistics probe
(sets/tests/statistics_probe.cpp, built as build/PRESET/sets/tests/kelbo_sets_statistics_probe):
its compare_speeds, or with --before a probe of the tree before the interval inverted the test,
whose Hodges-Lehmann interval of the log seconds (its ends closed) makes the verdict.

command-line makes N pairs of records a cell (40 by default) with kelbo-sets run and the
stand-in's verb lognormal (sets/tests/stand_in.cpp), in DIR (a folder of its own by default),
and compares each pair with kelbo-sets compare, reading its p and its verdict from what it
prints; --records DIR compares the records already in DIR instead of making them, so that one
set of records serves two kelbo-sets.
"""
import argparse
import hashlib
import math
import os
import random
import re
import subprocess
import sys
import tempfile

MEDIANS = (0.55, 2.00)
CVS = (0.015, 0.03)
SHIFTS = (1.00, 1.01, 1.02, 1.05)
RUNS = 10


def cells():
    return [(median, cv, shift) for median in MEDIANS for cv in CVS for shift in SHIFTS]


def drawn(draw, median, cv):
    sigma = math.sqrt(math.log(1 + cv * cv))
    return [round(median * draw.lognormvariate(0, sigma), 2) for _ in range(RUNS)]


def simulate(probe, before, pairs):
    results = {}
    for median, cv, shift in cells():
        draw = random.Random(f"{median} {cv} {shift}")
        lines = []
        for _ in range(pairs):
            a, b = drawn(draw, median, cv), drawn(draw, median / shift, cv)
            if before:
                lines.append(" ".join(repr(math.log(s)) for s in a) + " | " + " ".join(repr(math.log(s)) for s in b))
            else:
                lines.append("speeds " + " ".join(map(repr, a)) + " | " + " ".join(map(repr, b)))
        out = subprocess.run([probe], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True).stdout
        verdicts = tests = 0
        for line in out.splitlines():
            fields = line.split()
            p = float(fields[1])
            if before:
                lower, upper = float(fields[4]), float(fields[5])
                different = lower > 0 or upper < 0
            else:
                different = fields[8] == "1"
            verdicts += different
            tests += p < 0.05
        results[(median, cv, shift)] = (verdicts, tests, pairs)
    return results


def command_line(kelbo_sets, stand_in, pairs, folder, records):
    made = records is None
    folder = records or folder
    results = {}
    for median, cv, shift in cells():
        verdicts = tests = 0
        for i in range(pairs):
            names = []
            for side, figure_median in (("a", median), ("b", median / shift)):
                name = os.path.join(folder, f"{median}-{cv}-{shift}-{i}-{side}.json")
                names.append(name)
                if not made:
                    continue
                script = os.path.join(folder, "script")
                # A seed of its own for each set, the same every time.
                seed = int(hashlib.sha256(f"{median} {cv} {shift} {i} {side}".encode()).hexdigest()[:15], 16)
                with open(script, "w") as f:
                    f.write(f"lognormal {figure_median!r} {cv!r} {seed}\n")
                if os.path.exists(script + ".count"):
                    os.remove(script + ".count")
                # No warm-up: each set's figures are the stand-in's first RUNS for its seed.
                subprocess.run([kelbo_sets, "run", "20", "3", "-n", str(RUNS), "--warmup", "0", "--kelbo", stand_in,
                                "-o", name, "--force"],
                               env=dict(os.environ, KELBO_SETS_SCRIPT=script), capture_output=True, check=True)
            out = subprocess.run([kelbo_sets, "compare", *names], capture_output=True, text=True, check=True).stdout
            p = float(re.search(r"p = ([0-9.e+-]+)", out)[1])
            # The verdict follows B's line, after the line of its state and core where there is one.
            lines = out.splitlines()[[i for i, l in enumerate(out.splitlines()) if re.search(r"p = ", l)][0] + 1 :]
            verdict = next(l for l in lines if not l.startswith("  state "))
            different = " than " in verdict or " differs from " in verdict
            verdicts += different
            tests += p < 0.05
        results[(median, cv, shift)] = (verdicts, tests, pairs)
    return results


def table(results):
    print("| median | CV | B faster by | verdict: different | U test: p < 0.05 |")
    print("|---:|---:|---:|---:|---:|")
    for (median, cv, shift), (verdicts, tests, pairs) in results.items():
        print(f"| {median:.2f} s | {100 * cv:g} % | {shift:.2f} | {verdicts} of {pairs} ({100 * verdicts / pairs:.1f} %) "
              f"| {tests} of {pairs} ({100 * tests / pairs:.1f} %) |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("how", choices=("simulate", "command-line"))
    parser.add_argument("program")
    parser.add_argument("stand_in", nargs="?")
    parser.add_argument("--before", action="store_true")
    parser.add_argument("--pairs", type=int)
    parser.add_argument("--folder")
    parser.add_argument("--records")
    args = parser.parse_args()
    if args.how == "simulate":
        table(simulate(args.program, args.before, args.pairs or 2000))
    else:
        if not args.stand_in:
            sys.exit("command-line needs KELBO_SETS and STAND_IN")
        folder = args.folder or tempfile.mkdtemp(prefix="verdict-power-")
        os.makedirs(folder, exist_ok=True)
        table(command_line(args.program, args.stand_in, args.pairs or 40, folder, args.records))
        print(f"\nthe records: {args.records or folder}")


main()
