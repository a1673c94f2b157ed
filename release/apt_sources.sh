#!/usr/bin/env bash
# Prints this machine's apt sources for Debian's release SUITE, one "URI SUITE COMPONENT..." a
# line: the entries of the machine's own Debian release (Debian 12 or 13), from the deb822 file
# and the one-line file alike, with the release renamed (on Debian 12, bookworm-updates becomes
# trixie-updates for trixie). Whatever takes Debian's
# packages from outside apt's own configuration takes the archive from here, so that no script
# names one.
#
# usage: apt_sources.sh SUITE
set -euo pipefail
suite=${1:?usage: apt_sources.sh SUITE}
deb822=/etc/apt/sources.list.d/debian.sources oneline=/etc/apt/sources.list
own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$own" ] || { echo "apt_sources.sh: /etc/os-release names no release" >&2; exit 1; }
{
	if [ -f "$deb822" ]; then
		awk 'BEGIN { RS = ""; FS = "\n" } {
			delete field
			for (i = 1; i <= NF; i++) {
				if ($i ~ /^#/ || $i !~ /:/) continue
				key = tolower(substr($i, 1, index($i, ":") - 1))
				field[key] = substr($i, index($i, ":") + 1)
			}
			if (field["types"] !~ /(^| )deb( |$)/ || field["enabled"] ~ /no/) next
			n_uris = split(field["uris"], uris, " ")
			n_suites = split(field["suites"], suites, " ")
			gsub(/^ +| +$/, "", field["components"])
			for (u = 1; u <= n_uris; u++)
				for (s = 1; s <= n_suites; s++)
					print uris[u], suites[s], field["components"]
		}' "$deb822"
	fi
	if [ -f "$oneline" ]; then
		sed -n 's/\[[^]]*\]//; s/^deb[[:space:]]\+\([^[:space:]]\+\)[[:space:]]\+\(.*\)$/\1 \2/p' "$oneline"
	fi
} | awk -v own="$own" -v suite="$suite" 'index($2, own) == 1 && (length($2) == length(own) || substr($2, length(own) + 1, 1) == "-") {
	$2 = suite substr($2, length(own) + 1)
	print
}'
