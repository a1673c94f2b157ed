#!/usr/bin/env bash
# Proves the documents' lines where a user first meets them: a fresh minimal root of the
# Debian release SUITE, made with debootstrap from the package registry that this machine's
# apt uses, with a clone of the tree in it. Each line runs there exactly as the document writes
# it, as root, with no terminal and the environment of a fresh root shell, each in a fresh copy
# of the root, so that none finds what another installed (they share apt's download cache).
#
# usage: fresh_root.sh [--debian] SUITE (bookworm, trixie), as root, from inside the tree. The
# lines are the code blocks after the markers <!-- ci: build-and-run -->, <!-- ci: test --> and
# <!-- ci: deb --> in README.md and <!-- ci: cross --> in CONTRIBUTING.md, a cross target's; a
# missing marker fails. With --debian the one line is .ci/debian_package.sh instead, the Debian source
# package's build and checks, given the root as debootstrap made it for piuparts' own roots,
# the README's build-and-run line to build with first in the same clone, and the build's line
# of CONTRIBUTING.md, after <!-- ci: source-package -->, to build the source package with.
# The clone is of the commit checked out: what is not committed is not tried.
set -euo pipefail
debian=
if [ "${1:-}" == --debian ]; then
	debian=yes
	shift
fi
suite=${1:?usage: fresh_root.sh [--debian] SUITE}
[ "$(id -u)" -eq 0 ] || { echo "FAIL: fresh_root.sh makes a root with debootstrap: run it as root"; exit 1; }
for tool in git debootstrap; do
	command -v "$tool" >/dev/null || { echo "FAIL: no $tool here: bash .ci/deps.sh debian installs it"; exit 1; }
done
tree=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)

# The code block that follows the line <!-- ci: NAME --> in FILE, exactly as written.
marked_block() {
	awk -v marker="<!-- ci: $2 -->" '
		$0 == marker { found++; state = 1; next }
		state == 1 { if ($0 !~ /^```/) { bad = 1; exit } state = 2; next }
		state == 2 { if ($0 ~ /^```/) { state = 3; next } print }
		END {
			if (found != 1 || bad || state != 3) exit 1
		}' "$tree/$1"
}

names=(build-and-run test deb cross)
declare -A lines files=([build-and-run]=README.md [test]=README.md [deb]=README.md [cross]=CONTRIBUTING.md)
if [ -n "$debian" ]; then
	names=(debian) files=([debian]=.ci/debian_package.sh)
	lines=([debian]="bash .ci/debian_package.sh /root/base.tar.gz /root/readme-build.sh /root/source-package.sh")
	readme_line=$(marked_block README.md build-and-run) && [ -n "$readme_line" ] ||
		{ echo "FAIL: README.md needs exactly one line <!-- ci: build-and-run --> right before a code block"; exit 1; }
	build_line=$(marked_block CONTRIBUTING.md source-package) && [ -n "$build_line" ] ||
		{ echo "FAIL: CONTRIBUTING.md needs exactly one line <!-- ci: source-package --> right before a code block"; exit 1; }
else
	for name in "${names[@]}"; do
		if ! lines[$name]=$(marked_block "${files[$name]}" "$name") || [ -z "${lines[$name]}" ]; then
			echo "FAIL: ${files[$name]} needs exactly one line <!-- ci: $name --> right before a code block"
			exit 1
		fi
	done
fi

sources=$(bash "$tree/release/apt_sources.sh" "$suite")
mirror=$(awk -v suite="$suite" '$2 == suite { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] ||
	{ echo "FAIL: no $suite entry from this machine's apt sources (release/apt_sources.sh makes it of the machine's own release's)"; exit 1; }

work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/kelbo-fresh-root.XXXXXX")")
base=$work/base root=$work/root
mounts=(proc sys dev dev/pts var/cache/apt/archives)
child=

# Runs a long command in the background and waits for it, so that a signal stops the script
# at once instead of after the command.
run_and_wait() {
	"$@" &
	child=$!
	wait "$child"
}

# Stops what still runs in the root and unmounts it.
release_root() {
	local pid point killed=
	for pid in /proc/[0-9]*; do
		if [ "$(readlink "$pid/root" 2>/dev/null)" == "$root" ]; then
			kill -9 "${pid#/proc/}" 2>/dev/null && killed=yes
		fi
	done
	[ -z "$killed" ] || sleep 1
	for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
		point=$root/${mounts[i]}
		if mountpoint -q "$point"; then
			umount "$point" || umount -l "$point" || echo "fresh_root.sh: could not unmount $point"
		fi
	done
}

# Whatever happens: stop what still runs, in the root too, unmount it, and delete it only
# when nothing is mounted there any more.
cleanup() {
	local status=$?
	[ -z "$child" ] || kill "$child" 2>/dev/null || true
	release_root
	if findmnt -rn -o TARGET | awk -v root="$root/" 'index($0 "/", root) == 1 { found = 1 } END { exit !found }'; then
		echo "fresh_root.sh: something is still mounted under $root; it is left in place"
	else
		rm -rf --one-file-system "$work"
	fi
	exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== step: debootstrap"
echo "== debootstrap --variant=minbase $suite from $mirror"
start=$SECONDS
run_and_wait debootstrap --variant=minbase "$suite" "$base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
	{ cat "$work/debootstrap.log"; echo "FAIL: debootstrap"; exit 1; }
echo "== time: debootstrap took $((SECONDS - start)) s"
sed 's/^/deb /' <<<"$sources" >"$base/etc/apt/sources.list"
echo "== the root's apt sources:"
cat "$base/etc/apt/sources.list"
echo "== $(. "$base/etc/os-release" && echo "$PRETTY_NAME")"
cp -L /etc/resolv.conf "$base/etc/resolv.conf"
mkdir -p "$work/archives/partial"

status=0
for name in "${names[@]}"; do
	rm -rf --one-file-system "$root"
	cp -a "$base" "$root"
	for point in proc sys dev dev/pts; do
		mount --bind "/$point" "$root/$point"
	done
	mount --bind "$work/archives" "$root/var/cache/apt/archives"
	git clone -q "$tree" "$root/root/kelbo"
	if [ -n "$debian" ]; then
		tar -C "$base" -czf "$root/root/base.tar.gz" .
		echo "$readme_line" >"$root/root/readme-build.sh"
		echo "$build_line" >"$root/root/source-package.sh"
	fi
	echo "== step: the $name line of ${files[$name]}"
	echo "== in a fresh $suite root, as root, in a clone of the tree, the $name line of ${files[$name]}:"
	echo "${lines[$name]}"
	start=$SECONDS
	if run_and_wait setsid --wait chroot "$root" /usr/bin/env -i -C /root/kelbo HOME=/root USER=root LOGNAME=root \
		SHELL=/bin/bash PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
		/bin/sh -c "${lines[$name]}" </dev/null 2>&1; then
		echo "== ok: the $name line of ${files[$name]}, in $((SECONDS - start)) s"
	else
		echo "== FAIL: the $name line of ${files[$name]}, status $?, after $((SECONDS - start)) s"
		status=1
	fi
	# The tests' JUnit files, with each skip's reason, outlive the root (.ci/skips.sh).
	if [ -n "${KELBO_JUNIT_DIR:-}" ]; then
		for file in "$root"/root/kelbo/build/*/Testing/*.xml; do
			if [ -f "$file" ]; then cp "$file" "$KELBO_JUNIT_DIR/$suite-$name-${file##*/}"; fi
		done
	fi
	release_root
done
exit $status
