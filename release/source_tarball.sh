#!/usr/bin/env bash
# Writes the source tarball of COMMIT to OUTPUT: the commit's tree as git archive writes it,
# under the folder kelbo-VERSION/, with the commit's time and id in release/source_commit
# (export-subst) and debian/ left out (export-ignore), so that a build from it needs no git
# and a Debian maintainer takes it as it is for kelbo_VERSION.orig.tar.gz.
#
# usage: source_tarball.sh VERSION COMMIT OUTPUT, inside the git checkout.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: source_tarball.sh VERSION COMMIT OUTPUT" >&2; exit 2; }
version=$1 commit=$2 output=$3
# Written aside and moved into place, so that a failure (no git, no such commit) leaves no
# tarball that looks made.
partial=$output.partial
trap 'rm -f "$partial"' EXIT
git -c tar.umask=0022 archive --format=tar --prefix="kelbo-$version/" "$commit" | gzip -9n >"$partial"
mv "$partial" "$output"
