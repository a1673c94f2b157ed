#!/usr/bin/env python3
"""The cases of kelbo-sets as a program: sets of a stand-in for kelbo that acts out scripted
runs, each case checking the exit status, the message and the record written (read back with
Python's json module, as other tools would read it); broken records; show and compare on
records of known figures; the SVG; the real kelbo under kelbo-sets.

usage: sets_test.py --list | sets_test.py CASE, with KELBO_SETS (the program), STAND_IN,
KELBO, KELBO_EMULATOR (what runs the target's programs here, words, or empty), KELBO_SYSTEM
(linux or windows), RSVG_CONVERT (rsvg-convert, or empty) in the environment. Exit status 77
for a case this system cannot run.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def env(name):
    return os.environ.get(name, "")


EMULATOR = env("KELBO_EMULATOR").split()
WINDOWS = env("KELBO_SYSTEM") == "windows"
QEMU = bool(EMULATOR) and not WINDOWS


def expect(condition, what):
    if not condition:
        raise Failure(what)


def kelbo_sets(*args, extra_env=None, prefix=(), close=(), stdout=subprocess.PIPE):
    """Runs kelbo-sets with ARGS after the command PREFIX, with the standard files CLOSE (numbers)
    closed, its standard output into STDOUT; its status and its text."""
    environment = dict(os.environ)
    environment.pop("KELBO_SETS_LAUNCHER", None)
    if extra_env:
        environment.update(extra_env)

    def close_files():
        for fd in close:
            os.close(fd)

    result = subprocess.run([*prefix, *EMULATOR, env("KELBO_SETS"), *args], stdout=stdout, stderr=subprocess.PIPE,
                            env=environment, timeout=600, preexec_fn=close_files if close else None)
    out, err = (text.decode("utf-8", "replace") if text is not None else "" for text in (result.stdout, result.stderr))
    if WINDOWS:
        # A Windows console program writes its text with CR LF line ends.
        out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
    return result.returncode, out, err


def launcher():
    # An emulated program cannot start another emulated one here: the emulator starts it.
    return ["--launcher", " ".join(EMULATOR)] if QEMU else []


def scripted_set(lines, *args, runs=None, output="set.json", **options):
    with open("script", "w") as f:
        f.write("".join(line + "\n" for line in lines))
    if os.path.exists("script.count"):
        os.remove("script.count")
    count = ["-n", str(runs if runs is not None else len(lines))]
    where = ["-o", output] if output is not None else []
    return kelbo_sets("run", "20", "3", *count, *where, "--kelbo", env("STAND_IN"), *launcher(), *args,
                      extra_env={"KELBO_SETS_SCRIPT": "script"}, **options)


def runs_made():
    if not os.path.exists("script.count"):
        return 0
    with open("script.count") as f:
        return int(f.read())


def load(path="set.json"):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def seconds(record):
    return [r["seconds"] for r in record["runs"]]


def report(figure):
    return f"report {figure:.2f}0000"


# The runner, on scripted runs.

@case
def good_set():
    figures = [0.31, 0.30, 0.32, 0.30, 0.33]
    status, out, err = scripted_set([report(f) for f in figures])
    expect(status == 0, f"status {status}, want 0: {err}")
    r = load()
    expect(r["format"] == "kelbo-sets record" and r["format_version"] == 1, f"format {r['format']} {r['format_version']}")
    expect(r["pair"] == {"fib_arg": 20, "repets": 3}, f"pair {r['pair']}")
    expect(r["complete"] is True and r["stopped"] == "", "not complete")
    expect(seconds(r) == figures, f"seconds {seconds(r)}, want {figures}")
    expect(all(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", x["utc"]) for x in r["runs"]), "a run's time is not UTC")
    with open(env("STAND_IN"), "rb") as f:
        content = f.read()
    expect(r["program"]["sha256"] == hashlib.sha256(content).hexdigest(), "the program's SHA-256 is wrong")
    expect(r["program"]["size"] == len(content), "the program's size is wrong")
    expect(os.path.basename(r["program"]["path"].replace("\\", "/")) == os.path.basename(env("STAND_IN")), "path")
    for key in ("processor", "architecture", "kernel", "system"):
        expect(r["machine"][key], f"no machine.{key}")
    expect(r["machine"]["cores"] >= 1, "no cores")
    if not WINDOWS and not EMULATOR and os.path.exists("/proc/cpuinfo"):
        # x86 gives the family, the model and the stepping, which tell a vaguely named processor.
        with open("/proc/cpuinfo") as f:
            fields = dict(re.findall(r"^(cpu family|model|stepping)\s*: (.*)$", f.read(), re.M))
        if len(fields) == 3:
            want = f"(family {fields['cpu family']}, model {fields['model']}, stepping {fields['stepping']})"
            expect(r["machine"]["processor"].endswith(want), f"processor {r['machine']['processor']}, want {want}")
    expect(isinstance(r["cpu"], int) and r["cpu"] >= 0, "no pinned core")
    for when in ("before", "after"):
        expect(re.fullmatch(r"\d{4}-.*Z", r[when]["utc"]), f"no {when}.utc")
        expect(isinstance(r[when]["unreadable"], list), f"no {when}.unreadable")
    expect(r["kelbo_sets_version"], "no version")
    expect(any("hundredths" in w for w in r["warnings"]), f"no warning of short figures: {r['warnings']}")
    expect(any("such as 24 3" in w for w in r["warnings"]), f"no longer pair: {r['warnings']}")
    expect("set.json: 5 runs of kelbo 20 3\n  minimum 0.30 s, median 0.31 s, maximum 0.33 s, spread 10.0 %" in out,
           f"summary: {out}")


# runs before the failing one: what the message and the summary say of them
# runs before the failing one: what the message and the summary say of them (no run: no record)
STOPPED_AFTER = {
    2: ("the 2 runs before are in set.json, marked incomplete", "set.json: 2 runs of kelbo 20 3, incomplete: "),
    1: ("the 1 run before is in set.json, marked incomplete", "set.json: 1 run of kelbo 20 3, incomplete: "),
    0: ("no run was measured, so no record is written", None),
}


@case
def failing_run_stops_the_set():
    for before, (message, summary) in STOPPED_AFTER.items():
        status, out, err = scripted_set([report(0.3)] * before + ["exit 3", report(0.3)])
        expect(status == 1, f"{before}: status {status}, want 1")
        expect(f"the set stopped: run {before + 1}: kelbo exited with status 3, after printing nothing; " + message in err, err)
        expect(runs_made() == before + 1, f"{runs_made()} runs made, want {before + 1}")
        if summary is None:
            expect(out == "" and sorted(os.listdir(".")) == ["script", "script.count"], f"{before}: {out!r}, {os.listdir('.')}")
            continue
        expect(out.startswith(summary), out)
        r = load()
        expect(r["complete"] is False and seconds(r) == [0.3] * before, f"recorded {seconds(r)}, complete {r['complete']}")
        os.remove("set.json")


@case
def garbage_stops_the_set():
    status, out, err = scripted_set([report(0.3), "print hello\\n", report(0.3)])
    expect(status == 1, f"status {status}, want 1")
    expect('run 2: kelbo printed "hello\\n", not the one report line of 20 3' in err, err)
    r = load()
    expect(r["complete"] is False and seconds(r) == [0.3], f"recorded {seconds(r)}")
    expect("run 2" in r["stopped"], r["stopped"])


# Lines that are almost the report: each one stops the set as garbage.
ALMOST = {
    "another_pair": " 3 iteracji fib(21) trwalo 0.310000 sek. \\r\\n",
    "no_carriage_return": " 3 iteracji fib(20) trwalo 0.310000 sek. \\n",
    "no_leading_space": "3 iteracji fib(20) trwalo 0.310000 sek. \\r\\n",
    "thousandths": " 3 iteracji fib(20) trwalo 0.311000 sek. \\r\\n",
    "negative_figure": " 3 iteracji fib(20) trwalo -0.010000 sek. \\r\\n",
    "sign_in_the_decimals": " 3 iteracji fib(20) trwalo 0.-10000 sek. \\r\\n",
    "no_decimals": " 3 iteracji fib(20) trwalo 1 sek. \\r\\n",
    "trailing_text": " 3 iteracji fib(20) trwalo 0.310000 sek. \\r\\nx",
    "two_lines": " 3 iteracji fib(20) trwalo 0.310000 sek. \\r\\n 3 iteracji fib(20) trwalo 0.310000 sek. \\r\\n",
    "empty": "",
    "figure_beyond_a_double": " 3 iteracji fib(20) trwalo " + "9" * 400 + ".000000 sek. \\r\\n",
}


@case
def almost_report_lines_stop_the_set():
    for name, line in ALMOST.items():
        status, out, err = scripted_set([report(0.4), "print " + line])
        expect(status == 1, f"{name}: status {status}, want 1")
        expect("run 2: kelbo printed " in err and "not the one report line of 20 3" in err, f"{name}: {err}")
        expect(seconds(load()) == [0.4], f"{name}: recorded {seconds(load())}")
        os.remove("set.json")


@case
def killed_run_stops_the_set():
    status, out, err = scripted_set([report(0.3), "kill"])
    expect(status == 1, f"status {status}, want 1")
    ended = "exception 0xC0000005" if WINDOWS else "SIGKILL"
    expect(f"run 2: kelbo was ended by {ended}" in err, err)
    expect(seconds(load()) == [0.3] and load()["complete"] is False, "recorded")


def gone(pid):
    """Whether the process PID has ended, within a minute: one ended by SIGKILL may take a moment."""
    if WINDOWS:
        return subprocess.run([*EMULATOR, env("STAND_IN"), "--gone", str(pid)], timeout=600).returncode == 0
    for _ in range(600):
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X"):
                    return True
        except FileNotFoundError:
            return True
        time.sleep(0.1)
    return False


def grandchild():
    with open("grandchild") as f:
        return int(f.read())


# the signal the stand-in sends its parent: the exit status and the cause in the record
SIGNALS = {
    "INT": (130, "interrupted (Ctrl-C)"),
    "TERM": (143, "ended by SIGTERM"),
    "HUP": (129, "ended by SIGHUP (hang-up)"),
}


@case
def stop_signals_keep_the_runs_before():
    if WINDOWS:
        raise Skip("wine gives a console program no Ctrl-C, no SIGTERM and no closing console from a test")
    for name, (want, cause) in SIGNALS.items():
        status, out, err = scripted_set([report(0.3), report(0.3), "signal " + name, report(0.3)], runs=6)
        expect(status == want, f"{name}: status {status}, want {want}: {err}")
        r = load()
        stopped = cause + " during run 3, which is not counted"
        expect(seconds(r) == [0.3, 0.3] and r["complete"] is False and r["stopped"] == stopped, f"{name}: {r['stopped']}")
        expect(f"kelbo-sets: the set stopped: {stopped}; the 2 runs before are in set.json, marked incomplete\n" in err, err)
        expect(out.startswith("set.json: 2 runs of kelbo 20 3, incomplete: " + stopped), f"{name}: {out}")
        expect(runs_made() == 3, f"{name}: {runs_made()} runs made")
        expect(gone(grandchild()), f"{name}: the run's own child {grandchild()} still runs")
        os.remove("set.json")


@case
def child_left_running_ends_with_its_run():
    # The grandchild holds the output: were it not ended, the set would wait ten minutes for it.
    status, out, err = scripted_set([report(0.3), "linger", report(0.3)])
    expect(status == 0 and seconds(load()) == [0.3, 0.5, 0.3], f"{status}: {err}")
    expect(gone(grandchild()), f"the run's own child {grandchild()} still runs")


@case
def endless_output_stops_the_set():
    status, out, err = scripted_set([report(0.3), "flood", report(0.3)])
    expect(status == 1, f"status {status}: {err}")
    expect('the set stopped: run 2: kelbo printed more than 4096 bytes, which is no report line, and was ended; '
           'it began "y\\ny\\ny\\n' in err, err)
    r = load()
    expect(seconds(r) == [0.3] and r["complete"] is False and r["stopped"].startswith("run 2: kelbo printed more than"), r)


# the folder given to --kelbo: the folder recorded
KELBO_PATHS = {
    "dot": ("./here", "here"),
    "dot_dot": ("here/../here", "here"),
}

# folders whose names sha256sum would escape, which no Windows name holds
ODD_FOLDERS = {
    "backslash": ("back\\slash", "back\\slash"),
    "line_end": ("line\nend", "line\nend"),
}


def check_recorded_paths(folders):
    name = os.path.basename(env("STAND_IN"))
    with open("script", "w") as f:
        f.write(report(0.3) + "\n")
    with open(env("STAND_IN"), "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    for case_name, (given, recorded) in folders.items():
        os.makedirs(recorded, exist_ok=True)
        shutil.copy(env("STAND_IN"), os.path.join(recorded, name))
        status, out, err = kelbo_sets("run", "20", "3", "-n", "1", "-o", case_name + ".json", "--kelbo",
                                      given + "/" + name, *launcher(), extra_env={"KELBO_SETS_SCRIPT": "script"})
        expect(status == 0, f"{case_name}: status {status}: {err}")
        program = load(case_name + ".json")["program"]
        if WINDOWS:
            path = program["path"]
            expect(path.endswith("\\" + recorded + "\\" + name) and "\\.\\" not in path and "\\..\\" not in path and
                   "/" not in path, f"{case_name}: {path!r}")
        else:
            want = os.path.join(os.path.realpath("."), recorded, name)
            expect(program["path"] == want, f"{case_name}: {program['path']!r}, want {want!r}")
        expect(program["sha256"] == digest, f"{case_name}: SHA-256 {program['sha256']}")


@case
def program_path_is_recorded_normalised():
    check_recorded_paths(KELBO_PATHS)


@case
def program_path_with_a_backslash_or_a_line_end():
    if WINDOWS:
        raise Skip("a Windows name holds no backslash and no line end")
    check_recorded_paths(ODD_FOLDERS)


@case
def existing_output_is_refused_before_any_run():
    with open("set.json", "w") as f:
        f.write("mine\n")
    status, out, err = scripted_set([report(0.3)])
    expect(status == 1 and "set.json exists: give another name, or --force to overwrite it" in err, f"{status} {err}")
    expect(open("set.json").read() == "mine\n", "the file was overwritten")
    expect(runs_made() == 0, "it ran before refusing")
    if not WINDOWS:
        os.chmod("set.json", 0o600)
    status, out, err = scripted_set([report(0.3)], "--force")
    expect(status == 0 and seconds(load()) == [0.3], f"--force: {status} {err}")
    if not WINDOWS:
        umask = os.umask(0)
        os.umask(umask)
        mode = os.stat("set.json").st_mode & 0o777
        expect(mode == 0o666 & ~umask, f"mode {mode:o}, want a new file's {0o666 & ~umask:o}")


# a name that cannot take a record: the options beside it, the start of the message, POSIX only
UNWRITABLE = {
    "missing_folder": ("no-such-folder/set.json", [], "cannot write no-such-folder/set.json: ", False),
    "folder": ("folder", ["--force"], "cannot write folder: it is not a regular file", False),
    "fifo": ("fifo", ["--force"], "cannot write fifo: it is not a regular file", True),
    "device": ("/dev/full", ["--force"], "cannot write /dev/full: it is not a regular file", True),
}


@case
def unwritable_output_is_an_error_before_any_run():
    os.mkdir("folder")
    os.mkfifo("fifo")
    for name, (output, options, message, posix_only) in UNWRITABLE.items():
        if posix_only and WINDOWS or output.startswith("/dev/") and not os.path.exists(output):
            continue
        status, out, err = scripted_set([report(0.3)], *options, output=output)
        expect(status == 1 and err.startswith("kelbo-sets: " + message), f"{name}: {status} {err}")
        expect(runs_made() == 0, f"{name}: it ran before the error")


def small_disk_set(lines, fill_first):
    """A set whose record goes to disk/set.json on a tmpfs of 64 KiB, in a mount namespace of its
    own, filled before the set where FILL_FIRST; the disk's files are copied to copy/ after it."""
    if WINDOWS:
        raise Skip("the small disk is a tmpfs in a mount namespace of the case's own, which wine's server, "
                   "outside it, does not see")
    if os.geteuid() != 0 or not shutil.which("unshare"):
        raise Skip("a small disk needs root and unshare (util-linux) to mount a tmpfs")
    os.makedirs("disk")
    os.makedirs("copy")
    fill = "dd if=/dev/zero of=disk/filler bs=4096 2>/dev/null; " if fill_first else ""
    shell = ("mount -t tmpfs -o size=64k kelbo-sets-test disk || exit 77; " + fill +
             '"$@"; status=$?; cp -a disk/. copy/; exit $status')
    prefix = ["unshare", "--mount", "--propagation", "private", "sh", "-c", shell, "sh"]
    status, out, err = scripted_set(lines, output="disk/set.json", prefix=prefix)
    if status == 77:
        raise Skip(f"no tmpfs can be mounted here: {err.strip()}")
    return status, out, err


@case
def full_disk_before_the_set_is_an_error_before_any_run():
    status, out, err = small_disk_set([report(0.3)] * 3, fill_first=True)
    expect(status == 1 and err.startswith("kelbo-sets: cannot write disk/set.json: No space left on device"), f"{status} {err}")
    expect(runs_made() == 0, "it ran before the error")
    expect(sorted(os.listdir("copy")) == ["filler"], f"on the disk: {os.listdir('copy')}")


@case
def full_disk_during_the_set_keeps_the_runs_before():
    status, out, err = small_disk_set([report(0.3), report(0.3), "fill disk/filler", report(0.3)], fill_first=False)
    expect(status == 1, f"status {status}: {err}")
    expect("kelbo-sets: the set stopped: run 3 (0.50 s) is not recorded: cannot write disk/set.json: No space left on "
           "device; the record of the 2 runs before stands in disk/set.json, marked unfinished\n" in err, err)
    expect(runs_made() == 3, f"{runs_made()} runs made, want 3")
    r = load("copy/set.json")
    expect(seconds(r) == [0.3, 0.3] and r["complete"] is False and r["stopped"].startswith("unfinished: written after 2 runs"), r)
    expect(out.startswith("disk/set.json: 2 runs of kelbo 20 3, incomplete: unfinished"), out)
    expect(sorted(os.listdir("copy")) == ["filler", "set.json"], f"on the disk: {os.listdir('copy')}")


def only_record(pattern):
    names = [n for n in os.listdir(".") if re.fullmatch(pattern, n)]
    expect(len(names) == 1, f"records {names}, want one named {pattern}")
    with open(names[0], "rb") as f:
        content = f.read()
    expect(content.startswith(b"{\n"), f"{names[0]} begins {content[:60]!r}")
    return json.loads(content)


@case
def closed_standard_error_takes_no_file():
    # The default name, printed on the closed standard error.
    status, out, err = scripted_set([report(0.3)] * 2, output=None, close=[2], stdout=subprocess.DEVNULL)
    expect(status == 0, f"default name: status {status}")
    expect(seconds(only_record(r"kelbo-sets-20-3-\d{8}T\d{6}Z\.json")) == [0.3, 0.3], "default name")
    # --precision's start line, on the closed standard error.
    status, out, err = scripted_set([report(2.4)], "--precision", "1%", runs=6, output="precise.json", close=[2],
                                    stdout=subprocess.DEVNULL)
    expect(status == 0 and seconds(only_record(r"precise\.json")) == [2.4] * 6, f"--precision: status {status}")


@case
def closed_standard_output_takes_no_file():
    if WINDOWS:
        raise Skip("wine gives a closed standard output a handle that fails every write (ERROR_INVALID_HANDLE): the "
                   "summary is lost there, which kelbo-sets says with status 1")
    status, out, err = scripted_set([report(0.3)] * 2, output="summary.json", close=[1], stdout=None)
    expect(status == 0 and err == "", f"status {status}, {err!r}")
    expect(seconds(only_record(r"summary\.json")) == [0.3, 0.3], "the record")


@case
def summary_that_cannot_be_written_is_an_error():
    if not os.path.exists("/dev/full"):
        raise Skip("no /dev/full here")
    with open("/dev/full", "w") as full:
        status, out, err = scripted_set([report(0.3)] * 2, stdout=full)
    expect(status == 1 and err == "kelbo-sets: cannot write the summary to standard output; the record is in set.json\n",
           f"{status} {err!r}")
    expect(load()["complete"] is True and seconds(load()) == [0.3, 0.3], "the record")
    with open("/dev/full", "w") as full:
        status, out, err = kelbo_sets("show", "set.json", stdout=full)
    expect(status == 1 and err == "kelbo-sets: cannot write to standard output\n", f"show: {status} {err!r}")


# the runs of a set whose record goes to standard output: the runs recorded, the status
TO_STANDARD_OUTPUT = {
    "whole": ([report(0.3), report(0.3)], [0.3, 0.3], 0),
    "stopped": ([report(0.3), "exit 3"], [0.3], 1),
    "stopped_at_once": (["exit 3"], None, 1),
}


@case
def record_to_standard_output():
    for name, (lines, recorded, want) in TO_STANDARD_OUTPUT.items():
        status, out, err = scripted_set(lines, output="-")
        expect(status == want, f"{name}: status {status}, want {want}: {err}")
        expect(sorted(os.listdir(".")) == ["script", "script.count"], f"{name}: files {os.listdir('.')}")
        if recorded is None:
            expect(out == "" and "no record is written" in err, f"{name}: {out!r} {err!r}")
            continue
        r = json.loads(out)
        expect(seconds(r) == recorded and r["complete"] is (want == 0), f"{name}: {r}")
        expect(f"-: {len(recorded)} run" in err, f"{name}: no summary on standard error: {err!r}")
    if os.path.exists("/dev/full"):
        with open("/dev/full", "w") as full:
            status, out, err = scripted_set([report(0.3)] * 2, output="-", stdout=full)
        expect(status == 1 and "kelbo-sets: its end is not recorded: cannot write to standard output: " in err and
               "; the record is lost\n-: 2 runs of kelbo 20 3\n" in err, f"into /dev/full: {status} {err!r}")
    if WINDOWS:
        return
    status, out, err = scripted_set([report(0.3), "signal TERM"], output="-", runs=4)
    r = json.loads(out)
    expect(status == 143 and seconds(r) == [0.3] and r["stopped"] == "ended by SIGTERM during run 2, which is not counted",
           f"SIGTERM: {status} {out!r} {err!r}")
    expect("the 1 run before is in the record on standard output, marked incomplete" in err, err)


@case
def missing_core_is_an_error_before_any_run():
    status, out, err = scripted_set([report(0.3)], "--cpu", "4095")
    expect(status == 1 and "there is no core 4095 to pin kelbo to: the last is " in err, f"{status} {err}")
    expect(runs_made() == 0 and not os.path.exists("set.json"), "it ran, or wrote a record")


@case
def warnings_first_run_and_outliers():
    figures = [2.60, 2.40, 2.41, 2.40, 2.42, 2.41, 2.40, 2.95, 2.41, 2.40]
    status, out, err = scripted_set([report(f) for f in figures])
    expect(status == 0, f"status {status}: {err}")
    w = load()["warnings"]
    expect(any(x.startswith("the first run took 2.60 s, 8 % more than the median of the others") for x in w), w)
    expect(any("outliers" in x and "run 8 (2.95 s)" in x and "run 2 " not in x for x in w), w)
    expect(not any("hundredths" in x for x in w), w)


# figures: the warning of their outliers, and what it must not name
OUTLIERS = {
    "slow": ([2.40, 2.41, 2.40, 2.42, 2.41, 2.40, 2.95, 2.41],
             "outliers above the quartiles, beyond 1.5 interquartile ranges: run 7 (2.95 s); something else ran during them"),
    "fast": ([2.40, 2.41, 2.40, 2.42, 1.90, 2.40, 2.41, 2.41],
             "outliers below the quartiles, beyond 1.5 interquartile ranges: run 5 (1.90 s); faster than the rest: "
             "something slowed the others"),
}


@case
def outliers_say_their_side():
    for name, (figures, want) in OUTLIERS.items():
        status, out, err = scripted_set([report(f) for f in figures])
        w = [x for x in load()["warnings"] if "outliers" in x]
        expect(status == 0 and len(w) == 1 and w[0].startswith(want), f"{name}: {status} {w}")
        os.remove("set.json")


@case
def runs_too_short_to_time_say_so():
    status, out, err = scripted_set([report(0.00)] * 3)
    w = load()["warnings"]
    expect(status == 0 and any("the runs take 0.00 s, below the hundredth of a second that the report shows: they cannot "
                               "be timed" in x and "fib_arg at least 12 more, such as 32 3" in x for x in w), f"{status} {w}")
    # Other processes' time shows in tenths of a second: none that shows as 0.0 is a warning.
    expect(not any("used 0.0 s" in x for x in w), w)


@case
def quiet_figures_give_no_warning_of_the_set():
    status, out, err = scripted_set([report(f) for f in [2.40, 2.41, 2.40, 2.42, 2.41, 2.40]])
    # Only the warnings of the figures: the machine's own state is the machine's.
    w = [x for x in load()["warnings"] if not any(state in x for state in ("load average", "governor", "battery", "other processes"))]
    expect(status == 0 and w == [], f"{status} {w}")


@case
def precision_adds_runs_until_the_median_is_known():
    status, out, err = scripted_set([report(2.40)], "--precision", "1%", runs=6)
    expect(status == 0 and len(load()["runs"]) == 6, f"{status}, {len(load()['runs'])} runs, want 6 of the same")
    os.remove("set.json")
    figures = [2.40, 2.60, 2.50, 2.70, 2.45, 2.65]
    status, out, err = scripted_set([report(f) for f in figures], "--precision", "1%", "--max-runs", "8", runs=6)
    r = load()
    expect(status == 0 and len(r["runs"]) == 8, f"{status}, {len(r['runs'])} runs, want the limit 8")
    expect(any(x.startswith("after 8 runs, the limit, the 95 % interval of the median is") for x in r["warnings"]), r["warnings"])
    expect("more up to 8 until the 95 % interval of the median is 1 % of it" in err, err)
    os.remove("set.json")
    status, out, err = scripted_set([report(2.40)], "--precision", "1%", runs=1)
    expect(status == 0 and len(load()["runs"]) == 6, f"{status}, {len(load()['runs'])} runs, want 6")
    expect("kelbo-sets: at least 1 run, and more up to 100 until" in err, err)


# name: (the runs' figures, --precision, the runs made, the start of its warning or None)
PRECISION_AND_STEP = {
    # A hundredth is 1.8 % of 0.56 s: the interval of width 0 of runs that tie in hundredths
    # does not meet 0.1 %, and no run could.
    "finer_than_a_hundredth": ([0.55, 0.55, 0.56], "0.1%", 10,
                               "--precision 0.1 % is finer than the report's step: a hundredth of a second is 1.8 % of the "
                               "median, 0.56 s, and no interval of the median is narrower than a hundredth, however many "
                               "runs: the set stopped at 10 runs; a pair such as 26 3, of about 10 s a run, would reach 0.1 %"),
    "just_finer": ([2.40], "0.4%", 10, "--precision 0.4 % is finer than the report's step: a hundredth of a second is 0.42 % "
                                       "of the median, 2.40 s,"),
    "runs_of_0_00_s": ([0.00], "1%", 10, "--precision 1 % is finer than the report's step: a hundredth of a second is more "
                                         "than the median, 0.00 s,"),
    # A hundredth is 0.42 % of 2.40 s: runs that all tie meet 0.5 %.
    "within_a_hundredth": ([2.40], "0.5%", 10, None),
}


@case
def precision_is_never_finer_than_a_hundredth():
    for name, (figures, precision, runs, warning) in PRECISION_AND_STEP.items():
        status, out, err = scripted_set([report(f) for f in figures], "--precision", precision, runs=10)
        r = load()
        said = [w for w in r["warnings"] if w.startswith("--precision")]
        expect(status == 0 and len(r["runs"]) == runs, f"{name}: {status}, {len(r['runs'])} runs, want {runs}: {err}")
        expect(said == [] if warning is None else len(said) == 1 and said[0].startswith(warning), f"{name}: {said}")
        os.remove("set.json")


@case
def launcher_starts_the_program():
    if QEMU or WINDOWS:
        raise Skip("the emulator is the launcher of every case here")
    with open("script", "w") as f:
        f.write(report(0.3) + "\n")
    status, out, err = kelbo_sets("run", "20", "3", "-n", "2", "-o", "set.json", "--kelbo", env("STAND_IN"),
                                  extra_env={"KELBO_SETS_SCRIPT": "script", "KELBO_SETS_LAUNCHER": "env  -u UNSET"})
    r = load()
    expect(status == 0 and r["launcher"] == ["env", "-u", "UNSET"] and len(r["runs"]) == 2, f"{status} {err}")
    # The set's own summary says it too, as show does.
    expect("\n  launcher: env -u UNSET\n" in out, out)
    # --launcher "" is no launcher, whatever the variable says.
    status, out, err = kelbo_sets("run", "20", "3", "-n", "1", "-o", "none.json", "--kelbo", env("STAND_IN"),
                                  "--launcher", "",
                                  extra_env={"KELBO_SETS_SCRIPT": "script", "KELBO_SETS_LAUNCHER": "no-such-launcher"})
    expect(status == 0 and load("none.json")["launcher"] == [] and seconds(load("none.json")) == [0.3], f"{status} {err}")
    status, out, err = kelbo_sets("run", "20", "3", "-n", "1", "-o", "blank.json", "--kelbo", env("STAND_IN"),
                                  extra_env={"KELBO_SETS_SCRIPT": "script", "KELBO_SETS_LAUNCHER": " \t "})
    expect(status == 2 and "KELBO_SETS_LAUNCHER holds no word" in err, f"a blank variable: {status} {err}")


USAGE = {
    "no_command": [],
    "unknown_command": ["runs"],
    "run_without_repets": ["run", "20"],
    "run_letters": ["run", "x", "3"],
    "run_signed": ["run", "+20", "3"],
    "run_zero_repets": ["run", "20", "0"],
    "run_unknown_option": ["run", "20", "3", "--fast"],
    "run_runs_missing": ["run", "20", "3", "-n"],
    "run_precision_zero": ["run", "20", "3", "--precision", "0%"],
    "run_precision_word": ["run", "20", "3", "--precision", "high"],
    "show_nothing": ["show"],
    "compare_one": ["compare", "a.json"],
    "show_run_option": ["show", "-n", "3", "a.json"],
    "run_force_value": ["run", "20", "3", "--force=no"],
    "show_markdown_value": ["show", "--markdown=yes", "a.json"],
    "svg_force_value": ["compare", "--svg", "p.svg", "--force=1", "a.json", "b.json"],
    "precision_max_runs_5": ["run", "20", "3", "-n", "3", "--precision", "1%", "--max-runs", "5"],
    "compare_one_set_a_side": ["compare", "a.json", "--", "b.json", "c.json"],
    "compare_no_set_before": ["compare", "--", "--", "b.json", "c.json"],
    "compare_two_partings": ["compare", "a.json", "b.json", "--", "c.json", "d.json", "--", "e.json"],
}


@case
def usage_errors():
    for name, args in USAGE.items():
        status, out, err = kelbo_sets(*args)
        expect(status == 2 and err.startswith("kelbo-sets: ") and "usage: kelbo-sets run" in err and out == "",
               f"{name}: status {status}, {err!r}")
    status, out, err = kelbo_sets("--help")
    expect(status == 0 and out.startswith("usage: kelbo-sets run FIB_ARG REPETS") and err == "", f"--help {status}")


# a command's arguments with a request for help: the first line of what it prints
HELP = {
    "run": (["run", "--help"], "usage: kelbo-sets run FIB_ARG REPETS [-n RUNS]"),
    "run_short": (["run", "-h"], "usage: kelbo-sets run FIB_ARG REPETS [-n RUNS]"),
    "run_after_operands": (["run", "20", "x", "--help"], "usage: kelbo-sets run FIB_ARG REPETS [-n RUNS]"),
    "show": (["show", "--help"], "usage: kelbo-sets show [--markdown]"),
    "compare": (["compare", "-h", "a.json"], "usage: kelbo-sets compare [--markdown]"),
}


@case
def each_command_prints_its_usage():
    for name, (args, first) in HELP.items():
        status, out, err = kelbo_sets(*args)
        lines = out.splitlines()
        expect(status == 0 and err == "" and lines[0].startswith(first), f"{name}: status {status}, {out!r} {err!r}")
        expect(not any(line.startswith("       kelbo-sets") for line in lines), f"{name}: another command's usage: {out!r}")
    status, out, err = kelbo_sets("run", "20", "--", "--help")
    expect(status == 2 and "REPETS is '--help'" in err, f"--help after --: {status} {err!r}")


# Records: made by hand from one written by a set, then broken.

def base_record(figures, name="a.json", **changes):
    if not os.path.exists("base.json"):
        status, out, err = scripted_set([report(0.3)], runs=1, output="base.json")
        expect(status == 0, f"the base record: {err}")
    r = load("base.json")
    r["runs"] = [{"seconds": s, "utc": "2026-12-26T09:00:00Z"} for s in figures]
    # The base set's own warnings are of this machine's state: a record here has those it is given.
    r["warnings"] = []
    r.update(changes)
    with open(name, "w") as f:
        json.dump(r, f)
    return r


def without(path):
    def change(r):
        keys = path.split(".")
        for k in keys[:-1]:
            r = r[k]
        del r[keys[-1]]
    return change


def setting(path, value):
    def change(r):
        keys = path.split(".")
        for k in keys[:-1]:
            r = r[k]
        r[keys[-1]] = value
    return change


def raw(text):
    """TEXT written into a record's JSON as it is, where Python's json cannot write it: a
    number beyond a double, a nesting deeper than its recursion."""
    return "\0raw:" + text


def raw_json(r):
    text = json.dumps(r)
    return re.sub(r'"\\u0000raw:([^"]*)"', lambda m: m[1], text)


def nesting(levels):
    return raw("[" * levels + "]" * levels)


def appending(path, value):
    def change(r):
        keys = path.split(".")
        for k in keys:
            r = r[k]
        r.append(value)
    return change


class File:
    """bad.json made otherwise than from a text: MAKE() makes it, SKIP() says why it cannot
    be made here, or None."""

    def __init__(self, make, skip=lambda: None):
        self.make, self.skip = make, skip


def make_unreadable():
    with open("bad.json", "w") as f:
        f.write("{}\n")
    os.chmod("bad.json", 0)


def root_or_windows():
    if WINDOWS:
        return "wine takes no file's mode from Linux"
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        return "root reads a file of mode 000"
    return None


def link_to(target):
    return File(lambda: os.symlink(target, "bad.json"),
                lambda: "a Windows program reads no " + target if WINDOWS else
                None if os.path.exists(target) else f"no {target} here")


RUN = {"seconds": 2.4, "utc": "2026-12-26T09:00:00Z"}
MIB = 1024 * 1024
# The most a record may be, and the most levels it may nest, as the manual states them.
SIZE_LIMIT = 64 * MIB
DEPTH_LIMIT = 64

# name: (what the file holds, a change of a good record, or a File; the message after "bad.json: ")
BROKEN = {
    "not_json": ("hello\n", "not JSON (byte 1)"),
    "empty_file": ("", "truncated JSON (byte 1)"),
    "truncated": (None, "truncated JSON"),
    "a_list": ("[1, 2]\n", "not a record: its JSON is not an object"),
    "another_format": ('{"runs": []}\n', 'not a record of kelbo-sets: no "format": "kelbo-sets record"'),
    # What cannot be read, with the system's reason.
    "missing": (File(lambda: None), "cannot be read: No such file or directory"),
    "a_directory": (File(lambda: os.mkdir("bad.json")),
                    "cannot be read: " + ("Permission denied" if WINDOWS else "Is a directory")),
    "mode_000": (File(make_unreadable, root_or_windows), "cannot be read: Permission denied"),
    # Reading its memory at address 0 fails, as root too.
    "read_error": (link_to("/proc/self/mem"), "cannot be read: Input/output error"),
    # Too large, or nested too deep: refused before the JSON is built.
    "dev_zero": (link_to("/dev/zero"), "larger than 64 MiB, the most a record may be"),
    "one_byte_too_large": (lambda r: raw_json(r) + " " * (SIZE_LIMIT + 1 - len(raw_json(r))),
                           "larger than 64 MiB, the most a record may be"),
    "deep_file": ('{"a":' + "[" * 100000 + "]" * 100000 + ',"b":1}',
                  "the field a[0] is nested deeper than the 64 levels a record may have"),
    "deep_seconds": (setting("runs", [dict(RUN, seconds=nesting(100000))]),
                     "the field runs[0].seconds[0] is nested deeper than the 64 levels a record may have"),
    "deep_run": (appending("runs", nesting(100000)),
                 "the field runs[2] is nested deeper than the 64 levels a record may have"),
    "one_level_too_deep": (setting("extra", nesting(DEPTH_LIMIT)),
                           "the field extra[0] is nested deeper than the 64 levels a record may have"),
    "number_overflow": (setting("runs", [dict(RUN, seconds=raw("1e400"))]),
                        "the field runs[0].seconds is 1e400, a number too large to read"),
    # The format and its fields.
    "newer_format_version": (setting("format_version", 2), "format version 2, newer than this kelbo-sets reads (1): use a newer kelbo-sets"),
    "format_version_wrapped": (setting("format_version", 4294967297),
                               "format version 4294967297, newer than this kelbo-sets reads (1): use a newer kelbo-sets"),
    "format_version_0": (setting("format_version", 0), "format version 0 does not exist"),
    "format_version_text": (setting("format_version", "1"), "the field format_version is a string, not a whole number"),
    "no_pair": (without("pair"), "no field pair.fib_arg"),
    "pair_a_list": (setting("pair", [20, 3]), "the field pair is a list of 2, not an object"),
    "no_repets": (without("pair.repets"), "no field pair.repets"),
    "fib_arg_wrapped": (setting("pair.fib_arg", 4294967321), "the field pair.fib_arg is 4294967321, not a whole number from 0 to 10000"),
    "fib_arg_above": (setting("pair.fib_arg", 10001), "the field pair.fib_arg is 10001, not a whole number from 0 to 10000"),
    "fib_arg_fraction": (setting("pair.fib_arg", 20.5), "the field pair.fib_arg is 20.5, not a whole number from 0 to 10000"),
    "repets_0": (setting("pair.repets", 0), "the field pair.repets is 0, not a whole number from 1 to 2147483647"),
    "repets_wrapped": (setting("pair.repets", 2147483648), "the field pair.repets is 2147483648, not a whole number from 1 to 2147483647"),
    "complete_text": (setting("complete", "yes"), "the field complete is a string, not true or false"),
    "stopped_number": (setting("stopped", 3), "the field stopped is 3, not a string"),
    "no_runs": (without("runs"), "no field runs"),
    "empty_runs": (setting("runs", []), "no runs"),
    "run_a_number": (setting("runs", [5]), "the field runs[0] is 5, not an object"),
    "seconds_text": (setting("runs", [{"seconds": "4.08"}]), "the field runs[0].seconds is a string, not a number of 0 or more"),
    "seconds_negative": (setting("runs", [{"seconds": 4.0}, {"seconds": -1}]), "the field runs[1].seconds is -1, not a number of 0 or more"),
    "run_without_seconds": (setting("runs", [{"utc": "2026-12-26T09:00:00Z"}]), "no field runs[0].seconds"),
    "run_utc_number": (setting("runs", [dict(RUN, utc=1)]), "the field runs[0].utc is 1, not a string"),
    "no_sha256": (without("program.sha256"), "no field program.sha256"),
    "size_negative": (setting("program.size", -5), "the field program.size is -5, not a whole number of 0 or more"),
    "no_machine": (without("machine"), "no field machine.processor"),
    "cores_text": (setting("machine.cores", "four"), "the field machine.cores is a string, not a whole number from 1 to 4294967295"),
    "cores_negative": (setting("machine.cores", -1), "the field machine.cores is -1, not a whole number from 1 to 4294967295"),
    "cores_0": (setting("machine.cores", 0), "the field machine.cores is 0, not a whole number from 1 to 4294967295"),
    "cores_wrapped": (setting("machine.cores", 4294967296), "the field machine.cores is 4294967296, not a whole number from 1 to 4294967295"),
    "launcher_text": (setting("launcher", "qemu-aarch64"), "the field launcher is a string, not a list"),
    "cpu_below": (setting("cpu", -2), "the field cpu is -2, not a whole number from 0 to 4095, or -1 for none"),
    "cpu_above": (setting("cpu", 4096), "the field cpu is 4096, not a whole number from 0 to 4095, or -1 for none"),
    "no_before": (without("before"), "no field before"),
    "load_of_two": (setting("before.load_average", [0.5, 0.5]), "the field before.load_average is a list of 2, not a list of 3 numbers"),
    "load_negative": (setting("after.load_average", [0.5, -1, 0.2]), "the field after.load_average[1] is -1, not a number of 0 or more"),
    "governor_number": (setting("before.governor", 5), "the field before.governor is 5, not a string"),
    "frequency_negative": (setting("after.frequency_khz", -1), "the field after.frequency_khz is -1, not a whole number of 0 or more"),
    "frequency_fraction": (setting("before.frequency_khz", 1.5), "the field before.frequency_khz is 1.5, not a whole number of 0 or more"),
    "battery_text": (setting("before.on_battery", "no"), "the field before.on_battery is a string, not true or false"),
    "temperature_text": (setting("after.temperature_c", "hot"), "the field after.temperature_c is a string, not a number"),
    "other_cpu_negative": (setting("after.other_cpu_seconds", -0.5), "the field after.other_cpu_seconds is -0.5, not a number of 0 or more"),
    "unreadable_null": (setting("before.unreadable", [None]), "the field before.unreadable[0] is null, not a string"),
    "no_warnings": (without("warnings"), "no field warnings"),
    "warnings_numbers": (setting("warnings", [1]), "the field warnings[0] is 1, not a string"),
}


def make_bad(content, good):
    if isinstance(content, File):
        content.make()
        return
    if content is None:
        text = good[: len(good) // 2]
    elif callable(content):
        r = json.loads(good)
        text = content(r)
        if text is None:
            text = raw_json(r)
    else:
        text = content
    with open("bad.json", "w") as f:
        f.write(text)


def remove_bad():
    if os.path.isdir("bad.json") and not os.path.islink("bad.json"):
        os.rmdir("bad.json")
    elif os.path.lexists("bad.json"):
        os.remove("bad.json")


@case
def broken_records():
    base_record([2.4, 2.5], name="good.json")
    good = open("good.json").read()
    for name, (content, message) in BROKEN.items():
        skip = content.skip() if isinstance(content, File) else None
        if skip:
            print(f"skipped {name}: {skip}")
            continue
        make_bad(content, good)
        for command in (["show", "bad.json"], ["compare", "good.json", "bad.json"]):
            status, out, err = kelbo_sets(*command)
            expect(status == 1 and err.startswith("kelbo-sets: bad.json: " + message) and out == "",
                   f"{name}: {command[0]}: status {status}, {err[:300]!r}")
            expect("json.exception" not in err, f"{name}: {command[0]}: the library's own message: {err[:300]!r}")
        remove_bad()


@case
def records_at_the_limits_are_read():
    r = base_record([2.4, 2.5], name="good.json")
    # 64 levels: the record's own object and 63 lists in it.
    r["extra"] = nesting(DEPTH_LIMIT - 1)
    text = raw_json(r)
    # Exactly as large as a record may be, in the blanks that JSON allows after the value.
    with open("limits.json", "w") as f:
        f.write(text + " " * (SIZE_LIMIT - len(text)))
    expect(os.path.getsize("limits.json") == SIZE_LIMIT, "the file's size")
    for command in (["show", "limits.json"], ["compare", "good.json", "limits.json"]):
        status, out, err = kelbo_sets(*command)
        expect(status == 0 and err == "" and "limits.json: 2 runs" in out, f"{command[0]}: status {status}, {err[:300]!r}")


# show and compare, on records of known figures.

A = [2.00, 2.02, 2.04, 2.06, 2.08, 2.10, 2.12, 2.14, 2.16, 2.18]


@case
def compare_shows_a_known_ratio():
    base_record(A, "a.json")
    base_record([round(s / 1.25, 2) for s in A], "b.json")
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 0, f"status {status}: {err}")
    # The ratio and its interval are exp of the median, the 24th smallest and the 24th largest
    # of the 100 differences of the logarithms (24 from the normal approximation of U).
    expect("ratio 1.250 (95 % CI 1.214\u20131.288), ratio of the medians 1.251; U = 100.0, "
           "p = 0.000183 (normal approximation)\n  b.json is 1.25\u00d7 faster than a.json (95 % CI 1.21\u20131.29)\n" in out, out)
    # The other way round the ratio and its ends are their inverses, and the verdict says
    # slower, with the ratio and the interval above 1.
    status, out, err = kelbo_sets("compare", "b.json", "a.json")
    expect(status == 0 and "a.json: 10 runs, median 2.09 s; ratio 0.800 (95 % CI 0.777\u20130.824)" in out, out)
    expect("\n  a.json is 1.25\u00d7 slower than b.json (95 % CI 1.21\u20131.29)\n" in out, out)


@case
def compare_near_a_ratio_of_one():
    # B = A / 1.032 in hundredths: the interval's lower end is 2.03 / 2.02 = 1.00474, which a
    # third decimal tells from 1; B = A / 1.03 puts an equal pair of runs at the lower end,
    # an interval that holds 1.
    base_record(A, "a.json")
    base_record([round(s / 1.032, 2) for s in A], "b.json")
    base_record([round(s / 1.03, 2) for s in A], "c.json")
    status, out, err = kelbo_sets("compare", "a.json", "b.json", "c.json")
    expect(status == 0 and "\n  b.json is 1.032\u00d7 faster than a.json (95 % CI 1.005\u20131.062)\n" in out, out)
    expect("c.json: 10 runs, median 2.03 s; ratio 1.030 (95 % CI 1.000\u20131.061)" in out, out)
    expect(out.endswith("\n  no difference shown: the sets overlap\n"), out)
    # Slower: the inverted interval's lower end, 1.0047, takes the third decimal too.
    status, out, err = kelbo_sets("compare", "b.json", "a.json")
    expect(status == 0 and "\n  a.json is 1.032\u00d7 slower than b.json (95 % CI 1.005\u20131.062)\n" in out, out)


# Ties in hundredths at the interval's end: U = 18.0, p = 0.0149, 14 of the 100 differences
# exactly 0, the upper end one of them, where the test rejects: the interval leaves 1 out.
TIED_A = [1.01, 1.01, 1.01, 0.98, 1.03, 1.04, 0.98, 1.01, 1.0, 1.0]
TIED_B = [1.02, 1.04, 1.01, 1.04, 1.01, 1.03, 1.03, 1.02, 1.03, 1.04]
# name: (A's figures, B's, the lines that compare A B prints of B)
AGREEING = {
    "tied_at_one_slower": (TIED_A, TIED_B, ["b.json: 10 runs, median 1.03 s; ratio 0.981 (95 % CI 0.970\u20131.000, without 1), "
                                            "ratio of the medians 0.981; U = 18.0, p = 0.0149 (normal approximation)",
                                            "  b.json is 1.020\u00d7 slower than a.json (95 % CI 1.000\u20131.031, without 1)"]),
    "tied_at_one_faster": (TIED_B, TIED_A, ["b.json: 10 runs, median 1.01 s; ratio 1.020 (95 % CI 1.000\u20131.031, without 1), "
                                            "ratio of the medians 1.020; U = 82.0, p = 0.0149 (normal approximation)",
                                            "  b.json is 1.020\u00d7 faster than a.json (95 % CI 1.000\u20131.031, without 1)"]),
    # 45 equal runs against 9 of them and one slower: p = 0.0381, and no ratio of the speeds
    # makes the sets alike.
    "no_ratio_fits": ([0.55] * 45, [0.55] * 9 + [0.58], ["b.json: 10 runs, median 0.55 s; ratio 1.000 (95 % CI none), "
                                                       "ratio of the medians 1.000; U = 202.5, p = 0.0381 (normal approximation)",
                                                       "  b.json differs from a.json by more than a ratio: the U test rejects "
                                                       "every ratio of their speeds"]),
}


@case
def compare_verdict_agrees_with_its_test():
    for name, (a, b, lines) in AGREEING.items():
        base_record(a, "a.json")
        base_record(b, "b.json")
        status, out, err = kelbo_sets("compare", "a.json", "b.json")
        said = out.splitlines()
        at = next((i for i, line in enumerate(said) if line.startswith("b.json: ")), None)
        expect(status == 0 and at is not None and said[at : at + 2] == lines, f"{name}: {status} {out}")


@case
def compare_shows_no_difference_on_the_same_figures():
    base_record(A, "a.json")
    base_record(list(reversed(A)), "b.json")
    base_record(A[:6], "c.json")
    status, out, err = kelbo_sets("compare", "a.json", "b.json", "c.json")
    expect(status == 0 and out.count("\n  no difference shown: the sets overlap\n") == 2, out)
    expect("ratio 1.000" in out, out)


def scaled(factor):
    return [round(s * factor, 2) for s in A]


GROUP_HEAD = "sets of kelbo 20 3 against {}: the speed ratio (Welch's t on each set's Hodges-Lehmann location of its log seconds)"
# name: (A's sets, B's sets, the lines that compare A1 A2 ... -- B1 B2 ... prints after its notes)
GROUPS = {
    # B's sets 1 % faster, but the sets of each side spread by 3 % and 5 %.
    "within_the_spread": ([A, scaled(1.03), scaled(0.99)], [scaled(1 / 1.01), scaled(1.02 / 1.01), scaled(0.97)],
                          ["3 " + GROUP_HEAD.format(3),
                           "b1.json, b2.json, b3.json against a1.json, a2.json, a3.json: ratio 1.016 (95 % CI 0.972\u20131.062); "
                           "t = 1.00 on 4.0 degrees of freedom, p = 0.373",
                           "  no difference shown: the difference is within the spread between each side's own sets"]),
    "faster": ([A, scaled(1.01), scaled(0.99)], [scaled(1 / 1.25), scaled(1.01 / 1.25), scaled(0.995 / 1.25)],
               ["3 " + GROUP_HEAD.format(3),
                "b1.json, b2.json, b3.json against a1.json, a2.json, a3.json: ratio 1.248 (95 % CI 1.223\u20131.273); "
                "t = 31.15 on 3.8 degrees of freedom, p = 9.43e-06",
                "  b1.json, b2.json, b3.json are 1.25\u00d7 faster than a1.json, a2.json, a3.json (95 % CI 1.22\u20131.27)"]),
    "slower_two_against_three": ([A, scaled(1.01)], [scaled(1.25), scaled(1.26), scaled(1.24)],
                                 ["3 " + GROUP_HEAD.format(2),
                                  "b1.json, b2.json, b3.json against a1.json, a2.json: ratio 0.804 (95 % CI 0.785\u20130.823); "
                                  "t = -31.75 on 2.7 degrees of freedom, p = 0.000135",
                                  "  b1.json, b2.json, b3.json are 1.24\u00d7 slower than a1.json, a2.json (95 % CI 1.22\u20131.27)"]),
    # Each side's sets alike to the hundredth: no spread between them to judge a difference by.
    "one_location_a_side": ([A, A], [scaled(0.8), scaled(0.8)],
                            ["2 " + GROUP_HEAD.format(2),
                             "b1.json, b2.json against a1.json, a2.json: ratio 1.251 (95 % CI none); t = 0.00 on 0.0 degrees "
                             "of freedom, p = 1",
                             "  no difference shown: each side's sets have one location, which shows no spread between them "
                             "to judge by"]),
}


@case
def compare_judges_machines_by_their_own_sets():
    for name, (a_sets, b_sets, lines) in GROUPS.items():
        a = [f"a{i + 1}.json" for i in range(len(a_sets))]
        b = [f"b{i + 1}.json" for i in range(len(b_sets))]
        for names, sets in ((a, a_sets), (b, b_sets)):
            for n, figures in zip(names, sets):
                base_record(figures, n)
        status, out, err = kelbo_sets("compare", *a, "--", *b)
        said = [line for line in out.splitlines() if not line.startswith("note: ")]
        expect(status == 0 and said == lines, f"{name}: {status} {err} {said}")
        # Records of one machine and program: the difference is its drift.
        expect("note: the two sides name the same machine and program: a difference between them is the machine's own "
               "drift between the sets\n" in out, f"{name}: {out}")
        status, out, err = kelbo_sets("compare", "--markdown", *a, "--", *b)
        expect(status == 0 and lines[2][2:] in out.splitlines()[-1], f"{name}: markdown: {out}")
        expect_markdown(out, f"{name}: markdown")
    # A leading -- still ends the options alone: each record against the first.
    status, out, err = kelbo_sets("compare", "--", "a1.json", "a2.json")
    expect(status == 0 and out.startswith("note: a2.json names the same machine and program as a1.json") and
           "\na2.json: 10 runs" in out, out)
    # A side's sets of another machine are noted.
    base_record(A, "other.json", machine=dict(load("a1.json")["machine"], processor="another processor"))
    status, out, err = kelbo_sets("compare", "a1.json", "other.json", "--", "b1.json", "b2.json")
    expect(status == 0 and "note: other.json names another machine, program or launcher than a1.json on its side: a "
           "side's sets are those of one machine\n" in out, out)


@case
def compare_refuses_different_pairs():
    base_record(A, "a.json")
    base_record(A, "b.json", pair={"fib_arg": 21, "repets": 3})
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 1 and err == "kelbo-sets: b.json is of the pair 21 3, a.json of 20 3: records of different "
           "pairs measure different work and are not compared\n", f"{status} {err!r}")


@case
def compare_notes_different_programs():
    r = base_record(A, "a.json")
    base_record(A, "b.json", program=dict(r["program"], sha256="0" * 64))
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 0 and "note: b.json ran another program than a.json" in out and
           "records of different programs compare the programs as much as the machines" in out, out)


DRIFT_NOTE = ("note: b.json names the same machine and program as a.json: a difference between them is the machine's "
              "own drift between the sets")
# b.json's change of a.json's record: whether compare notes the drift of one machine
SAME_MACHINE = {
    "nothing": (lambda r: None, True),
    "processor": (lambda r: r["machine"].update(processor="another processor"), False),
    "cores": (lambda r: r["machine"].update(cores=r["machine"]["cores"] + 1), False),
    "architecture": (lambda r: r["machine"].update(architecture="riscv64"), False),
    "kernel": (lambda r: r["machine"].update(kernel="Linux 0.01"), False),
    "system": (lambda r: r["machine"].update(system="another system"), False),
    "program": (lambda r: r["program"].update(sha256="0" * 64), False),
    "launcher": (lambda r: r.update(launcher=["box64"]), False),
    # Made at another time, or pinned elsewhere, it is still the machine.
    "time_and_core": (lambda r: (r["before"].update(utc="2027-01-03T10:00:00Z"), r.update(cpu=0)), True),
}


@case
def compare_notes_one_machines_drift():
    for name, (change, noted) in SAME_MACHINE.items():
        r = base_record(A, "a.json")
        change(r)
        with open("b.json", "w") as f:
            json.dump(r, f)
        status, out, err = kelbo_sets("compare", "a.json", "b.json")
        expect(status == 0 and (DRIFT_NOTE in out.splitlines()) == noted, f"{name}: {status} {out}")


# the warnings of a.json and of b.json: the line after the verdict, or None
WARNED = {
    "first": (1, 0, "  a.json and b.json carry 1 and 0 warnings: the verdict holds only as far as the machines were quiet"),
    "second": (0, 2, "  a.json and b.json carry 0 and 2 warnings: the verdict holds only as far as the machines were quiet"),
    "neither": (0, 0, None),
}


@case
def compare_notes_warnings_after_the_verdict():
    for name, (in_a, in_b, line) in WARNED.items():
        base_record(A, "a.json", warnings=["the machine ran on battery"] * in_a)
        base_record([round(s / 1.25, 2) for s in A], "b.json", warnings=["the machine ran on battery"] * in_b)
        status, out, err = kelbo_sets("compare", "a.json", "b.json")
        lines = out.splitlines()
        verdict = next(i for i, x in enumerate(lines) if x.startswith("  b.json is 1.25\u00d7 faster than a.json"))
        after = lines[verdict + 1 :]
        expect(status == 0 and (after == [] if line is None else len(after) == 1 and after[0].startswith(line)),
               f"{name}: {status} {out}")


QEMU_WORDS = ["qemu-aarch64-static", "-L", "/usr/aarch64-linux-gnu"]
NOTE_OF_LAUNCHERS = ": records of different launchers compare the launchers as much as the machines"
# records compared: the notes of their launchers
LAUNCHER_NOTES = {
    "one_without": (["a.json", "b.json"], ["note: b.json ran under the launcher qemu-aarch64-static -L "
                                           "/usr/aarch64-linux-gnu, a.json under no launcher" + NOTE_OF_LAUNCHERS]),
    "first_with": (["b.json", "a.json"], ["note: a.json ran under no launcher, b.json under the launcher "
                                          "qemu-aarch64-static -L /usr/aarch64-linux-gnu" + NOTE_OF_LAUNCHERS]),
    # The same launcher, machine and program: what differs is the machine's own drift.
    "the_same": (["b.json", "c.json"], ["note: c.json names the same machine and program as b.json: a difference between "
                                        "them is the machine's own drift between the sets"]),
    "another": (["b.json", "d.json"], ["note: d.json ran under the launcher box64, b.json under the launcher "
                                       "qemu-aarch64-static -L /usr/aarch64-linux-gnu" + NOTE_OF_LAUNCHERS]),
}


@case
def show_and_compare_say_the_launcher():
    base_record(A, "a.json", launcher=[])
    base_record(A, "b.json", launcher=QEMU_WORDS)
    base_record(A, "c.json", launcher=QEMU_WORDS)
    base_record(A, "d.json", launcher=["box64"])
    status, out, err = kelbo_sets("show", "a.json", "b.json")
    a, b = out.split("\nb.json: ")
    expect(status == 0 and "launcher" not in a, out)
    expect(re.search(r"\n  program: .*\n  launcher: qemu-aarch64-static -L /usr/aarch64-linux-gnu\n  pinned to core ", b), out)
    status, out, err = kelbo_sets("show", "--markdown", "b.json")
    expect(status == 0 and ", under qemu-aarch64-static -L /usr/aarch64-linux-gnu | 0 |" in out.splitlines()[2], out)
    for name, (records, notes) in LAUNCHER_NOTES.items():
        status, out, err = kelbo_sets("compare", *records)
        said = [line for line in out.splitlines() if line.startswith("note: ")]
        expect(status == 0 and said == notes, f"{name}: {status} {said}")


GOVERNOR = "the governor: no /sys/devices/system/cpu/cpu3/cpufreq/scaling_governor"
FREQUENCY = "the frequency: no /sys/devices/system/cpu/cpu3/cpufreq/scaling_cur_freq"
WINDOWS_STATE = "the load average, the governor, the frequency and the temperature: Windows gives none without more rights"
# name: (what could not be read before the set, and after it; the lines of show that say so)
UNREADABLE = {
    "both_the_same": ([GOVERNOR, FREQUENCY], [GOVERNOR, FREQUENCY],
                      ["  unreadable before and after: the governor, the frequency"]),
    "before_only": ([GOVERNOR], [], ["  unreadable before: the governor"]),
    "different": ([GOVERNOR], [FREQUENCY], ["  unreadable before: the governor", "  unreadable after: the frequency"]),
    "windows": ([WINDOWS_STATE], [WINDOWS_STATE],
                ["  unreadable before and after: the load average, the governor, the frequency and the temperature"]),
    "none": ([], [], []),
}


@case
def show_says_what_could_not_be_read():
    for name, (before, after, lines) in UNREADABLE.items():
        r = base_record(A, "a.json")
        r["before"]["unreadable"], r["after"]["unreadable"] = before, after
        with open("a.json", "w") as f:
            json.dump(r, f)
        status, out, err = kelbo_sets("show", "a.json")
        said = [line for line in out.splitlines() if line.startswith("  unreadable")]
        expect(status == 0 and said == lines, f"{name}: {status} {said}")
        # Before the warnings, after the line of the core and the load.
        if lines:
            shown = out.splitlines()
            core = next(i for i, line in enumerate(shown) if line.startswith("  pinned to core "))
            expect(shown[core + 1] == lines[0], f"{name}: {out}")


def raw_controls(text):
    """The control characters of TEXT, C0 but the line end, DEL and C1, and the replacement
    character that stands for a byte that was not UTF-8."""
    return [c for c in text if (ord(c) < 32 and c != "\n") or 0x7f <= ord(c) <= 0x9f or c == "\ufffd"]


def table_cells(line):
    # A Markdown row's cells, split at each | that no backslash escapes.
    return re.split(r"(?<!\\)\|", line)


def expect_markdown(out, what):
    lines = out.splitlines()
    table = [line for line in lines if not line.startswith("note: ")]
    expect(all(line.startswith("|") for line in table), f"{what}: a line out of the table: {out!r}")
    expect(all(len(table_cells(line)) == len(table_cells(table[0])) for line in table), f"{what}: a broken row: {out!r}")


ESC_BEL = "\x1b]0;pwned\x07\x1b[31m"
# name: (a change of a good record; what show prints of it; whether compare prints it too;
# what show --markdown prints of it, or None)
ESCAPED = {
    "processor": (setting("machine.processor", ESC_BEL + "Ryzen"), "\\x1b]0;pwned\\x07\\x1b[31mRyzen", False,
                  "\\x1b]0;pwned\\x07\\x1b[31mRyzen"),
    "program_path": (setting("program.path", "/opt/kelbo\nkelbo-sets: b.json is 2.00x as fast"),
                     "program: /opt/kelbo\\nkelbo-sets: b.json is 2.00x as fast, ", False, None),
    "c1_controls": (setting("machine.kernel", "Linux\u009b31m\u0085"), "Linux\\u009b31m\\u0085", False, "Linux\\u009b31m\\u0085"),
    "tab_return_delete": (setting("warnings", ["a\tb\rc\x7fd"]), "warning: a\\tb\\rc\\x7fd", False, None),
    "stopped": (lambda r: r.update(complete=False, stopped="run 3: " + ESC_BEL), "run 3: \\x1b]0;pwned\\x07\\x1b[31m",
                True, None),
    "launcher": (setting("launcher", ["qemu\x1b[2J", "-L", "/usr"]), "qemu\\x1b[2J -L /usr", True,
                 "under qemu\\x1b[2J -L /usr"),
    "pipe": (setting("machine.processor", "AMD | Intel"), "machine: AMD | Intel, ", False, "| AMD \\| Intel, "),
    "backslashes": (setting("program.path", "C:\\kelbo\\kelbo.exe"), "program: C:\\kelbo\\kelbo.exe, ", False, None),
}


@case
def record_text_is_shown_escaped():
    base_record(A, "good.json")
    good = open("good.json").read()
    for name, (change, shown, in_compare, in_markdown) in ESCAPED.items():
        r = json.loads(good)
        change(r)
        with open("hostile.json", "w") as f:
            json.dump(r, f)
        for command in (["show", "hostile.json"], ["compare", "good.json", "hostile.json"],
                        ["show", "--markdown", "hostile.json"], ["compare", "--markdown", "good.json", "hostile.json"]):
            status, out, err = kelbo_sets(*command)
            what = f"{name}: {' '.join(command[:-1])}"
            expect(status == 0 and raw_controls(out) == [], f"{what}: {status} {out!r}")
            if "--markdown" in command:
                expect_markdown(out, what)
        expect(shown in kelbo_sets("show", "hostile.json")[1], f"{name}: show: no {shown!r}")
        if in_compare:
            expect(shown in kelbo_sets("compare", "good.json", "hostile.json")[1], f"{name}: compare: no {shown!r}")
        if in_markdown:
            expect(in_markdown in kelbo_sets("show", "--markdown", "hostile.json")[1], f"{name}: markdown: no {in_markdown!r}")


# A record's file name as the command line gives it, and as kelbo-sets prints it: Linux takes
# control characters, XML's and Markdown's own, a character that XML 1.0 refuses and a byte
# that is not UTF-8; Windows only the characters that its names may hold.
if WINDOWS:
    HOSTILE_NAME, SHOWN_NAME, CELL_NAME = "a&b's;.json", "a&b's;.json", "a&b's;.json"
else:
    HOSTILE_NAME = os.fsdecode("a\x1b[31m\n|<&>'\"\ufffe\u009b".encode() + b"\xff.json")
    SHOWN_NAME = "a\\x1b[31m\\n|<&>'\"\ufffe\\u009b\\xff.json"
    CELL_NAME = "a\\x1b[31m\\n\\|<&>'\"\ufffe\\u009b\\xff.json"


@case
def file_names_are_shown_escaped():
    base_record(A, "a.json")
    base_record([round(s / 1.25, 2) for s in A], HOSTILE_NAME)
    status, out, err = kelbo_sets("show", HOSTILE_NAME)
    expect(status == 0 and out.startswith(SHOWN_NAME + ": 10 runs of kelbo 20 3\n") and raw_controls(out) == [], repr(out))
    status, out, err = kelbo_sets("compare", "a.json", HOSTILE_NAME)
    expect(status == 0 and f"\n  {SHOWN_NAME} is 1.25\u00d7 faster than a.json" in out and raw_controls(out) == [], repr(out))
    status, out, err = kelbo_sets("compare", "--markdown", "a.json", HOSTILE_NAME)
    table = [line for line in out.splitlines() if not line.startswith("note: ")]
    expect(status == 0 and table[3].startswith(f"| {CELL_NAME} | 10 |") and raw_controls(out) == [], repr(out))
    expect(f"| {CELL_NAME} is 1.25\u00d7 faster than a.json (95 % CI 1.21\u20131.29) |" in out, repr(out))
    expect_markdown(out, "compare --markdown")
    status, out, err = kelbo_sets("show", HOSTILE_NAME + ".missing")
    expect(status == 1 and err == f"kelbo-sets: {SHOWN_NAME}.missing: cannot be read: No such file or directory\n",
           repr(err))
    status, out, err = kelbo_sets("compare", "--svg", "sets.svg", "a.json", HOSTILE_NAME)
    expect(status == 0, f"status {status}: {err}")
    with open("sets.svg", "rb") as f:
        svg = f.read()
    expect(raw_controls(svg.decode("utf-8")) == [], repr(svg))
    ns = "{http://www.w3.org/2000/svg}"
    texts = [t.text for t in ElementTree.parse("sets.svg").iter(ns + "text")]
    want = SHOWN_NAME.replace("\ufffe", "\\ufffe")
    expect(want in texts, f"no {want!r} in {texts}")


# a file name's bytes: how a message shows them, each byte that is not UTF-8 escaped alone
NAME_BYTES = {
    "overlong": (b"a\xc0\xaf", "a\\xc0\\xaf"),
    "surrogate": (b"a\xed\xa0\x80", "a\\xed\\xa0\\x80"),
    "beyond_u10ffff": (b"a\xf4\x90\x80\x80", "a\\xf4\\x90\\x80\\x80"),
    "cut_short": (b"a\xe2\x82b", "a\\xe2\\x82b"),
    "lone_c1_byte": (b"a\x9b", "a\\x9b"),
    "c1_character": (b"a\xc2\x9b", "a\\u009b"),
    "four_bytes": (b"a\xf0\x9f\x9a\x80", "a\U0001f680"),
    "euro_and_no_break_space": (b"a\xe2\x82\xac\xc2\xa0", "a\u20ac\u00a0"),
}


@case
def file_names_escaped_byte_by_byte():
    if WINDOWS:
        raise Skip("a Windows file name is UTF-16: no byte of it can be other than UTF-8")
    for name, (raw_name, shown) in NAME_BYTES.items():
        status, out, err = kelbo_sets("show", os.fsdecode(raw_name))
        expect(status == 1 and err == f"kelbo-sets: {shown}: cannot be read: No such file or directory\n",
               f"{name}: {status} {err!r}")


@case
def records_take_text_that_is_not_utf8():
    if WINDOWS:
        raise Skip("a Windows path is UTF-16, which reaches the record as UTF-8")
    program = os.fsdecode(b"stand\xffin")
    shutil.copy(env("STAND_IN"), program)
    status, out, err = scripted_set([report(0.3)], "--kelbo", program)
    expect(status == 0, f"status {status}: {err}")
    # Python's json reads the file as UTF-8, strictly.
    path = load()["program"]["path"]
    expect(path.endswith("/stand\ufffdin"), repr(path))
    expect(re.search(r"\n  program: .*/stand\\xffin, ", out) and raw_controls(out) == [], repr(out))


@case
def show_and_markdown():
    base_record(A, "a.json", warnings=["the machine ran on battery: plug it into the mains and make the set again"])
    base_record(A[:4], "b.json")
    status, out, err = kelbo_sets("show", "a.json", "b.json")
    expect(status == 0 and "a.json: 10 runs of kelbo 20 3\n  minimum 2.00 s, median 2.09 s, maximum 2.18 s, spread 9.0 %\n" in out, out)
    expect("  warning: the machine ran on battery" in out and "b.json: 4 runs" in out, out)
    status, out, err = kelbo_sets("compare", "--markdown", "a.json", "b.json")
    # The notes, such as that of one machine's drift, come before the table.
    lines = [line for line in out.splitlines() if not line.startswith("note: ")]
    expect(status == 0 and lines[0].startswith("| record | runs | median (s) | ratio | 95 % CI |") and
           lines[1].startswith("|---|") and lines[2].startswith("| a.json | 10 |") and lines[3].startswith("| b.json | 4 |"), out)


@case
def svg_renders_a_point_per_run():
    base_record(A, "a.json")
    base_record([s * 1.1 for s in A[:7]], "b.json")
    status, out, err = kelbo_sets("compare", "--svg", "sets.svg", "a.json", "b.json")
    expect(status == 0, f"status {status}: {err}")
    tree = ElementTree.parse("sets.svg")
    ns = "{http://www.w3.org/2000/svg}"
    points = [c for c in tree.iter(ns + "circle") if c.get("class") == "run"]
    expect(len(points) == 17, f"{len(points)} points, want 17")
    expect(len([l for l in tree.iter(ns + "line") if l.get("class") in ("minimum", "median")]) == 4, "marks")
    status, out, err = kelbo_sets("compare", "--svg", "sets.svg", "a.json", "b.json")
    expect(status == 1 and out == "" and err.startswith("kelbo-sets: sets.svg exists"), f"an existing SVG: {status} {out!r}")
    status, out, err = kelbo_sets("show", "--svg", "sets.svg", "--force", "a.json", "b.json")
    expect(status == 0 and len([c for c in ElementTree.parse("sets.svg").iter(ns + "circle")]) == 17, f"--force: {status}")
    if not env("RSVG_CONVERT"):
        raise Skip("rsvg-convert is not installed (Debian's librsvg2-bin)")
    subprocess.run([env("RSVG_CONVERT"), "-o", "sets.png", "sets.svg"], check=True)
    with open("sets.png", "rb") as f:
        expect(f.read(8) == b"\x89PNG\r\n\x1a\n", "rsvg-convert made no PNG")


# The real kelbo.

@case
def real_kelbo_short_pair():
    status, out, err = kelbo_sets("run", "20", "3", "-n", "3", "-o", "real.json", "--kelbo", env("KELBO"), *launcher())
    expect(status == 0, f"status {status}: {err}")
    r = load("real.json")
    expect(r["complete"] and len(r["runs"]) == 3 and all(0 <= s < 5 for s in seconds(r)), f"{r['runs']}")
    status, out, err = kelbo_sets("show", "real.json")
    expect(status == 0 and out.startswith("real.json: 3 runs of kelbo 20 3\n"), out)
    expect(os.path.basename(r["program"]["path"].replace("\\", "/")) == os.path.basename(env("KELBO")), r["program"])


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    name = sys.argv[1]
    folder = os.path.join(os.getcwd(), "sets-" + name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    os.chdir(folder)
    try:
        CASES[name]()
        # A record or a picture is written through a temporary file beside it, never left behind.
        left = [os.path.join(d, n) for d, _, names in os.walk(".") for n in names if re.fullmatch(r"\..*\.\d+\.tmp", n)]
        expect(not left, f"temporary files left: {left}")
    except Skip as s:
        print(f"SKIP: {s}")
        return 77
    except Failure as f:
        print(f"FAIL: {f}")
        return 1
    print(f"PASS: {name}")
    return 0


sys.exit(main())
