#!/usr/bin/env bash
# Fetches Debian's packages PACKAGE... of ARCHITECTURE from the release SUITE, for a .deb whose
# dependencies dpkg-shlibdeps reads from their symbols files where they cannot be installed
# here. apt-get downloads them from the Debian archive with a configuration of FOLDER's own,
# so that the system's sources and package lists stay as they are; dpkg-deb -R unpacks each
# into FOLDER/PACKAGE with its DEBIAN/ folder, where dpkg-shlibdeps finds the symbols of a
# library it takes from there. Prints the folders that hold their shared libraries, one a
# line, and writes FOLDER/packages: each package's name:architecture, version and SHA-256.
#
# usage: deb_libraries.sh SUITE ARCHITECTURE FOLDER PACKAGE...
set -euo pipefail
suite=${1:?usage: deb_libraries.sh SUITE ARCHITECTURE FOLDER PACKAGE...}
architecture=${2:?usage: deb_libraries.sh SUITE ARCHITECTURE FOLDER PACKAGE...}
folder=${3:?usage: deb_libraries.sh SUITE ARCHITECTURE FOLDER PACKAGE...}
shift 3
[ $# -gt 0 ] || { echo "usage: deb_libraries.sh SUITE ARCHITECTURE FOLDER PACKAGE..." >&2; exit 2; }

keyring=""
for file in /usr/share/keyrings/debian-archive-keyring.pgp /usr/share/keyrings/debian-archive-keyring.gpg; do
	[ -f "$file" ] && { keyring=$file; break; }
done
[ -n "$keyring" ] || { echo "deb_libraries.sh: no Debian archive keyring (debian-archive-keyring)" >&2; exit 1; }

rm -rf "$folder"
apt=$folder/apt
mkdir -p "$apt/etc/sources.list.d" "$apt/etc/preferences.d" "$apt/lists/partial" \
	"$apt/cache/archives/partial" "$folder/debs"
: >"$apt/status"
# The Debian archive that this machine's apt takes its packages from.
mirror=$(bash "$(dirname "$0")/apt_sources.sh" "$suite" | awk -v suite="$suite" '$2 == suite { print $1; exit }')
[ -n "$mirror" ] ||
	{ echo "deb_libraries.sh: no $suite entry from this machine's apt sources (release/apt_sources.sh makes it of the machine's own release's) to take $suite's packages from" >&2; exit 1; }
echo "deb [arch=$architecture signed-by=$keyring] $mirror $suite main" >"$apt/etc/sources.list"
# The download runs as the user that runs the release (root under fakeroot too), not as _apt.
options=(-q -o "Dir::Etc=$apt/etc" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
	-o "Dir::Cache=$apt/cache" -o "APT::Architecture=$architecture" -o "APT::Architectures=$architecture"
	-o APT::Sandbox::User=root)
apt-get "${options[@]}" update >&2
(cd "$folder/debs" && apt-get "${options[@]}" download "${@/%/:$architecture}" >&2)

: >"$folder/packages"
for package in "$@"; do
	deb=$(ls "$folder/debs/${package}_"*"_$architecture.deb")
	dpkg-deb -R "$deb" "$folder/$package"
	echo "$package:$architecture $(dpkg-deb -f "$deb" Version) $(sha256sum <"$deb" | cut -d' ' -f1)" >>"$folder/packages"
	found=$(find "$folder/$package" -name '*.so.*' -type f -printf '%h\n' | LC_ALL=C sort -u)
	[ -n "$found" ] || { echo "deb_libraries.sh: $package holds no shared library" >&2; exit 1; }
	echo "$found"
done
