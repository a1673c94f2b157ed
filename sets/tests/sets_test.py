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
import itertools
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree
from decimal import Decimal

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


def scripted_set(lines, *args, runs=None, output="set.json", warm_ups=0, **options):
    """A set of the stand-in, one line of LINES a run, the WARM_UPS first; RUNS after them (all the
    lines by default)."""
    with open("script", "w") as f:
        f.write("".join(line + "\n" for line in lines))
    if os.path.exists("script.count"):
        os.remove("script.count")
    count = ["-n", str(runs if runs is not None else len(lines) - warm_ups)]
    where = ["-o", output] if output is not None else []
    return kelbo_sets("run", "20", "3", *count, "--warmup", str(warm_ups), *where, "--kelbo", env("STAND_IN"),
                      *launcher(), *args, extra_env={"KELBO_SETS_SCRIPT": "script"}, **options)


# The line of the core that a set chose, on standard error before its runs.
CORE_LINE = r"kelbo-sets: the runs go to core \d+: [^\n]*\n"


def without_core_line(err):
    return re.sub(CORE_LINE, "", err, count=1)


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
    expect(r["format"] == "kelbo-sets record" and r["format_version"] == 2, f"format {r['format']} {r['format_version']}")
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


# The longest label, as the manual states it, in characters of UTF-8.
LABEL_LIMIT = 255


@case
def label_is_recorded():
    # A label as given, beyond ASCII, and the longest one, in characters, not bytes.
    for name, label in (("named.json", "node-7 Zoë"), ("longest.json", "ë" * LABEL_LIMIT)):
        status, out, err = scripted_set([report(0.3)], "--label", label, output=name)
        expect(status == 0, f"{label!r}: status {status}: {err}")
        expect(load(name)["label"] == label, f"{label!r}: label {load(name)['label']!r}")
        status, out, err = kelbo_sets("show", name)
        expect(status == 0 and err == "", f"{label!r}: show: status {status}: {err}")
    # Without one, the record says none, and no name of the machine stands in its place.
    status, out, err = scripted_set([report(0.3)], output="unnamed.json")
    r = load("unnamed.json")
    expect(status == 0 and r["label"] is None, f"status {status}, label {r.get('label')!r}")
    host = platform.node()
    texts = [r["machine"][key] for key in ("processor", "architecture", "kernel", "system")]
    expect(not host or not any(re.search(rf"\b{re.escape(host)}\b", text) for text in texts),
           f"the host's name {host!r} in the machine: {texts}")
    # A record from before the label, without the field, reads as one without a label.
    del r["label"]
    with open("older.json", "w") as f:
        json.dump(r, f)
    for command in (["show", "older.json"], ["compare", "older.json", "named.json"]):
        status, out, err = kelbo_sets(*command)
        expect(status == 0 and err == "", f"{command[0]} of a record without a label: status {status}: {err}")


# --label's value: what the message says after "kelbo-sets: --label is "
BAD_LABELS = {
    "": "empty",
    "x" * (LABEL_LIMIT + 1): "256 characters long, more than the 255 a label may have",
    "ë" * (LABEL_LIMIT + 1): "256 characters long, more than the 255 a label may have",
    # A byte that is not UTF-8, passed as it is (a Windows program takes its words as UTF-16).
    "node\udcff": "not UTF-8 text",
}


@case
def bad_labels_are_refused():
    for label, message in BAD_LABELS.items():
        if WINDOWS and label.endswith("\udcff"):
            print("skipped a label that is not UTF-8: wine hands a Windows program no such word")
            continue
        status, out, err = scripted_set([report(0.3)], "--label", label)
        expect(status == 2 and err.startswith(f"kelbo-sets: --label is {message}\nusage: kelbo-sets run"),
               f"{label[:8]!r}: status {status}, {err[:200]!r}")
        expect(runs_made() == 0 and not os.path.exists("set.json"), f"{label[:8]!r}: a run was made or a record written")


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
    "leading_zero": " 3 iteracji fib(20) trwalo 00.310000 sek. \\r\\n",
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


# a run's output: how the message that stops the set shows it, escaped as a record's text
OUTPUT_SHOWN = {
    "escape_sequence": (b"\x1b]0;pwned\x07\x1b[31m", "\\x1b]0;pwned\\x07\\x1b[31m"),
    "tab_and_delete": (b"a\tb\x7fc", "a\\tb\\x7fc"),
    "c1_control": ("a\u009b31m".encode(), "a\\u009b31m"),
    "not_utf8": (b"a\xffb", "a\\xffb"),
}


@case
def run_output_is_shown_escaped():
    for name, (printed, shown) in OUTPUT_SHOWN.items():
        with open("script", "wb") as f:
            f.write(b"print " + printed + b"\n")
        status, out, err = kelbo_sets("run", "20", "3", "-n", "1", "--warmup", "0", "-o", "set.json", "--kelbo",
                                      env("STAND_IN"), *launcher(), extra_env={"KELBO_SETS_SCRIPT": "script"})
        expect(status == 1 and f'run 1: kelbo printed "{shown}", not the one report line of 20 3' in err and
               raw_controls(err) == [], f"{name}: {status} {err!r}")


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


# a grandchild that left the run's process group and holds its output for ten minutes, and
# what the run does then: the status and the runs recorded
ESCAPED_GRANDCHILD = {
    "run_ends": ("escape", 0, [0.3, 0.5, 0.3]),
    "ctrl_c": ("escape INT", 130, [0.3]),
}


@case
def child_out_of_the_group_holds_up_nothing():
    if WINDOWS:
        raise Skip("a Windows run cannot leave its job object")
    for name, (line, want, recorded) in ESCAPED_GRANDCHILD.items():
        try:
            status, out, err = scripted_set([report(0.3), line, report(0.3)])
        finally:
            if os.path.exists("grandchild"):
                os.kill(grandchild(), 9)
                os.remove("grandchild")
        expect(status == want and seconds(load()) == recorded, f"{name}: {status}: {err}")
        os.remove("set.json")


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
    # A letter that Windows' ANSI code pages hold, as a user's folder may.
    "not_ascii": ("zo\u00eb", "zo\u00eb"),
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


@case
def longest_file_name_takes_the_record():
    if WINDOWS:
        raise Skip("the ANSI functions of Windows take a path of 260 characters at most, and this folder's is longer")
    # 255 bytes, the most that a Linux file system takes: its temporary file's name is cut short.
    name = "r" * 250 + ".json"
    status, out, err = scripted_set([report(0.3)] * 2, output=name)
    expect(status == 0 and seconds(load(name)) == [0.3, 0.3], f"status {status}: {err}")


# a name that cannot take a record: the options beside it, the start of the message, the
# system that has it (None: both)
UNWRITABLE = {
    "missing_folder": ("no-such-folder/set.json", [], "cannot write no-such-folder/set.json: ", None),
    "folder": ("folder", ["--force"], "cannot write folder: it is not a regular file", None),
    "fifo": ("fifo", ["--force"], "cannot write fifo: it is not a regular file", "posix"),
    "device": ("/dev/full", ["--force"], "cannot write /dev/full: it is not a regular file", "posix"),
    "console": ("CON", [], "cannot write CON: it is not a regular file", "windows"),
    "console_forced": ("CON", ["--force"], "cannot write CON: it is not a regular file", "windows"),
}


@case
def unwritable_output_is_an_error_before_any_run():
    os.mkdir("folder")
    os.mkfifo("fifo")
    for name, (output, options, message, system) in UNWRITABLE.items():
        if system == ("posix" if WINDOWS else "windows") or output.startswith("/dev/") and not os.path.exists(output):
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
    # A private namespace keeps the tmpfs from showing outside it; in a chroot, whose root is no
    # mount point, none can be made private, and a mount there could reach the host's view.
    private = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True, text=True)
    if private.returncode != 0:
        raise Skip(f"no private mount namespace here (a chroot's root is no mount point): {private.stderr.strip()}")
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


# The state of a set whose accounts tell nothing of its core: unknown, or disturbed where its
# runs waited to run (their run delay), as on a loaded machine; never quiet.
UNTOLD_STATE = (r"\n  state: (unknown: the runs' accounts tell nothing of the time of core \d+|"
                r"disturbed: other processes \([^\n]*)\n")


def private_mounts():
    """The words that run a command in a mount namespace of its own, or Skip where there is none."""
    if WINDOWS:
        raise Skip("a mount namespace of the case's own is one that wine's server, outside it, does not see")
    if os.geteuid() != 0 or not shutil.which("unshare"):
        raise Skip("a mount over a file of /proc needs root and unshare (util-linux)")
    private = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True, text=True)
    if private.returncode != 0:
        raise Skip(f"no private mount namespace here (a chroot's root is no mount point): {private.stderr.strip()}")
    return ["unshare", "--mount", "--propagation", "private"]


def hostile_proc_stat(line):
    # The machine's own /proc/stat with LINE, whose CORE is each core's name, in place of each core's line.
    with open("/proc/stat") as f:
        return "".join(re.sub(r"^(cpu\d+) .*", lambda m: line.replace("CORE", m[1]), l) for l in f)


# name: (the file of /proc, what it holds, whether the runs' accounts tell the core's time)
HOSTILE_PROC = {
    "stat_of_garbage": ("stat", lambda: "garbage\n\x01\x02\ncpu\n", False),
    "stat_of_two_counters": ("stat", lambda: hostile_proc_stat("CORE 1 2"), False),
    "stat_of_negative_counters": ("stat", lambda: hostile_proc_stat("CORE " + " ".join(["-5"] * 10)), False),
    "stat_beyond_64_bits": ("stat", lambda: hostile_proc_stat("CORE 99999999999999999999999 " + " ".join(["1"] * 9)), False),
    "stat_after_a_line_of_10_mb": ("stat", lambda: "intr " + "9" * 10_000_000 + "\n" + open("/proc/stat").read(), True),
    "interrupts_of_garbage": ("interrupts", lambda: "garbage\n 1: x y\nNMI: a b\n", True),
    "interrupts_of_a_line_of_10_mb": ("interrupts", lambda: "  CPU0\n 9: " + "1 " * 5_000_000 + "x\n", True),
    "interrupts_beyond_64_bits": ("interrupts", lambda: "".join(open("/proc/interrupts").readlines()[:1]) +
                                  " 9: " + " ".join(["99999999999999999999999"] * len(open("/proc/interrupts").readline().split())) +
                                  " IO-APIC 9-fasteoi acpi\n", True),
}
# What the core's choice says where a file of HOSTILE_PROC leaves no core's interrupts told.
NO_INTERRUPTS = "it is the last: the system tells no core's device interrupts"


@case
def sets_run_under_hostile_files_of_proc():
    prefix = private_mounts()
    for name, (file, content, told) in HOSTILE_PROC.items():
        text = content()
        with open(name, "w") as f:
            f.write(text)
        shell = f'mount --bind {name} /proc/{file} || exit 77; exec "$@"'
        status, out, err = scripted_set([report(0.3)] * 2, "--force", prefix=[*prefix, "sh", "-c", shell, "sh"])
        if status == 77:
            raise Skip(f"no file of /proc can be mounted over here: {err.strip()}")
        expect(status == 0, f"{name}: {status} {err}")
        r = load()
        core = r["cpu"]
        expect(name != "interrupts_beyond_64_bits" or r["core_choice"]["why"].endswith(NO_INTERRUPTS),
               f"{name}: {r['core_choice']['why']}")
        unreadable = [u for u in r["accounting"]["unreadable"] if u.startswith("the time of core")]
        if told:
            # The file is a copy, frozen when it was mounted, so the core's busy time stands still:
            # a run that spends more than the counters' steps on the processor, as under an
            # emulator, is taken for one that left its core, which a line read allows.
            frozen = f"the time of core {core} in a run that ran on other cores too"
            expect(all(u.startswith(frozen) for u in unreadable) and
                   all(run["account"]["interrupt_seconds"] is not None or unreadable for run in r["runs"]),
                   f"{name}: {r['accounting']} {r['runs']}")
        else:
            expect(unreadable == [f"the time of core {core} in each run: no line cpu{core} of seven whole counters "
                                  "or more in /proc/stat"] and
                   all(run["account"]["interrupt_seconds"] is None for run in r["runs"]),
                   f"{name}: {r['accounting']} {r['runs']}")
            expect(re.search(UNTOLD_STATE, out), f"{name}: {out}")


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
    expect(status == 0 and re.fullmatch(CORE_LINE, err), f"status {status}, {err!r}")
    expect(seconds(only_record(r"summary\.json")) == [0.3, 0.3], "the record")


@case
def record_to_a_closed_standard_output_is_refused():
    if WINDOWS:
        raise Skip("wine gives a closed standard output a handle, which fails every write: the record's write fails "
                   "there, at the set's end")
    status, out, err = scripted_set([report(0.3)] * 2, output="-", close=[1], stdout=None)
    expect(status == 1 and err == "kelbo-sets: standard output is closed: -o - has nowhere to write the record\n",
           f"status {status}, {err!r}")
    expect(runs_made() == 0, "it ran before the error")


@case
def summary_that_cannot_be_written_is_an_error():
    if not os.path.exists("/dev/full"):
        raise Skip("no /dev/full here")
    with open("/dev/full", "w") as full:
        status, out, err = scripted_set([report(0.3)] * 2, stdout=full)
    expect(status == 1 and without_core_line(err) == "kelbo-sets: cannot write the summary to standard output; the record "
           "is in set.json\n", f"{status} {err!r}")
    expect(load()["complete"] is True and seconds(load()) == [0.3, 0.3], "the record")
    with open("/dev/full", "w") as full:
        status, out, err = kelbo_sets("show", "set.json", stdout=full)
    expect(status == 1 and err == "kelbo-sets: cannot write to standard output\n", f"show: {status} {err!r}")


def into_a_pipe_nobody_reads(*args, **options):
    """ARGS as scripted_set takes them, their standard output a pipe whose reading end is closed."""
    reading, writing = os.pipe()
    os.close(reading)
    try:
        return scripted_set(*args, stdout=writing, **options)
    finally:
        os.close(writing)


@case
def pipe_that_nobody_reads_ends_it_by_sigpipe():
    if WINDOWS:
        raise Skip("Windows has no SIGPIPE: a write into such a pipe fails, which kelbo-sets says with status 1")
    status, out, err = into_a_pipe_nobody_reads([report(0.3)] * 2)
    expect(status == -13 and without_core_line(err) == "", f"status {status}, {err!r}")
    expect(load()["complete"] is True and seconds(load()) == [0.3, 0.3], "the record's file is not whole")
    status, out, err = into_a_pipe_nobody_reads([report(0.3)] * 2, output="-")
    expect(status == -13 and without_core_line(err) == "" and runs_made() == 2, f"-o -: status {status}, {err!r}")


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
def core_beyond_the_allowed_ones_says_so():
    cores = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []
    if WINDOWS or not shutil.which("taskset") or len(cores) < 3:
        raise Skip("this needs taskset (util-linux) and three cores to run on")
    low, middle, high = (str(c) for c in cores[:3])
    # name: (the cores that taskset leaves, the core --cpu names, the message)
    left_out = {
        "beyond": (low, middle, f"core {middle} is beyond the cores that kelbo-sets may run on, as taskset or the like "
                                f"set them: the last it may run on is {low}\n"),
        "between": (f"{low},{high}", middle, f"core {middle} is not one that kelbo-sets may run on, as taskset or the "
                                             f"like set them, or it is offline: it may run on cores {low}, {high}\n"),
    }
    for name, (allowed, named, message) in left_out.items():
        status, out, err = scripted_set([report(0.3)], "--cpu", named, prefix=["taskset", "-c", allowed])
        expect(status == 1 and message in err, f"{name}: {status} {err}")
        expect(runs_made() == 0 and not os.path.exists("set.json"), f"{name}: it ran, or wrote a record")


@case
def run_that_leaves_its_core_is_not_called_quiet():
    cores = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []
    if WINDOWS or QEMU or not shutil.which("taskset") or len(cores) < 2:
        raise Skip("this needs a shell script for kelbo, taskset (util-linux) and two cores to run on")
    # A kelbo that moves itself to another core, then spends processor time there.
    with open("moving-kelbo", "w") as f:
        f.write(f"#!/bin/sh\ntaskset -pc {cores[1]} $$ >/dev/null || exit 3\n"
                "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done\n"
                "printf ' %s iteracji fib(%s) trwalo 0.300000 sek. \\r\\n' \"$2\" \"$1\"\n")
    os.chmod("moving-kelbo", 0o755)
    status, out, err = kelbo_sets("run", "20", "3", "-n", "2", "--warmup", "0", "--cpu", str(cores[0]), "-o", "set.json",
                                  "--kelbo", "./moving-kelbo")
    expect(status == 0, f"{status} {err}")
    r = load()
    expect(all(run["account"]["other_seconds"] is None and run["account"]["interrupt_seconds"] is None
               for run in r["runs"]), f"accounts of the core: {r['runs']}")
    expect(r["accounting"]["unreadable"] == [f"the time of core {cores[0]} in a run that ran on other cores too: its own "
                                             "processor time was more than the core's busy time, as where a run changes "
                                             "its own affinity"], f"{r['accounting']}")
    expect(re.search(UNTOLD_STATE, out), out)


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
def runs_are_accounted():
    status, out, err = scripted_set([report(0.3)] * 3)
    r = load()
    expect(status == 0 and len(r["runs"]) == 3, f"{status}: {err}")
    accounts = [x["account"] for x in r["runs"]]
    expect(all(a["wall_seconds"] > 0 for a in accounts), f"no wall time: {accounts}")
    unreadable = r["accounting"]["unreadable"]
    if WINDOWS:
        expect(all(a["run_delay_seconds"] is None for a in accounts), f"a run delay on Windows: {accounts}")
        expect("the run delay: Windows keeps none of a process" in unreadable, f"unreadable: {unreadable}")
        return
    # Linux gives each figure; its counters count in USER_HZ.
    expect(all(a[k] is not None and a[k] >= 0 for a in accounts for k in a), f"a figure missing: {accounts}")
    expect(r["accounting"]["resolution_seconds"] == 1 / os.sysconf("SC_CLK_TCK") and unreadable == [],
           f"accounting: {r['accounting']}")


@case
def default_core_is_said_and_recorded():
    status, out, err = scripted_set([report(0.3)])
    r = load()
    said = re.search(CORE_LINE, err)
    expect(status == 0 and said, f"{status}: no line of the core: {err!r}")
    choice = r["core_choice"]
    expect(choice["by_default"] is True and said[0] == f"kelbo-sets: the runs go to core {r['cpu']}: {choice['why']}\n",
           f"the line {said[0]!r} against the record's core {r['cpu']}, {choice['why']!r}")
    if WINDOWS:
        return
    allowed = os.sched_getaffinity(0)
    expect(r["cpu"] in allowed, f"core {r['cpu']}, not one of {sorted(allowed)}")
    cores = {c["cpu"]: c for c in choice["cores"]}
    expect(set(allowed) <= set(cores), f"cores recorded {sorted(cores)}, not every one of {sorted(allowed)}")
    # None that it may run on is of a faster kind, and none of its kind took fewer interrupts.
    chosen = cores[r["cpu"]]
    for number in allowed:
        c = cores[number]
        expect(c["kind_rank"] is None or chosen["kind_rank"] <= c["kind_rank"], f"core {number} is of a faster kind: {c}")
        if c["kind_rank"] == chosen["kind_rank"] and c["interrupts"] is not None:
            expect(chosen["interrupts"] <= c["interrupts"], f"core {number} took fewer interrupts: {c} against {chosen}")


@case
def named_core_is_recorded_as_named():
    # The first core that the suite may run on, which taskset may have narrowed.
    core = min(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else 0
    status, out, err = scripted_set([report(0.3)], "--cpu", str(core))
    r = load() if status == 0 else {}
    expect(status == 0 and r["cpu"] == core and not re.search(CORE_LINE, err), f"{status}: {err!r}")
    expect(r["core_choice"]["by_default"] is False and r["core_choice"]["why"] == "named by --cpu", r["core_choice"])


# the script's lines, the warm-ups and the runs: the warm-ups and runs recorded, the warning
# of a slow first run or None
WARM_UPS = {
    "two": ([report(2.9), report(2.7)] + [report(2.4)] * 5, 2, 5, [2.9, 2.7], [2.4] * 5, None),
    "first_counted_run_slow": ([report(2.9), report(2.6)] + [report(2.4)] * 4, 1, 5, [2.9], [2.6] + [2.4] * 4,
                               "the first run took 2.60 s, 8 % more than the median of the others"),
    "none": ([report(2.6)] + [report(2.4)] * 4, 0, 5, [], [2.6] + [2.4] * 4,
             "the first run took 2.60 s, 8 % more than the median of the others"),
}


@case
def warm_ups_are_kept_apart():
    for name, (lines, warm_ups, runs, recorded_warm_ups, recorded_runs, warning) in WARM_UPS.items():
        status, out, err = scripted_set(lines, warm_ups=warm_ups)
        r = load()
        expect(status == 0 and seconds(r) == recorded_runs and [x["seconds"] for x in r["warm_ups"]] == recorded_warm_ups,
               f"{name}: {status} runs {seconds(r)}, warm-ups {r['warm_ups']}: {err}")
        expect(runs_made() == warm_ups + runs, f"{name}: {runs_made()} runs made")
        first = [x for x in r["warnings"] if x.startswith("the first run")]
        expect(first == [] if warning is None else len(first) == 1 and first[0].startswith(warning), f"{name}: {first}")
        expect(out.startswith(f"set.json: {runs} runs of kelbo 20 3\n"), f"{name}: {out}")
        os.remove("set.json")
    # --precision counts the set's runs only.
    status, out, err = scripted_set([report(2.4)], "--precision", "1%", runs=1, warm_ups=3)
    r = load()
    expect(status == 0 and len(r["runs"]) == 6 and len(r["warm_ups"]) == 3, f"--precision: {status} {r['runs']}")
    os.remove("set.json")
    # One warm-up by default.
    os.remove("script.count")
    with open("script", "w") as f:
        f.write(report(0.5) + "\n" + report(0.3) + "\n")
    status, out, err = kelbo_sets("run", "20", "3", "-n", "1", "-o", "set.json", "--kelbo", env("STAND_IN"), *launcher(),
                                  extra_env={"KELBO_SETS_SCRIPT": "script"})
    r = load()
    expect(status == 0 and [x["seconds"] for x in r["warm_ups"]] == [0.5] and seconds(r) == [0.3], f"default: {status} {r}")


# the script of a set of one warm-up stopped before its first run is measured: the message
STOPPED_WARMING = {
    "during_the_warm_up": (["signal TERM", report(0.3)],
                           "during warm-up 1, which is not counted; no run was measured, so no record is written"),
    "during_the_first_run": ([report(0.3), "signal TERM", report(0.3)],
                             "during run 1, which is not counted; no run of the set was measured, only its warm-up, so no "
                             "record is written"),
}


@case
def stop_before_the_first_run_of_the_set_leaves_no_record():
    if WINDOWS:
        raise Skip("wine gives a console program no SIGTERM from a test")
    for name, (lines, message) in STOPPED_WARMING.items():
        status, out, err = scripted_set(lines, runs=2, warm_ups=1)
        expect(status == 143 and not os.path.exists("set.json"), f"{name}: {status}: {os.listdir('.')}")
        expect(f"kelbo-sets: the set stopped: ended by SIGTERM {message}\n" in err, f"{name}: {err}")


def spinning_loop(cpu):
    """A shell's busy loop pinned to core CPU, as a set's neighbour."""
    return subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))


@case
def busy_loop_beside_the_set_is_warned_of():
    if WINDOWS or QEMU:
        raise Skip("the busy loop is pinned beside the set with Linux's affinity, which this emulator's runs do not share")
    cpu = max(os.sched_getaffinity(0))
    loop = spinning_loop(cpu)
    try:
        # kelbo 35 10 spins for about 0.3 s here, long enough for the counters' steps.
        status, out, err = kelbo_sets("run", "35", "10", "-n", "3", "--warmup", "0", "--cpu", str(cpu), "-o", "busy.json",
                                      "--kelbo", env("KELBO"))
    finally:
        loop.kill()
        loop.wait()
    expect(status == 0, f"status {status}: {err}")
    r = load("busy.json")
    # The loop takes about half of the shared core: far more than the 2 % of a quiet set.
    for i, one in enumerate(r["runs"]):
        a = one["account"]
        expect(a["other_seconds"] > 0.2 * a["wall_seconds"] and a["run_delay_seconds"] > 0.2 * a["wall_seconds"],
               f"run {i + 1}: {a}")
    said = [w for w in r["warnings"] if f"of their time to other processes on core {cpu}" in w]
    expect(len(said) == 1 and said[0].startswith("all 3 runs lost up to "), f"warnings: {r['warnings']}")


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
    # Blanks alone are no launcher too, in --launcher as in the variable.
    for name, (args, variable) in {"blank_option": (["--launcher", " \t "], "no-such-launcher"),
                                   "blank_variable": ([], " \t ")}.items():
        status, out, err = kelbo_sets("run", "20", "3", "-n", "1", "-o", name + ".json", "--kelbo", env("STAND_IN"), *args,
                                      extra_env={"KELBO_SETS_SCRIPT": "script", "KELBO_SETS_LAUNCHER": variable})
        expect(status == 0 and load(name + ".json")["launcher"] == [] and seconds(load(name + ".json")) == [0.3],
               f"{name}: {status} {err}")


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
    "json_and_markdown": ["show", "--json", "--markdown", "a.json"],
    "json_value": ["compare", "--json=yes", "a.json", "b.json"],
    "run_json": ["run", "20", "3", "--json"],
    "precision_max_runs_5": ["run", "20", "3", "-n", "3", "--precision", "1%", "--max-runs", "5"],
    "warmup_negative": ["run", "20", "3", "--warmup", "-1"],
    "warmup_above": ["run", "20", "3", "--warmup", "1001"],
    "warmup_word": ["run", "20", "3", "--warmup", "one"],
    # Each shown in the message as a visible escape, as a record's text is.
    "command_of_controls": ["r\x1b[2Jun"],
    "option_of_controls": ["run", "20", "3", "--fast\x1b]0;pwned\x07"],
    "option_value_of_controls": ["show", "--markdown=\x1b[31m", "a.json"],
    "number_of_controls": ["run", "2\t0", "3"],
    "precision_of_controls": ["run", "20", "3", "--precision", "1\u009b%"],
    "compare_one_set_a_side": ["compare", "a.json", "--", "b.json", "c.json"],
    "compare_no_set_before": ["compare", "--", "--", "b.json", "c.json"],
    "compare_two_partings": ["compare", "a.json", "b.json", "--", "c.json", "d.json", "--", "e.json"],
    # With the message: a name of a file that is empty, an option that would do nothing, a
    # precision that is no plain decimal, the picture on standard output beside another form.
    "output_empty": (["run", "20", "3", "-o", ""], "-o is empty"),
    "output_empty_long": (["run", "20", "3", "--output="], "--output is empty"),
    "kelbo_empty": (["run", "20", "3", "--kelbo", ""], "--kelbo is empty"),
    "svg_empty": (["show", "--svg", "", "a.json"], "--svg is empty"),
    "max_runs_without_precision": (["run", "20", "3", "--max-runs", "50"],
                                   "--max-runs is for --precision, whose runs it limits: without it a set makes -n runs"),
    "precision_hexadecimal": (["run", "20", "3", "--precision", "0x10%"], "--precision is '0x10%', not a percentage"),
    "precision_blank_first": (["run", "20", "3", "--precision", " 5%"], "--precision is ' 5%', not a percentage"),
    "precision_exponent": (["run", "20", "3", "--precision", "1e1%"], "--precision is '1e1%', not a percentage"),
    "precision_signed": (["run", "20", "3", "--precision", "+5%"], "--precision is '+5%', not a percentage"),
    "precision_two_points": (["run", "20", "3", "--precision", "1.2.3%"], "--precision is '1.2.3%', not a percentage"),
    "precision_point_alone": (["run", "20", "3", "--precision", ".%"], "--precision is '.%', not a percentage"),
    "svg_standard_output_json": (["show", "--svg", "-", "--json", "a.json"],
                                 "--svg - writes the picture to standard output in place of the text: it takes no --json"),
    "svg_standard_output_markdown": (["compare", "--markdown", "--svg", "-", "a.json", "b.json"],
                                     "--svg - writes the picture to standard output in place of the text: it takes no "
                                     "--markdown"),
    "svg_standard_output_force": (["show", "--svg", "-", "--force", "a.json"],
                                  "--force is for the file that --svg writes, and --svg - writes standard output"),
}


@case
def usage_errors():
    for name, entry in USAGE.items():
        args, message = entry if isinstance(entry, tuple) else (entry, "")
        status, out, err = kelbo_sets(*args)
        expect(status == 2 and err.startswith("kelbo-sets: " + message) and "usage: kelbo-sets run" in err and out == "",
               f"{name}: status {status}, {err!r}")
        expect(raw_controls(err) == [], f"{name}: a control character as it is: {err!r}")
    status, out, err = kelbo_sets("run", "2\n0", "3")
    expect(status == 2 and err.startswith("kelbo-sets: FIB_ARG is '2\\n0', not a whole number"), f"a line end: {err!r}")
    status, out, err = kelbo_sets("--help")
    expect(status == 0 and out.startswith("usage: kelbo-sets run FIB_ARG REPETS") and err == "", f"--help {status}")


# a command's arguments with a request for help: the first line of what it prints
HELP = {
    "run": (["run", "--help"], "usage: kelbo-sets run FIB_ARG REPETS [-n RUNS]"),
    "run_short": (["run", "-h"], "usage: kelbo-sets run FIB_ARG REPETS [-n RUNS]"),
    "run_after_operands": (["run", "20", "x", "--help"], "usage: kelbo-sets run FIB_ARG REPETS [-n RUNS]"),
    "show": (["show", "--help"], "usage: kelbo-sets show [--markdown | --json]"),
    "compare": (["compare", "-h", "a.json"], "usage: kelbo-sets compare [--markdown | --json]"),
}


@case
def each_command_prints_its_usage():
    for name, (args, first) in HELP.items():
        status, out, err = kelbo_sets(*args)
        lines = out.splitlines()
        expect(status == 0 and err == "" and lines[0].startswith(first), f"{name}: status {status}, {out!r} {err!r}")
        # compare's two forms are both its own.
        expect(all(line.startswith("       kelbo-sets " + args[0] + " ") for line in lines[1:] if "kelbo-sets" in line),
               f"{name}: another command's usage: {out!r}")
    status, out, err = kelbo_sets("run", "20", "--", "--help")
    expect(status == 2 and "REPETS is '--help'" in err, f"--help after --: {status} {err!r}")


# Records: made by hand from one written by a set, then broken.

def base_record(figures, name="a.json", **changes):
    if not os.path.exists("base.json"):
        status, out, err = scripted_set([report(0.3)], runs=1, output="base.json")
        expect(status == 0, f"the base record: {err}")
    r = load("base.json")
    # Quiet runs: their accounts tell the core's time, none of it lost.
    r["runs"] = [{"seconds": s, "utc": "2026-12-26T09:00:00Z", "account": account(s)} for s in figures]
    # The base set's own warnings and notes are of this machine's state: a record here has those
    # it is given.
    r["warnings"], r["notes"] = [], []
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

# A choice of the core of one kind, which a row of BROKEN gives the cores it tests.
CHOICE = {"by_default": True, "why": "the only core", "kinds": 1, "cores": []}

# name: (what the file holds, a change of a good record, or a File; the message after "bad.json: ")
BROKEN = {
    "not_json": ("hello\n", "not JSON (byte 1)"),
    "empty_file": ("", "truncated JSON (byte 1)"),
    "truncated": (None, "truncated JSON"),
    "a_list": ("[1, 2]\n", "not a record: its JSON is not an object"),
    "nul_after_the_record": (lambda r: raw_json(r) + "\0{", "not JSON (byte "),
    "nul_before_the_end": ('{"format": "kelbo-sets record"\0}', "not JSON (byte 31)"),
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
    "newer_format_version": (setting("format_version", 3), "format version 3, newer than this kelbo-sets reads (2): use a newer kelbo-sets"),
    "format_version_wrapped": (setting("format_version", 4294967297),
                               "format version 4294967297, newer than this kelbo-sets reads (2): use a newer kelbo-sets"),
    "format_version_0": (setting("format_version", 0), "format version 0 does not exist"),
    "format_version_text": (setting("format_version", "1"), "the field format_version is a string, not a whole number"),
    "no_pair": (without("pair"), "no field pair.fib_arg"),
    "pair_a_list": (setting("pair", [20, 3]), "the field pair is a list of 2, not an object"),
    "no_repets": (without("pair.repets"), "no field pair.repets"),
    "fib_arg_wrapped": (setting("pair.fib_arg", 4294967321), "the field pair.fib_arg is 4294967321, not a whole number from 0 to 10000"),
    "fib_arg_above": (setting("pair.fib_arg", 10001), "the field pair.fib_arg is 10001, not a whole number from 0 to 10000"),
    "fib_arg_fraction": (setting("pair.fib_arg", 20.5), "the field pair.fib_arg is 20.5, not a whole number from 0 to 10000"),
    "fib_arg_whole_fraction": (setting("pair.fib_arg", 20.0), "the field pair.fib_arg is 20.0, not a whole number from 0 to 10000"),
    "cores_exponent": (setting("machine.cores", raw("4e0")), "the field machine.cores is 4.0, not a whole number from 1 to 4294967295"),
    "repets_0": (setting("pair.repets", 0), "the field pair.repets is 0, not a whole number from 1 to 2147483647"),
    "repets_wrapped": (setting("pair.repets", 2147483648), "the field pair.repets is 2147483648, not a whole number from 1 to 2147483647"),
    "complete_text": (setting("complete", "yes"), "the field complete is a string, not true or false"),
    "stopped_number": (setting("stopped", 3), "the field stopped is 3, not a string"),
    "no_runs": (without("runs"), "no field runs"),
    "empty_runs": (setting("runs", []), "no runs"),
    # Warm-ups alone, as a set stopped during its warm-up would have, which writes no record.
    "only_warm_ups": (lambda r: r.update(runs=[], warm_ups=[RUN, RUN]),
                      "no runs, only 2 warm-up runs, which no figure counts"),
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
    "label_number": (setting("label", 7), "the field label is 7, not a string"),
    "label_empty": (setting("label", ""), "the field label is a string, not a label of 1 to 255 characters"),
    "label_too_long": (setting("label", "x" * 256), "the field label is a string, not a label of 1 to 255 characters"),
    # The fields of format version 2.
    "notes_numbers": (setting("notes", [1]), "the field notes[0] is 1, not a string"),
    "warm_ups_text": (setting("warm_ups", "none"), "the field warm_ups is a string, not a list"),
    "warm_up_seconds_negative": (setting("warm_ups", [dict(RUN, seconds=-1)]),
                                 "the field warm_ups[0].seconds is -1, not a number of 0 or more"),
    "account_a_list": (setting("runs", [dict(RUN, account=[])]), "the field runs[0].account is a list of 0, not an object"),
    "account_without_wall": (setting("runs", [dict(RUN, account={"user_seconds": 1})]), "no field runs[0].account.wall_seconds"),
    "account_other_negative": (setting("runs", [RUN, dict(RUN, account={"wall_seconds": 1, "other_seconds": -0.1})]),
                               "the field runs[1].account.other_seconds is -0.1, not a number of 0 or more"),
    "account_steal_text": (setting("runs", [dict(RUN, account={"wall_seconds": 1, "steal_seconds": "0"})]),
                           "the field runs[0].account.steal_seconds is a string, not a number of 0 or more"),
    "resolution_text": (setting("accounting", {"resolution_seconds": "0.01", "unreadable": []}),
                        "the field accounting.resolution_seconds is a string, not a number of 0 or more"),
    "accounting_unreadable_number": (setting("accounting", {"resolution_seconds": 0.01, "unreadable": [5]}),
                                     "the field accounting.unreadable[0] is 5, not a string"),
    "choice_a_list": (setting("core_choice", []), "the field core_choice is a list of 0, not an object"),
    "choice_by_default_text": (setting("core_choice.by_default", "yes"),
                               "the field core_choice.by_default is a string, not true or false"),
    "choice_kinds_negative": (setting("core_choice.kinds", -1), "the field core_choice.kinds is -1, not a whole number from 0 to 4096"),
    "core_cpu_above": (setting("core_choice.cores", [{"cpu": 4096, "kind": ""}]),
                       "the field core_choice.cores[0].cpu is 4096, not a whole number from 0 to 4095"),
    "core_without_kind": (setting("core_choice.cores", [{"cpu": 1}]), "no field core_choice.cores[0].kind"),
    "core_kind_rank_0": (setting("core_choice.cores", [{"cpu": 1, "kind": "", "kind_rank": 0}]),
                         "the field core_choice.cores[0].kind_rank is 0, not a whole number from 1 to 4096"),
    "core_interrupts_negative": (setting("core_choice.cores", [{"cpu": 1, "kind": "", "interrupts": -1}]),
                                 "the field core_choice.cores[0].interrupts is -1, not a whole number of 0 or more"),
    "core_source_count_text": (setting("core_choice.cores", [{"cpu": 1, "kind": "", "interrupt_sources": [{"name": "eth0", "count": "9"}]}]),
                               "the field core_choice.cores[0].interrupt_sources[0].count is a string, not a whole number of 0 or more"),
    "core_type_other": (setting("core_choice.cores", [{"cpu": 1, "kind": "", "core_type": "turbo"}]),
                        'the field core_choice.cores[0].core_type is a string, not "performance" or "efficient"'),
    "core_capacity_fraction": (setting("core_choice.cores", [{"cpu": 1, "kind": "", "capacity": 1.5}]),
                               "the field core_choice.cores[0].capacity is 1.5, not a whole number of 0 or more"),
    "core_efficiency_above": (setting("core_choice.cores", [{"cpu": 1, "kind": "", "efficiency_class": 256}]),
                              "the field core_choice.cores[0].efficiency_class is 256, not a whole number from 0 to 255"),
    # A choice that contradicts itself: a core listed twice, of two kinds at once.
    "core_listed_twice": (setting("core_choice", dict(CHOICE, cores=[{"cpu": 1, "kind": "a"}, {"cpu": 2, "kind": "a"},
                                                                     {"cpu": 1, "kind": "b"}])),
                          "the field core_choice.cores[2].cpu is 1, not a core that no element before it names"),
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


# What touched the runs, from their accounts, through the probe of kelbo-sets' own functions.

def probe(*requests):
    """The answers of the probe of what kelbo-sets makes of records (system_probe.cpp)."""
    result = subprocess.run([*EMULATOR, env("SYSTEM_PROBE")], input="".join(json.dumps(x) + "\n" for x in requests),
                            capture_output=True, text=True, timeout=600)
    expect(result.returncode == 0, f"the probe: status {result.returncode}: {result.stderr}")
    return [json.loads(x) for x in result.stdout.splitlines() if x.strip()]


def account(wall, other=0.0, interrupts=0.0, steal=0.0, delay=0.0, user=None):
    lost = max(other, delay) + interrupts + steal
    return {"wall_seconds": wall, "user_seconds": wall - lost if user is None else user, "system_seconds": 0.0,
            "run_delay_seconds": delay, "other_seconds": other, "interrupt_seconds": interrupts, "steal_seconds": steal}


def core_entry(cpu, kind="capacity 1024", rank=1, sources=()):
    return {"cpu": cpu, "kind": kind, "kind_rank": rank, "interrupts": sum(n for _, n in sources),
            "interrupt_sources": [{"name": name, "count": n} for name, n in sources]}


# Core 3 takes the disk's interrupts.
CHOICE = {"by_default": True, "why": "of the 2 cores it may run on, all of one kind (capacity 1024), it is the last", "kinds": 1,
          "cores": [core_entry(2), core_entry(3, sources=[("virtio1-req.0", 5914576), ("virtio3-rx", 3785)])]}
SLOWER_NAMED = {"by_default": False, "why": "named by --cpu", "kinds": 2,
                "cores": [core_entry(1, "Cortex-A53, capacity 485", 2), core_entry(5, "Cortex-A72, capacity 1024", 1)]}


def accounted(name, accounts, figures=None, load=(0.2, 0.3), resolution=0.01, **changes):
    """A record of the runs ACCOUNTS (their FIGURES 2.40 s but where given), pinned to core 3."""
    figures = figures or [2.4] * len(accounts)
    fields = dict(cpu=3, core_choice=CHOICE, accounting={"resolution_seconds": resolution, "unreadable": []})
    fields.update(changes)
    r = base_record(figures, name, **fields)
    for run, a in zip(r["runs"], accounts):
        run["account"] = a
    r["before"]["load_average"], r["after"]["load_average"] = [load[0]] * 3, [load[1]] * 3
    # Windows' other processes on every core, which the base set measured here, are none.
    r["after"]["other_cpu_seconds"] = None
    with open(name, "w") as f:
        json.dump(r, f)
    return r


QUIET_RUNS = [account(2.41, other=0.005)] * 10
LOAD_NOTE = "the load average was 7.00 before the set and 8.00 after it: other programs ran, "
LOAD_WARNINGS = ["the load average was 7.00 before the set: other programs were running; close them and wait until it "
                 "is below 1", "the load average was 8.00 after the set, clearly more than the 1 that kelbo alone makes: "
                 "something else ran too; make the set again on a quiet machine"]
FIRST_RUN = "the first run took 2.90 s, 21 % more than the median of the others: "


def version_1(r):
    r["format_version"] = 1
    for key in ("warm_ups", "accounting", "core_choice", "notes"):
        del r[key]
    for run in r["runs"]:
        del run["account"]


# name: (the record's accounts and its other fields; its state, the warnings of what touched
# it, of the load and of the first run, its notes, the kind of its core)
ACCOUNTED = {
    "quiet_under_load": (dict(accounts=QUIET_RUNS, load=(7, 8)), "quiet", [],
                         [LOAD_NOTE + "but none took more than 2 % of a run on core 3"], "capacity 1024, the machine's one kind"),
    "busy_core": (dict(accounts=[account(2.42, other=1.21, delay=1.2)] * 10, load=(7, 8)), "disturbed",
                  ["all 10 runs lost up to 50 % of their time to other processes on core 3: stop them, or choose another "
                   "core with --cpu"], [LOAD_NOTE + "and the warnings say what of it touched core 3"], None),
    "disk_interrupts_on_runs_3_to_5": (dict(accounts=QUIET_RUNS[:2] + [account(2.5, interrupts=0.3)] * 3 + QUIET_RUNS[:5]),
                                       "disturbed",
                                       ["runs 3\u20135 lost up to 12 % of their time to interrupts on core 3, which takes the "
                                        "disk's (virtio1-req.0): choose another core with --cpu"], [], None),
    "steal_on_runs_2_and_5": (dict(accounts=[QUIET_RUNS[0], account(2.5, steal=0.2), QUIET_RUNS[0], QUIET_RUNS[0],
                                             account(2.5, steal=0.15)] + QUIET_RUNS[:5]), "disturbed",
                              ["runs 2, 5 lost up to 8 % of their time to steal: the hypervisor gave core 3 to its other "
                               "guests; make the set again when the host is quieter"], [], None),
    # 2.5 % of the run, but no more than the counters' two steps: not judged. Without the steps, it is.
    "within_the_counters_steps": (dict(accounts=[account(0.8, interrupts=0.02)] * 6, figures=[0.8] * 6), "quiet", [], [], None),
    "without_a_resolution": (dict(accounts=[account(0.8, interrupts=0.02)] * 6, figures=[0.8] * 6, resolution=None),
                             "disturbed", ["all 6 runs lost up to 2 % of their time to interrupts on core 3, which takes the "
                                           "disk's (virtio1-req.0): choose another core with --cpu"], [], None),
    # No accounts, or none of the core: the load average stands in for them, as a warning.
    "version_1_record": (dict(accounts=QUIET_RUNS, load=(7, 8), change=version_1), "unknown", LOAD_WARNINGS, [], None),
    # A record that says it is of version 1 is read as one, whatever fields of version 2 it holds.
    "version_1_with_accounts": (dict(accounts=[account(2.42, other=1.21, delay=1.2)] * 10, load=(7, 8),
                                     change=lambda r: r.update(format_version=1, notes=["a note"])),
                                "unknown", LOAD_WARNINGS, [], None),
    "accounts_without_the_core": (dict(accounts=[dict(account(2.41), other_seconds=None, interrupt_seconds=None,
                                                      steal_seconds=None, run_delay_seconds=None)] * 10, load=(7, 8)),
                                  "unknown", LOAD_WARNINGS, [], None),
    "first_run_lost_to_interrupts": (dict(accounts=[account(2.9, interrupts=0.5)] + QUIET_RUNS[:9],
                                          figures=[2.9] + [2.4] * 9), "disturbed",
                                     ["run 1 lost 17 % of its time to interrupts on core 3, which takes the disk's "
                                      "(virtio1-req.0): choose another core with --cpu",
                                      FIRST_RUN + "it lost 17 % of its time to interrupts on core 3; make the set again"],
                                     [], None),
    "first_run_waited": (dict(accounts=[account(2.95, user=2.4)] + QUIET_RUNS[:9], figures=[2.9] + [2.4] * 9), "quiet",
                         [FIRST_RUN + "it waited 0.55 s neither running nor ready to run: for the disk or another device, "
                          "perhaps to load the program; make the set again"], [], None),
    "first_run_clean": (dict(accounts=[account(2.9)] + QUIET_RUNS[:9], figures=[2.9] + [2.4] * 9), "quiet",
                        [FIRST_RUN + "the machine was still waking up (its clock, its caches); make the set again with a "
                         "warm-up run (--warmup 1), or a longer one"], [], None),
    "named_core_of_a_slower_kind": (dict(accounts=QUIET_RUNS, cpu=1, core_choice=SLOWER_NAMED), "quiet", [],
                                    ["core 1, which --cpu names, is of a slower kind (Cortex-A53, capacity 485) than the "
                                     "machine's fastest (Cortex-A72, capacity 1024, such as core 5): a comparison with "
                                     "another machine's fastest cores compares the kinds as much as the machines"],
                                    "Cortex-A53, capacity 485, not the fastest of 2 kinds"),
}


def of_what_touched(warnings):
    return [w for w in warnings if " of their time to " in w or " of its time to " in w or "load average" in w or
            w.startswith("the first run")]


@case
def warnings_from_what_touched_the_runs():
    names = []
    for name, (fields, *_) in ACCOUNTED.items():
        fields = dict(fields)
        change = fields.pop("change", None)
        r = accounted(name + ".json", **fields)
        if change:
            change(r)
            with open(name + ".json", "w") as f:
                json.dump(r, f)
        names.append(name + ".json")
    for name, answer in zip(ACCOUNTED, probe(*({"record": n} for n in names))):
        _, state, warnings, notes, kind = ACCOUNTED[name]
        expect("error" not in answer, f"{name}: {answer}")
        expect(answer["state"] == state and of_what_touched(answer["warnings"]) == warnings and answer["notes"] == notes,
               f"{name}: {answer['state_text']}, warnings {of_what_touched(answer['warnings'])}, notes {answer['notes']}")
        expect(kind is None or answer["kind"] == kind, f"{name}: kind {answer['kind']}")
    # A version 1 record reads, and shows.
    status, out, err = kelbo_sets("show", "version_1_record.json")
    expect(status == 0 and out.startswith("version_1_record.json: 10 runs of kelbo 20 3\n"), f"{status} {out} {err}")
    status, out, err = kelbo_sets("show", "version_1_with_accounts.json")
    expect(status == 0 and "\n  state: unknown: a record of format version 1 has no runs' accounts\n" in out and
           "\n  core: " not in out and "a note" not in out, f"{status} {out} {err}")


# two records: whether they ran on cores of different kinds, or None where it is not known
KINDS = {
    "one_machine_one_kind": ("quiet_under_load.json", "busy_core.json", False),
    "the_fastest_against_a_slower": ("quiet_under_load.json", "named_core_of_a_slower_kind.json", True),
    "a_record_without_kinds": ("quiet_under_load.json", "version_1_record.json", None),
}


@case
def kinds_of_the_cores_compared():
    for name in ("quiet_under_load", "busy_core", "version_1_record"):
        fields = dict(ACCOUNTED[name][0])
        change = fields.pop("change", None)
        r = accounted(name + ".json", **fields)
        if change:
            change(r)
            with open(name + ".json", "w") as f:
                json.dump(r, f)
    # Another machine, whose core 1 is of its slower kind.
    accounted("named_core_of_a_slower_kind.json", QUIET_RUNS, cpu=1, core_choice=SLOWER_NAMED,
              machine=dict(load("quiet_under_load.json")["machine"], processor="Rockchip RK3399"))
    for (name, (a, b, want)), answer in zip(KINDS.items(), probe(*({"kinds": [a, b]} for a, b, _ in KINDS.values()))):
        expect(answer == {"different": want}, f"{name}: {answer}, want {want}")
    # compare notes cores of different kinds, in every form, and only those.
    kinds_note = ("named_core_of_a_slower_kind.json ran on a core of another kind than quiet_under_load.json (Cortex-A53, "
                  "capacity 485, not the fastest of 2 kinds, against capacity 1024, the machine's one kind): records of "
                  "different kinds of core compare the kinds as much as the machines")
    for name, (a, b, want) in KINDS.items():
        status, out, err = kelbo_sets("compare", a, b)
        noted = [line for line in out.splitlines() if "ran on a core of another kind" in line]
        expect(status == 0 and noted == (["note: " + kinds_note] if want else []), f"{name}: {noted}")
    records = ["quiet_under_load.json", "named_core_of_a_slower_kind.json"]
    status, out, err = kelbo_sets("compare", "--markdown", *records)
    expect(status == 0 and "note: " + kinds_note in out.splitlines(), f"markdown: {out}")
    notes = json.loads(kelbo_sets("compare", "--json", *records)[1])["notes"]
    expect({"kind": "other kind of core", "record": records[1], "against": records[0], "text": kinds_note} in notes,
           f"json: {notes}")
    status, out, err = kelbo_sets("compare", "--svg", "kinds.svg", *records)
    pictured = " ".join(t.text for t in classed(ElementTree.parse("kinds.svg").getroot(), "text", "note"))
    expect(status == 0 and "note: " + kinds_note in pictured, f"svg: {pictured!r}")


def accounted_of(name, file=None, **more):
    """The record of ACCOUNTED[NAME] as FILE (NAME.json), with MORE changes."""
    fields = dict(ACCOUNTED[name][0], **more)
    change = fields.pop("change", None)
    file = file or name + ".json"
    r = accounted(file, **fields)
    if change:
        change(r)
        with open(file, "w") as f:
            json.dump(r, f)
    return r


def warm_up(seconds, **lost):
    return {"seconds": seconds, "utc": "2026-12-26T08:59:00Z", "account": account(seconds, **lost)}


ONE_KIND = "capacity 1024, the machine's one kind"
DISK_RUNS = "interrupts (runs 3\u20135, up to 12 %)"
# name: (a record of ACCOUNTED and its warm-ups; what show says of it: its core, its state, its
# warm-ups, each line or None; its runs that something disturbed, by number: the cause in the
# picture's tooltip)
SHOWN_STATES = {
    "quiet": ("quiet_under_load", [], f"{ONE_KIND}; chosen by default: {CHOICE['why']}", "quiet", None, {}),
    "other_processes": ("busy_core", [], f"{ONE_KIND}; chosen by default: {CHOICE['why']}",
                        "disturbed: other processes (runs 1\u201310, up to 50 %)", None,
                        {n: "other processes took 50 % of it (1.21 s)" for n in range(1, 11)}),
    # The warm-ups apart, the first of them disturbed too, which the set's state leaves out.
    "interrupts_with_warm_ups": ("disk_interrupts_on_runs_3_to_5", [warm_up(2.9, interrupts=0.5), warm_up(2.7)],
                                 f"{ONE_KIND}; chosen by default: {CHOICE['why']}", "disturbed: " + DISK_RUNS,
                                 "2 runs, 2.70\u20132.90 s", {n: "interrupts took 12 % of it (0.30 s)" for n in (3, 4, 5)}),
    "version_1": ("version_1_record", [], None, "unknown: a record of format version 1 has no runs' accounts", None, {}),
    "named_slower_core": ("named_core_of_a_slower_kind", [], "Cortex-A53, capacity 485, not the fastest of 2 kinds; named by --cpu",
                          "quiet", None, {}),
}


def shown_line(out, start):
    said = [line[len(start):] for line in out.splitlines() if line.startswith(start)]
    expect(len(said) <= 1, f"more than one line {start!r}: {out}")
    return said[0] if said else None


@case
def show_says_the_state_the_core_and_the_warm_ups():
    for name, (record, warm_ups, core, state, warm_up_line, disturbed) in SHOWN_STATES.items():
        r = accounted_of(record, name + ".json", warm_ups=warm_ups)
        if record == "version_1_record":
            expect("warm_ups" not in r, name)
        status, out, err = kelbo_sets("show", name + ".json")
        expect(status == 0, f"{name}: {status} {err}")
        said = (shown_line(out, "  core: "), shown_line(out, "  state: "), shown_line(out, "  warm-ups, not counted: "))
        expect(said == (core, state, warm_up_line), f"{name}: {said}")
        # The lines of the core, the state and the warm-ups stand after the line of the core and
        # the load, and what the system could not tell, before the notes and the warnings.
        lines = out.splitlines()
        pinned = next(i for i, line in enumerate(lines) if line.startswith("  pinned to core "))
        after = [line.split(":")[0] for line in lines[pinned + 1 :] if not line.startswith("  unreadable")]
        ours = (["  core"] if core else []) + ["  state"] + (["  warm-ups, not counted"] if warm_up_line else [])
        expect(after[: len(ours)] == ours and all(x in ("  note", "  warning") for x in after[len(ours) :]),
               f"{name}: {out}")
        # Markdown: the core's number and kind, and the state, after the machine.
        status, out, err = kelbo_sets("show", "--markdown", name + ".json")
        cells = [c.strip() for c in table_cells(out.splitlines()[2])]
        kind = core.split(";")[0] if core else None
        expect(status == 0 and cells[9:11] == [f"{r['cpu']}" + (f": {kind}" if kind else ""), state], f"{name}: {cells}")
        expect_markdown(out, f"{name}: markdown")
        # JSON: the state, each run's disturbances and the warm-ups, numbered apart, not counted.
        status, out, err = kelbo_sets("show", "--json", name + ".json")
        one = json.loads(out)["records"][0]
        word = state.split(":")[0]
        expect(one["quiet"] == {"quiet": True, "disturbed": False, "unknown": None}[word] and one["state"]["state"] == word
               and one["state"]["text"] == state, f"{name}: {one['quiet']} {one['state']}")
        expect(one["core_kind"] == kind and (one["core_choice"] is None) == (core is None), f"{name}: {one['core_kind']}")
        warm = [x for x in one["runs"] if not x["counted"]]
        expect([(x["number"], x["seconds"]) for x in warm] == [(i + 1, w["seconds"]) for i, w in enumerate(warm_ups)] and
               one["runs"][: len(warm)] == warm and len(one["runs"]) == len(warm) + 10, f"{name}: runs {one['runs']}")
        got = {x["number"]: x["disturbances"] for x in one["runs"] if x["counted"] and x["disturbances"]}
        expect(sorted(got) == sorted(disturbed) and
               all(d[0]["cause"] == disturbed[n].split(" took")[0] for n, d in got.items()), f"{name}: {got}")
        expect(one["summary"]["runs"] == 10 and one["summary"]["maximum"] == 2.4, f"{name}: {one['summary']}")
        # The picture: the set's runs alone, each disturbed one ringed with its cause, the state
        # and the warm-ups under the record.
        status, out, err = kelbo_sets("show", "--svg", name + ".svg", name + ".json")
        root = ElementTree.parse(name + ".svg").getroot()
        expect_fits(root, name)
        tips = [p.find(SVG + "title").text for p in run_points(root)]
        expect(tips == [f"run {n}: 2.40 s" + (", " + disturbed[n] if n in disturbed else "") for n in range(1, 11)],
               f"{name}: {tips}")
        expect(len(classed(root, "circle", "ring")) == len(disturbed), f"{name}: rings")
        shown_state = " ".join(t.text for t in classed(root, "text", "state"))
        shown_warm_ups = " ".join(t.text for t in classed(root, "text", "warm-ups"))
        expect(shown_state == state and shown_warm_ups == ("warm-ups, not drawn: " + warm_up_line if warm_up_line else ""),
               f"{name}: {shown_state!r} {shown_warm_ups!r}")


QUIET_CAVEAT = "the verdict holds only as far as the machines were quiet: "
# a.json's and b.json's records of SHOWN_STATES: the caveat after the verdict, or None
CAVEATS = {
    "both_quiet": ("quiet", "quiet", None),
    "second_disturbed": ("quiet", "other_processes",
                         QUIET_CAVEAT + "b.json was disturbed by other processes (runs 1\u201310, up to 50 %)"),
    "first_unknown": ("version_1", "quiet",
                      QUIET_CAVEAT + "a.json is not known to be quiet: a record of format version 1 has no runs' accounts"),
    "disturbed_and_unknown": ("interrupts_with_warm_ups", "version_1",
                              QUIET_CAVEAT + "a.json was disturbed by " + DISK_RUNS + "; b.json is not known to be quiet: a "
                              "record of format version 1 has no runs' accounts"),
    "both_unknown": ("version_1", "version_1",
                     QUIET_CAVEAT + "a.json and b.json are not known to be quiet: a record of format version 1 has no "
                     "runs' accounts"),
}


@case
def compare_caveat_only_where_a_record_is_not_quiet():
    for name, (a, b, caveat) in CAVEATS.items():
        for file, shown, figures in (("a.json", a, A), ("b.json", b, [round(s / 1.25, 2) for s in A])):
            record, warm_ups = SHOWN_STATES[shown][:2]
            accounted_of(record, file, warm_ups=warm_ups, figures=figures)
        status, out, err = kelbo_sets("compare", "a.json", "b.json")
        lines = out.splitlines()
        verdict = lines.index("  b.json is 1.25\u00d7 faster than a.json (95 % CI 1.21\u20131.29)")
        expect(status == 0 and lines[verdict + 1 :] == ([] if caveat is None else ["  " + caveat]), f"{name}: {out}")
        # Which was quiet: a line under each record.
        states = [line.split(",")[0] for line in lines if line.startswith("  state ")]
        expect(states == [f"  state {SHOWN_STATES[x][3].split(':')[0]}" for x in (a, b)], f"{name}: {states}")
        status, out, err = kelbo_sets("compare", "--markdown", "a.json", "b.json")
        rows = [[c.strip() for c in table_cells(line)] for line in out.splitlines() if line.startswith("| b.json")]
        expect(status == 0 and rows[0][-2] == (caveat or ""), f"{name}: markdown {rows}")
        expect_markdown(out, f"{name}: markdown")
        status, out, err = kelbo_sets("compare", "--json", "a.json", "b.json")
        said = json.loads(out)["comparisons"][0]["caveat"]
        records = [f for f, x in (("a.json", a), ("b.json", b)) if x != "quiet"]
        expect(said is None if caveat is None else said == {"records": records, "text": caveat}, f"{name}: json {said}")
        status, out, err = kelbo_sets("compare", "--svg", name + ".svg", "a.json", "b.json")
        root = ElementTree.parse(name + ".svg").getroot()
        expect_fits(root, name)
        pictured = " ".join(t.text for t in classed(root, "text", "caveat"))
        expect(pictured == (caveat or ""), f"{name}: svg {pictured!r}")


# show and compare, on records of known figures.

A = [2.00, 2.02, 2.04, 2.06, 2.08, 2.10, 2.12, 2.14, 2.16, 2.18]


def compared_lines(out, name):
    """What compare prints of the record NAME: its line and the lines indented below it, but the
    one of its state and core."""
    lines = out.splitlines()
    at = next((i for i, line in enumerate(lines) if line.startswith(name + ": ")), None)
    expect(at is not None, f"no line of {name}: {out}")
    below = itertools.takewhile(lambda line: line.startswith("  "), lines[at + 1 :])
    return [lines[at]] + [line for line in below if not line.startswith("  state ")]


@case
def compare_shows_a_known_ratio():
    base_record(A, "a.json")
    base_record([round(s / 1.25, 2) for s in A], "b.json")
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 0, f"status {status}: {err}")
    # The ratio and its interval are exp of the median, the 24th smallest and the 24th largest
    # of the 100 differences of the logarithms (24 from the normal approximation of U).
    expect(compared_lines(out, "b.json") == [
        "b.json: 10 runs, median 1.67 s; ratio 1.250 (95 % CI 1.214\u20131.288), ratio of the medians 1.251; U = 100.0, "
        "p = 0.000183 (normal approximation)", "  b.json is 1.25\u00d7 faster than a.json (95 % CI 1.21\u20131.29)"], out)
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
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 0 and "\n  b.json is 1.032\u00d7 faster than a.json (95 % CI 1.005\u20131.062)\n" in out, out)
    status, out, err = kelbo_sets("compare", "a.json", "c.json")
    expect(status == 0 and "c.json: 10 runs, median 2.03 s; ratio 1.030 (95 % CI 1.000\u20131.061)" in out, out)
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
        expect(status == 0 and compared_lines(out, "b.json") == lines, f"{name}: {status} {out}")


@case
def compare_shows_no_difference_on_the_same_figures():
    base_record(A, "a.json")
    base_record(list(reversed(A)), "b.json")
    base_record(A[:6], "c.json")
    for other in ("b.json", "c.json"):
        status, out, err = kelbo_sets("compare", "a.json", other)
        expect(status == 0 and out.count("\n  no difference shown: the sets overlap\n") == 1, f"{other}: {out}")
        expect(other != "b.json" or "ratio 1.000" in out, f"{other}: {out}")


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
        sets = [line for line in out.splitlines() if re.match(r"  [ab]\d\.json: ", line)]
        said = [line for line in out.splitlines() if not line.startswith("note: ") and line not in sets]
        expect(status == 0 and said == lines, f"{name}: {status} {err} {said}")
        # Each set's runs, median, state and core, in the order given.
        expect([line.split(":")[0].strip() for line in sets] == a + b and
               all(", state quiet, core " in line for line in sets), f"{name}: {sets}")
        # Records of one machine and program: the difference is its drift.
        expect("note: the two sides name the same machine and program: a difference between them is the machine's own "
               "drift between the sets\n" in out, f"{name}: {out}")
        status, out, err = kelbo_sets("compare", "--markdown", *a, "--", *b)
        expect(status == 0 and lines[2][2:] in out.splitlines()[-1], f"{name}: markdown: {out}")
        expect_markdown(out, f"{name}: markdown")
        # JSON: the sides, the figures and the verdict's words as the text prints them.
        status, out, err = kelbo_sets("compare", "--json", *a, "--", *b)
        result = json.loads(out)
        # An option may follow the sides' parting, as it may follow a record.
        expect(kelbo_sets("compare", *a, "--", *b, "--json")[1] == out, f"{name}: --json after the records")
        g = result["comparison"]
        expect(status == 0 and result["format"] == "kelbo-sets group comparison" and result["format_version"] == 2 and
               [x["file"] for x in result["records"]] == a + b and g["sets"] == b and g["against"] == a and
               len(g["locations"]) == len(b) and len(g["against_locations"]) == len(a), f"{name}: json {out[:400]}")
        figures = re.search(r"ratio (\S+) \(95 % CI ([^)]*)\); t = (\S+) on (\S+) degrees of freedom, p = (\S+)", lines[1])
        interval = "none" if g["interval"] is None else f"{three(g['interval']['lower'])}\u2013{three(g['interval']['upper'])}"
        expect(figures.groups() == (three(g["ratio"]), interval, f"{g['t']:.2f}", f"{g['degrees_of_freedom']:.1f}",
                                    f"{g['p']:.3g}") and g["verdict_text"] == lines[2][2:] and g["caveat"] is None and
               g["verdict"] == ("faster" if " faster than " in lines[2] else "slower" if " slower than " in lines[2] else "none"),
               f"{name}: json {g}")
        expect([n["kind"] for n in result["notes"]] == ["sides of the same machine"], f"{name}: json notes {result['notes']}")
        # The picture: each side's sets, the groups' verdict as its caption.
        status, out, err = kelbo_sets("compare", "--svg", name + ".svg", *a, "--", *b)
        root = ElementTree.parse(name + ".svg").getroot()
        expect_fits(root, name)
        caption = " ".join(t.text for t in classed(root, "text", "verdict"))
        sides = [t.text for t in classed(root, "text", "side")]
        expect(status == 0 and lines[2][2:] in caption and f"; p = {g['p']:.3g}" in caption, f"{name}: caption {caption!r}")
        expect(sides == [f"A, set {i + 1} of {len(a)}" for i in range(len(a))] + [f"B, set {i + 1} of {len(b)}" for i in
                                                                                   range(len(b))] and
               len(classed(root, "g", "record")) == len(a) + len(b), f"{name}: sides {sides}")
    # A set named twice on its side, by any of its paths, would count as two observations.
    status, out, err = kelbo_sets("compare", "a1.json", "./a1.json", "--", "b1.json", "b2.json")
    expect(status == 1 and err == "kelbo-sets: ./a1.json is the record a1.json again on its side: each set is one "
           "observation, given once\n", f"{status} {err}")
    # A leading -- still ends the options alone: each record against the first.
    status, out, err = kelbo_sets("compare", "--", "a1.json", "a2.json")
    expect(status == 0 and out.startswith("note: a2.json names the same machine and program as a1.json") and
           "\na2.json: 10 runs" in out, out)
    # A side's sets of another machine are noted.
    base_record(A, "other.json", machine=dict(load("a1.json")["machine"], processor="another processor"))
    status, out, err = kelbo_sets("compare", "a1.json", "other.json", "--", "b1.json", "b2.json")
    expect(status == 0 and "note: other.json names another machine, program or launcher than a1.json on its side: a "
           "side's sets are those of one machine\n" in out, out)
    # A set that was not quiet: the groups' verdict holds only as far as the machines were.
    r = base_record(A, "unknown.json")
    version_1(r)
    with open("unknown.json", "w") as f:
        json.dump(r, f)
    caveat = QUIET_CAVEAT + "unknown.json is not known to be quiet: a record of format version 1 has no runs' accounts"
    status, out, err = kelbo_sets("compare", "a1.json", "a2.json", "--", "b1.json", "unknown.json")
    expect(status == 0 and out.endswith("\n  " + caveat + "\n") and
           "  unknown.json: 10 runs, median 2.09 s, state unknown, core " in out, out)
    g = json.loads(kelbo_sets("compare", "--json", "a1.json", "a2.json", "--", "b1.json", "unknown.json")[1])["comparison"]
    expect(g["caveat"] == {"records": ["unknown.json"], "text": caveat}, f"json caveat {g['caveat']}")
    status, out, err = kelbo_sets("compare", "--markdown", "a1.json", "a2.json", "--", "b1.json", "unknown.json")
    expect(status == 0 and table_cells(out.splitlines()[-1])[-2].strip() == caveat, out)


@case
def figures_near_the_largest_double_keep_their_median():
    # Their sum is beyond a double: the median of two of them is still between them.
    base_record([1.5e308, 1.7e308], "a.json")
    base_record([1.7e308, 1.5e308], "b.json")
    status, out, err = kelbo_sets("show", "a.json")
    expect(status == 0 and "inf" not in out and "nan" not in out, out)
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 0 and "ratio 1.000 (95 % CI none), ratio of the medians 1.000;" in out, out)


@case
def figures_beyond_sixty_digits_are_written_whole():
    # A figure of 65 digits before its point, and a ratio of 71: none cut short to 63 digits.
    base_record([1.234e64] * 3, "a.json")
    status, out, err = kelbo_sets("show", "a.json")
    median = re.search(r", median (\d+)\.00 s,", out)
    expect(status == 0 and median and len(median[1]) == 65 and median[1].startswith("1234000000000000"), out)
    base_record([2.0e70, 2.1e70, 2.2e70, 2.3e70, 2.4e70, 2.5e70], "slow.json")
    base_record([1.0, 1.1, 1.2, 1.3, 1.4, 1.5], "fast.json")
    status, out, err = kelbo_sets("compare", "slow.json", "fast.json")
    verdict = re.search(r"fast.json is (\d+)\.\d\d× faster than slow.json \(95 % CI (\d+)\.\d\d–(\d+)\.\d\d\)", out)
    expect(status == 0 and verdict and all(len(end) == 71 for end in verdict.groups()) and
           Decimal(verdict[2]) <= Decimal(verdict[1]) <= Decimal(verdict[3]), out)


@case
def one_run_and_no_reason_read_plainly():
    base_record(A, "a.json")
    base_record([2.4], "one.json", complete=False, stopped="")
    status, out, err = kelbo_sets("show", "one.json")
    expect(status == 0 and out.startswith("one.json: 1 run of kelbo 20 3, incomplete\n"), out)
    status, out, err = kelbo_sets("compare", "one.json", "a.json")
    expect(status == 0 and out.startswith("note: one.json is incomplete\n") and
           "\nagainst one.json, 1 run of kelbo 20 3, median 2.40 s:" in out, out)
    status, out, err = kelbo_sets("compare", "a.json", "one.json")
    expect(status == 0 and "\none.json: 1 run, median 2.40 s; " in out, out)


@case
def compare_refuses_different_pairs():
    base_record(A, "a.json")
    base_record(A, "b.json", pair={"fib_arg": 21, "repets": 3})
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 1 and err == "kelbo-sets: b.json is of the pair 21 3, a.json of 20 3: records of different "
           "pairs measure different work and are not compared\n", f"{status} {err!r}")


# records compared, z.json among them, which holds a run of 0.00 s
NO_TIME = {
    "first": ["z.json", "a.json"],
    "second": ["a.json", "z.json"],
    "third": ["a.json", "b.json", "z.json"],
    "markdown": ["--markdown", "a.json", "b.json", "z.json"],
    "svg": ["--svg", "sets.svg", "a.json", "b.json", "z.json"],
}


@case
def compare_refuses_runs_of_no_time():
    base_record(A, "a.json")
    base_record(list(reversed(A)), "b.json")
    base_record([2.4, 0.0, 2.4], "z.json")
    for name, args in NO_TIME.items():
        status, out, err = kelbo_sets("compare", *args)
        expect(status == 1 and out == "" and err == "kelbo-sets: z.json: a run of 0.00 s has no speed to compare: "
               "choose a pair that runs longer\n", f"{name}: {status} {out!r} {err!r}")
        expect(not os.path.exists("sets.svg"), f"{name}: a picture was written")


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
    "architecture": (lambda r: r["machine"].update(architecture="another " + r["machine"]["architecture"]), False),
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
    # In every form: Markdown's notes, the JSON's, and the picture's caption.
    base_record(A, "a.json")
    base_record(A, "b.json")
    expect(DRIFT_NOTE in kelbo_sets("compare", "--markdown", "a.json", "b.json")[1].splitlines(), "markdown")
    notes = json.loads(kelbo_sets("compare", "--json", "a.json", "b.json")[1])["notes"]
    expect(notes == [{"kind": "same machine", "record": "b.json", "against": "a.json", "text": DRIFT_NOTE[6:]}], f"json {notes}")
    status, out, err = kelbo_sets("compare", "--svg", "drift.svg", "a.json", "b.json")
    pictured = " ".join(t.text for t in classed(ElementTree.parse("drift.svg").getroot(), "text", "note"))
    expect(status == 0 and pictured == DRIFT_NOTE, f"svg {pictured!r}")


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
    expect(status == 0 and table_cells(out.splitlines()[2])[8].endswith(", under qemu-aarch64-static -L /usr/aarch64-linux-gnu "),
           out)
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
    """The control characters of TEXT, C0 but the line end, DEL, C1 and the bidirectional ones,
    and the replacement character that stands for a byte that was not UTF-8."""
    return [c for c in text if (ord(c) < 32 and c != "\n") or 0x7f <= ord(c) <= 0x9f or c == "\ufffd" or
            c in "\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"]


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
    "label": (setting("label", ESC_BEL + "web|1\n<&>"), "\\x1b]0;pwned\\x07\\x1b[31mweb|1\\n<&> (hostile.json): 10 runs", True,
              "| \\x1b]0;pwned\\x07\\x1b[31mweb\\|1\\n&lt;&amp;&gt; (hostile.json) | 20 3 |"),
    "backslashes": (setting("program.path", "C:\\kelbo\\kelbo.exe"), "program: C:\\kelbo\\kelbo.exe, ", False, None),
    # Bidirectional controls, which would show "web-1" as "1-bew", and a letter beside them.
    "bidi_controls": (setting("label", "\u202eweb-1\u202c\u2066\u2069\u200e\u200f\u061c\u202a\u0627"),
                      "\\u202eweb-1\\u202c\\u2066\\u2069\\u200e\\u200f\\u061c\\u202a\u0627 (hostile.json): 10 runs", True,
                      "| \\u202eweb-1\\u202c\\u2066\\u2069\\u200e\\u200f\\u061c\\u202a\u0627 (hostile.json) | 20 3 |"),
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
        # JSON carries the text itself, its controls in JSON's escapes, which a reader turns back.
        for command in (["show", "--json", "hostile.json"], ["compare", "--json", "good.json", "hostile.json"]):
            status, out, err = kelbo_sets(*command)
            what = f"{name}: {' '.join(command[:-1])}"
            expect(status == 0 and raw_controls(out) == [], f"{what}: {status} {out!r}")
            shown_record = json.loads(out)["records"][-1]
            for key in ("label", "machine", "program", "launcher", "stopped", "warnings"):
                expect(shown_record[key] == r[key], f"{what}: {key} {shown_record[key]!r}, want {r[key]!r}")
        expect(shown in kelbo_sets("show", "hostile.json")[1], f"{name}: show: no {shown!r}")
        if in_compare:
            expect(shown in kelbo_sets("compare", "good.json", "hostile.json")[1], f"{name}: compare: no {shown!r}")
        if in_markdown:
            expect(in_markdown in kelbo_sets("show", "--markdown", "hostile.json")[1], f"{name}: markdown: no {in_markdown!r}")


# A record's file name as the command line gives it, and as kelbo-sets prints it: Linux takes
# control characters, XML's and Markdown's own, a character that XML 1.0 refuses and a byte
# that is not UTF-8; Windows only the characters that its names may hold.
if WINDOWS:
    HOSTILE_NAME, SHOWN_NAME, CELL_NAME = "a&b's;.json", "a&b's;.json", "a&amp;b's;.json"
else:
    HOSTILE_NAME = os.fsdecode("a\x1b[31m\n|<&>'\"\ufffe\u009b".encode() + b"\xff.json")
    SHOWN_NAME = "a\\x1b[31m\\n|<&>'\"\ufffe\\u009b\\xff.json"
    # Markdown passes HTML through, so its <, & and > are entities.
    CELL_NAME = "a\\x1b[31m\\n\\|&lt;&amp;&gt;'\"\ufffe\\u009b\\xff.json"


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
    # In JSON the name itself, but for a byte that is not UTF-8, which is U+FFFD as in a record.
    status, out, err = kelbo_sets("compare", "--json", "a.json", HOSTILE_NAME)
    result = json.loads(out)
    want = HOSTILE_NAME.replace("\udcff", "\ufffd")
    expect(status == 0 and raw_controls(out) == [] and result["records"][1]["file"] == want and
           result["comparisons"][0]["record"] == want, repr(out))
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


# How show and compare name a labelled record: its label before its file, in every form.
LABELS = {"a.json": "web-1", "b.json": "web 2 Zo\u00eb", "c.json": None}


@case
def labels_name_the_records():
    for file, label in LABELS.items():
        base_record(A if file != "b.json" else [round(s / 1.25, 2) for s in A], file, label=label)
    status, out, err = kelbo_sets("show", *LABELS)
    expect(status == 0 and out.startswith("web-1 (a.json): 10 runs of kelbo 20 3\n") and
           "\nweb 2 Zo\u00eb (b.json): 10 runs of kelbo 20 3\n" in out and "\nc.json: 10 runs of kelbo 20 3\n" in out, out)
    status, out, err = kelbo_sets("show", "--markdown", *LABELS)
    rows = [line.split(" | ")[0] for line in out.splitlines()[2:]]
    expect(status == 0 and rows == ["| web-1 (a.json)", "| web 2 Zo\u00eb (b.json)", "| c.json"], out)
    status, out, err = kelbo_sets("show", "--json", *LABELS)
    records = json.loads(out)["records"]
    expect([(r["label"], r["file"]) for r in records] == list(zip(LABELS.values(), LABELS)), out)
    # compare: the reference, the record against it, its verdict and the note of one machine.
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 0 and out.startswith("note: web 2 Zo\u00eb (b.json) names the same machine and program as web-1 (a.json): ") and
           "\nagainst web-1 (a.json), 10 runs of kelbo 20 3, median 2.09 s: " in out and
           "\nweb 2 Zo\u00eb (b.json): 10 runs, median 1.67 s; ratio 1.250 " in out and
           "\n  web 2 Zo\u00eb (b.json) is 1.25\u00d7 faster than web-1 (a.json) (95 % CI 1.21\u20131.29)\n" in out, out)
    # A record without a label beside one with it: named by its file alone, as before labels.
    status, out, err = kelbo_sets("compare", "c.json", "a.json")
    expect(status == 0 and "\nagainst c.json, 10 runs" in out and "\nweb-1 (a.json): 10 runs, median 2.09 s; " in out and
           "\n  no difference shown: the sets overlap\n" in out, out)
    status, out, err = kelbo_sets("compare", "--markdown", "a.json", "b.json")
    rows = [table_cells(line) for line in out.splitlines() if line.startswith("| ")][1:]
    expect(status == 0 and [row[1] for row in rows] == [" web-1 (a.json) ", " web 2 Zo\u00eb (b.json) "] and
           rows[1][7] == " web 2 Zo\u00eb (b.json) is 1.25\u00d7 faster than web-1 (a.json) (95 % CI 1.21\u20131.29) ", out)
    # JSON names a record by its file, its label apart; its texts as the comparison prints them.
    status, out, err = kelbo_sets("compare", "--json", "a.json", "b.json")
    result = json.loads(out)
    compared = result["comparisons"][0]
    expect(status == 0 and [(r["label"], r["file"]) for r in result["records"]] == [("web-1", "a.json"), ("web 2 Zo\u00eb", "b.json")]
           and (compared["record"], compared["against"]) == ("b.json", "a.json") and
           compared["verdict_text"].startswith("web 2 Zo\u00eb (b.json) is 1.25\u00d7 faster than web-1 (a.json)") and
           (result["notes"][0]["record"], result["notes"][0]["against"]) == ("b.json", "a.json") and
           result["notes"][0]["text"].startswith("web 2 Zo\u00eb (b.json) names the same machine"), out)
    # The picture: the label in bold above its file; a record without one, its file in bold.
    status, out, err = kelbo_sets("compare", "--svg", "labels.svg", "a.json", "b.json", "c.json")
    root = ElementTree.parse("labels.svg").getroot()
    expect_fits(root, "labels.svg")
    named = [[(t.get("class"), t.text, t.get("font-weight")) for t in group.iter(SVG + "text")
              if t.get("class") in ("label", "file")] for group in classed(root, "g", "record")]
    want = [[("label", "web-1", "bold"), ("file", "a.json", None)], [("label", "web 2 Zo\u00eb", "bold"), ("file", "b.json", None)],
            [("file", "c.json", "bold")]]
    expect(status == 0 and sorted(named, key=str) == sorted(want, key=str), f"{status} {err} {named}")



# compare of a fleet: three records or more in one table, fastest first.

FLEET_MACHINE = {"processor": "Example CPU 3000", "cores": 8, "architecture": "x86_64", "kernel": "Linux 6.12.9-amd64",
                 "system": "Debian GNU/Linux 13 (trixie)"}
FLEET_MACHINE_TEXT = "Example CPU 3000, 8 cores, x86_64, Linux 6.12.9-amd64, Debian GNU/Linux 13 (trixie)"
OTHER_MACHINE = dict(FLEET_MACHINE, processor="Other CPU 9000")
FASTER = [round(s / 1.25, 2) for s in A]
SLOWER = [round(s * 1.25, 2) for s in A]
FLEET_HEAD = ("{} records of kelbo 20 3 against the baseline {}, fastest first: the speed ratio (Hodges-Lehmann, the "
              "Mann-Whitney U test inverted)")
DISK_CAVEAT = "caveat: the verdicts hold only as far as the machines were quiet: "
# name: (its records in the command line's order: file, label, figures, disturbed, changes; the
# table as text, the lines below the head; each row's record, verdict and state, fastest first;
# the JSON's grouped notes: kind and records)
# {m} in a line is FLEET_MACHINE_TEXT, {o} OTHER_MACHINE's, {sha} the first 12 digits of the base record's
# program's SHA-256.
SAME_MACHINE_NOTE = "the same machine and program as {}: a difference between them is the machine's own drift between the sets"
FLEETS = {
    "labels_and_none": ([("a.json", "web-1", A, False, {}), ("b.json", None, FASTER, False, {}),
                         ("c.json", "web 3 Zo\u00eb", SLOWER, False, {})],
                        ["record              runs  median  ratio  95 % CI      verdict       state  machine",
                         "b.json                10  1.67 s  1.250  1.214\u20131.288  1.25\u00d7 faster  quiet  {m}",
                         "web-1 (a.json)        10  2.09 s      1               the baseline  quiet  {m}",
                         "web 3 Zo\u00eb (c.json)    10  2.61 s  0.800  0.777\u20130.824  1.25\u00d7 slower  quiet  {m}",
                         "note: b.json and web 3 Zo\u00eb (c.json) name " + SAME_MACHINE_NOTE.format("web-1 (a.json)")],
                        [("b.json", "1.25\u00d7 faster", "quiet"), ("web-1 (a.json)", "the baseline", "quiet"),
                         ("web 3 Zo\u00eb (c.json)", "1.25\u00d7 slower", "quiet")],
                        [("same machine", ["b.json", "c.json"])]),
    # Disturbed but as fast as the baseline: after it, as the command line has them.
    "one_disturbed": ([("a.json", None, A, False, {}), ("b.json", None, A, True, {}), ("c.json", None, FASTER, False, {})],
                      ["record  runs  median  ratio  95 % CI      verdict              state      machine",
                       "c.json    10  1.67 s  1.250  1.214\u20131.288  1.25\u00d7 faster         quiet      {m}",
                       "a.json    10  2.09 s      1               the baseline         quiet      {m}",
                       "b.json    10  2.09 s  1.000  0.971\u20131.029  no difference shown  disturbed  {m}",
                       "note: b.json and c.json name " + SAME_MACHINE_NOTE.format("a.json"),
                       DISK_CAVEAT + "b.json was disturbed by " + DISK_RUNS],
                      [("c.json", "1.25\u00d7 faster", "quiet"), ("a.json", "the baseline", "quiet"),
                       ("b.json", "no difference shown", "disturbed")],
                      [("same machine", ["b.json", "c.json"])]),
    # Equal speeds in the command line's order, the baseline's among them.
    "ties_in_speed": ([("a.json", None, A, False, {}), ("b.json", None, FASTER, False, {}),
                       ("c.json", None, list(reversed(A)), False, {}), ("d.json", None, FASTER, False, {})],
                      ["record  runs  median  ratio  95 % CI      verdict              state  machine",
                       "b.json    10  1.67 s  1.250  1.214\u20131.288  1.25\u00d7 faster         quiet  {m}",
                       "d.json    10  1.67 s  1.250  1.214\u20131.288  1.25\u00d7 faster         quiet  {m}",
                       "a.json    10  2.09 s      1               the baseline         quiet  {m}",
                       "c.json    10  2.09 s  1.000  0.971\u20131.029  no difference shown  quiet  {m}",
                       "note: b.json, c.json and d.json name " + SAME_MACHINE_NOTE.format("a.json")],
                      [("b.json", "1.25\u00d7 faster", "quiet"), ("d.json", "1.25\u00d7 faster", "quiet"),
                       ("a.json", "the baseline", "quiet"), ("c.json", "no difference shown", "quiet")],
                      [("same machine", ["b.json", "c.json", "d.json"])]),
    # The slowest is the baseline: the last row; another machine, no note of the same.
    "slower_baseline": ([("a.json", "old-1", SLOWER, False, {}), ("b.json", "new-1", A, False, {}),
                         ("c.json", "new-2", FASTER, False, {"machine": OTHER_MACHINE})],
                        ["record          runs  median  ratio  95 % CI      verdict       state  machine",
                         "new-2 (c.json)    10  1.67 s  1.563  1.518\u20131.607  1.56\u00d7 faster  quiet  {o}",
                         "new-1 (b.json)    10  2.09 s  1.250  1.214\u20131.288  1.25\u00d7 faster  quiet  {m}",
                         "old-1 (a.json)    10  2.61 s      1               the baseline  quiet  {m}",
                         "note: new-1 (b.json) names " + SAME_MACHINE_NOTE.format("old-1 (a.json)")],
                        [("new-2 (c.json)", "1.56\u00d7 faster", "quiet"), ("new-1 (b.json)", "1.25\u00d7 faster", "quiet"),
                         ("old-1 (a.json)", "the baseline", "quiet")],
                        [("same machine", ["b.json"])]),
    # More than names_in_full records a note or the caveat names: the first two and how many more.
    "many_noted": ([("a.json", None, A, False, {})] +
                   [(f"{x}.json", None, A, True, {"program": "zeros"}) for x in "bcde"] +
                   [("f.json", None, FASTER, False, {"program": "ones"})],
                   ["record  runs  median  ratio  95 % CI      verdict              state      machine",
                    "f.json    10  1.67 s  1.250  1.214\u20131.288  1.25\u00d7 faster         quiet      {m}",
                    "a.json    10  2.09 s      1               the baseline         quiet      {m}"] +
                   [f"{x}.json    10  2.09 s  1.000  0.971\u20131.029  no difference shown  disturbed  {{m}}" for x in "bcde"] +
                   ["note: b.json, c.json and 3 more ran other programs than a.json (2 programs by their SHA-256 against "
                    "{sha}...): records of different programs compare the programs as much as the machines",
                    DISK_CAVEAT + "b.json, c.json and 2 more were disturbed (show says by what)"],
                   [("f.json", "1.25\u00d7 faster", "quiet"), ("a.json", "the baseline", "quiet")] +
                   [(f"{x}.json", "no difference shown", "disturbed") for x in "bcde"],
                   [("other program", ["b.json", "c.json", "d.json", "e.json", "f.json"])]),
}


def fleet_records(records):
    for file, label, figures, disturbed, changes in records:
        changes = dict({"machine": FLEET_MACHINE}, **changes)
        if changes.get("program") in ("zeros", "ones"):
            digit = "0" if changes["program"] == "zeros" else "1"
            changes["program"] = dict(load("base.json")["program"], sha256=digit * 64)
        accounted_of("disk_interrupts_on_runs_3_to_5" if disturbed else "quiet_under_load", file, figures=figures,
                     label=label, launcher=[], **changes)
    return [file for file, *_ in records]


def label_and_file(name):
    """A record's name as the picture writes it below its column: its label and its file, or its file alone."""
    label, _, file = name.rpartition(" (")
    return [label, file[:-1]] if label else [name]


@case
def compare_of_a_fleet_is_one_table_fastest_first():
    for name, (records, text, rows, grouped) in FLEETS.items():
        files = fleet_records(records)
        baseline = f"{records[0][1]} (a.json)" if records[0][1] else "a.json"
        status, out, err = kelbo_sets("compare", *files)
        lines = out.splitlines()
        expect(status == 0 and err == "" and lines[0] == FLEET_HEAD.format(len(files), baseline), f"{name}: {status} {err} {out}")
        sha = load("base.json")["program"]["sha256"][:12]
        text = [line.format(m=FLEET_MACHINE_TEXT, o=FLEET_MACHINE_TEXT.replace("Example CPU 3000", "Other CPU 9000"), sha=sha)
                for line in text]
        expect(lines[1:] == text, f"{name}: text\n" + "\n".join(lines[1:]))
        status, out, err = kelbo_sets("compare", "--markdown", *files)
        cells = [[c.strip() for c in table_cells(line)[1:-1]] for line in out.splitlines() if line.startswith("| ")]
        expect(status == 0 and cells[0] == ["record", "runs", "median (s)", "ratio", "95 % CI", "verdict", "state", "machine"]
               and [(c[0], c[5], c[6]) for c in cells[1:]] == rows, f"{name}: markdown {cells}")
        # The head, the table, and the notes and the caveat as a list, each apart by a blank line.
        head, table, *below = out.rstrip("\n").split("\n\n")
        table_lines = table.split("\n")
        expect(head == lines[0] and len(table_lines) == len(files) + 2 and
               all(len(table_cells(line)) == 10 and line.startswith("| ") and line.endswith(" |")
                   for line in table_lines[:1] + table_lines[2:]),
               f"{name}: markdown {out!r}")
        expect(below == ([] if len(text) == len(files) + 1 else
                         ["\n".join("- " + line for line in text[len(files) + 1:])]), f"{name}: markdown notes {below}")
        status, out, err = kelbo_sets("compare", "--json", *files)
        result = json.loads(out)
        by_file = {f: (label and f"{label} ({f})" or f) for f, label, *_ in records}
        said = [(by_file[r["record"]], r["verdict_text"], r["state"]) for r in result["by_speed"]]
        expect(status == 0 and said == rows, f"{name}: json {said}")
        expect([r["baseline"] for r in result["by_speed"]] == [by_file["a.json"] == row[0] for row in rows], f"{name}: baseline")
        expect([(n["kind"], n["records"]) for n in result["grouped_notes"]] == grouped, f"{name}: json notes {result['grouped_notes']}")
        # The notes and comparisons as before, in the command line's order.
        expect([c["record"] for c in result["comparisons"]] == files[1:], f"{name}: comparisons")
        status, out, err = kelbo_sets("compare", "--svg", name + ".svg", *files)
        root = ElementTree.parse(name + ".svg").getroot()
        expect_fits(root, name)
        pictured = [([t.text for t in classed(g, "text", "label") + classed(g, "text", "file")],
                     [t.text for t in classed(g, "text", "verdict") + classed(g, "text", "baseline")],
                     [t.text.split(":")[0] for t in classed(g, "text", "state")][:1]) for g in classed(root, "g", "record")]
        expect(status == 0 and pictured == [(label_and_file(record), [verdict], [state]) for record, verdict, state in rows],
               f"{name}: svg {pictured}")
    # Two records are no fleet: each against the first, as before, and the JSON of no table.
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    expect(status == 0 and "record  runs" not in out and "\nagainst a.json, 10 runs of kelbo 20 3, median 2.09 s: " in out, out)
    status, out, err = kelbo_sets("compare", "--json", "a.json", "b.json")
    expect(status == 0 and list(json.loads(out)) == ["format", "format_version", "records", "notes", "comparisons"], out[:200])

# A hostile label in the picture, as XML reads it back, and in a message.
@case
def hostile_label_is_escaped_in_the_picture():
    label = "a\x1b[31m\n|<&>'\"\ufffe\u009b"
    base_record(A, "a.json")
    base_record([0.00] + A[1:], "b.json", label=label)
    shown = "a\\x1b[31m\\n|<&>'\"\\ufffe\\u009b"
    status, out, err = kelbo_sets("show", "--svg", "label.svg", "b.json")
    with open("label.svg", encoding="utf-8") as f:
        svg = f.read()
    texts = [t.text for t in classed(ElementTree.fromstring(svg), "text", "label")]
    expect(status == 0 and raw_controls(svg) == [] and texts == [shown], f"{status} {err} {texts}")
    status, out, err = kelbo_sets("compare", "a.json", "b.json")
    want = "a\\x1b[31m\\n|<&>'\"\ufffe\\u009b (b.json): a run of 0.00 s has no speed to compare"
    expect(status == 1 and err.startswith("kelbo-sets: " + want) and raw_controls(err) == [], repr(err))


# show --json and compare --json: their results, parsed as a script would parse them.

# name: (a record's figures and changes, the summary that show --json gives of it (its spread
# to a thousandth, or None), the runs beyond the outlier fences by number)
SHOWN_JSON = {
    "known": ((A, {}), (10, 2.00, 2.09, 2.18, 9.0), {}),
    "slow_outlier": (([2.40, 2.41, 2.40, 2.42, 2.41, 2.40, 2.95, 2.41], {}), (8, 2.40, 2.41, 2.95, 22.917), {7: "above"}),
    "fast_outlier": (([2.40, 2.41, 2.40, 2.42, 1.90, 2.40, 2.41, 2.41], {}), (8, 1.90, 2.405, 2.42, 27.368), {5: "below"}),
    "too_few_for_fences": (([2.40, 2.41, 2.95, 2.40], {}), (4, 2.40, 2.405, 2.95, 22.917), {}),
    "zero_minimum": (([0.00, 0.01, 0.00], {}), (3, 0.00, 0.00, 0.01, None), {}),
    "incomplete": ((A[:4], {"complete": False, "stopped": "run 5: kelbo exited with status 3, after printing nothing"}),
                   (4, 2.00, 2.03, 2.06, 3.0), {}),
}


@case
def show_json_gives_each_record():
    for name, ((figures, changes), (runs, minimum, median, maximum, spread), outliers) in SHOWN_JSON.items():
        r = base_record(figures, "a.json", warnings=["the machine ran on battery"], **changes)
        r["before"]["unreadable"], r["after"]["unreadable"] = [GOVERNOR, FREQUENCY], []
        r["before"]["load_average"], r["after"]["load_average"] = [0.25, 0.5, 0.75], None
        with open("a.json", "w") as f:
            json.dump(r, f)
        status, out, err = kelbo_sets("show", "--json", "a.json")
        expect(status == 0 and err == "", f"{name}: {status} {err}")
        shown = json.loads(out)
        expect(shown["format"] == "kelbo-sets summary" and shown["format_version"] == 2 and len(shown["records"]) == 1,
               f"{name}: {out[:200]}")
        one = shown["records"][0]
        summary = one["summary"]
        expect(summary["runs"] == runs and all(abs(summary[k] - v) < 1e-9 for k, v in
                                               (("minimum", minimum), ("median", median), ("maximum", maximum))),
               f"{name}: summary {summary}")
        expect(summary["spread_percent"] is None if spread is None else abs(summary["spread_percent"] - spread) < 0.001,
               f"{name}: spread {summary['spread_percent']}")
        expect([x["number"] for x in one["runs"]] == list(range(1, len(figures) + 1)) and
               [x["seconds"] for x in one["runs"]] == figures and all(x["counted"] for x in one["runs"]) and
               all(x["disturbances"] == [] and x["utc"] == "2026-12-26T09:00:00Z" for x in one["runs"]), f"{name}: {one['runs']}")
        said = {x["number"]: x["outlier"] for x in one["runs"] if x["outlier"] is not None}
        expect(said == outliers, f"{name}: outliers {said}, want {outliers}")
        expect(one["file"] == "a.json" and one["pair"] == {"fib_arg": 20, "repets": 3} and one["quiet"] is True and
               one["complete"] is r["complete"] and one["stopped"] == r["stopped"], f"{name}: {one}")
        for key in ("machine", "program", "launcher", "cpu", "warnings"):
            expect(one[key] == r[key], f"{name}: {key} {one[key]!r}, want {r[key]!r}")
        expect(one["load_average"] == {"before": 0.25, "after": None} and one["start_utc"] == r["before"]["utc"] and
               one["end_utc"] == r["after"]["utc"] and one["notes"] == [], f"{name}: {one}")
        expect(one["unreadable"] == {"before": ["the governor", "the frequency"], "after": []}, f"{name}: {one['unreadable']}")
    base_record(A, "a.json")
    base_record(A[:3], "b.json")
    status, out, err = kelbo_sets("show", "--json", "a.json", "b.json")
    expect(status == 0 and [x["file"] for x in json.loads(out)["records"]] == ["a.json", "b.json"], out[:300])


EXACT_A, EXACT_B = [2.00, 2.02, 2.04, 2.06, 2.08, 2.10], [1.50, 1.51, 1.52, 1.53, 1.54, 1.55]
# name: (A's figures, B's; what compare --json says of B against A: the ratio, the interval's
# ends (each to three decimals) and whether each is closed, the ratio of the medians, U, p
# (three digits) and its method, the verdict and its words)
COMPARED_JSON = {
    # Runs in hundredths tie at the ends: the test rejects there, and the ends are open.
    "faster": (A, [round(s / 1.25, 2) for s in A], ("1.250", ("1.214", "1.288", False, False), "1.251"), 100.0,
               ("0.000183", "normal approximation"), ("faster", "b.json is 1.25\u00d7 faster than a.json (95 % CI 1.21\u20131.29)")),
    "slower": ([round(s / 1.25, 2) for s in A], A, ("0.800", ("0.777", "0.824", False, False), "0.799"), 0.0,
               ("0.000183", "normal approximation"), ("slower", "b.json is 1.25\u00d7 slower than a.json (95 % CI 1.21\u20131.29)")),
    "overlap": (A, list(reversed(A)), ("1.000", ("0.971", "1.029", False, False), "1.000"), 50.0, ("1", "normal approximation"),
                ("none", "no difference shown: the sets overlap")),
    "too_few_runs": (A[:3], A[:3], ("1.000", None, "1.000"), 4.5, ("1", "normal approximation"),
                     ("none", "no difference shown: too few runs for a 95 % interval")),
    # 3 runs against 3, each set's runs tied: the tie-corrected normal approximation rejects at
    # p = 0.0469, and only the ratio where all six tie is not rejected.
    "three_tied_against_three": ([2.00] * 3, [2.50] * 3, ("0.800", ("0.800", "0.800", True, True), "0.800"), 0.0,
                                 ("0.0469", "normal approximation"),
                                 ("slower", "b.json is 1.25\u00d7 slower than a.json (95 % CI 1.25\u20131.25)")),
    # All of B below all of A, 6 runs each: p = 2 / C(12, 6) exactly, no ties, the ends closed.
    "exact": (EXACT_A, EXACT_B, ("1.344", ("1.316", "1.373", True, True), "1.344"), 36.0, ("0.00216", "exact"),
              ("faster", "b.json is 1.34\u00d7 faster than a.json (95 % CI 1.32\u20131.37)")),
    # The upper end is a ratio of 1, where the runs tie and the test rejects: left out.
    "tied_at_one": (TIED_A, TIED_B, ("0.981", ("0.970", "1.000", True, False), "0.981"), 18.0,
                    ("0.0149", "normal approximation"),
                    ("slower", "b.json is 1.020\u00d7 slower than a.json (95 % CI 1.000\u20131.031, without 1)")),
    "no_ratio_fits": ([0.55] * 45, [0.55] * 9 + [0.58], ("1.000", None, "1.000"), 202.5, ("0.0381", "normal approximation"),
                      ("differs", "b.json differs from a.json by more than a ratio: the U test rejects every ratio of their speeds")),
}


def three(x):
    return f"{x:.3f}"


@case
def compare_json_gives_each_comparison():
    for name, (a, b, (ratio, interval, medians), u, (p, p_method), (verdict, words)) in COMPARED_JSON.items():
        base_record(a, "a.json")
        base_record(b, "b.json")
        status, out, err = kelbo_sets("compare", "--json", "a.json", "b.json")
        expect(status == 0 and err == "", f"{name}: {status} {err}")
        result = json.loads(out)
        expect(result["format"] == "kelbo-sets comparison" and result["format_version"] == 2 and
               [x["file"] for x in result["records"]] == ["a.json", "b.json"] and
               [n["kind"] for n in result["notes"]] == ["same machine"], f"{name}: {out[:300]}")
        (c,) = result["comparisons"]
        i = c["interval"]
        got = (three(c["ratio"]), i and (three(i["lower"]), three(i["upper"]), i["lower_closed"], i["upper_closed"]),
               three(c["ratio_of_medians"]))
        expect(got == (ratio, interval, medians), f"{name}: {got}, want {(ratio, interval, medians)}")
        expect(c["u"] == u and f"{c['p']:.3g}" == p and c["p_method"] == p_method, f"{name}: U {c['u']}, p {c['p']} {c['p_method']}")
        expect(c["verdict"] == verdict and c["verdict_text"] == words, f"{name}: {c['verdict']!r} {c['verdict_text']!r}")
        expect(c["record"] == "b.json" and c["against"] == "a.json" and c["method"] == "Hodges-Lehmann, the Mann-Whitney U test inverted"
               and c["caveat"] is None, f"{name}: {c}")
    # The exact p, from the count of orders rather than to three digits.
    base_record(EXACT_A, "a.json")
    base_record(EXACT_B, "b.json")
    p = json.loads(kelbo_sets("compare", "--json", "a.json", "b.json")[1])["comparisons"][0]["p"]
    expect(abs(p - 2 / 924) < 1e-12, f"exact p {p}, want 2/924")


SHA_NOTE = "b.json ran another program than a.json (SHA-256 000000000000... against "
# name: (changes of b.json; the notes of compare --json: their kinds and the start of their text)
DRIFT_JSON = ("same machine", "b.json names the same machine and program as a.json: a difference between them is the "
              "machine's own drift between the sets")
NOTED_JSON = {
    "one_machine": ({}, [DRIFT_JSON]),
    "another_machine": ({"machine": "another"}, []),
    "other_program": ({"program": "zeros"}, [("other program", SHA_NOTE)]),
    "other_launcher": ({"launcher": ["box64"]}, [("other launcher", "b.json ran under the launcher box64, a.json under no launcher")]),
    "incomplete": ({"complete": False, "stopped": "run 11: kelbo was ended by SIGKILL"},
                   [("incomplete", "b.json is incomplete: run 11: kelbo was ended by SIGKILL"), DRIFT_JSON]),
    "all_three": ({"program": "zeros", "launcher": ["box64"], "complete": False, "stopped": "interrupted"},
                  [("other program", SHA_NOTE), ("other launcher", "b.json ran under"), ("incomplete", "b.json is incomplete")]),
}


@case
def compare_json_gives_notes():
    for name, (changes, notes) in NOTED_JSON.items():
        r = base_record(A, "a.json", launcher=[])
        if changes.get("program") == "zeros":
            changes = dict(changes, program=dict(r["program"], sha256="0" * 64))
        if changes.get("machine") == "another":
            changes = dict(changes, machine=dict(r["machine"], processor="another processor"))
        base_record([round(s / 1.25, 2) for s in A], "b.json", **dict({"launcher": []}, **changes))
        status, out, err = kelbo_sets("compare", "--json", "a.json", "b.json")
        said = json.loads(out)["notes"]
        expect(status == 0 and [n["kind"] for n in said] == [k for k, _ in notes] and
               all(n["text"].startswith(t) and n["record"] == "b.json" and n["against"] == "a.json"
                   for n, (_, t) in zip(said, notes)), f"{name}: {status} {said}")


SVG = "{http://www.w3.org/2000/svg}"


def run_points(tree):
    return [c for c in tree.iter(SVG + "circle") if "run" in (c.get("class") or "").split()]


def svg_texts(element, size=16.0):
    """Each text element under ELEMENT with its font size, inherited as SVG inherits it."""
    size = float(element.get("font-size", size))
    if element.tag == SVG + "text":
        yield element, size
    for child in element:
        yield from svg_texts(child, size)


def classed(element, tag, name):
    return [e for e in element.iter(SVG + tag) if name in (e.get("class") or "").split()]


def expect_fits(root, what):
    """Every text inside the picture, measured roughly: 0.6 of its font size a character."""
    width, height = float(root.get("width")), float(root.get("height"))
    expect(root.get("viewBox") == f"0 0 {root.get('width')} {root.get('height')}", f"{what}: viewBox {root.get('viewBox')}")
    for t, size in svg_texts(root):
        w = 0.6 * size * len(t.text or "")
        left = float(t.get("x")) - {"start": 0, "middle": w / 2, "end": w}[t.get("text-anchor", "start")]
        expect(0 <= left and left + w <= width and size <= float(t.get("y")) <= height,
               f"{what}: {t.text!r} at {t.get('x')}, {t.get('y')} ({w:.0f} wide) outside {width} by {height}")


def expect_round_ticks(root, seconds, what):
    """The seconds' ticks: with their unit, a step of 1, 2 or 5 times a power of ten, each a
    whole number of steps, around every run."""
    ticks = [t.text for t in classed(root, "text", "tick")]
    expect(3 <= len(ticks) <= 12 and all(t.endswith(" s") for t in ticks), f"{what}: ticks {ticks}")
    values = [Decimal(t[:-2]) for t in ticks]
    steps = {b - a for a, b in zip(values, values[1:])}
    expect(len(steps) == 1, f"{what}: ticks {ticks} not evenly apart")
    step = steps.pop()
    expect(step.scaleb(-step.adjusted()).normalize() in (1, 2, 5) and all(v % step == 0 for v in values),
           f"{what}: ticks {ticks} not round")
    expect(values[0] <= Decimal(str(min(seconds))) and values[-1] >= Decimal(str(max(seconds))),
           f"{what}: ticks {ticks} not around the runs")


LONG_PROCESSOR = "Intel(R) Core(TM) i9-14900KS Extreme Edition Processor at 6.20 GHz (family 6, model 183, stepping 1)"
STOPPED = "run 4: kelbo exited with status 3, after printing nothing"
SLOW = [2.40, 2.41, 2.40, 2.42, 2.41, 2.40, 2.95, 2.41]
HUNDRED = [round(2.3 + 0.01 * (i % 7), 2) for i in range(100)]
# name: (the command, its records: name, figures, changes; the verdicts, in the caption, or of a fleet under its records)
PICTURES = {
    "one_record": ("show", [("a.json", A, {})], []),
    "two_records": ("compare", [("a.json", A, {}), ("b.json", [round(s / 1.25, 2) for s in A], {})],
                    ["b.json is 1.25\u00d7 faster than a.json (95 % CI 1.21\u20131.29); p = 0.000183"]),
    # The caption's interval as the text says it: an end that reads 1 is left out.
    "tied_at_one": ("compare", [("a.json", TIED_A, {}), ("b.json", TIED_B, {})],
                    ["b.json is 1.020\u00d7 slower than a.json (95 % CI 1.000\u20131.031, without 1); p = 0.0149"]),
    "many_records": ("compare", [
        ("a.json", A, {}),
        ("long-processor.json", A, {"machine": {"processor": LONG_PROCESSOR, "cores": 32, "architecture": "x86_64",
                                                "kernel": "Linux 6.12.9-amd64", "system": "Debian GNU/Linux 13 (trixie)"}}),
        ("stopped.json", [2.40, 2.38, 2.45], {"complete": False, "stopped": STOPPED}),
        ("slow-run.json", SLOW, {"warnings": ["outliers above the quartiles"]}),
        ("hundred-runs.json", HUNDRED, {"launcher": ["qemu-aarch64-static", "-L", "/usr/aarch64-linux-gnu"]}),
        ("a-record-whose-file-has-a-long-name-beside-the-others.json", A, {}),
    ], ["no difference shown", "no difference shown", "1.11\u00d7 slower", "1.15\u00d7 slower", "1.16\u00d7 slower"]),
}
# A fleet's picture, its records fastest first, those of an equal speed in the command line's order
PICTURED_ORDER = {
    "many_records": ["a.json", "long-processor.json", "a-record-whose-file-has-a-long-name-beside-the-others.json",
                     "hundred-runs.json", "stopped.json", "slow-run.json"],
}


# a picture's record: its runs beyond the outlier fences, by number
PICTURED_OUTLIERS = {
    ("many_records", "slow-run.json"): {7: "above"},
    # Quartiles of 1.00 and 1.01, fences 0.015 s beyond them.
    ("tied_at_one", "a.json"): {4: "below", 5: "above", 6: "above", 7: "below"},
}


@case
def svg_tells_the_story():
    for name, (command, records, verdicts) in PICTURES.items():
        made = {}
        for file, figures, changes in records:
            made[file] = base_record(figures, file, **changes)
        status, out, err = kelbo_sets(command, "--svg", name + ".svg", *made)
        expect(status == 0, f"{name}: status {status}: {err}")
        root = ElementTree.parse(name + ".svg").getroot()
        expect_fits(root, name)
        expect_round_ticks(root, [s for _, figures, _ in records for s in figures], name)
        said = [t.text for t in classed(root, "text", "verdict")]
        expect(said == verdicts, f"{name}: verdicts {said}")
        groups = classed(root, "g", "record")
        expect(len(groups) == len(records), f"{name}: {len(groups)} records pictured")
        if name in PICTURED_ORDER:
            records = sorted(records, key=lambda x: PICTURED_ORDER[name].index(x[0]))
        for group, (file, figures, changes) in zip(groups, records):
            what = f"{name}: {file}"
            r = made[file]
            expect([t.text for t in classed(group, "text", "file")] == [file], f"{what}: file")
            m = r["machine"]
            machine = " ".join(t.text for t in classed(group, "text", "machine"))
            expect(machine == f"{m['processor']}, {m['cores']} cores, {m['architecture']}, {m['kernel']}, {m['system']}",
                   f"{what}: machine {machine!r}")
            points = run_points(group)
            outliers = PICTURED_OUTLIERS.get((name, file), {})
            expect([p.find(SVG + "title").text for p in points] ==
                   [f"run {i}: {s:.2f} s" + (f", an outlier {outliers[i]} the quartiles, beyond 1.5 interquartile ranges"
                                             if i in outliers else "") for i, s in enumerate(figures, 1)],
                   f"{what}: points")
            marked = [p.find(SVG + "title").text for p in classed(group, "circle", "marked")]
            expect(len(marked) == len(outliers) and len(classed(group, "circle", "ring")) == len(marked),
                   f"{what}: marked {marked}")
            numbers = [int(t.text) for t in classed(group, "text", "run-number")]
            every = numbers[1] - numbers[0] if len(numbers) > 1 else 1
            expect(numbers[0] == 1 and numbers == list(range(1, len(figures) + 1, every)) and numbers[-1] + every > len(figures)
                   and (len(figures) > 10 or every == 1), f"{what}: run numbers {numbers}")
            incomplete = [t.text for t in classed(group, "text", "incomplete")]
            expect(bool(classed(group, "rect", "incomplete")) == ("stopped" in changes) and
                   " ".join(incomplete) == ("incomplete: " + STOPPED if "stopped" in changes else ""),
                   f"{what}: incomplete {incomplete}")
            # The count of warnings, and each of them in its tooltip.
            warned = [(g.find(SVG + "title").text, t.text) for g in group.iter(SVG + "g")
                      for t in g.findall(SVG + "text") if t.get("class") == "warnings"]
            expect(warned == ([("\n".join(r["warnings"]), f"{len(r['warnings'])} warning (show lists them)")]
                              if r["warnings"] else []), f"{what}: warnings {warned}")
        if env("RSVG_CONVERT"):
            subprocess.run([env("RSVG_CONVERT"), "-o", name + ".png", name + ".svg"], check=True)
            with open(name + ".png", "rb") as f:
                expect(f.read(8) == b"\x89PNG\r\n\x1a\n", f"{name}: rsvg-convert made no PNG")
    if not env("RSVG_CONVERT"):
        raise Skip("rsvg-convert is not installed (Debian's librsvg2-bin): the pictures are checked, not rendered")


@case
def svg_renders_a_point_per_run():
    base_record(A, "a.json")
    base_record([s * 1.1 for s in A[:7]], "b.json")
    status, out, err = kelbo_sets("compare", "--svg", "sets.svg", "a.json", "b.json")
    expect(status == 0, f"status {status}: {err}")
    tree = ElementTree.parse("sets.svg")
    ns = "{http://www.w3.org/2000/svg}"
    points = run_points(tree)
    expect(len(points) == 17, f"{len(points)} points, want 17")
    expect(len([l for l in tree.iter(ns + "line") if l.get("class") in ("minimum", "median")]) == 4, "marks")
    status, out, err = kelbo_sets("compare", "--svg", "sets.svg", "a.json", "b.json")
    expect(status == 1 and out == "" and err.startswith("kelbo-sets: sets.svg exists"), f"an existing SVG: {status} {out!r}")
    status, out, err = kelbo_sets("show", "--svg", "sets.svg", "--force", "a.json", "b.json")
    expect(status == 0 and len(run_points(ElementTree.parse("sets.svg"))) == 17, f"--force: {status}")
    if not env("RSVG_CONVERT"):
        raise Skip("rsvg-convert is not installed (Debian's librsvg2-bin)")
    subprocess.run([env("RSVG_CONVERT"), "-o", "sets.png", "sets.svg"], check=True)
    with open("sets.png", "rb") as f:
        expect(f.read(8) == b"\x89PNG\r\n\x1a\n", "rsvg-convert made no PNG")


@case
def svg_to_standard_output():
    base_record(A, "a.json")
    base_record([round(s / 1.25, 2) for s in A], "b.json")
    for command in (["show", "a.json"], ["compare", "a.json", "b.json"],
                    ["compare", "a.json", "b.json", "--", "b.json", "a.json"]):
        what = " ".join(command)
        status, out, err = kelbo_sets(command[0], "--svg", "-", *command[1:])
        expect(status == 0 and err == "" and out.startswith("<?xml "), f"{what}: {status} {err} {out[:100]!r}")
        # The picture alone, in place of the text, and no file named -.
        root = ElementTree.fromstring(out)
        expect(root.tag == SVG + "svg" and not os.path.exists("-"), f"{what}: {root.tag}")
        expect(len(classed(root, "g", "record")) == len(command) - 1 - ("--" in command), f"{what}: records")
    if WINDOWS:
        raise Skip("wine gives a closed standard output a handle, which fails every write")
    status, out, err = kelbo_sets("show", "--svg", "-", "a.json", close=[1], stdout=None)
    expect(status == 1 and err == "kelbo-sets: standard output is closed: --svg - has nowhere to write the picture\n",
           f"closed: {status} {err!r}")


# a name for the picture that is another name of the record a.json: the command, how the
# name is made, or None where it is a.json itself
SVG_OVER_A_RECORD = {
    "show_same_name": ("show", None),
    "compare_same_name": ("compare", None),
    "another_spelling": ("compare", lambda: "./a.json"),
    "hard_link": ("show", lambda: os.link("a.json", "hard.json") or "hard.json"),
}


@case
def svg_never_replaces_a_record():
    for name, (command, make) in SVG_OVER_A_RECORD.items():
        base_record(A, "a.json")
        base_record(A, "b.json")
        picture = make() if make else "a.json"
        records = ["a.json"] if command == "show" else ["b.json", "a.json"]
        status, out, err = kelbo_sets(command, "--svg", picture, "--force", *records)
        expect(status == 1 and out == "" and err.startswith(f"kelbo-sets: --svg {picture} names the record a.json, "),
               f"{name}: {status} {err!r}")
        expect(seconds(load("a.json")) == A, f"{name}: a.json is no longer the record")
        if os.path.exists("hard.json"):
            os.remove("hard.json")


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
