#!/usr/bin/env bash
# Installs, as root, the Debian packages that the presets given need, as their kelbo vendor
# fields in CMakePresets.json list them (cmake/presets.cmake reads them), with the foreign
# architectures they name added to dpkg first. "release" stands for every target and
# release/build.sh, "debian" for the tools that check the Debian source package, "ci" for
# everything that CI runs.
#
# usage: deps.sh [--build] PRESET..., as root (sudo bash .ci/deps.sh PRESET as a normal user);
# --build leaves out what only the presets' tests need.
set -euo pipefail
cd "$(dirname "$0")/.."
query=packages
arguments=$*
if [ "${1:-}" == --build ]; then
	query=build-packages
	shift
fi
[ $# -gt 0 ] || { echo "usage: deps.sh [--build] PRESET..." >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "deps.sh: installing packages needs root: sudo bash .ci/deps.sh $arguments" >&2; exit 1; }

export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -o DPkg::Lock::Timeout=600 -q)
# cmake first: it reads the packages from the presets.
command -v cmake >/dev/null || { "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends cmake; }
packages=$(cmake -D QUERY=$query -D "ARGUMENT=$*" -P cmake/presets.cmake)
# wine32:i386 is of i386: each such architecture is added before apt-get update reads its lists.
for architecture in $(sed -n 's/.*:\(.*\)$/\1/p' <<<"$packages" | sort -u); do
	dpkg --add-architecture "$architecture"
done
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends $packages
