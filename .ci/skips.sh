#!/usr/bin/env bash
# The tests that a stage's CTest runs skipped, each with its reason, grouped by reason with
# their counts, for the end of the stage's log (.ci/stage.sh). CTest prints a skip's reason
# only when it runs verbosely; the reason is in the JUnit file that each test preset writes
# into its build's Testing/ folder (CMakePresets.json, outputJUnitFile): the last line of the
# test's output that starts with SKIP. The skipped tests themselves are those that the log's
# "The following tests did not run" lists, so that a run whose file is missing still shows its
# skips, its reasons as unknown. A build that is gone by then (a fresh root's) leaves its files
# in KELBO_JUNIT_DIR, which .ci/stage.sh gives each stage.
#
# The same files give the stage's totals: its results, passed, failed and skipped.
#
# usage: skips.sh LOG STAMP RECORDS TOTALS: the stage's log, a file made when the stage started
# (the JUnit files not newer than it are an earlier run's), the file to write "TEST<TAB>REASON"
# a line into, and the file to write "RESULTS PASSED FAILED SKIPPED" into, for .ci/run's sums
# over the stages.
set -euo pipefail
log=${1:?usage: skips.sh LOG STAMP RECORDS TOTALS} stamp=${2:?} records=${3:?} totals=${4:?}

# The reasons, "TEST<TAB>REASON" a line, of every skipped test in the JUnit files given.
reasons() {
	awk '
		function text(s) {
			gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
			gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
			return s
		}
		function flush() {
			if (name != "" && skipped) {
				reason = skip_line != "" ? skip_line : last_line != "" ? last_line : message
				sub(/^SKIP( [^:]*)?: */, "", reason)
				print name "\t" (reason != "" ? reason : "no reason given")
			}
			name = ""; skipped = 0; skip_line = ""; last_line = ""; message = ""; out = 0
		}
		/<testcase / {
			flush()
			if (match($0, /name="[^"]*"/))
				name = text(substr($0, RSTART + 6, RLENGTH - 7))
		}
		/<skipped/ {
			skipped = 1
			if (match($0, /message="[^"]*"/))
				message = text(substr($0, RSTART + 9, RLENGTH - 10))
		}
		/<system-out>/ { out = 1; sub(/.*<system-out>/, "") }
		out {
			line = $0
			done = sub(/<\/system-out>.*/, "", line)
			line = text(line)
			if (line ~ /[^ \t\r]/) last_line = line
			if (line ~ /^SKIP/) skip_line = line
			if (done) out = 0
		}
		/<\/testcase>/ { flush() }
		END { flush() }
	' "$@"
}

# The JUnit files of the builds that the log's CTest runs name, written since the stage began.
files=()
while IFS= read -r folder; do
	[ -d "$folder/Testing" ] || continue
	while IFS= read -r file; do
		files+=("$file")
	done < <(find "$folder/Testing" -maxdepth 1 -name '*.xml' -newer "$stamp")
done < <(sed -n 's/^Test project //p' "$log" | sort -u)
# And those that a stage copied out of a build that is gone, such as a fresh root's.
if [ -n "${KELBO_JUNIT_DIR:-}" ] && [ -d "$KELBO_JUNIT_DIR" ]; then
	while IFS= read -r file; do
		files+=("$file")
	done < <(find "$KELBO_JUNIT_DIR" -maxdepth 1 -name '*.xml' -newer "$stamp")
fi

declare -A reason_of=()
if ((${#files[@]})); then
	while IFS=$'\t' read -r name reason; do
		reason_of[$name]=$reason
	done < <(reasons "${files[@]}")
fi

# The counts in each file's <testsuite> tag, which CTest writes over several lines: a skipped
# test is one that did not run (SKIP_RETURN_CODE) or is disabled.
awk '
	FNR == 1 { tag = 0 }
	/<testsuite[ \t>]/ { tag = 1 }
	tag {
		line = $0
		while (match(line, /(^|[ \t])(tests|failures|skipped|disabled)="[0-9]+"/)) {
			pair = substr(line, RSTART, RLENGTH)
			sub(/^[ \t]/, "", pair)
			split(pair, field, "=")
			gsub(/"/, "", field[2])
			n[field[1]] += field[2]
			line = substr(line, RSTART + RLENGTH)
		}
		if ($0 ~ />/) tag = 0
	}
	END {
		skipped = n["skipped"] + n["disabled"]
		print n["tests"] + 0, n["tests"] - n["failures"] - skipped, n["failures"] + 0, skipped
	}' "${files[@]}" /dev/null >"$totals"

# The skipped tests of every CTest run in the log, in its order.
: >"$records"
while IFS= read -r name; do
	printf '%s\t%s\n' "$name" "${reason_of[$name]:-its reason is not known: its CTest run left no JUnit file here}" >>"$records"
done < <(awk '
	/^The following tests did not run:/ { listing = 1; next }
	listing && /^\t/ {
		if (match($0, /- .* \(Skipped\)$/)) print substr($0, RSTART + 2, RLENGTH - 12)
		next
	}
	{ listing = 0 }
' "$log")

count=$(wc -l <"$records")
echo "== skipped tests: $count"
# Each reason with its count, the most frequent first, and its tests under it.
awk -F '\t' '
	{ if (!($2 in n)) order[++reasons] = $2; n[$2]++ }
	END {
		for (i = 1; i <= reasons; i++) print n[order[i]] "\t" i "\t" order[i]
	}
' "$records" | sort -t $'\t' -k1,1nr -k2,2n | while IFS=$'\t' read -r n _ reason; do
	printf '%5d  %s\n' "$n" "$reason"
	awk -F '\t' -v r="$reason" '$2 == r { print "         " $1 }' "$records"
done
