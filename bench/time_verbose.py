"""What /usr/bin/time -v says of a process, read from the standard error it wrote into."""


def measured(stderr):
    """(wall time as time prints it, peak resident memory in MB, exit status) from time -v's lines."""
    said = {}
    for line in stderr.splitlines():
        key, _, value = line.strip().rpartition(": ")
        said[key] = value
    return (said.get("Elapsed (wall clock) time (h:mm:ss or m:ss)", "?"),
            int(said.get("Maximum resident set size (kbytes)", "0")) / 1024, said.get("Exit status", "?"))
