#!/usr/bin/env python3
"""Times kelbo-sets compare on a fleet: makes COUNT records (1,000 by default) of 10 runs from
a real record, as many machines of different speeds, and runs compare of all of them, the first
the baseline, under /usr/bin/time -v as text, --markdown, --json and --svg, printing the wall
time, the peak memory and the size of what each wrote.

The fleet: each record's machine is its own (its processor named by its number), its runs
log-normal around a median of its own (2 s times a factor from 0.8 to 1.25), in hundredths as
kelbo prints them; every 7th ran another program, every 11th is incomplete, every 13th was
disturbed by interrupts in runs 3 to 5, every 17th is of unknown state (its runs without their
accounts), and every 19th names the baseline's machine again: the notes and the caveat of a
fleet, at its scale.

usage: fleet_records.py KELBO_SETS RECORD [--count N] [--folder DIR] [--time-limit S]

RECORD is any record of kelbo-sets run whose runs have their accounts (format version 2); the
records are written to DIR (the current folder by default) as fleet-NNNN.json, the outputs
beside them as fleet.txt, fleet.md, fleet.json and fleet.svg.
"""
import argparse
import copy
import json
import os
import random
import subprocess

from time_verbose import measured

RUNS = 10


def account(wall, interrupts=0.0):
    return {"wall_seconds": wall, "user_seconds": wall - interrupts, "system_seconds": 0.0, "run_delay_seconds": 0.0,
            "other_seconds": 0.0, "interrupt_seconds": interrupts, "steal_seconds": 0.0}


def fleet_record(base, i, draw):
    r = copy.deepcopy(base)
    same_machine = i > 0 and i % 19 == 0
    factor = 1.0 if i == 0 or same_machine else draw.uniform(0.8, 1.25)
    seconds = [round(2.0 * factor * draw.lognormvariate(0, 0.01), 2) for _ in range(RUNS)]
    r["runs"] = [{"seconds": s, "utc": "2027-01-03T09:00:00Z", "account": account(s)} for s in seconds]
    r["warm_ups"] = []
    r["warnings"], r["notes"] = [], []
    r["label"] = f"node-{i:04d}"
    if i > 0 and not same_machine:
        r["machine"] = dict(r["machine"], processor=f"{r['machine']['processor']} #{i}")
    if i % 7 == 3:
        r["program"] = dict(r["program"], sha256=f"{i:064x}")
    if i % 11 == 5:
        r["complete"], r["stopped"] = False, f"interrupted (Ctrl-C) during run {RUNS}"
    if i % 13 == 6:
        for run in r["runs"][2:5]:
            run["account"] = account(run["seconds"], interrupts=0.12 * run["seconds"])
    if i % 17 == 8:
        for run in r["runs"]:
            del run["account"]
    return r


def run_compare(kelbo_sets, files, form, output, time_limit):
    flags = {"text": [], "markdown": ["--markdown"], "json": ["--json"], "svg": ["--svg", "-"]}[form]
    command = ["/usr/bin/time", "-v", kelbo_sets, "compare", *flags, *files]
    try:
        with open(output, "wb") as out:
            result = subprocess.run(command, stdout=out, stderr=subprocess.PIPE, text=True, timeout=time_limit)
    except subprocess.TimeoutExpired:
        return f"stopped after {time_limit} s"
    wall, peak, status = measured(result.stderr)
    errors = " ".join(line for line in result.stderr.splitlines() if line.startswith("kelbo-sets:"))
    size = os.path.getsize(output)
    with open(output, "rb") as f:
        lines = f.read().count(b"\n")
    return f"status {status}, {wall} wall, {peak:.1f} MB peak, {size:,} bytes in {lines:,} lines" + (
        f"; {errors}" if errors else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kelbo_sets")
    parser.add_argument("record")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--folder", default=".")
    parser.add_argument("--time-limit", type=float, metavar="S")
    options = parser.parse_args()
    with open(options.record) as f:
        base = json.load(f)
    draw = random.Random(2027)
    files = []
    for i in range(options.count):
        path = os.path.join(options.folder, f"fleet-{i:04d}.json")
        with open(path, "w") as f:
            json.dump(fleet_record(base, i, draw), f)
        files.append(path)
    for form, suffix in (("text", "txt"), ("markdown", "md"), ("json", "json"), ("svg", "svg")):
        output = os.path.join(options.folder, f"fleet.{suffix}")
        print(f"{options.count} records, {form}: {run_compare(options.kelbo_sets, files, form, output, options.time_limit)}")


main()
