#!/usr/bin/env python3
"""Checks what kelbo-sets makes of what the system tells, through its probe (system_probe.cpp),
on tables of captured input: a run's account from /proc/stat's lines of the pinned core
before and after it, its schedstat line and its own times (a quiet run, a busy core,
interrupts, steal, and what cannot be read); a processor's counters from Windows' times; and
the choice of the core on captured trees of /proc and /sys (machines/: this KVM guest, whose
last core takes the disk's interrupts, a Rockchip RK3399's four Cortex-A53 and two
Cortex-A72, an Intel Core i7-1260P's performance and efficient cores, a Raspberry Pi 4's one
kind, and a machine that tells nothing).

usage: system_check.py PROBE [EMULATOR WORD...]
"""
import json
import os
import subprocess
import sys

MACHINES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "machines")

# /proc/stat's line of core 13 as this machine gave it (user nice system idle iowait irq
# softirq steal guest guest_nice, in hundredths), and the same moved on by TICKS of each.
CORE_13 = [48686, 0, 9619, 377570, 76, 0, 39, 11, 0, 0]


def line(cpu=13, user=0, system=0, idle=0, irq=0, softirq=0, steal=0, fields=10):
    moved = [CORE_13[0] + user, 0, CORE_13[2] + system, CORE_13[3] + idle, CORE_13[4], CORE_13[5] + irq,
             CORE_13[6] + softirq, CORE_13[7] + steal, 0, 0][:fields]
    return f"cpu{cpu} " + " ".join(map(str, moved))


# The whole /proc/stat around a line, as the readers get it.
def proc_stat(core_line):
    return "cpu  847445 0 211569 5458538 12035 0 10909 226 0 0\ncpu12 55093 0 17288 363392 110 0 73 14 0 0\n" + \
           core_line + "\nintr 32310977 0 0\nctxt 63552306\n"


QUIET = dict(before=proc_stat(line()), after=proc_stat(line(user=31, idle=0)), schedstat="308577000 198000 3\n",
             user=0.308577, system=0.0, wall=0.308942)

# name: (the readings of a run, the account it gives: None for a figure that cannot be known)
ACCOUNTS = {
    # The run's own 0.31 s in ticks, against its 0.3086 s: the rest, under a tick, is the other
    # processes' (what the warnings do not judge below two ticks).
    "quiet_run": (QUIET, dict(wall_seconds=0.308942, user_seconds=0.308577, system_seconds=0.0, run_delay_seconds=0.000198,
                              other_seconds=0.001423, interrupt_seconds=0.0, steal_seconds=0.0)),
    # A busy loop beside the run on its core: the core's 0.62 s busy are half the run's.
    "busy_core": (dict(QUIET, after=proc_stat(line(user=62)), schedstat="308441000 310698000 66\n", user=0.308441,
                       wall=0.619312),
                  dict(wall_seconds=0.619312, user_seconds=0.308441, system_seconds=0.0, run_delay_seconds=0.310698,
                       other_seconds=0.311559, interrupt_seconds=0.0, steal_seconds=0.0)),
    # The disk's softirqs and irqs on the core, which the run's own time does not hold.
    "interrupts": (dict(QUIET, after=proc_stat(line(user=60, system=1, irq=2, softirq=25)), user=0.6, system=0.01,
                        wall=0.88),
                   dict(wall_seconds=0.88, user_seconds=0.6, system_seconds=0.01, run_delay_seconds=0.000198,
                        other_seconds=0.0, interrupt_seconds=0.27, steal_seconds=0.0)),
    "steal": (dict(QUIET, after=proc_stat(line(user=31, steal=8)), wall=0.39),
              dict(wall_seconds=0.39, user_seconds=0.308577, system_seconds=0.0, run_delay_seconds=0.000198,
                   other_seconds=0.001423, interrupt_seconds=0.0, steal_seconds=0.08)),
    # The core's busy time below the run's own, by a tick's rounding: none for others.
    "busy_below_the_runs_own": (dict(QUIET, after=proc_stat(line(user=30)), user=0.3085, wall=0.309),
                                dict(wall_seconds=0.309, user_seconds=0.3085, system_seconds=0.0, run_delay_seconds=0.000198,
                                     other_seconds=0.0, interrupt_seconds=0.0, steal_seconds=0.0)),
    # Counters that went back (a core taken offline and back): nothing of the core is known.
    "counters_went_back": (dict(QUIET, after=proc_stat(line(user=-100, softirq=-10, steal=-5))),
                           dict(wall_seconds=0.308942, user_seconds=0.308577, system_seconds=0.0,
                                run_delay_seconds=0.000198, other_seconds=None, interrupt_seconds=None, steal_seconds=None)),
    # A kernel before 2.6.11 counts no steal.
    "no_steal_column": (dict(QUIET, before=proc_stat(line(fields=7)), after=proc_stat(line(user=31, softirq=3, fields=7))),
                        dict(wall_seconds=0.308942, user_seconds=0.308577, system_seconds=0.0, run_delay_seconds=0.000198,
                             other_seconds=0.001423, interrupt_seconds=0.03, steal_seconds=None)),
    "no_line_of_the_core": (dict(QUIET, before=proc_stat(line(cpu=3)), after=proc_stat(line(cpu=3, user=31))),
                            dict(wall_seconds=0.308942, user_seconds=0.308577, system_seconds=0.0,
                                 run_delay_seconds=0.000198, other_seconds=None, interrupt_seconds=None,
                                 steal_seconds=None)),
    "line_too_short": (dict(QUIET, before="cpu13 1 2 3\n", after="cpu13 4 5 6\n"),
                       dict(wall_seconds=0.308942, user_seconds=0.308577, system_seconds=0.0, run_delay_seconds=0.000198,
                            other_seconds=None, interrupt_seconds=None, steal_seconds=None)),
    "no_schedstat": ({k: v for k, v in QUIET.items() if k != "schedstat"},
                     dict(wall_seconds=0.308942, user_seconds=0.308577, system_seconds=0.0, run_delay_seconds=None,
                          other_seconds=0.001423, interrupt_seconds=0.0, steal_seconds=0.0)),
    # Without the run's own time the other processes' cannot be told from it.
    "no_own_times": ({k: v for k, v in QUIET.items() if k not in ("user", "system")},
                     dict(wall_seconds=0.308942, user_seconds=None, system_seconds=None, run_delay_seconds=0.000198,
                          other_seconds=None, interrupt_seconds=0.0, steal_seconds=0.0)),
}

# Windows' idle, kernel, user, DPC and interrupt times of a processor: its counters.
WINDOWS = {
    "kernel_holds_the_rest": ([1000, 1800, 500, 100, 200], dict(busy=1000, interrupts=300, steal=None)),
    "kernel_below_what_it_holds": ([1000, 1200, 500, 100, 200], dict(busy=500, interrupts=300, steal=None)),
}


def read(machine, name):
    with open(os.path.join(MACHINES, machine, name)) as f:
        return f.read()


def tree(machine=None, online=None, capacity=(), max_khz=(), performance=None, efficient=None):
    files = {}
    if machine:
        files["/proc/interrupts"] = read(machine, "interrupts")
        files["/proc/cpuinfo"] = read(machine, "cpuinfo")
    if online:
        files["/sys/devices/system/cpu/online"] = online + "\n"
    for cpu, value in enumerate(capacity):
        files[f"/sys/devices/system/cpu/cpu{cpu}/cpu_capacity"] = f"{value}\n"
    for cpu, value in enumerate(max_khz):
        files[f"/sys/devices/system/cpu/cpu{cpu}/cpufreq/cpuinfo_max_freq"] = f"{value}\n"
    if performance:
        files["/sys/devices/cpu_core/cpus"] = performance + "\n"
    if efficient:
        files["/sys/devices/cpu_atom/cpus"] = efficient + "\n"
    return files


KVM = tree("kvm_disk_on_last", "0-14", [1024] * 15)
RK3399 = tree("rk3399", "0-5", [485] * 4 + [1024] * 2, [1416000] * 4 + [1800000] * 2)
LITTLE, BIG = "Cortex-A53, capacity 485, up to 1.42 GHz", "Cortex-A72, capacity 1024, up to 1.80 GHz"
HYBRID = tree("intel_hybrid", "0-15", (), [4700000] * 8 + [3400000] * 8, performance="0-7", efficient="8-15")
P_CORE, E_CORE = "performance core, up to 4.70 GHz", "efficient core, up to 3.40 GHz"

# name: (the tree, the cores it may run on, the core --cpu names or None; the core chosen, the
# kinds, each core's kind and rank by number (or None to leave unchecked), the start of why)
CHOICES = {
    # The last core takes the disk's interrupts (virtio1-req.0): the default was that one.
    "kvm_guest": (KVM, list(range(15)), None, 13, 1, None,
                  "of the 15 cores it may run on, all of one kind (capacity 1024), it took the fewest device interrupts "
                  "since boot (0; core 14 took the most, "),
    # The fastest kind, then the fewest interrupts: core 5, which the timers, counted, would not give.
    "rk3399_big_little": (RK3399, list(range(6)), None, 5, 2,
                          {0: (LITTLE, 2), 1: (LITTLE, 2), 2: (LITTLE, 2), 3: (LITTLE, 2), 4: (BIG, 1), 5: (BIG, 1)},
                          "of the 6 cores it may run on, 2 are of the fastest of 2 kinds (" + BIG + "); of those it took "
                          "the fewest device interrupts since boot (0; core 0 took the most, 202045, most of them "
                          "fe330000.mmc's, the disk's)"),
    # Pinned by its caller to the little cores: the quietest of them.
    "rk3399_little_only": (RK3399, [0, 1, 2, 3], None, 3, 2, None,
                           "of the 4 cores it may run on, 4 are of the fastest of 2 kinds (" + LITTLE + ")"),
    # An older kernel that tells neither capacity nor clock: two parts, not ranked.
    "rk3399_kinds_unranked": (tree("rk3399", "0-5"), list(range(6)), None, 5, 2,
                              {0: ("Cortex-A53", None), 5: ("Cortex-A72", None)},
                              "of the 6 cores it may run on, of 2 kinds that the system does not rank, it took the fewest"),
    # The efficient cores, numbered last, take the fewest interrupts: a performance core all the same.
    "intel_hybrid": (HYBRID, list(range(16)), None, 5, 2,
                     {0: (P_CORE, 1), 7: (P_CORE, 1), 8: (E_CORE, 2), 15: (E_CORE, 2)},
                     "of the 16 cores it may run on, 8 are of the fastest of 2 kinds (" + P_CORE + "); of those it took "
                     "the fewest device interrupts since boot (705; core 0 took the most, 32497, most of them i915's, "
                     "the graphics')"),
    # One kind; the SD card and the network on core 0, USB on the last: of the quiet cores the highest.
    "raspberry_pi_4": (tree("raspberry_pi_4", "0-3", [1024] * 4, [1500000] * 4), list(range(4)), None, 2, 1,
                       {c: ("Cortex-A72, capacity 1024, up to 1.50 GHz", 1) for c in range(4)},
                       "of the 4 cores it may run on, all of one kind (Cortex-A72, capacity 1024, up to 1.50 GHz), it took "
                       "the fewest device interrupts since boot (0; core 0 took the most, 44323, most of them eth0's, "
                       "the network's)"),
    # Interrupts without kinds.
    "interrupts_alone": ({"/proc/interrupts": read("kvm_disk_on_last", "interrupts")}, list(range(15)), None, 13, 0,
                         {13: ("", None)}, "of the 15 cores it may run on, of kinds the system does not tell, it took"),
    # Kinds without interrupts: the last of the fastest.
    "kinds_alone": ({k: v for k, v in RK3399.items() if k != "/proc/interrupts"}, list(range(6)), None, 5, 2, None,
                    "of the 6 cores it may run on, 2 are of the fastest of 2 kinds (" + BIG + "); of those it is the "
                    "last: the system tells no core's device interrupts"),
    # Nothing readable: the last core it may run on, as before.
    "nothing_readable": ({}, [0, 1, 2, 3], None, 3, 0, {},
                         "the last core it may run on: the system tells neither the cores' kinds nor their device interrupts"),
    "nothing_at_all": ({}, [], None, -1, 0, {}, ""),
    "named_by_cpu": (KVM, list(range(15)), 14, 14, 1, {14: ("capacity 1024", 1)}, "named by --cpu"),
}


def close(a, b):
    if a is None or b is None:
        return a is b
    return abs(a - b) <= 1e-9 + 1e-9 * abs(b)


def main():
    probe = sys.argv[1:]
    lines = []
    for name, (readings, _) in ACCOUNTS.items():
        lines.append({"account": dict(readings, cpu=13, unit=0.01)})
    for name, (times, _) in WINDOWS.items():
        lines.append({"windows": times})
    for name, (files, allowed, named, *_) in CHOICES.items():
        lines.append({"cores": {"tree": files, "allowed": allowed, "named": named}})
    result = subprocess.run(probe[1:] + probe[:1], input="".join(json.dumps(x) + "\n" for x in lines),
                            capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        print(f"FAIL: the probe: status {result.returncode}: {result.stderr}")
        return 1
    answers = iter(json.loads(x) for x in result.stdout.splitlines() if x.strip())
    failures = []
    for name, (_, want) in ACCOUNTS.items():
        got = next(answers)
        wrong = [k for k in want if not close(got.get(k), want[k])]
        if wrong:
            failures.append(f"account {name}: {', '.join(f'{k} {got.get(k)}, want {want[k]}' for k in wrong)}")
    for name, (_, want) in WINDOWS.items():
        got = next(answers)
        if got != want:
            failures.append(f"windows {name}: {got}, want {want}")
    for name, (files, allowed, named, cpu, kinds, each, why) in CHOICES.items():
        got = next(answers)
        if "error" in got:
            failures.append(f"cores {name}: {got['error']}")
            continue
        if got["cpu"] != cpu or got["kinds"] != kinds or not got["why"].startswith(why):
            failures.append(f"cores {name}: core {got['cpu']}, {got['kinds']} kinds, why {got['why']!r}; "
                            f"want core {cpu}, {kinds} kinds, why {why!r}...")
        by_number = {c["cpu"]: c for c in got["cores"]}
        for number, (kind, rank) in (each or {}).items():
            c = by_number.get(number)
            if c is None or c["kind"] != kind or c["kind_rank"] != rank:
                failures.append(f"cores {name}: core {number} is {c and (c['kind'], c['kind_rank'])}, want {(kind, rank)}")
        if each == {} and got["cores"]:
            failures.append(f"cores {name}: cores {got['cores']}, want none")
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print(f"PASS: {len(ACCOUNTS)} accounts, {len(WINDOWS)} Windows counters, {len(CHOICES)} choices of the core")
    return 1 if failures else 0


sys.exit(main())
