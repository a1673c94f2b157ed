#!/usr/bin/env bash
# Tests the release packages in dist/ as a user gets them: checked against their SHA-256
# files, then installed or unpacked where a user puts them, far from any build folder, and
# run there through every end-to-end case that the target can run.
#
# usage: check.sh [TARGET...], after release/build.sh (or the target's release workflow); with
# no TARGET, every target of CMakePresets.json (cmake/presets.cmake lists them). The version,
# the stack reserve, the package names, the system, the Debian architecture and the target's
# tools come from the release build's release.env, and the build it is checked beside (the
# tested build of the same target) from the presets; a missing prerequisite fails the check,
# saying what to run. By what release.env says, the check of a target is one of three:
#  the .deb of this machine's architecture: installed with apt-get (as root, with lintian and
#           man-db; a normal user's check says before it starts that it skips this part)
#           and removed again, and the tarball;
#  a .deb of another architecture: unpacked (it cannot be installed here, or only beside its
#           architecture's C library as a package of the system's), and the tarball, their
#           programs run under each emulator of the release build, or natively;
#  a Windows zip: its kelbo.exe run under wine in the wine prefix of the tested build, whose
#           version reader it uses (KELBO_WINDOWS_BUILD names another build folder).
# The Linux programs' cases take the scripted clock of the tested build (KELBO_CLOCK_LIB
# overrides it).
set -u
root=$(cd "$(dirname "$0")/.." && pwd -P)
dist=$root/dist
# Debian puts some of the tools in /usr/sbin (zic), which a normal user's PATH lacks.
PATH=$PATH:/usr/sbin:/sbin
presets() { cmake -D QUERY="$1" ${2:+-D "ARGUMENT=$2"} -P "$root/cmake/presets.cmake"; }
command -v cmake >/dev/null || { echo "FAIL: cmake is not installed (Debian package cmake)"; exit 1; }

# Every target, or several: each checked on its own, and a summary.
if [ $# -ne 1 ]; then
	targets=${*:-$(presets targets)} || exit 1
	failed_targets=""
	for target in $targets; do
		bash "$0" "$target" || failed_targets+=" $target"
	done
	[ -z "$failed_targets" ] || { echo "check.sh: FAILED:$failed_targets"; exit 1; }
	echo "check.sh: every target passed: "$targets
	exit 0
fi
target=$1
release_build=$(presets release-preset "$target") || exit 2
tested_build=$(presets tests "$target") || exit 2
facts=$root/build/$release_build/release.env
[ -f "$facts" ] || { echo "FAIL: no $facts: run bash release/build.sh first"; exit 1; }
. "$facts"
version=$KELBO_VERSION
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0

pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
skip() { echo "skip: $*"; skipped=$((skipped + 1)); }
finish() {
	echo "check $target: $passed passed, $failed failed, $skipped skipped"
	[ "$failed" -eq 0 ]
	exit
}

# What the Debian package and the tarball (in its folder FOLDER) hold: the program, the manual
# and the user's README beside the licence, or Debian's copyright and changelog.
deb_files="./usr/bin/kelbo ./usr/share/doc/kelbo/README.md ./usr/share/doc/kelbo/changelog.gz ./usr/share/doc/kelbo/copyright ./usr/share/man/man1/kelbo.1.gz "
tarball_files() {
	echo "./$1/bin/kelbo ./$1/share/doc/kelbo/LICENSE ./$1/share/doc/kelbo/README.md ./$1/share/man/man1/kelbo.1 "
}

# Every end-to-end case on PROGRAM, run under the emulator given after it, if any, with the
# scripted clock given next, if any (a static program cannot take one), for the system
# given last, linux unless it says windows.
run_cases() {
	local program=$1 emulator=${2:-} clock=${3:-} system=${4:-linux} name status
	local names
	names=$(bash "$root/tests/e2e.sh" --list) || { fail "tests/e2e.sh --list: $names"; return; }
	for name in $names; do
		KELBO=$program KELBO_EMULATOR=$emulator KELBO_CLOCK_LIB=$clock KELBO_SYSTEM=$system \
			bash "$root/tests/e2e.sh" "$name" >"$work/case" 2>&1
		status=$?
		case $status in
		0) passed=$((passed + 1)) ;;
		77) skipped=$((skipped + 1)); echo "skip: $name: $(sed -n 's/^SKIP [^:]*: //p' "$work/case")" ;;
		*) fail "$name on $program"; cat "$work/case" ;;
		esac
	done
	echo "end-to-end cases run on $program"
}

# The report of `PROGRAM 20 3` is one line of the report's form.
check_report() {
	local out
	out=$("$@" 20 3 | od -An -c | tr -s ' ' | tr -d '\n')
	if [[ $out == " 3 i t e r a c j i f i b ( 2 0 ) t r w a l o "*" s e k . \r \n" ]]; then
		pass "$* 20 3 prints its report"
	else
		fail "$* 20 3 printed $out"
	fi
}

# The release's package whose name ends in SUFFIX, from release.env.
package() {
	local name
	for name in $KELBO_PACKAGES; do
		[[ $name == *"$1" ]] && { echo "$name"; return; }
	done
	echo "no-package-ending-in$1"
}

# A file that the check needs, made by another build, into the variable VARIABLE as an
# absolute path; if it is missing, the check fails there, saying which workflow makes it.
prerequisite() {
	local variable=$1 file=$2 workflow=$3
	[ -e "$file" ] || { fail "$file is missing: run cmake --workflow --preset $workflow first"; finish; }
	printf -v "$variable" '%s/%s' "$(cd "$(dirname "$file")" && pwd -P)" "$(basename "$file")"
}

# A command that the check needs, from the Debian package named after it.
need() {
	command -v "$1" >/dev/null || { fail "$1 is not installed (Debian package $2)"; return 1; }
}

# The files of the unpacked package in FOLDER, as the user's documents need them.
check_listing() {
	local folder=$1 expected=$2 what=$3 listing
	listing=$(cd "$folder" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
	[ "$listing" == "$expected" ] && pass "$what holds $expected" || fail "$what holds $listing"
}

# The texts of the package WHAT, unpacked in FOLDER, name only what it holds: the manual
# MANUAL and each README after it, paths in FOLDER.
check_texts() {
	local what=$1
	shift
	if bash "$root/tests/shipped_texts.sh" "$@" >"$work/texts" 2>&1; then
		pass "the texts of $what name only files that it holds"
	else
		fail "the texts of $what name what it does not hold:"; grep -v '^ok: ' "$work/texts"
	fi
}

checksums() {
	local package
	for package in "$@"; do
		if [ ! -f "$dist/$package" ]; then
			fail "$package is not in dist/"
		elif (cd "$dist" && sha256sum --quiet -c "$package.sha256"); then
			pass "$package matches $package.sha256"
		else
			fail "$package does not match $package.sha256"
		fi
	done
}

# lintian on the Debian package PACKAGE finds no error and no warning; its cache of the
# programs' sections goes into the check's own folder, which is removed at the end.
check_lintian() {
	need lintian lintian || return
	if TMPDIR=$work lintian --fail-on error,warning "$dist/$1" >"$work/lintian" 2>&1; then
		pass "lintian finds no error and no warning in $1"
	else
		fail "lintian on $1"; cat "$work/lintian"
	fi
}

# Every dependency of the Debian package PACKAGE, which cannot be installed here, is met by
# the version of the package that dpkg-shlibdeps read it from: one fetched from the Debian
# release that the release preset names (KELBO_DEB_LIBRARIES_RECORD), else the system's own
# package of that architecture.
check_dependencies() {
	local item name relation version have
	while IFS= read -r item; do
		[[ $item =~ ^\ *([^ ]+)(\ \(([<>=]+)\ ([^\)]+)\))?\ *$ ]] ||
			{ fail "$1 depends on $(printf %q "$item"), which the check cannot read"; continue; }
		name=${BASH_REMATCH[1]} relation=${BASH_REMATCH[3]} version=${BASH_REMATCH[4]}
		item=$name${relation:+ ($relation $version)}
		if [ -n "$KELBO_DEB_LIBRARIES_RECORD" ]; then
			have=$(awk -v p="$name:$KELBO_DEB_ARCH" '$1 == p { print $2 }' "$KELBO_DEB_LIBRARIES_RECORD")
		else
			have=$(dpkg-query -W -f='${Version}' "$name:$KELBO_DEB_ARCH" 2>/dev/null)
		fi
		if [ -z "$have" ]; then
			fail "$1 depends on $name, which no package read for it provides"
		elif [ -z "$relation" ] || dpkg --compare-versions "$have" "$relation" "$version"; then
			pass "$1 depends on $item, and $name:$KELBO_DEB_ARCH $have meets it"
		else
			fail "$1 depends on $item, which $name:$KELBO_DEB_ARCH $have does not meet"
		fi
	done < <(dpkg-deb -f "$dist/$1" Depends | tr ',' '\n')
}

# The Debian package's PROGRAM is stripped as dh_strip strips it: no compilers' notes.
check_deb_program() {
	if readelf -S -W "$1" | grep -q -e ' \.comment ' -e ' \.note '; then
		fail "the Debian package's program keeps .comment or .note"
	else
		pass "the Debian package's program has neither .comment nor .note"
	fi
}

# The tarball's PROGRAM asks for no loader and no library.
check_static() {
	if readelf -l "$1" | grep -q INTERP || readelf -d "$1" | grep -q NEEDED; then
		fail "the tarball's program is not statically linked"
	else
		pass "the tarball's program is statically linked"
	fi
}

# A zone whose clock moves an hour forward at `when`, compiled by zic.
make_zone() {
	local when=$1
	need zic libc-bin || return
	cat >"$work/zone.txt" <<-ZONE
		Zone Kelbo/Step 0:00 - KST $(date -u -d "@$when" '+%Y %b %d %H:%M:%S')u
		                1:00 - KLT
	ZONE
	zic -d "$work/zones" "$work/zone.txt" && [ -f "$work/zones/Kelbo/Step" ]
}

# The figure of a run of PROGRAM that lasts about two seconds, with the environment given
# before it; the zone's step falls into the run.
figure_across_step() {
	local runs=$1
	shift
	make_zone $(($(date +%s) + 1)) || return 1
	"$@" 34 "$runs" | tr -d '\r' | awk '{ print $5 }'
}

# The tarball TARBALL, unpacked and its program (left in tarball_program) run from where it
# was unpacked, under the emulator given after it, if any: its files, its report, its static
# link and every end-to-end case. False when it cannot be unpacked.
check_tarball() {
	local tarball=$1 emulator=${2:-}
	mkdir -p "$work/opt"
	tar -xzf "$dist/$tarball" -C "$work/opt" || { fail "tar cannot unpack $tarball"; return 1; }
	check_listing "$work/opt" "$(tarball_files "${tarball%.tar.gz}")" "$tarball"
	check_texts "$tarball" "$work/opt/${tarball%.tar.gz}" share/man/man1/kelbo.1 share/doc/kelbo/README.md
	tarball_program=$work/opt/${tarball%.tar.gz}/bin/kelbo
	(cd "$work" && check_report $emulator "$tarball_program")
	check_static "$tarball_program"
	run_cases "$tarball_program" "$emulator"
	return 0
}

# The Debian package of this machine's architecture, installed and removed, and the tarball,
# with the scripted clock of the build BUILD.
linux() {
	local build=$1 deb tarball clock as_root=yes
	deb=$(package .deb) tarball=$(package .tar.gz)
	if [ "$(id -u)" -ne 0 ]; then
		as_root=""
		skip "installing $deb needs root: this check skips it; sudo bash release/check.sh $target runs it"
	fi
	prerequisite clock "${KELBO_CLOCK_LIB:-$root/build/$build/tests/libkelbo_scripted_clock.so}" "$build"
	checksums "$deb" "$tarball"

	check_lintian "$deb"
	mkdir -p "$work/deb"
	dpkg-deb -x "$dist/$deb" "$work/deb" &&
		check_listing "$work/deb" "$deb_files" "$deb" &&
		check_texts "$deb" "$work/deb" usr/share/man/man1/kelbo.1.gz usr/share/doc/kelbo/README.md &&
		check_deb_program "$work/deb/usr/bin/kelbo"

	# The Debian package, installed as a user would, then removed.
	if [ -z "$as_root" ]; then
		:
	elif dpkg -s kelbo >/dev/null 2>&1 || [ -e /usr/bin/kelbo ]; then
		fail "kelbo is already installed on this machine: remove it first"
	elif ! need man man-db; then
		:
	elif ! apt-get install -y -q "$dist/$deb" >"$work/apt" 2>&1; then
		fail "apt-get install $deb"; cat "$work/apt"
	else
		pass "apt-get installs $deb"
		[ "$(command -v kelbo)" == /usr/bin/kelbo ] && pass "kelbo is on PATH as /usr/bin/kelbo" ||
			fail "kelbo on PATH is $(command -v kelbo)"
		(cd "$work" && check_report kelbo)
		[ "$(man -w kelbo 2>/dev/null)" == /usr/share/man/man1/kelbo.1.gz ] &&
			MANWIDTH=80 man kelbo 2>/dev/null | grep -q "kelbo $version" &&
			pass "man kelbo shows the manual of kelbo $version" || fail "man kelbo"
		run_cases /usr/bin/kelbo "" "$clock"
		dpkg -L kelbo >"$work/installed"
		apt-get remove --purge -y -q kelbo >"$work/apt" 2>&1 || { fail "apt-get remove kelbo"; cat "$work/apt"; }
		local left=""
		while read -r path; do
			[ -d "$path" ] && [ "$path" != /usr/share/doc/kelbo ] && continue
			[ -e "$path" ] && left+=" $path"
		done <"$work/installed"
		dpkg -s kelbo >/dev/null 2>&1 && left+=" (the package's record)"
		[ -z "$left" ] && pass "removing kelbo leaves nothing behind" || fail "left behind:$left"
	fi

	if check_tarball "$tarball"; then
		local program=$tarball_program
		# Static, it still takes its local time from TZ and from /etc/localtime: a zone whose
		# clock steps an hour forward during the run puts the hour into the figure.
		local runs figure
		runs=$(awk -v f="$(TZ=UTC "$program" 34 20 | tr -d '\r' | awk '{ print $5 }')" \
			'BEGIN { r = f > 0 ? int(40 / f) + 1 : 400; print r }')
		figure=$(figure_across_step "$runs" env TZ=":$work/zones/Kelbo/Step" "$program")
		awk -v f="$figure" 'BEGIN { exit !(f > 3600.5 && f < 3660) }' &&
			pass "TZ of a zone file moves the figure by the hour ($figure)" ||
			fail "with TZ of a zone that steps an hour the figure is $figure"
		if unshare --mount true 2>/dev/null; then
			figure=$(make_zone $(($(date +%s) + 1)) && unshare --mount sh -c \
				'mount --bind "$1" /etc/localtime && exec env -u TZ "$2" 34 "$3"' sh \
				"$work/zones/Kelbo/Step" "$program" "$runs" | tr -d '\r' | awk '{ print $5 }')
			awk -v f="$figure" 'BEGIN { exit !(f > 3600.5 && f < 3660) }' &&
				pass "/etc/localtime moves the figure by the hour ($figure)" ||
				fail "with /etc/localtime of a zone that steps an hour the figure is $figure"
		else
			# Not a missing package: a chroot, for one, cannot give a mount namespace.
			skip "/etc/localtime: no mount namespace of its own can be made here (unshare --mount)"
		fi
	fi
}

# The Debian package of an architecture that does not install here, unpacked, and the
# tarball; their programs run under each of the release build's emulators (none: natively),
# with the scripted clock of the build BUILD.
linux_unpacked() {
	local build=$1 emulator deb tarball clock unpacked=""
	deb=$(package .deb) tarball=$(package .tar.gz)
	prerequisite clock "${KELBO_CLOCK_LIB:-$root/build/$build/tests/libkelbo_scripted_clock.so}" "$build"
	checksums "$deb" "$tarball"
	check_lintian "$deb"
	[ "$(dpkg-deb -f "$dist/$deb" Architecture)" == "$KELBO_DEB_ARCH" ] && pass "$deb is for $KELBO_DEB_ARCH" ||
		fail "$deb is for $(dpkg-deb -f "$dist/$deb" Architecture)"
	check_dependencies "$deb"

	mkdir -p "$work/deb"
	if dpkg-deb -x "$dist/$deb" "$work/deb"; then
		unpacked=yes
		check_listing "$work/deb" "$deb_files" "$deb"
		check_texts "$deb" "$work/deb" usr/share/man/man1/kelbo.1.gz usr/share/doc/kelbo/README.md
		check_deb_program "$work/deb/usr/bin/kelbo"
	else
		fail "dpkg-deb cannot unpack $deb"
	fi
	while IFS= read -r emulator; do
		[ -z "$emulator" ] || need "${emulator%% *}" qemu-user-static || continue
		[ -z "$emulator" ] || echo "under $emulator:"
		if [ -n "$unpacked" ]; then
			(cd "$work" && check_report $emulator "$work/deb/usr/bin/kelbo")
			run_cases "$work/deb/usr/bin/kelbo" "$emulator" "$clock"
		fi
		rm -rf "$work/opt"
		check_tarball "$tarball" "$emulator"
	done <<<"$KELBO_CHECK_EMULATORS"
}

# The zip, with the wine prefix and the version reader of the build WORKFLOW.
windows() {
	local zip reader workflow=$1
	zip=$(package .zip)
	# wine refuses a relative prefix: prerequisite gives the build folder's absolute path.
	prerequisite reader "${KELBO_WINDOWS_BUILD:-$root/build/$workflow}/tests/kelbo_version_reader.exe" "$workflow"
	local build=${reader%/tests/kelbo_version_reader.exe}
	checksums "$zip"
	mkdir -p "$work/unpacked"
	(cd "$work/unpacked" && cmake -E tar xf "$dist/$zip") || { fail "cannot unpack $zip"; finish; }
	local name=${zip%.zip}
	local folder=$work/unpacked/$name
	check_listing "$work/unpacked" "./$name/LICENSE.txt ./$name/README.txt ./$name/kelbo.exe ./$name/kelbo.txt " "$zip"
	local text
	for text in README.txt LICENSE.txt kelbo.txt; do
		[ "$(grep -c $'\r$' "$folder/$text")" -eq "$(wc -l <"$folder/$text")" ] &&
			[ "$(wc -l <"$folder/$text")" -gt 0 ] &&
			pass "$text ends every line in CR LF" || fail "$text has a line without CR LF"
	done
	# The Windows user's README, not the Markdown one with its build lines.
	! grep -q -e '^```' -e '^#' -e 'apt-get' "$folder/README.txt" &&
		pass "README.txt is the plain text for Windows users" || fail "README.txt is the Markdown README"
	grep -q "kelbo $version" "$folder/kelbo.txt" && ! grep -q $'\b' "$folder/kelbo.txt" &&
		pass "kelbo.txt is the manual of kelbo $version as plain text" || fail "kelbo.txt"
	check_texts "$zip" "$folder" kelbo.txt

	local objdump=$KELBO_OBJDUMP
	if "$objdump" -h "$folder/kelbo.exe" | grep -q -e '\.debug' || [ -n "$("$KELBO_NM" "$folder/kelbo.exe" 2>/dev/null)" ]; then
		fail "kelbo.exe is not stripped"
	else
		pass "kelbo.exe is stripped"
	fi
	KELBO="$folder/kelbo.exe" OBJDUMP=$objdump PE_FORMAT=$KELBO_PE_FORMAT PE_MAGIC=$KELBO_PE_MAGIC \
		STACK_RESERVE=$KELBO_STACK_RESERVE bash "$root/tests/pe_headers.sh" >"$work/pe" 2>&1 &&
		pass "kelbo.exe is a $KELBO_PE_MAGIC console program with the system's DLLs only" || { fail "PE headers"; cat "$work/pe"; }

	# The build's own prefix of the program's kind, which wine-run.sh names.
	export KELBO_WINE_BUILD=$build
	local wine=$KELBO_EMULATOR
	KELBO="$folder/kelbo.exe" KELBO_EMULATOR=$wine KELBO_VERSION=$version \
		KELBO_VERSION_READER=$reader bash "$root/tests/version_resource.sh" >"$work/version" 2>&1 &&
		pass "the version resource reads $version" || { fail "version resource"; cat "$work/version"; }
	(cd "$folder" && check_report "$wine" ./kelbo.exe)
	run_cases "$folder/kelbo.exe" "$wine" "" windows
}

if [ "$KELBO_SYSTEM_NAME" == Windows ]; then
	windows "$tested_build"
elif [ "$KELBO_DEB_ARCH" == "$(dpkg --print-architecture)" ]; then
	linux "$tested_build"
else
	linux_unpacked "$tested_build"
fi
finish
