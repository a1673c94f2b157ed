#!/usr/bin/env bash
# One check of a target's release packages as a user gets them, for CTest (the tests labelled
# "package", which release/package_tests.cmake makes): it passes (0), fails (1) or is skipped
# with its reason (77). The packages are in KELBO_DIST; the facts of the build that made them
# (version, package names, Debian architecture, tools) in its KELBO_RELEASE_ENV; the unpack
# check unpacks them into KELBO_UNPACKED, where the other checks find them.
#
# usage: package_check.sh CHECK [ARGUMENT...]; each CHECK is a function below.
set -u
: "${KELBO_DIST:?}" "${KELBO_RELEASE_ENV:?}" "${KELBO_UNPACKED:?}"
. "$KELBO_RELEASE_ENV"
dist=$KELBO_DIST unpacked=$KELBO_UNPACKED version=$KELBO_VERSION
# Debian puts some of the tools in /usr/sbin (zic), which a normal user's PATH lacks.
PATH=$PATH:/usr/sbin:/sbin
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# The report line's wording, which the tests hold once.
. "$(dirname "$0")/../tests/report_line.sh" || exit 1

pass() { echo "ok: $*"; exit 0; }
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
# pass or fail as the last command left its status.
verdict() {
	local status=$?
	[ "$status" -eq 0 ] && pass "$1" || fail "$2"
}

# A command that the check needs, from the Debian package named after it.
need() {
	type -P "$1" >/dev/null || fail "$1 is not installed (Debian package $2)"
}

# The release's package whose name ends in SUFFIX, from release.env.
package() {
	local name
	for name in $KELBO_PACKAGES; do
		[[ $name == *"$1" ]] && { echo "$name"; return; }
	done
	echo "no-package-ending-in$1"
}

# What the Debian package and the tarball (in its folder FOLDER) hold: the programs, kelbo
# and kelbo-sets, their manuals, the Ansible playbook with its README, and the user's README
# beside the licence, or Debian's copyright and changelog.
playbook_folder=share/kelbo/ansible
deb_files="./usr/bin/kelbo ./usr/bin/kelbo-sets ./usr/share/doc/kelbo/README.md ./usr/share/doc/kelbo/changelog.gz ./usr/share/doc/kelbo/copyright ./usr/$playbook_folder/README.md ./usr/$playbook_folder/kelbo-sets.yml ./usr/share/man/man1/kelbo-sets.1.gz ./usr/share/man/man1/kelbo.1.gz "
tarball_files() {
	echo "./$1/bin/kelbo ./$1/bin/kelbo-sets ./$1/share/doc/kelbo/LICENSE ./$1/share/doc/kelbo/README.md ./$1/$playbook_folder/README.md ./$1/$playbook_folder/kelbo-sets.yml ./$1/share/man/man1/kelbo-sets.1 ./$1/share/man/man1/kelbo.1 "
}

# The files of the unpacked package in FOLDER, as the user's documents need them.
check_listing() {
	local folder=$1 expected=$2 what=$3 listing
	listing=$(cd "$folder" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
	[ "$listing" == "$expected" ]
	verdict "$what holds $expected" "$what holds $listing"
}

# The package PACKAGE matches its SHA-256 file.
checksum() {
	[ -f "$dist/$1" ] || fail "$1 is not in $dist"
	(cd "$dist" && sha256sum --quiet -c "$1.sha256")
	verdict "$1 matches $1.sha256" "$1 does not match $1.sha256"
}

# Every package of the target, unpacked where the other checks find it: the Debian package's
# files under deb/, the tarball's folder under opt/, the zip's under zip/, as a user unpacks them.
unpack() {
	rm -rf "$unpacked" && mkdir -p "$unpacked" || fail "cannot make $unpacked"
	local name
	for name in $KELBO_PACKAGES; do
		case $name in
		*.deb) mkdir -p "$unpacked/deb" && dpkg-deb -x "$dist/$name" "$unpacked/deb" || fail "dpkg-deb cannot unpack $name" ;;
		*.tar.gz) mkdir -p "$unpacked/opt" && tar -xzf "$dist/$name" -C "$unpacked/opt" || fail "tar cannot unpack $name" ;;
		*.zip) mkdir -p "$unpacked/zip" && (cd "$unpacked/zip" && cmake -E tar xf "$dist/$name") || fail "cannot unpack $name" ;;
		esac
	done
	pass "unpacked $KELBO_PACKAGES into $unpacked"
}

deb_listing() { check_listing "$unpacked/deb" "$deb_files" "$(package .deb)"; }

# The texts of the package WHAT, unpacked in FOLDER, name only what it holds: the manual
# MANUAL and each README after it, paths in FOLDER.
check_texts() {
	local what=$1
	shift
	bash "$(dirname "$0")/../tests/shipped_texts.sh" "$@" || fail "the texts of $what name what it does not hold"
	pass "the texts of $what name only files that it holds"
}

deb_texts() {
	check_texts "$(package .deb)" "$unpacked/deb" usr/share/man/man1/kelbo.1.gz usr/share/doc/kelbo/README.md \
		"usr/$playbook_folder/README.md"
}

tarball_texts() {
	local tarball
	tarball=$(package .tar.gz)
	check_texts "$tarball" "$unpacked/opt/${tarball%.tar.gz}" share/man/man1/kelbo.1 share/doc/kelbo/README.md \
		"$playbook_folder/README.md"
}

zip_texts() { check_texts "$(package .zip)" "$(zip_folder)" kelbo.txt; }

tarball_listing() {
	local tarball
	tarball=$(package .tar.gz)
	check_listing "$unpacked/opt" "$(tarball_files "${tarball%.tar.gz}")" "$tarball"
}

# lintian on the Debian package finds no error and no warning; its cache of the programs'
# sections goes into the check's own folder, which is removed at the end.
lintian() {
	need lintian lintian
	local deb
	deb=$(package .deb)
	TMPDIR=$work command lintian --fail-on error,warning "$dist/$deb" >"$work/lintian" 2>&1 ||
		{ cat "$work/lintian"; fail "lintian on $deb"; }
	pass "lintian finds no error and no warning in $deb"
}

deb_architecture() {
	local deb arch
	deb=$(package .deb)
	arch=$(dpkg-deb -f "$dist/$deb" Architecture)
	[ "$arch" == "$KELBO_DEB_ARCH" ]
	verdict "$deb is for $KELBO_DEB_ARCH" "$deb is for $arch"
}

# Every dependency of the Debian package, which cannot be installed here, is met by the
# version of the package that dpkg-shlibdeps read it from: one fetched from the Debian release
# that the target's preset names (KELBO_DEB_LIBRARIES_RECORD), else the system's own package
# of that architecture.
deb_dependencies() {
	local deb item name relation version have failed=0 met=0
	deb=$(package .deb)
	while IFS= read -r item; do
		if ! [[ $item =~ ^\ *([^ ]+)(\ \(([<>=]+)\ ([^\)]+)\))?\ *$ ]]; then
			echo "FAIL: $deb depends on $(printf %q "$item"), which the check cannot read"
			failed=1
			continue
		fi
		name=${BASH_REMATCH[1]} relation=${BASH_REMATCH[3]} version=${BASH_REMATCH[4]}
		item=$name${relation:+ ($relation $version)}
		if [ -n "$KELBO_DEB_LIBRARIES_RECORD" ]; then
			have=$(awk -v p="$name:$KELBO_DEB_ARCH" '$1 == p { print $2 }' "$KELBO_DEB_LIBRARIES_RECORD")
		else
			have=$(dpkg-query -W -f='${Version}' "$name:$KELBO_DEB_ARCH" 2>/dev/null)
		fi
		if [ -z "$have" ]; then
			echo "FAIL: $deb depends on $name, which no package read for it provides"
			failed=1
		elif [ -z "$relation" ] || dpkg --compare-versions "$have" "$relation" "$version"; then
			echo "ok: $deb depends on $item, and $name:$KELBO_DEB_ARCH $have meets it"
			met=$((met + 1))
		else
			echo "FAIL: $deb depends on $item, which $name:$KELBO_DEB_ARCH $have does not meet"
			failed=1
		fi
	done < <(dpkg-deb -f "$dist/$deb" Depends | tr ',' '\n')
	[ "$failed" -eq 0 ] && [ "$met" -gt 0 ]
	verdict "every dependency of $deb is met" "a dependency of $deb is not met"
}

# The Debian package's programs are stripped as dh_strip strips them: no compilers' notes.
deb_stripped() {
	! readelf -S -W "$unpacked/deb/usr/bin/kelbo" "$unpacked/deb/usr/bin/kelbo-sets" |
		grep -q -e ' \.comment ' -e ' \.note '
	verdict "the Debian package's programs have neither .comment nor .note" \
		"the Debian package's programs keep .comment or .note"
}

# The program of the Debian package, unpacked (deb) or installed, is the suite's program
# KELBO_SUITE_PROGRAM stripped as the package's was (CPack's KELBO_STRIP, then the notes'):
# the very code on which the suite ran its cases. It stands in for the heaviest of them.
same_as_suite() {
	local program copy=$work/kelbo
	case $1 in
	deb) program=$unpacked/deb/usr/bin/kelbo ;;
	installed) installed; program=/usr/bin/kelbo ;;
	*) fail "no Debian package's program $1" ;;
	esac
	: "${KELBO_SUITE_PROGRAM:?}" "${KELBO_STRIP:?}" "${KELBO_DEB_STRIP_OPTIONS:?}"
	cp "$KELBO_SUITE_PROGRAM" "$copy" && "$KELBO_STRIP" "$copy" && "$KELBO_STRIP" $KELBO_DEB_STRIP_OPTIONS "$copy" ||
		fail "cannot strip a copy of $KELBO_SUITE_PROGRAM"
	cmp "$copy" "$program"
	verdict "$program is the suite's $KELBO_SUITE_PROGRAM, stripped, byte for byte" \
		"$program is not the suite's $KELBO_SUITE_PROGRAM stripped"
}

# The tarball's programs ask for no loader and no library.
tarball_static() {
	local program
	for program in "$(tarball_program)" "$(tarball_program)-sets"; do
		! { readelf -l "$program" | grep -q INTERP || readelf -d "$program" | grep -q NEEDED; } ||
			fail "the tarball's $program is not statically linked"
	done
	pass "the tarball's programs are statically linked"
}

tarball_program() {
	local tarball
	tarball=$(package .tar.gz)
	echo "$unpacked/opt/${tarball%.tar.gz}/bin/kelbo"
}

# The Debian package's playbook passes ansible-lint, warnings included, in its project folder
# (a copy: the lint keeps files there), and Ansible's syntax check; the tarball's is the same.
playbook_lint() {
	local tarball
	tarball=$(package .tar.gz)
	need ansible-lint ansible-lint
	need ansible-playbook ansible-core
	diff -r "$unpacked/deb/usr/$playbook_folder" "$unpacked/opt/${tarball%.tar.gz}/$playbook_folder" >"$work/diff" ||
		{ cat "$work/diff"; fail "the tarball's playbook is not the Debian package's"; }
	cp -R "$unpacked/deb/usr/$playbook_folder" "$work/ansible" || fail "cannot copy the playbook into $work"
	(cd "$work/ansible" && HOME=$work NO_COLOR=1 ansible-lint --offline --strict -p kelbo-sets.yml) >"$work/lint" 2>&1 ||
		{ cat "$work/lint"; fail "ansible-lint on the playbook"; }
	(cd "$work/ansible" && : >ansible.cfg && HOME=$work ANSIBLE_CONFIG=$work/ansible/ansible.cfg \
		ansible-playbook --syntax-check -i localhost, kelbo-sets.yml) >"$work/syntax" 2>&1 ||
		{ cat "$work/syntax"; fail "ansible-playbook --syntax-check on the playbook"; }
	pass "the playbook passes ansible-lint and ansible-playbook --syntax-check, the tarball's the same"
}

# The Debian package's playbook run against a fleet that the test makes (over ssh, into network
# namespaces, as root), with the tarball as the release and its kelbo-sets as the controller's.
fleet() {
	local tarball
	tarball=$(package .tar.gz)
	bash "$(dirname "$0")/../ansible/tests/fleet_test.sh" "$unpacked/deb/usr/$playbook_folder/kelbo-sets.yml" \
		"$dist/$tarball" "$(tarball_program)-sets"
	exit
}

# The report of `PROGRAM 20 3`, run under the emulator KELBO_EMULATOR if any from the folder
# the program is in, is one line of the report's form. PROGRAM is deb, tarball, zip or installed.
report() {
	local program emulator out
	case $1 in
	deb) program=$unpacked/deb/usr/bin/kelbo ;;
	tarball) program=$(tarball_program) ;;
	zip) program=$(zip_folder)/kelbo.exe ;;
	installed) installed; program=kelbo ;;
	*) fail "no package $1" ;;
	esac
	read -r -a emulator <<<"${KELBO_EMULATOR:-}"
	out=$(cd "$work" && "${emulator[@]}" "$program" 20 3; printf x)
	out=${out%x}
	report_figure 3 20 "$out" >/dev/null
	verdict "$program 20 3 prints its report" "$program 20 3 printed $(printf %q "$out")"
}

# A short set of kelbo-sets of the package given (as report() names them), run under
# KELBO_EMULATOR from another folder: it finds the kelbo beside it (started by the emulator,
# its launcher) and records three whole runs of it, which show reads back.
sets() {
	local program kelbo emulator
	case $1 in
	deb) program=$unpacked/deb/usr/bin/kelbo-sets ;;
	tarball) program=$(tarball_program)-sets ;;
	zip) program=$(zip_folder)/kelbo-sets.exe ;;
	installed) installed; program=kelbo-sets ;;
	*) fail "no package $1" ;;
	esac
	read -r -a emulator <<<"${KELBO_EMULATOR:-}"
	local launcher=()
	[ "${KELBO_SYSTEM:-linux}" == windows ] || [ -z "${KELBO_EMULATOR:-}" ] || launcher=(--launcher "$KELBO_EMULATOR")
	(cd "$work" && "${emulator[@]}" "$program" run 20 3 -n 3 -o set.json "${launcher[@]}" >out 2>&1 &&
		"${emulator[@]}" "$program" show set.json >shown 2>&1) || { cat "$work/out" "$work/shown" 2>/dev/null; fail "$program run 20 3 -n 3"; }
	grep -q '^set.json: 3 runs of kelbo 20 3$' "$work/shown" && grep -q '"complete": true' "$work/set.json" &&
		grep -q '"path": ".*kelbo\(\.exe\)\?"' "$work/set.json"
	verdict "$program records a set of the kelbo beside it" "$program: $(cat "$work/shown")"
}

# One end-to-end case on the program of the package given (as report() names them), under
# KELBO_EMULATOR, with the scripted clock KELBO_CLOCK_LIB where one is given.
e2e() {
	local which=$1 case=$2 program
	case $which in
	deb) program=$unpacked/deb/usr/bin/kelbo ;;
	tarball) program=$(tarball_program) ;;
	zip) program=$(zip_folder)/kelbo.exe ;;
	installed) installed; program=/usr/bin/kelbo ;;
	*) fail "no package $which" ;;
	esac
	KELBO=$program bash "$(dirname "$0")/../tests/e2e.sh" "$case"
	exit
}

# Zones whose clocks move an hour forward, Kelbo/StepK at zone_base + K for K from 1 to
# zone_count: one steps at each of the next whole seconds, so that the step can be chosen once
# the program is about to start, however long zic took.
zone_count=60
make_zones() {
	local k
	need zic libc-bin
	zone_base=${EPOCHREALTIME%[^0-9]*}
	(
		export TZ=UTC LC_ALL=C
		for ((k = 1; k <= zone_count; k++)); do
			printf 'Zone Kelbo/Step%d 0:00 - KST %(%Y %b %d %H:%M:%S)Tu\n\t1:00 - KLT\n' "$k" $((zone_base + k))
		done
	) >"$work/zones.txt" || fail "cannot write the zones"
	zic -d "$work/zones" "$work/zones.txt" && [ -f "$work/zones/Kelbo/Step$zone_count" ] ||
		fail "zic cannot compile the zones"
}

# The runs of the tarball's program that last about two seconds.
runs_of_two_seconds() {
	local out figure
	out=$(TZ=UTC "$1" 34 20; printf x)
	figure=$(report_figure 20 34 "${out%x}") || return
	awk -v f="$figure" 'BEGIN { r = f > 0 ? int(40 / f) + 1 : 400; print r }'
}

# Runs COMMAND..., which stops itself and, continued, runs the tarball's program on 34 RUNS
# with the zone file $work/zone. Once it has stopped, with its mount namespace made, the zone
# is written: the one that steps at the first whole second at least half a second later. The
# program reads its zone and then the clock, so the step falls after its first reading unless
# the start stalls for half a second, and before its last, two seconds on. Where the step
# fell is known from outside: the readings lie between the moment the program was continued
# and its end, the figure's seconds apart (to the hundredth). Prints "hour" and the figure for
# a figure of an hour and the run; "missed" and the times where the step may have fallen
# outside the run (the figure is then the run alone); else why the figure is wrong.
run_across_a_step() {
	local runs=$1 pid stat k continued ended out figure
	shift
	make_zones
	: >"$work/zone"
	"$@" >"$work/out" &
	pid=$!
	# Waits for the stop (state T in /proc/PID/stat) or the end of the command.
	while stat=$(cat "/proc/$pid/stat" 2>/dev/null) && stat=${stat##*) } && [ "${stat:0:1}" != T ]; do
		sleep 0.01
	done
	continued=${EPOCHREALTIME/[^0-9]/}
	k=$(((continued + 1499999) / 1000000 - zone_base))
	[ "$k" -le "$zone_count" ] || k=$zone_count
	cat "$work/zones/Kelbo/Step$k" >"$work/zone" || fail "cannot write the zone"
	kill -CONT "$pid" 2>/dev/null
	wait "$pid"
	ended=${EPOCHREALTIME/[^0-9]/}
	out=$(cat "$work/out"; printf x)
	figure=$(report_figure "$runs" 34 "${out%x}") || { echo "the program printed $(printf %q "${out%x}")"; return; }
	awk -v f="$figure" -v continued="$continued" -v ended="$ended" -v step=$((zone_base + k)) 'BEGIN {
		continued /= 1e6; ended /= 1e6
		hour = f > 1800; run = hour ? f - 3600 : f
		if (run < 0 || run > ended - continued + 0.02) {
			printf "the figure is %s, and the run lasted at most %.2f s\n", f, ended - continued; exit
		}
		if (hour) {
			if (step <= continued || step > ended) printf "the figure %s has an hour, and the step fell outside the run\n", f
			else print "hour " f
			exit
		}
		# Without the hour: the first reading came at most the run before the end, the last at
		# least the run after the program was continued.
		if (ended - run + 0.02 < step && continued + run - 0.02 >= step)
			printf "the figure is %s, without the hour, and the step fell inside the run\n", f
		else
			printf "missed the figure is %s, without the hour; the step came %.2f s and the end %.2f s after the program was continued\n", f, step - continued, ended - continued
	}'
}

# A zone that steps an hour forward during the run puts the hour into the figure. Where the
# step may have missed the run, as a start stalled for half a second lets it, the run is made
# again, up to three times, and then skipped: no figure was wrong.
check_across_a_step() {
	local what=$1 runs=$2 try result
	shift 2
	for try in 1 2 3; do
		result=$(run_across_a_step "$runs" "$@")
		case $result in
		hour\ *) pass "$what moves the figure by the hour (${result#hour })" ;;
		missed\ *) echo "the step may have fallen outside run $try: ${result#missed }" ;;
		*) fail "with $what of a zone that steps an hour, $result" ;;
		esac
	done
	skip "the step may have fallen outside the run three times: each time the program began its run half a second or more after it was continued"
}

# Static, the tarball's program still takes its local time from TZ, a zone file.
tz_zone_file() {
	local program runs
	program=$(tarball_program)
	runs=$(runs_of_two_seconds "$program") || fail "$program 34 20 prints no report"
	check_across_a_step TZ "$runs" sh -c 'kill -STOP $$ && exec env TZ=":$1" "$2" 34 "$3"' sh \
		"$work/zone" "$program" "$runs"
}

# ... and from /etc/localtime, bound to such a zone in a mount namespace of its own.
localtime() {
	local program runs
	program=$(tarball_program)
	if ! unshare --mount true 2>"$work/unshare"; then
		[ "$(id -u)" -eq 0 ] ||
			skip "/etc/localtime: unshare --mount needs root: sudo bash release/check.sh $KELBO_TARGET runs it"
		grep -q propagation "$work/unshare" &&
			skip "/etc/localtime: unshare --mount fails ($(cat "$work/unshare")): the root is not a mount point, as in a chroot of a plain folder; mount --bind ROOT ROOT before entering the chroot mends it"
		skip "/etc/localtime: unshare --mount fails here: $(cat "$work/unshare")"
	fi
	runs=$(runs_of_two_seconds "$program") || fail "$program 34 20 prints no report"
	check_across_a_step /etc/localtime "$runs" unshare --mount sh -c \
		'mount --bind "$1" /etc/localtime && kill -STOP $$ && exec env -u TZ "$2" 34 "$3"' sh \
		"$work/zone" "$program" "$runs"
}

# Installing needs root: a normal user's check (or one under fakeroot) skips it and what needs it.
as_root() {
	[ "$(id -u)" -eq 0 ] && [ -z "${FAKEROOTKEY:-}" ] ||
		skip "installing $(package .deb) needs root: sudo bash release/check.sh $KELBO_TARGET runs it"
}

# The Debian package is installed, checked and removed in a throwaway root, never on the
# machine that builds it: the machine's own root filesystem under an overlay, in a mount
# namespace of the check's own, chrooted into. Its upper layer is a tmpfs of that namespace,
# gone when the check ends; what the install changed is kept as a folder of the build
# (root_layer), which every later check copies into its own upper layer, so that checks side
# by side each have a root of their own. Debian's tools for this (piuparts, autopkgtest's
# chroot and unshare servers) start from a root that debootstrap or mmdebstrap makes from a
# mirror: a network and minutes that a release should not need, where the machine's own root,
# which has every dependency installed, is that root in a second.
root_layer=$unpacked/root-layer

# Runs COMMAND... in a throwaway root as root, with TMPDIR a tmpfs of its own there; with
# SAVE "save", keeps what COMMAND changed as root_layer when it passes. The overlay shows the
# root filesystem alone, so /proc, /dev, /tmp are mounted anew, and the folders of the check
# (the sources, the build, dist/) bound there read-only: another filesystem may hold them, or
# the new /tmp hide them.
in_throwaway_root() {
	local save=$1
	shift
	as_root
	if ! unshare --mount true 2>"$work/unshare"; then
		grep -q propagation "$work/unshare" &&
			skip "the throwaway root: unshare --mount fails ($(cat "$work/unshare")): the root is not a mount point, as in a chroot of a plain folder; mount --bind ROOT ROOT before entering the chroot mends it"
		skip "the throwaway root: unshare --mount fails here: $(cat "$work/unshare")"
	fi
	mkdir -p "$work/namespace" || fail "cannot make $work/namespace"
	unshare --mount bash -c '
		set -u
		top=$1 layer=$2 save=$3 source=$4 build=$5 dist=$6
		shift 6
		mount -t tmpfs -o mode=755 kelbo-root "$top" && mkdir "$top/upper" "$top/work" "$top/root" &&
			{ [ ! -d "$layer" ] || cp -a "$layer/." "$top/upper"; } || { echo "FAIL: cannot make the throwaway root in $top"; exit 1; }
		if ! error=$(mount -t overlay kelbo-root -o "lowerdir=/,upperdir=$top/upper,workdir=$top/work" "$top/root" 2>&1); then
			echo "SKIP: the throwaway root: mount -t overlay fails here: $error"
			exit 77
		fi
		root=$top/root
		mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount -t tmpfs tmpfs "$root/tmp" ||
			{ echo "FAIL: cannot mount /proc, /dev and /tmp in the throwaway root"; exit 1; }
		for folder in "$source" "$build" "$dist"; do
			mkdir -p "$root$folder" && mount --bind -o ro "$folder" "$root$folder" ||
				{ echo "FAIL: cannot bind $folder into the throwaway root"; exit 1; }
		done
		status=0
		TMPDIR=/tmp KELBO_THROWAWAY_ROOT=1 chroot "$root" "$@" || status=$?
		if [ "$save" == save ] && [ "$status" -eq 0 ]; then
			rm -rf "$layer" && cp -a "$top/upper" "$layer" || { echo "FAIL: cannot keep the root'"'"'s layer as $layer"; exit 1; }
		fi
		exit "$status"
	' in_throwaway_root "$work/namespace" "$root_layer" "$save" "$(cd "$(dirname "$0")/.." && pwd -P)" \
		"$(dirname "$KELBO_RELEASE_ENV")" "$dist" "$@"
}

# The check that the installing check left the package installed in the throwaway root.
installed() {
	[ "$(dpkg-query -W -f='${db:Status-Status} ${Version}' kelbo 2>/dev/null)" == "installed $version" ] ||
		fail "kelbo $version is not installed in the throwaway root: the check package.install failed"
}

# The Debian package of this machine's architecture, installed with apt-get as a user would,
# in the throwaway root: any kelbo there (the machine's own) purged first, so that the package
# is installed anew and not taken for one that is already there. apt-get reads no sources, so
# that it downloads nothing: every dependency must be installed already, as it is on a machine
# that built the package.
install() {
	local deb
	deb=$(package .deb)
	need man man-db
	if dpkg -s kelbo >/dev/null 2>&1; then
		apt-get purge -y -q kelbo >"$work/apt" 2>&1 || { cat "$work/apt"; fail "apt-get purge kelbo, the machine's own"; }
	fi
	[ ! -e /usr/bin/kelbo ] || fail "/usr/bin/kelbo, of no package, is in the way"
	apt-get install -y -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=/dev/null \
		"$dist/$deb" >"$work/apt" 2>&1 || { cat "$work/apt"; fail "apt-get install $deb"; }
	pass "apt-get installs $deb in a throwaway root"
}

installed_path() {
	installed
	[ "$(command -v kelbo)" == /usr/bin/kelbo ] && [ "$(command -v kelbo-sets)" == /usr/bin/kelbo-sets ]
	verdict "kelbo and kelbo-sets are on PATH in /usr/bin" "kelbo on PATH is $(command -v kelbo), kelbo-sets $(command -v kelbo-sets)"
}

installed_manual() {
	installed
	[ "$(man -w kelbo 2>/dev/null)" == /usr/share/man/man1/kelbo.1.gz ] &&
		MANWIDTH=80 man kelbo 2>/dev/null | grep -q "kelbo $version" &&
		[ "$(man -w kelbo-sets 2>/dev/null)" == /usr/share/man/man1/kelbo-sets.1.gz ] &&
		MANWIDTH=80 man kelbo-sets 2>/dev/null | grep -q "kelbo $version"
	verdict "man kelbo and man kelbo-sets show the manuals of kelbo $version" "man kelbo, man kelbo-sets"
}

# The installed package, removed again in the throwaway root: nothing of it stays behind.
remove() {
	installed
	local left="" path
	dpkg -L kelbo >"$work/installed" || fail "dpkg -L kelbo"
	apt-get remove --purge -y -q kelbo >"$work/apt" 2>&1 || { cat "$work/apt"; fail "apt-get remove kelbo"; }
	while read -r path; do
		[ -d "$path" ] && [ "$path" != /usr/share/doc/kelbo ] && continue
		[ -e "$path" ] && left+=" $path"
	done <"$work/installed"
	dpkg -s kelbo >/dev/null 2>&1 && left+=" (the package's record)"
	[ -z "$left" ]
	verdict "removing kelbo leaves nothing behind" "left behind:$left"
}

# What the machine's own kelbo is, to show that the checks leave it as it was.
host_kelbo() {
	dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' kelbo 2>/dev/null
	stat -c '%n %i %s %Y' /usr/bin/kelbo /usr/bin/kelbo-sets 2>/dev/null
	true
}

zip_folder() {
	local zip
	zip=$(package .zip)
	echo "$unpacked/zip/${zip%.zip}"
}

zip_listing() {
	local zip name
	zip=$(package .zip) name=${zip%.zip}
	check_listing "$unpacked/zip" "./$name/LICENSE.txt ./$name/README.txt ./$name/kelbo-sets.exe ./$name/kelbo-sets.txt ./$name/kelbo.exe ./$name/kelbo.txt " "$zip"
}

# The zip's text TEXT ends every line in CR LF.
crlf() {
	local text
	text=$(zip_folder)/$1
	[ "$(grep -c $'\r$' "$text")" -eq "$(wc -l <"$text")" ] && [ "$(wc -l <"$text")" -gt 0 ]
	verdict "$1 ends every line in CR LF" "$1 has a line without CR LF"
}

# The Windows user's README, not the Markdown one with its build lines.
readme_plain() {
	! grep -q -e '^```' -e '^#' -e 'apt-get' "$(zip_folder)/README.txt"
	verdict "README.txt is the plain text for Windows users" "README.txt has a Markdown fence or heading (a line beginning with \`\`\` or #) or a build line (apt-get): the Markdown README's, not the Windows user's"
}

manual_text() {
	local text
	text=$(zip_folder)/kelbo.txt
	grep -q "kelbo $version" "$text" && ! grep -q $'\b' "$text"
	verdict "kelbo.txt is the manual of kelbo $version as plain text" "kelbo.txt"
}

exe_stripped() {
	local exe
	for exe in "$(zip_folder)/kelbo.exe" "$(zip_folder)/kelbo-sets.exe"; do
		! "$KELBO_OBJDUMP" -h "$exe" | grep -q -e '\.debug' && [ -z "$("$KELBO_NM" "$exe" 2>/dev/null)" ] ||
			fail "$exe is not stripped"
	done
	pass "kelbo.exe and kelbo-sets.exe are stripped"
}

pe_headers() {
	KELBO="$(zip_folder)/kelbo.exe" OBJDUMP=$KELBO_OBJDUMP PE_FORMAT=$KELBO_PE_FORMAT PE_MAGIC=$KELBO_PE_MAGIC \
		STACK_RESERVE=$KELBO_STACK_RESERVE bash "$(dirname "$0")/../tests/pe_headers.sh" ||
		fail "the PE headers of kelbo.exe"
	pass "kelbo.exe is a $KELBO_PE_MAGIC console program with the system's DLLs only"
}

# The version resource, read by the build's version reader under KELBO_EMULATOR.
version_resource() {
	KELBO="$(zip_folder)/kelbo.exe" KELBO_VERSION=$version \
		bash "$(dirname "$0")/../tests/version_resource.sh" || fail "the version resource"
	pass "the version resource reads $version"
}

check=${1:?usage: package_check.sh CHECK [ARGUMENT...]}
shift
[[ $check =~ ^[a-z0-9_]+$ ]] && [ "$(type -t "$check")" == function ] || fail "no check $check"
# The install, the checks of the installed package and the removal run this script again in
# the throwaway root; the install keeps its root's layer for the others, the removal ends it.
if [ -z "${KELBO_THROWAWAY_ROOT:-}" ]; then
	case "$check ${1:-}" in
	"install "*)
		before=$(host_kelbo)
		rm -rf "$root_layer" || fail "cannot remove $root_layer"
		in_throwaway_root save bash "$0" "$check" "$@"
		status=$?
		[ "$(host_kelbo)" == "$before" ] || fail "the machine's own kelbo changed: $before, now $(host_kelbo)"
		exit "$status"
		;;
	"remove "*)
		[ -d "$root_layer" ] || { as_root; skip "the package was not installed"; }
		in_throwaway_root discard bash "$0" "$check" "$@"
		status=$?
		rm -rf "$root_layer" || fail "cannot remove $root_layer"
		exit "$status"
		;;
	installed_*\ * | *\ installed)
		in_throwaway_root discard bash "$0" "$check" "$@"
		exit
		;;
	esac
fi
"$check" "$@"
