#!/usr/bin/env python3
"""Every example command line of a manual page, taken from the page as mandoc renders it (and
man-db, where it is installed, which must render the same lines), run as written by sh in a
folder of its own, where PATH finds kelbo-sets and the kelbo given beside it. An example is a
line that begins with the page's prompt ("$ ", on a Windows page "> "), with the lines after
it that the shell reads as its continuation; the lines below it up to a blank one are its
output as shown, which the output must match, any figure with a decimal point standing for
any such figure. An example shown without output must exit with 0 and print something.

usage: manual_examples.py PAGE real|stand-in KELBO, with MANDOC, MAN (man-db's man, or
empty), KELBO_SETS, KELBO_EMULATOR (what runs the target's programs here, words, or empty) and
KELBO_SYSTEM (linux or windows) in the environment. KELBO is the built kelbo (real), for
kelbo's page, or the stand-in, for kelbo-sets' page, which answers each run at once with the
report line of the pair given and 4.08 s.
"""
import os
import re
import shutil
import stat
import subprocess
import sys

page, kind, kelbo = sys.argv[1:4]
emulator = os.environ.get("KELBO_EMULATOR", "").split()
if emulator:
    # By its path: the example's launcher below takes the name qemu-aarch64-static on PATH.
    emulator[0] = shutil.which(emulator[0]) or emulator[0]
windows = os.environ.get("KELBO_SYSTEM") == "windows"
prompt = "> " if windows else "$ "


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(77)


def rendered(command):
    text = subprocess.run(command, capture_output=True, check=True, text=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")).stdout
    return re.sub(r".\x08", "", text)  # the overstrikes of bold and underlined text


def examples(text):
    """(command, shown output lines) of each example of the rendered page, in its order."""
    found, lines, i = [], text.splitlines(), 0
    while i < len(lines):
        start = lines[i].lstrip()
        if not start.startswith(prompt):
            i += 1
            continue
        indent = len(lines[i]) - len(start)
        command = [start[len(prompt):]]
        while re.search(r"[|\\]$", command[-1]) and i + 1 < len(lines):
            i += 1
            command.append(lines[i].strip())
        shown = []
        while i + 1 < len(lines) and lines[i + 1].strip() and not lines[i + 1].lstrip().startswith(prompt):
            i += 1
            shown.append(lines[i][indent:].rstrip())
        found.append(("\n".join(command), shown))
        i += 1
    return found


if not os.environ.get("MANDOC"):
    skip("mandoc is not installed (Debian's mandoc)")
found = examples(rendered([os.environ["MANDOC"], "-T", "utf8", page]))
if not found:
    print(f"FAIL: {page} shows no example with the prompt {prompt!r}")
    sys.exit(1)
if os.environ.get("MAN"):
    by_man = examples(rendered([os.environ["MAN"], "-l", page]))
    if by_man != found:
        print(f"FAIL: man -l renders other examples than mandoc:\n{by_man}\n{found}")
        sys.exit(1)
    print(f"man -l and mandoc render the same {len(found)} examples")
# A Windows page's example is a line of the command prompt or of PowerShell, which wine does
# not have as a Windows user does: only a page of plain command lines runs here, through sh.
if windows and any(re.search(r"[^\w .-]", command) for command, _ in found):
    skip("the Windows page's examples are lines of the command prompt and of PowerShell")
if emulator and kind == "real":
    skip("the examples run kelbo 40 10 a dozen times, many minutes under qemu-user; natively they run")

folder = os.path.abspath("manual-examples-" + os.path.basename(page))
shutil.rmtree(folder, ignore_errors=True)
programs, shims = os.path.join(folder, "programs"), os.path.join(folder, "shims")
os.makedirs(programs)
os.makedirs(shims)
exe = ".exe" if windows else ""
shutil.copy(os.environ["KELBO_SETS"], os.path.join(programs, "kelbo-sets" + exe))
shutil.copy(kelbo, os.path.join(programs, "kelbo" + exe))


def shim(name, text):
    path = os.path.join(shims, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


words = " ".join(emulator)
if emulator:
    # The emulated programs, as PATH finds them; under qemu-user kelbo-sets starts each run of
    # the emulated kelbo with the emulator (KELBO_SETS_LAUNCHER, below).
    for program in ("kelbo-sets", "kelbo"):
        shim(program, f'exec {words} "{programs}/{program}{exe}" "$@"\n')
# The launcher of the --launcher example: it takes the two words the example gives it and
# runs the program with the target's emulator, if any.
shim("qemu-aarch64-static", '[ "$1" = -L ] && [ "$2" = /usr/aarch64-linux-gnu ] || '
     '{ echo "launcher: not the words of the example: $*" >&2; exit 99; }\n'
     f'shift 2\nexec {words} "$@"\n')
with open(os.path.join(folder, "script"), "w") as f:
    f.write("report 4.080000\n")
environment = dict(os.environ, PATH=os.pathsep.join([shims, programs, os.environ["PATH"]]),
                   KELBO_SETS_SCRIPT="script")
environment.pop("KELBO_SETS_LAUNCHER", None)
if emulator and not windows:
    environment["KELBO_SETS_LAUNCHER"] = words

failed = 0
for command, shown in found:
    result = subprocess.run(["sh", "-c", command], cwd=folder, env=environment, capture_output=True, timeout=600)
    out = result.stdout.decode("utf-8", "replace").replace("\r", "").splitlines()
    print(prompt + command.replace("\n", "\n    ") + "\n" + "".join(line + "\n" for line in out) + f"(exit status {result.returncode})")
    patterns = [r"\d+\.\d+".join(map(re.escape, re.split(r"\d+\.\d+", line))) for line in shown]
    if result.returncode != 0:
        print(f"FAIL: exit status {result.returncode}: {result.stderr.decode('utf-8', 'replace')}")
        failed = 1
    elif shown and (len(out) != len(shown) or
                    not all(re.fullmatch(p, line.rstrip()) for p, line in zip(patterns, out))):
        print("FAIL: the output is not of the shape shown:\n" + "\n".join(shown))
        failed = 1
    elif not out:
        print("FAIL: no output")
        failed = 1
shutil.rmtree(folder, ignore_errors=True)
sys.exit(failed)
