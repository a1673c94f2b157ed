#!/usr/bin/env bash
# Writes the source tarball of COMMIT to OUTPUT: the commit's tree as git archive writes it,
# under the folder kelbo-VERSION/, with the commit's time and id in release/source_commit
# (export-subst) and debian/ left out (export-ignore), so that a build from it needs no git
# and a Debian maintainer takes it as it is for kelbo_VERSION.orig.tar.gz.
#
# usage: source_tarball.sh VERSION COMMIT OUTPUT, inside the git checkout; or
#        source_tarball.sh --orig: HEAD's as ../kelbo_VERSION.orig.tar.gz, VERSION being
#        debian/changelog's less its Debian revision, for dpkg-buildpackage.
set -euo pipefail
usage() { echo "usage: source_tarball.sh VERSION COMMIT OUTPUT | --orig" >&2; exit 2; }
if [ $# -eq 1 ] && [ "$1" == --orig ]; then
	cd "$(git rev-parse --show-toplevel)"
	# The first line of debian/changelog, "kelbo (VERSION-REVISION) DISTRIBUTION; ...".
	version=$(sed -n '1s/^kelbo (\(.*\)-[^-]*) .*/\1/p' debian/changelog)
	[ -n "$version" ] || { echo "source_tarball.sh: no version in debian/changelog's first line" >&2; exit 1; }
	set -- "$version" HEAD "../kelbo_$version.orig.tar.gz"
fi
[ $# -eq 3 ] || usage
version=$1 commit=$2 output=$3
# Written aside and moved into place, so that a failure (no git, no such commit) leaves no
# tarball that looks made.
partial=$output.partial
trap 'rm -f "$partial"' EXIT
git -c tar.umask=0022 archive --format=tar --prefix="kelbo-$version/" "$commit" | gzip -9n >"$partial"
mv "$partial" "$output"
