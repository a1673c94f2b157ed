#!/usr/bin/env python3
"""Times kelbo-sets compare on large records: makes pairs of records from a real one, its runs
replaced by log-normal figures (B 1 % faster than A), and runs compare on each pair under
/usr/bin/time -v, printing its wall time, its peak memory and its verdict.

The pairs: 100,000 runs against 100,000 and 8 against 100,000, each once in hundredths of a
second as kelbo prints them (ties: the normal approximation) and once at full precision (no
ties: 8 against 100,000 takes the exact distribution).

usage: compare_records.py KELBO_SETS RECORD [--folder DIR] [--memory-limit GB] [--time-limit S]

RECORD is any record of kelbo-sets run; the records are written to DIR (the current folder by
default). --memory-limit caps the address space of compare (as ulimit -v does), so that a
program that would swap fails fast instead; --time-limit stops a compare after S seconds.
"""
import argparse
import json
import os
import random
import resource
import subprocess
import sys

from time_verbose import measured

PAIRS = [(100_000, 100_000), (8, 100_000)]


def figures(count, median, seed, decimals):
    draw = random.Random(seed)
    values = [median * draw.lognormvariate(0, 0.05) for _ in range(count)]
    return [round(v, decimals) for v in values] if decimals is not None else values


def write_record(base, seconds, path):
    record = dict(base)
    record["runs"] = [{"seconds": s, "utc": "2027-01-03T09:00:00Z"} for s in seconds]
    record["warnings"] = []
    with open(path, "w") as f:
        json.dump(record, f)


def run_compare(kelbo_sets, a, b, memory_limit, time_limit):
    def limit():
        if memory_limit:
            size = int(memory_limit * 2**30)
            resource.setrlimit(resource.RLIMIT_AS, (size, size))

    command = ["/usr/bin/time", "-v", kelbo_sets, "compare", a, b]
    try:
        result = subprocess.run(command, capture_output=True, text=True, preexec_fn=limit, timeout=time_limit)
    except subprocess.TimeoutExpired:
        return f"stopped after {time_limit} s", "", ""
    wall, peak, status = measured(result.stderr)
    verdict = [line.strip() for line in result.stdout.splitlines() if "ratio" in line or "shown" in line or " as fast " in line]
    errors = [line for line in result.stderr.splitlines() if line.startswith("kelbo-sets:")]
    return f"status {status}, {wall} wall, {peak:.1f} MB peak", "\n    ".join(verdict), "\n    ".join(errors)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kelbo_sets")
    parser.add_argument("record")
    parser.add_argument("--folder", default=".")
    parser.add_argument("--memory-limit", type=float, metavar="GB")
    parser.add_argument("--time-limit", type=float, metavar="S")
    options = parser.parse_args()
    with open(options.record) as f:
        base = json.load(f)
    for decimals, kind in ((2, "hundredths"), (None, "no-ties")):
        for m, n in PAIRS:
            a = os.path.join(options.folder, f"a-{m}-{kind}.json")
            b = os.path.join(options.folder, f"b-{n}-{kind}.json")
            x = figures(m, 2.0, 1000 + m, decimals)
            y = figures(n, 2.0 / 1.01, 2000 + n, decimals)
            if decimals is None and len(set(x + y)) < m + n:
                sys.exit("compare_records.py: figures at full precision tied; choose other seeds")
            write_record(base, x, a)
            write_record(base, y, b)
            measured, verdict, errors = run_compare(options.kelbo_sets, a, b, options.memory_limit, options.time_limit)
            print(f"{m} against {n}, {kind}: {measured}")
            for text in (verdict, errors):
                if text:
                    print("    " + text)


main()
