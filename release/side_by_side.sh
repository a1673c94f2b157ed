#!/usr/bin/env bash
# Prints how many targets' workflows (or CI's stages) run side by side here: a quarter of the
# cores, at least three, each with the parallel jobs its presets give. Three even on two cores:
# the fresh roots wait on the network and the Windows targets on wine's server, and a third
# workflow under qemu fills those waits. More at a time only shares the same cores: the
# builds' compilers at once are what fills the memory.
#
# usage: side_by_side.sh
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: side_by_side.sh" >&2; exit 2; }
cores=$(nproc)
echo $((cores < 12 ? 3 : (cores + 3) / 4))
